/*
 * Turns handler results into JSON replies and reads what routes need from a request: the body, the
 * query values and the signed-in caller. The data, message and refusal replies all end in
 * jsonReply. The three refusing functions start with authenticate, which looks up the bearer
 * token's account in the backend state, and then check its role. They return the reply to send, or
 * nothing once the caller is filled in, so a route goes on only when it gets no reply back.
 */
#include "http_reply.h"

#include "backend_state.h"

#include <QUrl>

namespace devbackend {

QHttpServerResponse jsonReply(const Json &body, Status status) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()), status);
}

QHttpServerResponse dataReply(const Json &data, Status status) { return jsonReply(Json{{"data", data}}, status); }

QHttpServerResponse messageReply(const QString &message, Status status) {
    return jsonReply(Json{{"message", toStd(message)}}, status);
}

QHttpServerResponse unauthorizedReply() {
    return messageReply(QStringLiteral("Unauthenticated."), Status::Unauthorized);
}

QHttpServerResponse notFoundReply() {
    return messageReply(QStringLiteral("The requested resource was not found."), Status::NotFound);
}

std::optional<Json> requestBody(const QHttpServerRequest &request) {
    const QByteArray body = request.body().trimmed();
    if (body.isEmpty()) return Json::object();
    // With exceptions off, malformed text yields a discarded value instead of throwing. An array
    // or a bare number parses well but is turned down by the object check.
    Json parsed = Json::parse(body.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

QHttpServerResponse invalidBodyReply() {
    return messageReply(QStringLiteral("The request body must be a JSON object."), Status::BadRequest);
}

std::map<QString, QString> queryValues(const QHttpServerRequest &request) {
    std::map<QString, QString> values;
    // Kept encoded until the pairs are split: "a=1%262&b=x+y" gives a = "1&2" and b = "x y",
    // whereas decoding first would split the first value at its "&".
    const QByteArray query = request.url().query(QUrl::FullyEncoded).toUtf8();
    for (QByteArray pair : query.split('&')) {
        if (pair.isEmpty()) continue;
        // Before percent-decoding, so that an encoded "%2B" still comes out as a real plus.
        pair.replace('+', ' ');
        // Splits at the first "=": "a=b=c" gives the value "b=c", and a pair without "=" gets an
        // empty value. A repeated key keeps its last value.
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        values[QUrl::fromPercentEncoding(key)] = QUrl::fromPercentEncoding(value);
    }
    return values;
}

QString bearerToken(const QHttpServerRequest &request) {
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("authorization", Qt::CaseInsensitive) != 0) continue;
        const QByteArray trimmed = value.trimmed();
        // Seven is the length of "bearer " with its blank, and at least one character must follow.
        if (trimmed.size() > 7 && trimmed.first(7).compare("bearer ", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(trimmed.mid(7).trimmed());
        // The first Authorization header decides; one with another scheme counts as no token.
        return {};
    }
    return {};
}

std::optional<Caller> authenticate(const QHttpServerRequest &request, BackendState &state) {
    const QString token = bearerToken(request);
    if (token.isEmpty()) return std::nullopt;
    Account *account = state.accountForToken(token);
    if (!account) return std::nullopt;
    return Caller{account, token};
}

std::optional<QHttpServerResponse> refuseNonAdministrator(const QHttpServerRequest &request, BackendState &state,
                                                          Caller &caller) {
    const auto found = authenticate(request, state);
    if (!found) return unauthorizedReply();
    if (found->account->role != QLatin1String("tovran_admin"))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);
    // Written on success alone, so after a refusal the caller is unchanged.
    caller = *found;
    return std::nullopt;
}

bool isOfficeAccount(const Account &account) {
    return account.role == QLatin1String("tovran_admin") || account.role == QLatin1String("tovran_staff");
}

std::optional<QHttpServerResponse> refuseNonOfficeUser(const QHttpServerRequest &request, BackendState &state,
                                                       Caller &caller) {
    const auto found = authenticate(request, state);
    if (!found) return unauthorizedReply();
    if (!isOfficeAccount(*found->account))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);
    caller = *found;
    return std::nullopt;
}

std::optional<QHttpServerResponse> refuseNonStationReader(const QHttpServerRequest &request, BackendState &state,
                                                          Caller &caller) {
    const auto found = authenticate(request, state);
    if (!found) return unauthorizedReply();
    if (!isOfficeAccount(*found->account) && found->account->role != QLatin1String("bdrrm"))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);
    caller = *found;
    return std::nullopt;
}

bool readsStationsOf(const Account &account, qint64 barangayId) {
    // An account without a barangay that is not an office account reads no station.
    return isOfficeAccount(account) || (account.barangayId && *account.barangayId == barangayId);
}

} // namespace devbackend
