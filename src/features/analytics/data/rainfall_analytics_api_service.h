#pragma once

#include "features/analytics/data/analytics_document_service.h"
#include "features/analytics/models/rainfall_analytics_model.h"

#include <optional>

namespace tovran {

// Reads the rainfall analytics document from "/admin/rainfall-analytics".
class RainfallAnalyticsApiService : public AnalyticsDocumentService {
    Q_OBJECT
public:
    explicit RainfallAnalyticsApiService(QObject *parent = nullptr) : AnalyticsDocumentService(parent) {}

    QCoro::Task<RainfallAnalyticsModel> fetchRainfallAnalytics(QString range, QString rankingDate,
                                                               std::optional<QString> stationId, QString viewBy);

    // The request's query: the shared analytics words, then "ranking_date"
    // (trimmed) when it is not blank.
    static QueryParameters rainfallQuery(const QString &range, const QString &rankingDate,
                                         const std::optional<QString> &stationId, const QString &viewBy);
};

} // namespace tovran
