#pragma once

#include "core/auth/auth_api_service.h"
#include "core/auth/auth_session.h"
#include "core/rbac/app_role.h"

#include <QObject>

#include <optional>

namespace tovran {

// The run-wide holder of the session. Actions never throw to the screens:
// they return success and leave the failure's sentence in errorMessage().
class AuthController : public QObject {
    Q_OBJECT
public:
    explicit AuthController(QObject *parent = nullptr);
    ~AuthController() override;

    const std::optional<AuthSession> &session() const { return session_; }
    bool isInitializing() const { return isInitializing_; }
    bool isSubmitting() const { return isSubmitting_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }

    RbacPolicy rbac() const { return session_ ? session_->rbac() : RbacPolicy::guest(); }
    bool isTovranAdmin() const { return rbac().role() == AppRole::tovranAdmin; }
    bool isTovranUser() const { return rbac().isTovranUser(); }
    bool isBdrrm() const { return rbac().isBdrrm(); }
    bool isCitizen() const { return rbac().isCitizen(); }
    bool canManageUsers() const { return rbac().canManageUsers(); }

    // Restores the saved session from its token.
    QCoro::Task<void> initialize();
    // The first restore of a run: a session that was meant to end with an
    // earlier run (which then crashed) is dropped before restoring.
    QCoro::Task<void> initializeAtStartup();
    // Re-reads the signed-in user without the start-up ceremony: only a
    // refused token ends the session; other failures keep it.
    QCoro::Task<bool> refreshSession();

    QCoro::Task<bool> login(QString email, QString password, bool keepSignedIn = true);
    QCoro::Task<bool> registerCitizen(qint64 barangayId, QString contactNumber, QString email, QString name,
                                      QString password, QString passwordConfirmation);
    QCoro::Task<bool> changePassword(QString currentPassword, QString password, QString passwordConfirmation);
    QCoro::Task<bool> updateSettings(std::optional<NotificationPreferences> notificationPreferences,
                                     std::optional<QString> profileIcon);
    QCoro::Task<bool> updateProfile(QString contactNumber, QString currentPassword, QString email, QString name);
    QCoro::Task<void> logout();
    QCoro::Task<void> logoutAll();

    // Forgets a session that must not outlive this run; called at quit.
    QCoro::Task<void> endSessionOnlySession();

    void dispose();
    bool isDisposed() const { return disposed_; }
    AuthApiService &service() { return *service_; }

signals:
    void changed();

private:
    void notify();
    template <typename Call>
    QCoro::Task<bool> runAction(Call call, QString fallback, bool dropSessionOnFailure);
    QCoro::Task<void> runSignOut(bool everywhere);

    std::optional<AuthSession> session_;
    bool isInitializing_ = true;
    bool isSubmitting_ = false;
    std::optional<QString> errorMessage_;
    // The last action's request went out but its answer never came.
    bool lastAnswerLost_ = false;
    bool disposed_ = false;
    AuthApiService *service_;
    AuthTokenStorage storage_;
};

} // namespace tovran
