/*
 * Runs the workspace page: it builds its widgets once, then redraws them from the layout
 * controller's state whenever that reports a change. User actions go from the toolbar, library and
 * canvas to the controller, partly through dialogs, and come back as a changed signal that leads
 * to render(). Live, trend and alert data come from a hub that is either handed in or created
 * here. Dialog steps are coroutines, so the page may be gone when they resume and they check for
 * that before touching it. An unsaved draft is put aside on destruction unless the user agreed to
 * drop it.
 */
#include "features/operations_center/pages/operations_center_page.h"

#include "core/auth/kept_work.h"
#include "core/auth/session_refusal.h"

#include "features/alerts/data/alert_center_api_service.h"
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_cross_window_data_bridge.h"
#include "features/operations_center/controllers/operations_center_multi_window_controller.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_main_data_hub.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/data/operations_center_configuration_catalog_api_service.h"
#include "features/operations_center/data/operations_center_layout_api_service.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/models/operations_center_workspace_rules.h"
#include "features/operations_center/widgets/operations_center_authoritative_configuration_dialog.h"
#include "features/operations_center/widgets/operations_center_display_selector_dialog.h"
#include "features/operations_center/widgets/operations_center_icon_button.h"
#include "features/operations_center/widgets/operations_center_station_configuration_dialog.h"
#include "features/operations_center/widgets/operations_center_static_workspace.h"
#include "features/operations_center/widgets/operations_center_widget_library.h"
#include "features/operations_center/widgets/operations_center_workspace_toolbar.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/card_dialog.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/held_data_watch.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tovran {

namespace {

using Mode = OperationsCenterWorkspaceMode;

// Used both for the frame around the canvas and for the size offered to it in sizeCanvas(); the
// two have to agree or the canvas would miss its room by the difference.
constexpr int canvasMargin = 12;

// A short bold label on a rounded fill.
class HeaderBadge : public QLabel {
public:
    explicit HeaderBadge(const QString &key) {
        setObjectName(key);
        setTextFormat(Qt::PlainText);
        setFont(uiFont(11, QFont::Bold, 0.6));
        setContentsMargins(9, 3, 9, 3);
    }
    // Takes a function rather than two colours, so each paint asks the theme in force at that
    // moment and a theme change needs no new call. The pair is text first, fill second.
    void setColours(std::function<std::pair<QColor, QColor>(const AppUiTheme &)> colours) {
        colours_ = std::move(colours);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto [text, fill] = colours_(AppUiTheme::of(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setPen(text);
        painter.setFont(font());
        // Written as this->text() because the colour named text above hides the label's own
        // method.
        painter.drawText(contentsRect(), Qt::AlignCenter, this->text());
    }

private:
    // A muted default, so a badge painted before setColours() does not call an empty function.
    std::function<std::pair<QColor, QColor>(const AppUiTheme &)> colours_ = [](const AppUiTheme &ui) {
        return std::pair{ui.textMuted, ui.panelMuted};
    };
};

// The pair has its own values for dark and light themes: bright text on a dark fill, or darker
// text on a pale one.
std::pair<QColor, QColor> amber(const AppUiTheme &ui) {
    if (ui.isDark) return {QColor(0xFB, 0xBF, 0x24), QColor(0x3A, 0x2A, 0x0C)};
    return {QColor(0xD9, 0x77, 0x06), QColor(0xFE, 0xF3, 0xC7)};
}

QWidget *noWorkspaceState() {
    auto *state = new QWidget;
    state->setObjectName(QStringLiteral("operationsCenterNoWorkspace"));
    auto *column = new QVBoxLayout(state);
    column->setContentsMargins(32, 32, 32, 32);
    column->addStretch(1);
    column->addWidget(operationsCenterIcon(QStringLiteral("dashboard"), 40, [](const AppUiTheme &ui) { return ui.primary; }),
                      0, Qt::AlignHCenter);
    auto *title = new ToneLabel(QStringLiteral("Operational canvas ready"), uiFont(18, QFont::ExtraBold), textTone());
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *text = new ToneLabel(QStringLiteral("No monitoring objects are placed yet. Use the Monitoring Objects library "
                                              "to assemble the operational view. Saved workspaces are optional "
                                              "snapshots of this canvas."),
                               uiFont(13), mutedTone());
    text->setObjectName(QStringLiteral("operationsCenterNoWorkspaceText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(520);
    // Centred by stretches rather than by alignment, so the column gives the
    // text the height of its lines at the width it really has.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    // The large stretch gives the text nearly the whole row until it reaches its maximum of 520;
    // the two side stretches share what is left. In a row of 1000 that leaves about 240 on each
    // side.
    centred->addWidget(text, 100);
    centred->addStretch(1);
    column->addLayout(centred);
    // Twice the stretch of the top, so the block sits above the middle: 300 spare pixels split
    // into 100 above and 200 below.
    column->addStretch(2);
    return state;
}

} // namespace

OperationsCenterPage::OperationsCenterPage(QWidget *parent) : OperationsCenterPage(Options{}, parent) {}

namespace {
// The constructor takes a draft under this key and the destructor keeps one under it, so both have
// to use the same text.
const QString kKeptDraftKey = QStringLiteral("operations_center.draft");
} // namespace

// The order matters: the data hub must exist before build(), which hands its pollers to the
// canvas, and a kept draft must reach the controller before loadLayouts(), since it is opened
// after the next load.
OperationsCenterPage::OperationsCenterPage(Options options, QWidget *parent)
    : QWidget(parent), multiWindow_(std::make_unique<OperationsCenterMultiWindowController>()),
      chooseDisplay_(std::move(options.chooseDisplay)), data_(options.data), userId_(options.userId) {
    setObjectName(QStringLiteral("operationsCenterPage"));
    // A caller may supply its own way of choosing a display; without one the selector dialog is
    // asked.
    if (!chooseDisplay_) {
        chooseDisplay_ = [](QWidget *parent) {
            return OperationsCenterDisplaySelectorDialog::ask(new OperationsCenterDisplaySelectorDialog(parent));
        };
    }
    controller_ = new OperationsCenterLayoutController(new OperationsCenterLayoutApiService, this);
    catalogService_ = new OperationsCenterConfigurationCatalogApiService(this);
    // With a hub handed in, the three intervals in the options are not used; they apply to a hub
    // the page creates.
    if (!data_) {
        OperationsCenterMainDataHub::Options own;
        own.liveInterval = options.liveInterval;
        own.trendInterval = options.trendInterval;
        own.alertInterval = options.alertInterval;
        // Displays opened from a page of its own close with the main window, not with the page.
        own.closesDisplaysWhenDisposed = false;
        // ownData_ is set in this branch alone. The destructor goes by it, so a hub that was
        // handed in is released but not disposed.
        data_ = ownData_ = new OperationsCenterMainDataHub(own, this);
    }
    // A draft the same user was working on when the session ended.
    if (userId_) {
        if (auto kept = KeptWork::take(kKeptDraftKey, *userId_)) {
            // The pointer form of any_cast gives null when the kept value has another type; such a
            // value is passed over instead of throwing.
            if (auto *draft = std::any_cast<OperationsCenterKeptDraft>(&*kept))
                controller_->openAfterNextLoad(std::move(*draft));
        }
    }
    build();
    // A change reported by the controller withdraws an earlier agreement to leave, so edits made
    // after that agreement are kept again if the page is destroyed.
    connect(controller_, &OperationsCenterLayoutController::changed, this, [this] {
        leaveAgreed_ = false;
        render();
    });
    // "Sign in again" follows what the backend says of the session.
    watch_ = new HeldDataWatch(this);
    connect(watch_, &HeldDataWatch::refusalChanged, this, &OperationsCenterPage::render);
    // Paired with releaseForPage() in the destructor.
    data_->holdForPage();
    controller_->loadLayouts();
    // Draws the present state at once, without relying on the load having reported a change by
    // now.
    render();
}

// Teardown runs in a fixed order: stop rendering, put the draft aside while the controller can
// still give it, delete the canvas, let go of the data, then dispose the controller and the
// catalog service.
OperationsCenterPage::~OperationsCenterPage() {
    // Set first, so a signal that arrives during the steps below finds render() doing nothing.
    disposed_ = true;
    // Unsaved work the user did not agree to drop goes away with the session
    // (it expired, or the user went to sign in again): kept for that user.
    if (userId_ && !leaveAgreed_) {
        // Keeping needs a user id, so a page created without one drops its draft here.
        if (auto draft = controller_->keptDraft()) KeptWork::keep(kKeptDraftKey, *userId_, std::move(*draft));
    }
    // The tiles go first: they read the pollers while they are destroyed.
    delete canvas_;
    // sizeCanvas() tests this pointer, so a late resize of the viewport does not reach the deleted
    // canvas.
    canvas_ = nullptr;
    if (data_) data_->releaseForPage();
    if (ownData_) ownData_->dispose();
    controller_->dispose();
    catalogService_->dispose();
}

// These four read through the hub, so they give the same objects whether the hub was handed in or
// created by the page.
OperationsCenterLiveDataController *OperationsCenterPage::liveDataController() const { return data_->live(); }
OperationsCenterTrendController *OperationsCenterPage::trendController() const { return data_->trends(); }
OperationsCenterAlertDataController *OperationsCenterPage::alertDataController() const { return data_->alerts(); }
OperationsCenterCrossWindowDataBridge *OperationsCenterPage::crossWindowDataBridge() const { return data_->bridge(); }

// Builds the three faces of the page, spinner, load error and workspace, and stacks them. Texts
// and visibility that depend on the controller are left to render(), which has to run before the
// page shows anything meaningful.
void OperationsCenterPage::build() {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    progress_ = new QWidget;
    auto *progressColumn = new QVBoxLayout(progress_);
    progressColumn->addWidget(new BusySpinner(36), 0, Qt::AlignCenter);
    stack_->addWidget(progress_);

    initialError_ = new StateView;
    initialError_->setObjectName(QStringLiteral("operationsCenterInitialError"));
    initialError_->setIconTone([](const AppUiTheme &ui) { return ui.danger; });
    connect(initialError_, &StateView::actionTriggered, this, [this] { controller_->loadLayouts(true); });
    stack_->addWidget(initialError_);

    workspace_ = new QWidget;
    auto *column = new QVBoxLayout(workspace_);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    QPointer<OperationsCenterPage> self(this);
    OperationsCenterWorkspaceToolbar::Actions actions;
    // Apart from the presets, these handlers hand straight on to the controller. None of them
    // calls render(); the redraw comes through the changed signal.
    actions.selectLayout = [this](const QString &id) { controller_->selectLayout(id); };
    actions.setMode = [this](Mode mode) { controller_->setWorkspaceMode(mode); };
    actions.save = [this] { controller_->saveDraft(); };
    actions.discard = [this] { controller_->discardDraftChanges(); };
    actions.newWorkspace = [this] { controller_->beginNewDraft(); };
    actions.presets = [this] { showPresets(); };
    toolbar_ = new OperationsCenterWorkspaceToolbar(std::move(actions));
    column->addWidget(toolbar_);

    banner_ = new ToneBox(dangerSurfaceTone(), dangerBorderTone());
    banner_->setObjectName(QStringLiteral("operationsCenterErrorBanner"));
    auto *bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->addWidget(operationsCenterIcon(QStringLiteral("warning_amber"), 18, dangerTone()));
    bannerText_ = new ToneLabel(QString(), uiFont(13, QFont::DemiBold), dangerTone());
    // Error messages are shown as plain text, so characters that look like markup appear as they
    // are.
    bannerText_->setTextFormat(Qt::PlainText);
    bannerText_->setWordWrap(true);
    bannerRow->addWidget(bannerText_, 1);
    // A save the backend refused with the session cannot succeed by trying
    // again: signing in again keeps the draft for the same user.
    bannerSignIn_ = new QPushButton(QStringLiteral("Sign in again"));
    bannerSignIn_->setObjectName(QStringLiteral("operationsCenterBannerSignIn"));
    styleButton(bannerSignIn_, ButtonKind::text);
    connect(bannerSignIn_, &QPushButton::clicked, this, [this] { SignInAgain::run(this); });
    bannerRow->addWidget(bannerSignIn_, 0, Qt::AlignVCenter);
    column->addWidget(banner_);
    notCurrent_ = new NotCurrentStrip;
    column->addWidget(notCurrent_);

    const Tone warning = [](const AppUiTheme &ui) { return ui.warning; };
    unreadable_ = new ToneBox([](const AppUiTheme &ui) { return ui.warningSurface; },
                              [](const AppUiTheme &ui) {
                                  QColor border = ui.warning;
                                  border.setAlphaF(0.45f);
                                  return border;
                              });
    unreadable_->setObjectName(QStringLiteral("operationsCenterUnreadableLayouts"));
    auto *unreadableRow = new QHBoxLayout(unreadable_);
    unreadableRow->setContentsMargins(12, 10, 12, 10);
    unreadableRow->addWidget(operationsCenterIcon(QStringLiteral("report_problem"), 18, warning));
    unreadableText_ = new ToneLabel(QString(), uiFont(13, QFont::DemiBold), warning);
    unreadableText_->setTextFormat(Qt::PlainText);
    unreadableText_->setWordWrap(true);
    unreadableRow->addWidget(unreadableText_, 1);
    column->addWidget(unreadable_);

    auto *shell = new QHBoxLayout;
    shell->setSpacing(12);
    library_ = new OperationsCenterWidgetLibrary;
    shell->addWidget(library_);

    auto *card = new ToneBox([](const AppUiTheme &ui) { return ui.panel; }, [](const AppUiTheme &ui) { return ui.border; });
    card->setObjectName(QStringLiteral("operations-center-operational-workspace"));
    auto *cardColumn = new QVBoxLayout(card);
    // One pixel on each side keeps the children off the card's border, which they would otherwise
    // paint over.
    cardColumn->setContentsMargins(1, 1, 1, 1);
    cardColumn->setSpacing(0);
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    headerRow->setSpacing(10);
    title_ = new ToneLabel(QString(), uiFont(16, QFont::Bold), textTone());
    title_->setObjectName(QStringLiteral("operationsCenterWorkspaceTitle"));
    title_->setTextFormat(Qt::PlainText);
    version_ = new ToneLabel(QString(), uiFont(12.5), mutedTone());
    version_->setObjectName(QStringLiteral("operationsCenterWorkspaceVersion"));
    auto *unsaved = new HeaderBadge(QStringLiteral("operationsCenterUnsavedBadge"));
    unsaved->setText(QStringLiteral("UNSAVED"));
    // The unsaved badge keeps these colours for good, while the mode badge gets new ones on each
    // full render.
    unsaved->setColours(amber);
    unsaved_ = unsaved;
    modeBadge_ = new HeaderBadge(QStringLiteral("operationsCenterModeBadge"));
    headerRow->addWidget(title_);
    headerRow->addWidget(version_);
    headerRow->addWidget(unsaved_);
    headerRow->addStretch(1);
    headerRow->addWidget(modeBadge_);
    cardColumn->addWidget(header);
    auto *line = new ToneBox([](const AppUiTheme &ui) { return ui.border; }, [](const AppUiTheme &ui) { return ui.border; });
    line->setFixedHeight(1);
    cardColumn->addWidget(line);

    cardBody_ = new QStackedWidget;
    noWorkspace_ = noWorkspaceState();
    cardBody_->addWidget(noWorkspace_);
    canvasHost_ = new QScrollArea;
    canvasHost_->setObjectName(QStringLiteral("operationsCenterCanvasHost"));
    canvasHost_->setFrameShape(QFrame::NoFrame);
    // The canvas settles its own size and the scroll area must not stretch it. The fixed-size
    // constraint on the frame layout below makes the frame follow the canvas, which is what lets
    // the area scroll when the canvas is larger than its room.
    canvasHost_->setWidgetResizable(false);
    canvasHost_->setFocusPolicy(Qt::NoFocus);
    canvasHost_->viewport()->setAutoFillBackground(false);
    auto *canvasFrame = new QWidget;
    canvasFrame->setAutoFillBackground(false);
    auto *frameLayout = new QVBoxLayout(canvasFrame);
    frameLayout->setContentsMargins(canvasMargin, canvasMargin, canvasMargin, canvasMargin);
    frameLayout->setSizeConstraint(QLayout::SetFixedSize);
    // Takes the pollers of the hub as they are now, which is why the destructor deletes the canvas
    // before it releases the hub.
    canvas_ = new OperationsCenterStaticWorkspace(
        OperationsCenterTileSources{data_->live(), data_->trends(), data_->alerts()});
    frameLayout->addWidget(canvas_);
    canvasHost_->setWidget(canvasFrame);
    // The viewport is watched rather than the page, because its size also changes when a scroll
    // bar appears or the card's share of the row changes.
    canvasHost_->viewport()->installEventFilter(this);
    cardBody_->addWidget(canvasHost_);
    cardColumn->addWidget(cardBody_, 1);
    shell->addWidget(card, 1);
    column->addLayout(shell, 1);
    stack_->addWidget(workspace_);
}

bool OperationsCenterPage::eventFilter(QObject *watched, QEvent *event) {
    if (canvasHost_ && watched == canvasHost_->viewport() && event->type() == QEvent::Resize) sizeCanvas();
    // The event is passed on after the canvas has been sized, so the scroll area still handles its
    // own resize.
    return QWidget::eventFilter(watched, event);
}

void OperationsCenterPage::sizeCanvas() {
    if (!canvas_) return;
    const QSize area = canvasHost_->viewport()->size();
    // The margin counts on both sides: a viewport of 824 by 624 offers the canvas 800 by 600.
    canvas_->setAvailableSize(area.width() - 2 * canvasMargin, area.height() - 2 * canvasMargin);
}

// Looks the item up by trimmed id and returns a copy. The dialog steps hold that copy while they
// wait, so they do not depend on the controller's list staying unchanged.
std::optional<OperationsCenterLayoutItem> OperationsCenterPage::draftItem(const QString &id) const {
    const QString trimmed = id.trimmed();
    for (const auto &item : controller_->draftItems()) {
        if (item.id().trimmed() == trimmed) return item;
    }
    return std::nullopt;
}

// Brings the widgets in line with the controller. It first picks one of the three faces and
// returns early for the spinner and the load error, so the workspace widgets then keep whatever
// they last showed. For the workspace it refills everything, and the order of some steps matters,
// as noted below.
void OperationsCenterPage::render() {
    if (disposed_) return;
    const auto *controller = controller_;
    const bool hasDraft = controller->hasDraft();
    const auto &error = controller->errorMessage();
    // With a draft at hand, a reload leaves the workspace on screen instead of replacing it with
    // the spinner.
    if (controller->isLoading() && !hasDraft) {
        stack_->setCurrentWidget(progress_);
        return;
    }
    // The full-page error is for a page with nothing to show. With a draft, the same message goes
    // to the banner above the workspace.
    if (error && !hasDraft) {
        initialError_->setState(StateView::Kind::failed, QStringLiteral("Unable to load Operations Center layouts."),
                                *error, QStringLiteral("Retry"), QStringLiteral("error_outline"));
        stack_->setCurrentWidget(initialError_);
        return;
    }
    stack_->setCurrentWidget(workspace_);

    const bool busy = controller->isBusy();
    const Mode mode = controller->workspaceMode();
    const bool unsaved = controller->hasUnsavedChanges();
    OperationsCenterToolbarInputs toolbar;
    toolbar.layouts = controller->layouts();
    // Without a selected layout the id stays none, and the toolbar then shows a hint instead of a
    // chosen entry.
    if (controller->selectedLayout()) toolbar.currentLayoutId = controller->selectedLayout()->id();
    toolbar.mode = mode;
    toolbar.hasDraft = hasDraft;
    toolbar.busy = busy;
    toolbar.hasUnsavedChanges = unsaved;
    toolbar_->setState(operationsCenterToolbarState(toolbar));

    banner_->setVisible(error.has_value());
    bannerText_->setText(error.value_or(QString()));
    // Offered when the load rules read this error as one that signing in again can cure; other
    // errors show the banner without the button.
    bannerSignIn_->setVisible(error && presentLoad(loadFacts(false, true, error)).signInAgain);
    // The tiles keep what their pollers last had, and a refused session holds
    // the pollers: the page says so with the way out, once.
    notCurrent_->showFor(bannerOffersSignInAgain() ? LoadPresentation{}
                                                   : presentLoad(HeldDataWatch::facts(false, hasDraft, std::nullopt)));
    const auto unreadable = operationsCenterUnreadableLayoutsNotice(controller->unreadableLayouts());
    unreadable_->setVisible(unreadable.has_value());
    unreadableText_->setText(unreadable.value_or(QString()));

    title_->setText(operationsCenterWorkspaceTitle(hasDraft, controller->draftName()));
    // A draft that was never saved has no selected layout, so the version is none and the line
    // reads "Unsaved workspace".
    const std::optional<qint64> version =
        controller->selectedLayout() ? std::optional<qint64>(controller->selectedLayout()->version()) : std::nullopt;
    version_->setText(operationsCenterWorkspaceVersionLine(hasDraft, version));
    version_->setVisible(hasDraft);
    unsaved_->setVisible(unsaved);
    const bool editing = mode == Mode::edit;
    modeBadge_->setText(editing ? QStringLiteral("EDIT") : QStringLiteral("VIEW"));
    // The cast holds because build() creates this badge as a HeaderBadge. The mode is captured by
    // value, so later repaints use the mode of this render.
    static_cast<HeaderBadge *>(modeBadge_)->setColours([editing](const AppUiTheme &ui) {
        if (!editing) return std::pair{ui.textMuted, ui.panelMuted};
        QColor fill = ui.primary;
        fill.setAlphaF(0.14);
        return std::pair{ui.primary, fill};
    });

    const auto available = operationsCenterActionAvailability(busy, hasDraft, mode);
    QPointer<OperationsCenterPage> self(this);
    // Wraps an action so that it receives the page as its first argument and does nothing once the
    // page is gone. The widgets hold these handlers, so a call can come later than this render.
    const auto guarded = [self](auto action) {
        return [self, action](const auto &...args) {
            if (self) action(self.data(), args...);
        };
    };

    OperationsCenterWidgetLibrary::Inputs library;
    library.collapsed = libraryCollapsed_;
    library.toggle = [self] {
        if (self) self->toggleLibrary();
    };
    // The inputs start empty on each render, so an action that is not open now is simply left
    // unset. The same holds for the library and canvas actions below.
    if (available.add) library.add = guarded([](OperationsCenterPage *page, OperationsCenterWidgetType type) {
        page->addMonitoringObject(type);
    });
    library.held = controller->unplacedItems();
    library.editMode = editing;
    if (available.edit) {
        library.restore = guarded([](OperationsCenterPage *page, const QString &id) {
            page->controller_->restoreUnplacedWidgetInstance(id);
        });
        library.remove = guarded([](OperationsCenterPage *page, const QString &id) {
            // The flag true says the object lies in the holding area; the canvas passes false for
            // a placed one. It decides both the wording and which removal is called.
            page->confirmPermanentRemoval(id, true);
        });
    }
    library_->setInputs(std::move(library));

    // The empty state depends on there being no draft, not on there being no tiles: a draft
    // without items still shows the canvas.
    cardBody_->setCurrentWidget(hasDraft ? static_cast<QWidget *>(canvasHost_) : noWorkspace_);
    OperationsCenterStaticWorkspace::Inputs canvas;
    canvas.items = controller->draftItems();
    canvas.editMode = editing;
    canvas.selectedItemId = controller->selectedWidgetInstanceId();
    // Kept apart from the edit actions, because sending a tile away changes nothing in the draft
    // and is open in view mode.
    if (available.sendToDisplay) {
        canvas.actions.sendToDisplay = guarded([](OperationsCenterPage *page, const QString &id) {
            page->sendMonitoringObjectToDisplay(id);
        });
    }
    if (available.edit) {
        auto &a = canvas.actions;
        a.move = guarded([](OperationsCenterPage *page, const QString &id, int x, int y) {
            page->controller_->moveWidgetInstance(id, x, y);
        });
        a.resize = guarded([](OperationsCenterPage *page, const QString &id, int x, int y, int w, int h) {
            page->controller_->resizeWidgetInstance(id, x, y, w, h);
        });
        a.select = guarded([](OperationsCenterPage *page, const QString &id) { page->controller_->selectWidgetInstance(id); });
        a.toggleLock = guarded([](OperationsCenterPage *page, const QString &id) { page->controller_->toggleWidgetLock(id); });
        a.unplace = guarded([](OperationsCenterPage *page, const QString &id) { page->unplaceMonitoringObject(id); });
        a.duplicate =
            guarded([](OperationsCenterPage *page, const QString &id) { page->controller_->duplicateWidgetInstance(id); });
        a.remove = guarded([](OperationsCenterPage *page, const QString &id) { page->confirmPermanentRemoval(id, false); });
        a.configure = guarded([](OperationsCenterPage *page, const QString &id) { page->configureMonitoringObject(id); });
    }
    canvas_->setInputs(std::move(canvas));
    // Sized after the new items are in, and before the scrolling below, which measures where the
    // tiles ended up.
    sizeCanvas();
    revealSelectedControls();
}

void OperationsCenterPage::revealSelectedControls() {
    // A canvas wider than its room scrolls sideways: the selected tile's
    // header controls are brought into view rather than left off to the right.
    const auto selected = controller_->selectedWidgetInstanceId();
    // Nothing is scrolled in view mode or without a selection; both leave the tile null.
    auto *tile = selected && controller_->workspaceMode() == Mode::edit ? canvas_->tileWidget(selected->trimmed()) : nullptr;
    QWidget *controls = tile ? tile->headerControls() : nullptr;
    // Asks whether the controls would show inside their tile, which is independent of the page
    // itself being on screen.
    if (!controls || !controls->isVisibleTo(tile)) return;
    // Applies a pending layout first; otherwise the positions read below could be those from
    // before this render.
    if (canvasHost_->widget()->layout()) canvasHost_->widget()->layout()->activate();
    if (tile->hasFocus()) {
        // The focused tile (a duplicate placed further down, say) is scrolled into view.
        QScrollBar *down = canvasHost_->verticalScrollBar();
        // The span runs from one margin above the tile to one below it. A tile at 612 with height
        // 200 gives 600 to 824.
        const int top = tile->mapTo(canvasHost_->widget(), QPoint(0, 0)).y() - canvasMargin;
        const int bottom = top + tile->height() + 2 * canvasMargin;
        const int room = canvasHost_->viewport()->height();
        if (top < down->value()) down->setValue(std::max(0, top));
        else if (bottom > down->value() + room) down->setValue(std::min(top, bottom - room));
    }
    QScrollBar *across = canvasHost_->horizontalScrollBar();
    const int right = controls->mapTo(canvasHost_->widget(), QPoint(controls->width(), 0)).x() + canvasMargin;
    const int left = tile->mapTo(canvasHost_->widget(), QPoint(0, 0)).x();
    const int room = canvasHost_->viewport()->width();
    // Puts the right edge of the controls, plus the margin, at the right edge of the view: an edge
    // at 900 in a room of 700 scrolls to 200.
    if (right > across->value() + room) across->setValue(right - room);
    else if (right - controls->width() < across->value()) across->setValue(std::max(0, left - canvasMargin));
}

QString OperationsCenterPage::headerTitle() const { return title_->text(); }
// isHidden() tells whether the label itself was hidden. isVisible() would also be false while the
// page is not on screen and would make this text vanish with it.
QString OperationsCenterPage::headerVersion() const { return version_->isHidden() ? QString() : version_->text(); }
bool OperationsCenterPage::showsUnsavedBadge() const { return !unsaved_->isHidden(); }
QString OperationsCenterPage::modeBadgeText() const { return modeBadge_->text(); }
bool OperationsCenterPage::showsProgress() const { return stack_->currentWidget() == progress_; }
bool OperationsCenterPage::showsInitialError() const { return stack_->currentWidget() == initialError_; }
bool OperationsCenterPage::showsEmptyWorkspace() const {
    // Both stacks are asked, because the card keeps its current page while the spinner or the load
    // error covers the workspace.
    return stack_->currentWidget() == workspace_ && cardBody_->currentWidget() == noWorkspace_;
}

bool OperationsCenterPage::bannerOffersSignInAgain() const {
    return !banner_->isHidden() && !bannerSignIn_->isHidden();
}

QString OperationsCenterPage::unreadableLayoutsText() const {
    return unreadable_->isHidden() ? QString() : unreadableText_->text();
}

QString OperationsCenterPage::errorText() const {
    // The full-page error comes first: render() returns before it updates the banner in that case,
    // so the banner may still hold an older state.
    if (showsInitialError()) return initialError_->text();
    return banner_->isHidden() ? QString() : bannerText_->text();
}

void OperationsCenterPage::toggleLibrary() {
    libraryCollapsed_ = !libraryCollapsed_;
    // The folded state belongs to the page, not to the controller, so no changed signal follows
    // and the redraw is asked for here.
    render();
}

void OperationsCenterPage::addMonitoringObject(OperationsCenterWidgetType type) {
    // Adding from an empty page opens a new workspace in edit mode first.
    if (!controller_->hasDraft() && !controller_->beginNewDraft()) return;
    // An existing draft in view mode is left untouched; the mode is not switched for the user.
    if (controller_->workspaceMode() == Mode::edit) controller_->addWidgetInstance(type);
}

void OperationsCenterPage::unplaceMonitoringObject(const QString &id) {
    // The library is unfolded only if the tile was really moved out.
    if (controller_->unplaceWidgetInstance(id) && libraryCollapsed_) {
        // The held tile must stay in view.
        libraryCollapsed_ = false;
        render();
    }
}

// Takes the id by value, because the coroutine goes on after the caller's reference may have
// ended.
QCoro::Task<void> OperationsCenterPage::confirmPermanentRemoval(QString id, bool held) {
    if (controller_->isBusy() || controller_->workspaceMode() != Mode::edit) co_return;
    // The page can be destroyed while the dialog is open; this pointer then turns null, and the
    // check after the wait stops before a member is touched.
    QPointer<OperationsCenterPage> self(this);
    AccountConfirmDialog::Options options;
    options.title = QStringLiteral("Remove monitoring object?");
    options.text = held ? QStringLiteral("This monitoring object will be removed from Unplaced Objects and cannot be "
                                         "restored from the holding area afterward. The saved workspace changes only "
                                         "when you press Save.")
                        : QStringLiteral("This monitoring object will be removed from the current local workspace draft "
                                         "instead of being moved to Unplaced Objects. The saved workspace changes only "
                                         "when you press Save.");
    options.confirmLabel = QStringLiteral("Remove permanently");
    options.confirmIcon = QStringLiteral("delete");
    options.destructive = true;
    auto *dialog = new AccountConfirmDialog(options, this);
    dialog->setObjectName(QStringLiteral("operationsCenterRemovalDialog"));
    dialog->confirmButton()->setObjectName(QStringLiteral("operations-center-confirm-permanent-remove"));
    auto question = showModalAsync<bool>(dialog);
    const auto answer = co_await std::move(question);
    // A dialog that closed without an answer counts as a no.
    if (!self || disposed_ || !answer.value_or(false)) co_return;
    if (held) controller_->permanentlyRemoveUnplacedWidgetInstance(id);
    else controller_->permanentlyRemoveWidgetInstance(id);
}

QCoro::Task<void> OperationsCenterPage::configureMonitoringObject(QString id) {
    if (controller_->isBusy() || controller_->workspaceMode() != Mode::edit) co_return;
    // A copy of the item as it is now: the dialog edits from this state and the id used after the
    // wait comes from it.
    const auto item = draftItem(id);
    if (!item) co_return;
    QPointer<OperationsCenterPage> self(this);
    QPointer<OperationsCenterConfigurationCatalogApiService> service(catalogService_);
    OperationsCenterCatalogFetch fetch = [service]() -> QCoro::Task<OperationsCenterConfigurationCatalog> {
        // Checked at the moment of the fetch, since the dialog calls this later and the service
        // goes away with the page. The lambda is no coroutine itself, so the exception leaves the
        // call directly.
        if (!service) throw std::runtime_error("The operations center page has closed.");
        return service->fetchCatalog();
    };
    // Relies on the order of the enumeration: stationStatus to rainfall are 0 to 5 and go to the
    // station dialog, liveMonitoringMap and activeAlerts are 6 and 7 and go to the catalog dialog.
    // A new type has to be placed on the right side of rainfall.
    const bool byStation = static_cast<int>(item->type()) <= static_cast<int>(OperationsCenterWidgetType::rainfall);
    OperationsCenterConfigurationDialog *dialog =
        byStation ? static_cast<OperationsCenterConfigurationDialog *>(
                        new OperationsCenterStationConfigurationDialog(*item, fetch, this))
                  : new OperationsCenterAuthoritativeConfigurationDialog(*item, fetch, this);
    auto asked = OperationsCenterConfigurationDialog::ask(dialog);
    const auto config = co_await std::move(asked);
    // No configuration means the dialog was left without one, and the draft stays as it is.
    if (!self || disposed_ || !config) co_return;
    controller_->updateWidgetConfiguration(item->id(), *config);
}

QCoro::Task<void> OperationsCenterPage::showPresets() {
    auto *dialog = new CardDialog(this);
    dialog->setObjectName(QStringLiteral("operationsCenterPresetsDialog"));
    // The rule names the dialog by its object name, so the transparent background does not spread
    // to the widgets inside it.
    dialog->setStyleSheet(QStringLiteral("QDialog#operationsCenterPresetsDialog { background-color: transparent; }"));
    dialog->setWindowTitle(QStringLiteral("Workspace presets"));
    auto *column = new QVBoxLayout(dialog->card());
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(new ToneLabel(QStringLiteral("Workspace presets"), uiFont(20, QFont::Bold), textTone()));
    auto *text = new ToneLabel(QStringLiteral("Presets will provide optional starting arrangements. They will not "
                                              "restrict the Operations Center workspace."),
                               uiFont(13), mutedTone());
    text->setWordWrap(true);
    // A fixed width gives the wrapped text a settled height for its lines.
    text->setFixedWidth(400);
    column->addWidget(text);
    auto *close = new QPushButton(QStringLiteral("Close"));
    styleButton(close, ButtonKind::filled);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(true); });
    column->addWidget(close, 0, Qt::AlignRight);
    close->setFocus();
    auto shown = showModalAsync<bool>(dialog);
    // Nothing of the page is used after this wait, so no check for a closed page is needed here.
    co_await std::move(shown);
}

QCoro::Task<void> OperationsCenterPage::sendMonitoringObjectToDisplay(QString id) {
    // The mode is not asked, in contrast to removal and configuration.
    if (controller_->isBusy()) co_return;
    // The tile as it is in the draft now, unsaved changes included; the
    // detached window does not follow later edits.
    const auto item = draftItem(id);
    if (!item) co_return;
    QPointer<OperationsCenterPage> self(this);
    auto asked = chooseDisplay_(this);
    const auto display = co_await std::move(asked);
    // Leaving the chooser without a display ends the step quietly, with no message.
    if (!self || disposed_ || !display) co_return;

    const QString title = OperationsCenterWidgetRegistry::resolve(item->type()).title;
    std::optional<QString> windowId;
    // Remembered rather than reported inside the catch, so the check for a closed page comes first
    // in every case.
    bool failed = false;
    try {
        auto opening = multiWindow_->openDetachedWidgetWindow(*item, *display);
        windowId = co_await std::move(opening);
    } catch (...) {
        failed = true;
    }
    // Checked a second time, because opening the window is another wait during which the page can
    // close.
    if (!self || disposed_) co_return;
    auto *host = SnackBarHost::of(this);
    if (!host) co_return;
    if (failed) {
        host->show(QStringLiteral("The monitoring object could not be sent to the selected display."),
                   SnackBarHost::failureColor);
    } else if (windowId) {
        host->show(QStringLiteral("%1 sent to %2.").arg(title, display->effectiveName()));
    } else {
        host->show(QStringLiteral("Unable to open %1 on the selected display.").arg(title));
    }
}

// False once teardown has begun, without asking the controller.
bool OperationsCenterPage::hasWorkToLose() const { return !disposed_ && controller_->hasUnsavedChanges(); }

QString OperationsCenterPage::workToLose() const {
    return QStringLiteral("This workspace has changes that are not saved; they will be discarded. The saved "
                          "workspace stays as it was.");
}

// For callers that asked the user themselves. The destructor then does not keep the draft, unless
// the controller reports another change first.
void OperationsCenterPage::leavingAgreed() { leaveAgreed_ = true; }

QCoro::Task<bool> OperationsCenterPage::confirmLeaving() {
    QPointer<OperationsCenterPage> self(this);
    // The controller gets the question as a function and decides whether to put it. A coroutine
    // lambda reads its captures from the closure, not from its own frame, so the closure has to
    // outlive the question; this named local lasts until the wait below is over.
    auto ask = [self]() -> QCoro::Task<bool> {
        // With the page gone there is nothing left to ask about, so leaving is allowed.
        if (!self) co_return true;
        AccountConfirmDialog::Options options;
        options.title = QStringLiteral("Discard workspace changes?");
        options.text = QStringLiteral("This workspace has changes that are not saved. Leaving now discards them; "
                                      "the saved workspace stays as it was.");
        options.confirmLabel = QStringLiteral("Discard changes");
        options.confirmIcon = QStringLiteral("delete");
        options.destructive = true;
        auto *dialog = new AccountConfirmDialog(options, self);
        dialog->setObjectName(QStringLiteral("operationsCenterLeaveDialog"));
        auto question = showModalAsync<bool>(dialog);
        const auto answer = co_await std::move(question);
        co_return answer.value_or(false);
    };
    auto leaving = controller_->confirmLeavingWorkspace(ask);
    const bool mayLeave = co_await std::move(leaving);
    // Recorded after the wait, so changes the controller reports while it is settling the matter
    // do not clear the agreement again. The answer is returned even when the page no longer
    // exists.
    if (self && mayLeave) leaveAgreed_ = true;
    co_return mayLeave;
}

} // namespace tovran
