#pragma once

#include "features/reports/data/reports_api_service.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovran {

// Everything the Reports page shows apart from the builder: the counters,
// the three template lists (active, archived, Trash), the active and the
// archived generated reports, one busy flag per kind of operation and the
// last failure's text. Each kind of operation runs once at a time, and every
// change reads the lists it touched again (a template change the counters
// too, which count templates). Operations never throw.
class ReportsController : public QObject {
    Q_OBJECT
public:
    // Takes ownership of the service; creates one when none is given.
    explicit ReportsController(ReportsApiService *service = nullptr, QObject *parent = nullptr);
    ~ReportsController() override;

    bool isLoading() const { return loading_; }
    bool isExporting() const { return exporting_; }
    bool isArchivingReport() const { return archivingReport_; }
    bool isMutatingTemplate() const { return mutatingTemplate_; }
    bool isLoadingTemplateLifecycle() const { return loadingTemplateLifecycle_; }
    const std::optional<QString> &error() const { return error_; }
    // Whether the last page load failed (as opposed to a single action).
    const std::optional<QString> &loadFailure() const { return loadFailure_; }
    const std::optional<ReportSummaryModel> &summary() const { return summary_; }
    QList<ReportTemplateModel> templates() const { return templates_; }
    QList<ReportTemplateModel> archivedTemplates() const { return archivedTemplates_; }
    QList<ReportTemplateModel> templateTrash() const { return templateTrash_; }
    QList<GeneratedReportModel> recentReports() const { return recentReports_; }
    QList<GeneratedReportModel> archivedReports() const { return archivedReports_; }
    // How many entries each list's reply held beyond the ones a page keeps
    // (-1: more, of a number not known); the archived ones come from the
    // lists that include archived entries.
    struct LeftOut {
        qsizetype templates = 0;
        qsizetype archivedTemplates = 0;
        qsizetype templateTrash = 0;
        qsizetype recentReports = 0;
        qsizetype archivedReports = 0;
    };
    const LeftOut &leftOut() const { return leftOut_; }
    // Whether the archived and Trash template lists were ever read.
    bool hasTemplateLifecycle() const { return hasTemplateLifecycle_; }

    // The summary and the active and archived lists, all four requests together.
    QCoro::Task<void> loadReports();
    // The three template lists, one after another.
    QCoro::Task<void> loadTemplateLifecycle();

    QCoro::Task<std::optional<ReportTemplateModel>> createTemplate(ReportTemplateUpsertPayload payload);
    QCoro::Task<std::optional<ReportTemplateModel>> updateTemplate(ReportTemplateModel templateModel,
                                                                   ReportTemplateUpsertPayload payload);
    QCoro::Task<std::optional<ReportTemplateModel>> cloneTemplate(ReportTemplateModel templateModel,
                                                                  std::optional<QString> name);
    QCoro::Task<std::optional<ReportTemplateModel>> setTemplateVisibility(ReportTemplateModel templateModel,
                                                                          bool isPublic);
    QCoro::Task<std::optional<ReportTemplateModel>> setTemplateArchived(ReportTemplateModel templateModel,
                                                                        bool archived, bool administrativeOverride);
    // True when the template went to Trash.
    QCoro::Task<std::optional<bool>> trashTemplate(ReportTemplateModel templateModel, bool administrativeOverride);
    QCoro::Task<std::optional<ReportTemplateModel>> restoreTemplate(ReportTemplateModel templateModel,
                                                                    bool administrativeOverride);

    // True when the backend took the change. A change whose list refresh then
    // failed still counts as done; the error then says the lists are not current.
    QCoro::Task<bool> setGeneratedReportArchived(GeneratedReportModel report, bool archived);
    // The full path of the saved file, or none.
    QCoro::Task<std::optional<QString>> exportReport(GeneratedReportModel report);

    // The form of a create or clone closed (saved or given up): a later one
    // is a new action with an Idempotency-Key of its own, while a retry from
    // the same open form after a lost answer reuses the key.
    void endTemplateAction();

    void dispose();
    bool isDisposed() const { return disposed_; }

signals:
    void changed();

private:
    struct TemplateLists {
        ReportList<ReportTemplateModel> active;
        ReportList<ReportTemplateModel> archived;
        ReportList<ReportTemplateModel> trash;
    };

    void notify();
    QCoro::Task<TemplateLists> fetchTemplateLifecycleCollections();
    void storeTemplateLists(TemplateLists lists);
    QCoro::Task<void> reloadActiveTemplates();
    QCoro::Task<std::optional<ReportTemplateModel>> runTemplateMutation(
        std::function<QCoro::Task<ReportTemplateModel>()> call);
    template <typename T>
    QCoro::Task<std::optional<T>> runTemplateLifecycleMutation(std::function<QCoro::Task<T>()> call);

    ReportsApiService *service_;
    bool disposed_ = false;
    bool loading_ = false;
    bool exporting_ = false;
    bool archivingReport_ = false;
    bool mutatingTemplate_ = false;
    bool loadingTemplateLifecycle_ = false;
    QList<ReportTemplateModel> archivedTemplates_;
    QList<ReportTemplateModel> templateTrash_;
    std::optional<QString> error_;
    std::optional<QString> loadFailure_;
    std::optional<ReportSummaryModel> summary_;
    QList<ReportTemplateModel> templates_;
    QList<GeneratedReportModel> recentReports_;
    QList<GeneratedReportModel> archivedReports_;
    LeftOut leftOut_;
    bool hasTemplateLifecycle_ = false;
};

// The saved-but-not-current notice of a generated report's archive or restore.
inline const QString generatedReportListNotRefreshed = QStringLiteral("Saved, but the list could not be refreshed.");

} // namespace tovran
