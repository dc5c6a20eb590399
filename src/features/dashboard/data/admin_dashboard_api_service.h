#pragma once

#include "core/network/api_client.h"
#include "core/auth/authenticated_api_client.h"
#include "features/dashboard/models/admin_dashboard_models.h"

#include <QObject>

namespace tovran {

// The dashboard's four reads: three with the bearer token, the public
// forecast without it.
class AdminDashboardApiService : public QObject {
    Q_OBJECT
public:
    explicit AdminDashboardApiService(QObject *parent = nullptr);
    ~AdminDashboardApiService() override;

    QCoro::Task<DashboardSummaryModel> fetchDashboardSummary();
    QCoro::Task<QList<StationHealthItemModel>> fetchStationHealth();
    QCoro::Task<RainfallOverviewModel> fetchRainfallOverview();
    QCoro::Task<CurrentWeatherModel> fetchValmorantForecast();

    void dispose();

private:
    AuthenticatedApiClient *bearerClient_;
    ApiClient *publicClient_;
};

} // namespace tovran
