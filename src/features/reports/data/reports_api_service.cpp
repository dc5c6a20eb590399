#include "features/reports/data/reports_api_service.h"

#include "core/auth/authenticated_api_client.h"
#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_exception.h"
#include "core/network/reply_list_reader.h"
#include "core/network/reply_on_worker.h"
#include "features/reports/models/reports_exception.h"

#include <QPointer>

namespace tovran {

namespace {

const QueryParameters withArchived{{QStringLiteral("include_archived"), QStringLiteral("1")}};

QUrl listUri(const QString &path, bool includeArchived) {
    return includeArchived ? ApiConfig::apiUri(path, withArchived) : ApiConfig::apiUri(path);
}

QString checkedUuid(const QString &templateUuid) {
    const QString uuid = templateUuid.trimmed();
    if (uuid.isEmpty())
        throw ReportsArgumentException(QStringLiteral("Report template UUID is required."), QStringLiteral("templateUuid"));
    return uuid;
}

void checkVersion(qint64 expectedVersion) {
    if (expectedVersion < 1) {
        throw ReportsArgumentException(QStringLiteral("Report template version must be at least 1."),
                                       QStringLiteral("expectedVersion"));
    }
}

// A row whose id could not be read would address report 0 or a negative one.
void checkReportId(qint64 reportId) {
    if (reportId < 1) {
        throw ReportsArgumentException(QStringLiteral("The generated report could not be identified."),
                                       QStringLiteral("reportId"));
    }
}

const Json &requireObject(const Json &reply, const QString &sentence) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(sentence);
    return data;
}

ReportTemplateModel parseTemplate(const Json &reply, const QString &sentence) {
    const Json &data = requireObject(reply, sentence);
    try {
        return ReportTemplateModel::fromJson(data);
    } catch (const ApiException &) {
        throw;
    } catch (const std::exception &failure) {
        throw ApiException(sentence, std::nullopt, QString::fromUtf8(failure.what()));
    }
}

template <typename Model>
QList<Model> readList(const Json &reply, const QString &listSentence, const QString &entrySentence) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_array()) throw ApiException(listSentence);
    QList<Model> models;
    models.reserve(qsizetype(data.size()));
    for (const Json &entry : data) {
        if (!entry.is_object()) throw ApiException(entrySentence);
        models << Model::fromJson(entry);
    }
    return models;
}

QList<ReportTemplateModel> readTrashReply(const Json &reply) {
    const QString sentence = QStringLiteral("The report template trash response is invalid.");
    const Json &data = jsonMember(reply, "data");
    if (!data.is_array()) throw ApiException(sentence);
    try {
        QList<ReportTemplateModel> models;
        for (const Json &entry : data) {
            if (!entry.is_object()) throw ReportsFormatException(QStringLiteral("A report template entry is invalid."));
            models << ReportTemplateModel::fromJson(entry);
        }
        return models;
    } catch (const ApiException &) {
        throw;
    } catch (const std::exception &failure) {
        throw ApiException(sentence, std::nullopt, QString::fromUtf8(failure.what()));
    }
}

} // namespace

namespace {
// An export carries its whole artifact in base64: a month of five-minute
// observations for every station is a workbook of several megabytes.
constexpr qint64 maxReportReplyBytes = 48LL * 1024 * 1024;
} // namespace

ReportsApiService::ReportsApiService(QObject *parent) : QObject(parent), client_(new AuthenticatedApiClient(this)) {
    client_->client().setMaxReplyBytes(maxReportReplyBytes);
}

ReportsApiService::~ReportsApiService() { dispose(); }

void ReportsApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

void ReportsApiService::release() {
    if (sending_ == 0) {
        dispose();
        return;
    }
    released_ = true;
    // Outlives its owner until the last sent request has its answer.
    setParent(nullptr);
}

void ReportsApiService::endCreateActions() {
    createKey_.reset();
    cloneKey_.reset();
}

ReportsApiService::Sending::Sending(ReportsApiService *service) : service_(service) { ++service->sending_; }

ReportsApiService::Sending::~Sending() {
    if (!service_) return;
    if (--service_->sending_ == 0 && service_->released_) service_->deleteLater();
}

QList<ReportTemplateModel> ReportsApiService::readTemplatesReply(const Json &reply) {
    return readList<ReportTemplateModel>(reply, QStringLiteral("The report templates response is invalid."),
                                         QStringLiteral("A report template response item is invalid."));
}

QList<GeneratedReportModel> ReportsApiService::readRecentReportsReply(const Json &reply) {
    return readList<GeneratedReportModel>(reply, QStringLiteral("The recent reports response is invalid."),
                                          QStringLiteral("A generated report response item is invalid."));
}

namespace {

template <typename Model>
QList<Model> readListBody(const ApiReplyBody &reply, QList<Model> (*readDocument)(const Json &)) {
    if (const auto entries = readReplyListEntries(reply.body, reply.contentType, Model::jsonMembers, maxListEntriesKept)) {
        QList<Model> models;
        models.reserve(qsizetype(entries->size()));
        for (const Json &entry : *entries) models << Model::fromJson(entry);
        return models;
    }
    return readDocument(ApiClient::decodeReply(reply.body, reply.contentType, maxListEntriesKept));
}

} // namespace

QList<ReportTemplateModel> ReportsApiService::readTemplatesBody(const ApiReplyBody &reply) {
    return readListBody<ReportTemplateModel>(reply, &ReportsApiService::readTemplatesReply);
}

QList<GeneratedReportModel> ReportsApiService::readRecentReportsBody(const ApiReplyBody &reply) {
    return readListBody<GeneratedReportModel>(reply, &ReportsApiService::readRecentReportsReply);
}

QCoro::Task<ReportSummaryModel> ReportsApiService::fetchSummary() {
    auto request = client_->getJson(ApiConfig::apiUri(QStringLiteral("/admin/reports/summary")));
    const Json reply = co_await std::move(request);
    co_return ReportSummaryModel::fromJson(requireObject(reply, QStringLiteral("The reports summary response is invalid.")));
}

// The lists are read on a worker, as every list reply is: their length is the server's to choose.
QCoro::Task<QList<ReportTemplateModel>> ReportsApiService::fetchTemplates(bool includeArchived) {
    auto request = client_->getBody(listUri(QStringLiteral("/admin/reports/templates"), includeArchived));
    ApiReplyBody body = co_await std::move(request);
    auto reading = runOnWorker([body = std::move(body)] { return readTemplatesBody(body); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<ReportTemplateModel>> ReportsApiService::fetchTemplateTrash() {
    auto request = client_->getBody(ApiConfig::apiUri(QStringLiteral("/admin/reports/templates/trash")));
    ApiReplyBody body = co_await std::move(request);
    auto reading = readReplyOnWorker(std::move(body), &readTrashReply, maxListEntriesKept);
    co_return co_await std::move(reading);
}

QCoro::Task<Json> ReportsApiService::postCreating(IdempotencyKey ReportsApiService::*action, QUrl uri, Json body,
                                                  Json keyContent) {
    QPointer<ReportsApiService> self(this);
    const Sending sending(this);
    HttpHeaders headers = idempotencyHeader((this->*action).forRequest(keyContent.is_null() ? body : keyContent));
    auto request = client_->postJson(std::move(uri), std::move(body), std::move(headers));
    Json reply = co_await std::move(request);
    // Done: the next request is a new action with a key of its own.
    if (self) (self->*action).reset();
    co_return reply;
}

QCoro::Task<ReportTemplateModel> ReportsApiService::createTemplate(ReportTemplateUpsertPayload payload) {
    auto request = postCreating(&ReportsApiService::createKey_, ApiConfig::apiUri(QStringLiteral("/admin/reports/templates")),
                                payload.toCreateJson());
    const Json reply = co_await std::move(request);
    co_return parseTemplate(reply, QStringLiteral("The created report template response is invalid."));
}

QCoro::Task<ReportTemplateModel> ReportsApiService::updateTemplate(qint64 expectedVersion,
                                                                   ReportTemplateUpsertPayload payload,
                                                                   QString templateUuid) {
    const QString uuid = checkedUuid(templateUuid);
    checkVersion(expectedVersion);
    const Sending sending(this);
    auto request = client_->putJson(ApiConfig::apiUri(ApiRoutes::adminReportTemplate(uuid)),
                                    payload.toUpdateJson(expectedVersion));
    const Json reply = co_await std::move(request);
    co_return parseTemplate(reply, QStringLiteral("The updated report template response is invalid."));
}

QCoro::Task<void> ReportsApiService::trashTemplate(bool administrativeOverride, qint64 expectedVersion,
                                                   QString templateUuid) {
    const QString uuid = checkedUuid(templateUuid);
    checkVersion(expectedVersion);
    Json body = Json::object();
    body["expected_version"] = expectedVersion;
    body["administrative_override"] = administrativeOverride;
    const Sending sending(this);
    auto request = client_->deleteJson(ApiConfig::apiUri(ApiRoutes::adminReportTemplate(uuid)), std::move(body));
    co_await std::move(request);
}

QCoro::Task<ReportTemplateModel> ReportsApiService::setTemplateArchived(bool administrativeOverride,
                                                                        qint64 expectedVersion, bool archived,
                                                                        QString templateUuid) {
    const QString uuid = checkedUuid(templateUuid);
    checkVersion(expectedVersion);
    Json body = Json::object();
    body["is_archived"] = archived;
    body["expected_version"] = expectedVersion;
    body["administrative_override"] = administrativeOverride;
    const Sending sending(this);
    auto request = client_->patchJson(ApiConfig::apiUri(ApiRoutes::adminReportTemplateArchive(uuid)), std::move(body));
    const Json reply = co_await std::move(request);
    co_return parseTemplate(reply, QStringLiteral("The report template archive response is invalid."));
}

QCoro::Task<ReportTemplateModel> ReportsApiService::setTemplateVisibility(qint64 expectedVersion, bool isPublic,
                                                                          QString templateUuid) {
    const QString uuid = checkedUuid(templateUuid);
    checkVersion(expectedVersion);
    Json body = Json::object();
    body["is_public"] = isPublic;
    body["expected_version"] = expectedVersion;
    const Sending sending(this);
    auto request =
        client_->patchJson(ApiConfig::apiUri(ApiRoutes::adminReportTemplateVisibility(uuid)), std::move(body));
    const Json reply = co_await std::move(request);
    co_return parseTemplate(reply, QStringLiteral("The report template visibility response is invalid."));
}

QCoro::Task<ReportTemplateModel> ReportsApiService::cloneTemplate(std::optional<QString> name, QString templateUuid) {
    const QString uuid = checkedUuid(templateUuid);
    Json body = Json::object();
    const QString trimmedName = name.value_or(QString()).trimmed();
    if (!trimmedName.isEmpty()) body["name"] = ss(trimmedName);
    // A copy of another template is another action, even with the same name.
    Json action{{"uuid", ss(uuid)}, {"body", body}};
    auto request = postCreating(&ReportsApiService::cloneKey_,
                                ApiConfig::apiUri(ApiRoutes::adminReportTemplateClone(uuid)), std::move(body),
                                std::move(action));
    const Json reply = co_await std::move(request);
    co_return parseTemplate(reply, QStringLiteral("The cloned report template response is invalid."));
}

QCoro::Task<ReportTemplateModel> ReportsApiService::restoreTemplate(bool administrativeOverride,
                                                                    qint64 expectedVersion, QString templateUuid) {
    const QString uuid = checkedUuid(templateUuid);
    checkVersion(expectedVersion);
    Json body = Json::object();
    body["expected_version"] = expectedVersion;
    body["administrative_override"] = administrativeOverride;
    const Sending sending(this);
    auto request = client_->postJson(ApiConfig::apiUri(ApiRoutes::adminReportTemplateRestore(uuid)), std::move(body));
    const Json reply = co_await std::move(request);
    co_return parseTemplate(reply, QStringLiteral("The restored report template response is invalid."));
}

QCoro::Task<QList<GeneratedReportModel>> ReportsApiService::fetchRecentReports(bool includeArchived) {
    auto request = client_->getBody(listUri(QStringLiteral("/admin/reports/recent"), includeArchived));
    ApiReplyBody body = co_await std::move(request);
    auto reading = runOnWorker([body = std::move(body)] { return readRecentReportsBody(body); });
    co_return co_await std::move(reading);
}

QCoro::Task<GeneratedReportModel> ReportsApiService::setGeneratedReportArchived(bool archived, qint64 reportId) {
    checkReportId(reportId);
    Json body = Json::object();
    body["is_archived"] = archived;
    // Generated reports are office records: whoever may archive one may do
    // so for any author.
    body["administrative_override"] = true;
    const Sending sending(this);
    auto request =
        client_->patchJson(ApiConfig::apiUri(ApiRoutes::adminGeneratedReportArchive(reportId)), std::move(body));
    const Json reply = co_await std::move(request);
    co_return GeneratedReportModel::fromJson(
        requireObject(reply, QStringLiteral("The generated report archive response is invalid.")));
}

QCoro::Task<ReportExportModel> ReportsApiService::exportReportData(qint64 reportId) {
    checkReportId(reportId);
    // The user asked for the file: it is saved even when the page was left meanwhile.
    const Sending sending(this);
    auto request = client_->getBody(ApiConfig::apiUri(ApiRoutes::adminReportExportData(reportId)));
    ApiReplyBody body = co_await std::move(request);
    // An artifact of megabytes in base64 is read off the window thread too.
    auto reading = readReplyOnWorker(std::move(body), [](const Json &reply) {
        return ReportExportModel::fromJson(requireObject(reply, QStringLiteral("The report export response is invalid.")));
    });
    co_return co_await std::move(reading);
}

QCoro::Task<GeneratedReportModel> ReportsApiService::generateReportRequest(ReportRunRequestModel request) {
    auto sending = postCreating(&ReportsApiService::generateKey_,
                                ApiConfig::apiUri(QStringLiteral("/admin/reports/generate")), request.toJson());
    const Json reply = co_await std::move(sending);
    co_return GeneratedReportModel::fromJson(
        requireObject(reply, QStringLiteral("The generated report response is invalid.")));
}

} // namespace tovran
