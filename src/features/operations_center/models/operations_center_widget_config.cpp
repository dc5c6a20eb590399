/*
 * Splits a stored tile configuration into station, options and remaining keys, and joins them
 * again for saving. fromJson hands the whole object to the constructor, which removes the two
 * known keys from the remainder.
 */
#include "features/operations_center/models/operations_center_widget_config.h"

#include "features/operations_center/models/operations_center_exception.h"
#include "features/operations_center/models/operations_center_json_rules.h"

namespace tovran {

OperationsCenterWidgetConfig::OperationsCenterWidgetConfig(std::optional<QString> stationId, Json options,
                                                           Json furtherKeys)
    : options_(options.is_object() ? std::move(options) : Json::object()),
      furtherKeys_(furtherKeys.is_object() ? std::move(furtherKeys) : Json::object()) {
    // Erasing by key needs a JSON object, which the initialiser has ensured, and does nothing when
    // the key is absent.
    furtherKeys_.erase("station_id");
    furtherKeys_.erase("options");
    if (stationId) {
        const QString trimmed = stationId->trimmed();
        if (!trimmed.isEmpty()) stationId_ = trimmed;
    }
}

OperationsCenterWidgetConfig OperationsCenterWidgetConfig::fromJson(const Json &value) {
    if (!value.is_object()) return empty();
    const auto stationId = operations_center_json::optionalText(jsonMember(value, "station_id"));
    const Json &options = jsonMember(value, "options");
    // Null options become an empty object, but a list or text is refused here, before the
    // constructor could quietly replace it.
    if (!options.is_null() && !options.is_object()) {
        throw OperationsCenterFormatException(QStringLiteral("Operations Center widget options must be an object."));
    }
    return OperationsCenterWidgetConfig(stationId, options.is_object() ? options : Json::object(), value);
}

Json OperationsCenterWidgetConfig::toJson() const {
    Json json = Json::object();
    json["station_id"] = stationId_ ? Json(ss(*stationId_)) : Json(nullptr);
    json["options"] = options_;
    // The constructor removed "station_id" and "options" from these keys, so this loop cannot
    // overwrite the two values set above.
    for (auto it = furtherKeys_.begin(); it != furtherKeys_.end(); ++it) json[it.key()] = it.value();
    return json;
}

QStringList OperationsCenterWidgetConfig::optionKeys() const {
    QStringList keys;
    for (auto it = options_.begin(); it != options_.end(); ++it) keys << qs(it.key());
    return keys;
}

} // namespace tovran
