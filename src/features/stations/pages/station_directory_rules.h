#pragma once

#include "features/stations/models/station_management_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// What the station directory decides from the registry, apart from drawing.
namespace station_directory {

struct FilterChip {
    const char *value;
    const char *label;
};
// In the order the chips are shown.
inline constexpr FilterChip filterChips[] = {{"all", "All"},         {"active", "Active"},
                                             {"inactive", "Inactive"}, {"online", "Online"},
                                             {"delayed", "Delayed"},   {"offline", "Offline"}};

struct Counts {
    int total = 0;
    int active = 0;
    int online = 0;
    // Inactive stations are not counted here.
    int delayedOrOffline = 0;
};

Counts counts(const QList<StationManagementModel> &stations, const QDateTime &now);

// `query` is already trimmed and lower-cased; it matches the station ID,
// name, neighbourhood, country code or software type in any case.
bool matchesSearch(const StationManagementModel &station, const QString &query);
bool matchesFilter(const StationManagementModel &station, const QString &filter, const QDateTime &now);
QList<StationManagementModel> filtered(const QList<StationManagementModel> &stations, const QString &query,
                                       const QString &filter, const QDateTime &now);

// The station shown as selected: the picked one (by station ID) while it is
// visible, else the first visible one; none when nothing is visible.
std::optional<StationManagementModel> shownSelection(const QList<StationManagementModel> &visible,
                                                     const std::optional<QString> &pickedStationId);

QString deleteQuestion(const StationManagementModel &station);

} // namespace station_directory

} // namespace tovran
