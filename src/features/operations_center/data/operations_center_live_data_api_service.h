#pragma once

#include "core/json/json.h"
#include "features/operations_center/data/operations_center_api_service.h"
#include "features/operations_center/models/operations_center_live_station.h"

#include <QList>

#include <QCoroTask>

namespace tovran {

// The station map as the operations center reads it: every station with its
// latest reading, in the backend's order, never cached. A window that gets its
// data another way subclasses it and replaces fetchStations alone; the
// replacement delivers the same records or fails with an ApiException.
class OperationsCenterLiveDataApiService : public OperationsCenterApiService {
    Q_OBJECT
public:
    explicit OperationsCenterLiveDataApiService(QObject *parent = nullptr);

    virtual QCoro::Task<QList<OperationsCenterLiveStation>> fetchStations();

    // Reads a whole reply: one bad station fails it all.
    static QList<OperationsCenterLiveStation> readReply(const Json &reply);

protected:
    OperationsCenterLiveDataApiService(WithoutBackend, QObject *parent);
};

} // namespace tovran
