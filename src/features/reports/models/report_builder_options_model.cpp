/*
 * Reads the report builder's option catalog strictly and answers lookups on it. fromJson hands
 * each array to elements(), which runs one entry reader per object. A broken rule ends in
 * refuse(), whose exception leaves fromJson before the model is returned, so a caller gets a whole
 * catalog or none. The lookups are plain searches through the stored lists.
 */
#include "features/reports/models/report_builder_options_model.h"

#include "features/reports/models/reports_exception.h"

#include <algorithm>
#include <limits>

namespace tovran {

namespace {

// Being noreturn, it lets the readers use a value straight after its check, with no else branch.
[[noreturn]] void refuse(const QString &message) { throw ReportsFormatException(message); }

QString keyName(const char *key) { return QString::fromLatin1(key); }

// Demands a JSON string: the number 5 is refused here, though optionalText would turn it into
// text. The result is trimmed and never empty.
QString requiredText(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    if (!value.is_string()) refuse(QStringLiteral("Report Builder option \"%1\" is invalid.").arg(keyName(key)));
    const QString text = qs(value.get<std::string>()).trimmed();
    if (text.isEmpty()) refuse(QStringLiteral("Report Builder option \"%1\" is invalid.").arg(keyName(key)));
    return text;
}

// Null and blank text both come out as nullopt, so a unit of "  " is the same as no unit.
std::optional<QString> optionalText(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    if (value.is_null()) return std::nullopt;
    const QString text = jsonToText(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Nothing is converted: 1 and "true" are refused just as a missing flag is.
bool truthValue(const Json &object, const char *key, const QString &message) {
    const Json &value = jsonMember(object, key);
    if (!value.is_boolean()) refuse(message);
    return value.get<bool>();
}

bool isActive(const Json &object) {
    return truthValue(object, "is_active", QStringLiteral("Report Builder option \"is_active\" must be boolean."));
}

// A number's whole part, or a text holding a whole number; must be above zero.
qint64 positiveInteger(const Json &value) {
    // Stays empty for whatever cannot be read, so that the one check at the end refuses those
    // along with zero and negatives. 0.5 is cut to 0 and so refused as well.
    std::optional<qint64> number;
    if (value.is_number_float()) {
        number = truncatedInteger(value.get<double>());
    } else if (value.is_number_integer()) {
        // An unsigned value beyond the qint64 range would wrap to a negative number in
        // get<qint64>(), so 9223372036854775808 is left unread and refused.
        if (!value.is_number_unsigned() || value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
            number = value.get<qint64>();
    } else {
        bool ok = false;
        // " 42 " is read as 42; "4.5" fails the conversion and is refused.
        const qint64 parsed = jsonToText(value).trimmed().toLongLong(&ok, 10);
        if (ok) number = parsed;
    }
    if (!number || *number <= 0) refuse(QStringLiteral("Report Builder identifier is invalid."));
    return *number;
}

qint64 requiredId(const Json &object) {
    const Json &value = jsonMember(object, "id");
    // Null is caught first so that its message names the member; other bad ids get the general
    // message of positiveInteger.
    if (value.is_null()) refuse(QStringLiteral("Report Builder option \"id\" must be a positive integer."));
    return positiveInteger(value);
}

// Returns a reference into `object`, which must outlive its use. An empty array passes.
const Json &list(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    if (!value.is_array()) refuse(QStringLiteral("Report Builder option \"%1\" must be a list.").arg(keyName(key)));
    return value;
}

// The list's element type is whatever `read` returns, and the entries keep their order. Each entry
// is known to be an object before `read` sees it, so the entry readers need not check that
// themselves.
template <typename Read>
auto elements(const Json &object, const char *key, Read read) {
    using Element = decltype(read(std::declval<const Json &>()));
    const Json &entries = list(object, key);
    QList<Element> result;
    result.reserve(qsizetype(entries.size()));
    for (const Json &entry : entries) {
        if (!entry.is_object())
            refuse(QStringLiteral("Report Builder option \"%1\" contains an invalid item.").arg(keyName(key)));
        result << read(entry);
    }
    return result;
}

QStringList textList(const Json &object, const char *key) {
    QStringList texts;
    for (const Json &entry : list(object, key)) {
        // An entry that is not a string is turned into empty text, so one check refuses both it
        // and a blank one.
        const QString text = entry.is_string() ? qs(entry.get<std::string>()).trimmed() : QString();
        if (text.isEmpty())
            refuse(QStringLiteral("Report Builder option \"%1\" contains an invalid value.").arg(keyName(key)));
        texts << text;
    }
    return texts;
}

ReportBuilderKeyLabelOption keyLabel(const Json &entry) {
    ReportBuilderKeyLabelOption option;
    option.key = requiredText(entry, "key");
    option.label = requiredText(entry, "label");
    return option;
}

ReportBuilderQcStatusOption qcStatus(const Json &entry) {
    ReportBuilderQcStatusOption option;
    const Json &value = jsonMember(entry, "value");
    std::optional<qint64> number;
    // Negative integers are read exactly; unsigned ones and fractions go through double, so 1
    // stays 1. Unlike an id, the value may be zero or negative, but a number written as text is
    // refused.
    if (value.is_number_integer() && !value.is_number_unsigned()) number = value.get<qint64>();
    else if (value.is_number()) number = truncatedInteger(value.get<double>());
    if (!number) refuse(QStringLiteral("Report Builder QC status value is invalid."));
    option.value = *number;
    option.key = requiredText(entry, "key");
    option.label = requiredText(entry, "label");
    return option;
}

ReportBuilderStatisticOption statistic(const Json &entry) {
    // Only the flag's type matters here; its value is not kept.
    truthValue(entry, "is_default", QStringLiteral("Report Builder statistic default state is invalid."));
    // The binding needs ReportBuilderKeyLabelOption to have exactly these two members in this
    // order: a third stops it compiling, and a swap would exchange key and label.
    auto [key, label] = keyLabel(entry);
    return {std::move(key), std::move(label)};
}

ReportBuilderMetricOption readMetric(const Json &entry) {
    ReportBuilderMetricOption option;
    option.key = requiredText(entry, "key");
    option.label = requiredText(entry, "label");
    option.unit = optionalText(entry, "unit");
    // Checked but not kept: a metric without a data type refuses the catalog.
    requiredText(entry, "data_type");
    option.supportedStatistics = textList(entry, "supported_statistics");
    option.defaultStatistics = textList(entry, "default_statistics");
    option.statistics = elements(entry, "statistics", statistic);
    return option;
}

ReportBuilderBarangayOption readBarangay(const Json &entry) {
    ReportBuilderBarangayOption option;
    option.id = requiredId(entry);
    option.name = requiredText(entry, "name");
    // The flag must be a boolean, but its value is dropped: an inactive barangay stays in the
    // list, unmarked.
    isActive(entry);
    return option;
}

ReportBuilderWeatherStationOption weatherStation(const Json &entry) {
    ReportBuilderWeatherStationOption option;
    option.id = requiredId(entry);
    option.stationId = requiredText(entry, "station_id");
    option.stationName = requiredText(entry, "station_name");
    const Json &barangayId = jsonMember(entry, "barangay_id");
    // Null is allowed. An id that is given must be positive, so 0 refuses the catalog, yet the id
    // itself is not kept.
    if (!barangayId.is_null()) positiveInteger(barangayId);
    option.barangayName = optionalText(entry, "barangay_name");
    option.isActive = isActive(entry);
    return option;
}

} // namespace

// The mark is added for display only: an inactive "Dam Site" reads "Dam Site (Inactive /
// Historical)" while stationName stays as it was.
QString ReportBuilderWeatherStationOption::displayName() const {
    return isActive ? stationName : stationName + QStringLiteral(" (Inactive / Historical)");
}

// The order of the reads decides which message is thrown when several members are bad: with both
// "scopes" and "metrics" broken, it is the one for "scopes".
ReportBuilderOptionsModel ReportBuilderOptionsModel::fromJson(const Json &object) {
    // Checked though never kept: a catalog without them is not one this
    // client knows how to offer.
    requiredText(object, "timezone");
    requiredText(object, "units_system");
    ReportBuilderOptionsModel model;
    model.scopes = elements(object, "scopes", keyLabel);
    model.aggregations = elements(object, "aggregations", keyLabel);
    model.formats = elements(object, "formats", keyLabel);
    // Run for its checks alone; the list it builds is thrown away.
    elements(object, "sections", keyLabel);
    model.xlsxSheetGroupings = elements(object, "xlsx_sheet_groupings", keyLabel);
    model.qcStatuses = elements(object, "qc_statuses", qcStatus);
    model.metrics = elements(object, "metrics", readMetric);
    model.barangays = elements(object, "barangays", readBarangay);
    model.weatherStations = elements(object, "weather_stations", weatherStation);
    return model;
}

// The pointer leads into `metrics`, so it holds only while this model lives and that list is
// unchanged; it is null when no metric matches. Only the wanted key is normalized: " Rain_Total "
// finds a metric stored as "rain_total".
const ReportBuilderMetricOption *ReportBuilderOptionsModel::metric(const QString &key) const {
    const QString wanted = key.trimmed().toLower();
    const auto found = std::find_if(metrics.cbegin(), metrics.cend(),
                                    [&](const ReportBuilderMetricOption &option) { return option.key == wanted; });
    return found == metrics.cend() ? nullptr : &*found;
}

// Neither side is trimmed or lower-cased, unlike in metric(): "Citywide" does not match
// "citywide".
bool containsOptionKey(const QList<ReportBuilderKeyLabelOption> &options, const QString &key) {
    return std::any_of(options.cbegin(), options.cend(),
                       [&](const ReportBuilderKeyLabelOption &option) { return option.key == key; });
}

bool ReportBuilderOptionsModel::hasScope(const QString &key) const { return containsOptionKey(scopes, key); }

bool ReportBuilderOptionsModel::hasAggregation(const QString &key) const {
    return containsOptionKey(aggregations, key);
}

bool ReportBuilderOptionsModel::hasBarangay(qint64 id) const {
    return std::any_of(barangays.cbegin(), barangays.cend(),
                       [id](const ReportBuilderBarangayOption &option) { return option.id == id; });
}

// `id` is the numeric registry id, not the station code in stationId. Inactive stations count too.
bool ReportBuilderOptionsModel::hasWeatherStation(qint64 id) const {
    return std::any_of(weatherStations.cbegin(), weatherStations.cend(),
                       [id](const ReportBuilderWeatherStationOption &option) { return option.id == id; });
}

} // namespace tovran
