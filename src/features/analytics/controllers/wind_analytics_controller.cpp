/*
 * Loads the wind document and keeps the last good one when a load fails. The base class numbers
 * the load and holds the busy flags, while this class awaits the service and stores the result.
 */
#include "features/analytics/controllers/wind_analytics_controller.h"

#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

WindAnalyticsController::WindAnalyticsController(WindAnalyticsApiService *service, QObject *parent)
    : AnalyticsLoadController(parent), service_(service) {
    service_->setParent(this);
}

WindAnalyticsController::~WindAnalyticsController() { dispose(); }

void WindAnalyticsController::dispose() {
    if (markDisposed()) service_->dispose();
}

QCoro::Task<void> WindAnalyticsController::loadAnalytics(QString viewBy, QString range,
                                                         std::optional<QString> stationId,
                                                         bool preserveExistingData) {
    QPointer<WindAnalyticsController> self(this);
    // The first load counts as loading even with preserveExistingData true, because no document is
    // held yet.
    const quint64 number = beginLoad(analytics_.has_value(), preserveExistingData);
    std::optional<WindAnalyticsModel> document;
    std::optional<QString> failure;
    try {
        auto task = service_->fetchWindAnalytics(range, stationId, viewBy);
        document = co_await std::move(task);
    } catch (...) {
        failure = failureSentence(std::current_exception(), QStringLiteral("Unable to load wind analytics."));
    }
    // A superseded load leaves without finishLoad(), so the busy state stays until the newest load
    // ends.
    if (!self || !self->isCurrent(number)) co_return;
    if (document) analytics_ = std::move(document);
    finishLoad(failure);
}

} // namespace tovran
