/*
 * Serves the administrators' list of provider credentials and the two steps that change one: test,
 * then activate. A test judges the candidate by its shape and, on success, stores a grant under a
 * random token. Activation spends that token and updates the provider's entry if provider,
 * account, time and credential hash all agree. Both steps and the list work on one in-memory store
 * that the route handlers share.
 */
#include "integration_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "idempotent_creates.h"
#include "request_validator.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <vector>

namespace devbackend {
namespace {

constexpr int kTokenLifetimeSeconds = 300;
constexpr int kCredentialMaxLength = 255;

// The outcome of one test. Its HTTP status and response time come from the preset values of the
// integration, not from a measurement.
struct ProviderTest {
    QString status;
    int httpStatus = 0;
    int responseMs = 0;
    QString message;
    QDateTime testedAt;
};

// One provider. The fields down to usesStations are set by the seed and describe how tests turn
// out; the ones after it hold the credential's state and change with tests and activations.
struct Integration {
    QString key;
    QString displayName;
    QString purpose;
    // What a credential of this provider looks like; anything else the provider refuses.
    QRegularExpression credentialShape;
    int acceptedResponseMs = 0;
    int refusedStatus = 401;
    QString acceptedMessage;
    QString refusedMessage;
    bool usesStations = false;  // tested by pulling one station's current reading

    // The seed sets "environment" or "disabled"; an activation sets "database".
    QString source = QStringLiteral("none");
    // Its presence is what the list reports as "configured".
    std::optional<QString> maskedCredential;
    QByteArray credentialHash;
    // Counts activations, so it is 0 until the first one.
    int version = 0;
    std::optional<QDateTime> updatedAt;
    std::optional<std::pair<qint64, QString>> updatedBy;
    std::optional<ProviderTest> lastTest;
};

// What a passed test allows: this account may activate the credential with this hash for this
// provider until the time given. The hash ties the token to the tested text without keeping that
// text.
struct ActivationGrant {
    QString provider;
    qint64 accountId = 0;
    QByteArray credentialHash;
    QDateTime expiresAt;
};

struct IntegrationStore {
    std::vector<Integration> integrations;
    std::map<QString, ActivationGrant> grants;  // by token

    // The pointer leads into the vector, so it holds only as long as no integration is added or
    // removed. After registration nothing here does either.
    Integration *find(const QString &key) {
        for (Integration &integration : integrations) {
            if (integration.key == key) return &integration;
        }
        return nullptr;
    }
};

QByteArray hashOf(const QString &credential) {
    return QCryptographicHash::hash(credential.toUtf8(), QCryptographicHash::Sha256);
}

// Twelve dots whatever the length, then at most a quarter of the text and no more than four
// characters: 32 characters show their last 4, 8 show 2, and 3 show none.
QString masked(const QString &credential) {
    return QString(12, QChar(0x2022)) + credential.right(qMin<qsizetype>(4, credential.size() / 4));
}

// Fills 24 bytes as six 32-bit words from the operating system's generator and writes them as 48
// hex digits. The byte count must stay a multiple of 4, or the last bytes would be left unfilled.
QString newToken() {
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

// A provider that was not tested yet gives a JSON null, not an empty object.
Json testJson(const std::optional<ProviderTest> &test) {
    if (!test) return nullptr;
    return Json{{"status", toStd(test->status)},
                {"http_status", test->httpStatus},
                {"response_ms", test->responseMs},
                {"message", toStd(test->message)},
                {"tested_at", toStd(StationsState::utcText(test->testedAt))}};
}

// Absent values become null, so each row has the same keys. The credential appears in its masked
// form, and the hash is left out.
Json statusJson(const Integration &integration) {
    Json row = Json::object();
    row["provider"] = toStd(integration.key);
    row["display_name"] = toStd(integration.displayName);
    row["purpose"] = toStd(integration.purpose);
    row["configured"] = integration.maskedCredential.has_value();
    row["credential_source"] = toStd(integration.source);
    row["masked_credential"] = integration.maskedCredential ? Json(toStd(*integration.maskedCredential)) : Json();
    row["credential_version"] = integration.version;
    row["credential_updated_at"] =
        integration.updatedAt ? Json(toStd(StationsState::utcText(*integration.updatedAt))) : Json();
    row["updated_by"] = integration.updatedBy ? Json{{"id", integration.updatedBy->first},
                                                     {"name", toStd(integration.updatedBy->second)}}
                                              : Json();
    row["last_test"] = testJson(integration.lastTest);
    return row;
}

// The two providers at start-up. The weather one shows as configured, with a successful test 26
// hours back moved down to a slot start; the SMS one has no credential and no test, so its row
// shows "configured" false and null for both.
std::vector<Integration> seedIntegrations(const QDateTime &now) {
    Integration weather;
    weather.key = QStringLiteral("weather_underground");
    weather.displayName = QStringLiteral("Weather Underground PWS API");
    weather.purpose = QStringLiteral("Pulls the registered stations' observations every five minutes.");
    weather.credentialShape = QRegularExpression(QStringLiteral("^[0-9a-fA-F]{32}$"));
    weather.acceptedResponseMs = 214;
    weather.refusedStatus = 401;
    weather.acceptedMessage = QStringLiteral("Weather Underground accepted the credential.");
    weather.refusedMessage = QStringLiteral("Weather Underground refused the credential: invalid API key.");
    weather.usesStations = true;
    weather.source = QStringLiteral("environment");
    weather.maskedCredential = QString(12, QChar(0x2022)) + QStringLiteral("7d21");
    weather.lastTest = ProviderTest{QStringLiteral("success"), 200, 231, weather.acceptedMessage,
                                    StationsState::floorToSlot(now.addSecs(-26 * 3600))};

    Integration sms;
    sms.key = QStringLiteral("sms_gateway");
    sms.displayName = QStringLiteral("SMS Alert Gateway");
    sms.purpose = QStringLiteral("Sends alert text messages to barangay responders.");
    sms.credentialShape = QRegularExpression(QStringLiteral("^[A-Za-z0-9]{40}$"));
    sms.acceptedResponseMs = 388;
    sms.refusedStatus = 403;
    sms.acceptedMessage = QStringLiteral("The SMS gateway accepted the credential.");
    sms.refusedMessage = QStringLiteral("The SMS gateway refused the credential: the API token is not recognised.");
    sms.source = QStringLiteral("disabled");
    return {weather, sms};
}

// The first station reporting now, else the first active one: the one a test pulls.
std::optional<QString> testStation(BackendState &state) {
    // Taken once, so that all stations are judged against the same moment.
    const QDateTime now = state.now();
    const auto active = state.stations.activeStations();
    for (const WeatherStation *station : active) {
        if (state.stations.telemetry(*station, now).status == TelemetryStatus::online) return station->stationId;
    }
    if (!active.empty()) return active.front()->stationId;
    return std::nullopt;
}

// Tries a candidate without contacting anyone: the provider's pattern decides. The caller is
// checked before the key is looked up, so others get 401 or 403 whether or not the provider
// exists. A body that fails validation returns before any grant or test result is touched.
QHttpServerResponse testCredential(IntegrationStore &store, BackendState &state, const QString &key,
                                   const QHttpServerRequest &request) {
    Caller caller;
    if (auto refusal = refuseNonAdministrator(request, state, caller)) return std::move(*refusal);
    Integration *integration = store.find(key);
    if (!integration) return notFoundReply();
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    const auto credential = validator.requiredText("credential", kCredentialMaxLength);
    if (!validator.passes()) return validator.failureReply();

    const QDateTime now = state.now();
    const qint64 accountId = caller.account->id;
    // A new test withdraws what an earlier test of this account allowed.
    std::erase_if(store.grants, [&](const auto &entry) {
        return entry.second.provider == key && entry.second.accountId == accountId;
    });
    // Goes into the answer alone and has no say in the outcome. It is null for a provider that
    // does not use stations, or when there is no active station.
    const std::optional<QString> station = integration->usesStations ? testStation(state) : std::nullopt;
    const bool accepted = integration->credentialShape.match(*credential).hasMatch();
    ProviderTest test;
    test.status = accepted ? QStringLiteral("success") : QStringLiteral("failed");
    test.httpStatus = accepted ? 200 : integration->refusedStatus;
    // A refusal is reported as taking a third of the time, in whole milliseconds: 214 becomes 71
    // and 388 becomes 129.
    test.responseMs = accepted ? integration->acceptedResponseMs : integration->acceptedResponseMs / 3;
    test.message = accepted ? integration->acceptedMessage : integration->refusedMessage;
    test.testedAt = now;
    // A failed test is recorded as well, so the list shows the latest attempt. The credential in
    // force is not touched by a test.
    integration->lastTest = test;

    Json data = Json::object();
    data["passed"] = accepted;
    data["provider"] = toStd(key);
    data["station_id"] = station ? Json(toStd(*station)) : Json();
    data["http_status"] = test.httpStatus;
    data["response_ms"] = test.responseMs;
    data["message"] = toStd(test.message);
    if (accepted) {
        const QString token = newToken();
        // The credential itself is dropped after this call, which is why activation needs it sent
        // again and compares hashes.
        store.grants[token] =
            ActivationGrant{key, accountId, hashOf(*credential), now.addSecs(kTokenLifetimeSeconds)};
        data["activation_token"] = toStd(token);
        data["activation_token_expires_in_seconds"] = kTokenLifetimeSeconds;
    } else {
        // The keys stay in the answer with null, so a client reads the same shape after a failed
        // test.
        data["activation_token"] = nullptr;
        data["activation_token_expires_in_seconds"] = nullptr;
    }
    return dataReply(data);
}

// Puts a tested credential in force. Checks of the caller, the provider and the body come first
// and leave the token usable; from the lookup of the grant on, the attempt costs the token.
QHttpServerResponse activateCredential(IntegrationStore &store, BackendState &state, const QString &key,
                                       const QHttpServerRequest &request) {
    Caller caller;
    if (auto refusal = refuseNonAdministrator(request, state, caller)) return std::move(*refusal);
    Integration *integration = store.find(key);
    if (!integration) return notFoundReply();
    const auto body = requestBody(request);
    if (!body) return invalidBodyReply();
    RequestValidator validator(*body);
    const auto credential = validator.requiredText("credential", kCredentialMaxLength);
    const auto token = validator.requiredText("activation_token");
    const auto confirmation = body->find("confirm_authorized_change");
    // Only a JSON true passes; the text "true" and the number 1 are refused. The type is checked
    // first because get<bool>() throws on other types.
    if (confirmation == body->end() || !confirmation->is_boolean() || !confirmation->get<bool>()) {
        validator.fail("confirm_authorized_change",
                       QStringLiteral("The confirm authorized change field must be accepted."));
    }
    if (!validator.passes()) return validator.failureReply();

    // A token is good for one attempt: whatever happens next, it is gone.
    const auto grant = store.grants.find(*token);
    const bool known = grant != store.grants.end();
    // Copied before the erase, which would leave the iterator dangling while the checks below
    // still need the grant.
    const ActivationGrant granted = known ? grant->second : ActivationGrant{};
    if (known) store.grants.erase(grant);
    // Unknown, foreign and expired tokens get the same message, so the answer does not tell which
    // it was. A token is still good at the exact second it expires.
    if (!known || granted.provider != key || granted.accountId != caller.account->id ||
        state.now() > granted.expiresAt) {
        RequestValidator refusal(*body);
        refusal.fail("activation_token",
                     QStringLiteral("The activation token is invalid or has expired. Test the credential again."));
        return refusal.failureReply();
    }
    // A mismatch also costs the token, which is already erased, so the credential has to be tested
    // again.
    if (hashOf(*credential) != granted.credentialHash) {
        RequestValidator refusal(*body);
        refusal.fail("credential", QStringLiteral("The credential does not match the credential that passed the test."));
        return refusal.failureReply();
    }

    integration->source = QStringLiteral("database");
    integration->maskedCredential = masked(*credential);
    integration->credentialHash = granted.credentialHash;
    // Goes up on each activation, even when the same credential is activated again.
    ++integration->version;
    integration->updatedAt = state.now();
    integration->updatedBy = std::pair{caller.account->id, caller.account->name};
    return jsonReply(Json{{"message", "Credential activated."}, {"data", statusJson(*integration)}});
}

} // namespace

// Each handler holds the store through a shared pointer, so it lives as long as the routes do. The
// state is captured by reference and must outlive the server's handling of requests.
void registerIntegrationRoutes(QHttpServer &server, BackendState &state) {
    using Method = QHttpServerRequest::Method;
    auto store = std::make_shared<IntegrationStore>();
    store->integrations = seedIntegrations(state.now());
    server.route("/api/admin/integrations", Method::Get, [store, &state](const QHttpServerRequest &request) {
        Caller caller;
        if (auto refusal = refuseNonAdministrator(request, state, caller)) return std::move(*refusal);
        Json rows = Json::array();
        for (const Integration &integration : store->integrations) rows.push_back(statusJson(integration));
        return dataReply(rows);
    });
    // Not answered through answerOnce: a repeated test runs again, and its new token replaces the
    // one the first run handed out.
    server.route("/api/admin/integrations/<arg>/test", Method::Post,
                 [store, &state](const QString &key, const QHttpServerRequest &request) {
                     return testCredential(*store, state, key, request);
                 });
    server.route("/api/admin/integrations/<arg>/activate", Method::Post,
                 [store, &state](const QString &key, const QHttpServerRequest &request) {
                     // The activation token is spent by the first request: a retry after a lost
                     // answer would otherwise be refused although the credential was stored.
                     return answerOnce(state, request, [&] { return activateCredential(*store, state, key, request); });
                 });
}

} // namespace devbackend
