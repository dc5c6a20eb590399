/*
 * Turns the launch arguments of a window into JSON text and reads them back. Reading has two
 * layers: decode() answers none for text it can recognise as unusable, and tryDecode() around it
 * turns whatever else is thrown into none as well. Blank texts count as absent on both the reading
 * and the constructing side.
 */
#include "features/operations_center/models/operations_center_window_launch_arguments.h"

namespace tovran {

namespace {
std::optional<QString> trimmedOrNone(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

std::optional<OperationsCenterWindowLaunchArguments> decode(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    Json json;
    try {
        // An empty text has been turned away above, so a failure here means malformed JSON.
        json = parseJson(ss(trimmed));
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!json.is_object()) return std::nullopt;

    const auto kind = trimmedOrNone(jsonToText(jsonMember(json, "kind")));
    // The kind is the one required member; a missing source window or payload still gives
    // arguments.
    if (!kind) return std::nullopt;
    const auto sourceWindowId = trimmedOrNone(jsonToText(jsonMember(json, "source_window_id")));

    std::optional<OperationsCenterDetachedWidgetRequest> payload;
    const Json &payloadJson = jsonMember(json, "payload");
    // The payload is read for the detached tile kind alone. With another kind, such as the smoke
    // one, a payload in the text is ignored.
    if (*kind == OperationsCenterWindowLaunchArguments::detachedWidgetKind && payloadJson.is_object()) {
        // A payload that cannot be read still opens a tile window, which
        // then says so instead of falling back to the main application.
        try {
            payload = OperationsCenterDetachedWidgetRequest::fromJson(payloadJson);
        } catch (...) {
            payload.reset();
        }
    }
    return OperationsCenterWindowLaunchArguments(*kind, sourceWindowId, std::move(payload));
}
} // namespace

// Trims here too, so arguments built in code compare equal to the kind constants just as decoded
// ones do. A source window id of "  " becomes none.
OperationsCenterWindowLaunchArguments::OperationsCenterWindowLaunchArguments(
    QString kind, std::optional<QString> sourceWindowId, std::optional<OperationsCenterDetachedWidgetRequest> payload)
    : kind_(kind.trimmed()), sourceWindowId_(trimmedOrNone(sourceWindowId.value_or(QString()))),
      payload_(std::move(payload)) {}

OperationsCenterWindowLaunchArguments OperationsCenterWindowLaunchArguments::detachedWidget(
    OperationsCenterDetachedWidgetRequest request, std::optional<QString> sourceWindowId) {
    return OperationsCenterWindowLaunchArguments(detachedWidgetKind, std::move(sourceWindowId), std::move(request));
}

std::optional<OperationsCenterWindowLaunchArguments> OperationsCenterWindowLaunchArguments::tryDecode(
    const QString &text) {
    try {
        return decode(text);
    } catch (...) {
        return std::nullopt;
    }
}

QString OperationsCenterWindowLaunchArguments::encode() const {
    Json json = Json::object();
    json["kind"] = ss(kind_);
    // Absent parts are left out rather than written as null.
    if (sourceWindowId_) json["source_window_id"] = ss(*sourceWindowId_);
    if (payload_) json["payload"] = payload_->toJson();
    return jsonDump(json);
}

} // namespace tovran
