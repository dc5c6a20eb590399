#pragma once

#include "features/citizen/models/citizen_advisory_model.h"
#include "features/citizen/models/citizen_forecast_model.h"

#include <QDateTime>
#include <QObject>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovran {

class CitizenWeatherApiService;

// The forecast the citizen app's Dashboard and Map tabs share. A load and a
// refresh may overlap (each keeps its own flag), but neither runs twice at
// once; a failure keeps the forecast held from before.
class CitizenHomeController : public QObject {
    Q_OBJECT
public:
    explicit CitizenHomeController(QObject *parent = nullptr);
    ~CitizenHomeController() override;

    const std::optional<CitizenForecastModel> &forecast() const { return forecast_; }
    bool isLoading() const { return isLoading_; }
    bool isRefreshing() const { return isRefreshing_; }
    const std::optional<QString> &errorText() const { return errorText_; }
    // When the forecast held last arrived.
    const std::optional<QDateTime> &updatedAt() const { return updatedAt_; }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // Derived anew on every call: empty without a forecast.
    QList<CitizenAdvisoryModel> advisories() const;

    // Never throw: a failure ends as errorText().
    QCoro::Task<void> loadForecast();
    QCoro::Task<void> refreshForecast();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    QCoro::Task<void> fetch(bool CitizenHomeController::*flag);
    void notify();

    CitizenWeatherApiService *service_;
    bool disposed_ = false;
    bool isLoading_ = false;
    bool isRefreshing_ = false;
    std::optional<QString> errorText_;
    std::optional<CitizenForecastModel> forecast_;
    std::optional<QDateTime> updatedAt_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
};

} // namespace tovran
