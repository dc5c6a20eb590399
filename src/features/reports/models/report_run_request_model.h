#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// One run of one template, as the builder confirmed it. Built only after the
// run's choices passed validation.
struct ReportRunRequestModel {
    QString templateId;
    // Local wall-clock time.
    QDateTime periodStartAt;
    QDateTime periodEndAt;
    QString scope;
    // Only in the "barangay" scope.
    std::optional<qint64> barangayId;
    // Ascending.
    QList<qint64> weatherStationIds;
    QString aggregation;
    // Per metric, in template order; empty for the "raw" aggregation.
    QList<QPair<QString, QStringList>> statistics;
    // Ascending.
    QList<qint64> qcValues;
    QString format;
    // Only when the format is "xlsx".
    std::optional<QString> xlsxSheetGrouping;

    QString canonicalFormat() const;

    // The request body, its members in the order the server reads them.
    // Throws ReportsStateException for a sheet grouping the server refuses.
    Json toJson() const;

    // The groupings a workbook can be split by; the builder offers only these.
    static bool acceptsSheetGrouping(const QString &key);
    // "2025-05-01T19:05:00+08:00": the wall-clock fields as held, whatever the
    // machine's own zone.
    static QString fixedOffsetDateTime(const QDateTime &moment);
};

} // namespace tovran
