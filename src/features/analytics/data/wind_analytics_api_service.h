/*
 * Declares the wind variant of the shared analytics document service, adding one coroutine that
 * produces a WindAnalyticsModel.
 */
#pragma once

#include "features/analytics/data/analytics_document_service.h"
#include "features/analytics/models/wind_analytics_model.h"

#include <optional>

namespace tovran {

// Reads the wind analytics document from "/admin/wind-analytics".
class WindAnalyticsApiService : public AnalyticsDocumentService {
    Q_OBJECT
public:
    explicit WindAnalyticsApiService(QObject *parent = nullptr) : AnalyticsDocumentService(parent) {}

    // Arguments are taken by value so the coroutine frame keeps its own copies while it is
    // suspended.
    QCoro::Task<WindAnalyticsModel> fetchWindAnalytics(QString range, std::optional<QString> stationId, QString viewBy);
};

} // namespace tovran
