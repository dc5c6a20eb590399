/*
 * Reads a barangay's id and name from JSON, taking the id as an integer or as decimal text.
 */
#include "features/admin/models/stations/barangay_option_model.h"

namespace tovran {

BarangayOptionModel BarangayOptionModel::fromJson(const Json &object) {
    BarangayOptionModel option;
    const Json &id = jsonMember(object, "id");
    if (id.is_number_integer()) {
        option.id = id.get<qint64>();
    } else {
        bool ok = false;
        const qint64 parsed = jsonToText(id).toLongLong(&ok, 10);
        // The text "12" gives 12, while "12.5" does not parse and gives 0.
        option.id = ok ? parsed : 0;
    }
    option.name = jsonToText(jsonMember(object, "name"));
    return option;
}

} // namespace tovran
