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

    explicit AuthTokenStorage(std::shared_ptr<SecureStore> store = SecureStore::shared());

    // The stored token trimmed; absent when missing or blank.
    QCoro::Task<std::optional<QString>> readToken();
    QCoro::Task<void> saveSession(AuthSession session);
    QCoro::Task<void> clear();

private:
    std::shared_ptr<SecureStore> store_;
};

} // namespace tovran
