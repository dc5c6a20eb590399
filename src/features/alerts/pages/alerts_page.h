#pragma once

#include "core/auth/session_refresh_timer.h"
#include "features/alerts/controllers/alert_center_controller.h"
#include "features/alerts/controllers/alert_center_list_rules.h"
#include "features/alerts/data/incident_report_api_service.h"
#include "features/alerts/widgets/create_incident_report_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

class QBoxLayout;
class QPushButton;
class QStackedLayout;

namespace tovran {

class AlertDetailPanel;
class AlertFilterBar;
class AlertItemsSection;
class AlertSummaryStrip;
class AlertTabSelector;
class AuthController;
class HeldDataWatch;
class NotCurrentStrip;
class StateView;

// The office's alert command center: the backend's operational alerts and
// the field incident reports in four tabs with search and filters, the
// detail panel with the incident workflow, and filing of new reports. The
// page owns its controller and services; closing it stops the refresh timer
// and closes their connections.
class AlertsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int refreshIntervalMs = 30000;
    // The content width from which the detail panel stands beside the list.
    static constexpr int sideBySideWidth = 980;

    explicit AlertsPage(AuthController *auth, QWidget *parent = nullptr, int refreshMs = refreshIntervalMs);
    ~AlertsPage() override;

    AlertCenterController *controller() const { return controller_; }
    IncidentReportApiService *incidentReportService() const { return incidentService_; }
    const AlertCenterViewState &viewState() const { return view_; }
    bool isBusy() const { return busy_; }
    QTimer &refreshTimer() { return refreshTimer_; }
    // Says the refused session over the alerts held and keeps their ages counting; its clock is the page's.
    HeldDataWatch *heldDataWatch() const { return watch_; }

    AlertSummaryStrip *summaryStrip() const { return summary_; }
    AlertTabSelector *tabSelector() const { return tabs_; }
    QPushButton *createButton() const { return create_; }
    AlertFilterBar *filterBar() const { return filters_; }
    NotCurrentStrip *notCurrentStrip() const { return banner_; }
    // Stands in place of the list while a load failed and nothing is held.
    StateView *failedView() const { return failedView_; }
    AlertItemsSection *itemsSection() const { return list_; }
    AlertDetailPanel *detailPanel() const { return detail_; }
    bool isShowingLoadingView() const;
    bool isDetailBesideList() const;

    // What the list and the detail panel show right now.
    QList<AlertCenterItemPtr> visibleItems() const;
    AlertCenterItemPtr resolvedSelectedItem() const;

    // The page's actions, as its controls run them.
    void changeTab(AlertCenterTab tab);
    void changeSearch(const QString &text);
    void changeSeverity(std::optional<AlertSeverity> severity);
    void changeStatus(std::optional<AlertStatus> status);
    void resetFilters();
    void selectItem(AlertCenterItemPtr item);
    void closeDetails();
    // What each tick of the refresh timer runs.
    void refreshTick();
    QCoro::Task<void> updateIncidentStatus(AlertCenterItemPtr item, AlertStatus status);
    // `draft`: what the form held when its user was sent to sign in again.
    QCoro::Task<void> openCreateIncidentDialog(std::optional<IncidentReportPayload> draft = std::nullopt);
    // Sends a form's report and shows it under Incident Reports; gives the failure to show in the
    // reopened form, or none when the report was filed.
    QCoro::Task<std::optional<CreateIncidentReportDialog::Failure>> fileIncident(IncidentReportPayload payload);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void render();
    // The ages as of now: the summary's "Updated" and each entry's.
    void renderAges();
    void relayout();
    void showSnackBar(bool success, const QString &text);
    // The account whose forms are kept; -1 without a session.
    qint64 signedInAccount() const;
    static QString tabTitle(AlertCenterTab tab);
    static QString tabSubtitle(AlertCenterTab tab);

    QPointer<AuthController> auth_;
    AlertCenterController *controller_;
    SessionRefreshTimer refreshTimer_;
    HeldDataWatch *watch_;
    IncidentReportApiService *incidentService_;
    bool busy_ = false;
    AlertCenterViewState view_;
    bool disposed_ = false;
    // The last failure, kept while the next request runs.
    std::optional<QString> shownFailure_;

    QStackedLayout *root_ = nullptr;
    QWidget *loading_ = nullptr;
    AlertSummaryStrip *summary_ = nullptr;
    AlertTabSelector *tabs_ = nullptr;
    QPushButton *create_ = nullptr;
    AlertFilterBar *filters_ = nullptr;
    NotCurrentStrip *banner_ = nullptr;
    StateView *failedView_ = nullptr;
    QWidget *content_ = nullptr;
    QBoxLayout *contentLayout_ = nullptr;
    AlertItemsSection *list_ = nullptr;
    AlertDetailPanel *detail_ = nullptr;
};

} // namespace tovran
