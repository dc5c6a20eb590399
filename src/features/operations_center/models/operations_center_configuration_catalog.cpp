/*
 * Turns the backend's configuration JSON into typed option lists and builds the labels shown for
 * them. One list reader checks the shape of each list and hands its entries to a small reader per
 * option type. Those readers trim texts and throw a format exception when a required field is
 * empty or an id is not a positive integer. The catalog is filled in a local object, so a failure
 * leaves the caller with an exception and not with a partly read catalog.
 */
#include "features/operations_center/models/operations_center_configuration_catalog.h"

#include "core/json/lenient_json_reader.h"
#include "features/operations_center/models/operations_center_exception.h"

#include <algorithm>

namespace tovran {

namespace {

// Being noreturn, it ends the reader at the failed check, so the code after a check can rely on
// it, as barangayOption() does when it reads `*id`.
[[noreturn]] void formatFailure(const QString &message) { throw OperationsCenterFormatException(message); }

QString trimmedText(const Json &object, const char *key) { return lenient::trimmedTextOr(object, key, QString()); }

OperationsCenterValueOption valueOption(const Json &object) {
    OperationsCenterValueOption option{trimmedText(object, "value"), trimmedText(object, "label")};
    if (option.value.isEmpty() || option.label.isEmpty()) {
        formatFailure(QStringLiteral("Operations Center configuration value and label are required."));
    }
    return option;
}

OperationsCenterBarangayOption barangayOption(const Json &object) {
    const Json &idValue = jsonMember(object, "id");
    // A JSON integer as it stands; anything else by its text, so 3.0 is refused.
    const auto id = jsonToInteger(idValue.is_number_integer() ? idValue : Json(ss(jsonToText(idValue))));
    // Zero and negative ids are refused along with values that give no integer, so an id of 0
    // never stands for a real barangay in a catalog that was read.
    if (!id || *id <= 0) formatFailure(QStringLiteral("Operations Center barangay ID is invalid."));
    OperationsCenterBarangayOption option;
    option.id = *id;
    option.name = trimmedText(object, "name");
    if (option.name.isEmpty()) formatFailure(QStringLiteral("Operations Center barangay name is required."));
    // The code may be empty; displayLabel() then shows the name alone.
    option.code = trimmedText(object, "code");
    return option;
}

OperationsCenterStationOption stationOption(const Json &object) {
    OperationsCenterStationOption option;
    option.stationId = trimmedText(object, "station_id");
    if (option.stationId.isEmpty()) formatFailure(QStringLiteral("Operations Center station ID is required."));
    option.stationName = trimmedText(object, "station_name");
    option.neighborhood = trimmedText(object, "neighborhood");
    // Never fails, unlike the layout's truth values: anything not read as a yes
    // is inactive.
    option.isActive = lenient::truth(object, "is_active");
    return option;
}

// Reads one list in its given order with `read` called per entry. An empty list is accepted and
// duplicates are kept; a value that is not a list, or an entry that is not an object, throws with
// the key in the message.
template <typename Option, typename Read>
QList<Option> readList(const Json &catalog, const char *key, Read read) {
    const Json &list = jsonMember(catalog, key);
    if (!list.is_array()) {
        formatFailure(QStringLiteral("Operations Center configuration \"%1\" must be a list.").arg(QLatin1String(key)));
    }
    QList<Option> options;
    options.reserve(qsizetype(list.size()));
    for (const auto &entry : list) {
        if (!entry.is_object()) {
            formatFailure(QStringLiteral("Operations Center configuration \"%1\" contains an invalid entry.")
                              .arg(QLatin1String(key)));
        }
        options << read(entry);
    }
    return options;
}

} // namespace

QString OperationsCenterBarangayOption::displayLabel() const {
    const QString trimmedCode = code.trimmed();
    // Both texts go into one arg() call, so a name that itself contains "%2" is not filled in with
    // the code.
    return trimmedCode.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, trimmedCode);
}

QString OperationsCenterStationOption::displayLabel() const {
    const QString name = stationName.trimmed();
    return name.isEmpty() ? stationId : QStringLiteral("%1 \u2014 %2").arg(stationId, name);
}

QString OperationsCenterStationOption::detailLabel() const {
    // With a neighborhood of "Centro" the label is "Centro" or "Centro · Inactive"; a blank one
    // falls back to a text that still tells active from inactive.
    const QString place = neighborhood.trimmed();
    if (place.isEmpty()) return isActive ? QStringLiteral("Registered station") : QStringLiteral("Inactive station");
    return isActive ? place : place + QStringLiteral(" \u00B7 Inactive");
}

OperationsCenterConfigurationCatalog OperationsCenterConfigurationCatalog::fromJson(const Json &object) {
    OperationsCenterConfigurationCatalog catalog;
    // The lists are read in this order and the first failure ends the reading, so it decides which
    // message is reported when several lists are bad.
    catalog.stations_ = readList<OperationsCenterStationOption>(object, "stations", stationOption);
    catalog.barangays_ = readList<OperationsCenterBarangayOption>(object, "barangays", barangayOption);
    catalog.mapLayers_ = readList<OperationsCenterValueOption>(object, "map_layers", valueOption);
    catalog.alertTypes_ = readList<OperationsCenterValueOption>(object, "alert_types", valueOption);
    catalog.trendWindows_ = readList<OperationsCenterValueOption>(object, "trend_windows", valueOption);
    return catalog;
}

bool OperationsCenterConfigurationCatalog::offersTrendWindow(const QString &value) const {
    // The comparison is case-sensitive, so "6H" does not match an offered "6h"; callers bring the
    // case into line first. An empty list offers nothing.
    return std::any_of(trendWindows_.begin(), trendWindows_.end(),
                       [&](const OperationsCenterValueOption &option) { return option.value == value; });
}

} // namespace tovran
