#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QStackedWidget;

namespace tovran {

class AuthController;
class BdrrmAlertsPage;
class BdrrmDashboardPage;
class BdrrmMonitoringPage;
class BdrrmMyAccountPage;
class BdrrmIncidentReportsPage;
class ToneLabel;

// In this order: the order is the page index.
enum class BdrrmDestination { dashboard, monitoring, alerts, incidentReports, myAccount };

QString bdrrmDestinationLabel(BdrrmDestination destination);
QString bdrrmDestinationIcon(BdrrmDestination destination);

// The wide layout's navigation column: brand, barangay and the five pages.
class BdrrmNavigationSidebar : public QWidget {
    Q_OBJECT
public:
    explicit BdrrmNavigationSidebar(QWidget *parent = nullptr);

    void setCurrent(BdrrmDestination destination);
    void setBarangayLabel(const QString &label);
    QString barangayLabel() const;
    QAbstractButton *entry(BdrrmDestination destination) const { return entries_.value(int(destination)); }

signals:
    void selected(tovran::BdrrmDestination destination);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToneLabel *barangay_;
    QList<QAbstractButton *> entries_;
};

// The whole home of a signed-in barangay responder. The monitoring page
// exists only while it is in front, so its map, timer and data go when left.
class BdrrmApp : public QWidget {
    Q_OBJECT
public:
    explicit BdrrmApp(QWidget *parent = nullptr);

    static constexpr int wideFrom = 900;
    static constexpr int chipFrom = 520;

    static QString barangayTitle(const AuthController *auth);
    static QString userName(const AuthController *auth);

    BdrrmDestination current() const { return current_; }
    void select(BdrrmDestination destination);
    // The station whose sheet is open on Monitoring; empty without one.
    QString openStationId() const;
    // Monitoring, with the station's sheet opened once the stations have loaded.
    void showStation(const QString &stationId);

    bool isWide() const { return wide_; }
    bool isChipShown() const;
    bool isBottomBarShown() const;
    bool isSidebarShown() const;
    QString avatarText() const;
    QString chipText() const;
    BdrrmNavigationSidebar *sidebar() const { return sidebar_; }
    QAbstractButton *bottomEntry(BdrrmDestination destination) const {
        return bottomEntries_.value(int(destination));
    }
    BdrrmMonitoringPage *monitoringPage() const;
    BdrrmAlertsPage *alertsPage() const { return alerts_; }
    BdrrmDashboardPage *dashboardPage() const { return dashboard_; }
    BdrrmMyAccountPage *myAccountPage() const { return account_; }
    QWidget *currentPage() const;
    // The layout follows the width, so the app never asks for the wide minimum.
    QSize minimumSizeHint() const override { return {320, 420}; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void applyWidth(int width);
    void sizePagesToCurrent();

    BdrrmDestination current_ = BdrrmDestination::dashboard;
    bool wide_ = true;
    QPointer<AuthController> auth_;

    ToneLabel *title_;
    ToneLabel *subtitle_;
    QWidget *chip_;
    ToneLabel *chipText_;
    ToneLabel *avatar_;
    BdrrmNavigationSidebar *sidebar_;
    QStackedWidget *pages_;
    QWidget *bottomBar_;
    QList<QAbstractButton *> bottomEntries_;

    BdrrmDashboardPage *dashboard_;
    QWidget *monitoringSlot_;
    QPointer<BdrrmMonitoringPage> monitoring_;
    BdrrmAlertsPage *alerts_;
    BdrrmIncidentReportsPage *incidents_;
    BdrrmMyAccountPage *account_;
};

} // namespace tovran
