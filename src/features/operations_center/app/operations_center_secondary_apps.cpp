/*
 * Builds three plain windows in the dark theme: a smoke test that shows its window ID, an error
 * notice for a detached window without a readable widget assignment, and the display for a widget
 * request. Each constructor does all the work, setting the theme and then filling one vertical
 * layout from top to bottom. They share the label helper and the tones below, and the labels that
 * carry an object name can be found by it from outside.
 */
#include "features/operations_center/app/operations_center_secondary_apps.h"

#include "features/operations_center/registry/operations_center_widget_registry.h"
#include "shared/auth/auth_widgets.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tovran {

namespace {
// The label is created without a parent. Adding it to a layout installed on a widget hands it to
// that widget, so a label that is never added has no owner to delete it.
ToneLabel *text(const QString &content, const QFont &font, Tone tone, Qt::Alignment alignment = Qt::AlignLeft) {
    auto *label = new ToneLabel(content, font, std::move(tone));
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}
// A tone is a function of the theme rather than a fixed colour, so the label takes its colour from
// whichever theme it is given.
Tone textTone() {
    return [](const AppUiTheme &ui) { return ui.text; };
}
Tone mutedTone() {
    return [](const AppUiTheme &ui) { return ui.textMuted; };
}
} // namespace

OperationsCenterSecondarySmokeApp::OperationsCenterSecondarySmokeApp(const QString &windowId, QWidget *parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("TOVRAN AWS - Detached Monitor"));
    AppTheme::apply(this, AppTheme::darkTheme());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(10);
    layout->addWidget(new IconTile(QStringLiteral("monitor"), 48, 26, [](const AppUiTheme &ui) { return ui.selected; },
                                   nullptr, [](const AppUiTheme &ui) { return ui.primary; }));
    layout->addSpacing(6);
    layout->addWidget(text(QStringLiteral("Detached Monitor Smoke Test"), uiFont(20, QFont::Bold), textTone()));
    auto *id = text(QStringLiteral("Window ID: %1").arg(windowId), uiFont(14, QFont::DemiBold), textTone());
    id->setObjectName(QStringLiteral("smokeWindowId"));
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(id);
    layout->addWidget(text(QStringLiteral("This further window was opened by the TOVRAN AWS main window to prove that "
                                          "detached monitors can start on this workstation. It starts no session, "
                                          "sends no request to the server and can be closed at any time."),
                           uiFont(13), mutedTone()));
    // The single stretch at the end takes the spare height, which keeps the rows together at the
    // top.
    layout->addStretch(1);
}

const QString OperationsCenterDetachedWidgetLaunchErrorApp::message = QStringLiteral(
    "The detached Operations Center window could not read its widget assignment safely. Close this window and send "
    "the widget again.");

OperationsCenterDetachedWidgetLaunchErrorApp::OperationsCenterDetachedWidgetLaunchErrorApp(QWidget *parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("TOVRAN Operations Center Display"));
    AppTheme::apply(this, AppTheme::darkTheme());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    // Equal stretches above and below the message share the spare height and so centre it
    // vertically.
    layout->addStretch(1);
    auto *label = text(message, uiFont(15, QFont::DemiBold), textTone(), Qt::AlignCenter);
    label->setObjectName(QStringLiteral("launchErrorMessage"));
    layout->addWidget(label);
    layout->addStretch(1);
    // Shown by whoever owns the window, at a sensible size in the middle of its display.
    resize(720, 420);
    // Without a primary screen the window keeps its default position. On an available area of 1920
    // by 1040 at the origin, the centre is (959, 519) and the 720 by 420 frame gets its top left
    // at (600, 310).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

OperationsCenterDetachedWidgetApp::OperationsCenterDetachedWidgetApp(OperationsCenterDetachedWidgetRequest request,
                                                                     QWidget *parent)
    : QWidget(parent), request_(std::move(request)) {
    setWindowTitle(QStringLiteral("TOVRAN Operations Center Display"));
    AppTheme::apply(this, AppTheme::darkTheme());
    // The type is read from request_, since the constructor's parameter has already been moved
    // from.
    const auto &definition = OperationsCenterWidgetRegistry::resolve(request_.item().type());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(6);
    auto *header = text(QStringLiteral("LIVE DISPLAY"), uiFont(11, QFont::Bold), [](const AppUiTheme &ui) {
        return ui.primary;
    });
    header->setObjectName(QStringLiteral("liveDisplayHeader"));
    layout->addWidget(header);
    auto *title = text(definition.title, uiFont(22, QFont::Bold), textTone());
    title->setObjectName(QStringLiteral("detachedTileTitle"));
    layout->addWidget(title);
    layout->addStretch(1);
}

} // namespace tovran
