#include "core/auth/auth_token_storage.h"

#include <exception>

namespace tovran {

const QString AuthTokenStorage::tokenKey = QStringLiteral("tovran_auth_token");
const QString AuthTokenStorage::userKey = QStringLiteral("tovran_auth_user");
const QString AuthTokenStorage::sessionOnlyKey = QStringLiteral("tovran_auth_session_only");

AuthTokenStorage::AuthTokenStorage(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

QCoro::Task<std::optional<QString>> AuthTokenStorage::readToken() {
    const auto store = store_;
    const auto token = co_await store->read(tokenKey);
    if (!token || token->trimmed().isEmpty()) co_return std::nullopt;
    co_return token->trimmed();
}

QCoro::Task<void> AuthTokenStorage::saveSession(AuthSession session, std::optional<bool> keepSignedIn) {
    const auto store = store_;
    // The mark goes in before the token and comes out after it, so that a
    // crash in between never leaves a session that outlives its run.
    if (keepSignedIn == false) co_await store->write(sessionOnlyKey, QStringLiteral("1"));
    co_await store->write(tokenKey, session.token());
    co_await store->write(userKey, jsonDump(session.toStorageJson()));
    if (keepSignedIn == true) co_await store->remove(sessionOnlyKey);
}

QCoro::Task<void> AuthTokenStorage::clear() {
    const auto store = store_;
    // Token and user record go together (tasks run on creation); the second is
    // awaited even when the first fails, so neither is left running unowned.
    // The session-only mark goes last, so a crash before it leaves no token
    // without its mark.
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
    co_await store->remove(sessionOnlyKey);
}

QCoro::Task<bool> AuthTokenStorage::clearIfSessionOnly() {
    const auto store = store_;
    if (!(co_await store->read(sessionOnlyKey))) co_return false;
    co_await clear();
    co_return true;
}

} // namespace tovran
