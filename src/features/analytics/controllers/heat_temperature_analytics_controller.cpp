/*
 * Loads the document through the service and publishes it with the base class's load numbering.
 * beginLoad() hands out a number, the service is awaited, and isCurrent() decides whether the
 * outcome may be written. refresh() takes the same path, always asking to keep the held document
 * on screen.
 */
#include "features/analytics/controllers/heat_temperature_analytics_controller.h"

#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

HeatTemperatureAnalyticsController::HeatTemperatureAnalyticsController(HeatTemperatureAnalyticsApiService *service,
                                                                       QObject *parent)
    : AnalyticsLoadController(parent), service_(service) {
    // As a child, the service is deleted by the QObject base destructor, so it still exists when
    // this class's destructor calls dispose().
    service_->setParent(this);
}

HeatTemperatureAnalyticsController::~HeatTemperatureAnalyticsController() { dispose(); }

void HeatTemperatureAnalyticsController::dispose() {
    if (markDisposed()) service_->dispose();
}

QCoro::Task<void> HeatTemperatureAnalyticsController::loadAnalytics(QString viewBy, QString range,
                                                                    std::optional<QString> stationId,
                                                                    bool preserveExistingData) {
    QPointer<HeatTemperatureAnalyticsController> self(this);
    const quint64 number = beginLoad(analytics_.has_value(), preserveExistingData);
    std::optional<HeatTemperatureAnalyticsModel> document;
    std::optional<QString> failure;
    try {
        auto task = service_->fetchHeatTemperatureAnalytics(range, stationId, viewBy);
        document = co_await std::move(task);
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    // If load 2 starts while load 1 waits, load 1 returns with number 1 against generation 2 and
    // is dropped.
    if (!self || !self->isCurrent(number)) co_return;
    // Stored before finishLoad() emits changed(), so listeners already read the new document.
    if (document) analytics_ = std::move(document);
    finishLoad(failure);
}

QCoro::Task<void> HeatTemperatureAnalyticsController::refresh(QString viewBy, QString range,
                                                              std::optional<QString> stationId) {
    auto task = loadAnalytics(viewBy, range, stationId, true);
    co_await std::move(task);
}

} // namespace tovran
