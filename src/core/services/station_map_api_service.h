#pragma once

#include "core/network/api_client.h"
#include "core/services/map_station_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <QCoroTask>

#include <optional>

namespace tovran {

class AuthenticatedApiClient;

// The map's station list with each station's latest reading, optionally as of
// a past moment.
class StationMapApiService : public QObject {
    Q_OBJECT
public:
    explicit StationMapApiService(QObject *parent = nullptr);
    ~StationMapApiService() override;

    QCoro::Task<QList<MapStationModel>> fetchStations(std::optional<QDateTime> asOf = std::nullopt);

    void dispose();
    bool isDisposed() const { return disposed_; }

    // The "as_of" query value: UTC, milliseconds, trailing "Z".
    static QString formatAsOf(const QDateTime &moment);
    // What a reply past the size the map takes fails with, as soon as its
    // announced length shows it.
    static const QString tooLargeSentence;

private:
    AuthenticatedApiClient *client_;
    bool disposed_ = false;
};

} // namespace tovran
