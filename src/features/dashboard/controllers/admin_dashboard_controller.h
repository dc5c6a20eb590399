#pragma once

#include "features/dashboard/data/admin_dashboard_api_service.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace tovran {

// Runs the dashboard's four reads together and keeps them all or none.
class AdminDashboardController : public QObject {
    Q_OBJECT
public:
    explicit AdminDashboardController(AdminDashboardApiService *service, QObject *parent = nullptr);
    ~AdminDashboardController() override;

    bool isLoading() const { return isLoading_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    const std::optional<DashboardSummaryModel> &summary() const { return summary_; }
    const std::optional<CurrentWeatherModel> &cityWeather() const { return cityWeather_; }
    const std::optional<RainfallOverviewModel> &rainfallOverview() const { return rainfallOverview_; }
    const QList<StationHealthItemModel> &stationHealth() const { return stationHealth_; }
    // When the figures held arrived; none before the first load went through.
    const std::optional<QDateTime> &updatedAt() const { return updatedAt_; }
    // "Now" for updatedAt; the device clock unless set.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    QCoro::Task<void> loadDashboard();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();

    AdminDashboardApiService *service_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<DashboardSummaryModel> summary_;
    std::optional<CurrentWeatherModel> cityWeather_;
    std::optional<RainfallOverviewModel> rainfallOverview_;
    QList<StationHealthItemModel> stationHealth_;
    std::optional<QDateTime> updatedAt_;
    std::function<QDateTime()> clock_;
    bool disposed_ = false;
};

} // namespace tovran
