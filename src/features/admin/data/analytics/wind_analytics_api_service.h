/*
 * Declares a coroutine-based fetcher that turns a range, an optional station and a view choice
 * into one WindAnalyticsModel.
 */
#pragma once

#include "core/network/authenticated_api_client.h"
#include "features/admin/models/analytics/wind_analytics_model.h"

#include <QObject>

#include <optional>

namespace tovran {

// Reads the wind analytics document from
// "/admin/wind-analytics" over a client of its own.
class WindAnalyticsApiService : public QObject {
    Q_OBJECT
public:
    explicit WindAnalyticsApiService(QObject *parent = nullptr);
    ~WindAnalyticsApiService() override;

    // The strings are taken by value, so the coroutine frame holds its own copies and they stay
    // valid across a suspension even when the caller's originals are gone.
    QCoro::Task<WindAnalyticsModel> fetchWindAnalytics(QString range,
                                                                             std::optional<QString> stationId,
                                                                             QString viewBy);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    AuthenticatedApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
