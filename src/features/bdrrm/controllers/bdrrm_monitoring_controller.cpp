/*
 * Runs one station request at a time and turns its outcome into the list, error and busy flags
 * that callers read, with a changed signal at the start and another at the end. A failed request
 * leaves the earlier stations and their arrival time in place, so old data can stand beside the
 * error. Once disposed, no fetch starts and an answer still on its way is dropped.
 */
#include "features/bdrrm/controllers/bdrrm_monitoring_controller.h"

#include "core/network/api_exception.h"
#include "features/bdrrm/data/bdrrm_monitoring_api_service.h"

#include <QPointer>

namespace tovran {

BdrrmMonitoringController::BdrrmMonitoringController(QObject *parent)
    : QObject(parent), service_(new BdrrmMonitoringApiService(this)) {}

BdrrmMonitoringController::~BdrrmMonitoringController() { dispose(); }

void BdrrmMonitoringController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

void BdrrmMonitoringController::notify() {
    if (!disposed_) emit changed();
}

QCoro::Task<void> BdrrmMonitoringController::loadStations() { return fetch(true); }

QCoro::Task<void> BdrrmMonitoringController::refreshStations() { return fetch(false); }

QCoro::Task<void> BdrrmMonitoringController::fetch(bool initial) {
    if (isFetching_ || disposed_) co_return;
    isFetching_ = true;
    if (initial && stations_.isEmpty())
        isInitialLoading_ = true;
    else
        isRefreshing_ = true;
    error_.reset();
    notify();
    // The controller may be deleted while the request is awaited, so no member is touched
    // afterwards until this guard shows it still lives.
    QPointer<BdrrmMonitoringController> self(this);
    std::optional<QString> failure;
    QList<BdrrmStationModel> fresh;
    bool ok = false;
    try {
        auto task = service_->fetchStations();
        fresh = co_await std::move(task);
        ok = true;
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("The barangay monitoring data could not be refreshed.");
    }
    if (!self || self->isDisposed()) co_return;
    if (ok) {
        stations_ = std::move(fresh);
        updatedAt_ = clock_();
    }
    error_ = failure;
    isFetching_ = false;
    isInitialLoading_ = false;
    isRefreshing_ = false;
    notify();
}

} // namespace tovran
