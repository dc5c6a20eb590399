#pragma once

#include "core/services/map_station_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// One operational alert the map derives from the stations it shows.
struct AlertItemModel {
    QString title;
    QString message;
    // "critical", "warning", "watch" or "normal".
    QString severity;
    std::optional<QString> stationName;
    std::optional<QString> location;
    std::optional<QString> value;
    QString recommendation;
    QString timeLabel;
    int priority = 0;

    bool operator==(const AlertItemModel &) const = default;
};

// The map's own alert rules, run on the client over the whole network. Its
// thresholds are its own: the colour scales and the advisory use other bounds.
class MonitoringMapAlertPolicy {
public:
    // One to eight items, most urgent first; never empty. The chosen barangay
    // only adds a focus note to the measure items' messages. A live network
    // loaded at `receivedAt` gives its stations' ages as they are now.
    static QList<AlertItemModel> build(bool isLive, const std::optional<QString> &selectedBarangay,
                                       const QDateTime &timelineTime, const QList<MapStationModel> &stations,
                                       const QDateTime &now = QDateTime::currentDateTime(),
                                       const std::optional<QDateTime> &receivedAt = std::nullopt);

    // "Live • 2:05 PM" (now) or "Historical • 12:05 AM" (the timeline time).
    static QString timeLabel(bool isLive, const QDateTime &timelineTime, const QDateTime &now);
    // "3 minutes ago", "1 minute ago", "0 minute ago", or "No recent reading".
    static QString ageLabel(const std::optional<qint64> &minutes);
    // Name, with the neighbourhood when it adds something; the station ID when unnamed.
    static QString stationDisplayName(const MapStationModel &station);
    static int severityRank(const QString &severity);
};

// "2:05 PM": the hour without a leading zero, midnight and noon as 12.
QString twelveHourClock(const QTime &time);

} // namespace tovran
