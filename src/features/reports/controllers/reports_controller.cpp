/*
 * Keeps the report and template lists and their counters in step with the server. Template changes
 * run through two shared wrappers, which take the request as a function, send it and read back the
 * lists it may have altered; generated reports are archived and exported directly. A flag per kind
 * of work turns away a second call. A change that went through is returned as such even when
 * error_ tells of a failed refresh. The methods that set these flags test, after awaiting, whether
 * the controller is still there before they write to it.
 */
#include "features/reports/controllers/reports_controller.h"

#include "core/network/api_exception.h"
#include "core/network/first_failure.h"
#include "core/utils/report_file_saver.h"
#include "features/reports/models/reports_exception.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace tovran {

namespace {

const QString customTemplateRequired = QStringLiteral("This operation requires a saved custom report template.");

// The uuid of a saved custom template; lifecycle requests need one.
std::optional<QString> customTemplateUuid(const ReportTemplateModel &model) {
    const auto &governance = model.governance;
    if (governance.system || !governance.uuid) return std::nullopt;
    const QString uuid = governance.uuid->trimmed();
    if (uuid.isEmpty()) return std::nullopt;
    return uuid;
}

// Called inside the function given to a wrapper, so the throw is caught there and shown through
// error_ without the change being sent.
QString requireCustomTemplateUuid(const ReportTemplateModel &model) {
    const auto uuid = customTemplateUuid(model);
    if (!uuid) throw ReportsStateException(customTemplateRequired);
    return *uuid;
}

} // namespace

ReportsController::ReportsController(ReportsApiService *service, QObject *parent)
    : QObject(parent), service_(service ? service : new ReportsApiService) {
    service_->setParent(this);
}

ReportsController::~ReportsController() { dispose(); }

void ReportsController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // A change or download already sent finishes: leaving the page must not
    // turn it into a failure the server never had.
    service_->release();
}

void ReportsController::endTemplateAction() {
    if (!disposed_) service_->endCreateActions();
}

void ReportsController::notify() {
    if (!disposed_) emit changed();
}

QCoro::Task<void> ReportsController::loadReports() {
    if (loading_ || disposed_) co_return;
    QPointer<ReportsController> self(this);
    loading_ = true;
    error_.reset();
    notify();

    auto first = std::make_shared<FirstFailure>();
    // All four are in flight before any is awaited.
    auto summaryTask = settled(service_->fetchSummary(), first, &reportsFailureText);
    auto templatesTask = settled(service_->fetchTemplates(false), first, &reportsFailureText);
    auto recentTask = settled(service_->fetchRecentReports(false), first, &reportsFailureText);
    auto archivedTask = settled(service_->fetchArchivedReports(), first, &reportsFailureText);
    auto summary = co_await std::move(summaryTask);
    auto templates = co_await std::move(templatesTask);
    auto recent = co_await std::move(recentTask);
    auto archived = co_await std::move(archivedTask);
    if (!self || disposed_) co_return;

    // All or nothing: if one of the four reads fails, the lists and counters held before stay, so
    // old and new do not mix. No failure text means each result is present, hence the unchecked
    // dereferences.
    if (first->text) {
        error_ = first->text;
        // error_ is reset by the next action; loadFailure_ stays until a load succeeds in full.
        loadFailure_ = first->text;
    } else {
        summary_ = std::move(summary);
        leftOut_.templates = templates->leftOut;
        leftOut_.recentReports = recent->leftOut;
        leftOut_.archivedReports = archived->leftOut;
        templates_ = std::move(*templates);
        recentReports_ = std::move(*recent);
        archivedReports_ = std::move(*archived);
        loadFailure_.reset();
    }
    loading_ = false;
    notify();
}

// Throws on the first read that fails and stores nothing, so a caller has all three lists or none;
// storeTemplateLists() is the step that publishes them.
QCoro::Task<ReportsController::TemplateLists> ReportsController::fetchTemplateLifecycleCollections() {
    // One after another, as the lists may change between them: the last read wins.
    TemplateLists lists;
    auto activeTask = service_->fetchTemplates(false);
    lists.active = co_await std::move(activeTask);
    auto withArchivedTask = service_->fetchTemplates(true);
    const ReportList<ReportTemplateModel> withArchived = co_await std::move(withArchivedTask);
    // Of one active, one archived and one both archived and deleted template, the archived one
    // alone is kept.
    for (const auto &model : withArchived)
        if (model.governance.isArchived && !model.governance.deletedAt) lists.archived << model;
    // Appending copies the models and not leftOut, so it is carried over by hand; it speaks for
    // the whole read before the filter.
    lists.archived.leftOut = withArchived.leftOut;
    auto trashTask = service_->fetchTemplateTrash();
    lists.trash = co_await std::move(trashTask);
    co_return lists;
}

void ReportsController::storeTemplateLists(TemplateLists lists) {
    hasTemplateLifecycle_ = true;
    leftOut_.templates = lists.active.leftOut;
    leftOut_.archivedTemplates = lists.archived.leftOut;
    leftOut_.templateTrash = lists.trash.leftOut;
    templates_ = std::move(lists.active);
    archivedTemplates_ = std::move(lists.archived);
    templateTrash_ = std::move(lists.trash);
}

QCoro::Task<void> ReportsController::loadTemplateLifecycle() {
    if (loadingTemplateLifecycle_ || mutatingTemplate_ || disposed_) co_return;
    QPointer<ReportsController> self(this);
    loadingTemplateLifecycle_ = true;
    error_.reset();
    notify();

    std::optional<TemplateLists> lists;
    std::exception_ptr failure;
    try {
        auto task = fetchTemplateLifecycleCollections();
        lists = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // self comes first: once the controller is destroyed, reading disposed_ would be invalid. The
    // loading flag may stay set here, as a disposed controller accepts no further work.
    if (!self || disposed_) co_return;
    if (lists) {
        storeTemplateLists(std::move(*lists));
    } else {
        error_ = reportsFailureText(failure);
    }
    loadingTemplateLifecycle_ = false;
    notify();
}

// Reads the active templates and the counters again, together, so that the
// count of templates the server holds tells of the list shown; it throws the
// first failure (storing nothing), and touches nothing once the controller is
// gone.
QCoro::Task<void> ReportsController::reloadActiveTemplates() {
    QPointer<ReportsController> self(this);
    auto first = std::make_shared<FirstFailure>();
    auto activeTask = settled(service_->fetchTemplates(false), first, &reportsFailureText);
    auto summaryTask = settled(service_->fetchSummary(), first, &reportsFailureText);
    auto active = co_await std::move(activeTask);
    auto summary = co_await std::move(summaryTask);
    if (!self || disposed_) co_return;
    // What is left of the failure is its text, so it is wrapped anew for the callers. The return
    // above is quiet, so they must test for a vanished controller themselves.
    if (first->text) throw ApiException(*first->text);
    leftOut_.templates = active->leftOut;
    templates_ = std::move(*active);
    summary_ = std::move(summary);
}

// Sends one change, then reads the active templates and counters again. The saved template is
// returned even when that second read fails. mutatingTemplate_ is held until the read ends, so the
// next change starts from the refreshed list.
QCoro::Task<std::optional<ReportTemplateModel>> ReportsController::runTemplateMutation(
    std::function<QCoro::Task<ReportTemplateModel>()> call) {
    if (mutatingTemplate_ || disposed_) co_return std::nullopt;
    QPointer<ReportsController> self(this);
    mutatingTemplate_ = true;
    error_.reset();
    notify();

    std::optional<ReportTemplateModel> saved;
    std::exception_ptr failure;
    try {
        // call may wrap a coroutine lambda, whose captures live in the function object and not in
        // the task. As a by-value parameter it stays in this coroutine's frame, so the captures
        // outlive the await.
        auto task = call();
        saved = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return saved;

    if (saved) {
        try {
            auto reload = reloadActiveTemplates();
            co_await std::move(reload);
            if (!self || disposed_) co_return saved;
        } catch (...) {
            if (!self || disposed_) co_return saved;
            // The change went through: show it anyway, in the list as held.
            QList<ReportTemplateModel> active = templates_;
            // Replaced in place by id, else appended: with templates A and B held, a changed B
            // stays second and a new C comes third. The counters are left as they were.
            const auto same = std::find_if(active.begin(), active.end(),
                                           [&](const ReportTemplateModel &model) { return model.id == saved->id; });
            if (same != active.end()) {
                *same = *saved;
            } else {
                active << *saved;
            }
            templates_ = std::move(active);
            error_ = QStringLiteral("The template change was saved, but the template catalog could not be refreshed. ") +
                     reportsFailureText(std::current_exception());
        }
    } else if (isAnswerLost(failure)) {
        // It is unknown whether the server made the change, so the caller gets no template and the
        // text claims neither outcome.
        error_ = lostAnswerSentence(QStringLiteral("The template may have been saved"));
        // The list read again shows whether it was.
        try {
            auto reload = reloadActiveTemplates();
            co_await std::move(reload);
        } catch (...) {
        }
        if (!self || disposed_) co_return saved;
    } else {
        error_ = reportsFailureText(failure);
    }
    mutatingTemplate_ = false;
    notify();
    co_return saved;
}

// The counterpart of runTemplateMutation() for changes that move a template between the active,
// archived and trashed lists, so all three are read again. If that fails, the lists held stay as
// they are.
template <typename T>
QCoro::Task<std::optional<T>> ReportsController::runTemplateLifecycleMutation(std::function<QCoro::Task<T>()> call) {
    // loadTemplateLifecycle() refuses while this runs and this refuses while that runs, so neither
    // can overwrite the other's lists with an older answer.
    if (mutatingTemplate_ || loadingTemplateLifecycle_ || disposed_) co_return std::nullopt;
    QPointer<ReportsController> self(this);
    mutatingTemplate_ = true;
    error_.reset();
    notify();

    std::optional<T> result;
    std::exception_ptr failure;
    try {
        auto task = call();
        result = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || disposed_) co_return result;

    // Tests whether the optional holds a value and not the value itself, which matters where T is
    // bool.
    if (result) {
        try {
            auto refresh = fetchTemplateLifecycleCollections();
            auto lists = co_await std::move(refresh);
            if (!self || disposed_) co_return result;
            // The counters follow the lists they count.
            auto summaryTask = service_->fetchSummary();
            auto summary = co_await std::move(summaryTask);
            if (!self || disposed_) co_return result;
            // Stored after the summary has arrived too, so lists and counters change together or,
            // on a throw, not at all.
            storeTemplateLists(std::move(lists));
            summary_ = std::move(summary);
        } catch (...) {
            if (!self || disposed_) co_return result;
            error_ = QStringLiteral(
                         "The template lifecycle change was saved, but the template lists could not be refreshed. ") +
                     reportsFailureText(std::current_exception());
        }
    } else {
        error_ = reportsFailureText(failure);
    }
    mutatingTemplate_ = false;
    notify();
    co_return result;
}

// A new template has no uuid yet, so no check comes first and the service's task is passed
// straight on. The payload is captured by copy into the function the wrapper keeps.
QCoro::Task<std::optional<ReportTemplateModel>> ReportsController::createTemplate(ReportTemplateUpsertPayload payload) {
    return runTemplateMutation([this, payload]() { return service_->createTemplate(payload); });
}

QCoro::Task<std::optional<ReportTemplateModel>> ReportsController::updateTemplate(ReportTemplateModel templateModel,
                                                                                  ReportTemplateUpsertPayload payload) {
    // The lambda is a coroutine, so a missing uuid does not throw out of this call: the exception
    // is kept in the task and rises where the wrapper awaits it. The version sent is that of the
    // model the caller holds.
    return runTemplateMutation([this, templateModel, payload]() -> QCoro::Task<ReportTemplateModel> {
        const QString uuid = requireCustomTemplateUuid(templateModel);
        auto task = service_->updateTemplate(templateModel.governance.version, payload, uuid);
        co_return co_await std::move(task);
    });
}

QCoro::Task<std::optional<ReportTemplateModel>> ReportsController::cloneTemplate(ReportTemplateModel templateModel,
                                                                                 std::optional<QString> name) {
    // The source must be a saved custom template, so a system one ends in error_; unlike an
    // update, this sends no version.
    return runTemplateMutation([this, templateModel, name]() -> QCoro::Task<ReportTemplateModel> {
        const QString uuid = requireCustomTemplateUuid(templateModel);
        auto task = service_->cloneTemplate(name, uuid);
        co_return co_await std::move(task);
    });
}

QCoro::Task<std::optional<ReportTemplateModel>> ReportsController::setTemplateVisibility(
    ReportTemplateModel templateModel, bool isPublic) {
    return runTemplateMutation([this, templateModel, isPublic]() -> QCoro::Task<ReportTemplateModel> {
        const QString uuid = requireCustomTemplateUuid(templateModel);
        auto task = service_->setTemplateVisibility(templateModel.governance.version, isPublic, uuid);
        co_return co_await std::move(task);
    });
}

QCoro::Task<std::optional<ReportTemplateModel>> ReportsController::setTemplateArchived(
    ReportTemplateModel templateModel, bool archived, bool administrativeOverride) {
    return runTemplateLifecycleMutation<ReportTemplateModel>(
        [this, templateModel, archived, administrativeOverride]() -> QCoro::Task<ReportTemplateModel> {
            const QString uuid = requireCustomTemplateUuid(templateModel);
            auto task = service_->setTemplateArchived(administrativeOverride, templateModel.governance.version,
                                                      archived, uuid);
            co_return co_await std::move(task);
        });
}

QCoro::Task<std::optional<bool>> ReportsController::trashTemplate(ReportTemplateModel templateModel,
                                                                  bool administrativeOverride) {
    // The result is true or none, not false: the value of the service's answer is not used, so
    // true marks a request that did not throw.
    return runTemplateLifecycleMutation<bool>(
        [this, templateModel, administrativeOverride]() -> QCoro::Task<bool> {
            const QString uuid = requireCustomTemplateUuid(templateModel);
            auto task = service_->trashTemplate(administrativeOverride, templateModel.governance.version, uuid);
            co_await std::move(task);
            co_return true;
        });
}

QCoro::Task<std::optional<ReportTemplateModel>> ReportsController::restoreTemplate(ReportTemplateModel templateModel,
                                                                                   bool administrativeOverride) {
    // Restoring takes a template out of the trash, so the trash list has to be read again as well,
    // which the lifecycle wrapper does.
    return runTemplateLifecycleMutation<ReportTemplateModel>(
        [this, templateModel, administrativeOverride]() -> QCoro::Task<ReportTemplateModel> {
            const QString uuid = requireCustomTemplateUuid(templateModel);
            auto task = service_->restoreTemplate(administrativeOverride, templateModel.governance.version, uuid);
            co_return co_await std::move(task);
        });
}

QCoro::Task<bool> ReportsController::setGeneratedReportArchived(GeneratedReportModel report, bool archived) {
    if (archivingReport_ || disposed_) co_return false;
    QPointer<ReportsController> self(this);
    archivingReport_ = true;
    error_.reset();
    notify();

    // Flips as soon as the service has answered, so the one catch block can tell a failed change
    // from a failed refresh: false means nothing was confirmed, true that just the lists may be
    // out of date.
    bool changed = false;
    try {
        auto change = service_->setGeneratedReportArchived(archived, report.id);
        const GeneratedReportModel updated = co_await std::move(change);
        Q_UNUSED(updated);
        changed = true;
        if (!self || disposed_) co_return true;
        auto recentTask = service_->fetchRecentReports(false);
        auto recent = co_await std::move(recentTask);
        if (!self || disposed_) co_return true;
        auto archivedTask = service_->fetchArchivedReports();
        auto archived = co_await std::move(archivedTask);
        if (!self || disposed_) co_return true;
        // Stored after both reads, so a report does not vanish from one list without appearing in
        // the other.
        leftOut_.recentReports = recent.leftOut;
        leftOut_.archivedReports = archived.leftOut;
        recentReports_ = std::move(recent);
        archivedReports_ = std::move(archived);
    } catch (...) {
        if (!self || disposed_) co_return changed;
        // A change that went through is done, whatever became of the refresh:
        // reporting it as failed would invite archiving it again.
        error_ = changed ? generatedReportListNotRefreshed + QLatin1Char(' ') + reportsFailureText(std::current_exception())
                         : reportsFailureText(std::current_exception());
    }
    archivingReport_ = false;
    notify();
    co_return changed;
}

QCoro::Task<std::optional<QString>> ReportsController::exportReport(GeneratedReportModel report) {
    if (exporting_ || disposed_) co_return std::nullopt;
    QPointer<ReportsController> self(this);
    exporting_ = true;
    error_.reset();
    notify();

    std::optional<QString> path;
    try {
        auto exportTask = service_->exportReportData(report.id);
        const ReportExportModel exported = co_await std::move(exportTask);
        const QByteArray bytes = exported.bytes();
        // Thrown to reach the catch below, so that no empty file is saved and the reason appears
        // in error_.
        if (bytes.isEmpty()) throw ReportsStateException(QStringLiteral("The server returned an empty report artifact."));
        auto saving = ReportFileSaver::saveFile(bytes, exported.fileNameFor(report), exported.extensionFor(report));
        path = co_await std::move(saving);
    } catch (...) {
        if (!self || disposed_) co_return std::nullopt;
        error_ = reportsFailureText(std::current_exception());
    }
    // The file may already be written when the controller is disposed, so the path is still
    // returned, but no member is touched.
    if (!self || disposed_) co_return path;
    exporting_ = false;
    notify();
    co_return path;
}

} // namespace tovran
