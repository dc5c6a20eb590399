#pragma once

#include "core/json/json.h"
#include "features/operations_center/models/operations_center_layout_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// A saved workspace as the backend keeps it.
class OperationsCenterLayout {
public:
    OperationsCenterLayout(QString id, QString name, std::optional<QString> description, qint64 version,
                           QList<OperationsCenterLayoutItem> items);

    // A complete layout or a format failure: ids unique, every item within
    // 12 columns and within its type's size limits. Overlap is not tested.
    static OperationsCenterLayout fromJson(const Json &object);
    Json toJson() const;

    const QString &id() const { return id_; }
    const QString &name() const { return name_; }
    const std::optional<QString> &description() const { return description_; }
    qint64 version() const { return version_; }
    const QList<OperationsCenterLayoutItem> &items() const { return items_; }

    bool operator==(const OperationsCenterLayout &) const = default;

private:
    QString id_;
    QString name_;
    std::optional<QString> description_;
    qint64 version_;
    QList<OperationsCenterLayoutItem> items_;
};

} // namespace tovran
