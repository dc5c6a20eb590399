#pragma once

#include "core/json/json.h"

#include <QString>

namespace tovran {

// A barangay a station can be assigned to. Read leniently: an unreadable id
// is 0 and the name is the value's text form.
struct BarangayOptionModel {
    qint64 id = 0;
    QString name;

    // Throws JsonFormatError when `object` is not an object.
    static BarangayOptionModel fromJson(const Json &object);
};

} // namespace tovran
