/*
 * Declares the backend's account calls, each a coroutine that returns its result or throws. One
 * client and one token storage serve them all, so a login's token is what the later calls send.
 * dispose() closes the client and can be called before destruction.
 */
#pragma once

#include "core/auth/auth_session.h"
#include "core/auth/auth_token_storage.h"
#include "core/network/api_client.h"
#include "core/network/idempotency_key.h"

#include <QObject>

#include <optional>

namespace tovran {

// The backend's session endpoints, keeping the encrypted store in step.
class AuthApiService : public QObject {
    Q_OBJECT
public:
    static const QString deviceName;

    explicit AuthApiService(QObject *parent = nullptr);
    ~AuthApiService() override;

    // keepSignedIn false marks the stored session as ending with this run.
    QCoro::Task<AuthSession> login(QString email, QString password, bool keepSignedIn = true);
    QCoro::Task<AuthSession> registerCitizen(qint64 barangayId, QString contactNumber, QString email, QString name,
                                             QString password, QString passwordConfirmation);
    // Returns the bare user object; the caller joins it with the token to make a session.
    QCoro::Task<Json> fetchAuthenticatedUser();
    QCoro::Task<void> logout();
    QCoro::Task<void> logoutAll();
    QCoro::Task<void> changePassword(QString currentPassword, QString password, QString passwordConfirmation);
    QCoro::Task<AuthSession> updateSettings(std::optional<NotificationPreferences> notificationPreferences,
                                            std::optional<QString> profileIcon);
    QCoro::Task<AuthSession> updateProfile(QString contactNumber, QString currentPassword, QString email,
                                           QString name);

    void dispose();
    bool isDisposed() const { return disposed_; }
    // Gives out the service's own storage by reference, so it must not be used after the service
    // has gone.
    AuthTokenStorage &storage() { return storage_; }

private:
    QCoro::Task<QString> requireToken();
    static HttpHeaders authorizationHeaders(const QString &token);
    QCoro::Task<AuthSession> sessionFromUserResponse(Json reply);
    // Shared by logout() and logoutAll(), which differ only in the path.
    QCoro::Task<void> signOut(QString path);

    ApiClient *client_;
    // A member rather than a local, so that a registration that failed and is tried again still
    // finds its key.
    IdempotencyKey registerKey_;
    AuthTokenStorage storage_;
    bool disposed_ = false;
};

} // namespace tovran
