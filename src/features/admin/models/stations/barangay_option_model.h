#pragma once

#include "core/json/json.h"

#include <QString>

namespace tovran {

// A barangay that can be chosen for a record (a station, an incident).
struct BarangayOptionModel {
    qint64 id = 0;
    QString name;

    // Lenient: an unreadable id is 0, a missing name "".
    static BarangayOptionModel fromJson(const Json &object);
};

} // namespace tovran
