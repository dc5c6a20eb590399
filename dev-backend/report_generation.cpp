#include "report_generation.h"

#include "analytics_observations.h"
#include "weather_model.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace devbackend {
namespace {

constexpr qint64 kSlotSeconds = StationsState::observationMinutes * 60;

struct Accumulator {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    double sum = 0;
    qint64 count = 0;

    void add(double value) {
        min = std::min(min, value);
        max = std::max(max, value);
        sum += value;
        ++count;
    }
    std::optional<double> statistic(const ReportStatistic &statistic) const {
        if (count == 0) return std::nullopt;
        const QLatin1String key(statistic.key);
        if (key == QLatin1String("min")) return min;
        if (key == QLatin1String("max")) return max;
        if (key == QLatin1String("sum")) return sum;
        return sum / double(count);
    }
};

bool passesFilter(const ReportSpec &spec, const Observation &reading) {
    return std::find(spec.qcFilter.begin(), spec.qcFilter.end(), reading.qcStatus) != spec.qcFilter.end();
}

// City-time hours, days or months that cover the period, cut to it; in seconds since the epoch.
std::vector<std::pair<qint64, qint64>> periodBuckets(const ReportSpec &spec) {
    const qint64 from = spec.periodStart.toSecsSinceEpoch();
    const qint64 to = spec.periodEnd.toSecsSinceEpoch();
    std::vector<std::pair<qint64, qint64>> list;
    if (spec.aggregation == QLatin1String("monthly")) {
        const QDate firstDay = cityTime(spec.periodStart).date();
        QDate month(firstDay.year(), firstDay.month(), 1);
        for (qint64 start = cityMidnight(month).toSecsSinceEpoch(); start < to;) {
            month = month.addMonths(1);
            const qint64 end = cityMidnight(month).toSecsSinceEpoch();
            list.emplace_back(std::max(start, from), std::min(end, to));
            start = end;
        }
        return list;
    }
    const qint64 step = spec.aggregation == QLatin1String("daily") ? 86400 : 3600;
    const auto floorDiv = [](qint64 a, qint64 b) { return a / b - ((a % b) < 0 ? 1 : 0); };
    qint64 start = floorDiv(from + kCityUtcOffsetSeconds, step) * step - kCityUtcOffsetSeconds;
    for (; start < to; start += step) list.emplace_back(std::max(start, from), std::min(start + step, to));
    return list;
}

QDateTime utcAt(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

std::vector<ReportColumn> rowColumns(const ReportSpec &spec) {
    std::vector<ReportColumn> columns;
    for (const ReportMetricChoice &choice : spec.metrics) {
        if (spec.raw()) {
            columns.push_back({choice.metric, nullptr});
            continue;
        }
        for (const ReportStatistic *statistic : choice.statistics) columns.push_back({choice.metric, statistic});
    }
    return columns;
}

// Raw rows carry no statistics; their period summary uses each variable's usual ones.
std::vector<ReportColumn> summaryColumns(const ReportSpec &spec) {
    if (!spec.raw()) return rowColumns(spec);
    std::vector<ReportColumn> columns;
    for (const ReportMetricChoice &choice : spec.metrics)
        for (const char *key : choice.metric->defaults)
            if (const ReportStatistic *statistic = reportStatistic(QString::fromLatin1(key)))
                columns.push_back({choice.metric, statistic});
    return columns;
}

// The statistics of `columns` over the readings that pass the quality filter; how many passed.
int fillStatistics(const ReportSpec &spec, std::span<const Observation> readings,
                   const std::vector<ReportColumn> &columns, std::vector<std::optional<double>> &values) {
    std::vector<Accumulator> perMetric(spec.metrics.size());
    int passed = 0;
    for (const Observation &reading : readings) {
        if (!passesFilter(spec, reading)) continue;
        ++passed;
        for (size_t m = 0; m < spec.metrics.size(); ++m) perMetric[m].add(spec.metrics[m].metric->value(reading));
    }
    values.clear();
    values.reserve(columns.size());
    for (const ReportColumn &column : columns) {
        size_t m = 0;
        while (spec.metrics[m].metric != column.metric) ++m;
        const auto value = perMetric[m].statistic(*column.statistic);
        values.push_back(value ? std::optional(roundTo(*value, column.metric->decimals)) : std::nullopt);
    }
    return passed;
}

QString csvField(const QString &text) {
    static const QString special = QStringLiteral(",\"\r\n");
    bool quote = text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    for (const QChar c : text) quote = quote || special.contains(c);
    if (!quote) return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString isoCityText(const QDateTime &utc) {
    return cityTime(utc).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+08:00");
}

} // namespace

QString ReportSpec::fileName() const {
    return QStringLiteral("%1-%2.%3").arg(reportNumber, templateId, format);
}

QString ReportColumn::label() const {
    QString text = QString::fromUtf8(metric->label);
    if (statistic) text += QLatin1Char(' ') + QString::fromLatin1(statistic->label);
    if (metric->unit) text += QStringLiteral(" (%1)").arg(QString::fromUtf8(metric->unit));
    return text;
}

ReportTable computeReport(const ReportSpec &spec) {
    ReportTable table;
    table.columns = rowColumns(spec);
    table.summaryColumns = summaryColumns(spec);
    const qint64 from = spec.periodStart.toSecsSinceEpoch();
    const qint64 to = spec.periodEnd.toSecsSinceEpoch();
    const qint64 expected = to / kSlotSeconds - from / kSlotSeconds;
    const auto buckets = spec.raw() ? std::vector<std::pair<qint64, qint64>>() : periodBuckets(spec);
    const auto &stations = spec.network->stations;
    for (size_t s = 0; s < stations.size(); ++s) {
        const StationReadings &readings = stations[s].readings;
        const auto period = readings.between(spec.periodStart, spec.periodEnd);
        ReportStationSummary summary;
        summary.expected = expected;
        summary.readings = fillStatistics(spec, period, table.summaryColumns, summary.values);
        table.stations.push_back(std::move(summary));
        if (spec.raw()) {
            for (const Observation &reading : period) {
                if (!passesFilter(spec, reading)) continue;
                ReportRow row{int(s), reading.obsTimeUtc, reading.obsTimeUtc, 1, {}};
                row.values.reserve(table.columns.size());
                for (const ReportColumn &column : table.columns)
                    row.values.push_back(roundTo(column.metric->value(reading), column.metric->decimals));
                table.rows.push_back(std::move(row));
            }
            continue;
        }
        for (const auto &[start, end] : buckets) {
            ReportRow row{int(s), utcAt(start), utcAt(end), 0, {}};
            row.readings = fillStatistics(spec, readings.between(row.start, row.end), table.columns, row.values);
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

QString cityDateTimeText(const QDateTime &utc) { return cityTime(utc).toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

QString rowTimeLabel(const ReportSpec &spec, const QDateTime &moment) {
    const QDateTime local = cityTime(moment);
    if (spec.aggregation == QLatin1String("daily")) return local.toString(QStringLiteral("yyyy-MM-dd"));
    if (spec.aggregation == QLatin1String("monthly")) return local.toString(QStringLiteral("yyyy-MM"));
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString qcFilterLabel(const ReportSpec &spec) {
    QStringList labels;
    for (int value : spec.qcFilter)
        if (const ReportQcStatus *status = reportQcStatus(value)) labels << QString::fromLatin1(status->label);
    return labels.join(QStringLiteral(", "));
}

QString aggregationLabel(const ReportSpec &spec) {
    const ReportKeyLabel *option = findKey(reportAggregations(), spec.aggregation);
    return option ? QString::fromUtf8(option->label) : spec.aggregation;
}

QString numberText(double value, int decimals) { return QString::number(value, 'f', decimals); }

QByteArray writeReportCsv(const ReportSpec &spec, const ReportTable &table) {
    QStringList header{QStringLiteral("Station ID"), QStringLiteral("Station"), QStringLiteral("Barangay")};
    if (spec.raw()) header << QStringLiteral("Observed At");
    else header << QStringLiteral("Period Start") << QStringLiteral("Period End") << QStringLiteral("Readings");
    for (const ReportColumn &column : table.columns) header << column.label();
    QString text;
    text.reserve(int(table.rows.size()) * 96 + 512);
    const auto line = [&text](const QStringList &fields) {
        bool first = true;
        for (const QString &field : fields) {
            if (!first) text += QLatin1Char(',');
            text += csvField(field);
            first = false;
        }
        text += QStringLiteral("\r\n");
    };
    line(header);
    const auto &stations = spec.network->stations;
    std::vector<QStringList> stationFields;
    for (const StationAtMoment &station : stations)
        stationFields.push_back({station.station.stationId, station.station.stationName, station.barangayName.value_or(QString())});
    for (const ReportRow &row : table.rows) {
        QStringList fields = stationFields[size_t(row.station)];
        fields << isoCityText(row.start);
        if (!spec.raw()) fields << isoCityText(row.end) << QString::number(row.readings);
        for (size_t c = 0; c < row.values.size(); ++c)
            fields << (row.values[c] ? numberText(*row.values[c], table.columns[c].metric->decimals) : QString());
        line(fields);
    }
    return text.toUtf8();
}

ReportArtifact writeReportFile(const ReportSpec &spec, const ReportTable &table) {
    if (spec.format == QLatin1String("csv")) return {writeReportCsv(spec, table), QStringLiteral("text/csv")};
    if (spec.format == QLatin1String("xlsx"))
        return {writeReportXlsx(spec, table),
                QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")};
    return {writeReportPdf(spec, table), QStringLiteral("application/pdf")};
}

} // namespace devbackend
