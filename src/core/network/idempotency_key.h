#pragma once

#include "core/json/json.h"
#include "core/network/api_client.h"

#include <QByteArray>

namespace tovran {

// The "Idempotency-Key" of one user action that creates something. Sending the same request
// again under the same key (the user retrying after a lost answer) lets the server answer with
// the first result instead of making a second record. The key outlives failed attempts and is
// dropped once the action succeeded or was abandoned; a changed request gets a new key, since
// the server refuses a used key for a different body.
class IdempotencyKey {
public:
    static constexpr const char *headerName = "Idempotency-Key";

    // The key to send a request under; `content` is what the request carries (its body, or the
    // form's values it is built from).
    QByteArray forRequest(const Json &content);
    // After success or when the action ends: the next request is a new action.
    void reset();

    const QByteArray &current() const { return key_; }

private:
    QByteArray key_;
    // A digest only: the content may hold a password.
    QByteArray sentDigest_;
};

// The header that carries `key`; none for an empty key.
HttpHeaders idempotencyHeader(const QByteArray &key);

} // namespace tovran
