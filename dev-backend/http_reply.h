#pragma once

#include "backend_json.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>

#include <map>
#include <optional>

namespace devbackend {

struct Account;
class BackendState;

using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse jsonReply(const Json &body, Status status = Status::Ok);
// {"data": ...}, the shape of every successful reply that carries a payload.
QHttpServerResponse dataReply(const Json &data, Status status = Status::Ok);
// {"message": ...}, for refusals and for acknowledgements without payload.
QHttpServerResponse messageReply(const QString &message, Status status = Status::Ok);
QHttpServerResponse unauthorizedReply();
QHttpServerResponse notFoundReply();

// The body as a JSON object; an empty body counts as the empty object. Absent when the body is
// not a JSON object: answer that with invalidBodyReply().
std::optional<Json> requestBody(const QHttpServerRequest &request);
QHttpServerResponse invalidBodyReply();

// Query values decoded as a form: "+" is a blank.
std::map<QString, QString> queryValues(const QHttpServerRequest &request);

// The token of an "Authorization: Bearer ..." header, or an empty text.
QString bearerToken(const QHttpServerRequest &request);

struct Caller {
    Account *account = nullptr;
    QString token;
};

// The signed-in caller of a request, absent for a missing, unknown or revoked token (answer 401).
std::optional<Caller> authenticate(const QHttpServerRequest &request, BackendState &state);

// The refusal for anyone but a signed-in office administrator (401, or 403 for another role), or
// none with `caller` set.
std::optional<QHttpServerResponse> refuseNonAdministrator(const QHttpServerRequest &request, BackendState &state,
                                                          Caller &caller);

// The refusal for anyone but a signed-in office user, administrator or staff (401, or 403 for another
// role), or none with `caller` set.
std::optional<QHttpServerResponse> refuseNonOfficeUser(const QHttpServerRequest &request, BackendState &state,
                                                       Caller &caller);
bool isOfficeAccount(const Account &account);

// Station data is read by office users (all of it) and barangay responders (their own barangay's). The refusal
// for anyone else (401, or 403 for another role), or none with `caller` set.
std::optional<QHttpServerResponse> refuseNonStationReader(const QHttpServerRequest &request, BackendState &state,
                                                          Caller &caller);
// Whether a station reader sees the stations of this barangay.
bool readsStationsOf(const Account &account, qint64 barangayId);

} // namespace devbackend
