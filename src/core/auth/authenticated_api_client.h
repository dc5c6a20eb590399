/*
 * Offers the ApiClient's calls without a headers argument for the token, which is fetched from
 * AuthTokenStorage for each request. Failures reach the caller as exceptions from the awaited
 * task.
 */
#pragma once

#include "core/auth/auth_token_storage.h"
#include "core/network/api_client.h"

#include <QObject>

namespace tovran {

// The JSON client with the signed-in user's bearer token added to each call.
class AuthenticatedApiClient : public QObject {
    Q_OBJECT
public:
    explicit AuthenticatedApiClient(QObject *parent = nullptr);
    ~AuthenticatedApiClient() override;

    QCoro::Task<Json> getJson(QUrl uri);
    QCoro::Task<ApiReplyBody> getBody(QUrl uri, BodyPieces pieces = BodyPieces::joined);
    // `extraHeaders` carries a create's "Idempotency-Key".
    QCoro::Task<Json> postJson(QUrl uri, std::optional<Json> body = std::nullopt, HttpHeaders extraHeaders = {});
    QCoro::Task<Json> putJson(QUrl uri, Json body);
    QCoro::Task<Json> patchJson(QUrl uri, Json body);
    QCoro::Task<Json> deleteJson(QUrl uri, std::optional<Json> body = std::nullopt);
    QCoro::Task<Json> postMultipart(QUrl uri, FormFields fields, QByteArray fileBytes, QString fileName);

    // Closes the inner client; the destructor does this too.
    void close();
    // Calls made directly on this client carry no token and are not noted in SessionRefusal.
    ApiClient &client() { return *client_; }

private:
    QCoro::Task<HttpHeaders> authorizationHeaders();

    // Owned through the QObject parent, so it is not deleted by hand.
    ApiClient *client_;
    AuthTokenStorage storage_;
};

} // namespace tovran
