/*
 * Loads the rainfall document with load numbering of its own rather than the shared base class.
 * Each load takes the next number and sets the busy flag, and only a load whose number is still
 * the newest stores its outcome and clears it. dispose() also advances the number, and notify() is
 * silent from then on.
 */
#include "features/analytics/controllers/rainfall_analytics_controller.h"

#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

RainfallAnalyticsController::RainfallAnalyticsController(RainfallAnalyticsApiService *service, QObject *parent)
    : QObject(parent), service_(service) {
    service_->setParent(this);
}

RainfallAnalyticsController::~RainfallAnalyticsController() { dispose(); }

void RainfallAnalyticsController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    ++generation_;
    service_->dispose();
}

void RainfallAnalyticsController::notify() {
    if (!disposed_) emit changed();
}

QCoro::Task<void> RainfallAnalyticsController::loadAnalytics(QString range, QString rankingDate,
                                                             std::optional<QString> stationId, QString viewBy) {
    QPointer<RainfallAnalyticsController> self(this);
    const quint64 number = ++generation_;
    isLoading_ = true;
    errorMessage_.reset();
    notify();

    std::optional<RainfallAnalyticsModel> document;
    std::optional<QString> failure;
    try {
        auto task = service_->fetchRainfallAnalytics(range, rankingDate, stationId, viewBy);
        document = co_await std::move(task);
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    // The pointer test must come first, since the other two read members of an object that may be
    // gone.
    if (!self || self->isDisposed() || number != generation_) co_return;

    if (document) {
        analytics_ = std::move(document);
        ++documentNumber_;
    } else {
        // analytics_ is left alone here, so the error appears beside the previous document.
        errorMessage_ = failure;
    }
    isLoading_ = false;
    notify();
}

} // namespace tovran
