#pragma once

#include "core/config/api_config.h"
#include "core/network/authenticated_api_client.h"
#include "features/admin/models/analytics/rainfall_analytics_model.h"

#include <QObject>

#include <optional>

namespace tovran {

// Reads the rainfall analytics document from "/admin/rainfall-analytics" over a
// client of its own.
class RainfallAnalyticsApiService : public QObject {
    Q_OBJECT
public:
    explicit RainfallAnalyticsApiService(QObject *parent = nullptr);
    ~RainfallAnalyticsApiService() override;

    QCoro::Task<RainfallAnalyticsModel> fetchRainfallAnalytics(QString range, QString rankingDate,
                                                               std::optional<QString> stationId, QString viewBy);

    // The request's query: the shared analytics words, then "ranking_date"
    // (trimmed) when it is not blank.
    static QueryParameters rainfallQuery(const QString &range, const QString &rankingDate,
                                         const std::optional<QString> &stationId, const QString &viewBy);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    AuthenticatedApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
