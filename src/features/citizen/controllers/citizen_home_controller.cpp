/*
 * Keeps one forecast, its arrival time and an error text, and tells listeners when they change.
 * Loading and refreshing both run fetch, differing in the conditions that let them start and in
 * the busy flag they raise. A fetch signals its start, awaits the service, stores the outcome and
 * signals again. Disposal stops the signals and makes a reply that arrives later leave the state
 * alone.
 */
#include "features/citizen/controllers/citizen_home_controller.h"

#include "core/network/api_exception.h"
#include "features/citizen/data/citizen_weather_api_service.h"

#include <QPointer>

#include <exception>

namespace tovran {

CitizenHomeController::CitizenHomeController(QObject *parent)
    : QObject(parent), service_(new CitizenWeatherApiService(this)) {}

// Child objects are deleted by ~QObject, after this body has run, so service_ can still be used
// here.
CitizenHomeController::~CitizenHomeController() { dispose(); }

void CitizenHomeController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

void CitizenHomeController::notify() {
    if (!disposed_) emit changed();
}

QList<CitizenAdvisoryModel> CitizenHomeController::advisories() const {
    if (!forecast_) return {};
    return citizenAdvisoriesFor(*forecast_);
}

QCoro::Task<void> CitizenHomeController::loadForecast() {
    if (isLoading_ || disposed_) co_return;
    auto task = fetch(&CitizenHomeController::isLoading_);
    co_await std::move(task);
}

QCoro::Task<void> CitizenHomeController::refreshForecast() {
    // A refresh waits for nothing: while the first load runs it has nothing to add.
    if (isLoading_ || isRefreshing_ || disposed_) co_return;
    auto task = fetch(&CitizenHomeController::isRefreshing_);
    co_await std::move(task);
}

// The member pointer picks which busy flag this run raises and lowers, so one body serves both
// callers.
QCoro::Task<void> CitizenHomeController::fetch(bool CitizenHomeController::*flag) {
    this->*flag = true;
    errorText_.reset();
    notify();
    QPointer<CitizenHomeController> self(this);
    std::optional<CitizenForecastModel> fresh;
    std::optional<QString> failure;
    try {
        auto task = service_->fetchValmorantForecast();
        fresh = co_await std::move(task);
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("The weather forecast could not be read.");
    }
    // The controller may have been deleted during the await, so self is tested before any member
    // is touched.
    if (!self || self->isDisposed()) co_return;
    if (fresh) {
        forecast_ = std::move(fresh);
        updatedAt_ = clock_();
    }
    // Written on failure only: a success leaves the text of an overlapping run that failed in the
    // meantime.
    if (failure) errorText_ = failure;
    this->*flag = false;
    notify();
}

} // namespace tovran
