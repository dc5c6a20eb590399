/*
 * Turns the builder's choices and the run options held here into one request and sends it.
 * generate() reads the builder synchronously: buildRequest() lets synchronize() derive defaults
 * for the current template and aggregation, asks validationMessage() whether anything is missing,
 * and hands the finished request to send(), which awaits the service. While a run is out
 * isGenerating_ refuses another; a failure lands in error_. The setters change the options, clear
 * error_ and emit changed() through notify(), which falls silent after dispose().
 */
#include "features/reports/controllers/report_builder_run_controller.h"

#include "core/network/api_exception.h"
#include "features/reports/controllers/report_builder_controller.h"
#include "features/reports/models/reports_exception.h"

#include <QPointer>

#include <algorithm>

namespace tovran {

namespace {

const QString raw = QStringLiteral("raw");
const QString pdf = QStringLiteral("pdf");
const QString xlsx = QStringLiteral("xlsx");
const QString month = QStringLiteral("month");

// Folds the alias excel into xlsx after trimming and lowercasing, so Excel and xlsx compare equal.
QString canonicalFormatKey(const QString &key) {
    const QString format = key.trimmed().toLower();
    return format == QLatin1String("excel") ? xlsx : format;
}

// The defaults that the metric itself supports; else its first supported one.
QStringList defaultStatistics(const ReportBuilderMetricOption &metric) {
    // Keeps the order of the defaults and drops repeats: defaults max, max, sum with avg and max
    // supported give just max. A metric that supports nothing gets an empty list, which
    // validationMessage() refuses unless the aggregation is raw.
    QStringList defaults;
    for (const QString &key : metric.defaultStatistics) {
        if (metric.supportedStatistics.contains(key) && !defaults.contains(key)) defaults << key;
    }
    if (defaults.isEmpty() && !metric.supportedStatistics.isEmpty()) defaults << metric.supportedStatistics.first();
    return defaults;
}

// What a generation's failure leaves for the user.
QString generationFailureText(const std::exception_ptr &failure) {
    if (isAnswerLost(failure)) {
        return QStringLiteral("The connection dropped before the server answered. The report may have been "
                              "generated; check Generated Reports before generating it again.");
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ReportsException &refused) {
        return refused.message();
    } catch (...) {
        return failureDescription(failure);
    }
}

} // namespace

ReportBuilderRunController::ReportBuilderRunController(ReportsApiService *service, QObject *parent)
    : QObject(parent), service_(service ? service : new ReportsApiService) {
    service_->setParent(this);
}

ReportBuilderRunController::~ReportBuilderRunController() { dispose(); }

void ReportBuilderRunController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // A run already sent is made by the server whatever the user does next:
    // it finishes rather than being reported as failed.
    service_->release();
}

void ReportBuilderRunController::notify() {
    if (!disposed_) emit changed();
}

QStringList ReportBuilderRunController::statisticsFor(const QString &metric) const {
    for (const auto &[key, statistics] : statistics_) {
        if (key == metric) return statistics;
    }
    return {};
}

// Finds the metric's entry or appends an empty one, so writing through the result is enough to add
// a metric. The pointer leads into statistics_ and must be used before that list changes again.
QStringList *ReportBuilderRunController::statisticsSlot(const QString &metric) {
    for (auto &entry : statistics_) {
        if (entry.first == metric) return &entry.second;
    }
    statistics_.append({metric, QStringList()});
    return &statistics_.last().second;
}

QStringList ReportBuilderRunController::templateMetrics(const ReportBuilderController &builder) const {
    const auto chosen = builder.selectedTemplate();
    if (!chosen) return {};
    const auto &governance = chosen->governance;
    return governance.definitionMetrics.isEmpty() ? governance.defaultMetrics : governance.definitionMetrics;
}

// Template formats are canonicalised before the match, while catalog keys are compared as they
// stand: a template naming Excel and PDF against a catalog of pdf, csv, xlsx gives pdf, xlsx.
QList<ReportBuilderKeyLabelOption> ReportBuilderRunController::availableFormats(
    const ReportBuilderController &builder) const {
    if (!builder.options()) return {};
    const auto &catalog = builder.options()->formats;
    const auto chosen = builder.selectedTemplate();
    if (!chosen || chosen->outputFormats.isEmpty()) return catalog;
    QStringList produced;
    for (const QString &format : chosen->outputFormats) produced << canonicalFormatKey(format);
    QList<ReportBuilderKeyLabelOption> available;
    for (const auto &option : catalog) {
        if (produced.contains(option.key)) available << option;
    }
    return available.isEmpty() ? catalog : available;
}

QList<ReportBuilderKeyLabelOption> ReportBuilderRunController::availableSheetGroupings(
    const ReportBuilderController &builder) const {
    if (!builder.options()) return {};
    QList<ReportBuilderKeyLabelOption> available;
    for (const auto &option : builder.options()->xlsxSheetGroupings) {
        if (ReportRunRequestModel::acceptsSheetGrouping(option.key)) available << option;
    }
    return available;
}

// Without a catalog or a chosen template it returns before syncKey_ is stored, so the defaults are
// still derived once both are there. It emits no changed(), so a caller that shows the options
// must refresh them itself.
void ReportBuilderRunController::synchronize(const ReportBuilderController &builder) {
    const auto chosen = builder.selectedTemplate();
    if (!builder.options() || !chosen) return;
    const QString key = chosen->id + QLatin1Char('|') + builder.aggregation();
    if (syncKey_ == key) return;
    syncKey_ = key;
    const auto &catalog = *builder.options();

    statistics_.clear();
    if (builder.aggregation() != raw) {
        for (const QString &metric : templateMetrics(builder)) {
            const auto *option = catalog.metric(metric);
            // A metric the catalog does not know gets no entry, so validationMessage() asks for
            // its statistics instead of the run going out without them.
            if (!option) continue;
            *statisticsSlot(metric) = defaultStatistics(*option);
        }
    }
    // The QC filter is not tied to the template, so a choice survives the change; an empty one is
    // filled with the catalog's statuses.
    if (qcFilter_.isEmpty()) {
        for (const auto &status : catalog.qcStatuses) {
            if (!qcFilter_.contains(status.value)) qcFilter_ << status.value;
        }
    }
    const auto formats = availableFormats(builder);
    // A format still on offer is kept. Otherwise xlsx held while the template offers csv and pdf
    // becomes pdf, and with csv alone it becomes csv.
    if (!formats.isEmpty() && !containsOptionKey(formats, format_))
        format_ = containsOptionKey(formats, pdf) ? pdf : formats.first().key;
    const auto groupings = availableSheetGroupings(builder);
    if (!groupings.isEmpty() && !containsOptionKey(groupings, xlsxSheetGrouping_))
        xlsxSheetGrouping_ = containsOptionKey(groupings, month) ? month : groupings.first().key;
}

// Does not call synchronize() itself, so a caller that skips it may be told that statistics are
// missing although their defaults were just not derived yet.
std::optional<QString> ReportBuilderRunController::validationMessage(const ReportBuilderController &builder) const {
    if (!builder.options()) return QStringLiteral("Report Builder options are unavailable.");
    if (!builder.selectedTemplate()) return QStringLiteral("Select a report template.");
    if (!(builder.periodEndAt() > builder.periodStartAt()))
        return QStringLiteral("The report end date/time must be after its start.");
    if (builder.scope() == QLatin1String("barangay") && !builder.barangayId())
        return QStringLiteral("Select a barangay for the report.");
    if (builder.scope() == QLatin1String("stations") && builder.weatherStationIds().isEmpty())
        return QStringLiteral("Select at least one weather station.");
    const QStringList metrics = templateMetrics(builder);
    if (metrics.isEmpty()) return QStringLiteral("The selected template has no saved weather variables.");
    if (builder.aggregation() != raw) {
        for (const QString &metric : metrics) {
            if (statisticsFor(metric).isEmpty())
                return QStringLiteral("Select at least one statistic for %1.").arg(metric);
        }
    }
    if (qcFilter_.isEmpty()) return QStringLiteral("Select at least one QC status.");
    if (!containsOptionKey(availableFormats(builder), format_)) return QStringLiteral("Select a supported output format.");
    if (format_ == xlsx && !containsOptionKey(availableSheetGroupings(builder), xlsxSheetGrouping_))
        return QStringLiteral("Select a valid XLSX sheet grouping.");
    return std::nullopt;
}

// Synchronises before it validates, so a template changed a moment ago is judged with its own
// defaults. Passing validation is what makes dereferencing selectedTemplate() below valid.
ReportRunRequestModel ReportBuilderRunController::buildRequest(const ReportBuilderController &builder) {
    synchronize(builder);
    if (const auto message = validationMessage(builder)) throw ReportsStateException(*message);

    ReportRunRequestModel request;
    request.templateId = builder.selectedTemplate()->id;
    request.periodStartAt = builder.periodStartAt();
    request.periodEndAt = builder.periodEndAt();
    request.scope = builder.scope();
    request.barangayId = builder.barangayId();
    request.weatherStationIds = builder.weatherStationIds();
    // The copies are sorted, as are statistics and QC values below, so the order of clicks does
    // not alter the request: stations 7, 3 go out as 3, 7.
    std::sort(request.weatherStationIds.begin(), request.weatherStationIds.end());
    request.aggregation = builder.aggregation();
    if (builder.aggregation() != raw) {
        for (const QString &metric : templateMetrics(builder)) {
            QStringList keys = statisticsFor(metric);
            std::sort(keys.begin(), keys.end());
            request.statistics.append({metric, keys});
        }
    }
    request.qcValues = qcFilter_;
    std::sort(request.qcValues.begin(), request.qcValues.end());
    request.format = format_;
    if (format_ == xlsx) request.xlsxSheetGrouping = xlsxSheetGrouping_;
    return request;
}

namespace {

QCoro::Task<std::optional<GeneratedReportModel>> noReport() { co_return std::nullopt; }

} // namespace

// Not a coroutine: the builder is read here, before anything is awaited;
// the run that follows holds only its own request.
QCoro::Task<std::optional<GeneratedReportModel>> ReportBuilderRunController::generate(
    QPointer<const ReportBuilderController> builder) {
    if (disposed_ || isGenerating_ || !builder) return noReport();
    try {
        // buildRequest() runs before send() starts, so a refusal is caught here with isGenerating_
        // still false. Failures of the request itself are caught inside send().
        return send(buildRequest(*builder));
    } catch (const ReportsException &refused) {
        error_ = refused.message();
        notify();
        return noReport();
    }
}

QCoro::Task<std::optional<GeneratedReportModel>> ReportBuilderRunController::send(ReportRunRequestModel request) {
    // This and the shared callback live in the coroutine's frame, since the controller may be
    // destroyed during the await: self tells whether it was, and the callback can still be reached
    // then.
    QPointer<ReportBuilderRunController> self(this);
    const std::shared_ptr<FinishedUnseen> finishedUnseen = finishedUnseen_;
    isGenerating_ = true;
    error_.reset();
    notify();

    std::optional<GeneratedReportModel> report;
    std::exception_ptr failure;
    try {
        auto sending = service_->generateReportRequest(std::move(request));
        report = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    // self is tested first, because reading disposed_ of a destroyed controller would be invalid.
    // The callback is told of a failure too, with an empty report.
    if (!self || disposed_) {
        if (*finishedUnseen) (*finishedUnseen)(report);
        co_return report;
    }
    if (!report) error_ = generationFailureText(failure);
    // Cleared before notify(), so a listener may start the next run at once.
    isGenerating_ = false;
    notify();
    co_return report;
}

// Compares after canonicalising: Excel while xlsx is held changes nothing and keeps the current
// error. The key is not checked against the catalog here; validationMessage() does that.
void ReportBuilderRunController::setFormat(const QString &key) {
    const QString format = canonicalFormatKey(key);
    if (format == format_) return;
    format_ = format;
    error_.reset();
    notify();
}

void ReportBuilderRunController::setXlsxSheetGrouping(const QString &key) {
    const QString grouping = key.trimmed().toLower();
    if (grouping == xlsxSheetGrouping_) return;
    xlsxSheetGrouping_ = grouping;
    error_.reset();
    notify();
}

// Removing the last status leaves an empty filter, which blocks the run until one is added or
// synchronize() refills it for another template or aggregation.
void ReportBuilderRunController::toggleQcStatus(qint64 value) {
    if (!qcFilter_.removeOne(value)) qcFilter_.append(value);
    error_.reset();
    notify();
}

void ReportBuilderRunController::toggleStatistic(const QString &metric, const QString &key) {
    QStringList *keys = statisticsSlot(metric);
    if (!keys->removeOne(key)) keys->append(key);
    error_.reset();
    notify();
}

} // namespace tovran
