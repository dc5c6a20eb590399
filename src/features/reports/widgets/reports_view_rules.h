#pragma once

#include "features/reports/models/report_run_request_model.h"

#include <QDateTime>
#include <QPair>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// What the reports screens decide apart from drawing: which tab, which
// actions a row offers, the labels and summaries they show. Kept here so the
// decisions are tested without pixels.

enum class ReportsTab { templates, builder, generatedReports };

struct ReportsTabDefinition {
    ReportsTab tab;
    QString label;
    QString icon;
    // The button's width in the full header and in the compact one.
    int width;
    int compactWidth;
    // "templates", "builder", "generatedReports": names the tab's controls.
    QString key;
};

// The three tabs, in the order the header shows them.
const QList<ReportsTabDefinition> &reportsTabs();

// Below this header width the tabs narrow and the page actions become icon buttons.
constexpr int reportsCompactHeaderWidth = 1000;
inline bool reportsHeaderIsCompact(int headerWidth) { return headerWidth < reportsCompactHeaderWidth; }

// The overview panel stands beside the library from this tab width on.
constexpr int reportsOverviewBesideWidth = 900;
inline bool reportsOverviewBeside(int tabWidth) { return tabWidth >= reportsOverviewBesideWidth; }

// The builder's steps and option cards stand two and three abreast from this
// width on, one under another below it.
constexpr int reportsBuilderAbreastWidth = 760;
inline bool reportsBuilderAbreast(int width) { return width >= reportsBuilderAbreastWidth; }

// Only the first load, before anything arrived, hides the tabs' bodies
// behind a progress circle; later loads keep what is shown.
inline bool reportsBodyShowsFirstLoad(bool loading, bool hasSummary, bool hasTemplates, bool hasReports) {
    return loading && !hasSummary && !hasTemplates && !hasReports;
}

// The banner shows an error that says something, unless the open tab's list
// already shows that failed load with its own retry: one failure, one retry.
inline bool reportsShowsErrorBanner(const std::optional<QString> &error, bool listShowsLoadFailure = false) {
    return error && !error->trimmed().isEmpty() && !listShowsLoadFailure;
}

// ---- Template library ----

enum class TemplateLibraryView { active, archived, trash };

enum class TemplateRowAction { edit, clone, visibility, archive, trash, restore };

// What a template row's actions depend on: its kind and lifecycle state, and
// the backend's permissions for the signed-in account.
struct TemplateRowFacts {
    bool isSystem = false;
    bool hasUuid = false;
    bool isArchived = false;
    bool inTrash = false;
    bool canEdit = false;
    bool canTogglePublic = false;
    bool canArchive = false;
    bool canDelete = false;
};

// The actions a row offers in a view, in the strip's order. System templates
// and custom ones never saved (no uuid) offer none: nothing could be sent.
QList<TemplateRowAction> templateRowActions(const TemplateRowFacts &facts, TemplateLibraryView view);

// "Archived 2026-07-01 00:00 local time" and the like: the time in local time.
QString formatLifecycleTimestamp(const QDateTime &time);

// The tags of a template's output formats: the first three, as PDF, XLSX, CSV.
QStringList outputFormatTags(const QStringList &outputFormats);

// "System", "Mine", or for someone else's template what its sharing allows
// the user: "Shared", or "Private" where only an administrator's authority
// shows it.
QString templateOwnershipTag(bool isSystem, bool isOwner, bool isPublic);

// A metric key as a chip reads it: rainfall_total gives "Rainfall Total",
// uv_index "UV Index".
QString metricLabel(const QString &metricKey);

// Who a template belongs to, as the override question names them.
QString templateOwnerForOverride(const std::optional<QString> &ownerName);

// The override question for a verb such as "archive".
QString administrativeOverrideText(const QString &owner, const QString &verb);

// The restore question: the purge deadline when the server gave one.
QString restoreTemplateText(const std::optional<QDateTime> &purgeAt);

// ---- Generated reports ----

// "ready_for_review" gives "Ready For Review"; a blank status gives "".
QString generatedReportStatusLabel(const QString &status);

// The sentence a list shows when its reply held more entries than a page
// keeps (`leftOut` more; -1: more, of a number not known), naming what it
// lists ("templates", "reports"); none when nothing was left out.
std::optional<QString> listLeftOutText(qsizetype kept, qsizetype leftOut, const QString &entries);

// How many entries the server holds of a list whose reply was cut to `kept`
// (`leftOut` more; -1: more, of a number not known, shown as "5000+"); "—"
// before anything loaded.
QString listCountText(qsizetype kept, qsizetype leftOut, bool loaded);

// The two buttons of a generated-report row.
struct GeneratedReportButtons {
    bool showsArchive = false;
    bool archiveEnabled = false;
    QString archiveLabel;
    bool archiveBusy = false;
    bool downloadEnabled = false;
    QString downloadLabel;
    QString downloadIcon;
    QString downloadToolTip;
    bool downloadBusy = false;
};

struct GeneratedReportRowFacts {
    bool isArchived = false;
    bool canArchive = false;
    bool downloadReady = false;
    // This row's download or archive runs.
    bool downloading = false;
    bool archiving = false;
    // A download or an archive runs for any row.
    bool pageBusy = false;
};

GeneratedReportButtons generatedReportButtons(const GeneratedReportRowFacts &facts);

// ---- Report builder ----

// "Sat, Mar 1 | 12:00 AM".
QString builderPeriodText(const QDateTime &value);

// The subtitle of the scope step.
QString builderScopeSubtitle(const QString &scope, const std::optional<QString> &barangayName, int stationCount);

// The label of the station button.
QString builderStationButtonText(int stationCount);

// ---- Execution panel ----

// The readiness line under the options: a run error first, then the first
// missing choice, else ready.
struct ReadinessLine {
    enum class Kind { error, pending, ready };
    Kind kind = Kind::ready;
    QString text;
};
ReadinessLine readinessLine(const std::optional<QString> &runError, const std::optional<QString> &validationMessage);

// A run error does not block another attempt; a missing choice and a running
// generation do.
inline bool generateEnabled(const std::optional<QString> &validationMessage, bool isGenerating) {
    return !validationMessage && !isGenerating;
}

QString statisticsCardSummary(const QString &aggregation, int templateMetricCount);
QString qualityCardSummary(int qcCount);
QString outputCardSummary(const QString &format, const QString &sheetGrouping);

// A date-time of the review: "2025-05-01 19:05".
QString reviewDateTime(const QDateTime &value);

// The rows of the final review, label and value, in order. `templateTitle`
// none names the template by its id.
QList<QPair<QString, QString>> reviewRows(const ReportRunRequestModel &request,
                                          const std::optional<QString> &templateTitle);

} // namespace tovran
