#pragma once

#include "core/json/json.h"
#include "features/operations_center/data/operations_center_api_service.h"
#include "features/operations_center/models/operations_center_station_trend.h"
#include "features/operations_center/models/operations_center_trend_window.h"

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace tovran {

// One station's trend over one window. A window that gets its trends another
// way subclasses it and replaces fetchTrend alone.
class OperationsCenterTrendDataApiService : public OperationsCenterApiService {
    Q_OBJECT
public:
    explicit OperationsCenterTrendDataApiService(QObject *parent = nullptr);

    // An argument failure for a blank station ID, before any request.
    virtual QCoro::Task<OperationsCenterStationTrend> fetchTrend(QString stationId, OperationsCenterTrendWindow window);

    static OperationsCenterStationTrend readReply(const Json &reply);
    // The reply as it arrived: a number no double holds (NaN, Infinity,
    // 1e999) is one measurement left out, not a document that cannot be read.
    static OperationsCenterStationTrend readReplyBody(const QByteArray &body, const QByteArray &contentType);

protected:
    OperationsCenterTrendDataApiService(WithoutBackend, QObject *parent);
};

} // namespace tovran
