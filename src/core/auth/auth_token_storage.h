#pragma once

#include "core/auth/auth_session.h"
#include "core/platform/secure_store.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tovran {

// Keeps the session in the encrypted per-user store so it survives a restart.
class AuthTokenStorage {
public:
    static const QString tokenKey;
    static const QString userKey;
    // Marks a session that must not outlive the run ("Keep me signed in" unticked).
    static const QString sessionOnlyKey;

    explicit AuthTokenStorage(std::shared_ptr<SecureStore> store = SecureStore::shared());

    // The stored token trimmed; absent when missing or blank.
    QCoro::Task<std::optional<QString>> readToken();
    // keepSignedIn: true keeps the session across restarts, false lets it end
    // with the run, absent leaves the current choice as it is.
    QCoro::Task<void> saveSession(AuthSession session, std::optional<bool> keepSignedIn = true);
    QCoro::Task<void> clear();
    // Forgets a session that was meant to end with its run: at quit, and at
    // start-up after a run that could not clean up (a crash).
    QCoro::Task<bool> clearIfSessionOnly();

private:
    std::shared_ptr<SecureStore> store_;
};

} // namespace tovran
