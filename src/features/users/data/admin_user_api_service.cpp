/*
 * Sends the account administration requests and turns their JSON replies into models. A method
 * builds a URL, awaits the client and hands the reply to one of two parsers, which read the value
 * under "data" and turn a parse failure into an ApiException; deletion has no reply to parse.
 * Creation also carries an idempotency header, taken from a key that the service keeps between
 * attempts. Closing the client cannot be undone and happens in the destructor at the latest.
 */
#include "features/users/data/admin_user_api_service.h"

#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

namespace {
// A missing or null "data" gets the first sentence, a record that fails inside it the second, with
// the exception's own text passed along separately. Any other shape gets through: a "data" of 5
// comes back from fromData() as an empty page.
AdminUsersResponseModel parseListReply(const Json &reply, const char *formatSentence, const char *recordSentence) {
    const Json &data = jsonMember(reply, "data");
    if (data.is_null()) throw ApiException(QString::fromUtf8(formatSentence));
    try {
        return AdminUsersResponseModel::fromData(data);
    } catch (const std::exception &error) {
        throw ApiException(QString::fromUtf8(recordSentence), std::nullopt, QString::fromUtf8(error.what()));
    }
}

// Stricter than the list parser: an array or a number under "data" is refused as well, because
// fromJson() reads named keys of one object.
AdminUserModel parseSingleUserResponse(const Json &reply, const char *formatSentence) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QString::fromUtf8(formatSentence));
    try {
        return AdminUserModel::fromJson(data);
    } catch (const std::exception &error) {
        throw ApiException(QStringLiteral("The user record could not be interpreted."), std::nullopt,
                           QString::fromUtf8(error.what()));
    }
}

// Blank and "all" mean no filter.
void addFilter(QueryParameters &query, const char *key, const std::optional<QString> &value) {
    // An unset value is the third way to no filter. The comparison comes after trimming and minds
    // case, so " all " is dropped while "All" would be sent.
    if (!value) return;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("all")) return;
    query.emplace_back(QString::fromLatin1(key), trimmed);
}
} // namespace

AdminUserApiService::AdminUserApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

// An earlier dispose() makes this call do nothing.
AdminUserApiService::~AdminUserApiService() { dispose(); }

// The flag is set before the client is closed, so a call that comes in during close() returns at
// once. The client object stays allocated, as a child of the service, until the service itself
// goes.
void AdminUserApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

// Page and size come first, the filters only when they are set. Page 2 with role "citizen",
// isActive false and search " lee " gives page=2, per_page=20, search=lee, role=citizen,
// is_active=0.
QueryParameters AdminUserApiService::directoryQuery(const std::optional<QString> &approvalStatus,
                                                    std::optional<bool> isActive, int page,
                                                    const std::optional<QString> &role, const QString &search) {
    QueryParameters query{{QStringLiteral("page"), QString::number(page)},
                          {QStringLiteral("per_page"), QString::number(pageSize)}};
    const QString trimmedSearch = search.trimmed();
    if (!trimmedSearch.isEmpty()) query.emplace_back(QStringLiteral("search"), trimmedSearch);
    addFilter(query, "role", role);
    addFilter(query, "approval_status", approvalStatus);
    // The test is on the optional, not on its value: false is a filter of its own and is sent as
    // 0, unset sends nothing.
    if (isActive) query.emplace_back(QStringLiteral("is_active"), *isActive ? QStringLiteral("1") : QStringLiteral("0"));
    return query;
}

QCoro::Task<AdminUsersResponseModel> AdminUserApiService::fetchUsers(std::optional<QString> approvalStatus,
                                                                     std::optional<bool> isActive, int page,
                                                                     std::optional<QString> role, QString search) {
    const QUrl uri =
        ApiConfig::apiUri(QStringLiteral("/admin/users"), directoryQuery(approvalStatus, isActive, page, role, search));
    const Json reply = co_await client_->getJson(uri);
    co_return parseListReply(reply, "The user directory response has an invalid format.",
                             "Some user records could not be interpreted.");
}

// Uses the same page size as the directory and the same list parser, so both lists come back in
// one model.
QCoro::Task<AdminUsersResponseModel> AdminUserApiService::fetchApprovals(int page) {
    const QueryParameters query{{QStringLiteral("approval_status"), QStringLiteral("pending")},
                                {QStringLiteral("page"), QString::number(page)},
                                {QStringLiteral("per_page"), QString::number(pageSize)}};
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/users/approvals"), query);
    const Json reply = co_await client_->getJson(uri);
    co_return parseListReply(reply, "The user approval response has an invalid format.",
                             "Some approval records could not be interpreted.");
}

// An exception from the request skips the reset below and leaves createKey_ as it was, so the next
// attempt starts from the key of the failed one.
QCoro::Task<AdminUserModel> AdminUserApiService::createUser(AdminUserUpsertPayload payload) {
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/users"));
    // The service may be destroyed while the reply is pending; the guard is then null and
    // createKey_ is no longer there to touch.
    QPointer<AdminUserApiService> self(this);
    Json body = payload.toCreateJson();
    // The key is worked out from the body, so this has to come before the body is moved into the
    // request.
    HttpHeaders headers = idempotencyHeader(createKey_.forRequest(body));
    auto request = client_->postJson(uri, std::move(body), std::move(headers));
    const Json reply = co_await std::move(request);
    // Comes before the parsing: once a reply has arrived this creation is over, even if the record
    // in it turns out to be unreadable.
    if (self) createKey_.reset();
    co_return parseSingleUserResponse(reply, "The created user response has an invalid format.");
}

QCoro::Task<AdminUserModel> AdminUserApiService::updateUser(qint64 id, AdminUserUpsertPayload payload) {
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::adminUser(id));
    const Json reply = co_await client_->putJson(uri, payload.toUpdateJson());
    co_return parseSingleUserResponse(reply, "The updated user response has an invalid format.");
}

// The reply is dropped; ending without an exception is the only sign of success.
QCoro::Task<void> AdminUserApiService::deleteUser(qint64 id) {
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::adminUser(id));
    co_await client_->deleteJson(uri);
}

// The decision lies in the route alone, so the body is an empty object. The reply is read as a
// full account record.
QCoro::Task<AdminUserModel> AdminUserApiService::approveUser(qint64 id) {
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::approveAdminUser(id));
    const Json reply = co_await client_->patchJson(uri, Json::object());
    co_return parseSingleUserResponse(reply, "The approved user response has an invalid format.");
}

QCoro::Task<AdminUserModel> AdminUserApiService::rejectUser(qint64 id, std::optional<QString> rejectionReason) {
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::rejectAdminUser(id));
    // The reason is trimmed, and a blank or unset one leaves the key out, so the body is then {}.
    const Json body = UserApprovalActionPayload{rejectionReason}.toJson();
    const Json reply = co_await client_->patchJson(uri, body);
    co_return parseSingleUserResponse(reply, "The rejected user response has an invalid format.");
}

} // namespace tovran
