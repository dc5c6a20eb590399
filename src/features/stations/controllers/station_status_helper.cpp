/*
 * Reduces a station to one of four status words and maps that word to a label and colours. The
 * functions that take a station work out the word first and pass it to the matching function that
 * takes a status. Each such call reads the clock for itself, so near a limit two calls can
 * disagree; where label and colours must match, work out the status once and use it for all of
 * them.
 */
#include "features/stations/controllers/station_status_helper.h"

#include "core/utils/app_time_formatter.h"

namespace tovran {

namespace {
const QString online = QStringLiteral("online");
const QString delayed = QStringLiteral("delayed");
const QString offline = QStringLiteral("offline");
const QString inactive = QStringLiteral("inactive");
} // namespace

QString StationStatusHelper::telemetryStatus(const StationManagementModel &station) {
    return telemetryStatus(station, QDateTime::currentDateTime());
}

QString StationStatusHelper::telemetryStatus(const StationManagementModel &station, const QDateTime &now) {
    // Tested before the observation time, so a disabled station with a fresh reading is still
    // inactive.
    if (!station.isActive) return inactive;
    const auto observed = AppTimeFormatter::parseApiDateTime(station.lastObsTimeUtc.value_or(QString()));
    if (!observed) return offline;
    // Whole minutes, truncated toward zero: a reading from the future is "0 minutes" old.
    const qint64 minutes = observed->msecsTo(now) / 60000;
    // The limits include their whole minute: 15 min 59 s is 959000 ms, which gives 15 and is
    // online, while 16 min is delayed. In the same way 60 min 59 s is still delayed and 61 min is
    // offline. A negative age passes the first test.
    if (minutes <= 15) return online;
    if (minutes <= 60) return delayed;
    return offline;
}

QString StationStatusHelper::telemetryLabel(const StationManagementModel &station) {
    return labelFor(telemetryStatus(station));
}
QColor StationStatusHelper::telemetryColor(const StationManagementModel &station) {
    return colorFor(telemetryStatus(station));
}
QColor StationStatusHelper::telemetryBgColor(const StationManagementModel &station) {
    return bgColorFor(telemetryStatus(station));
}

// Online, delayed and inactive are matched by name and anything else is treated as offline, here
// and in the three colour functions. A new status needs a branch in all four, or it will look
// offline.
QString StationStatusHelper::labelFor(const QString &status) {
    if (status == online) return QStringLiteral("Online");
    if (status == delayed) return QStringLiteral("Delayed");
    if (status == inactive) return QStringLiteral("Inactive");
    return QStringLiteral("Offline");
}

// The numbers are in ARGB order, and the leading FF makes the colour opaque.
QColor StationStatusHelper::colorFor(const QString &status) {
    if (status == online) return QColor::fromRgba(0xFF16A34A);
    if (status == delayed) return QColor::fromRgba(0xFFF59E0B);
    if (status == inactive) return QColor::fromRgba(0xFF6B7280);
    return QColor::fromRgba(0xFFDC2626);
}

QColor StationStatusHelper::bgColorFor(const QString &status) {
    if (status == online) return QColor::fromRgba(0xFFDCFCE7);
    if (status == delayed) return QColor::fromRgba(0xFFFEF3C7);
    if (status == inactive) return QColor::fromRgba(0xFFF3F4F6);
    return QColor::fromRgba(0xFFFEE2E2);
}

QColor StationStatusHelper::textColorFor(const QString &status) {
    if (status == online) return QColor::fromRgba(0xFF166534);
    if (status == delayed) return QColor::fromRgba(0xFF92400E);
    if (status == inactive) return QColor::fromRgba(0xFF374151);
    return QColor::fromRgba(0xFF991B1B);
}

} // namespace tovran
