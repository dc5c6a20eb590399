#pragma once

#include "core/network/api_exception.h"
#include "features/alerts/models/alert_center_models.h"
#include "features/operations_center/models/operations_center_data_age.h"
#include "features/operations_center/models/operations_center_live_station.h"
#include "features/operations_center/models/operations_center_trend_query.h"
#include "features/operations_center/models/operations_center_widget_state.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace tovran {

// What the tiles read from the pollers. The main window's pollers fetch over
// HTTP; a detached window's are fed over the cross-window channel. Tiles know
// only these views, so the same tile shows in either window.

class OperationsCenterChangeSource {
public:
    virtual ~OperationsCenterChangeSource() = default;
    // Runs `onChanged` in `context` after every change, until `context` goes.
    virtual QMetaObject::Connection subscribe(QObject *context, std::function<void()> onChanged) = 0;

protected:
    static OperationsCenterDataAge failureOnlyAge(bool hasLoaded, const std::optional<ApiException> &error) {
        OperationsCenterDataAge age;
        if (hasLoaded && error) age.failure = error->message();
        return age;
    }
};

class OperationsCenterLiveDataSource : public virtual OperationsCenterChangeSource {
public:
    virtual bool hasLoaded() const = 0;
    virtual const std::optional<ApiException> &error() const = 0;
    virtual const QList<OperationsCenterLiveStation> &stations() const = 0;
    virtual std::optional<OperationsCenterLiveStation> stationById(const QString &stationId) const = 0;
    virtual OperationsCenterWidgetState stateForStation(const QString &stationId) const = 0;
    virtual std::optional<QString> messageForStation(const QString &stationId) const = 0;
    // Fetches at once; the tiles' retry.
    virtual void requestRefresh() = 0;
    // How current the stations are; a source that keeps no time tells only
    // whether its newest refresh failed.
    virtual OperationsCenterDataAge dataAge() const { return failureOnlyAge(hasLoaded(), error()); }
};

class OperationsCenterTrendSource : public virtual OperationsCenterChangeSource {
public:
    virtual OperationsCenterTrendQueryKey activateQuery(const QString &stationId, OperationsCenterTrendWindow window) = 0;
    virtual void deactivateQuery(const OperationsCenterTrendQueryKey &key) = 0;
    virtual OperationsCenterTrendQuerySnapshot snapshotFor(const QString &stationId,
                                                           OperationsCenterTrendWindow window) const = 0;
    virtual OperationsCenterWidgetState stateFor(const QString &stationId, OperationsCenterTrendWindow window) const = 0;
    virtual std::optional<QString> messageFor(const QString &stationId, OperationsCenterTrendWindow window) const = 0;
    virtual void requestQueryRefresh(const QString &stationId, OperationsCenterTrendWindow window) = 0;
};

class OperationsCenterAlertSource : public virtual OperationsCenterChangeSource {
public:
    virtual bool hasLoaded() const = 0;
    virtual const std::optional<ApiException> &error() const = 0;
    virtual QList<OperationalAlertModel> operationalAlerts() const = 0;
    virtual void requestRefresh() = 0;
    // How current the alerts are, as for live data.
    virtual OperationsCenterDataAge dataAge() const { return failureOnlyAge(hasLoaded(), error()); }
};

} // namespace tovran
