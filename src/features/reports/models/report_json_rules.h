#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran::report_json {

// Tolerant readers of the report objects: none of them fails; a missing or
// mistyped value gives the fallback.

// The value's text as it stands (a number as its decimal text), untrimmed.
QString text(const Json &object, const char *key, const QString &fallback);
// The value's text trimmed; absent, null or blank gives none.
std::optional<QString> optionalText(const Json &object, const char *key);
// A JSON integer as it is, else the value's text parsed as a whole decimal
// number; a fraction, letters or an absent value give the fallback.
qint64 counter(const Json &object, const char *key, qint64 fallback);
// Each element's text, trimmed, blanks dropped; anything but a list is empty.
QStringList trimmedTextList(const Json &object, const char *key);
// A date-time, with or without time or zone; a zoned text is an instant,
// a plain one wall-clock time. Blank or unreadable gives none.
std::optional<QDateTime> dateTime(const Json &object, const char *key);

} // namespace tovran::report_json
