#pragma once

#include "backend_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QHttpServerRequest;

namespace devbackend {

struct Account;
class BackendState;

// A report definition: a system template (fixed, no uuid) or a custom one with an owner, sharing,
// an optimistic-concurrency version and a lifecycle (active, archived, Trash until its purge).
struct ReportTemplate {
    QString id;  // the key a run names as its "report_type"
    std::optional<QString> uuid;
    bool system = false;
    QString title;
    QString subtitle;
    QString description;
    QString category;
    QString frequency = QStringLiteral("On demand");
    QString recommendedUse;
    bool priority = false;
    QStringList metrics;
    qint64 ownerId = 0;
    QString ownerName;
    bool isPublic = false;
    bool archived = false;
    QDateTime archivedAt;
    QDateTime deletedAt;  // set while in Trash
    QDateTime purgeAt;
    qint64 version = 1;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool inTrash() const { return deletedAt.isValid(); }
    bool active() const { return !archived && !inTrash(); }
};

// One immutable artifact of a run.
struct GeneratedReport {
    qint64 id = 0;
    QString reportNumber;
    QString title;
    QString reportType;
    QString scopeType;
    std::optional<std::pair<qint64, QString>> barangay;
    struct Station {
        qint64 id;
        QString stationId;
        QString stationName;
    };
    std::optional<Station> station;  // when the run covered exactly one chosen station
    QString format;
    qint64 generatedById = 0;
    QString generatedByName;
    QDateTime generatedAt;
    QDateTime periodStart;
    QDateTime periodEnd;
    bool archived = false;
    QDateTime archivedAt;
    QByteArray file;
    QString fileName;
    QString mimeType;
    QByteArray fileSha256;
    QByteArray snapshotSha256;
    Json metadata;

    QDateTime purgeAt() const;  // a year after archiving
};

// Trashed templates stay recoverable this long; archived reports a year.
constexpr int kTemplateTrashDays = 30;
constexpr int kArchivedReportDays = 365;

struct ReportStore {
    std::vector<ReportTemplate> templates;
    std::vector<GeneratedReport> reports;
    qint64 nextReportId = 1;
    // Numbers of runs accepted and still being made: a run that overlaps one
    // of them must not take its number (nor, with it, its file name).
    QStringList reservedReportNumbers;

    // Seeded from ":/dev-backend/seed/report_templates.json": the system templates and the demo
    // users' own custom templates.
    static ReportStore seeded(const BackendState &state);

    // Drops what passed its purge time.
    void purge(const QDateTime &now);
    // The templates the account may see: system ones, its own, shared ones, and for administrators all.
    bool visible(const ReportTemplate &report, const Account &account) const;
    ReportTemplate *customTemplate(const QString &uuid, const Account &account);
    const ReportTemplate *activeTemplate(const QString &id, const Account &account) const;
    GeneratedReport *report(qint64 id);
    // "RPT-20260311-0003": the third report of that city day, counting the
    // runs still being made.
    QString nextReportNumber(const QDateTime &now) const;
    // Takes the next number for a run that was just accepted, until it is released.
    QString reserveReportNumber(const QDateTime &now);
    void releaseReportNumber(const QString &number) { reservedReportNumbers.removeOne(number); }
};

bool isAdministrator(const Account &account);
// Whether a list request asks for archived entries too ("include_archived=1").
bool includeArchived(const QHttpServerRequest &request);
Json reportTemplateJson(const ReportTemplate &report, const Account &caller);
Json generatedReportJson(const GeneratedReport &report, const Account &caller);
bool mayArchiveReport(const GeneratedReport &report, const Account &caller);
// "2026-03-11T16:40:00+08:00"
QString cityOffsetText(const QDateTime &utc);

} // namespace devbackend
