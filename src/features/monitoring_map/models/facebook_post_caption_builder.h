#pragma once

#include "core/services/map_station_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tovran {

// The plain-text public advisory for the office's Facebook page, summarising
// one weather layer across the network. Its categories are its own, apart
// from the map's colour scales and alert thresholds.
class FacebookPostCaptionBuilder {
public:
    // `now` stamps a live caption; a historical one carries the timeline time.
    FacebookPostCaptionBuilder(QList<MapStationModel> stations, bool isLive, QDateTime timelineTime,
                               QDateTime now = QDateTime::currentDateTime());

    // A layer id gives that layer's caption; any other key the general one.
    QString build(const QString &layerKey) const;

    // "March 4, 2026 at 2:05 PM"
    static QString formatDateTime(const QDateTime &time);
    // "Station online ... monitored station(s)."
    QString stationNetworkSummary() const;
    static QString rainfallCategory(double mmPerHour);
    static QString heatIndexCategory(double celsius);
    static QString temperatureCategory(double celsius);
    static QString humidityCategory(double percent);
    static QString dewPointCategory(double celsius);
    static QString windCategory(double kmh);
    static QString uvCategory(double index);

private:
    QList<MapStationModel> stations_;
    bool isLive_;
    QDateTime timelineTime_;
    QDateTime now_;
};

} // namespace tovran
