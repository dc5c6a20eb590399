/*
 * Reads the map summary with a token handed in by the caller and keeps the latest one with its
 * arrival time. The first read and the refresh share read, which raises the chosen flag, clears
 * the message, awaits the service and then publishes the outcome through changed. After disposal
 * no signal is sent and a pending reply is dropped.
 */
#include "features/citizen/controllers/citizen_map_controller.h"

#include "core/network/api_exception.h"
#include "features/citizen/data/citizen_map_api_service.h"

#include <QPointer>

#include <exception>

namespace tovran {

CitizenMapController::CitizenMapController(QObject *parent)
    : QObject(parent), service_(new CitizenMapApiService(this)) {}

CitizenMapController::~CitizenMapController() { dispose(); }

void CitizenMapController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

void CitizenMapController::notify() {
    if (!disposed_) emit changed();
}

// Sets the message alone, leaving the flags and any summary held as they are.
void CitizenMapController::setAuthRequired() {
    errorMessage_ = QStringLiteral("Authentication is required. Please sign in again.");
    notify();
}

QCoro::Task<void> CitizenMapController::loadLayers(QString token) {
    if (loading_ || disposed_) co_return;
    auto task = read(std::move(token), &CitizenMapController::loading_);
    co_await std::move(task);
}

QCoro::Task<void> CitizenMapController::refreshLayers(QString token) {
    // A refresh gives way to either kind of read, while loadLayers gives way to another load only.
    if (loading_ || refreshing_ || disposed_) co_return;
    auto task = read(std::move(token), &CitizenMapController::refreshing_);
    co_await std::move(task);
}

QCoro::Task<void> CitizenMapController::read(QString token, bool CitizenMapController::*flag) {
    this->*flag = true;
    errorMessage_.reset();
    notify();
    QPointer<CitizenMapController> self(this);
    std::optional<CitizenMapSummaryModel> fresh;
    std::optional<QString> failure;
    try {
        auto task = service_->fetchMapLayers(std::move(token));
        fresh = co_await std::move(task);
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        QString text = QString::fromUtf8(error.what());
        // The 11 characters removed are exactly the prefix "Exception: ", so "Exception: timed
        // out" is shown as "timed out".
        if (text.startsWith(QLatin1String("Exception: "))) text.remove(0, 11);
        failure = text;
    }
    // Deletion during the await empties self, so it is checked before the members below are used.
    if (!self || self->isDisposed()) co_return;
    // Overlapping reads: whichever ends last decides the rows and the message.
    if (fresh) {
        summary_ = std::move(fresh);
        updatedAt_ = clock_();
    }
    // Assigned even when empty, so a success also clears a message left by an overlapping read.
    errorMessage_ = failure;
    this->*flag = false;
    notify();
}

} // namespace tovran
