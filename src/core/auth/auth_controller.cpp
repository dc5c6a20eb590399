/*
 * Holds the signed-in session in memory and keeps it in step with the backend and the token
 * storage. The operations share one pattern: raise a busy flag, clear the old error, notify, await
 * the service, then store the outcome, lower the flag and notify again. The coroutines that change
 * state check after a wait that the controller still exists and is not disposed. isSubmitting_
 * lets one user action run at a time; restoring the session uses its own flag, isInitializing_.
 */
#include "core/auth/auth_controller.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

AuthController::AuthController(QObject *parent) : QObject(parent), service_(new AuthApiService(this)) {}

AuthController::~AuthController() { dispose(); }

void AuthController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

// Listeners connected directly run inside this call, so members must already hold their final
// values when it is made.
void AuthController::notify() {
    if (!disposed_) emit changed();
}

// Reads the stored token and asks the server whose it is. No token means signed out without an
// error; a status of 401 ends the saved session; another failure, such as a 503, signs out in
// memory with a message but leaves the store alone.
QCoro::Task<void> AuthController::initialize() {
    QPointer<AuthController> self(this);
    isInitializing_ = true;
    errorMessage_.reset();
    notify();

    bool tokenRefused = false;
    try {
        const auto token = co_await storage_.readToken();
        if (!self || disposed_) co_return;
        if (!token) {
            session_.reset();
        } else {
            const Json user = co_await service_->fetchAuthenticatedUser();
            if (!self || disposed_) co_return;
            session_ = AuthSession::fromUserJson(*token, user);
        }
    } catch (const ApiException &error) {
        if (!self || disposed_) co_return;
        session_.reset();
        // Only a refused token ends a saved session; anything else keeps the
        // store so that the next start can try again.
        if (error.statusCode() == 401) {
            tokenRefused = true;
        } else {
            errorMessage_ = error.message();
        }
    } catch (...) {
        if (!self || disposed_) co_return;
        session_.reset();
        errorMessage_ = QStringLiteral("The saved session could not be restored.");
    }

    // Clearing must be awaited, which a catch handler does not permit, so the handler above only
    // sets tokenRefused and the work is done here. A failure is held back until the flag is
    // lowered and listeners are told.
    std::exception_ptr storeFailure;
    if (tokenRefused) {
        try {
            co_await storage_.clear();
        } catch (...) {
            storeFailure = std::current_exception();
        }
        if (!self || disposed_) co_return;
    }
    isInitializing_ = false;
    notify();
    // The restore has finished either way; the caller still learns the store failed.
    if (storeFailure) std::rethrow_exception(storeFailure);
}

QCoro::Task<void> AuthController::initializeAtStartup() {
    QPointer<AuthController> self(this);
    try {
        // Must come before initialize(): a session meant to last one run would otherwise be read
        // back and restored by the next.
        co_await storage_.clearIfSessionOnly();
    } catch (...) {
        // An unreadable store is restored as empty by the store itself.
    }
    if (!self || disposed_) co_return;
    co_await initialize();
}

// Reads the user again for a session already in use. Unlike initialize(), a failure other than 401
// keeps the present session, so a dropped connection does not sign the user out.
QCoro::Task<bool> AuthController::refreshSession() {
    QPointer<AuthController> self(this);
    if (isSubmitting_) co_return false;
    isSubmitting_ = true;
    errorMessage_.reset();
    notify();
    bool ok = false;
    bool tokenRefused = false;
    try {
        const auto token = co_await storage_.readToken();
        if (!self || disposed_) co_return false;
        // A missing token is raised as a 401 so that it takes the same path as a refused one:
        // message, session dropped, store cleared.
        if (!token) throw ApiException(ApiClient::statusMessage(401), 401);
        const Json user = co_await service_->fetchAuthenticatedUser();
        if (!self || disposed_) co_return false;
        session_ = AuthSession::fromUserJson(*token, user);
        ok = true;
    } catch (const ApiException &error) {
        if (!self || disposed_) co_return false;
        errorMessage_ = error.message();
        tokenRefused = error.statusCode() == 401;
    } catch (...) {
        if (!self || disposed_) co_return false;
        errorMessage_ = QStringLiteral("The saved session could not be restored.");
    }
    if (tokenRefused) {
        session_.reset();
        try {
            co_await storage_.clear();
        } catch (...) {
            // The session is over on this computer either way.
        }
        if (!self || disposed_) co_return false;
    }
    isSubmitting_ = false;
    notify();
    co_return ok;
}

template <typename Call>
QCoro::Task<bool> AuthController::runAction(Call call, QString fallback, bool dropSessionOnFailure) {
    QPointer<AuthController> self(this);
    if (isSubmitting_) co_return false;
    isSubmitting_ = true;
    errorMessage_.reset();
    lastAnswerLost_ = false;
    notify();
    bool ok = false;
    try {
        auto result = co_await call();
        if (!self || disposed_) co_return false;
        // An empty result means the action succeeded without a new session, as changing the
        // password does; the one in memory then stays. A new session also clears a refusal noted
        // earlier.
        if (result) {
            session_ = std::move(*result);
            SessionRefusal::clear();
        }
        ok = true;
    } catch (...) {
        if (!self || disposed_) co_return false;
        errorMessage_ = failureSentence(std::current_exception(), fallback);
        lastAnswerLost_ = isAnswerLost(std::current_exception());
        // Login and registration ask for this, so a failed attempt leaves no earlier session
        // behind. The account changes do not, and the user stays signed in when they fail.
        if (dropSessionOnFailure) session_.reset();
    }
    isSubmitting_ = false;
    notify();
    co_return ok;
}

namespace {
using MaybeSession = std::optional<AuthSession>;
} // namespace

// Each action names its call and its task before awaiting: GCC 12 destroys a
// temporary closure inside a co_await expression twice, which released the
// captured texts once too often (the typed e-mail of the sign-in form).
QCoro::Task<bool> AuthController::login(QString email, QString password, bool keepSignedIn) {
    auto call = [this, email, password, keepSignedIn]() -> QCoro::Task<MaybeSession> {
        co_return co_await service_->login(email, password, keepSignedIn);
    };
    auto task = runAction(std::move(call), QStringLiteral("Unable to sign in. Please try again."), true);
    co_return co_await std::move(task);
}

QCoro::Task<bool> AuthController::registerCitizen(qint64 barangayId, QString contactNumber, QString email,
                                                  QString name, QString password, QString passwordConfirmation) {
    auto call = [=, this]() -> QCoro::Task<MaybeSession> {
        co_return co_await service_->registerCitizen(barangayId, contactNumber, email, name, password,
                                                     passwordConfirmation);
    };
    auto task = runAction(std::move(call), QStringLiteral("Unable to create the citizen account."), true);
    co_return co_await std::move(task);
}

QCoro::Task<bool> AuthController::changePassword(QString currentPassword, QString password,
                                                 QString passwordConfirmation) {
    auto call = [=, this]() -> QCoro::Task<MaybeSession> {
        co_await service_->changePassword(currentPassword, password, passwordConfirmation);
        co_return std::nullopt;
    };
    auto task = runAction(std::move(call), QStringLiteral("The password could not be changed."), false);
    co_return co_await std::move(task);
}

QCoro::Task<bool> AuthController::updateSettings(std::optional<NotificationPreferences> notificationPreferences,
                                                 std::optional<QString> profileIcon) {
    auto call = [=, this]() -> QCoro::Task<MaybeSession> {
        co_return co_await service_->updateSettings(notificationPreferences, profileIcon);
    };
    auto task = runAction(std::move(call), QStringLiteral("The account settings could not be updated."), false);
    co_return co_await std::move(task);
}

// When the answer is lost, the outcome on the server is unknown, so the user is read again. Both
// known outcomes, saved and plainly refused, return straight away.
QCoro::Task<bool> AuthController::updateProfile(QString contactNumber, QString currentPassword, QString email,
                                                QString name) {
    auto call = [=, this]() -> QCoro::Task<MaybeSession> {
        co_return co_await service_->updateProfile(contactNumber, currentPassword, email, name);
    };
    QPointer<AuthController> self(this);
    auto task = runAction(std::move(call), QStringLiteral("The profile could not be updated."), false);
    const bool saved = co_await std::move(task);
    if (!self || disposed_) co_return false;
    if (saved || !lastAnswerLost_) co_return saved;
    // The change may have reached the server although its answer never came:
    // the profile is read again so that what is shown is what the server holds.
    auto reading = refreshSession();
    const bool read = co_await std::move(reading);
    if (!self || disposed_) co_return false;
    // Replaces whatever message refreshSession() left. The result is false even after a successful
    // read, because the read does not prove that the change was saved.
    errorMessage_ = read ? QStringLiteral("The connection dropped before the server answered. The profile may have "
                                          "been saved; it has been read again.")
                         : QStringLiteral("The connection dropped before the server answered. The profile may have "
                                          "been saved; check it once the connection is back.");
    notify();
    co_return false;
}

// The session ends in memory even when the server or the store fails; the failure only leaves a
// message. While another action is submitting nothing happens and the session stays, so callers
// who depend on the sign-out check isSubmitting() first.
QCoro::Task<void> AuthController::runSignOut(bool everywhere) {
    QPointer<AuthController> self(this);
    if (isSubmitting_) co_return;
    isSubmitting_ = true;
    errorMessage_.reset();
    notify();
    try {
        if (everywhere) {
            co_await service_->logoutAll();
        } else {
            co_await service_->logout();
        }
        if (!self || disposed_) co_return;
    } catch (...) {
        if (!self || disposed_) co_return;
        errorMessage_ = failureSentence(std::current_exception(),
                                        everywhere ? QStringLiteral("Unable to sign out from all devices.")
                                                   : QStringLiteral("The server logout request could not be completed."));
    }
    // Reached after success and failure alike. The session is reset before notify(), so listeners
    // already see the signed-out state and can change the screen.
    session_.reset();
    SessionRefusal::clear();
    isSubmitting_ = false;
    notify();
}

QCoro::Task<void> AuthController::logout() { co_await runSignOut(false); }

QCoro::Task<void> AuthController::logoutAll() { co_await runSignOut(true); }

// Swallows a failure so that quitting can go on. A session marked to be kept is not what
// clearIfSessionOnly() is for; initializeAtStartup() makes the same call at the next start.
QCoro::Task<void> AuthController::endSessionOnlySession() {
    try {
        co_await storage_.clearIfSessionOnly();
    } catch (...) {
        // Nothing more can be done at quit; the next start drops it.
    }
}

} // namespace tovran
