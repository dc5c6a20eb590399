#pragma once

#include "core/json/json.h"
#include "features/operations_center/models/operations_center_widget_config.h"
#include "features/operations_center/models/operations_center_widget_type.h"

#include <QString>

namespace tovran {

// One tile placed on the grid. A value: every change makes a new item. Keys
// of the stored tile that this client does not read are kept as they came and
// written back with the next save.
class OperationsCenterLayoutItem {
public:
    // The lowest row a tile may reach, its y plus its height. The canvas works
    // rows out in pixels as int; far below this it would overflow, and no one
    // scrolls to such a row anyway.
    static constexpr int maximumBottomRow = 16'777'216;

    OperationsCenterLayoutItem(QString id, OperationsCenterWidgetType type, int x, int y, int width, int height,
                               bool isPinned = false, bool isLocked = false,
                               OperationsCenterWidgetConfig config = OperationsCenterWidgetConfig::empty());

    // Reads one item by the item rules only; the layout adds the rules that
    // concern the whole list (unique ids, 12 columns, size limits).
    static OperationsCenterLayoutItem fromJson(const Json &object);
    Json toJson() const;

    const QString &id() const { return id_; }
    OperationsCenterWidgetType type() const { return type_; }
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isPinned() const { return isPinned_; }
    bool isLocked() const { return isLocked_; }
    const OperationsCenterWidgetConfig &config() const { return config_; }
    // The stored keys beside the ones above, in their order.
    const Json &furtherKeys() const { return furtherKeys_; }

    OperationsCenterLayoutItem withId(QString id) const;
    OperationsCenterLayoutItem withPosition(int x, int y) const;
    OperationsCenterLayoutItem withSize(int width, int height) const;
    OperationsCenterLayoutItem withPinned(bool pinned) const;
    OperationsCenterLayoutItem withLocked(bool locked) const;
    OperationsCenterLayoutItem withConfig(OperationsCenterWidgetConfig config) const;

    bool operator==(const OperationsCenterLayoutItem &) const = default;

private:
    QString id_;
    OperationsCenterWidgetType type_;
    int x_;
    int y_;
    int width_;
    int height_;
    bool isPinned_;
    bool isLocked_;
    OperationsCenterWidgetConfig config_;
    Json furtherKeys_ = Json::object();
};

} // namespace tovran
