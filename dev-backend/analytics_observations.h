#pragma once

#include "backend_json.h"
#include "network_snapshot.h"
#include "reply_workers.h"
#include "stations_state.h"
#include "weather_model.h"

#include <QDateTime>
#include <QHttpServerResponse>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

class QHttpServer;
class QHttpServerRequest;

namespace devbackend {

class BackendState;
class RequestValidator;

// What the analytics routes share: the query they all accept, the stations a
// request covers, the time buckets of each range and the station's current
// reading, so every analytics document is cut from the same observations. A
// document is built on a worker thread from a snapshot of the network.

// The registry's rule: a station whose newest reading is at most this old is fresh.
constexpr int kAnalyticsFreshMinutes = 15;

Json optionalNumber(const std::optional<double> &value);
QDateTime cityTime(const QDateTime &utc);
QDateTime cityMidnight(const QDate &day);

// The rain that fell in the five minutes a reading stands for, and in a run of readings: every
// rainfall figure (analytics, reports) is this sum, so they agree to the last digit.
double rainfallMm(const Observation &reading);
double rainfallMm(std::span<const Observation> readings);

struct AnalyticsScope {
    bool station = false;
    QString range;
    std::shared_ptr<const NetworkSnapshot> network;  // the stations the request covers, at now
};

// "view_by", "range" and "station_id"; extra words are left to `extra`,
// which may add its own failures. A reply when the query is refused.
using AnalyticsExtra = std::function<void(const std::function<QString(const char *)> &value, RequestValidator &)>;
std::variant<AnalyticsScope, QHttpServerResponse> readAnalyticsScope(BackendState &state,
                                                                     const QHttpServerRequest &request,
                                                                     const AnalyticsExtra &extra = {});

struct AnalyticsBucket {
    QDateTime start;  // exclusive
    QDateTime end;    // inclusive
    QString label;
};
// 12 five-minute slots for "1h", 24 hours for "24h", days for "7d" and "30d", 12 months for "1y".
std::vector<AnalyticsBucket> analyticsBuckets(const QString &range, const QDateTime &now);

// A station's state at the snapshot's moment: its telemetry and whether its
// newest reading is fresh and passed quality control, the only kind the
// analytics trust.
struct AnalyticsStationNow {
    const StationAtMoment *source;
    const WeatherStation *station;
    StationTelemetry telemetry;
    bool trusted;

    // The readings with from < time <= to, oldest first.
    std::span<const Observation> between(const QDateTime &from, const QDateTime &to) const {
        return source->readings.between(from, to);
    }
};
std::vector<AnalyticsStationNow> analyticsStationsNow(const NetworkSnapshot &network);
Json barangayNameOf(const AnalyticsStationNow &station);

// A GET route for office users only (401 without a valid token, 403 for
// others), whose reply is built off the server's event loop; the dashboard's
// reads are such routes too.
void routeOfficeRead(QHttpServer &server, BackendState &state, ReplyWorkers &workers, const char *path,
                     std::function<PreparedReply(BackendState &, const QHttpServerRequest &)> prepare);

} // namespace devbackend
