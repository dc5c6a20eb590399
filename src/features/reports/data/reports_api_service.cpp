#include "features/reports/data/reports_api_service.h"

#include "core/auth/authenticated_api_client.h"
#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_exception.h"
#include "core/network/reply_list_reader.h"
#include "core/network/reply_on_worker.h"
#include "features/reports/models/reports_exception.h"

#include <QPointer>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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

// Keeps the first entries of a list read from a document that was allowed
// one more than a page keeps: one more says entries were left out.
template <typename Model>
ReportList<Model> keptOfDocument(QList<Model> models) {
    if (models.size() <= qsizetype(maxListEntriesKept)) return ReportList<Model>(std::move(models));
    models.resize(qsizetype(maxListEntriesKept));
    return ReportList<Model>(std::move(models), -1);
}

// With `onlyWhereTrue`, only the entries whose member of that name is true
// are kept and counted, wherever they stand in the list.
template <typename Model>
ReportList<Model> readListBody(const ApiReplyBody &reply, QList<Model> (*readDocument)(const Json &),
                               std::string_view onlyWhereTrue = {}, bool (*chosen)(const Model &) = nullptr) {
    std::size_t listed = 0;
    if (const auto entries = readReplyListEntries(reply.body, reply.contentType, Model::jsonMembers,
                                                  maxListEntriesKept, &listed, onlyWhereTrue)) {
        QList<Model> models;
        models.reserve(qsizetype(entries->size()));
        for (const Json &entry : *entries) models << Model::fromJson(entry);
        const qsizetype leftOut = qsizetype(listed) - models.size();
        return ReportList<Model>(std::move(models), leftOut);
    }
    // A reply the direct read declines is cut as a document is; what it
    // held beyond the cut is not known.
    const Json document = ApiClient::decodeReply(reply.body, reply.contentType, maxListEntriesKept + 1);
    if (!chosen) return keptOfDocument(readDocument(document));
    QList<Model> read = readDocument(document);
    const bool cut = read.size() > qsizetype(maxListEntriesKept);
    QList<Model> models;
    for (Model &model : read)
        if (chosen(model) && models.size() < qsizetype(maxListEntriesKept)) models << std::move(model);
    return ReportList<Model>(std::move(models), cut ? -1 : 0);
}

} // namespace

namespace {

// Where the raw text of the artifact's base64 string lies in the reply.
struct ContentSpan {
    // Set by the reader once "content_base64" was named inside "data": the
    // next string is to be passed over.
    bool armed = false;
    // The string just passed over, as it stands in the reply.
    std::optional<std::string_view> skipped;
};

bool isBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
}

// Walks the reply's bytes for the parser. When armed, it hands the parser
// the artifact's string as an empty one and notes where its text lies, so
// that the parser never copies (and twice over-allocates) the megabytes of
// base64: the text is decoded straight from the reply. A string holding
// anything but base64 characters (an escape, a blank) is handed over as it
// is, and read the usual way.
class SkippingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    SkippingIterator(const char *at, const char *end, ContentSpan *span) : at_(at), end_(end), span_(span) {}
    const char &operator*() const { return *at_; }
    SkippingIterator &operator++() {
        if (span_->armed) step();
        else ++at_;
        return *this;
    }
    bool operator==(const SkippingIterator &other) const { return at_ == other.at_; }
    bool operator!=(const SkippingIterator &other) const { return at_ != other.at_; }

private:
    void step() {
        const char c = *at_;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':') {
            ++at_;
            return;
        }
        span_->armed = false;
        if (c != '"') {
            ++at_;
            return;
        }
        const char *text = at_ + 1;
        const char *close = text;
        while (close != end_ && isBase64Character(*close)) ++close;
        if (close == end_ || *close != '"') {
            ++at_;
            return;
        }
        span_->skipped = std::string_view(text, std::size_t(close - text));
        at_ = close;
    }

    const char *at_;
    const char *end_;
    ContentSpan *span_;
};

// Reads an export reply's "data" members without building a document: the
// base64 text is moved out of the parser rather than copied into a JSON
// value, a QString and a Latin-1 copy. Any reply of an unusual shape (the
// payload not an object, a member nested, a deep or broken document) is left
// to the document reader, which gives it its usual outcome.
class ExportReplyReader : public nlohmann::json_sax<Json> {
public:
    explicit ExportReplyReader(ContentSpan *span) : span_(span) {}
    bool usable() const { return !unusual_ && dataIsObject_; }
    Json fields = Json::object();
    // The artifact's text: where it lies in the reply, or a copy when it
    // could not be passed over.
    std::optional<std::string_view> contentSpan;
    std::optional<std::string> content;

    bool null() override { return scalar(Json(nullptr)); }
    bool boolean(bool value) override { return scalar(Json(value)); }
    bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
    bool number_float(number_float_t value, const string_t &) override { return scalar(Json(value)); }
    bool string(string_t &value) override {
        if (inData() && key2_ == "content_base64") {
            fields.erase("content_base64");
            contentSpan = std::exchange(span_->skipped, std::nullopt);
            if (contentSpan) content.reset();
            else content = std::move(value);
            return true;
        }
        return scalar(Json(value));
    }
    bool binary(binary_t &) override { return scalar(Json(nullptr)); }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t &name) override {
        if (depth_ == 1) key1_ = name;
        if (depth_ == 2) key2_ = name;
        span_->armed = inData() && key2_ == "content_base64";
        span_->skipped.reset();
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override {
        unusual_ = true;
        return false;
    }

private:
    static bool isExportMember(const std::string &name) {
        return name == "filename" || name == "mime_type" || name == "content_encoding" || name == "content_base64";
    }
    bool inData() const { return depth_ == 2 && dataOpen_; }
    bool scalar(Json value) {
        if (depth_ == 0) unusual_ = true;
        if (depth_ == 1 && key1_ == "data") unusual_ = true;
        if (inData() && isExportMember(key2_)) {
            if (key2_ == "content_base64") {
                content.reset();
                contentSpan.reset();
            }
            fields[key2_] = std::move(value);
        }
        return !unusual_;
    }
    bool open(bool object) {
        if (depth_ == 0 && !object) unusual_ = true;
        if (depth_ == 1 && key1_ == "data") {
            if (!object) unusual_ = true;
            // A repeated "data" wins over the earlier one, as in a document.
            dataOpen_ = dataIsObject_ = true;
            fields = Json::object();
            content.reset();
            contentSpan.reset();
        }
        if (inData() && isExportMember(key2_)) unusual_ = true;
        if (++depth_ > maxJsonDepth) unusual_ = true;
        return !unusual_;
    }
    bool close() {
        if (depth_ == 2) dataOpen_ = false;
        --depth_;
        return true;
    }

    ContentSpan *span_;
    int depth_ = 0;
    std::string key1_;
    std::string key2_;
    bool dataOpen_ = false;
    bool dataIsObject_ = false;
    bool unusual_ = false;
};

bool isAsciiBlank(const std::string &text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

bool isAscii(const std::string &text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; });
}

const QString exportSentence = QStringLiteral("The report export response is invalid.");

ReportExportModel readExportDocument(const QByteArray &body, const QByteArray &contentType) {
    ReportExportModel model =
        ReportExportModel::fromJson(requireObject(ApiClient::decodeReply(body, contentType), exportSentence));
    model.decodedContent = model.bytes();
    model.contentBase64.clear();
    return model;
}

} // namespace

ReportExportModel ReportsApiService::readExportBody(ApiReplyBody &reply) {
    if (!reply.pieces.isEmpty()) {
        reply.body = reply.whole();
        reply.pieces.clear();
    }
    ContentSpan span;
    ExportReplyReader reader(&span);
    // The parser stops at a NUL as at the end of the text; the document
    // reader refuses such a reply, and so must this one.
    const bool holdsNul = reply.body.contains('\0');
    if (!holdsNul && ApiClient::isUtf8Json(reply.contentType)) {
        const char *begin = reply.body.constData();
        const char *end = begin + reply.body.size();
        if (std::string_view(begin, std::size_t(end - begin)).starts_with("\xEF\xBB\xBF")) begin += 3;
        Json::sax_parse(SkippingIterator(begin, end, &span), SkippingIterator(end, end, &span), &reader,
                        nlohmann::detail::input_format_t::json, true);
    }
    // Text beyond ASCII is what the document reader turns into QString rules.
    if (!reader.usable() || (reader.content && !isAscii(*reader.content)))
        return readExportDocument(reply.body, reply.contentType);

    ReportExportModel model = ReportExportModel::fromJson(reader.fields);
    if (!reader.content && !reader.contentSpan) {
        reply = ApiReplyBody();
        model.decodedContent = model.bytes();
        model.contentBase64.clear();
        return model;
    }
    if (model.contentEncoding.trimmed().toLower() != QLatin1String("base64"))
        throw ReportsFormatException(QStringLiteral("Unsupported report export content encoding."));
    // The text decoded where it lies: in the reply, or in the parser's copy
    // (the reply is let go first then).
    std::string copied;
    std::string_view text;
    if (reader.contentSpan) {
        text = *reader.contentSpan;
    } else {
        reply = ApiReplyBody();
        copied = std::move(*reader.content);
        reader.content.reset();
        text = copied;
    }
    if (text.empty() || (!reader.contentSpan && isAsciiBlank(copied))) {
        model.decodedContent = QByteArray();
        return model;
    }
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    reply = ApiReplyBody();
    if (!decoded) throw ReportsFormatException(QStringLiteral("The report export content is not valid base64."));
    model.decodedContent = std::move(*decoded);
    return model;
}

ReportList<ReportTemplateModel> ReportsApiService::readTemplatesBody(const ApiReplyBody &reply) {
    return readListBody<ReportTemplateModel>(reply, &ReportsApiService::readTemplatesReply);
}

ReportList<GeneratedReportModel> ReportsApiService::readRecentReportsBody(const ApiReplyBody &reply) {
    return readListBody<GeneratedReportModel>(reply, &ReportsApiService::readRecentReportsReply);
}

ReportList<GeneratedReportModel> ReportsApiService::readArchivedReportsBody(const ApiReplyBody &reply) {
    return readListBody<GeneratedReportModel>(reply, &ReportsApiService::readRecentReportsReply, "is_archived",
                                              [](const GeneratedReportModel &report) { return report.isArchived; });
}

QCoro::Task<ReportSummaryModel> ReportsApiService::fetchSummary() {
    auto request = client_->getJson(ApiConfig::apiUri(QStringLiteral("/admin/reports/summary")));
    const Json reply = co_await std::move(request);
    co_return ReportSummaryModel::fromJson(requireObject(reply, QStringLiteral("The reports summary response is invalid.")));
}

// The lists are read on a worker, as every list reply is: their length is the server's to choose.
QCoro::Task<ReportList<ReportTemplateModel>> ReportsApiService::fetchTemplates(bool includeArchived) {
    auto request = client_->getBody(listUri(QStringLiteral("/admin/reports/templates"), includeArchived));
    ApiReplyBody body = co_await std::move(request);
    auto reading = runOnWorker([body = std::move(body)] { return readTemplatesBody(body); });
    co_return co_await std::move(reading);
}

QCoro::Task<ReportList<ReportTemplateModel>> ReportsApiService::fetchTemplateTrash() {
    auto request = client_->getBody(ApiConfig::apiUri(QStringLiteral("/admin/reports/templates/trash")));
    ApiReplyBody body = co_await std::move(request);
    auto reading = readReplyOnWorker(
        std::move(body), [](const Json &reply) { return keptOfDocument(readTrashReply(reply)); },
        maxListEntriesKept + 1);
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

QCoro::Task<ReportList<GeneratedReportModel>> ReportsApiService::fetchRecentReports(bool includeArchived) {
    auto request = client_->getBody(listUri(QStringLiteral("/admin/reports/recent"), includeArchived));
    ApiReplyBody body = co_await std::move(request);
    auto reading = runOnWorker([body = std::move(body)] { return readRecentReportsBody(body); });
    co_return co_await std::move(reading);
}

QCoro::Task<ReportList<GeneratedReportModel>> ReportsApiService::fetchArchivedReports() {
    auto request = client_->getBody(listUri(QStringLiteral("/admin/reports/recent"), true));
    ApiReplyBody body = co_await std::move(request);
    auto reading = runOnWorker([body = std::move(body)] { return readArchivedReportsBody(body); });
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
    // In the pieces it arrived in: joining megabytes is the worker's to do.
    auto request =
        client_->getBody(ApiConfig::apiUri(ApiRoutes::adminReportExportData(reportId)), BodyPieces::asArrived);
    ApiReplyBody received = co_await std::move(request);
    auto body = std::make_shared<ApiReplyBody>(std::move(received));
    // An artifact of megabytes in base64 is read and decoded off the window
    // thread, and the reply is let go there as soon as it was read.
    auto reading = runOnWorker([body] { return readExportBody(*body); });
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
