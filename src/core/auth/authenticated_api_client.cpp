/*
 * Sends requests in the name of the stored session. Each verb follows one path:
 * authorizationHeaders reads the token, sendNotingRefusal waits for it, and the verb's lambda then
 * hands the finished headers to the ApiClient. As the token is read anew for each request, a
 * sign-in or sign-out takes effect with the next call and this object need not be told. Without a
 * token the lambda is not reached, and the failure carries status 401 like a refusal by the
 * backend.
 */
#include "core/auth/authenticated_api_client.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_exception.h"

namespace tovran {

// The ApiClient is a QObject child, so Qt deletes it together with this object.
AuthenticatedApiClient::AuthenticatedApiClient(QObject *parent) : QObject(parent), client_(new ApiClient(this)) {}

// Children are deleted after this body has run, so client_ is still valid here.
AuthenticatedApiClient::~AuthenticatedApiClient() { close(); }

void AuthenticatedApiClient::close() { client_->close(); }

// Throws the 401 itself when no token is stored, with the text ApiClient has for that status, so
// callers handle both cases alike.
QCoro::Task<HttpHeaders> AuthenticatedApiClient::authorizationHeaders() {
    const auto token = co_await storage_.readToken();
    if (!token) throw ApiException(ApiClient::statusMessage(401), 401);
    co_return HttpHeaders{{"Authorization", "Bearer " + token->toUtf8()}};
}

namespace {

// Runs one call with the session's headers and keeps SessionRefusal up to
// date, a missing token counting as a refusal.
template <typename T, typename Send>
QCoro::Task<T> sendNotingRefusal(QCoro::Task<HttpHeaders> headersTask, Send send) {
    // Just the wait for the token is inside this try. A failed request is noted by
    // awaitNotingRefusal below, and a storage error that is not an ApiException passes through
    // without being noted.
    HttpHeaders headers;
    try {
        headers = co_await std::move(headersTask);
    } catch (const ApiException &error) {
        SessionRefusal::rethrowNoted(error);
    }
    // The request starts here, after the token has arrived, and not when the verb was called.
    auto task = awaitNotingRefusal(send(std::move(headers)));
    co_return co_await std::move(task);
}

} // namespace

QCoro::Task<Json> AuthenticatedApiClient::getJson(QUrl uri) {
    // The lambda runs after the token has been read, so it holds its arguments by value. It also
    // uses client_, so this object must still exist at that point.
    auto task = sendNotingRefusal<Json>(authorizationHeaders(), [this, uri](HttpHeaders headers) {
        return client_->getJson(uri, std::move(headers));
    });
    co_return co_await std::move(task);
}

QCoro::Task<ApiReplyBody> AuthenticatedApiClient::getBody(QUrl uri, BodyPieces pieces) {
    auto task = sendNotingRefusal<ApiReplyBody>(authorizationHeaders(), [this, uri, pieces](HttpHeaders headers) {
        return client_->getBody(uri, std::move(headers), pieces);
    });
    co_return co_await std::move(task);
}

QCoro::Task<Json> AuthenticatedApiClient::postJson(QUrl uri, std::optional<Json> body, HttpHeaders extraHeaders) {
    auto task = sendNotingRefusal<Json>(authorizationHeaders(), [this, uri, body, extraHeaders](HttpHeaders headers) {
        // Added behind the Authorization header and not merged with it: a name given twice stands
        // in the list twice.
        for (const auto &header : extraHeaders) headers.push_back(header);
        return client_->postJson(uri, body, std::move(headers));
    });
    co_return co_await std::move(task);
}

QCoro::Task<Json> AuthenticatedApiClient::putJson(QUrl uri, Json body) {
    auto task = sendNotingRefusal<Json>(authorizationHeaders(), [this, uri, body](HttpHeaders headers) {
        return client_->putJson(uri, body, std::move(headers));
    });
    co_return co_await std::move(task);
}

QCoro::Task<Json> AuthenticatedApiClient::patchJson(QUrl uri, Json body) {
    auto task = sendNotingRefusal<Json>(authorizationHeaders(), [this, uri, body](HttpHeaders headers) {
        return client_->patchJson(uri, body, std::move(headers));
    });
    co_return co_await std::move(task);
}

QCoro::Task<Json> AuthenticatedApiClient::deleteJson(QUrl uri, std::optional<Json> body) {
    auto task = sendNotingRefusal<Json>(authorizationHeaders(), [this, uri, body](HttpHeaders headers) {
        return client_->deleteJson(uri, body, std::move(headers));
    });
    co_return co_await std::move(task);
}

QCoro::Task<Json> AuthenticatedApiClient::postMultipart(QUrl uri, FormFields fields, QByteArray fileBytes,
                                                        QString fileName) {
    // Capturing the file copies no bytes, since QByteArray shares its data until one side changes
    // it.
    auto task = sendNotingRefusal<Json>(
        authorizationHeaders(), [this, uri, fields, fileBytes, fileName](HttpHeaders headers) {
            return client_->postMultipart(uri, fields, fileBytes, fileName, std::move(headers));
        });
    co_return co_await std::move(task);
}

} // namespace tovran
