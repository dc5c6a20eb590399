/*
 * Turns the confirmed choices of one run into the request body. toJson settles the format and
 * sheet grouping first, since a refused grouping throws before any of the body is built. Keys are
 * trimmed and lowercased on the way out, so the struct itself may hold them as typed.
 */
#include "features/reports/models/report_run_request_model.h"

#include "features/reports/models/reports_exception.h"

namespace tovran {

namespace {

const QString single = QStringLiteral("single");
const QString month = QStringLiteral("month");

QString canonicalKey(const QString &key) { return key.trimmed().toLower(); }

} // namespace

QString ReportRunRequestModel::canonicalFormat() const {
    const QString key = canonicalKey(format);
    // "excel" is an alias: " Excel " gives "xlsx". Other keys pass through without a check.
    return key == QLatin1String("excel") ? QStringLiteral("xlsx") : key;
}

bool ReportRunRequestModel::acceptsSheetGrouping(const QString &key) {
    const QString grouping = canonicalKey(key);
    return grouping == single || grouping == month;
}

QString ReportRunRequestModel::fixedOffsetDateTime(const QDateTime &moment) {
    // The official period is Philippine time: the fields are written as the
    // user chose them, never converted through the machine's zone.
    const QDate date = moment.date();
    const QTime time = moment.time();
    // The offset is fixed text, so 19:05 is sent as 19:05+08:00 even when the QDateTime carries
    // another zone.
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d+08:00", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second());
}

Json ReportRunRequestModel::toJson() const {
    const QString formatKey = canonicalFormat();
    std::optional<QString> grouping;
    if (formatKey == QLatin1String("xlsx")) {
        // No grouping, or a blank one, becomes "month"; "Week" throws, naming "week".
        grouping = canonicalKey(xlsxSheetGrouping.value_or(QString()));
        if (grouping->isEmpty()) grouping = month;
        if (!acceptsSheetGrouping(*grouping))
            throw ReportsStateException(QStringLiteral("Unsupported XLSX sheet grouping: ") + *grouping);
    }

    Json body = Json::object();
    body["report_type"] = ss(templateId.trimmed());
    body["scope"] = ss(canonicalKey(scope));
    Json stations = Json::array();
    // Other scopes send an empty array, even when weatherStationIds still holds some.
    if (canonicalKey(scope) == QLatin1String("stations")) {
        for (const qint64 id : weatherStationIds) stations.push_back(id);
    }
    body["weather_station_ids"] = std::move(stations);
    body["aggregation"] = ss(canonicalKey(aggregation));
    Json statisticsByMetric = Json::object();
    for (const auto &[metric, keys] : statistics) {
        Json statisticKeys = Json::array();
        for (const QString &key : keys) statisticKeys.push_back(ss(canonicalKey(key)));
        // Metrics that differ only in case or outer spaces share one member, and the later list
        // replaces the earlier.
        statisticsByMetric[ss(canonicalKey(metric))] = std::move(statisticKeys);
    }
    body["statistics"] = std::move(statisticsByMetric);
    Json qc = Json::array();
    for (const qint64 value : qcValues) qc.push_back(value);
    body["qc_filter"] = std::move(qc);
    body["format"] = ss(formatKey);
    if (barangayId) body["barangay_id"] = *barangayId;
    body["period_start_at"] = ss(fixedOffsetDateTime(periodStartAt));
    body["period_end_at"] = ss(fixedOffsetDateTime(periodEndAt));
    if (grouping) body["xlsx"] = Json{{"sheet_grouping", ss(*grouping)}};
    return body;
}

} // namespace tovran
