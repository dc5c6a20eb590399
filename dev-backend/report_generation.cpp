/*
 * Turns the readings of a report job into a table of figures, and that table into the bytes of a
 * file. computeReport comes first: it fixes the columns, then adds for every station a summary of
 * the whole period and its rows, one per passing reading or one per time bucket. The digest and
 * the file writers then read the table without changing it. Values are found by position, so
 * row.values must stay in step with table.columns. Figures are rounded while the table is built,
 * so the CSV and the digest see the same numbers.
 */
#include "report_generation.h"

#include "analytics_observations.h"
#include "weather_model.h"

#include <QCryptographicHash>
#include <QDate>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstring>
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
        // Without readings min and max are still infinite and the mean would divide by zero, so an
        // empty accumulator answers none for every statistic, the sum included.
        if (count == 0) return std::nullopt;
        const QLatin1String key(statistic.key);
        if (key == QLatin1String("min")) return min;
        if (key == QLatin1String("max")) return max;
        if (key == QLatin1String("sum")) return sum;
        return sum / double(count);
    }
};

bool passesFilter(const ReportJob &job, const Observation &reading) {
    return std::find(job.qcFilter.begin(), job.qcFilter.end(), reading.qcStatus) != job.qcFilter.end();
}

// City-time hours, days or months that cover the period, cut to it; in seconds since the epoch.
std::vector<std::pair<qint64, qint64>> periodBuckets(const ReportJob &job) {
    const qint64 from = job.periodStart.toSecsSinceEpoch();
    const qint64 to = job.periodEnd.toSecsSinceEpoch();
    std::vector<std::pair<qint64, qint64>> list;
    if (job.aggregation == QLatin1String("monthly")) {
        // Month lengths vary, so the monthly walk goes by calendar: from the first of the month
        // holding the period's start, one cityMidnight to the next. A period from 10 January to 5
        // March gives 10 January to 1 February, all of February, and 1 to 5 March.
        const QDate firstDay = cityTime(job.periodStart).date();
        QDate month(firstDay.year(), firstDay.month(), 1);
        for (qint64 start = cityMidnight(month).toSecsSinceEpoch(); start < to;) {
            month = month.addMonths(1);
            const qint64 end = cityMidnight(month).toSecsSinceEpoch();
            list.emplace_back(std::max(start, from), std::min(end, to));
            start = end;
        }
        return list;
    }
    const qint64 step = job.aggregation == QLatin1String("daily") ? 86400 : 3600;
    // C++ division rounds toward zero; this rounds down, so moments before 1970 land in the right
    // bucket too: floorDiv(-1, 3600) is -1, not 0.
    const auto floorDiv = [](qint64 a, qint64 b) { return a / b - ((a % b) < 0 ? 1 : 0); };
    // The offset is added before rounding down and taken off again, so days break at city midnight
    // rather than at UTC midnight. A daily run starting at 10:00 city time finds that day's
    // midnight here, and the max below cuts the first bucket back to 10:00.
    qint64 start = floorDiv(from + kCityUtcOffsetSeconds, step) * step - kCityUtcOffsetSeconds;
    for (; start < to; start += step) list.emplace_back(std::max(start, from), std::min(start + step, to));
    return list;
}

QDateTime utcAt(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

std::vector<ReportColumn> rowColumns(const ReportJob &job) {
    std::vector<ReportColumn> columns;
    for (const ReportMetricChoice &choice : job.metrics) {
        if (job.raw()) {
            columns.push_back({choice.metric, nullptr});
            continue;
        }
        for (const ReportStatistic *statistic : choice.statistics) columns.push_back({choice.metric, statistic});
    }
    return columns;
}

// Raw rows carry no statistics; their period summary uses each variable's usual ones.
std::vector<ReportColumn> summaryColumns(const ReportJob &job) {
    if (!job.raw()) return rowColumns(job);
    std::vector<ReportColumn> columns;
    for (const ReportMetricChoice &choice : job.metrics)
        for (const char *key : choice.metric->defaults)
            if (const ReportStatistic *statistic = reportStatistic(QString::fromLatin1(key)))
                columns.push_back({choice.metric, statistic});
    return columns;
}

// The statistics of `columns` over the readings that pass the quality filter; how many passed.
int fillStatistics(const ReportJob &job, std::span<const Observation> readings,
                   const std::vector<ReportColumn> &columns, std::vector<std::optional<double>> &values) {
    std::vector<Accumulator> perMetric(job.metrics.size());
    int passed = 0;
    for (const Observation &reading : readings) {
        if (!passesFilter(job, reading)) continue;
        ++passed;
        for (size_t m = 0; m < job.metrics.size(); ++m) perMetric[m].add(job.metrics[m].metric->value(reading));
    }
    values.clear();
    values.reserve(columns.size());
    for (const ReportColumn &column : columns) {
        // The search has no end check: each column must name a variable of this job and carry a
        // statistic. computeReport keeps to this by not calling here with raw row columns.
        size_t m = 0;
        while (job.metrics[m].metric != column.metric) ++m;
        const auto value = perMetric[m].statistic(*column.statistic);
        values.push_back(value ? std::optional(roundTo(*value, column.metric->decimals)) : std::nullopt);
    }
    return passed;
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled.
QByteArray csvField(const QString &text) {
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n')) return bytes;
    // Inner quotes are doubled before the outer pair is added; the other way round the enclosing
    // quotes would be doubled too.
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

// A moment's city-time date and second of the day, without QDateTime's conversions.
struct CityCalendar {
    int year, month, day;
    qint64 second;

    explicit CityCalendar(qint64 secondsUtc) {
        const qint64 local = secondsUtc + kCityUtcOffsetSeconds;
        const qint64 days = local / 86400 - (local % 86400 < 0 ? 1 : 0);
        second = local - days * 86400;
        // Days since 1970-01-01 to the civil date (proleptic Gregorian).
        const qint64 z = days + 719468;
        // The shifted count makes years begin on 1 March, which puts the leap day last; it is
        // split into 400-year eras of 146097 days. For 2026-03-11, days is 20523 and z 739991: era
        // 5, doe 9506, yoe 26, doy 10, mp 0, hence day 11, month 3, year 2026.
        const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
        const qint64 doe = z - era * 146097;
        const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const qint64 mp = (5 * doy + 2) / 153;
        day = int(doy - (153 * mp + 2) / 5 + 1);
        month = int(mp < 10 ? mp + 3 : mp - 9);
        year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    }
};

// Fills exactly width characters with leading zeros and no terminator, so 7 at width 2 gives 07.
// Higher digits that do not fit are dropped, and value must not be negative.
void appendDigits(char *at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = char('0' + value % 10);
}

} // namespace

QString ReportJob::fileName() const {
    return QStringLiteral("%1-%2.%3").arg(reportNumber, templateId, format);
}

QString ReportColumn::label() const {
    QString text = QString::fromUtf8(metric->label);
    if (statistic) text += QLatin1Char(' ') + QString::fromLatin1(statistic->label);
    if (metric->unit) text += QStringLiteral(" (%1)").arg(QString::fromUtf8(metric->unit));
    return text;
}

ReportTable computeReport(const ReportJob &job) {
    ReportTable table;
    table.columns = rowColumns(job);
    table.summaryColumns = summaryColumns(job);
    const qint64 from = job.periodStart.toSecsSinceEpoch();
    const qint64 to = job.periodEnd.toSecsSinceEpoch();
    // Counts the slot marks after from, up to and including to, the same rule as for the readings:
    // from 600 to 1200 seconds with 300-second slots is 4 - 2 = 2 slots, at 900 and 1200.
    const qint64 expected = to / kSlotSeconds - from / kSlotSeconds;
    const auto buckets = job.raw() ? std::vector<std::pair<qint64, qint64>>() : periodBuckets(job);
    const auto &stations = job.network->stations;
    for (size_t s = 0; s < stations.size(); ++s) {
        const StationReadings &readings = stations[s].readings;
        const auto period = readings.between(job.periodStart, job.periodEnd);
        ReportStationSummary summary;
        summary.expected = expected;
        // The summary is worked out from the readings again, not from the bucket rows, since a
        // mean of hourly means would weigh sparse hours as much as full ones.
        summary.readings = fillStatistics(job, period, table.summaryColumns, summary.values);
        table.stations.push_back(std::move(summary));
        if (job.raw()) {
            for (const Observation &reading : period) {
                // A rejected reading leaves no raw row at all, while a bucket without passing
                // readings below still gives a row, with a count of 0 and empty values.
                if (!passesFilter(job, reading)) continue;
                const qint64 time = reading.obsTimeUtc.toSecsSinceEpoch();
                ReportRow row{int(s), time, time, 1, {}};
                row.values.reserve(table.columns.size());
                for (const ReportColumn &column : table.columns)
                    row.values.push_back(roundTo(column.metric->value(reading), column.metric->decimals));
                table.rows.push_back(std::move(row));
            }
            continue;
        }
        for (const auto &[start, end] : buckets) {
            ReportRow row{int(s), start, end, 0, {}};
            // Neighbouring buckets share an edge; with the start excluded and the end included, a
            // reading at 11:00 counts in the bucket from 10:00 to 11:00 alone.
            row.readings = fillStatistics(job, readings.between(utcAt(start), utcAt(end)), table.columns, row.values);
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

QString cityDateTimeText(const QDateTime &utc) { return cityTime(utc).toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

// Builds the text in pieces, date, separator, minutes, then seconds with the offset, each style
// taking the ones it needs. The longest, offset, fills 25 of the 32 characters.
void appendCityTime(QByteArray &out, qint64 secondsUtc, CityTimeStyle style) {
    const CityCalendar at(secondsUtc);
    const int year = at.year, month = at.month, day = at.day;
    const qint64 second = at.second;
    char text[32];
    int size = 0;
    if (style != CityTimeStyle::hourMinute) {
        appendDigits(text, year, 4);
        text[4] = '-';
        appendDigits(text + 5, month, 2);
        size = 7;
        if (style != CityTimeStyle::month) {
            text[7] = '-';
            appendDigits(text + 8, day, 2);
            size = 10;
        }
        if (style == CityTimeStyle::minute || style == CityTimeStyle::offset)
            text[size++] = style == CityTimeStyle::offset ? 'T' : ' ';
    }
    if (style == CityTimeStyle::minute || style == CityTimeStyle::offset || style == CityTimeStyle::hourMinute) {
        appendDigits(text + size, int(second / 3600), 2);
        text[size + 2] = ':';
        appendDigits(text + size + 3, int(second / 60 % 60), 2);
        size += 5;
    }
    if (style == CityTimeStyle::offset) {
        text[size] = ':';
        appendDigits(text + size + 1, int(second % 60), 2);
        // The offset is written as fixed text and must agree with kCityUtcOffsetSeconds, which
        // CityCalendar used to shift the time.
        memcpy(text + size + 3, "+08:00", 6);
        size += 9;
    }
    out.append(text, size);
}

void appendFixed(QByteArray &out, double value, int decimals) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    out.append(text, result.ptr - text);
}

int cityMonthKey(qint64 secondsUtc) {
    const CityCalendar at(secondsUtc);
    return at.year * 12 + at.month - 1;
}

CityTimeStyle rowTimeStyle(const ReportJob &job) {
    if (job.aggregation == QLatin1String("daily")) return CityTimeStyle::day;
    if (job.aggregation == QLatin1String("monthly")) return CityTimeStyle::month;
    return CityTimeStyle::hourMinute;
}

QByteArray reportSnapshotDigest(const ReportJob &job, const ReportTable &table) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const StationAtMoment &station : job.network->stations) hash.addData(station.station.stationId.toUtf8());
    for (const ReportRow &row : table.rows) {
        // Widening the int fields to qint64 leaves no padding bytes in the array, whose content
        // would otherwise be undefined and could change the digest.
        const qint64 head[] = {row.station, row.start, row.end, row.readings};
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(head), sizeof head));
        for (const auto &value : row.values) {
            // A gap is hashed as NaN, so it differs from a measured 0 and still takes up its place
            // among the values.
            const double figure = value ? *value : std::numeric_limits<double>::quiet_NaN();
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(&figure), sizeof figure));
        }
    }
    return hash.result();
}

QString qcFilterLabel(const ReportJob &job) {
    QStringList labels;
    for (int value : job.qcFilter)
        if (const ReportQcStatus *status = reportQcStatus(value)) labels << QString::fromLatin1(status->label);
    return labels.join(QStringLiteral(", "));
}

QString aggregationLabel(const ReportJob &job) {
    const ReportKeyLabel *option = findKey(reportAggregations(), job.aggregation);
    return option ? QString::fromUtf8(option->label) : job.aggregation;
}

QString numberText(double value, int decimals) { return QString::number(value, 'f', decimals); }

QByteArray writeReportCsv(const ReportJob &job, const ReportTable &table) {
    QStringList header{QStringLiteral("Station ID"), QStringLiteral("Station"), QStringLiteral("Barangay")};
    if (job.raw()) header << QStringLiteral("Observed At");
    else header << QStringLiteral("Period Start") << QStringLiteral("Period End") << QStringLiteral("Readings");
    for (const ReportColumn &column : table.columns) header << column.label();
    QByteArray out;
    out.reserve(qsizetype(table.rows.size()) * qsizetype(48 + 8 * table.columns.size()) + 1024);
    for (int i = 0; i < header.size(); ++i) out += (i ? "," : "") + csvField(header[i]);
    out += "\r\n";
    // Station fields are escaped once per station and end in a comma, since a month of five-minute
    // rows would repeat the same work thousands of times.
    std::vector<QByteArray> stationFields;
    for (const StationAtMoment &station : job.network->stations)
        stationFields.push_back(csvField(station.station.stationId) + ',' + csvField(station.station.stationName) + ',' +
                                csvField(station.barangayName.value_or(QString())) + ',');
    for (const ReportRow &row : table.rows) {
        out += stationFields[size_t(row.station)];
        appendCityTime(out, row.start, CityTimeStyle::offset);
        if (!job.raw()) {
            out += ',';
            appendCityTime(out, row.end, CityTimeStyle::offset);
            out += ',';
            out += QByteArray::number(row.readings);
        }
        for (size_t c = 0; c < row.values.size(); ++c) {
            out += ',';
            // A gap leaves the field empty between its commas, so the columns after it do not
            // shift and it cannot be read as 0.
            if (row.values[c]) appendFixed(out, *row.values[c], table.columns[c].metric->decimals);
        }
        out += "\r\n";
    }
    return out;
}

ReportArtifact writeReportFile(const ReportJob &job, const ReportTable &table) {
    if (job.format == QLatin1String("csv")) return {writeReportCsv(job, table), QStringLiteral("text/csv")};
    if (job.format == QLatin1String("xlsx"))
        return {writeReportXlsx(job, table),
                QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")};
    // Any format other than csv and xlsx is written as PDF, so a new one needs its branch before
    // this line.
    return {writeReportPdf(job, table), QStringLiteral("application/pdf")};
}

} // namespace devbackend
