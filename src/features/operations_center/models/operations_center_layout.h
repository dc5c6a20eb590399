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

// A stored layout that could not be read: what of it names it, and why.
struct OperationsCenterUnreadableLayout {
    // The trimmed text of its "id" and "name"; empty when it has none.
    QString id;
    QString name;
    // Its place in the backend's list, from 1.
    int position = 0;
    QString reason;

    // Its name, else "ID <id>", else "number <position>".
    QString label() const;
    bool operator==(const OperationsCenterUnreadableLayout &) const = default;
};

// The saved layouts as read: every one that could be read, in the backend's
// order, and those that could not, so that one bad layout hides no other.
struct OperationsCenterLayoutList {
    QList<OperationsCenterLayout> layouts;
    QList<OperationsCenterUnreadableLayout> unreadable;
};

// The sentence that says which stored layouts are not listed; none when all were read.
std::optional<QString> operationsCenterUnreadableLayoutsNotice(const QList<OperationsCenterUnreadableLayout> &unreadable);

} // namespace tovran
