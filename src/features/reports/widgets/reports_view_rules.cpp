/*
 * Turns plain values (permission flags, counts, keys, optional times) into the actions, labels and
 * summaries the reports screens show. The functions are free and touch no widget; the one thing
 * kept between calls is the constant tab list, so they may be called in any order and a caller
 * re-asks whenever its facts change. Times go through AppTimeFormatter, and the status and metric
 * labels share one word-capitalizing helper. Choices arrive as lower-case keys compared exactly,
 * and an unknown key falls through to a general text instead of failing.
 */
#include "features/reports/widgets/reports_view_rules.h"

#include "core/utils/app_time_formatter.h"
#include "shared/widgets/load_state.h"

#include <QLocale>

#include <algorithm>

namespace tovran {

namespace {

// Words split at blanks, empty ones dropped, each with its first character in capitals.
QString headline(const QString &text) {
    // Dropping empty parts is what makes word.at(0) below valid, since a doubled blank would
    // otherwise yield an empty word. Only first characters change, so capitals further inside a
    // word survive.
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words) word[0] = word.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

} // namespace

// The list is built on the first call and lives until the program ends, so callers may hold on to
// the reference.
const QList<ReportsTabDefinition> &reportsTabs() {
    static const QList<ReportsTabDefinition> tabs{
        {ReportsTab::templates, QStringLiteral("Templates"), QStringLiteral("description"), 132, 112,
         QStringLiteral("templates")},
        {ReportsTab::builder, QStringLiteral("Report Builder"), QStringLiteral("tune"), 154, 134,
         QStringLiteral("builder")},
        {ReportsTab::generatedReports, QStringLiteral("Generated Reports"), QStringLiteral("folder_copy"), 176, 156,
         QStringLiteral("generatedReports")},
    };
    return tabs;
}

QList<TemplateRowAction> templateRowActions(const TemplateRowFacts &facts, TemplateLibraryView view) {
    QList<TemplateRowAction> actions;
    // Returns before the view is looked at, so a system or unsaved template gets no actions even
    // when its permission flags are set.
    if (facts.isSystem || !facts.hasUuid) return actions;
    // Editing, cloning and changing visibility need a template that is neither archived nor in
    // Trash. An archived one that turns up in the active view can therefore still get archive and
    // trash, but not these three.
    const bool live = !facts.isArchived && !facts.inTrash;
    if (view == TemplateLibraryView::active) {
        if (live && facts.canEdit) actions << TemplateRowAction::edit;
        // Cloning depends on no permission flag, unlike its neighbours: a live template with all
        // flags false still offers clone in the active view.
        if (live) actions << TemplateRowAction::clone;
        if (live && facts.canTogglePublic) actions << TemplateRowAction::visibility;
    }
    if (view == TemplateLibraryView::active || view == TemplateLibraryView::archived) {
        // The same action value serves both views: on an archived template it stands for the way
        // back, so the caller has to read the direction from the template's state.
        if (!facts.inTrash && facts.canArchive) actions << TemplateRowAction::archive;
        if (!facts.inTrash && facts.canDelete) actions << TemplateRowAction::trash;
    }
    if (view == TemplateLibraryView::trash && facts.inTrash) actions << TemplateRowAction::restore;
    return actions;
}

QString formatLifecycleTimestamp(const QDateTime &time) {
    return AppTimeFormatter::format(time, QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" local time");
}

QStringList outputFormatTags(const QStringList &outputFormats) {
    QStringList tags;
    // mid() copes with lists shorter than three. The cut comes before the names are normalized, so
    // a repeated format takes up one of the three places.
    for (const QString &format : outputFormats.mid(0, 3)) {
        const QString key = format.trimmed().toLower();
        // "excel" and "xlsx" both end as XLSX; other names are just put in capitals.
        tags << (key == QLatin1String("excel") ? QStringLiteral("XLSX") : key.toUpper());
    }
    return tags;
}

// The order of the tests matters: being a system template outranks ownership, and an owner's
// public template still reads "Mine".
QString templateOwnershipTag(bool isSystem, bool isOwner, bool isPublic) {
    if (isSystem) return QStringLiteral("System");
    if (isOwner) return QStringLiteral("Mine");
    // Someone else's private template is listed only for an administrator:
    // it is not shared, and the badge must not say so beside its "Private" tag.
    return isPublic ? QStringLiteral("Shared") : QStringLiteral("Private");
}

QString metricLabel(const QString &metricKey) {
    QString spaced = metricKey;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    // uv_index passes through "uv index" and "Uv Index" before the loop makes it "UV Index". The
    // comparison takes whole words, so a longer word that merely contains "uv" is left as it is.
    QStringList words = headline(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An abbreviation reads in capitals: uv_index is "UV Index".
    for (QString &word : words)
        if (word.compare(QLatin1String("uv"), Qt::CaseInsensitive) == 0) word = word.toUpper();
    return words.join(QLatin1Char(' '));
}

QString templateOwnerForOverride(const std::optional<QString> &ownerName) {
    // A missing name and a blank one are treated alike, so the question never shows a gap where
    // the owner belongs.
    const QString owner = ownerName ? ownerName->trimmed() : QString();
    return owner.isEmpty() ? QStringLiteral("another operational user") : owner;
}

QString administrativeOverrideText(const QString &owner, const QString &verb) {
    // The parts are concatenated, not filled in with arg(), so a percent sign in an owner's name
    // stays literal. The verb must be in its base form to fit after "to".
    return QStringLiteral("This template belongs to ") + owner +
           QStringLiteral(". Continuing will request an administrative override to ") + verb +
           QStringLiteral(" this template. The server remains authoritative and will reject the operation if your "
                          "authenticated account does not have administrative authority.");
}

QString restoreTemplateText(const std::optional<QDateTime> &purgeAt) {
    const QString opening = QStringLiteral("This will restore the template from Trash to the active library. ");
    if (!purgeAt) return opening + QStringLiteral("The server did not provide a purge deadline.");
    return opening + QStringLiteral("The server currently reports a purge deadline of ") +
           formatLifecycleTimestamp(*purgeAt) + QStringLiteral(".");
}

std::optional<QString> listLeftOutText(qsizetype kept, qsizetype leftOut, const QString &entries) {
    if (leftOut == 0) return std::nullopt;
    // A fixed locale keeps the digit grouping the same on every machine: kept 5000 and leftOut 120
    // give "Only the first 5,000 templates are listed here; 120 more were left out."
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QString shown = QStringLiteral("Only the first %1 %2 are listed here").arg(locale.toString(kept), entries);
    if (leftOut < 0) return shown + QStringLiteral("; the server holds more that were left out.");
    return shown + QStringLiteral("; %1 more were left out.").arg(locale.toString(leftOut));
}

QString listCountText(qsizetype kept, qsizetype leftOut, bool loaded) {
    if (!loaded) return countText(std::nullopt);
    // A negative leftOut is a marker and must not reach the sum below, where -1 would turn 5000
    // into 4999. With a known remainder, 5000 and 120 give "5120", without digit grouping.
    if (leftOut < 0) return QString::number(kept) + QLatin1Char('+');
    return QString::number(kept + leftOut);
}

QString generatedReportStatusLabel(const QString &status) {
    QString spaced = status.trimmed();
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    return headline(spaced);
}

// The busy flags and progress labels follow this row, while enabling follows pageBusy. During a
// download in one row, that row reads "Saving..." and another ready row still reads "Download",
// both disabled. The caller must set pageBusy along with downloading or archiving, because it is
// not derived here.
GeneratedReportButtons generatedReportButtons(const GeneratedReportRowFacts &facts) {
    GeneratedReportButtons buttons;
    buttons.showsArchive = facts.canArchive;
    buttons.archiveEnabled = facts.canArchive && !facts.pageBusy;
    buttons.archiveBusy = facts.archiving;
    if (facts.archiving) {
        // isArchived must still hold the state from before the operation: flipping it while
        // archiving is set would swap the two progress texts.
        buttons.archiveLabel = facts.isArchived ? QStringLiteral("Restoring...") : QStringLiteral("Archiving...");
    } else {
        buttons.archiveLabel = facts.isArchived ? QStringLiteral("Restore") : QStringLiteral("Archive");
    }
    buttons.downloadBusy = facts.downloading;
    buttons.downloadEnabled = facts.downloadReady && !facts.pageBusy;
    if (facts.downloading) {
        buttons.downloadLabel = QStringLiteral("Saving...");
    } else {
        buttons.downloadLabel = facts.downloadReady ? QStringLiteral("Download") : QStringLiteral("Unavailable");
    }
    // Icon and tooltip depend on readiness alone, so they stay put while the row is saving.
    buttons.downloadIcon = facts.downloadReady ? QStringLiteral("download") : QStringLiteral("block");
    buttons.downloadToolTip = facts.downloadReady ? QStringLiteral("Download the verified immutable report artifact")
                                                  : QStringLiteral("The report artifact is not ready for download");
    return buttons;
}

QString builderPeriodText(const QDateTime &value) {
    return AppTimeFormatter::format(value, QStringLiteral("ddd, MMM d")) + QStringLiteral(" | ") +
           AppTimeFormatter::format(value, QStringLiteral("h:mm AP"));
}

QString builderScopeSubtitle(const QString &scope, const std::optional<QString> &barangayName, int stationCount) {
    if (scope == QLatin1String("barangay"))
        return barangayName ? *barangayName : QStringLiteral("Select one barangay");
    if (scope == QLatin1String("stations")) {
        return stationCount > 0 ? QString::number(stationCount) + QStringLiteral(" station(s) selected")
                                : QStringLiteral("Select one or more stations");
    }
    // Any scope other than the two above ends here, including an empty one.
    return QStringLiteral("All permitted city stations");
}

QString builderStationButtonText(int stationCount) {
    return stationCount > 0 ? QString::number(stationCount) + QStringLiteral(" Station(s) Selected")
                            : QStringLiteral("Choose Stations");
}

ReadinessLine readinessLine(const std::optional<QString> &runError, const std::optional<QString> &validationMessage) {
    // The error hides a validation message given with it. generateEnabled() looks only at that
    // message, so the button can be disabled for a reason this line does not show.
    if (runError) return {ReadinessLine::Kind::error, *runError};
    if (validationMessage) return {ReadinessLine::Kind::pending, *validationMessage};
    return {ReadinessLine::Kind::ready, QStringLiteral("Ready for final review and generation.")};
}

QString statisticsCardSummary(const QString &aggregation, int templateMetricCount) {
    // Raw wins over the count: a template with four metrics still reads "Not required for Raw".
    if (aggregation == QLatin1String("raw")) return QStringLiteral("Not required for Raw");
    return QString::number(templateMetricCount) + QStringLiteral(" variable(s) configured");
}

QString qualityCardSummary(int qcCount) { return QString::number(qcCount) + QStringLiteral(" QC state(s) included"); }

QString outputCardSummary(const QString &format, const QString &sheetGrouping) {
    if (format == QLatin1String("xlsx")) return QStringLiteral("XLSX | ") + sheetGrouping;
    return format.toUpper();
}

QString reviewDateTime(const QDateTime &value) {
    return AppTimeFormatter::format(value, QStringLiteral("yyyy-MM-dd HH:mm"));
}

QList<QPair<QString, QString>> reviewRows(const ReportRunRequestModel &request,
                                          const std::optional<QString> &templateTitle) {
    // Keeps the order it is given; an empty list gives an empty text.
    const auto joined = [](const QList<qint64> &values) {
        QStringList texts;
        for (qint64 value : values) texts << QString::number(value);
        return texts.join(QStringLiteral(", "));
    };
    QString scope = QStringLiteral("Citywide");
    if (request.scope == QLatin1String("barangay")) {
        scope = QStringLiteral("Barangay ID ") + (request.barangayId ? QString::number(*request.barangayId) : QString());
    } else if (request.scope == QLatin1String("stations")) {
        // Sorting a copy leaves the request untouched and makes the row independent of the order
        // of selection: 12, 3, 7 reads "3, 7, 12". The QC values below are not sorted.
        QList<qint64> ids = request.weatherStationIds;
        std::sort(ids.begin(), ids.end());
        scope = QStringLiteral("Selected stations: ") + joined(ids);
    }
    // The output row and the grouping test both use this one canonical value, so they cannot
    // disagree about the format.
    const QString output = request.canonicalFormat();
    QList<QPair<QString, QString>> rows{
        {QStringLiteral("Template"), templateTitle.value_or(request.templateId)},
        {QStringLiteral("Period"),
         reviewDateTime(request.periodStartAt) + QStringLiteral(" to ") + reviewDateTime(request.periodEndAt)},
        {QStringLiteral("Timezone"), QStringLiteral("Asia/Manila")},
        {QStringLiteral("Scope"), scope},
        {QStringLiteral("Resolution"), request.aggregation},
        {QStringLiteral("QC filter"), joined(request.qcValues)},
        {QStringLiteral("Output"), output.toUpper()},
    };
    // Seven rows are fixed; this one makes the total nine for XLSX, against eight otherwise, once
    // statistics is added last. A request without a grouping shows "month".
    if (output == QLatin1String("xlsx"))
        rows.append({QStringLiteral("XLSX grouping"), request.xlsxSheetGrouping.value_or(QStringLiteral("month"))});
    QString statistics = QStringLiteral("Not required");
    if (request.aggregation != QLatin1String("raw")) {
        QStringList parts;
        // Metrics appear under their raw keys, as in "rainfall_total: sum, max", joined by bars in
        // the container's order.
        for (const auto &[metric, keys] : request.statistics)
            parts << metric + QStringLiteral(": ") + keys.join(QStringLiteral(", "));
        statistics = parts.join(QStringLiteral(" | "));
    }
    rows.append({QStringLiteral("Statistics"), statistics});
    return rows;
}

} // namespace tovran
