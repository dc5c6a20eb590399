#pragma once

#include "network_snapshot.h"
#include "report_catalog.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace devbackend {

// One weather variable of a run with the statistics chosen for it (none for raw readings).
struct ReportMetricChoice {
    const ReportMetric *metric = nullptr;
    std::vector<const ReportStatistic *> statistics;
};

// Everything a run needs, taken on the server's thread; generation reads only this, on a worker.
struct ReportJob {
    QString reportNumber;
    QString title;
    QString templateId;
    QString scopeType;
    QString scopeLabel;
    QDateTime periodStart;  // UTC; a run covers the readings with start < time <= end
    QDateTime periodEnd;
    QString aggregation;
    std::vector<ReportMetricChoice> metrics;
    std::vector<int> qcFilter;
    QString format;
    QString sheetGrouping;  // "single" or "month", for workbooks
    QDateTime generatedAt;
    QString generatedBy;
    std::shared_ptr<const NetworkSnapshot> network;  // the stations covered, in report order

    bool raw() const { return aggregation == QLatin1String("raw"); }
    QString fileName() const;
};

// A value column: one statistic of one variable, or for raw rows the variable's reading.
struct ReportColumn {
    const ReportMetric *metric = nullptr;
    const ReportStatistic *statistic = nullptr;  // none for raw readings

    QString label() const;  // "Air Temperature Maximum (°C)", "Rainfall (mm)"
};

// One line of the observation tables: a reading (raw) or a city-time hour, day or month.
struct ReportRow {
    int station = 0;    // index into the job's stations
    qint64 start = 0;   // seconds since the epoch; the reading's time for raw rows
    qint64 end = 0;
    int readings = 0;   // readings that passed the quality filter; 0 is a gap
    std::vector<std::optional<double>> values;  // per column, none in a gap
};

struct ReportStationSummary {
    qint64 readings = 0;
    qint64 expected = 0;  // five-minute slots in the period
    std::vector<std::optional<double>> values;  // per summary column
};

struct ReportTable {
    std::vector<ReportColumn> columns;         // of the rows
    std::vector<ReportColumn> summaryColumns;  // of the whole period per station
    std::vector<ReportRow> rows;               // station by station, oldest first
    std::vector<ReportStationSummary> stations;
};

// The figures of a run, from the same readings and with the same rules as the analytics routes.
ReportTable computeReport(const ReportJob &job);

QString cityDateTimeText(const QDateTime &utc);  // "2026-03-11 16:40"

// Fast writers for the tens of thousands of cells of a month of readings (QString formatting and
// QDateTime conversions would cost more than the figures themselves). Both write what QString's
// and QDateTime's formatting would.
enum class CityTimeStyle {
    offset,      // "2026-03-11T16:40:00+08:00"
    minute,      // "2026-03-11 16:40"
    hourMinute,  // "16:40"
    day,         // "2026-03-11"
    month,       // "2026-03"
};
void appendCityTime(QByteArray &out, qint64 secondsUtc, CityTimeStyle style);
void appendFixed(QByteArray &out, double value, int decimals);
// The style of a row's time label: hours and readings under a day heading, days, months.
CityTimeStyle rowTimeStyle(const ReportJob &job);
// The city-time calendar month of a moment, as year * 12 + month - 1.
int cityMonthKey(qint64 secondsUtc);
// A digest of the figures themselves, the same whatever file they were written into.
QByteArray reportSnapshotDigest(const ReportJob &job, const ReportTable &table);
// The quality filter in words: "Passed, Not Checked".
QString qcFilterLabel(const ReportJob &job);
QString aggregationLabel(const ReportJob &job);
QString numberText(double value, int decimals);

struct ReportArtifact {
    QByteArray bytes;
    QString mimeType;
};
// The file of a run in its format. Throws std::runtime_error when the file cannot be written.
ReportArtifact writeReportFile(const ReportJob &job, const ReportTable &table);
QByteArray writeReportCsv(const ReportJob &job, const ReportTable &table);
QByteArray writeReportPdf(const ReportJob &job, const ReportTable &table);
QByteArray writeReportXlsx(const ReportJob &job, const ReportTable &table);

} // namespace devbackend
