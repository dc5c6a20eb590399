#pragma once

#include "core/json/json.h"
#include "core/network/idempotency_key.h"
#include "features/reports/models/generated_report_model.h"
#include "features/reports/models/report_export_model.h"
#include "features/reports/models/report_run_request_model.h"
#include "features/reports/models/report_summary_model.h"
#include "features/reports/models/report_template_model.h"
#include "features/reports/models/report_template_upsert_payload.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <optional>

namespace tovran {

class AuthenticatedApiClient;

// A list as its reply gave it, at most the entries a page keeps, and how
// many more the reply held (-1: more, of a number not known). A list of the
// kept entries wherever a plain list is wanted.
template <typename Model>
struct ReportList : QList<Model> {
    ReportList() = default;
    ReportList(QList<Model> kept, qsizetype leftOut = 0) : QList<Model>(std::move(kept)), leftOut(leftOut) {}
    qsizetype leftOut = 0;
};

// The Reports page's gateway to "/admin/reports/": the summary, the governed
// template library, the generated reports, exports and new runs, over a
// client of its own. Every failure is an ApiException users may read, or a
// ReportsArgumentException for a call that could only reach the wrong record
// (sent nothing). Template changes carry the version the caller last saw, so
// the server refuses one made over someone else's change.
class ReportsApiService : public QObject {
    Q_OBJECT
public:
    explicit ReportsApiService(QObject *parent = nullptr);
    ~ReportsApiService() override;

    QCoro::Task<ReportSummaryModel> fetchSummary();
    QCoro::Task<ReportList<ReportTemplateModel>> fetchTemplates(bool includeArchived = false);
    QCoro::Task<ReportList<ReportTemplateModel>> fetchTemplateTrash();
    // Creates and clones sent again after a lost answer carry the same
    // "Idempotency-Key", so the server answers with what it already made.
    QCoro::Task<ReportTemplateModel> createTemplate(ReportTemplateUpsertPayload payload);
    QCoro::Task<ReportTemplateModel> updateTemplate(qint64 expectedVersion, ReportTemplateUpsertPayload payload,
                                                    QString templateUuid);
    QCoro::Task<void> trashTemplate(bool administrativeOverride, qint64 expectedVersion, QString templateUuid);
    QCoro::Task<ReportTemplateModel> setTemplateArchived(bool administrativeOverride, qint64 expectedVersion,
                                                         bool archived, QString templateUuid);
    QCoro::Task<ReportTemplateModel> setTemplateVisibility(qint64 expectedVersion, bool isPublic,
                                                           QString templateUuid);
    QCoro::Task<ReportTemplateModel> cloneTemplate(std::optional<QString> name, QString templateUuid);
    QCoro::Task<ReportTemplateModel> restoreTemplate(bool administrativeOverride, qint64 expectedVersion,
                                                     QString templateUuid);
    QCoro::Task<ReportList<GeneratedReportModel>> fetchRecentReports(bool includeArchived = false);
    // The archived reports among the recent reports with archived ones: the
    // list with archived reports read keeping only those, so that they are
    // all kept (and counted) however many active ones the list holds.
    QCoro::Task<ReportList<GeneratedReportModel>> fetchArchivedReports();
    QCoro::Task<GeneratedReportModel> setGeneratedReportArchived(bool archived, qint64 reportId);
    QCoro::Task<ReportExportModel> exportReportData(qint64 reportId);
    // A run sent again after a lost answer carries the same key: the server
    // then hands back the report it made instead of numbering a second one.
    QCoro::Task<GeneratedReportModel> generateReportRequest(ReportRunRequestModel request);

    // The reply readers, on their own for the bench and the tests; each
    // throws the ApiException its request would.
    static QList<ReportTemplateModel> readTemplatesReply(const Json &reply);
    static QList<GeneratedReportModel> readRecentReportsReply(const Json &reply);
    // The same, from the reply's bytes: rows are read without a whole
    // document where the reply allows, with the same outcome.
    static ReportList<ReportTemplateModel> readTemplatesBody(const ApiReplyBody &reply);
    static ReportList<GeneratedReportModel> readRecentReportsBody(const ApiReplyBody &reply);
    static ReportList<GeneratedReportModel> readArchivedReportsBody(const ApiReplyBody &reply);
    // An export reply read and its artifact decoded, with the same outcome
    // as reading the document and calling bytes(). The base64 text is
    // decoded where it lies in the reply's bytes, never copied, and the reply
    // is then let go (`reply` is emptied), so the peak stays under three
    // times the artifact.
    static ReportExportModel readExportBody(ApiReplyBody &reply);

    void dispose();
    bool isDisposed() const { return disposed_; }
    // What an owner that goes away calls in place of dispose(): a change,
    // run or download already sent is not aborted (the server may act on it
    // whatever the user does next) but finishes, unseen, and the service then
    // deletes itself. Reads still in flight end with it.
    void release();
    // The form of a create or clone closed: its next request is a new action.
    void endCreateActions();

private:
    // Held while a request that must not be aborted is in flight.
    class Sending {
    public:
        explicit Sending(ReportsApiService *service);
        ~Sending();
        Sending(const Sending &) = delete;
        Sending &operator=(const Sending &) = delete;

    private:
        QPointer<ReportsApiService> service_;
    };

    // POSTs a create under the key of its action (`keyContent`, or the body,
    // names what the action makes).
    QCoro::Task<Json> postCreating(IdempotencyKey ReportsApiService::*action, QUrl uri, Json body,
                                   Json keyContent = nullptr);

    AuthenticatedApiClient *client_;
    IdempotencyKey createKey_;
    IdempotencyKey cloneKey_;
    IdempotencyKey generateKey_;
    bool disposed_ = false;
    bool released_ = false;
    int sending_ = 0;
};

} // namespace tovran
