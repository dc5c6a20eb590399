#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHttpServerResponse>
#include <QString>

#include <functional>
#include <map>
#include <tuple>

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
};

// A create that a client may send again after losing the answer (a dropped connection, a proxy
// that gave up): a request carrying an "Idempotency-Key" that this account already used on this
// route gets the first result again instead of `create` making a second record; the same key with
// a different body is refused with 422. Only creates that succeeded are kept (for a day), so a
// request refused for its input can be corrected and sent again under the same key. A route opts
// in by answering through this.
QHttpServerResponse answerOnce(BackendState &state, const QHttpServerRequest &request,
                               const std::function<QHttpServerResponse()> &create);

} // namespace devbackend
