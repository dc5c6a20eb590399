#pragma once

#include "features/alerts/models/alert_center_models.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace tovran {

class AlertCenterController;
class AlertDetailPanel;
class AlertItemsSection;
class AuthController;
class BdrrmPageHeader;
class BusySpinner;
class HeldDataWatch;
class NotCurrentStrip;
class StateView;
class ToneLabel;

// The barangay's operational alerts. Held for the app's whole life but
// polled only while it is the page in front.
class BdrrmAlertsPage : public QWidget {
    Q_OBJECT
public:
    explicit BdrrmAlertsPage(bool active = false, QWidget *parent = nullptr);
    ~BdrrmAlertsPage() override;

    static constexpr int defaultRefreshIntervalMs = 30000;
    static void setRefreshIntervalForTesting(int ms);

    void setActive(bool active);
    bool isActive() const { return active_; }

    AlertCenterController *controller() const { return controller_; }
    AlertItemsSection *section() const { return section_; }
    AlertDetailPanel *detailPanel() const { return panel_; }
    BdrrmPageHeader *header() const { return header_; }
    QToolButton *refreshButton() const { return refresh_; }
    bool isTimerRunning() const;
    bool isShowingLoading() const;
    bool isShowingError() const;
    bool isDetailBesideList() const;
    NotCurrentStrip *notCurrentStrip() const { return notCurrent_; }
    // Says the refused session over the alerts held and keeps their ages counting; its clock is the page's.
    HeldDataWatch *heldDataWatch() const { return watch_; }
    std::shared_ptr<const OperationalAlertModel> selectedAlert() const;

    // Kept selection by id, else the first alert; none once the panel was closed.
    static std::shared_ptr<const OperationalAlertModel>
    resolveSelected(const QList<OperationalAlertModel> &alerts, const std::optional<QString> &keptId, bool cleared);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncActivity(bool resume);
    void render();
    void applyWidth(int width);

    bool active_;
    bool loadedOnce_ = false;
    bool selectionCleared_ = false;
    bool disposed_ = false;
    std::optional<QString> selectedId_;
    QPointer<AuthController> auth_;
    AlertCenterController *controller_;
    HeldDataWatch *watch_;
    QTimer *timer_ = nullptr;

    BdrrmPageHeader *header_;
    QToolButton *refresh_;
    BusySpinner *refreshSpinner_;
    QStackedWidget *body_;
    QWidget *loading_;
    StateView *error_;
    NotCurrentStrip *notCurrent_;
    // The last failure, kept while the next request runs.
    std::optional<QString> shownFailure_;
    QWidget *content_;
    QBoxLayout *contentLayout_;
    AlertItemsSection *section_;
    AlertDetailPanel *panel_;
};

} // namespace tovran
