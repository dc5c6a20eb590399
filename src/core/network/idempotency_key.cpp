/*
 * Keeps one random key for as long as the request's content hashes the same, and makes another
 * when the content differs or after reset().
 */
#include "core/network/idempotency_key.h"

#include <QCryptographicHash>
#include <QUuid>

namespace tovran {

QByteArray IdempotencyKey::forRequest(const Json &content) {
    // Hashes the serialized JSON, so changing one value from 1 to 2 is enough for a new key.
    QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(content.dump()), QCryptographicHash::Sha256);
    if (key_.isEmpty() || digest != sentDigest_) {
        key_ = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        sentDigest_ = std::move(digest);
    }
    return key_;
}

HttpHeaders idempotencyHeader(const QByteArray &key) {
    if (key.isEmpty()) return {};
    return {{IdempotencyKey::headerName, key}};
}

void IdempotencyKey::reset() {
    key_.clear();
    sentDigest_.clear();
}

} // namespace tovran
