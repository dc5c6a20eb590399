#pragma once

#include "features/stations/data/station_management_api_service.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace tovran {

// The state behind the station directory: the registry as last loaded, a
// loading flag and the last failure. Loading never throws; registering,
// editing and removing record their failure and throw it on to the caller,
// which shows it in its own place (a dialog, a snack bar). Only a failed
// load puts the directory into its error state, and any later success
// clears the recorded failure.
class StationManagementController : public QObject {
    Q_OBJECT
public:
    explicit StationManagementController(QObject *parent = nullptr);
    ~StationManagementController() override;

    const QList<StationManagementModel> &stations() const { return stations_; }
    bool isLoading() const { return isLoading_; }
    // A load has answered at least once (an empty registry included).
    bool hasLoaded() const { return hasLoaded_; }
    // The text of the last failure of any operation.
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    // The last load's failure: the list may be out of date.
    const std::optional<QString> &loadErrorMessage() const { return loadErrorMessage_; }

    QCoro::Task<void> loadStations();
    QCoro::Task<QList<BarangayOptionModel>> fetchAvailableBarangays(std::optional<qint64> weatherStationId = {});
    QCoro::Task<Json> verifyStation(QString stationId);
    // Registers, then reloads the whole list; a failing reload does not fail the registration.
    QCoro::Task<void> registerStation(qint64 barangayId, QString stationId, std::optional<QString> stationName);
    // Updates, then puts the returned record in place of the station with its id.
    QCoro::Task<void> editStation(qint64 barangayId, qint64 id, bool isActive, std::optional<QString> stationName);
    // Deletes, then drops every station with that id.
    QCoro::Task<void> removeStation(qint64 id);

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    void notify();
    void recordFailure(const std::exception_ptr &failure);
    // After a change request: false when the controller went or was disposed
    // meanwhile; otherwise a failure is recorded and thrown on to the caller.
    static bool settled(const QPointer<StationManagementController> &self, const std::exception_ptr &failure);
    // Reads the list again after a failure whose answer was lost, so the user sees whether the
    // change arrived; whether it was such a failure.
    QCoro::Task<bool> reloadAfterLostAnswer(std::exception_ptr failure);

    StationManagementApiService *service_;
    QList<StationManagementModel> stations_;
    bool isLoading_ = false;
    bool hasLoaded_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> loadErrorMessage_;
    bool disposed_ = false;
};

} // namespace tovran
