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
// next version of the one a draft rests on. Every reply is read strictly; one
// bad layout fails the whole list.
class OperationsCenterLayoutApiService : public OperationsCenterApiService {
    Q_OBJECT
public:
    explicit OperationsCenterLayoutApiService(QObject *parent = nullptr);

    QCoro::Task<QList<OperationsCenterLayout>> fetchLayouts();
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
    static QList<OperationsCenterLayout> readLayoutList(const Json &reply);
private:
    IdempotencyKey createKey_;
};

} // namespace tovran
