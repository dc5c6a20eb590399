/*
 * Carries live stations, trends and alerts from the main window to detached windows as JSON text.
 * On the main side, registerMainProvider() installs a handler that passes each request to
 * answer(), which builds a snapshot from what the pollers already hold. On the detached side, the
 * fetch methods send a method name, parse the reply and turn it into models, or into an
 * ApiException when it is not ready. The read and write helpers must agree on the JSON keys. One
 * process-wide pointer records which bridge's handler is installed.
 */
#include "features/operations_center/controllers/operations_center_cross_window_data_bridge.h"

#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/data/operations_center_reply_reading.h"
#include "features/operations_center/models/operations_center_exception.h"
#include "features/operations_center/models/operations_center_snapshot_json.h"

#include <limits>
#include <stdexcept>

namespace tovran {

const QString OperationsCenterCrossWindowDataBridge::liveSnapshotMethod =
    QStringLiteral("operations_center.live_snapshot");
const QString OperationsCenterCrossWindowDataBridge::trendSnapshotMethod =
    QStringLiteral("operations_center.trend_snapshot");
const QString OperationsCenterCrossWindowDataBridge::alertSnapshotMethod =
    QStringLiteral("operations_center.alert_snapshot");

namespace {

// The bridge whose handler answers the channel now; one process, one channel.
const OperationsCenterCrossWindowDataBridge *currentProvider = nullptr;

// The form of every successful reply: ready is true and the data sits under payloadKey, which must
// be the key the matching read method hands to payloadOf().
Json readyReply(const QDateTime &nowUtc, const char *payloadKey, Json payload) {
    Json reply = Json::object();
    reply["ready"] = true;
    reply["generated_at_utc"] = operationsCenterUtcJson(nowUtc);
    reply[payloadKey] = std::move(payload);
    return reply;
}

// A detached window's data is no more current than the main window's copy:
// when that arrived, and why the main window's newest refresh failed.
Json refreshErrorJson(const std::optional<ApiException> &error) {
    return error ? Json{{"message", ss(error->message())},
                        {"status_code", error->statusCode() ? Json(*error->statusCode()) : Json(nullptr)}}
                 : Json(nullptr);
}

// The main window's newest failure for this data: the refused session while
// the backend refuses it (the pollers then hold their ticks, and an older
// failure would stand for it), else the poller's own.
std::optional<ApiException> mainFailure(const std::optional<ApiException> &pollerError) {
    // A refused session outranks the poller's own error. If the poller last failed with a 500 and
    // the session is then refused, the detached window is told 401.
    if (SessionRefusal::isRefused()) return ApiException(ApiClient::statusMessage(401), 401);
    return pollerError;
}

// Adds the fields that readOrigin() reads back. refresh_error is null when there is no failure,
// and readOrigin() takes only an object there as a failure.
Json withOrigin(Json reply, const OperationsCenterAnswerPoller &poller) {
    reply["updated_at_utc"] = operationsCenterUtcJson(poller.dataAge().updatedAt);
    reply["refresh_interval_ms"] = qint64(poller.refreshInterval().count());
    reply["refresh_error"] = refreshErrorJson(mainFailure(poller.error()));
    return reply;
}

// Accepts a code written as a whole number, a fraction or text, and gives nothing for other types,
// so the null that notReady() writes yields no code. The range check comes before the cast to int:
// 3000000000 is above the largest 32-bit int and gives nothing instead of a wrapped number.
std::optional<int> statusCodeOf(const Json &code) {
    std::optional<qint64> status;
    if (code.is_number()) status = code.is_number_float() ? truncatedInteger(code.get<double>()) : jsonToInteger(code);
    else if (code.is_string()) status = jsonToInteger(code);
    if (status && *status >= std::numeric_limits<int>::min() && *status <= std::numeric_limits<int>::max())
        return int(*status);
    return std::nullopt;
}

// Says that the data is not there yet, using the failure's message and status if there is one and
// the fallback text otherwise. On the detached side payloadOf() turns this into an ApiException.
Json notReady(const std::optional<ApiException> &error, const QString &fallback) {
    Json reply = Json::object();
    reply["ready"] = false;
    reply["message"] = ss(error ? error->message() : fallback);
    reply["status_code"] = error && error->statusCode() ? Json(*error->statusCode()) : Json(nullptr);
    return reply;
}

// For a request that is itself wrong, as opposed to data that has not arrived, so there is no
// status code to pass on.
Json refusal(const QString &message) { return Json{{"ready", false}, {"message", ss(message)}}; }

// Before the first success the reply is not ready and carries any failure as its message. After
// it, a failure travels beside the stations in refresh_error, so a detached window can go on
// showing them and still learn that the main window's refresh fails.
Json liveSnapshot(const OperationsCenterLiveDataController *live, const QDateTime &nowUtc) {
    const QString fallback = QStringLiteral("Main Operations Center is still loading live station data.");
    if (!live) return notReady(std::nullopt, fallback);
    // Once loaded, a later failed refresh still answers with the last good stations.
    if (!live->hasLoaded()) return notReady(mainFailure(live->error()), fallback);
    Json stations = Json::array();
    for (const auto &station : live->stations()) stations.push_back(operationsCenterLiveStationJson(station));
    return withOrigin(readyReply(nowUtc, "stations", std::move(stations)), *live);
}

struct TrendRequest {
    QString stationId;
    std::optional<OperationsCenterTrendWindow> window;
};

// Reads the station and window in one normal form, so that " st1 " and "ST1" ask for the same
// trend. The window stays unset if its text matches no known value.
TrendRequest trendRequest(const Json &arguments) {
    // Anything but a map counts as an empty one.
    const Json &request = arguments;
    TrendRequest read;
    read.stationId = jsonToText(jsonMember(request, "station_id")).trimmed().toUpper();
    const QString windowValue = jsonToText(jsonMember(request, "window")).trimmed().toLower();
    for (const auto candidate : operationsCenterTrendWindows()) {
        // The requested text was lowered above, so a window's API value must be lower case to
        // match at all.
        if (operationsCenterTrendWindowApiValue(candidate) == windowValue) read.window = candidate;
    }
    // A missing window makes the whole request incomplete. With station "ST1" and no window, the
    // cleared ID leads trendSnapshot() to answer "incomplete"; with window "xyz" the ID stays and
    // the answer is "unsupported".
    if (windowValue.isEmpty()) read.stationId.clear();
    return read;
}

// Checks the request before looking for the controller, so a malformed request gets the same
// refusal whether or not trends are available.
Json trendSnapshot(const OperationsCenterTrendController *trends, const Json &arguments, const QDateTime &nowUtc) {
    const TrendRequest request = trendRequest(arguments);
    if (request.stationId.isEmpty()) return refusal(QStringLiteral("Detached trend request is incomplete."));
    if (!request.window) return refusal(QStringLiteral("Detached trend window is unsupported."));

    const QString fallback = QStringLiteral("Main Operations Center has not cached this trend yet.");
    if (!trends) return notReady(std::nullopt, fallback);
    // What the main window's tiles keep, and what it keeps for the displays that ask.
    const auto snapshot = trends->snapshotFor(request.stationId, *request.window);
    if (!snapshot.trend) return notReady(mainFailure(snapshot.error), fallback);
    // The cached trend, with why the main window's newest refresh of it failed.
    Json reply = readyReply(nowUtc, "trend", operationsCenterStationTrendJson(*snapshot.trend));
    // Only the failure is added, without the update time and interval that withOrigin() writes.
    // fetchTrend() takes nothing but the failure from the origin.
    reply["refresh_error"] = refreshErrorJson(mainFailure(snapshot.error));
    return reply;
}

Json alertSnapshot(const OperationsCenterAlertDataController *alerts, const QDateTime &nowUtc) {
    const QString fallback = QStringLiteral("Main Operations Center is still loading active alerts.");
    if (!alerts) return notReady(std::nullopt, fallback);
    if (!alerts->hasLoaded()) return notReady(mainFailure(alerts->error()), fallback);
    return withOrigin(readyReply(nowUtc, "data", operationsCenterAlertCenterJson(alerts->operationalAlerts(), nowUtc)),
                      *alerts);
}

// Wraps finished text in a task. The reply is taken by value, so the coroutine owns its copy and
// does not depend on the handler's locals.
QCoro::Task<QString> answered(QString reply) { co_return reply; }

// A reply's payload, or the ApiException its not-ready form stands for.
const Json &payloadOf(const Json &reply, const char *key, const QString &fallback, const QString &invalid) {
    // Anything but a map reads as an empty one.
    const Json &map = reply;
    const Json &ready = jsonMember(map, "ready");
    // Only a real boolean true counts as ready. A missing field, the number 1 or the text "true"
    // all lead to the exception.
    if (!(ready.is_boolean() && ready.get<bool>())) {
        const QString message = jsonToText(jsonMember(map, "message")).trimmed();
        throw ApiException(message.isEmpty() ? fallback : message, statusCodeOf(jsonMember(map, "status_code")));
    }
    const Json &payload = jsonMember(map, key);
    // Stations come as an array and the other payloads as an object. The string_view makes this
    // compare the characters of the key, not the two pointers. The result is a reference taken
    // from the reply, so the reply must outlive its use.
    if (key == std::string_view("stations") ? !payload.is_array() : !payload.is_object()) throw ApiException(invalid);
    return payload;
}

Json parsedReply(const QString &text) {
    try {
        return parseJson(text.toUtf8());
    } catch (...) {
        // An unreadable reply reads as an empty map: not ready, with the fallback.
        return Json::object();
    }
}

} // namespace

OperationsCenterCrossWindowDataBridge::OperationsCenterCrossWindowDataBridge(WindowsMultiWindowService service,
                                                                             Clock clock)
    : service_(std::move(service)), clock_(std::move(clock)) {
    // A caller may pass an empty clock to get the system's UTC time; calling an empty function
    // would throw.
    if (!clock_) clock_ = [] { return QDateTime::currentDateTimeUtc(); };
}

OperationsCenterCrossWindowDataBridge::~OperationsCenterCrossWindowDataBridge() { unregisterMainProvider(); }

void OperationsCenterCrossWindowDataBridge::registerMainProvider(OperationsCenterAlertDataController *alerts,
                                                                 OperationsCenterLiveDataController *live,
                                                                 OperationsCenterTrendController *trends,
                                                                 RequestObserver onRequest) {
    const Providers providers{alerts, live, trends};
    // The handler captures a copy of the clock and not the bridge, so it needs nothing from this
    // object when it runs.
    const Clock clock = clock_;
    service_.setOperationsCenterDataHandler([providers, clock, onRequest](QString method, QString arguments) {
        // Answered at once from the pollers' state of this moment; a method
        // the handler does not know fails the call.
        const Json read = parsedReply(arguments);
        // The observer sees each request before it is answered, and before the method name is
        // checked. Arguments that could not be parsed reach it as an empty object.
        if (onRequest) onRequest(method, read);
        const Json reply = answer(method, read, providers, clock());
        return answered(jsonDump(reply));
    });
    // The latest registration wins. If another bridge registers later, this one stops being the
    // main provider and its unregister call does nothing.
    currentProvider = this;
}

void OperationsCenterCrossWindowDataBridge::unregisterMainProvider() {
    // Every bridge runs this on destruction, also one that only fetches. Without the check,
    // closing such a bridge would reset the pointer that belongs to the registered one.
    if (currentProvider != this) return;
    service_.setOperationsCenterDataHandler(std::nullopt);
    currentProvider = nullptr;
}

bool OperationsCenterCrossWindowDataBridge::isMainProvider() const { return currentProvider == this; }

std::optional<OperationsCenterTrendQueryKey>
OperationsCenterCrossWindowDataBridge::trendRequestKey(const Json &arguments) {
    // Uses the same reading as trendSnapshot(), so the key names the very trend that the answer
    // looks up. A request that would be refused there gives no key here.
    const TrendRequest request = trendRequest(arguments);
    if (request.stationId.isEmpty() || !request.window) return std::nullopt;
    return OperationsCenterTrendQueryKey(request.stationId, *request.window);
}

// Live and alert requests ignore the arguments. An unknown method throws instead of returning a
// not-ready reply, so the caller can tell it from data that is still loading.
Json OperationsCenterCrossWindowDataBridge::answer(const QString &method, const Json &arguments,
                                                   const Providers &providers, const QDateTime &nowUtc) {
    if (method == liveSnapshotMethod) return liveSnapshot(providers.live, nowUtc);
    if (method == trendSnapshotMethod) return trendSnapshot(providers.trends, arguments, nowUtc);
    if (method == alertSnapshotMethod) return alertSnapshot(providers.alerts, nowUtc);
    throw std::runtime_error("Unsupported Operations Center cross-window method: " + method.toStdString());
}

QList<OperationsCenterLiveStation> OperationsCenterCrossWindowDataBridge::readLiveReply(const Json &reply) {
    // The payload is checked outside interpreted(), so a not-ready message and its status reach
    // the caller as they are.
    const Json &stations =
        payloadOf(reply, "stations", QStringLiteral("Main Operations Center live data is not available."),
                  QStringLiteral("Cross-window live station snapshot is invalid."));
    return operations_center_reply::interpreted(
        QStringLiteral("Cross-window live station data could not be interpreted."), [&] {
            QList<OperationsCenterLiveStation> read;
            for (const auto &element : stations) {
                if (!element.is_object()) {
                    // One bad entry fails the whole reply. Skipping it would show a shorter
                    // station list as if it were complete.
                    throw OperationsCenterFormatException(QStringLiteral("Cross-window station entry is invalid."));
                }
                read << OperationsCenterLiveStation::fromJson(element);
            }
            return read;
        });
}

OperationsCenterStationTrend OperationsCenterCrossWindowDataBridge::readTrendReply(const Json &reply) {
    const Json &trend =
        payloadOf(reply, "trend", QStringLiteral("Main Operations Center trend data is not available yet."),
                  QStringLiteral("Cross-window trend snapshot is invalid."));
    return operations_center_reply::interpreted(QStringLiteral("Cross-window trend data could not be interpreted."),
                                                [&] { return OperationsCenterStationTrend::fromJson(trend); });
}

AlertCenterDataModel OperationsCenterCrossWindowDataBridge::readAlertReply(const Json &reply) {
    const Json &data = payloadOf(reply, "data", QStringLiteral("Main Operations Center alert data is not available."),
                                 QStringLiteral("Cross-window alert snapshot is invalid."));
    return operations_center_reply::interpreted(QStringLiteral("Cross-window alert data could not be interpreted."),
                                                [&] { return AlertCenterDataModel::fromJson(data); });
}

// Reads each field on its own and leaves out what is missing or malformed, so a damaged origin
// does not cost the detached window the data that came with it.
OperationsCenterRelayedOrigin OperationsCenterCrossWindowDataBridge::readOrigin(const Json &reply) {
    OperationsCenterRelayedOrigin origin;
    const Json &updated = jsonMember(reply, "updated_at_utc");
    if (updated.is_string()) {
        const QDateTime at = QDateTime::fromString(qs(updated.get<std::string>()), Qt::ISODateWithMs);
        if (at.isValid()) origin.updatedAt = at.toUTC();
    }
    // A zero or negative interval is ignored and the origin keeps its default.
    if (const auto interval = jsonToInteger(jsonMember(reply, "refresh_interval_ms")); interval && *interval > 0)
        origin.refreshInterval = std::chrono::milliseconds(*interval);
    const Json &error = jsonMember(reply, "refresh_error");
    if (error.is_object()) {
        const QString message = jsonToText(jsonMember(error, "message")).trimmed();
        // Any object counts as a failure, even one without a message, which then gets the general
        // text.
        origin.failure = ApiException(
            message.isEmpty() ? QStringLiteral("Main Operations Center could not refresh its data.") : message,
            statusCodeOf(jsonMember(error, "status_code")));
    }
    return origin;
}

// The replies are read after the call returns without touching the bridge:
// a detached window may close while its request waits.
QCoro::Task<QList<OperationsCenterLiveStation>> OperationsCenterCrossWindowDataBridge::fetchLiveStations() {
    auto call = service_.invokeOperationsCenterData(liveSnapshotMethod);
    const QString reply = co_await std::move(call);
    co_return readLiveReply(parsedReply(reply));
}

QCoro::Task<OperationsCenterStationTrend>
OperationsCenterCrossWindowDataBridge::fetchTrend(QString stationId, OperationsCenterTrendWindow window) {
    // Trims and upper-cases the ID as trendRequest() does on the other side.
    const Json arguments{{"station_id", ss(stationId.trimmed().toUpper())},
                         {"window", ss(operationsCenterTrendWindowApiValue(window))}};
    auto call = service_.invokeOperationsCenterData(trendSnapshotMethod, jsonDump(arguments));
    const QString text = co_await std::move(call);
    const Json reply = parsedReply(text);
    OperationsCenterStationTrend trend = readTrendReply(reply);
    // A cached trend can arrive together with a failed refresh. The failure is attached to the
    // trend instead of thrown, so the window still has a trend to draw.
    if (const auto failure = readOrigin(reply).failure)
        trend.relayedFailure = OperationsCenterRelayedTrendFailure{failure->message(), failure->statusCode()};
    co_return trend;
}

QCoro::Task<AlertCenterDataModel> OperationsCenterCrossWindowDataBridge::fetchAlertCenter() {
    auto call = service_.invokeOperationsCenterData(alertSnapshotMethod);
    const QString reply = co_await std::move(call);
    co_return readAlertReply(parsedReply(reply));
}

// Works like fetchLiveStations() but keeps the origin as well. The braces evaluate from left to
// right, so a reply that is not ready throws before its origin is read.
QCoro::Task<OperationsCenterRelayed<QList<OperationsCenterLiveStation>>>
OperationsCenterCrossWindowDataBridge::fetchRelayedLiveStations() {
    auto call = service_.invokeOperationsCenterData(liveSnapshotMethod);
    const QString text = co_await std::move(call);
    const Json reply = parsedReply(text);
    co_return OperationsCenterRelayed<QList<OperationsCenterLiveStation>>{readLiveReply(reply), readOrigin(reply)};
}

// The parsed reply is kept in a local because both the alerts and the origin are read from it.
QCoro::Task<OperationsCenterRelayed<AlertCenterDataModel>> OperationsCenterCrossWindowDataBridge::fetchRelayedAlertCenter() {
    auto call = service_.invokeOperationsCenterData(alertSnapshotMethod);
    const QString text = co_await std::move(call);
    const Json reply = parsedReply(text);
    co_return OperationsCenterRelayed<AlertCenterDataModel>{readAlertReply(reply), readOrigin(reply)};
}

} // namespace tovran
