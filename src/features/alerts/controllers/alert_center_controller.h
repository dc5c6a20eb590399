#pragma once

#include "features/alerts/data/alert_center_api_service.h"

#include <QDateTime>
#include <QObject>

#include <coroutine>
#include <functional>
#include <optional>
#include <vector>

namespace tovran {

// Holds the last alert-center reply that was read. A load or refresh asked
// for while one runs is dropped, so a timer never piles requests up; the last
// good reply survives every later failure.
class AlertCenterController : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the service.
    explicit AlertCenterController(AlertCenterApiService *service, QObject *parent = nullptr);
    ~AlertCenterController() override;

    AlertCenterDataModel data() const;
    AlertCenterSummaryModel summary() const;
    QList<OperationalAlertModel> operationalAlerts() const;
    QList<IncidentReportModel> incidentReports() const;
    bool hasData() const { return data_.has_value(); }
    bool isLoading() const { return isLoading_; }
    bool isRefreshing() const { return isRefreshing_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    // When the reply held arrived; none before the first one.
    const std::optional<QDateTime> &updatedAt() const { return updatedAt_; }
    // "Now" for updatedAt; the device clock unless set.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    QCoro::Task<void> loadAlertCenter();
    QCoro::Task<void> refreshAlertCenter();
    // After the user changed something on the backend: completes once a
    // request that started after this call has answered. A load or refresh
    // already running began before the change and may not show it, so one
    // more refresh follows it; callers waiting together share that refresh.
    QCoro::Task<void> refreshAfterChange();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    // Suspends until the next load or refresh ends, or until disposal.
    struct Settled {
        AlertCenterController *controller;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { controller->waiters_.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<void> fetch(bool AlertCenterController::*flag);
    void notify();
    void releaseWaiters();

    AlertCenterApiService *service_;
    bool isLoading_ = false;
    bool isRefreshing_ = false;
    std::optional<QString> errorMessage_;
    std::optional<AlertCenterDataModel> data_;
    std::optional<QDateTime> updatedAt_;
    std::function<QDateTime()> clock_;
    // Requests are numbered as they start; the highest number that has
    // answered tells a waiting change whether it has been seen yet.
    quint64 fetchesStarted_ = 0;
    quint64 newestFetchSettled_ = 0;
    std::vector<std::coroutine_handle<>> waiters_;
    bool disposed_ = false;
};

} // namespace tovran
