/*
 * Fetches the alert-center reply and keeps the last good one, which the getters serve or replace
 * with an empty model before the first arrives. Loading and refreshing both go through fetch, each
 * with its own busy flag; fetch stores the reply or the failure text, records its request number
 * as settled, emits changed and wakes the waiters. refreshAfterChange compares those numbers to
 * decide whether a late enough request has ended. Disposal closes the service and wakes the
 * waiters too, so none stays suspended.
 */
#include "features/alerts/controllers/alert_center_controller.h"

#include "core/network/api_exception.h"

#include <QCoreApplication>
#include <QPointer>

namespace tovran {

AlertCenterController::AlertCenterController(AlertCenterApiService *service, QObject *parent)
    : QObject(parent), service_(service) {
    service_->setParent(this);
}

AlertCenterController::~AlertCenterController() { dispose(); }

void AlertCenterController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
    releaseWaiters();
}

// The list is swapped for an empty one first, so a waiter that suspends again joins the next round
// and is not resumed twice.
void AlertCenterController::releaseWaiters() {
    // Resumed from the event loop, never inside this object's destructor; a
    // waiter finds the controller gone or disposed and stops.
    for (std::coroutine_handle<> waiter : std::exchange(waiters_, {}))
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

void AlertCenterController::notify() {
    if (!disposed_) emit changed();
}

AlertCenterDataModel AlertCenterController::data() const {
    return data_ ? *data_ : AlertCenterDataModel::empty();
}

AlertCenterSummaryModel AlertCenterController::summary() const {
    return data_ ? data_->summary : AlertCenterSummaryModel::empty();
}

QList<OperationalAlertModel> AlertCenterController::operationalAlerts() const {
    return data_ ? data_->operationalAlerts : QList<OperationalAlertModel>();
}

QList<IncidentReportModel> AlertCenterController::incidentReports() const {
    return data_ ? data_->incidentReports : QList<IncidentReportModel>();
}

// The flag, a pointer to isLoading_ or isRefreshing_, goes up before the first suspension, so a
// second call made meanwhile already sees it.
QCoro::Task<void> AlertCenterController::fetch(bool AlertCenterController::*flag) {
    QPointer<AlertCenterController> self(this);
    this->*flag = true;
    errorMessage_.reset();
    const quint64 number = ++fetchesStarted_;
    notify();
    std::optional<AlertCenterDataModel> result;
    std::optional<QString> failure;
    try {
        auto task = service_->fetchAlertCenter();
        result = co_await std::move(task);
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    // The controller may have been deleted during the wait, so self is tested before any member is
    // read.
    if (!self || disposed_) co_return;
    if (result) {
        data_ = std::move(result);
        updatedAt_ = clock_ ? clock_() : QDateTime::currentDateTime();
    } else {
        errorMessage_ = failure;
    }
    this->*flag = false;
    // A load may start while a refresh runs, so answers can arrive out of order: if request 5
    // settles before request 4, the maximum stays 5. A failed request counts as settled too. The
    // number is raised before the waiters are released because they test it on waking.
    newestFetchSettled_ = std::max(newestFetchSettled_, number);
    notify();
    releaseWaiters();
}

QCoro::Task<void> AlertCenterController::loadAlertCenter() {
    if (isLoading_ || disposed_) co_return;
    auto task = fetch(&AlertCenterController::isLoading_);
    co_await std::move(task);
}

QCoro::Task<void> AlertCenterController::refreshAlertCenter() {
    if (isRefreshing_ || isLoading_ || disposed_) co_return;
    auto task = fetch(&AlertCenterController::isRefreshing_);
    co_await std::move(task);
}

QCoro::Task<void> AlertCenterController::refreshAfterChange() {
    QPointer<AlertCenterController> self(this);
    // With three requests started and the third still running, this is 4: the end of request 3
    // leaves the loop going, and the refresh numbered 4 ends it.
    const quint64 seenFrom = fetchesStarted_ + 1;
    while (!disposed_ && newestFetchSettled_ < seenFrom) {
        if (!isLoading_ && !isRefreshing_) {
            auto task = refreshAlertCenter();
            co_await std::move(task);
        } else {
            co_await Settled{this};
        }
        // The loop condition reads members, so a deleted controller has to be caught here first.
        if (!self) co_return;
    }
}

} // namespace tovran
