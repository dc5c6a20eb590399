/*
 * Loads the dashboard's figures through the API service and announces changes of state with
 * `changed`. loadDashboard raises the loading flag, starts the requests, waits for them, then
 * stores either the logged failure's text or the new figures. Figures from an earlier load stay in
 * place when a later one fails. Once dispose() has run, nothing more is emitted and a load still
 * waiting stores nothing.
 */
#include "features/dashboard/controllers/admin_dashboard_controller.h"

#include "core/network/first_failure.h"

#include <QPointer>

#include <memory>

namespace tovran {


AdminDashboardController::AdminDashboardController(AdminDashboardApiService *service, QObject *parent)
    : QObject(parent), service_(service) {
    service_->setParent(this);
}

AdminDashboardController::~AdminDashboardController() { dispose(); }

void AdminDashboardController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

void AdminDashboardController::notify() {
    if (!disposed_) emit changed();
}

QCoro::Task<void> AdminDashboardController::loadDashboard() {
    // The controller can be deleted while the coroutine is suspended, so `self` is tested before
    // any member is touched again.
    QPointer<AdminDashboardController> self(this);
    isLoading_ = true;
    errorMessage_.reset();
    notify();

    auto log = std::make_shared<FirstFailure>();
    // All four are in flight before any is awaited.
    auto summaryTask = settled(service_->fetchDashboardSummary(), log);
    auto forecastTask = settled(service_->fetchValmorantForecast(), log);
    auto healthTask = settled(service_->fetchStationHealth(), log);
    auto rainfallTask = settled(service_->fetchRainfallOverview(), log);
    auto summary = co_await std::move(summaryTask);
    auto forecast = co_await std::move(forecastTask);
    auto health = co_await std::move(healthTask);
    auto rainfall = co_await std::move(rainfallTask);
    if (!self || disposed_) co_return;

    if (log->text) {
        errorMessage_ = log->text;
    } else {
        summary_ = std::move(summary);
        cityWeather_ = std::move(forecast);
        // No logged failure means every task gave a value, which is why `health` is dereferenced
        // unchecked.
        stationHealth_ = std::move(*health);
        rainfallOverview_ = std::move(rainfall);
        updatedAt_ = clock_ ? clock_() : QDateTime::currentDateTime();
    }
    isLoading_ = false;
    notify();
}

} // namespace tovran
