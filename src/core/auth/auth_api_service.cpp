/*
 * Sends the account requests to the backend and writes the resulting session to the token storage.
 * Login and registration build a session from the reply; later calls read the stored token, send
 * it as a bearer header and, where the reply carries a user, save the session again under the same
 * token. Failures reach the caller as exceptions, and AuthController turns them into messages and
 * state.
 */
#include "core/auth/auth_api_service.h"

#include "core/auth/session_refusal.h"
#include "core/config/api_config.h"
#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

const QString AuthApiService::deviceName = QStringLiteral("android-citizen-app");

AuthApiService::AuthApiService(QObject *parent) : QObject(parent), client_(new ApiClient(this)) {}

AuthApiService::~AuthApiService() { dispose(); }

void AuthApiService::dispose() {
    // Both AuthController::dispose() and the destructor come here, so the client is closed just
    // once.
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

// Fails with status 401 before anything is sent when no token is stored. AuthController therefore
// handles a missing token the same way as one the server refused.
QCoro::Task<QString> AuthApiService::requireToken() {
    const auto token = co_await storage_.readToken();
    if (!token) throw ApiException(QStringLiteral("No authenticated session is available."), 401);
    co_return *token;
}

HttpHeaders AuthApiService::authorizationHeaders(const QString &token) {
    return {{"Authorization", "Bearer " + token.toUtf8()}};
}

QCoro::Task<AuthSession> AuthApiService::login(QString email, QString password, bool keepSignedIn) {
    Json body = Json::object();
    // The e-mail loses surrounding spaces, but the password is sent exactly as typed, since spaces
    // may be part of it.
    body["email"] = ss(email.trimmed());
    body["password"] = ss(password);
    body["device_name"] = ss(deviceName);
    const Json reply = co_await client_->postJson(ApiConfig::apiUri(QStringLiteral("/auth/login")), body);
    AuthSession session = AuthSession::fromAuthResponse(reply);
    co_await storage_.saveSession(session, keepSignedIn);
    co_return session;
}

QCoro::Task<AuthSession> AuthApiService::registerCitizen(qint64 barangayId, QString contactNumber, QString email,
                                                         QString name, QString password,
                                                         QString passwordConfirmation) {
    Json body = Json::object();
    body["name"] = ss(name.trimmed());
    body["email"] = ss(email.trimmed());
    body["contact_number"] = ss(contactNumber.trimmed());
    body["barangay_id"] = barangayId;
    body["password"] = ss(password);
    body["password_confirmation"] = ss(passwordConfirmation);
    body["device_name"] = ss(deviceName);
    QPointer<AuthApiService> self(this);
    // The key is tied to the body and sent with the request, so that a repeated registration can
    // be recognised as the same one.
    HttpHeaders headers = idempotencyHeader(registerKey_.forRequest(body));
    auto request = client_->postJson(ApiConfig::apiUri(QStringLiteral("/auth/register/citizen")), body, std::move(headers));
    const Json reply = co_await std::move(request);
    // Reached only when a reply came back. If the request throws, the key is left in place for the
    // next attempt.
    if (self) registerKey_.reset();
    AuthSession session = AuthSession::fromAuthResponse(reply);
    // Registration offers no choice about staying signed in, so the session is stored as one to
    // keep.
    co_await storage_.saveSession(session, true);
    co_return session;
}

QCoro::Task<Json> AuthApiService::fetchAuthenticatedUser() {
    const QString token = co_await requireToken();
    auto request =
        awaitNotingRefusal(client_->getJson(ApiConfig::apiUri(QStringLiteral("/auth/me")), authorizationHeaders(token)));
    const Json reply = co_await std::move(request);
    const Json &data = jsonMember(reply, "data");
    // The user must sit at data.user as an object; a reply of another shape raises an error
    // instead of yielding a half-filled session.
    if (!data.is_object()) throw ApiException(QStringLiteral("The authenticated user response is invalid."));
    const Json &user = jsonMember(data, "user");
    if (!user.is_object()) throw ApiException(QStringLiteral("The authenticated user information is invalid."));
    co_return user;
}

// Reads the token, tells the server if there is one, clears the store and only then reports the
// server's failure. Without a token no request is made and the store is still cleared.
QCoro::Task<void> AuthApiService::signOut(QString path) {
    const auto token = co_await storage_.readToken();
    // C++ does not allow co_await inside a catch handler, so the exception is kept here until the
    // store has been cleared. If clearing throws too, the caller gets that error and not this one.
    std::exception_ptr failure;
    if (token) {
        try {
            co_await client_->postJson(ApiConfig::apiUri(path), Json::object(), authorizationHeaders(*token));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // This computer forgets the session whatever the server said.
    co_await storage_.clear();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AuthApiService::logout() { co_await signOut(QStringLiteral("/auth/logout")); }

QCoro::Task<void> AuthApiService::logoutAll() { co_await signOut(QStringLiteral("/auth/logout-all")); }

// Returns no session and leaves the stored one as it is, so the current token stays in use
// afterwards.
QCoro::Task<void> AuthApiService::changePassword(QString currentPassword, QString password,
                                                 QString passwordConfirmation) {
    const QString token = co_await requireToken();
    Json body = Json::object();
    body["current_password"] = ss(currentPassword);
    body["password"] = ss(password);
    body["password_confirmation"] = ss(passwordConfirmation);
    auto request = awaitNotingRefusal(
        client_->putJson(ApiConfig::apiUri(QStringLiteral("/auth/password")), body, authorizationHeaders(token)));
    co_await std::move(request);
}

QCoro::Task<AuthSession> AuthApiService::updateSettings(std::optional<NotificationPreferences> notificationPreferences,
                                                        std::optional<QString> profileIcon) {
    const QString token = co_await requireToken();
    Json body = Json::object();
    // Fields that were not given are left out of the body rather than sent as null. Giving just an
    // icon sends profile_icon alone.
    if (profileIcon) body["profile_icon"] = ss(*profileIcon);
    if (notificationPreferences) {
        Json preferences = Json::object();
        for (const auto &[key, enabled] : *notificationPreferences) preferences[ss(key)] = enabled;
        body["notification_preferences"] = preferences;
    }
    auto request = awaitNotingRefusal(
        client_->putJson(ApiConfig::apiUri(QStringLiteral("/auth/settings")), body, authorizationHeaders(token)));
    const Json reply = co_await std::move(request);
    co_return co_await sessionFromUserResponse(reply);
}

QCoro::Task<AuthSession> AuthApiService::updateProfile(QString contactNumber, QString currentPassword, QString email,
                                                       QString name) {
    const QString token = co_await requireToken();
    Json body = Json::object();
    body["name"] = ss(name.trimmed());
    body["email"] = ss(email.trimmed());
    // A blank number is sent as an explicit null, not left out: "  " becomes null, while " 0917 "
    // becomes "0917".
    body["contact_number"] = contactNumber.trimmed().isEmpty() ? Json(nullptr) : Json(ss(contactNumber.trimmed()));
    body["current_password"] = ss(currentPassword);
    auto request = awaitNotingRefusal(
        client_->putJson(ApiConfig::apiUri(QStringLiteral("/auth/profile")), body, authorizationHeaders(token)));
    const Json reply = co_await std::move(request);
    co_return co_await sessionFromUserResponse(reply);
}

// Takes the reply by value because data and user are references into it and must stay valid while
// the token is awaited.
QCoro::Task<AuthSession> AuthApiService::sessionFromUserResponse(Json reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The account response has an invalid data format."));
    const Json &user = jsonMember(data, "user");
    if (!user.is_object()) throw ApiException(QStringLiteral("The updated user information is invalid."));
    // The token comes from the store, not from the reply, and is joined with the new user data.
    const QString token = co_await requireToken();
    AuthSession session = AuthSession::fromUserJson(token, user);
    // Passes no choice about staying signed in, because an account change does not ask for one.
    co_await storage_.saveSession(session, std::nullopt);
    co_return session;
}

} // namespace tovran
