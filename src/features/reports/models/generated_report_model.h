#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace tovran {

// One immutable report artifact a run produced.
struct GeneratedReportModel {
    // The database id in the archive and export paths; 0 when unreadable.
    qint64 id = 0;
    QString reportNumber = QStringLiteral("RPT-UNKNOWN");
    QString title = QStringLiteral("Generated Report");
    QString scopeKey = QStringLiteral("citywide");
    // Trimmed and lower-case, "excel" as "xlsx".
    QString format = QStringLiteral("pdf");
    QString status = QStringLiteral("generated");
    bool isArchived = false;
    // The artifact can be exported.
    bool downloadReady = false;
    // The signed-in user may archive or restore it.
    bool canArchive = false;
    // Local time.
    std::optional<QDateTime> purgeAt;
    std::optional<QString> barangayName;
    std::optional<QString> stationName;
    std::optional<QString> stationId;

    // A row whose id could not be read names no report on the server: every
    // request for it would reach the wrong path, so it offers neither action.
    bool hasServerId() const { return id > 0; }
    bool archiveAvailable() const { return canArchive && hasServerId(); }
    bool downloadAvailable() const { return downloadReady && hasServerId(); }

    // The scope as the report list shows it: the station, else the barangay,
    // else the scope key's label.
    QString scope() const;

    static GeneratedReportModel fromJson(const Json &object);
    // Every member fromJson looks at: a list is read from its reply keeping
    // only these.
    static constexpr std::array<std::string_view, 14> jsonMembers{
        "id", "report_number", "title", "scope_type", "scope", "format", "status", "is_archived", "download_ready",
        "can_archive", "purge_at", "barangay", "weather_station", "station"};
    static QString canonicalFormat(const Json &value);
    friend bool operator==(const GeneratedReportModel &, const GeneratedReportModel &) = default;
    // flood_zone as "Flood Zone".
    static QString headline(const QString &key);
};

} // namespace tovran
