#include "features/dashboard/controllers/admin_dashboard_controller.h"

#include "core/network/api_exception.h"

#include <QPointer>

#include <memory>

namespace tovran {

namespace {
// The failures of reads running together, in the order they arrived.
struct FailureLog {
    std::optional<QString> first;
};


template <typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::shared_ptr<FailureLog> log) {
    try {
        T value = co_await std::move(task);
        co_return value;
    } catch (...) {
        const QString text = failureDescription(std::current_exception());
        if (!log->first) log->first = text;
    }
    co_return std::nullopt;
}
} // namespace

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
    QPointer<AdminDashboardController> self(this);
    isLoading_ = true;
    errorMessage_.reset();
    notify();

    auto log = std::make_shared<FailureLog>();
    // All four are in flight before any is awaited.
    auto summaryTask = settle(service_->fetchDashboardSummary(), log);
    auto forecastTask = settle(service_->fetchValmorantForecast(), log);
    auto healthTask = settle(service_->fetchStationHealth(), log);
    auto rainfallTask = settle(service_->fetchRainfallOverview(), log);
    auto summary = co_await std::move(summaryTask);
    auto forecast = co_await std::move(forecastTask);
    auto health = co_await std::move(healthTask);
    auto rainfall = co_await std::move(rainfallTask);
    if (!self || disposed_) co_return;

    if (log->first) {
        errorMessage_ = log->first;
    } else {
        summary_ = std::move(summary);
        cityWeather_ = std::move(forecast);
        stationHealth_ = std::move(*health);
        rainfallOverview_ = std::move(rainfall);
    }
    isLoading_ = false;
    notify();
}

} // namespace tovran
