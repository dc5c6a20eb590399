#include "core/auth/authenticated_api_client.h"

#include "core/network/api_exception.h"

namespace tovran {

AuthenticatedApiClient::AuthenticatedApiClient(QObject *parent) : QObject(parent), client_(new ApiClient(this)) {}

AuthenticatedApiClient::~AuthenticatedApiClient() { close(); }

void AuthenticatedApiClient::close() { client_->close(); }

QCoro::Task<HttpHeaders> AuthenticatedApiClient::authorizationHeaders() {
    const auto token = co_await storage_.readToken();
    if (!token) throw ApiException(ApiClient::statusMessage(401), 401);
    co_return HttpHeaders{{"Authorization", "Bearer " + token->toUtf8()}};
}

QCoro::Task<Json> AuthenticatedApiClient::getJson(QUrl uri) {
    auto headers = co_await authorizationHeaders();
    co_return co_await client_->getJson(std::move(uri), std::move(headers));
}

QCoro::Task<ApiReplyBody> AuthenticatedApiClient::getBody(QUrl uri) {
    auto headers = co_await authorizationHeaders();
    co_return co_await client_->getBody(std::move(uri), std::move(headers));
}

QCoro::Task<Json> AuthenticatedApiClient::postJson(QUrl uri, std::optional<Json> body, HttpHeaders extraHeaders) {
    auto headers = co_await authorizationHeaders();
    for (auto &header : extraHeaders) headers.push_back(std::move(header));
    co_return co_await client_->postJson(std::move(uri), std::move(body), std::move(headers));
}

QCoro::Task<Json> AuthenticatedApiClient::putJson(QUrl uri, Json body) {
    auto headers = co_await authorizationHeaders();
    co_return co_await client_->putJson(std::move(uri), std::move(body), std::move(headers));
}

QCoro::Task<Json> AuthenticatedApiClient::patchJson(QUrl uri, Json body) {
    auto headers = co_await authorizationHeaders();
    co_return co_await client_->patchJson(std::move(uri), std::move(body), std::move(headers));
}

QCoro::Task<Json> AuthenticatedApiClient::deleteJson(QUrl uri, std::optional<Json> body) {
    auto headers = co_await authorizationHeaders();
    co_return co_await client_->deleteJson(std::move(uri), std::move(body), std::move(headers));
}

QCoro::Task<Json> AuthenticatedApiClient::postMultipart(QUrl uri, FormFields fields, QByteArray fileBytes,
                                                        QString fileName) {
    auto headers = co_await authorizationHeaders();
    co_return co_await client_->postMultipart(std::move(uri), std::move(fields), std::move(fileBytes),
                                              std::move(fileName), std::move(headers));
}

} // namespace tovran
