/*
 * Turns one JSON entry into a barangay option, refusing anything but an object and putting 0 where
 * no integer id can be read.
 */
#include "core/services/barangay_option_model.h"

#include "core/json/strict_json_reader.h"

namespace tovran {

BarangayOptionModel BarangayOptionModel::fromJson(const Json &object) {
    if (!object.is_object()) throw JsonFormatError("A barangay entry must be an object.");
    BarangayOptionModel option;
    option.id = jsonToInteger(jsonMember(object, "id")).value_or(0);
    option.name = jsonToText(jsonMember(object, "name"));
    return option;
}

} // namespace tovran
