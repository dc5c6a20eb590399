/*
 * Declares a service for one analytics request, whose network client is closed by dispose() or, at
 * the latest, by the destructor.
 */
#pragma once

#include "core/network/authenticated_api_client.h"
#include "features/admin/models/analytics/heat_temperature_analytics_model.h"

#include <QObject>

#include <optional>

namespace tovran {

// Reads the heat-index and temperature document from
// "/admin/heat-temperature-analytics" over a client of its own.
class HeatTemperatureAnalyticsApiService : public QObject {
    Q_OBJECT
public:
    explicit HeatTemperatureAnalyticsApiService(QObject *parent = nullptr);
    ~HeatTemperatureAnalyticsApiService() override;

    // Arguments are taken by value because a coroutine copies them into its frame; references
    // could dangle across a suspension.
    QCoro::Task<HeatTemperatureAnalyticsModel> fetchHeatTemperatureAnalytics(QString range,
                                                                             std::optional<QString> stationId,
                                                                             QString viewBy);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    AuthenticatedApiClient *client_;
    // Set once and never cleared: a disposed service cannot be reopened.
    bool disposed_ = false;
};

} // namespace tovran
