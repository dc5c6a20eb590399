#pragma once

#include "features/citizen/models/citizen_forecast_model.h"

#include <QObject>

#include <QCoroTask>

namespace tovran {

class ApiClient;

// The city's public forecast. It is public: no token goes with the request.
class CitizenWeatherApiService : public QObject {
    Q_OBJECT
public:
    explicit CitizenWeatherApiService(QObject *parent = nullptr);
    ~CitizenWeatherApiService() override;

    QCoro::Task<CitizenForecastModel> fetchValmorantForecast();
    // Reads a reply's "data"; throws ApiException when it is no object and
    // CitizenForecastFormatError when it is not a forecast.
    static CitizenForecastModel parseReply(const Json &reply);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    ApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
