/*
 * Reads single members of a report object through the lenient and Json helpers, turning what they
 * cannot read into the caller's fallback or an empty optional.
 */
#include "features/reports/models/report_json_rules.h"

#include "core/json/lenient_json_reader.h"
#include "core/utils/app_time_formatter.h"

namespace tovran::report_json {

QString text(const Json &object, const char *key, const QString &fallback) {
    return lenient::textOr(object, key, fallback);
}

std::optional<QString> optionalText(const Json &object, const char *key) {
    return lenient::trimmedText(object, key);
}

qint64 counter(const Json &object, const char *key, qint64 fallback) {
    // A real such as 2.5, or even 4.0, is no counter.
    return jsonToInteger(jsonMember(object, key)).value_or(fallback);
}

QStringList trimmedTextList(const Json &object, const char *key) { return lenient::textList(object, key); }

std::optional<QDateTime> dateTime(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    // A null value is answered here, before anything is turned into text for the date parser.
    if (value.is_null()) return std::nullopt;
    return AppTimeFormatter::parseApiDateTime(jsonToText(value));
}

} // namespace tovran::report_json
