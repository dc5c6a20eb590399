#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHttpServerResponse>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <variant>

class QHttpServerRequest;

namespace devbackend {

class BackendState;

// The first results of creates that carried an "Idempotency-Key", per account and route.
class IdempotentCreates {
public:
    struct Kept {
        QByteArray requestDigest;  // of the request body
        QHttpServerResponse::StatusCode status;
        QByteArray mimeType;
        QByteArray body;
        QDateTime keptAt;
    };
    // Account id (0 for a caller without an account), method and path, key.
    using Key = std::tuple<qint64, QString, QString>;

    std::map<Key, Kept> kept;
    // Creates whose answer is still being made off the server's thread.
    std::set<Key> pending;
};

// A create that went ahead under an "Idempotency-Key" (none without one): where its result is kept.
struct CreateClaim {
    std::optional<IdempotentCreates::Key> key;
    QByteArray requestDigest;
};

// A create that a client may send again after losing the answer (a dropped connection, a proxy
// that gave up): a request carrying an "Idempotency-Key" that this account already used on this
// route gets the first result again instead of `create` making a second record; the same key with
// a different body is refused with 422. Only creates that succeeded are kept (for a day), so a
// request refused for its input can be corrected and sent again under the same key. A route opts
// in by answering through this.
// The same for a create whose answer is made later, off the server's thread: the answer to send at
// once (the first result again, or a refusal, also of a repeat that arrives while the first is still
// being made), or the claim under which keepCreated then keeps the result.
std::variant<QHttpServerResponse, CreateClaim> claimCreate(BackendState &state, const QHttpServerRequest &request);
void keepCreated(BackendState &state, const CreateClaim &claim, const QHttpServerResponse &reply);

QHttpServerResponse answerOnce(BackendState &state, const QHttpServerRequest &request,
                               const std::function<QHttpServerResponse()> &create);

} // namespace devbackend
