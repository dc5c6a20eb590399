#include "features/operations_center/pages/operations_center_secondary_apps.h"

#include "features/operations_center/models/operations_center_widget_registry.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {
ToneLabel *text(const QString &content, const QFont &font, Tone tone, Qt::Alignment alignment = Qt::AlignLeft) {
    auto *label = new ToneLabel(content, font, std::move(tone));
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}
Tone textTone() {
    return [](const AppUiTheme &ui) { return ui.text; };
}
Tone mutedTone() {
    return [](const AppUiTheme &ui) { return ui.textMuted; };
}
} // namespace

namespace {
QWidget *detailRow(const QString &label, const QString &value, const QString &valueName) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *caption = text(label, uiFont(13, QFont::DemiBold), mutedTone());
    caption->setFixedWidth(140);
    caption->setWordWrap(false);
    layout->addWidget(caption, 0, Qt::AlignTop);
    auto *shown = text(value, uiFont(13, QFont::DemiBold), textTone());
    shown->setObjectName(valueName);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shown, 1);
    return row;
}
} // namespace

const QString OperationsCenterSecondarySmokeApp::heading = QStringLiteral("Secondary Native Window Running");
const QString OperationsCenterSecondarySmokeApp::instructions = QStringLiteral(
    "Test the native Windows behavior now: drag this window by its Windows title bar, move it to another monitor, "
    "maximize it, restore it, minimize it, and close it. The main TOVRAN-AWS window must remain running.");
const QString OperationsCenterSecondarySmokeApp::closingNote = QStringLiteral(
    "No authentication controller, Laravel API poller, station poller, trend poller, or alert poller is started by "
    "this smoke window.");

OperationsCenterSecondarySmokeApp::OperationsCenterSecondarySmokeApp(const QString &windowId, QWidget *parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("TOVRAN AWS - Detached Monitor"));
    AppTheme::apply(this, AppTheme::darkTheme());

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(12);
    column->addWidget(new IconTile(QStringLiteral("monitor"), 72, 40, [](const AppUiTheme &ui) { return ui.selected; },
                                   nullptr, [](const AppUiTheme &ui) { return ui.primary; }),
                      0, Qt::AlignHCenter);
    auto *title = text(heading, uiFont(22, QFont::Bold), textTone(), Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("smokeHeading"));
    column->addWidget(title);
    column->addWidget(text(QStringLiteral("Created by work item OPCEN-10B as a separate native window with its own UI "
                                          "engine."),
                           uiFont(13), mutedTone(), Qt::AlignHCenter));
    column->addSpacing(8);
    column->addWidget(detailRow(QStringLiteral("Window ID"), windowId, QStringLiteral("smokeWindowId")));
    column->addWidget(detailRow(QStringLiteral("Purpose"), QStringLiteral("Native multi-window foundation test"),
                                QStringLiteral("smokePurpose")));
    column->addWidget(detailRow(QStringLiteral("Operational data"), QStringLiteral("Not connected in this phase"),
                                QStringLiteral("smokeOperationalData")));
    column->addSpacing(4);
    auto *box = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                            [](const AppUiTheme &ui) { return ui.border; });
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 14, 16, 14);
    auto *instruction = text(instructions, uiFont(13), textTone());
    instruction->setObjectName(QStringLiteral("smokeInstructions"));
    boxLayout->addWidget(instruction);
    column->addWidget(box);
    auto *note = text(closingNote, uiFont(12), mutedTone());
    note->setObjectName(QStringLiteral("smokeClosingNote"));
    column->addWidget(note);

    auto *card = new AppPanel(content, QMargins(28, 28, 28, 28));
    card->setObjectName(QStringLiteral("smokeCard"));
    card->setMaximumWidth(maxCardWidth);

    // The card sits in the middle; a small window scrolls the page instead of squeezing it.
    auto *page = new QWidget;
    auto *centred = new QVBoxLayout(page);
    centred->setContentsMargins(24, 24, 24, 24);
    centred->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    centred->addLayout(row);
    centred->addStretch(1);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("smokeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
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
    layout->addStretch(1);
    auto *label = text(message, uiFont(15, QFont::DemiBold), textTone(), Qt::AlignCenter);
    label->setObjectName(QStringLiteral("launchErrorMessage"));
    layout->addWidget(label);
    layout->addStretch(1);
    // Shown by whoever owns the window, at a sensible size in the middle of its display.
    resize(720, 420);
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
