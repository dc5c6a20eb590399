#pragma once

#include "features/operations_center/models/operations_center_layout_item.h"

#include <QList>

namespace tovran {

// What a grid operation hands back: the whole item list after it.
class OperationsCenterGridResult {
public:
    explicit OperationsCenterGridResult(QList<OperationsCenterLayoutItem> items) : items_(std::move(items)) {}

    const QList<OperationsCenterLayoutItem> &items() const { return items_; }

private:
    QList<OperationsCenterLayoutItem> items_;
};

} // namespace tovran
