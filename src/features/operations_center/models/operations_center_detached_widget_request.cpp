/*
 * Carries one tile and its target display to and from JSON under the keys "item" and
 * "target_display". Reading checks the kind of both members first and then lets each type parse
 * its own object. Writing asks the same two types for their JSON, so a key renamed on one side
 * must be renamed on the other.
 */
#include "features/operations_center/models/operations_center_detached_widget_request.h"

#include "features/operations_center/models/operations_center_exception.h"

namespace tovran {

OperationsCenterDetachedWidgetRequest::OperationsCenterDetachedWidgetRequest(OperationsCenterLayoutItem item,
                                                                             WindowsDisplayInfo targetDisplay)
    : item_(std::move(item)), targetDisplay_(std::move(targetDisplay)) {}

OperationsCenterDetachedWidgetRequest OperationsCenterDetachedWidgetRequest::fromJson(const Json &object) {
    const Json &item = jsonMember(object, "item");
    if (!item.is_object()) {
        throw OperationsCenterFormatException(QStringLiteral("Detached Operations Center widget item is invalid."));
    }
    // Checked before the item is parsed, so a wrong display is reported even when the item's
    // contents would fail too.
    const Json &display = jsonMember(object, "target_display");
    if (!display.is_object()) {
        throw OperationsCenterFormatException(
            QStringLiteral("Detached Operations Center target display is invalid."));
    }
    return OperationsCenterDetachedWidgetRequest(OperationsCenterLayoutItem::fromJson(item),
                                                 WindowsDisplayInfo::fromJson(display));
}

Json OperationsCenterDetachedWidgetRequest::toJson() const {
    Json json = Json::object();
    json["item"] = item_.toJson();
    json["target_display"] = targetDisplay_.toJson();
    return json;
}

} // namespace tovran
