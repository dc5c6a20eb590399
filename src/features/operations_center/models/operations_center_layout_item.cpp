/*
 * Reads one grid tile from its stored JSON, writes it back, and makes changed copies of it.
 * fromJson checks the tile's texts and numbers before it builds the item, then keeps the keys it
 * does not know in furtherKeys_. toJson writes the known fields and adds those keys again, so that
 * a save does not drop them. The with methods copy the whole item and replace the named part,
 * which carries furtherKeys_ along; an item built anew through the constructor would lose them.
 */
#include "features/operations_center/models/operations_center_layout_item.h"

#include "features/operations_center/models/operations_center_exception.h"
#include "features/operations_center/models/operations_center_json_rules.h"

namespace tovran {

namespace {
QString gridIntegerMessage(const char *key) {
    return QStringLiteral("Operations Center layout item field \"%1\" must be an integer.").arg(QLatin1String(key));
}

// Binds the key to its message, so that a refused number names the field it came from.
int readGridInteger(const Json &object, const char *key) {
    return operations_center_json::gridInteger(jsonMember(object, key), gridIntegerMessage(key));
}

// Must hold every key that toJson writes by itself. A key missing here would stay in furtherKeys_,
// and toJson would put its stored value over the current one: without "x", a tile stored at x 2
// and moved to x 4 would be saved at x 2 again.
constexpr const char *kItemKeys[] = {"id",     "widget_type", "x",         "y",        "width",
                                     "height", "is_pinned",   "is_locked", "config"};
} // namespace

OperationsCenterLayoutItem::OperationsCenterLayoutItem(QString id, OperationsCenterWidgetType type, int x, int y,
                                                       int width, int height, bool isPinned, bool isLocked,
                                                       OperationsCenterWidgetConfig config)
    : id_(std::move(id)), type_(type), x_(x), y_(y), width_(width), height_(height), isPinned_(isPinned),
      isLocked_(isLocked), config_(std::move(config)) {}

OperationsCenterLayoutItem OperationsCenterLayoutItem::fromJson(const Json &object) {
    using namespace operations_center_json;
    const QString id = requiredText(jsonMember(object, "id"),
                                    QStringLiteral("Operations Center layout item field \"id\" is required."));
    const QString typeText = requiredText(
        jsonMember(object, "widget_type"),
        QStringLiteral("Operations Center layout item field \"widget_type\" is required."));
    const int x = readGridInteger(object, "x");
    const int y = readGridInteger(object, "y");
    const int width = readGridInteger(object, "width");
    const int height = readGridInteger(object, "height");
    // Row and column 0 are the first valid ones. The bottom row test further down relies on y not
    // being negative.
    if (x < 0 || y < 0) {
        throw OperationsCenterFormatException(QStringLiteral("Operations Center grid coordinates cannot be negative."));
    }
    if (width < 1 || height < 1) {
        throw OperationsCenterFormatException(QStringLiteral("Operations Center widget dimensions must be positive."));
    }
    // A row past the canvas's reach is refused as a number beyond int is.
    if (y >= maximumBottomRow) throw OperationsCenterFormatException(gridIntegerMessage("y"));
    // Subtracting keeps the test free of overflow, where y + height could pass the int range. y is
    // below maximumBottomRow here, so the difference is at least 1: at y 16,777,215 a height of 1
    // passes and a height of 2 is refused.
    if (height > maximumBottomRow - y) throw OperationsCenterFormatException(gridIntegerMessage("height"));
    const Json &config = jsonMember(object, "config");
    // Null is let through, so a tile without settings is still readable; an array, text or number
    // is refused.
    if (!config.is_null() && !config.is_object()) {
        throw OperationsCenterFormatException(QStringLiteral("Operations Center widget config must be an object."));
    }
    // The type is resolved only after the number and config checks, so a fault in those is
    // reported first.
    const auto type = operationsCenterWidgetTypeFromSerializedValue(typeText);
    const bool pinned = truthValue(jsonMember(object, "is_pinned"));
    const bool locked = truthValue(jsonMember(object, "is_locked"));
    OperationsCenterLayoutItem item(id, type, x, y, width, height, pinned, locked,
                                    OperationsCenterWidgetConfig::fromJson(config));
    // The whole object is copied and the known keys are taken out, which leaves the rest with
    // their values untouched: a tile with an extra "note" keeps just "note". Erasing a key that is
    // not there changes nothing.
    if (object.is_object()) {
        item.furtherKeys_ = object;
        for (const char *key : kItemKeys) item.furtherKeys_.erase(key);
    }
    return item;
}

Json OperationsCenterLayoutItem::toJson() const {
    Json json = Json::object();
    json["id"] = ss(id_);
    json["widget_type"] = ss(operationsCenterWidgetTypeWireValue(type_));
    json["x"] = x_;
    json["y"] = y_;
    json["width"] = width_;
    json["height"] = height_;
    json["is_pinned"] = isPinned_;
    json["is_locked"] = isLocked_;
    json["config"] = config_.toJson();
    // Cannot overwrite a field set above, because fromJson erased those keys and nothing else
    // fills furtherKeys_.
    for (auto it = furtherKeys_.begin(); it != furtherKeys_.end(); ++it) json[it.key()] = it.value();
    return json;
}

OperationsCenterLayoutItem OperationsCenterLayoutItem::withId(QString id) const {
    auto copy = *this;
    copy.id_ = std::move(id);
    return copy;
}

// Takes the position as given: the checks of fromJson do not run here, so a caller must keep the
// tile inside the grid. withSize works the same way.
OperationsCenterLayoutItem OperationsCenterLayoutItem::withPosition(int x, int y) const {
    auto copy = *this;
    copy.x_ = x;
    copy.y_ = y;
    return copy;
}

OperationsCenterLayoutItem OperationsCenterLayoutItem::withSize(int width, int height) const {
    auto copy = *this;
    copy.width_ = width;
    copy.height_ = height;
    return copy;
}

OperationsCenterLayoutItem OperationsCenterLayoutItem::withPinned(bool pinned) const {
    auto copy = *this;
    copy.isPinned_ = pinned;
    return copy;
}

OperationsCenterLayoutItem OperationsCenterLayoutItem::withLocked(bool locked) const {
    auto copy = *this;
    copy.isLocked_ = locked;
    return copy;
}

OperationsCenterLayoutItem OperationsCenterLayoutItem::withConfig(OperationsCenterWidgetConfig config) const {
    auto copy = *this;
    copy.config_ = std::move(config);
    return copy;
}

} // namespace tovran
