/*
 * Makes creates repeatable by remembering, per idempotency key, either that a create is running or
 * what it answered. claimCreate replays, refuses or hands out a claim, and keepCreated closes that
 * claim with the finished reply. answerOnce runs both around a create that finishes at once. The
 * kept replies and pending keys live in the backend state, so all routes share them.
 */
#include "idempotent_creates.h"

#include "backend_state.h"
#include "http_reply.h"
#include "request_validator.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>

namespace devbackend {
namespace {

constexpr int kKeyMaxLength = 255;
constexpr qint64 kKeptSeconds = 24 * 3600;

QString idempotencyKey(const QHttpServerRequest &request) {
    for (const auto &[name, value] : request.headers())
        if (name.compare("idempotency-key", Qt::CaseInsensitive) == 0) return QString::fromUtf8(value).trimmed();
    return {};
}

// The validator gets an empty body because it serves only to give this refusal the same form as a
// failed field.
QHttpServerResponse keyRefusal(const QString &message) {
    RequestValidator validator(Json::object());
    validator.fail("idempotency_key", message);
    return validator.failureReply();
}

QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    default: return QStringLiteral("GET");
    }
}

} // namespace

std::variant<QHttpServerResponse, CreateClaim> claimCreate(BackendState &state, const QHttpServerRequest &request) {
    const QString key = idempotencyKey(request);
    // Without a key the claim is empty, and keepCreated then ignores it, so the create runs
    // unguarded.
    if (key.isEmpty()) return CreateClaim{};
    if (key.size() > kKeyMaxLength)
        return keyRefusal(QStringLiteral("The idempotency key must not be greater than %1 characters.").arg(kKeyMaxLength));

    auto &kept = state.idempotentCreates.kept;
    const QDateTime now = state.now();
    // Old results are dropped here, on the next request with a key, and before the lookup so that
    // none of them is replayed. One exactly 24 hours old still counts.
    std::erase_if(kept, [&](const auto &entry) { return entry.second.keptAt.secsTo(now) > kKeptSeconds; });

    const Account *caller = state.accountForToken(bearerToken(request));
    // The query is not part of the path, and callers without an account share id 0.
    const IdempotentCreates::Key id{caller ? caller->id : 0,
                                    methodName(request.method()) + QLatin1Char(' ') + request.url().path(), key};
    const QByteArray digest = QCryptographicHash::hash(request.body(), QCryptographicHash::Sha256);
    if (const auto found = kept.find(id); found != kept.end()) {
        if (found->second.requestDigest != digest)
            return keyRefusal(QStringLiteral("The idempotency key has already been used for a different request."));
        return QHttpServerResponse(found->second.mimeType, found->second.body, found->second.status);
    }
    if (state.idempotentCreates.pending.count(id))
        return messageReply(QStringLiteral("A request with this idempotency key is still being processed."),
                            Status::Conflict);
    // The key stays pending until keepCreated gets this claim; until then repeats are answered
    // with a conflict.
    state.idempotentCreates.pending.insert(id);
    return CreateClaim{id, digest};
}

void keepCreated(BackendState &state, const CreateClaim &claim, const QHttpServerResponse &reply) {
    if (!claim.key) return;
    // Released for a failed create too, or a corrected retry would meet the conflict reply.
    state.idempotentCreates.pending.erase(*claim.key);
    const int status = int(reply.statusCode());
    if (status >= 200 && status < 300)
        state.idempotentCreates.kept[*claim.key] = {claim.requestDigest, reply.statusCode(), reply.mimeType(),
                                                    reply.data(), state.now()};
}

QHttpServerResponse answerOnce(BackendState &state, const QHttpServerRequest &request,
                               const std::function<QHttpServerResponse()> &create) {
    auto claim = claimCreate(state, request);
    // Moved out because a QHttpServerResponse cannot be copied.
    if (auto *answered = std::get_if<QHttpServerResponse>(&claim)) return std::move(*answered);
    QHttpServerResponse reply = create();
    keepCreated(state, std::get<CreateClaim>(claim), reply);
    return reply;
}

} // namespace devbackend
