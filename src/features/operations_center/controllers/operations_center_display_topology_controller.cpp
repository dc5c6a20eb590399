/*
 * Keeps the list of the desktop's displays and signals when its state changes. start() hooks the
 * display service's topology events and reads once; an event then runs refresh() again. refresh()
 * takes a new generation number before it awaits the reader, so that overlapping reads can tell on
 * return whether they are still the newest. A failed read sets the error and leaves the list
 * alone.
 */
#include "features/operations_center/controllers/operations_center_display_topology_controller.h"

#include "core/network/api_exception.h"
#include "core/platform/windows/windows_display_service.h"

#include <QDebug>
#include <QPointer>

namespace tovran {

OperationsCenterDisplayTopologyController::OperationsCenterDisplayTopologyController(DisplayReader reader,
                                                                                     QObject *parent)
    : QObject(parent), service_(new WindowsDisplayService(this)), reader_(std::move(reader)) {
    // The fallback reader watches the service through a guarded pointer, so a call after the
    // service is gone throws into the task, and refresh() reports it like a failed read.
    if (!reader_) {
        QPointer<WindowsDisplayService> service(service_);
        reader_ = [service]() -> QCoro::Task<QList<WindowsDisplayInfo>> {
            if (!service) throw std::runtime_error("The display service has been disposed.");
            co_return service->getDisplays();
        };
    }
}

OperationsCenterDisplayTopologyController::~OperationsCenterDisplayTopologyController() { dispose(); }

void OperationsCenterDisplayTopologyController::notify() {
    if (!disposed_) emit changed();
}

QCoro::Task<void> OperationsCenterDisplayTopologyController::start() {
    if (started_ || disposed_) co_return;
    started_ = true;
    QPointer<OperationsCenterDisplayTopologyController> self(this);
    // The handler is set before the first read, so a change during that read starts a newer
    // refresh instead of going unnoticed.
    service_->setTopologyChangedHandler([self](const QString &eventName) {
        if (self) self->handleTopologyEvent(eventName);
    });
    auto first = refresh(QStringLiteral("initial-discovery"));
    co_await std::move(first);
}

void OperationsCenterDisplayTopologyController::handleTopologyEvent(const QString &eventName) {
    if (disposed_) return;
    const QString reason = eventName.trimmed();
    // Nobody awaits this refresh. Dropping the task does not stop it: a QCoro coroutine runs on to
    // its end.
    auto running = refresh(reason.isEmpty() ? QStringLiteral("screen-event") : reason);
    Q_UNUSED(running);
}

QCoro::Task<void> OperationsCenterDisplayTopologyController::refresh(QString reason) {
    if (disposed_) co_return;
    QPointer<OperationsCenterDisplayTopologyController> self(this);
    // If refresh 4 is still waiting when refresh 5 starts, 4 finds generation_ at 5 on its return
    // and leaves without publishing.
    const int generation = ++generation_;
    isRefreshing_ = true;
    errorMessage_.reset();
    lastReason_ = reason;
    notify();

    std::optional<QList<WindowsDisplayInfo>> displays;
    std::exception_ptr failure;
    try {
        auto read = reader_();
        displays = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged ahead of the check below, so the failure of a superseded refresh still shows in the
    // log.
    if (failure) qWarning().noquote() << "OPCEN display topology refresh failed:" << failureDescription(failure);
    // A superseded refresh changes nothing: the newest one publishes and ends the refreshing state.
    if (!self || disposed_ || generation != generation_) co_return;
    if (displays) {
        displays_ = std::move(*displays);
        errorMessage_.reset();
    } else {
        errorMessage_ = failureMessage;
    }
    isRefreshing_ = false;
    notify();
}

void OperationsCenterDisplayTopologyController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

} // namespace tovran
