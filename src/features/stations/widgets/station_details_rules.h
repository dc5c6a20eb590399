#pragma once

#include "core/json/json.h"
#include "features/stations/models/station_management_model.h"
#include "features/stations/models/station_summary_model.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace tovran {

struct AppUiTheme;

// What the station details dialog says about one summary. Each rule takes the
// backend's raw value, so a missing or odd value gets its own wording.
namespace station_details {

// None gives "--"; a number one decimal and the suffix; any other value its
// text form and the suffix.
QString formatNumber(const Json &value, const QString &suffix = QString());

// "Just now", "5 minutes ago", "Over 2 hours ago", ... or "No observation"
// from the minutes since the last update.
QString dataAgeLabel(const Json &minutes);

// "Trusted", "Needs verification" or "Unavailable" from the provider's QC flag.
QString dataQualityLabel(const Json &qcStatus);

// "Every 5 min", "Every 2.5 min" or "Not reported" from the reporting interval.
QString expectedUpdateLabel(const Json &frequencyMinutes);

// The freshness of the last observation, from the station object alone: the
// active flag plays no part.
struct Status {
    QString key;    // "online", "warning" or "offline"
    QString label;  // "Online", "Delayed" or "Offline"
};
Status resolveStatus(const Json &station, const QDateTime &now);
QColor statusColor(const QString &key, const AppUiTheme &ui);

// The station's name from the summary, or the record's when the summary has none.
QString title(const StationSummaryModel &summary, const StationManagementModel &record);
// "IVALMO01 • Poblacion".
QString subtitle(const StationSummaryModel &summary);
// The time of the current conditions, else the station's last observation.
QString lastObservationText(const StationSummaryModel &summary);
// "Lat: 14.19600" style lines: the backend's value as sent, "--" when absent.
QString coordinateText(const Json &value);

} // namespace station_details

} // namespace tovran
