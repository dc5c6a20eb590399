/*
 * Builds the contents of three windows, all in the dark theme: a test window that shows fixed text
 * and its window id, a notice for a widget assignment that could not be read, and a display that
 * shows one tile. The tile display creates only the pollers its tile type needs and gives their
 * services one shared bridge, so the data comes through that bridge. The pollers go to the tile,
 * and the tile's description in turn drives the badge in the header. Order matters there: pollers
 * exist before the tile, start once the window is built, and are disposed after the tile is gone.
 */
#include "features/operations_center/pages/operations_center_secondary_apps.h"

#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_bridge_services.h"
#include "features/operations_center/controllers/operations_center_cross_window_data_bridge.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/models/operations_center_workspace_rules.h"
#include "features/operations_center/widgets/operations_center_display_topology_panel.h"
#include "features/operations_center/widgets/operations_center_icon_button.h"
#include "features/operations_center/widgets/operations_center_placeholder_widget.h"
#include "features/operations_center/widgets/operations_center_widget_frame.h"
#include "shared/widgets/form_widgets.h"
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
// Makes a word-wrapping label without a parent. The caller has to put it in a layout, which gives
// it an owner once that layout belongs to a widget.
ToneLabel *text(const QString &content, const QFont &font, Tone tone, Qt::Alignment alignment = Qt::AlignLeft) {
    auto *label = new ToneLabel(content, font, std::move(tone));
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}
} // namespace

namespace {
// Puts a caption beside a value. The fixed caption width makes the values of stacked rows start at
// the same x position, and valueName becomes the object name of the value label alone, so the
// value can be looked up without its caption.
QWidget *detailRow(const QString &label, const QString &value, const QString &valueName) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *caption = text(label, uiFont(13, QFont::DemiBold), mutedTone());
    caption->setFixedWidth(140);
    // Undoes the wrapping that text() switches on, so a caption stays on one line within its 140
    // pixels. The value keeps wrapping and can make the row taller, which is why the caption is
    // aligned to the top.
    caption->setWordWrap(false);
    layout->addWidget(caption, 0, Qt::AlignTop);
    auto *shown = text(value, uiFont(13, QFont::DemiBold), textTone());
    shown->setObjectName(valueName);
    // Lets the value, such as a window id, be selected with the mouse and copied.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shown, 1);
    return row;
}
} // namespace

const QString OperationsCenterSecondarySmokeApp::heading = QStringLiteral("Secondary Native Window Running");
const QString OperationsCenterSecondarySmokeApp::instructions = QStringLiteral(
    "Test the native Windows behavior now: drag this window by its Windows title bar, move it to another monitor, "
    "maximize it, restore it, minimize it, and close it. The main TOVRAN-AWS window must remain running.");
// The constructor below has to stay in step with this sentence: it creates no controller or poller
// itself. Connecting data to this window would make the text untrue.
const QString OperationsCenterSecondarySmokeApp::closingNote = QStringLiteral(
    "No authentication controller, server API poller, station poller, trend poller, or alert poller is started by "
    "this smoke window.");

// Works from the inside out: the column of texts is filled first, then wrapped in the card, the
// card in a page that centres it, and the page in a scroll area that fills the window. The window
// id is only displayed; it is neither checked nor stored here.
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
    // The colours are functions of the theme rather than fixed values, so the box takes them from
    // whichever theme it is given.
    auto *box = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                            [](const AppUiTheme &ui) { return ui.border; });
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 14, 16, 14);
    auto *instruction = text(instructions, uiFont(13), textTone());
    instruction->setObjectName(QStringLiteral("smokeInstructions"));
    boxLayout->addWidget(instruction);
    column->addWidget(box);
    column->addSpacing(4);
    column->addWidget(new OperationsCenterDisplayTopologyPanel);
    column->addSpacing(4);
    auto *note = text(closingNote, uiFont(12), mutedTone());
    note->setObjectName(QStringLiteral("smokeClosingNote"));
    column->addWidget(note);

    auto *card = new AppPanel(content, QMargins(28, 28, 28, 28));
    card->setObjectName(QStringLiteral("smokeCard"));
    card->setMaximumWidth(maxCardWidth);

    // The card sits in the middle; a small window scrolls the page instead of squeezing it.
    auto *page = new QWidget;
    // The equal stretches above and below the card share the spare height, which keeps the card in
    // the vertical middle.
    auto *centred = new QVBoxLayout(page);
    centred->setContentsMargins(24, 24, 24, 24);
    centred->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The factor of 100 against 1 on either side gives the card nearly the whole row until it
    // reaches maxCardWidth. Leaving spacing and that cap aside, a row of 1020 pixels splits into
    // 10, 1000 and 10. Once the card is capped, the two stretches divide the rest equally and the
    // card stays centred.
    row->addWidget(card, 100);
    row->addStretch(1);
    centred->addLayout(row);
    centred->addStretch(1);
    // Horizontally the card takes what it is offered, up to its maximum width. Vertically its size
    // hint is the upper limit, so spare height goes to the stretches and not into the card.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("smokeScroll"));
    // Without this the page would keep its own preferred size in a large window, and its stretches
    // would have no room to centre the card.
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

// Takes no request, since this window stands in when none could be read. It shows only the fixed
// message and creates no bridge or poller.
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
    // With no screen there is nothing to centre on, and the window keeps its default position.
    // Otherwise the area without the taskbar counts: for one of 1920 by 1040 at the origin the
    // centre is (959, 519), which puts the top left corner of the 720 by 420 window at (600, 310).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

const QString OperationsCenterDetachedWidgetApp::liveBadgeText = QStringLiteral("LIVE DISPLAY");
const QString OperationsCenterDetachedWidgetApp::notCurrentBadgeText = QStringLiteral("DISPLAY NOT CURRENT");

const QString OperationsCenterDetachedWidgetApp::footerText = QStringLiteral(
    "Operational data is synchronized locally from the authenticated main Operations Center. This detached display "
    "does not receive backend credentials and does not poll the server directly.");

OperationsCenterDetachedWidgetApp::OperationsCenterDetachedWidgetApp(OperationsCenterDetachedWidgetRequest request,
                                                                     QWidget *parent)
    : OperationsCenterDetachedWidgetApp(std::move(request), Options(), parent) {}

// The request is moved into request_ before the body runs, so the body must read request_ and not
// the parameter, which has been emptied. The bridge is held by a shared pointer because the
// services of several pollers can use it at once.
OperationsCenterDetachedWidgetApp::OperationsCenterDetachedWidgetApp(OperationsCenterDetachedWidgetRequest request,
                                                                     Options options, QWidget *parent)
    : QWidget(parent), request_(std::move(request)),
      bridge_(std::make_shared<OperationsCenterCrossWindowDataBridge>(options.service)) {
    setObjectName(QStringLiteral("operationsCenterDetachedWidgetApp"));
    setWindowTitle(QStringLiteral("TOVRAN Operations Center Display"));
    AppTheme::apply(this, AppTheme::darkTheme());
    const auto &item = request_.item();
    const auto &definition = OperationsCenterWidgetRegistry::resolve(item.type());

    // The tile type decides which pollers exist. One that is not needed stays null, and the code
    // below relies on that: null pollers are skipped when flagged, started and disposed, and they
    // also influence which kind of content the tile gets.
    const auto needs = operationsCenterDetachedPollers(item.type());
    if (needs.live) {
        live_ = new OperationsCenterLiveDataController(new OperationsCenterBridgeLiveDataApiService(bridge_),
                                                       options.liveInterval, this);
    }
    if (needs.trends) {
        trends_ = new OperationsCenterTrendController(new OperationsCenterBridgeTrendDataApiService(bridge_),
                                                      options.trendInterval, this);
    }
    if (needs.alerts) {
        alerts_ = new OperationsCenterAlertDataController(new OperationsCenterBridgeAlertDataApiService(bridge_),
                                                          options.alertInterval, this);
    }
    // The main window answers these, with its session's reason while the
    // backend refuses it.
    for (OperationsCenterPoller *poller : std::initializer_list<OperationsCenterPoller *>{live_, trends_, alerts_})
        if (poller) poller->setAsksMainWindow();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(operationsCenterIcon(QStringLiteral("monitor"), 22, [](const AppUiTheme &ui) { return ui.primary; }));
    // Joins the tile title and the display name, so "Alerts" on "Wall 2" reads "Alerts • Wall 2".
    // The member keeps the full text even where the label has to shorten it.
    headerText_ = definition.title + QStringLiteral(" \u2022 ") + request_.targetDisplay().effectiveName();
    auto *title = new ElidedLabel(1, uiFont(15, QFont::Bold), textTone());
    title->setObjectName(QStringLiteral("detachedTileTitle"));
    title->setText(headerText_);
    header->addWidget(title, 1);
    PillLabel::Style badge;
    // Works on a copy of the primary colour, so lowering the opacity to 16 percent leaves the
    // theme and the badge's border and text at full strength.
    badge.fill = [](const AppUiTheme &ui) {
        QColor fill = ui.primary;
        fill.setAlphaF(0.16);
        return fill;
    };
    badge.border = [](const AppUiTheme &ui) { return ui.primary; };
    badge.foreground = [](const AppUiTheme &ui) { return ui.primary; };
    // Copies what foreground holds at this moment, so it has to come after the line that sets
    // foreground.
    badge.icon = badge.foreground;
    auto *live = new PillLabel(QStringLiteral("sensors"), liveBadgeText, badge);
    live->setObjectName(QStringLiteral("liveDisplayHeader"));
    header->addWidget(live);
    layout->addLayout(header);

    // Shown as configured, with no editing controls: the workspace stays the
    // place where a tile is changed.
    const auto kind = operationsCenterTileContentKind(item.type(), live_ != nullptr, trends_ != nullptr,
                                                      alerts_ != nullptr);
    // The pollers must already exist here, because the tile receives their pointers, null ones
    // included. Adding the tile to the layout makes it a child of this window, yet the destructor
    // deletes it by hand to control the order.
    tile_ = createOperationsCenterTileContent(kind, item, OperationsCenterTileSources{live_, trends_, alerts_}, nullptr);
    tile_->setObjectName(QStringLiteral("detachedTile"));
    layout->addWidget(tile_, 1);
    // The badge speaks for the data: over a tile that is not current it no
    // longer says "live".
    if (auto *frame = qobject_cast<OperationsCenterWidgetFrame *>(tile_)) {
        // Any notice in the frame's description switches both icon and text to "not current", and
        // a description without one switches them back, so the badge can change in both directions
        // while the window is open.
        const auto follow = [frame, live] {
            if (frame->description().notice) live->setIconAndText(QStringLiteral("history_toggle_off"), notCurrentBadgeText);
            else live->setIconAndText(QStringLiteral("sensors"), liveBadgeText);
        };
        // The badge is the context object of the connection, so Qt drops the connection when the
        // badge is destroyed and the lambda cannot run on a dead label.
        connect(frame, &OperationsCenterWidgetFrame::descriptionChanged, live, follow);
        // The signal reports only later changes. This call brings the badge in line with a notice
        // the tile may already carry.
        follow();
    }

    auto *footer = new ElidedLabel(2, uiFont(12), mutedTone());
    footer->setObjectName(QStringLiteral("detachedFooter"));
    footer->setAlignment(Qt::AlignHCenter);
    footer->setText(footerText);
    layout->addWidget(footer);

    // Started last, when the tile is in place and the badge is connected, so that no change caused
    // by the first answers is missed.
    if (live_) live_->start();
    if (trends_) trends_->start();
    if (alerts_) alerts_->start();
}

// Left to itself, QWidget would delete the tile as a child only after this body and the members
// are gone, too late for a tile that still reads its pollers. Deleting it here also takes it off
// the list of children, so it is not deleted twice.
OperationsCenterDetachedWidgetApp::~OperationsCenterDetachedWidgetApp() {
    // The tile reads the pollers while it is destroyed: it goes first.
    delete tile_;
    tile_ = nullptr;
    // Disposes in the reverse of the order of creation, while bridge_ is still alive: members are
    // destroyed only after this body ends.
    if (alerts_) alerts_->dispose();
    if (trends_) trends_->dispose();
    if (live_) live_->dispose();
}

} // namespace tovran
