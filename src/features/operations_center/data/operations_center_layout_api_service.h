#pragma once

#include "core/json/json.h"
#include "core/network/idempotency_key.h"
#include "features/operations_center/data/operations_center_api_service.h"
#include "features/operations_center/models/operations_center_layout.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace tovran {

// The saved workspace layouts on the backend: list, create, and update as the
// next version of the one a draft rests on. Every reply is read strictly; a
// layout of the list that cannot be read is set aside, named, and the others
// are listed: nothing in the client could remove it, so it must not hide them.
class OperationsCenterLayoutApiService : public OperationsCenterApiService {
    Q_OBJECT
public:
    explicit OperationsCenterLayoutApiService(QObject *parent = nullptr);

    QCoro::Task<OperationsCenterLayoutList> fetchLayouts();
    // An argument failure for a blank name, before any request.
    QCoro::Task<OperationsCenterLayout> createLayout(QString name, std::optional<QString> description,
                                                     QList<OperationsCenterLayoutItem> items);
    // Sends the version the draft was loaded with; the backend refuses a stale
    // one. Argument failures for a blank ID or name and a version below 1.
    QCoro::Task<OperationsCenterLayout> updateLayout(QString layoutId, QString name, std::optional<QString> description,
                                                     QList<OperationsCenterLayoutItem> items, qint64 version);

    // The body of a create: "name", "description" and "items" in this order.
    static Json saveBody(const QString &name, const std::optional<QString> &description,
                         const QList<OperationsCenterLayoutItem> &items);
    // A reply whose "data" is not a list fails whole.
    static OperationsCenterLayoutList readLayoutList(const Json &reply);
private:
    IdempotencyKey createKey_;
};

} // namespace tovran
