#pragma once

#include "features/bdrrm/models/bdrrm_station_model.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

namespace tovran {

class AuthenticatedApiClient;

// The stations the signed-in responder may see; the backend decides which,
// so the request names no barangay.
class BdrrmMonitoringApiService : public QObject {
    Q_OBJECT
public:
    explicit BdrrmMonitoringApiService(QObject *parent = nullptr);
    ~BdrrmMonitoringApiService() override;

    QCoro::Task<QList<BdrrmStationModel>> fetchStations();
    static QList<BdrrmStationModel> parseReply(const Json &reply);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    AuthenticatedApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
