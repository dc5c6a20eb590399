/*
 * Builds the seeded template library, looks up templates and generated reports in memory, numbers
 * reports by city day, and turns both kinds into the JSON that clients receive. Lookups hand out
 * pointers into the store's vectors, so a purge or an added entry can invalidate them; purge
 * first, then look up. A report number is reserved when a run is accepted and stays taken until it
 * is released. The JSON writers take the caller as well as the entry, because the permission flags
 * depend on who asks.
 */
#include "report_store.h"

#include "analytics_observations.h"
#include "backend_state.h"
#include "report_catalog.h"

#include <QHttpServerRequest>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace devbackend {
namespace {

// Seeded templates keep their uuids from run to run, so a demo can be repeated step by step.
const QUuid kSeedNamespace(QStringLiteral("{6f1d3c1e-8a7b-4f0e-9d51-2b7c4e5a9f10}"));
// One shared creation time for all seeded templates: they tie when sorted by age, so a stable sort
// leaves them in seed file order.
const QDateTime kSeededAt(QDate(2026, 1, 5), QTime(1, 0), Qt::UTC);

// An unset QDateTime is invalid and becomes JSON null, so a client can tell "not archived" from a
// real time.
Json timeOrNull(const QDateTime &moment) {
    return moment.isValid() ? Json(toStd(StationsState::utcText(moment))) : Json(nullptr);
}

// Starts from an explicit array so that an empty list is written as [] and not as null.
Json texts(const QStringList &list) {
    Json out = Json::array();
    for (const QString &text : list) out.push_back(toStd(text));
    return out;
}

} // namespace

// Derived from archivedAt on each call, unlike a template's stored purgeAt. A report archived on
// 2026-03-01 is due on 2027-03-01; one that isn't archived gives an invalid time.
QDateTime GeneratedReport::purgeAt() const {
    return archived ? archivedAt.addDays(kArchivedReportDays) : QDateTime();
}

ReportStore ReportStore::seeded(const BackendState &state) {
    ReportStore store;
    const Json seed = readSeed(QStringLiteral("report_templates.json"));
    for (const Json &item : seed.value("system", Json::array())) {
        ReportTemplate system;
        system.id = textOf(item, "id");
        system.system = true;
        system.title = textOf(item, "title");
        system.subtitle = textOf(item, "subtitle");
        system.description = textOf(item, "description");
        system.category = textOf(item, "category");
        system.frequency = textOf(item, "frequency");
        system.recommendedUse = textOf(item, "recommended_use");
        system.priority = item.value("is_priority", false);
        system.metrics = textsOf(item, "metrics");
        system.isPublic = true;
        system.createdAt = system.updatedAt = kSeededAt;
        store.templates.push_back(std::move(system));
    }
    // Custom templates take their owner from the accounts in the state, so those must be loaded
    // before seeding. Their frequency keeps the struct's default, "On demand".
    for (const Json &item : seed.value("custom", Json::array())) {
        const auto owner = std::find_if(state.accounts.begin(), state.accounts.end(), [&](const Account &account) {
            return account.email == textOf(item, "owner_email");
        });
        // Without an owner nobody could edit the template, so an entry whose email matches no
        // account is left out.
        if (owner == state.accounts.end()) continue;
        ReportTemplate custom;
        // The version 5 uuid depends on the namespace and the title alone. Renaming a seeded
        // template therefore changes its uuid and id, and two equal titles would get the same
        // ones.
        const QUuid uuid = QUuid::createUuidV5(kSeedNamespace, textOf(item, "title"));
        custom.uuid = uuid.toString(QUuid::WithoutBraces);
        custom.id = QStringLiteral("custom_") + uuid.toString(QUuid::Id128);
        custom.title = textOf(item, "title");
        custom.description = textOf(item, "description");
        custom.category = textOf(item, "category");
        custom.metrics = textsOf(item, "metrics");
        custom.isPublic = item.value("is_public", false);
        custom.ownerId = owner->id;
        custom.ownerName = owner->name;
        custom.createdAt = custom.updatedAt = kSeededAt;
        store.templates.push_back(std::move(custom));
    }
    return store;
}

// An entry goes as soon as its purge time is reached, not only after it. Erasing shifts the later
// elements, so pointers into either vector don't survive this call.
void ReportStore::purge(const QDateTime &now) {
    std::erase_if(templates, [&](const ReportTemplate &t) { return t.inTrash() && t.purgeAt <= now; });
    std::erase_if(reports, [&](const GeneratedReport &r) { return r.archived && r.purgeAt() <= now; });
}

// Only the exact values "1" and "true" count; a missing parameter, "TRUE" or "yes" leaves archived
// entries out.
bool includeArchived(const QHttpServerRequest &request) {
    const QString value = request.query().queryItemValue(QStringLiteral("include_archived"));
    return value == QLatin1String("1") || value == QLatin1String("true");
}

bool isAdministrator(const Account &account) { return account.role == QLatin1String("tovran_admin"); }

// Looks at ownership and sharing only. Archived and trashed templates pass as well, so callers add
// their own lifecycle test.
bool ReportStore::visible(const ReportTemplate &report, const Account &account) const {
    return report.system || report.isPublic || report.ownerId == account.id || isAdministrator(account);
}

// System templates have no uuid and can't be reached here, which keeps them out of every change
// made through this lookup. A template the account may not see gives null just like an unknown
// uuid. Trashed ones are found, since restore needs them. The uuid is matched without regard to
// case, but must have hyphens and no braces.
ReportTemplate *ReportStore::customTemplate(const QString &uuid, const Account &account) {
    const QString key = uuid.trimmed();
    for (ReportTemplate &report : templates)
        if (report.uuid && report.uuid->compare(key, Qt::CaseInsensitive) == 0 && visible(report, account))
            return &report;
    return nullptr;
}

// Matches the id exactly, system templates included, and leaves out archived and trashed ones.
const ReportTemplate *ReportStore::activeTemplate(const QString &id, const Account &account) const {
    for (const ReportTemplate &report : templates)
        if (report.id == id && report.active() && visible(report, account)) return &report;
    return nullptr;
}

GeneratedReport *ReportStore::report(qint64 id) {
    for (GeneratedReport &report : reports)
        if (report.id == id) return &report;
    return nullptr;
}

// The day is the city's, not the UTC one: at 16:30 UTC on 10 March 2026 the city is at 00:30 on 11
// March, so the prefix is "RPT-20260311-".
QString ReportStore::nextReportNumber(const QDateTime &now) const {
    const QString day = cityTime(now).toString(QStringLiteral("yyyyMMdd"));
    const QString prefix = QStringLiteral("RPT-%1-").arg(day);
    // Takes the highest number in use rather than a count, so gaps don't produce a duplicate. With
    // 0002 stored and 0003 reserved the result is 0004. A suffix that isn't a number reads as 0.
    int sequence = 0;
    for (const GeneratedReport &report : reports)
        if (report.reportNumber.startsWith(prefix)) sequence = std::max(sequence, report.reportNumber.mid(prefix.size()).toInt());
    for (const QString &number : reservedReportNumbers)
        if (number.startsWith(prefix)) sequence = std::max(sequence, number.mid(prefix.size()).toInt());
    // Padded to at least four digits; after 9999 comes 10000, with no wrap.
    return prefix + QStringLiteral("%1").arg(sequence + 1, 4, 10, QLatin1Char('0'));
}

// Two overlapping runs get different numbers because the second call sees the first one's
// reservation. Release it only once the report is stored or the run has failed, or the number is
// free again in between.
QString ReportStore::reserveReportNumber(const QDateTime &now) {
    QString number = nextReportNumber(now);
    reservedReportNumbers << number;
    return number;
}

Json reportTemplateJson(const ReportTemplate &report, const Account &caller) {
    // A system template has no owner, so the flag is false for it whatever its ownerId holds.
    const bool owner = !report.system && report.ownerId == caller.id;
    // Administrators may archive or trash another user's template but not edit it. For someone
    // else's archived template an administrator gets can_edit false and can_archive true.
    const bool steward = !report.system && !report.inTrash() && (owner || isAdministrator(caller));
    const Json metrics = texts(report.metrics);
    Json aggregations = Json::array();
    for (const ReportKeyLabel &aggregation : reportAggregations()) aggregations.push_back(aggregation.key);
    return Json{{"id", toStd(report.id)},
                {"uuid", report.uuid ? Json(toStd(*report.uuid)) : Json(nullptr)},
                {"title", toStd(report.title)},
                {"subtitle", toStd(report.subtitle)},
                {"description", toStd(report.description)},
                {"category", toStd(report.category)},
                {"frequency", toStd(report.frequency)},
                {"output_formats", Json::array({"pdf", "xlsx", "csv"})},
                {"recommended_use", toStd(report.recommendedUse)},
                {"required_filters", Json::array({"period", "scope"})},
                {"included_sections", Json::array({"summary", "observations", "figures"})},
                {"is_priority", report.priority},
                {"supports_csv_import", false},
                {"source", report.system ? "system" : "custom"},
                {"is_system", report.system},
                {"dataset_kind", "weather_observation"},
                {"definition", {{"schema_version", 1}, {"metrics", metrics}}},
                {"default_metrics", metrics},
                {"supported_aggregations", aggregations},
                {"owner", report.system ? Json(nullptr)
                                        : Json{{"id", report.ownerId}, {"name", toStd(report.ownerName)}}},
                {"is_owner", owner},
                {"is_public", report.isPublic},
                {"is_archived", report.archived},
                {"archived_at", timeOrNull(report.archivedAt)},
                {"deleted_at", timeOrNull(report.deletedAt)},
                {"purge_at", timeOrNull(report.purgeAt)},
                {"version", report.version},
                {"can_edit", owner && report.active()},
                {"can_toggle_public", owner && report.active()},
                {"can_archive", steward},
                {"can_delete", steward},
                {"created_at", timeOrNull(report.createdAt)},
                {"updated_at", timeOrNull(report.updatedAt)}};
}

bool mayArchiveReport(const GeneratedReport &report, const Account &caller) {
    return isAdministrator(caller) || report.generatedById == caller.id;
}

// The offset is fixed text, so it is right only while cityTime gives UTC+8: 08:40 UTC becomes
// "16:40:00+08:00".
QString cityOffsetText(const QDateTime &utc) {
    return cityTime(utc).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+08:00");
}

// Optional parts become null instead of being dropped, so each report has the same keys. Period
// dates are taken in city time: a start at 16:00 UTC on 10 March gives date_from 11 March.
Json generatedReportJson(const GeneratedReport &report, const Account &caller) {
    Json barangay = report.barangay ? Json{{"id", report.barangay->first}, {"name", toStd(report.barangay->second)}}
                                    : Json(nullptr);
    Json station = report.station ? Json{{"id", report.station->id},
                                         {"station_id", toStd(report.station->stationId)},
                                         {"station_name", toStd(report.station->stationName)}}
                                  : Json(nullptr);
    return Json{{"id", report.id},
                {"report_number", toStd(report.reportNumber)},
                {"title", toStd(report.title)},
                {"report_type", toStd(report.reportType)},
                {"scope_type", toStd(report.scopeType)},
                {"scope", toStd(report.scopeType)},
                {"format", toStd(report.format)},
                {"status", "generated"},
                {"is_archived", report.archived},
                {"download_ready", !report.file.isEmpty()},
                {"can_archive", mayArchiveReport(report, caller)},
                {"purge_at", timeOrNull(report.purgeAt())},
                {"barangay", barangay},
                {"weather_station", station},
                {"generated_by", {{"id", report.generatedById}, {"name", toStd(report.generatedByName)}}},
                {"generated_at", toStd(StationsState::utcText(report.generatedAt))},
                {"date_from", toStd(cityTime(report.periodStart).date().toString(Qt::ISODate))},
                {"date_to", toStd(cityTime(report.periodEnd).date().toString(Qt::ISODate))},
                {"period_start_at", toStd(cityOffsetText(report.periodStart))},
                {"period_end_at", toStd(cityOffsetText(report.periodEnd))},
                {"file_size_bytes", qint64(report.file.size())},
                {"file_sha256", toStd(QString::fromLatin1(report.fileSha256.toHex()))},
                {"snapshot_sha256", toStd(QString::fromLatin1(report.snapshotSha256.toHex()))},
                {"is_public", false},
                {"immutable", true},
                {"archived_at", timeOrNull(report.archivedAt)},
                {"metadata", report.metadata}};
}

} // namespace devbackend
