#include "core/auth/auth_token_storage.h"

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
    co_await store->remove(tokenKey);
    co_await store->remove(userKey);
}

} // namespace tovran
