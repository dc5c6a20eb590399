/*
 * Turns the list of stations into a short, ranked list of operational alerts. build() scans the
 * network once, keeping counts and pointers to the first or highest station for each rule, and the
 * add functions then turn each finding into at most one item. Those pointers lead into the
 * caller's list, so the scan is only usable while that list stays alive and unchanged. The items
 * are sorted by priority and capped; an empty network, or one with nothing to report, gives a
 * single placeholder item instead.
 */
#include "features/monitoring_map/models/monitoring_map_alert_policy.h"

#include "core/utils/app_time_formatter.h"
#include "core/utils/reading_age.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <functional>

namespace tovran {

namespace {

// What the rules read from the network, gathered in one pass: a large
// network's stations do not fit in the caches, and a pass per rule would read
// them from memory again each time.
struct NetworkScan {
    // These point into the list being scanned and own nothing. Null means that no station matched,
    // and the add functions test for that before reading a station.
    const MapStationModel *firstOffline = nullptr;
    const MapStationModel *firstDelayed = nullptr;
    const MapStationModel *firstUnvalidated = nullptr;
    int offline = 0;
    int delayed = 0;
    int unvalidated = 0;
    // The first station holding the largest value: a later equal one never displaces it.
    const MapStationModel *wettest = nullptr;
    const MapStationModel *hottest = nullptr;
    const MapStationModel *gustiest = nullptr;
};

// Stations without the reading are passed over, and best is set only from a station that has it,
// so best->*reading holds a value whenever best is not null. The strict comparison keeps the
// earlier station on a tie.
void keepHighest(const MapStationModel *&best, const MapStationModel &station,
                 std::optional<double> MapStationModel::*reading) {
    const auto &value = station.*reading;
    if (value && (!best || *value > *(best->*reading))) best = &station;
}

enum class StatusKind { other, offline, delayed };

// Here "warning" is a station's status word, meaning a late station, and not an alert severity. A
// word not listed, such as "online", becomes other and raises no status alert.
StatusKind statusKindOf(const QString &status) {
    const QString word = status.toLower();
    if (word == QLatin1String("offline")) return StatusKind::offline;
    if (word == QLatin1String("warning") || word == QLatin1String("delayed") || word == QLatin1String("stale"))
        return StatusKind::delayed;
    return StatusKind::other;
}

// A network has a handful of distinct status words, mixed in any order: each
// is lowered and matched once, not once for each of thousands of stations.
class StatusKinds {
public:
    // Words are compared exactly as they arrive, so "Offline" and "offline" take two slots but get
    // the same kind. Once eight words are stored, a new one is still classified correctly, only
    // afresh on each call.
    StatusKind of(const QString &status) {
        for (int i = 0; i < count_; ++i)
            if (words_[i] == status) return kinds_[i];
        const StatusKind kind = statusKindOf(status);
        if (count_ < kMostWords) {
            words_[count_] = status;
            // kinds_ is written at the old count and then the count grows, so a word and its kind
            // share one index and the loop above never reads a slot that is not filled.
            kinds_[count_++] = kind;
        }
        return kind;
    }

private:
    static constexpr int kMostWords = 8;
    std::array<QString, kMostWords> words_;
    std::array<StatusKind, kMostWords> kinds_{};
    int count_ = 0;
};

NetworkScan scanNetwork(const QList<MapStationModel> &stations) {
    NetworkScan scan;
    StatusKinds kinds;
    for (const auto &station : stations) {
        const StatusKind kind = kinds.of(station.status);
        if (kind == StatusKind::offline) {
            // The post-increment yields zero only for the first match, so that station is
            // remembered while every match is counted. The same idiom serves the delayed and
            // unvalidated stations.
            if (!scan.offline++) scan.firstOffline = &station;
        } else if (kind == StatusKind::delayed) {
            if (!scan.delayed++) scan.firstDelayed = &station;
        }
        // An absent qcStatus does not equal 0, so a station without a quality verdict is not
        // counted. The && must come before the increment, or stations with other verdicts would be
        // counted too.
        if (station.qcStatus == 0 && !scan.unvalidated++) scan.firstUnvalidated = &station;
        keepHighest(scan.wettest, station, &MapStationModel::precipRate);
        keepHighest(scan.hottest, station, &MapStationModel::heatIndex);
        keepHighest(scan.gustiest, station, &MapStationModel::windGust);
    }
    return scan;
}

// A barangay that is absent or only spaces leaves the message as it is. Otherwise the trimmed name
// is added: "San Jose" appends " Selected barangay focus: San Jose."
QString scoped(const QString &message, const std::optional<QString> &barangay) {
    const QString name = barangay ? barangay->trimmed() : QString();
    if (name.isEmpty()) return message;
    return message + QStringLiteral(" Selected barangay focus: ") + name + QLatin1Char('.');
}

// from is an inclusive lower bound in the unit of the measure, and a lower priority number places
// the item nearer the top.
struct Band {
    double from;
    const char *severity;
    const char *title;
    int priority;
    const char *message;
    const char *recommendation;
};

// Bands from the highest down; a value takes the first band it reaches.
void addMeasureAlert(QList<AlertItemModel> &items, const MapStationModel *station,
                     std::optional<double> MapStationModel::*reading, const QList<Band> &bands, const char *unit,
                     const std::optional<QString> &barangay, const QString &timeLabel) {
    // Null means that no station reported this measure, so there is nothing to judge. Past this
    // check the reading holds a value, because keepHighest only picks stations that have one.
    if (!station) return;
    const double value = *(station->*reading);
    for (const auto &band : bands) {
        // The list must run from the highest bound to the lowest. Rain of 16 mm/hr skips 30 and
        // stops at 15; with the order reversed it would stop at 2.5 and be reported as moderate.
        if (value < band.from) continue;
        // The band is chosen from the unrounded value but the text shows one decimal, so 29.97
        // mm/hr reads "30.0 mm/hr" and still falls in the band from 15.
        items.append({QString::fromUtf8(band.title), scoped(QString::fromUtf8(band.message), barangay),
                      QString::fromLatin1(band.severity), MonitoringMapAlertPolicy::stationDisplayName(*station),
                      station->neighborhood, QString::number(value, 'f', 1) + QString::fromUtf8(unit),
                      QString::fromUtf8(band.recommendation), timeLabel, band.priority});
        // One item per measure: lower bands that the value also reaches are not reported.
        return;
    }
}

// The caller supplies the age text as a function, so this code need not know whether the ages have
// to be grown since the list was loaded.
void addStationStatusAlerts(QList<AlertItemModel> &items, const NetworkScan &scan, const QString &timeLabel,
                            const std::function<QString(const std::optional<qint64> &)> &ageLabel) {
    // The title counts all offline stations, but the name, place and age belong to the first one
    // in list order, which need not be the one silent longest.
    if (const MapStationModel *first = scan.firstOffline) {
        items.append({QString::number(scan.offline) + QStringLiteral(" station(s) offline"),
                      QStringLiteral("One or more monitoring stations have no recent usable transmission."),
                      QStringLiteral("critical"), MonitoringMapAlertPolicy::stationDisplayName(*first),
                      first->neighborhood, ageLabel(first->minutesSinceLastReading),
                      QStringLiteral("Verify power, internet connection, device status, and Weather Underground "
                                     "polling result."),
                      timeLabel, 20});
    }
    if (const MapStationModel *first = scan.firstDelayed) {
        items.append({QString::number(scan.delayed) + QStringLiteral(" station(s) delayed"),
                      QStringLiteral("One or more stations are reporting later than the expected live monitoring "
                                     "window."),
                      QStringLiteral("warning"), MonitoringMapAlertPolicy::stationDisplayName(*first),
                      first->neighborhood, ageLabel(first->minutesSinceLastReading),
                      QStringLiteral("Continue monitoring. Confirm if the delay is recurring before field "
                                     "escalation."),
                      timeLabel, 40});
    }
}

void addStationQualityAlerts(QList<AlertItemModel> &items, const NetworkScan &scan, const QString &timeLabel) {
    const MapStationModel *first = scan.firstUnvalidated;
    if (!first) return;
    // The scan picks this station because its qcStatus is 0, so the dereference holds a value and
    // the text reads "QC 0".
    items.append({QString::number(scan.unvalidated) + QStringLiteral(" station reading(s) need validation"),
                  QStringLiteral("Weather provider quality control marked one or more readings as possibly "
                                 "incorrect."),
                  QStringLiteral("warning"), MonitoringMapAlertPolicy::stationDisplayName(*first),
                  first->neighborhood, QStringLiteral("QC ") + QString::number(*first->qcStatus),
                  QStringLiteral("Compare with nearby stations and field observations before using for public "
                                 "advisory."),
                  timeLabel, 35});
}

} // namespace

// The C locale keeps the AM and PM markers the same whatever language the user's system is set to.
QString twelveHourClock(const QTime &time) {
    return QLocale::c().toString(time, QStringLiteral("h:mm AP"));
}

// A live label ignores timelineTime and a historical one ignores now. The moment goes through
// inCity before its clock time is read, so the label does not depend on the zone the argument came
// in.
QString MonitoringMapAlertPolicy::timeLabel(bool isLive, const QDateTime &timelineTime, const QDateTime &now) {
    const QDateTime at = isLive ? now : timelineTime;
    return (isLive ? QStringLiteral("Live • ") : QStringLiteral("Historical • ")) +
           twelveHourClock(AppTimeFormatter::inCity(at).time());
}

QString MonitoringMapAlertPolicy::ageLabel(const std::optional<qint64> &minutes) {
    if (!minutes) return QStringLiteral("No recent reading");
    return QString::number(*minutes) + (*minutes > 1 ? QStringLiteral(" minutes ago") : QStringLiteral(" minute ago"));
}

QString MonitoringMapAlertPolicy::stationDisplayName(const MapStationModel &station) {
    const QString name = station.stationName.trimmed();
    const QString area = station.neighborhood.trimmed();
    const QString shown = name.isEmpty() ? station.stationId : name;
    // The area is compared with the trimmed name, ignoring case: name "Rizal" in area "rizal"
    // shows just "Rizal". An unnamed station with an area shows its ID followed by that area.
    if (!area.isEmpty() && area.compare(name, Qt::CaseInsensitive) != 0) return shown + QStringLiteral(", ") + area;
    return shown;
}

// Lower ranks come first. An unknown word ranks 3, after "watch" but before "normal", so it is not
// buried below the all-clear.
int MonitoringMapAlertPolicy::severityRank(const QString &severity) {
    const QString s = severity.toLower();
    if (s == QLatin1String("critical")) return 0;
    if (s == QLatin1String("warning")) return 1;
    if (s == QLatin1String("watch")) return 2;
    if (s == QLatin1String("normal")) return 4;
    return 3;
}

QList<AlertItemModel> MonitoringMapAlertPolicy::build(bool isLive, const std::optional<QString> &selectedBarangay,
                                                      const QDateTime &timelineTime,
                                                      const QList<MapStationModel> &stations, const QDateTime &now,
                                                      const std::optional<QDateTime> &receivedAt) {
    // Computed before the empty check because the placeholder items carry the label too.
    const QString time = timeLabel(isLive, timelineTime, now);
    // The ages the list gave, grown by the time since it came.
    const auto ageNow = [isLive, &receivedAt, &now](const std::optional<qint64> &minutes) {
        // Ages are grown only for a live network whose arrival time is known. A historical view,
        // or a call without receivedAt, shows the minutes as they were given, and an absent age
        // stays "No recent reading".
        if (!minutes || !isLive || !receivedAt) return ageLabel(minutes);
        return ageLabel(wholeMinutesOfAge(readingAgeMinutesNow(double(*minutes), *receivedAt, now)));
    };
    // Without this early return an empty network would find no problems and end in the "No active
    // operational alerts" item below.
    if (stations.isEmpty()) {
        return {{QStringLiteral("No station data available"),
                 QStringLiteral("The monitoring map has no available station readings to evaluate."),
                 QStringLiteral("warning"), std::nullopt, std::nullopt, std::nullopt,
                 QStringLiteral("Check backend connectivity, station registration, and polling jobs."), time, 10}};
    }

    const NetworkScan scan = scanNetwork(stations);
    QList<AlertItemModel> items;
    addStationStatusAlerts(items, scan, time, ageNow);
    addStationQualityAlerts(items, scan, time);
    addMeasureAlert(
        items, scan.wettest, &MapStationModel::precipRate,
        {{30, "critical", "Torrential rainfall detected", 1,
          "Rainfall intensity has reached a level that may rapidly increase flooding risk.",
          "Coordinate with barangay responders, monitor flood-prone roads and waterways, and prepare public "
          "advisory validation."},
         {15, "critical", "Intense rainfall detected", 2,
          "Rainfall intensity is high and may cause flooding in low-lying or poor-drainage areas.",
          "Closely monitor flood-prone barangays and validate conditions with field responders."},
         {7.5, "warning", "Heavy rainfall watch", 12, "Heavy rainfall is being monitored from at least one station.",
          "Monitor nearby barangays, roads, waterways, and drainage-sensitive locations."},
         {2.5, "watch", "Moderate rainfall watch", 80,
          "Rainfall is present and may require continued monitoring if intensity increases.",
          "Continue observation and check trend changes in the next update."}},
        " mm/hr", selectedBarangay, time);
    // Only a reported heat index counts here. Unlike heatReading in the layer rules, this does not
    // fall back to the air temperature.
    addMeasureAlert(
        items, scan.hottest, &MapStationModel::heatIndex,
        {{52, "critical", "Extreme danger heat index", 3,
          "Heat index is at an extreme level and may seriously affect exposed persons.",
          "Advise hydration, shade, reduced outdoor exposure, and monitoring of vulnerable groups."},
         {42, "critical", "Danger heat index", 4, "Heat index is within danger level for prolonged outdoor exposure.",
          "Coordinate heat safety reminders, especially for schools, outdoor workers, children, and older persons."},
         {33, "warning", "Extreme caution heat index", 18,
          "Heat stress may occur during prolonged exposure or physical activity.",
          "Encourage hydration, rest breaks, shade, and monitoring of vulnerable residents."},
         {27, "watch", "Caution heat index", 85,
          "Heat index is elevated and should be monitored during daytime operations.",
          "Continue routine heat monitoring and remind staff to hydrate during field activity."}},
        "°C", selectedBarangay, time);
    addMeasureAlert(
        items, scan.gustiest, &MapStationModel::windGust,
        {{89, "critical", "Severe wind gust detected", 6,
          "A very strong gust reading was detected from one monitoring station.",
          "Validate with field reports and monitor trees, light structures, power lines, and road obstructions."},
         {62, "warning", "Strong wind gust warning", 28,
          "Strong gusts may affect light materials, road safety, and outdoor operations.",
          "Monitor exposed areas and verify if gusts are recurring across nearby stations."},
         {40, "watch", "Wind gust watch", 90, "Elevated gust readings are being monitored.",
          "Continue observation and compare with nearby stations."}},
        " km/h", selectedBarangay, time);

    // With heavy rain (12), offline stations (20) and a wind watch (90), the order is rain,
    // offline, wind. The priorities used above all differ, so severity and the stable order only
    // matter if two are made equal.
    std::stable_sort(items.begin(), items.end(), [](const AlertItemModel &a, const AlertItemModel &b) {
        if (a.priority != b.priority) return a.priority < b.priority;
        return severityRank(a.severity) < severityRank(b.severity);
    });
    // The calls above add six items at most, so the cap of eight starts to cut only when more
    // rules are added. Being after the sort, it would drop the least urgent.
    if (!items.isEmpty()) return items.mid(0, 8);
    // Also reached when stations exist but none of them reported rain, heat index or gust, since a
    // missing reading raises no item.
    return {{QStringLiteral("No active operational alerts"),
             QStringLiteral("Current monitored values are below configured alert thresholds."),
             QStringLiteral("normal"), std::nullopt, std::nullopt, std::nullopt,
             QStringLiteral("Continue routine monitoring and verify conditions with field reports when needed."), time,
             999}};
}

} // namespace tovran
