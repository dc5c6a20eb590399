#pragma once

#include "core/network/authenticated_api_client.h"
#include "features/admin/models/stations/station_management_model.h"

#include <QList>
#include <QObject>

namespace tovran {

// The backend's station registry under "/admin/weather-stations", over a
// client of its own.
class StationManagementApiService : public QObject {
    Q_OBJECT
public:
    explicit StationManagementApiService(QObject *parent = nullptr);
    ~StationManagementApiService() override;

    // The registered stations in reply order; one unreadable row fails the list.
    QCoro::Task<QList<StationManagementModel>> fetchStations();

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    AuthenticatedApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
