/*
 * Shows station alerts as a list with one alert's details beside or below it, and refreshes them
 * on a timer while the page is active. Control runs in a loop: activation, the timer or a button
 * starts a controller request, the controller's changed signal calls render(), and render()
 * rebuilds what is visible from the controller's state. The page itself keeps only the chosen id,
 * whether the panel was closed and the last failure. Requests are started and left to run, so
 * their results arrive through that signal alone.
 */
#include "features/bdrrm/pages/bdrrm_alerts_page.h"

#include "core/auth/auth_controller.h"
#include "core/auth/session_refresh_timer.h"
#include "features/alerts/controllers/alert_center_controller.h"
#include "features/alerts/data/alert_center_api_service.h"
#include "features/alerts/widgets/alert_detail_panel.h"
#include "features/alerts/widgets/alert_items_section.h"
#include "features/bdrrm/pages/bdrrm_page_scope.h"
#include "features/bdrrm/widgets/bdrrm_page_blocks.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/held_data_watch.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace tovran {

namespace {

// Shared by every page in the process and read when a timer is created, so a new value leaves a
// running timer as it is.
int alertsRefreshIntervalMs = BdrrmAlertsPage::defaultRefreshIntervalMs;

// A QCoro task starts running when it is called, and dropping the Task object does not cancel it.
// An exception thrown inside would go unseen here, so outcomes are read from the controller's
// state.
template <typename Task> void detach(Task task) { Q_UNUSED(task); }

} // namespace

void BdrrmAlertsPage::setRefreshIntervalForTesting(int ms) { alertsRefreshIntervalMs = ms; }

std::shared_ptr<const OperationalAlertModel>
BdrrmAlertsPage::resolveSelected(const QList<OperationalAlertModel> &alerts, const std::optional<QString> &keptId,
                                 bool cleared) {
    // Closing the panel outranks a kept id. Otherwise, with alerts a and b and b kept, b is
    // returned; once b leaves the list, a is.
    if (cleared || alerts.isEmpty()) return nullptr;
    if (keptId) {
        for (const auto &alert : alerts) {
            if (alert.id == *keptId) return std::make_shared<const OperationalAlertModel>(alert);
        }
    }
    return std::make_shared<const OperationalAlertModel>(alerts.first());
}

BdrrmAlertsPage::BdrrmAlertsPage(bool active, QWidget *parent)
    : QWidget(parent), active_(active), controller_(new AlertCenterController(new AlertCenterApiService, this)),
      watch_(new HeldDataWatch(this)) {
    setObjectName(QStringLiteral("bdrrmAlertsPage"));
    // The controller and the watch share one clock, so the time an answer is stamped with and the
    // time its age is counted to agree.
    controller_->setClock(watch_->clock());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(14);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    header_ = new BdrrmPageHeader(QStringLiteral("warning"), QStringLiteral("Alerts"), QString());
    top->addWidget(header_, 1);
    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("refreshStationAlerts"));
    refresh_->setToolTip(QStringLiteral("Refresh station alerts"));
    refresh_->setAccessibleName(QStringLiteral("Refresh station alerts"));
    refresh_->setFixedSize(44, 44);
    refresh_->setIconSize(QSize(22, 22));
    refresh_->setCursor(Qt::PointingHandCursor);
    followTheme(refresh_, [button = refresh_](const AppUiTheme &ui) {
        button->setStyleSheet(
            QStringLiteral("QToolButton{background:%1;border:none;border-radius:12px;}").arg(ui.selected.name()));
    });
    refreshSpinner_ = new BusySpinner(20, refresh_);
    // Centres the 20 pixel spinner in the 44 pixel button: (44 - 20) / 2 = 12.
    refreshSpinner_->move(12, 12);
    connect(refresh_, &QToolButton::clicked, this, [this] { detach(controller_->refreshAlertCenter()); });
    top->addWidget(refresh_, 0, Qt::AlignVCenter);
    column->addLayout(top);

    body_ = new QStackedWidget;
    loading_ = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addWidget(new BusySpinner(32), 0, Qt::AlignCenter);
    error_ = new StateView;
    error_->setObjectName(QStringLiteral("alertsError"));
    error_->actionButton()->setObjectName(QStringLiteral("alertsRetry"));
    connect(error_, &StateView::actionTriggered, this, [this] { detach(controller_->refreshAlertCenter()); });

    content_ = new QWidget;
    contentLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    section_ = new AlertItemsSection;
    section_->setFiltered(false);
    section_->setHeader(QStringLiteral("Station Alerts"),
                        QStringLiteral("Weather and station-status alerts from your authorized station only."));
    panel_ = new AlertDetailPanel;
    contentLayout_->addWidget(section_, 1);
    contentLayout_->addWidget(panel_);
    connect(section_, &AlertItemsSection::itemSelected, this, [this](AlertCenterItemPtr item) {
        // Only operational alerts belong here; anything else is not selectable.
        if (!std::dynamic_pointer_cast<const OperationalAlertModel>(item)) return;
        selectedId_ = item->id;
        // Choosing an alert also undoes an earlier close, else resolveSelected() would go on
        // returning none.
        selectionCleared_ = false;
        render();
    });
    connect(panel_, &AlertDetailPanel::closeRequested, this, [this] {
        // The kept id stays, but the panel remains closed through later refreshes until an alert
        // is chosen from the list.
        selectionCleared_ = true;
        render();
    });
    body_->addWidget(loading_);
    body_->addWidget(error_);
    body_->addWidget(content_);
    // Placed above the stack rather than in it, so the strip can be seen together with the held
    // alerts.
    notCurrent_ = new NotCurrentStrip;
    connect(notCurrent_, &NotCurrentStrip::actionTriggered, this, [this] { detach(controller_->refreshAlertCenter()); });
    column->addWidget(notCurrent_);
    column->addWidget(body_, 1);

    connect(controller_, &AlertCenterController::changed, this, [this] { render(); });
    connect(watch_, &HeldDataWatch::refusalChanged, this, [this] {
        if (!disposed_) render();
    });
    // Only the time is passed on as the data ages; the items and the selection are not rebuilt.
    connect(watch_, &HeldDataWatch::aged, this, [this] {
        if (!disposed_) section_->setNow(watch_->now());
    });
    // Gives the page a side-by-side layout until the first resize event brings the real width.
    // Activity starts last because a load may signal a change, and render() needs the widgets
    // above to exist.
    applyWidth(1280);
    render();
    syncActivity(false);
}

BdrrmAlertsPage::~BdrrmAlertsPage() {
    // The order matters: the flag and the disconnect come before dispose(), so no signal can run
    // render() on a page that is being torn down.
    disposed_ = true;
    if (timer_) timer_->stop();
    controller_->disconnect(this);
    controller_->dispose();
}

void BdrrmAlertsPage::setActive(bool active) {
    // Repeating the current state does nothing, so it neither restarts the interval nor sends an
    // extra request.
    if (active == active_) return;
    active_ = active;
    syncActivity(active);
}

// Drops the old timer and, for an active page, builds a new one, so at most one is ever running
// and an inactive page has none. The first activation loads; later ones refresh at once when
// `resume` is set, instead of waiting out a full interval.
void BdrrmAlertsPage::syncActivity(bool resume) {
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    if (!active_) return;
    if (!loadedOnce_) {
        // Set when the first load starts, not when it succeeds, so after a failed load the next
        // attempts are refreshes.
        loadedOnce_ = true;
        detach(controller_->loadAlertCenter());
    } else if (resume) {
        detach(controller_->refreshAlertCenter());
    }
    timer_ = new SessionRefreshTimer(this);
    timer_->setInterval(alertsRefreshIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!disposed_ && active_) detach(controller_->refreshAlertCenter());
    });
    timer_->start();
}

bool BdrrmAlertsPage::isTimerRunning() const { return timer_ && timer_->isActive(); }
bool BdrrmAlertsPage::isShowingLoading() const { return body_->currentWidget() == loading_; }
bool BdrrmAlertsPage::isShowingError() const { return body_->currentWidget() == error_; }
bool BdrrmAlertsPage::isDetailBesideList() const { return contentLayout_->direction() == QBoxLayout::LeftToRight; }

std::shared_ptr<const OperationalAlertModel> BdrrmAlertsPage::selectedAlert() const {
    return resolveSelected(controller_->operationalAlerts(), selectedId_, selectionCleared_);
}

bool BdrrmAlertsPage::event(QEvent *event) {
    // Tried at each parent change or show until a controller is found. The pointer turns null if
    // that controller is destroyed, which lets a later event look it up again.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !auth_) {
        auth_ = AuthScope::of(this, [this] { render(); });
        render();
    }
    return QWidget::event(event);
}

void BdrrmAlertsPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Takes off the left and right margins, 24 + 24, leaving the width the content gets. A page
    // 1028 wide gives 980, the narrowest that still puts the panel beside the list.
    applyWidth(event->size().width() - 48);
}

void BdrrmAlertsPage::applyWidth(int width) {
    if (width >= 980) {
        contentLayout_->setDirection(QBoxLayout::LeftToRight);
        contentLayout_->setSpacing(12);
        // Each branch first releases the limit the other one fixed. Without this a panel coming
        // from the stacked layout would stay 300 high beside the list.
        panel_->setMinimumHeight(0);
        panel_->setMaximumHeight(QWIDGETSIZE_MAX);
        panel_->setFixedWidth(420);
    } else {
        contentLayout_->setDirection(QBoxLayout::TopToBottom);
        contentLayout_->setSpacing(10);
        panel_->setMinimumWidth(0);
        panel_->setMaximumWidth(QWIDGETSIZE_MAX);
        panel_->setFixedHeight(300);
    }
}

void BdrrmAlertsPage::render() {
    const auto name = bdrrmBarangayName(auth_);
    header_->setSubtitle(QStringLiteral("Live alerts from the authorized ") +
                         name.value_or(QStringLiteral("your assigned barangay")) + QStringLiteral(" weather station."));
    const bool refreshing = controller_->isRefreshing();
    refresh_->setEnabled(!refreshing);
    refreshSpinner_->setVisible(refreshing);
    // The icon is blanked during a refresh so that the spinner drawn over the button stands alone.
    refresh_->setIcon(refreshing ? QIcon()
                                 : QIcon(MaterialIcon::pixmap(QStringLiteral("refresh"), 22,
                                                              AppUiTheme::of(this).onSelected)));
    const QList<OperationalAlertModel> alerts = controller_->operationalAlerts();
    // The controller forgets its failure as a request starts; the page keeps
    // showing it until that request (the retry or a timer's) answers.
    if (controller_->errorMessage()) shownFailure_ = controller_->errorMessage();
    else if (!controller_->isLoading() && !controller_->isRefreshing()) shownFailure_.reset();
    const LoadPresentation load = presentLoad(
        HeldDataWatch::facts(controller_->isLoading(), controller_->hasData(), shownFailure_), controller_->updatedAt());
    // Updated before the early returns below, so the strip also follows the loading and failed
    // states.
    notCurrent_->showFor(load);
    // Loading and failure only switch the visible page; the list and panel keep their former
    // contents until the next pass that reaches the end.
    if (load.kind == LoadPresentation::Kind::loading) {
        body_->setCurrentWidget(loading_);
        return;
    }
    if (load.kind == LoadPresentation::Kind::failed) {
        error_->setState(StateView::Kind::failed, QStringLiteral("Alerts could not be loaded"), load.message,
                         QStringLiteral("Retry"));
        body_->setCurrentWidget(error_);
        return;
    }
    body_->setCurrentWidget(content_);
    QList<AlertCenterItemPtr> items;
    for (const auto &alert : alerts) items.append(std::make_shared<const OperationalAlertModel>(alert));
    // selectedAlert() makes its own copy, so the matching entry of `items` is looked up by id and
    // the list and the panel receive the same object. With nothing selected, `shown` stays null
    // and both are told so.
    const auto selected = selectedAlert();
    AlertCenterItemPtr shown;
    if (selected) {
        for (const auto &item : items) {
            if (item->id == selected->id) shown = item;
        }
    }
    section_->setNow(watch_->now());
    section_->setItems(items, shown);
    panel_->setItem(shown);
}

} // namespace tovran
