/*
 * Holds the stations of the last successful poll and derives from them what a tile shows: a state
 * and, where needed, a sentence. fetchAnswer() gets the list but changes nothing itself; it hands
 * back a function that stores the list, and stations_ and indexById_ change when that function
 * runs. The queries for one station go through stationById(), so a tile's state and its message
 * rest on the same lookup.
 */
#include "features/operations_center/controllers/operations_center_live_data_controller.h"

#include "features/operations_center/controllers/operations_center_bridge_services.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"

namespace tovran {

OperationsCenterLiveDataController::OperationsCenterLiveDataController(OperationsCenterLiveDataApiService *service,
                                                                       std::chrono::milliseconds refreshInterval,
                                                                       QObject *parent)
    : OperationsCenterAnswerPoller(refreshInterval,
                                   QStringLiteral("Unable to refresh Operations Center live station data."), parent),
      service_(service) {
    // As a QObject child the service is deleted with this controller, after the destructor body
    // below has run, so service_ stays valid during dispose().
    service_->setParent(this);
}

// Called here and not left to a base destructor, from which the closeService() override of this
// class could no longer be reached.
OperationsCenterLiveDataController::~OperationsCenterLiveDataController() { dispose(); }

void OperationsCenterLiveDataController::closeService() { service_->dispose(); }

QMetaObject::Connection OperationsCenterLiveDataController::subscribe(QObject *context,
                                                                      std::function<void()> onChanged) {
    // With a context object Qt drops the connection when either side is destroyed, so onChanged is
    // not called after context has gone.
    return connect(this, &OperationsCenterPoller::changed, context, std::move(onChanged));
}

// The task is let go without being awaited. A QCoro task starts at once and runs on after its
// handle is dropped, so the refresh is not cancelled.
void OperationsCenterLiveDataController::requestRefresh() { auto running = refresh(); }

QCoro::Task<std::function<void()>> OperationsCenterLiveDataController::fetchAnswer() {
    auto fetch = service_->fetchStations();
    QList<OperationsCenterLiveStation> stations = co_await std::move(fetch);
    // The list moves into the returned function, which also captures this, so it must not be run
    // once the controller is gone.
    co_return [this, stations = std::move(stations)] {
        keepStations(stations);
        // A detached window's stations are the main window's copy.
        if (const auto *relayed = dynamic_cast<const OperationsCenterRelayedService *>(service_))
            if (const auto origin = relayed->lastOrigin()) keepOrigin(*origin);
    };
}

// Builds list and index aside and then replaces both. For records A, B and a second A, the list
// becomes the second A, then B, with A at 0 and B at 1.
void OperationsCenterLiveDataController::keepStations(const QList<OperationsCenterLiveStation> &stations) {
    // A later record of the same station replaces the earlier one in its place.
    QList<OperationsCenterLiveStation> kept;
    QHash<QString, qsizetype> index;
    for (const auto &station : stations) {
        const QString id = station.normalizedStationId();
        if (const auto found = index.constFind(id); found != index.cend()) {
            kept[*found] = station;
        } else {
            // The size before the append is the place the new station is about to take, so the
            // insert has to come first.
            index.insert(id, kept.size());
            kept << station;
        }
    }
    stations_ = std::move(kept);
    indexById_ = std::move(index);
}

std::optional<OperationsCenterLiveStation>
OperationsCenterLiveDataController::stationById(const QString &stationId) const {
    // Has to match the form normalizedStationId() gives the index keys; " ab1 " is looked up as
    // "AB1".
    const QString id = stationId.trimmed().toUpper();
    if (id.isEmpty()) return std::nullopt;
    const auto found = indexById_.constFind(id);
    if (found == indexById_.cend()) return std::nullopt;
    // The reading has aged since it arrived: tiles show its age now.
    OperationsCenterLiveStation station = stations_.at(*found);
    // Only the returned copy is aged. Writing the result back to stations_ would count the same
    // elapsed time again at the next call.
    station.minutesSinceLastReading = operationsCenterReadingAgeNow(station.minutesSinceLastReading, dataAge());
    return station;
}

OperationsCenterWidgetState OperationsCenterLiveDataController::stateForStation(const QString &stationId) const {
    if (stationId.trimmed().isEmpty()) return OperationsCenterWidgetState::empty;
    if (!hasLoaded()) {
        // Until the first success a running refresh shows as loading even if an error is held; the
        // failure state appears when no refresh is running.
        if (isRefreshing() || !error()) return OperationsCenterWidgetState::loading;
        return operationsCenterWidgetStateForFailure(error()->statusCode());
    }
    // From the first success on, later failures leave the last good data shown.
    const auto station = stationById(stationId);
    if (!station) return OperationsCenterWidgetState::empty;
    return operationsCenterWidgetStateForStationStatus(station->status);
}

std::optional<QString> OperationsCenterLiveDataController::messageForStation(const QString &stationId) const {
    // Trimmed but not upper-cased, so the message below names the station as it was entered.
    const QString id = stationId.trimmed();
    if (id.isEmpty()) return QStringLiteral("Configure a registered weather station to display live data.");
    if (!hasLoaded()) {
        if (!error()) return QStringLiteral("Loading live operational station data.");
        return error()->message();
    }
    const auto station = stationById(id);
    if (!station) {
        return QStringLiteral("No live telemetry is currently available for %1. "
                              "The saved station configuration remains valid.")
            .arg(id);
    }
    return operationsCenterStationStatusMessage(
        station->status, QStringLiteral("The backend currently marks this station data as stale."),
        QStringLiteral(
            "The backend returned an unrecognized station status. The data is not being treated as current."));
}

} // namespace tovran
