#pragma once

#include "core/network/api_exception.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace tovran {

// How current one window's copy of a kind of operations center data is: when
// it last arrived, the newest refresh's failure, how often it is refreshed
// and the moment it is looked at. Data older than two refresh intervals is
// not current either, so a refresh that hangs shows as plainly as one that
// fails; relayed data also when it was older than two of the relaying
// window's intervals as it was relayed.
struct OperationsCenterDataAge {
    // In UTC; none before anything arrived, or when the source cannot tell.
    std::optional<QDateTime> updatedAt;
    // When data relayed by another window reached this one; none when this
    // window fetched it itself.
    std::optional<QDateTime> receivedAt;
    std::optional<QString> failure;
    // How often this window refreshes, and how often the window that relayed
    // the data refreshes its own copy.
    std::chrono::milliseconds refreshInterval{0};
    std::chrono::milliseconds sourceRefreshInterval{0};
    QDateTime now;

    bool operator==(const OperationsCenterDataAge &) const = default;
};

// Data another window relayed: when it arrived there, and the failure of that
// window's newest refresh.
struct OperationsCenterRelayedOrigin {
    std::optional<QDateTime> updatedAt;
    std::optional<ApiException> failure;
    std::chrono::milliseconds refreshInterval{0};
};

bool operationsCenterDataIsCurrent(const OperationsCenterDataAge &age);
// Whole minutes since the data arrived; none when that is not known.
std::optional<qint64> operationsCenterMinutesSinceUpdate(const OperationsCenterDataAge &age);
// A reading's age now, in minutes with their fraction: its age when the copy
// carrying it arrived plus the time since, as the responder app counts it.
std::optional<double> operationsCenterReadingAgeNow(const std::optional<double> &minutesWhenArrived,
                                                   const OperationsCenterDataAge &age);
// "<1 min ago", "4 min ago", "2 h 5 min ago".
QString operationsCenterAgoText(qint64 minutes);
// What a tile says over data that is not current: "Showing last known <what>
// data. ", why, and "Last updated 4 min ago." when that is known; none while
// the data is current. A tile that shows a reading gives the reading's age
// now (`shownAgeMinutes`): the one age it shows, and never younger than the
// copy it came in.
std::optional<QString> operationsCenterNotCurrentNotice(const QString &what, const OperationsCenterDataAge &age,
                                                        const std::optional<double> &shownAgeMinutes = std::nullopt);

} // namespace tovran
