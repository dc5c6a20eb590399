/*
 * Turns one generated-report row of a reply into a model and works out the scope text shown for
 * it. fromJson copies members one by one, handing over the model's own defaults as fallbacks.
 * scope() later reads only the stored fields, so the choice between station, barangay and scope
 * key is made when the text is asked for.
 */
#include "features/reports/models/generated_report_model.h"

#include "core/json/lenient_json_reader.h"
#include "core/utils/app_time_formatter.h"
#include "features/reports/models/report_json_rules.h"

namespace tovran {

namespace {

// Takes pointers, so no optional is copied; each must be non-null. A blank candidate counts as
// absent: {" ", "ST-4"} gives "ST-4".
std::optional<QString> firstNonBlank(std::initializer_list<const std::optional<QString> *> candidates) {
    for (const auto *candidate : candidates) {
        if (*candidate && !(*candidate)->trimmed().isEmpty()) return (*candidate)->trimmed();
    }
    return std::nullopt;
}

// Only null gives nullopt. Blank text is kept as present, and scope() passes over it.
std::optional<QString> presentText(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    if (value.is_null()) return std::nullopt;
    return jsonToText(value);
}

} // namespace

// " Excel " becomes "xlsx". Only null falls back to "pdf": empty text stays empty and an unknown
// format passes through in lower case.
QString GeneratedReportModel::canonicalFormat(const Json &value) {
    if (value.is_null()) return QStringLiteral("pdf");
    const QString format = jsonToText(value).trimmed().toLower();
    return format == QLatin1String("excel") ? QStringLiteral("xlsx") : format;
}

QString GeneratedReportModel::headline(const QString &key) {
    QStringList words;
    for (const QString &word : QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '))) {
        // Doubled, leading or trailing separators leave empty pieces; skipping them makes
        // "flood__zone" read "Flood Zone".
        if (word.isEmpty()) continue;
        words << word.left(1).toUpper() + word.mid(1);
    }
    return words.join(QLatin1Char(' '));
}

QString GeneratedReportModel::scope() const {
    // A station outranks the scope key, even when that key is "citywide".
    if (const auto station = firstNonBlank({&stationName, &stationId})) return *station;
    if (barangayName && !barangayName->trimmed().isEmpty()) return barangayName->trimmed();
    const QString key = scopeKey.trimmed().toLower();
    if (key == QLatin1String("citywide")) return QStringLiteral("Citywide");
    if (key == QLatin1String("barangay")) return QStringLiteral("Barangay");
    if (key == QLatin1String("stations")) return QStringLiteral("Selected stations");
    if (key == QLatin1String("station")) return QStringLiteral("Station");
    return headline(scopeKey);
}

// A member newly read here must also be added to jsonMembers, or rows read from a list would
// arrive without it.
GeneratedReportModel GeneratedReportModel::fromJson(const Json &object) {
    GeneratedReportModel model;
    model.id = report_json::counter(object, "id", 0);
    model.reportNumber = report_json::text(object, "report_number", model.reportNumber);
    model.title = report_json::text(object, "title", model.title);
    const Json &scope = lenient::eitherOf(object, "scope_type", "scope");
    if (!scope.is_null()) model.scopeKey = jsonToText(scope);
    model.format = canonicalFormat(jsonMember(object, "format"));
    model.status = report_json::text(object, "status", model.status);
    model.isArchived = lenient::flag(object, "is_archived");
    model.downloadReady = lenient::flag(object, "download_ready");
    model.canArchive = lenient::flag(object, "can_archive");
    const Json &purgeAt = jsonMember(object, "purge_at");
    if (!purgeAt.is_null()) model.purgeAt = AppTimeFormatter::parseApiDateTime(jsonToText(purgeAt));

    const Json &barangay = jsonMember(object, "barangay");
    if (barangay.is_object()) model.barangayName = presentText(barangay, "name");
    const Json &weatherStation = jsonMember(object, "weather_station");
    // A "weather_station" that is not an object is passed over for "station". When neither is an
    // object, both station fields stay empty.
    const Json &station = weatherStation.is_object() ? weatherStation : jsonMember(object, "station");
    if (station.is_object()) {
        model.stationName = presentText(station, "station_name");
        model.stationId = presentText(station, "station_id");
    }
    return model;
}

} // namespace tovran
