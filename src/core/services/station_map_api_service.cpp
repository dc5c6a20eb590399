#include "core/services/station_map_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_exception.h"
#include "core/auth/authenticated_api_client.h"
#include "core/network/reply_on_worker.h"
#include "core/services/station_map_reply_reader.h"

namespace tovran {

namespace {
// A station takes well under a kilobyte of the reply: room for networks of
// tens of thousands of stations, and a refusal the user can read past that.
constexpr qint64 maxStationMapReplyBytes = 64LL * 1024 * 1024;
} // namespace

const QString StationMapApiService::tooLargeSentence =
    QStringLiteral("The station network is too large to show on the map: the server sent more than 64 MB.");

StationMapApiService::StationMapApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {
    client_->client().setMaxReplyBytes(maxStationMapReplyBytes);
    client_->client().setTooLargeSentence(tooLargeSentence);
}

StationMapApiService::~StationMapApiService() { dispose(); }

void StationMapApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QString StationMapApiService::formatAsOf(const QDateTime &moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QCoro::Task<QList<MapStationModel>> StationMapApiService::fetchStations(std::optional<QDateTime> asOf) {
    QueryParameters query;
    if (asOf) query.emplace_back(QStringLiteral("as_of"), formatAsOf(*asOf));
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/stations/map"), query);
    // A large network takes longer to read than a frame lasts: it is read on
    // a worker, which joins the pieces it arrived in too, in the same trip.
    auto request = client_->getBody(uri, BodyPieces::asArrived);
    ApiReplyBody reply = co_await std::move(request);
    auto reading = runOnWorker(
        [reply = std::move(reply)] { return StationMapReplyReader::read(reply.whole(), reply.contentType); });
    co_return co_await std::move(reading);
}

} // namespace tovran
