#include "core/auth/auth_token_storage.h"

#include <exception>

namespace tovran {

const QString AuthTokenStorage::tokenKey = QStringLiteral("tovran_auth_token");
const QString AuthTokenStorage::userKey = QStringLiteral("tovran_auth_user");

AuthTokenStorage::AuthTokenStorage(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

QCoro::Task<std::optional<QString>> AuthTokenStorage::readToken() {
    const auto store = store_;
    const auto token = co_await store->read(tokenKey);
    if (!token || token->trimmed().isEmpty()) co_return std::nullopt;
    co_return token->trimmed();
}

QCoro::Task<void> AuthTokenStorage::saveSession(AuthSession session) {
    const auto store = store_;
    co_await store->write(tokenKey, session.token());
    co_await store->write(userKey, jsonDump(session.toStorageJson()));
}

QCoro::Task<void> AuthTokenStorage::clear() {
    const auto store = store_;
    // Both removals start at once (tasks run on creation); the second is
    // awaited even when the first fails, so neither is left running unowned.
    auto removeToken = store->remove(tokenKey);
    auto removeUser = store->remove(userKey);
    std::exception_ptr failure;
    try {
        co_await std::move(removeToken);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(removeUser);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace tovran
