#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// Scopes, aggregations, formats and sheet groupings.
struct ReportBuilderKeyLabelOption {
    QString key;
    QString label;
};

struct ReportBuilderQcStatusOption {
    // The quality-control flag as stored with each observation.
    qint64 value = 0;
    QString key;
    QString label;
};

struct ReportBuilderStatisticOption {
    QString key;
    QString label;
};

struct ReportBuilderMetricOption {
    QString key;
    QString label;
    std::optional<QString> unit;
    QStringList supportedStatistics;
    QStringList defaultStatistics;
    // The choices shown to the user.
    QList<ReportBuilderStatisticOption> statistics;
};

struct ReportBuilderBarangayOption {
    qint64 id = 0;
    QString name;
};

struct ReportBuilderWeatherStationOption {
    // The registry's numeric id.
    qint64 id = 0;
    // The provider's station code.
    QString stationId;
    QString stationName;
    std::optional<QString> barangayName;
    bool isActive = true;

    QString displayName() const;
};

// The report builder's option catalog: everything it offers apart from the
// template, in the backend's order. Read strictly: one unreadable member
// refuses the whole catalog, so the builder never offers half a list.
class ReportBuilderOptionsModel {
public:
    QList<ReportBuilderKeyLabelOption> scopes;
    QList<ReportBuilderKeyLabelOption> aggregations;
    QList<ReportBuilderKeyLabelOption> formats;
    QList<ReportBuilderKeyLabelOption> xlsxSheetGroupings;
    QList<ReportBuilderQcStatusOption> qcStatuses;
    QList<ReportBuilderMetricOption> metrics;
    QList<ReportBuilderBarangayOption> barangays;
    QList<ReportBuilderWeatherStationOption> weatherStations;

    // Throws ReportsFormatException naming the first member that breaks a rule.
    static ReportBuilderOptionsModel fromJson(const Json &object);

    // The metric stored under `key` trimmed and lower-cased.
    const ReportBuilderMetricOption *metric(const QString &key) const;
    bool hasScope(const QString &key) const;
    bool hasAggregation(const QString &key) const;
    bool hasBarangay(qint64 id) const;
    bool hasWeatherStation(qint64 id) const;
};

// Whether a list of key/label options holds `key`, compared as stored.
bool containsOptionKey(const QList<ReportBuilderKeyLabelOption> &options, const QString &key);

} // namespace tovran
