/*
 * Keeps an in-memory station list in step with the server and emits changed() when listeners
 * should read it again. Registering, editing and removing share one path: send the request, catch
 * its failure, read the list again if the answer was lost, then let settled() decide whether to
 * stop, throw or go on to the state. The controller can be deleted while a coroutine is suspended,
 * so each of these holds a QPointer to it and tests that before using members again. Disposal is
 * final: it closes the service and silences the signal.
 */
#include "features/stations/controllers/station_management_controller.h"

#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

StationManagementController::StationManagementController(QObject *parent)
    : QObject(parent), service_(new StationManagementApiService(this)) {}

StationManagementController::~StationManagementController() { dispose(); }

// The flag goes up before the service is closed, so anything that closing sets off finds the
// controller disposed and emits nothing. The destructor calls this too, and a second call does
// nothing.
void StationManagementController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

void StationManagementController::notify() {
    if (!disposed_) emit changed();
}

void StationManagementController::recordFailure(const std::exception_ptr &failure) {
    errorMessage_ = failureDescription(failure);
    notify();
}

QCoro::Task<void> StationManagementController::loadStations() {
    if (disposed_) co_return;
    QPointer<StationManagementController> self(this);
    isLoading_ = true;
    errorMessage_.reset();
    loadErrorMessage_.reset();
    // Listeners are told before the request is awaited, so they can show the loading state with
    // the old errors gone.
    notify();

    std::optional<QList<StationManagementModel>> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await service_->fetchStations();
    } catch (...) {
        failure = std::current_exception();
    }
    // `self` has to be tested first, since disposed_ is a member and cannot be read once the
    // object is gone. The result or failure is dropped in either case.
    if (!self || disposed_) co_return;
    if (loaded) {
        stations_ = std::move(*loaded);
        hasLoaded_ = true;
    } else {
        // A failed load leaves stations_ and hasLoaded_ as they were. The text is stored twice
        // because errorMessage_ is also overwritten by failures of other operations.
        errorMessage_ = failureDescription(failure);
        loadErrorMessage_ = errorMessage_;
    }
    isLoading_ = false;
    notify();
}

// Failures here and in verifyStation go straight to the caller: neither records an error nor emits
// changed().
QCoro::Task<QList<BarangayOptionModel>> StationManagementController::fetchAvailableBarangays(
    std::optional<qint64> weatherStationId) {
    auto request = service_->fetchAvailableBarangays(weatherStationId);
    co_return co_await std::move(request);
}

QCoro::Task<Json> StationManagementController::verifyStation(QString stationId) {
    auto request = service_->verifyStation(std::move(stationId));
    co_return co_await std::move(request);
}

// Static, because it may run after the controller has gone. A failure is thrown in either case, so
// the caller still learns of it, but it is recorded just when there is a live controller to hold
// it. Only true allows the caller to touch members.
bool StationManagementController::settled(const QPointer<StationManagementController> &self,
                                          const std::exception_ptr &failure) {
    if (!self || self->disposed_) {
        if (failure) std::rethrow_exception(failure);
        return false;
    }
    if (failure) {
        self->recordFailure(failure);
        std::rethrow_exception(failure);
    }
    return true;
}

// False means that nothing was read again and the caller keeps its original failure. True says
// that the reload ran, not that it succeeded: loadStations keeps its own failure in
// loadErrorMessage_ and does not throw.
QCoro::Task<bool> StationManagementController::reloadAfterLostAnswer(std::exception_ptr failure) {
    if (!failure || !isAnswerLost(failure) || disposed_) co_return false;
    // The change may have reached the server: the list read again shows whether it did.
    auto reload = loadStations();
    co_await std::move(reload);
    co_return true;
}

QCoro::Task<void> StationManagementController::registerStation(qint64 barangayId, QString stationId,
                                                               std::optional<QString> stationName) {
    QPointer<StationManagementController> self(this);
    std::exception_ptr failure;
    try {
        auto request = service_->registerStation(barangayId, std::move(stationId), std::move(stationName));
        co_await std::move(request);
    } catch (...) {
        // The failure is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the reload below has to be awaited.
        failure = std::current_exception();
    }
    if (self && failure) {
        auto checking = reloadAfterLostAnswer(failure);
        // After a lost answer the original failure is swapped for one saying that the change may
        // have gone through, and settled() then records and throws that one.
        if (co_await std::move(checking))
            failure = std::make_exception_ptr(
                ApiException::lostAnswer(lostAnswerSentence(QStringLiteral("The station may have been registered")), QString()));
    }
    if (!settled(self, failure)) co_return;
    // The reload clears the recorded failure or records its own.
    auto reload = loadStations();
    co_await std::move(reload);
}

QCoro::Task<void> StationManagementController::editStation(qint64 barangayId, qint64 id, bool isActive,
                                                           std::optional<QString> stationName) {
    QPointer<StationManagementController> self(this);
    std::optional<StationManagementModel> updated;
    std::exception_ptr failure;
    try {
        auto request = service_->updateStation(barangayId, id, isActive, std::move(stationName));
        updated = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure) {
        auto checking = reloadAfterLostAnswer(failure);
        if (co_await std::move(checking))
            failure = std::make_exception_ptr(
                ApiException::lostAnswer(lostAnswerSentence(QStringLiteral("The change may have been saved")), QString()));
    }
    if (!settled(self, failure)) co_return;
    // Remembered before the reset: clearing an old error is a visible change even if no station in
    // the list matches.
    const bool hadError = errorMessage_.has_value();
    errorMessage_.reset();
    bool replaced = false;
    for (auto &station : stations_) {
        // The id must be present, because two missing ids would compare equal and the wrong
        // station would be replaced.
        if (station.id && station.id == updated->id) {
            station = std::move(*updated);
            replaced = true;
            break;
        }
    }
    if (replaced || hadError) notify();
}

QCoro::Task<void> StationManagementController::removeStation(qint64 id) {
    QPointer<StationManagementController> self(this);
    std::exception_ptr failure;
    try {
        auto request = service_->deleteStation(id);
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && failure) {
        auto checking = reloadAfterLostAnswer(failure);
        if (co_await std::move(checking))
            failure = std::make_exception_ptr(
                ApiException::lostAnswer(lostAnswerSentence(QStringLiteral("The station may have been deleted")), QString()));
    }
    if (!settled(self, failure)) co_return;
    errorMessage_.reset();
    stations_.removeIf([id](const StationManagementModel &station) { return station.id == id; });
    notify();
}

} // namespace tovran
