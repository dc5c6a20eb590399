/*
 * Declares the service that supplies the heat-index and temperature model, with the client and its
 * disposal inherited from the base class.
 */
#pragma once

#include "features/analytics/data/analytics_document_service.h"
#include "features/analytics/models/heat_temperature_analytics_model.h"

#include <optional>

namespace tovran {

// Reads the heat-index and temperature document from
// "/admin/heat-temperature-analytics".
class HeatTemperatureAnalyticsApiService : public AnalyticsDocumentService {
    Q_OBJECT
public:
    explicit HeatTemperatureAnalyticsApiService(QObject *parent = nullptr) : AnalyticsDocumentService(parent) {}

    // The range comes first and the view last, unlike in the controller's loadAnalytics().
    QCoro::Task<HeatTemperatureAnalyticsModel> fetchHeatTemperatureAnalytics(QString range, std::optional<QString> stationId, QString viewBy);
};

} // namespace tovran
