/*
 * Shows the alert center: a summary, tabs, filters, a list and a details panel, with a loading or
 * failure view when there is nothing to list. The controller holds the loaded data, and view_
 * holds tab, filters and selection; handlers change one of them and render() then derives the
 * screen anew. Status changes and new reports run as coroutines that share busy_ and refresh the
 * data after a successful change. After a suspension they must check that the page still exists
 * before they touch it.
 */
#include "features/alerts/pages/alerts_page.h"

#include "core/auth/auth_controller.h"
#include "core/auth/session_refusal.h"
#include "core/network/api_exception.h"
#include "features/alerts/widgets/alert_console_widgets.h"
#include "features/alerts/widgets/alert_detail_panel.h"
#include "features/alerts/widgets/alert_items_section.h"
#include "features/alerts/widgets/create_incident_report_dialog.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/held_data_watch.h"
#include "shared/widgets/kept_forms.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>

namespace tovran {

namespace {
// Below these the page scrolls as a whole instead of squeezing the list.
constexpr int minimumListHeight = 260;
constexpr int besideDetailWidth = 420;
constexpr int belowDetailHeight = 300;
// Used both to keep a draft and to take it back; the two calls must agree on it, or a kept form is
// not found again.
const QString keptReportName = QStringLiteral("alerts/incident-report");
} // namespace

AlertsPage::AlertsPage(AuthController *auth, QWidget *parent, int refreshMs)
    : QWidget(parent), auth_(auth), controller_(new AlertCenterController(new AlertCenterApiService, this)),
      watch_(new HeldDataWatch(this)), incidentService_(new IncidentReportApiService(this)) {
    setObjectName(QStringLiteral("alertsPage"));
    // Controller and page read the same clock, so the time of the last update and the ages shown
    // from watch_->now() can be compared.
    controller_->setClock(watch_->clock());
    build();
    connect(controller_, &AlertCenterController::changed, this, &AlertsPage::render);
    connect(watch_, &HeldDataWatch::refusalChanged, this, &AlertsPage::render);
    connect(watch_, &HeldDataWatch::aged, this, &AlertsPage::renderAges);
    render();
    controller_->loadAlertCenter();
    refreshTimer_.setInterval(refreshMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &AlertsPage::refreshTick);
    refreshTimer_.start();
    // The report form its user left to sign in again opens again with what was typed.
    KeptForms::reopenOnFirstShow(this, [this] {
        if (auto draft = KeptForms::take<IncidentReportPayload>(keptReportName, signedInAccount()))
            openCreateIncidentDialog(std::move(draft));
    });
}

AlertsPage::~AlertsPage() {
    // First, so that no answer still in flight reaches a half-destroyed page.
    disposed_ = true;
    refreshTimer_.stop();
    controller_->dispose();
    incidentService_->dispose();
}

void AlertsPage::build() {
    // The order of the two views counts: render() selects index 0 for loading and 1 for the main
    // view.
    root_ = new QStackedLayout(this);

    loading_ = new QWidget;
    loading_->setObjectName(QStringLiteral("alertsLoadingView"));
    auto *loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new BusySpinner(36), 0, Qt::AlignCenter);
    loadingColumn->addStretch(1);
    root_->addWidget(loading_);

    auto *scroll = new QScrollArea;
    // The content fills the viewport while there is room and scrolls once the viewport is smaller
    // than its minimum height.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *main = new QWidget;
    main->setObjectName(QStringLiteral("alertsMain"));
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);

    summary_ = new AlertSummaryStrip;
    connect(summary_, &AlertSummaryStrip::refreshRequested, this, [this] { controller_->refreshAlertCenter(); });
    column->addWidget(summary_);
    column->addSpacing(6);

    auto *toolbar = new QHBoxLayout;
    toolbar->setSpacing(10);
    tabs_ = new AlertTabSelector;
    connect(tabs_, &AlertTabSelector::tabChosen, this, &AlertsPage::changeTab);
    toolbar->addWidget(tabs_, 1);
    create_ = new QPushButton(QStringLiteral("Create Incident"));
    create_->setObjectName(QStringLiteral("createIncidentButton"));
    styleButton(create_, ButtonKind::filled, QStringLiteral("add_alert"));
    create_->setFixedHeight(38);
    create_->setAutoDefault(false);
    connect(create_, &QPushButton::clicked, this, [this] { openCreateIncidentDialog(); });
    toolbar->addWidget(create_);
    column->addLayout(toolbar);
    column->addSpacing(6);

    filters_ = new AlertFilterBar;
    connect(filters_, &AlertFilterBar::searchChanged, this, &AlertsPage::changeSearch);
    connect(filters_, &AlertFilterBar::severityChosen, this, &AlertsPage::changeSeverity);
    connect(filters_, &AlertFilterBar::statusChosen, this, &AlertsPage::changeStatus);
    connect(filters_, &AlertFilterBar::resetRequested, this, &AlertsPage::resetFilters);
    column->addWidget(filters_);

    banner_ = new NotCurrentStrip;
    connect(banner_, &NotCurrentStrip::actionTriggered, this, [this] { controller_->refreshAlertCenter(); });
    auto *bannerBox = new QWidget;
    auto *bannerColumn = new QVBoxLayout(bannerBox);
    bannerColumn->setContentsMargins(0, 8, 0, 0);
    bannerColumn->addWidget(banner_);
    column->addWidget(bannerBox);
    // Hiding the box instead of the strip also removes the 8 pixel margin above it; render() finds
    // the box through this property.
    banner_->setProperty("holder", QVariant::fromValue<QWidget *>(bannerBox));
    column->addSpacing(6);

    content_ = new QWidget;
    // The width of this area, not of the page, decides the arrangement, and a plain QWidget has no
    // resize signal, so its events are watched.
    content_->installEventFilter(this);
    contentLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    list_ = new AlertItemsSection;
    list_->setMinimumHeight(minimumListHeight);
    connect(list_, &AlertItemsSection::itemSelected, this, &AlertsPage::selectItem);
    detail_ = new AlertDetailPanel;
    connect(detail_, &AlertDetailPanel::closeRequested, this, &AlertsPage::closeDetails);
    // The selection is looked up at the moment of the click, so a refresh in between cannot leave
    // an outdated item in the lambda. The returned task is dropped: a QCoro task starts at once
    // and goes on without its handle.
    detail_->setStatusChangeAction([this](AlertStatus status) {
        updateIncidentStatus(AlertCenterListRules::resolvedSelectedItem(visibleItems(), view_), status);
    });
    contentLayout_->addWidget(list_, 1);
    contentLayout_->addWidget(detail_);
    column->addWidget(content_, 1);
    failedView_ = new StateView;
    failedView_->setObjectName(QStringLiteral("alertsFailedView"));
    failedView_->setMinimumHeight(minimumListHeight);
    connect(failedView_, &StateView::actionTriggered, this, [this] { controller_->loadAlertCenter(); });
    column->addWidget(failedView_, 1);
    scroll->setWidget(main);
    root_->addWidget(scroll);

    // Focus goes from the last tab to the create button and then to search. This comes after the
    // widgets have joined the page, because setTabOrder links just widgets of one window.
    setTabOrder(tabs_->segment(AlertCenterTab::history), create_);
    setTabOrder(create_, filters_->searchField());
    // Sets a first arrangement; the widths are not final yet, and the resize events that follow
    // correct it.
    relayout();
}

bool AlertsPage::isShowingLoadingView() const { return root_->currentWidget() == loading_; }

bool AlertsPage::isDetailBesideList() const { return contentLayout_->direction() == QBoxLayout::LeftToRight; }

QList<AlertCenterItemPtr> AlertsPage::visibleItems() const {
    return AlertCenterListRules::visibleItems(controller_->data(), view_);
}

AlertCenterItemPtr AlertsPage::resolvedSelectedItem() const {
    return AlertCenterListRules::resolvedSelectedItem(visibleItems(), view_);
}

QString AlertsPage::tabTitle(AlertCenterTab tab) {
    switch (tab) {
    case AlertCenterTab::active: return QStringLiteral("Active Alerts");
    case AlertCenterTab::incidents: return QStringLiteral("Incident Reports");
    case AlertCenterTab::stationIssues: return QStringLiteral("Station Issues");
    case AlertCenterTab::history: return QStringLiteral("Alert History");
    }
    return QString();
}

QString AlertsPage::tabSubtitle(AlertCenterTab tab) {
    switch (tab) {
    case AlertCenterTab::active: return QStringLiteral("Live system alerts and active field incident reports.");
    case AlertCenterTab::incidents: return QStringLiteral("BDRRM and TOVRAN incident reports for validation.");
    case AlertCenterTab::stationIssues: return QStringLiteral("Offline, delayed, QC, and system monitoring issues.");
    case AlertCenterTab::history: return QStringLiteral("Resolved, archived, and rejected records.");
    }
    return QString();
}

void AlertsPage::render() {
    if (disposed_) return;
    // The controller forgets its failure as a request starts; the page keeps
    // showing it until that request answers, so a timer refresh over an
    // outage does not flash the page back to loading.
    if (controller_->errorMessage()) shownFailure_ = controller_->errorMessage();
    else if (!controller_->isLoading() && !controller_->isRefreshing()) shownFailure_.reset();
    const LoadPresentation shown = presentLoad(
        HeldDataWatch::facts(controller_->isLoading(), controller_->hasData(), shownFailure_), controller_->updatedAt());
    root_->setCurrentIndex(shown.kind == LoadPresentation::Kind::loading ? 0 : 1);
    renderAges();
    tabs_->setSelectedTab(view_.selectedTab);
    filters_->setState(view_.searchQuery, view_.severityFilter, view_.statusFilter);
    banner_->showFor(shown);
    banner_->property("holder").value<QWidget *>()->setVisible(shown.kind == LoadPresentation::Kind::notCurrent);
    // Without data an empty list would read as "nothing to report".
    content_->setVisible(shown.kind != LoadPresentation::Kind::failed);
    failedView_->setVisible(shown.kind == LoadPresentation::Kind::failed);
    if (shown.kind == LoadPresentation::Kind::failed)
        failedView_->showFailure(shown, QStringLiteral("Alerts could not be loaded"));
    // The same list serves the selection lookup and the section, so the selection is resolved
    // against exactly the items shown.
    const QList<AlertCenterItemPtr> visible = visibleItems();
    const AlertCenterItemPtr selected = AlertCenterListRules::resolvedSelectedItem(visible, view_);
    list_->setHeader(tabTitle(view_.selectedTab), tabSubtitle(view_.selectedTab));
    list_->setItems(visible, selected);
    detail_->setItem(selected);
    // This is how busy_ reaches the panel; code that sets or clears it must call render()
    // afterwards.
    detail_->setBusy(busy_);
}

void AlertsPage::renderAges() {
    if (disposed_) return;
    const QDateTime now = watch_->now();
    // Without data the strip gets none instead of zeros, which would read as real counts. This
    // method also runs by itself when watch_ reports ageing, so the list's items are not set again
    // for that.
    summary_->setSummary(controller_->hasData() ? std::optional(controller_->summary()) : std::nullopt,
                         controller_->isRefreshing(), now);
    list_->setNow(now);
}

void AlertsPage::relayout() {
    const bool beside = content_->width() >= sideBySideWidth;
    contentLayout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    contentLayout_->setSpacing(beside ? 12 : 6);
    // setFixedWidth and setFixedHeight set minimum and maximum at once, so the other direction has
    // to be released first. Going from beside to below, the width of 420 would otherwise stay; it
    // becomes free and the height is fixed at 300.
    if (beside) {
        detail_->setMinimumHeight(0);
        detail_->setMaximumHeight(QWIDGETSIZE_MAX);
        detail_->setFixedWidth(besideDetailWidth);
    } else {
        detail_->setMinimumWidth(0);
        detail_->setMaximumWidth(QWIDGETSIZE_MAX);
        detail_->setFixedHeight(belowDetailHeight);
    }
}

bool AlertsPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == content_ && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

void AlertsPage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && summary_) render();
}

void AlertsPage::changeTab(AlertCenterTab tab) {
    view_.changeTab(tab);
    render();
}

void AlertsPage::changeSearch(const QString &text) {
    view_.changeSearch(text);
    render();
}

void AlertsPage::changeSeverity(std::optional<AlertSeverity> severity) {
    view_.changeSeverity(severity);
    render();
}

void AlertsPage::changeStatus(std::optional<AlertStatus> status) {
    view_.changeStatus(status);
    render();
}

void AlertsPage::resetFilters() {
    view_.resetFilters();
    render();
}

void AlertsPage::selectItem(AlertCenterItemPtr item) {
    // A refresh can bring the same record as a new object, which is why render() resolves the
    // selection against the visible items instead of using this pointer.
    view_.selectItem(std::move(item));
    render();
}

void AlertsPage::refreshTick() {
    if (!disposed_) controller_->refreshAlertCenter();
}

void AlertsPage::closeDetails() {
    view_.clearSelection();
    render();
}

void AlertsPage::showSnackBar(bool success, const QString &text) {
    SnackBarHost::showMessage(this, text, success ? SnackBarHost::successColor : SnackBarHost::failureColor);
}

// Sends the status, waits for a refresh and then reports. The item is taken by value so that the
// coroutine's frame keeps it alive, and with it the raw report pointer.
QCoro::Task<void> AlertsPage::updateIncidentStatus(AlertCenterItemPtr item, AlertStatus status) {
    // Null for an operational alert and also for a null item, as when nothing is selected any
    // more.
    const auto *report = dynamic_cast<const IncidentReportModel *>(item.get());
    if (!report || !report->databaseId) {
        showSnackBar(false, QStringLiteral("Status workflow is available for incident reports only. Create an incident "
                                           "report first for system-generated alerts."));
        co_return;
    }
    // A second click while a request runs is dropped without a message.
    if (busy_) co_return;
    QPointer<AlertsPage> self(this);
    busy_ = true;
    render();
    std::optional<QString> failure;
    try {
        auto change = incidentService_->updateIncidentStatus(*report->databaseId, AlertDetailPanel::remarkFor(status),
                                                             status);
        co_await std::move(change);
        // A timer refresh already under way may have read the old status;
        // this waits for one that started after the change.
        auto refresh = controller_->refreshAfterChange();
        co_await std::move(refresh);
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    // self is tested first, because disposed_ is a member and may not be read once the page is
    // gone; disposed_ covers the time while the destructor runs.
    if (!self || disposed_) co_return;
    if (failure) showSnackBar(false, *failure);
    else showSnackBar(true, QStringLiteral("Incident marked as %1.").arg(label(status)));
    // Cleared after the refresh, so the panel stays busy until the new status can be shown.
    busy_ = false;
    render();
}

// -1 stands for no session and serves as a key like an account number.
qint64 AlertsPage::signedInAccount() const { return auth_ && auth_->session() ? auth_->session()->id() : -1; }

// Opens the form, files what it returns and starts over on failure, with inputs carrying the state
// from round to round. A draft fills the first round.
QCoro::Task<void> AlertsPage::openCreateIncidentDialog(std::optional<IncidentReportPayload> draft) {
    QPointer<AlertsPage> self(this);
    CreateIncidentReportDialog::Inputs inputs;
    inputs.draft = std::move(draft);
    // The account is read now, not when the draft is kept: by then the session may be gone, and
    // signedInAccount() would give -1.
    inputs.keepDraft = [account = signedInAccount()](IncidentReportPayload typed) {
        KeptForms::keep(keptReportName, account, std::move(typed));
    };
    if (auth_ && auth_->session()) {
        const AuthSession &session = *auth_->session();
        inputs.isAdministrator = session.appRole() == AppRole::tovranAdmin;
        inputs.isBarangayUser = session.appRole() == AppRole::bdrrm;
        if (session.barangay()) {
            const Json &name = jsonMember(*session.barangay(), "name");
            if (!name.is_null()) inputs.assignedBarangayName = jsonToText(name);
        }
    }
    QPointer<IncidentReportApiService> service(incidentService_);
    // The captured service belongs to the closure and not to the coroutine's frame, so it is read
    // before the co_await and not after. A missing or disposed service throws like a failed
    // request, since an empty list would look like an answer.
    inputs.loadOptions = [service]() -> QCoro::Task<QList<BarangayOptionModel>> {
        if (!service || service->isDisposed()) throw ApiException(QStringLiteral("A network communication error occurred."));
        auto task = service->fetchBarangays();
        co_return co_await std::move(task);
    };
    // The form closes before the report is sent; when sending fails it opens again with what
    // was typed and why, until the report is filed or the user gives up.
    while (true) {
        auto dialog = CreateIncidentReportDialog::ask(this, inputs);
        const std::optional<IncidentReportPayload> payload = co_await std::move(dialog);
        // No payload means that the form was closed without a report to send.
        if (!payload || !self || disposed_) co_return;
        auto filing = fileIncident(*payload);
        std::optional<CreateIncidentReportDialog::Failure> failure = co_await std::move(filing);
        // No failure means either that the report was filed or that the page is gone; both end the
        // loop.
        if (!failure || !self || disposed_) co_return;
        // The next round opens with what was just sent, plus its failure, so corrections start
        // from there.
        inputs.draft = *payload;
        inputs.failure = std::move(failure);
    }
}

// Sends one report and returns the failure to show in the form, or none. A refresh and the switch
// of tab happen here, before the form can open again.
QCoro::Task<std::optional<CreateIncidentReportDialog::Failure>>
AlertsPage::fileIncident(IncidentReportPayload payload) {
    QPointer<AlertsPage> self(this);
    busy_ = true;
    render();
    // Kept as the exception itself, not as text, because three later questions need it: field
    // errors, a lost answer and a refused session.
    std::exception_ptr failure;
    try {
        auto create = incidentService_->createIncidentReport(std::move(payload));
        co_await std::move(create);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return std::nullopt;
    std::optional<CreateIncidentReportDialog::Failure> shown;
    if (failure) {
        shown = CreateIncidentReportDialog::Failure{failureDescription(failure), {}};
        // Thrown again to get at its type: ApiException carries errors for single fields, and
        // another type leaves fieldErrors empty.
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException &error) {
            shown->fieldErrors = error.fieldErrors();
        } catch (...) {
        }
    }
    // After a lost answer the list is read again, so the user sees whether the report arrived.
    const bool lost = failure && isAnswerLost(failure);
    // Replaces the plain error text, because here it is not known whether the report was stored.
    if (lost) shown->message = lostAnswerSentence(QStringLiteral("The report may have been filed"));
    // After a failure that did bring an answer there is no new report to look for, so list and tab
    // stay as they are.
    if (!failure || lost) {
        try {
            auto refresh = controller_->refreshAfterChange();
            co_await std::move(refresh);
        } catch (...) {
            // The refresh reports its own failure on the page.
        }
        if (!self || disposed_) co_return std::nullopt;
        view_.changeTab(AlertCenterTab::incidents);
    }
    // The form opens again with the failure in it; a refused session is said
    // there once, with its "Sign in again", not again in a bar behind it.
    if (!failure) showSnackBar(true, QStringLiteral("Incident report submitted successfully."));
    else if (!SessionRefusal::isRefusal(failure)) showSnackBar(false, shown->message);
    // A failed report passes here too, so the page is free again when the form reopens.
    busy_ = false;
    render();
    co_return shown;
}

} // namespace tovran
