#pragma once

#include "features/bdrrm/models/bdrrm_station_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovran {

class BdrrmMonitoringApiService;

// The responder's station list. One request at a time: a call made while one
// runs is dropped, so a timer tick during a manual refresh does nothing.
class BdrrmMonitoringController : public QObject {
    Q_OBJECT
public:
    explicit BdrrmMonitoringController(QObject *parent = nullptr);
    ~BdrrmMonitoringController() override;

    const QList<BdrrmStationModel> &stations() const { return stations_; }
    const std::optional<QString> &error() const { return error_; }
    bool isInitialLoading() const { return isInitialLoading_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool isFetching() const { return isFetching_; }
    // When the stations held last arrived.
    const std::optional<QDateTime> &updatedAt() const { return updatedAt_; }
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_(); }

    QCoro::Task<void> loadStations();
    QCoro::Task<void> refreshStations();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    QCoro::Task<void> fetch(bool initial);
    void notify();

    BdrrmMonitoringApiService *service_;
    bool disposed_ = false;
    bool isFetching_ = false;
    bool isInitialLoading_ = false;
    bool isRefreshing_ = false;
    std::optional<QString> error_;
    QList<BdrrmStationModel> stations_;
    std::optional<QDateTime> updatedAt_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
};

} // namespace tovran
