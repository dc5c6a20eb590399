/*
 * Talks to the station endpoints through one authenticated client: each method builds a URI,
 * awaits the request and, where a model is wanted, reads it from the reply's "data" member. The
 * type of that member is checked before any record is read, so a reply of the wrong shape gets its
 * own error sentence. Failures of the request itself pass through to the awaiting caller. Between
 * calls the service keeps little beyond the client, a disposed flag and the key that ties repeated
 * registrations together.
 */
#include "features/stations/data/station_management_api_service.h"

#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_exception.h"
#include "core/auth/authenticated_api_client.h"
#include "core/network/reply_on_worker.h"

#include <QPointer>

namespace tovran {

namespace {
// The parser's own message travels apart from the sentence, so the sentence stays fit to show
// while the cause is kept.
ApiException unreadable(const char *sentence, const std::exception &error) {
    return ApiException(QString::fromUtf8(sentence), std::nullopt, QString::fromUtf8(error.what()));
}

StationManagementModel singleStation(const Json &reply, const char *formatSentence, const char *recordSentence) {
    const Json &data = jsonMember(reply, "data");
    // Thrown outside the try block, so the handler below cannot catch it and replace its sentence
    // with the one for an unreadable record.
    if (!data.is_object()) throw ApiException(QString::fromUtf8(formatSentence));
    try {
        return StationManagementModel::fromJson(data);
    } catch (const std::exception &error) {
        throw unreadable(recordSentence, error);
    }
}
} // namespace

StationManagementApiService::StationManagementApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

// client_ still exists here: as a child object it is deleted later, by QObject's destructor.
StationManagementApiService::~StationManagementApiService() { dispose(); }

void StationManagementApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

// Missing and blank text both become JSON null, so an empty string is not sent as a name: "  "
// gives null and " North " gives "North".
Json StationManagementApiService::nullableTrimmedValue(const std::optional<QString> &text) {
    if (!text) return nullptr;
    const QString trimmed = text->trimmed();
    // Both branches are made Json because the conditional needs one common type.
    return trimmed.isEmpty() ? Json(nullptr) : Json(ss(trimmed));
}

QCoro::Task<QList<StationManagementModel>> StationManagementApiService::fetchStations() {
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/weather-stations"));
    auto request = client_->getBody(uri);
    ApiReplyBody body = co_await std::move(request);
    // Read on a worker: a large registry must not hold up the window.
    auto reading = readReplyOnWorker(
        std::move(body),
        [](const Json &reply) {
            // This function runs off the window's thread, so it captures nothing and works on the
            // reply alone, without touching the service.
            const Json &data = jsonMember(reply, "data");
            if (!data.is_array())
                throw ApiException(QStringLiteral("The station list response has an invalid format."));
            QList<StationManagementModel> stations;
            stations.reserve(qsizetype(data.size()));
            try {
                // One record that cannot be read fails the whole list; a shortened list is not
                // returned as if it were complete.
                for (const auto &element : data) stations.append(StationManagementModel::fromJson(element));
            } catch (const std::exception &error) {
                throw unreadable("Some station information could not be interpreted.", error);
            }
            return stations;
        },
        maxListEntriesKept);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<BarangayOptionModel>> StationManagementApiService::fetchAvailableBarangays(
    std::optional<qint64> weatherStationId) {
    QueryParameters query;
    // Without an ID the parameter is left out altogether instead of being sent empty.
    if (weatherStationId) query.emplace_back(QStringLiteral("weather_station_id"), QString::number(*weatherStationId));
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/weather-stations/available-barangays"), query);
    const Json reply = co_await client_->getJson(uri);
    const Json &data = jsonMember(reply, "data");
    if (!data.is_array())
        throw ApiException(QStringLiteral("The available barangay list response has an invalid format."));
    QList<BarangayOptionModel> options;
    options.reserve(qsizetype(data.size()));
    for (const auto &element : data) options.append(BarangayOptionModel::fromJson(element));
    co_return options;
}

QCoro::Task<StationSummaryModel> StationManagementApiService::fetchStationSummary(QString stationId) {
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::adminStationSummary(normalizedStationId(stationId)));
    const Json reply = co_await client_->getJson(uri);
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The station summary response has an invalid format."));
    try {
        co_return StationSummaryModel::fromJson(data);
    } catch (const std::exception &error) {
        throw unreadable("The station summary could not be interpreted.", error);
    }
}

// The ID is normalised before it is sent, but the reply comes back whole and unchecked, with
// "data" still inside. StationRegistrationState::finishVerify takes a reply in that form and does
// the checking.
QCoro::Task<Json> StationManagementApiService::verifyStation(QString stationId) {
    const Json body{{"station_id", ss(normalizedStationId(stationId))}};
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/weather-stations/verify"));
    auto request = client_->postJson(uri, body);
    co_return co_await std::move(request);
}

QCoro::Task<StationManagementModel> StationManagementApiService::registerStation(qint64 barangayId, QString stationId,
                                                                                std::optional<QString> stationName) {
    const Json body{{"station_id", ss(normalizedStationId(stationId))},
                    {"barangay_id", barangayId},
                    {"station_name", nullableTrimmedValue(stationName)}};
    const QUrl uri = ApiConfig::apiUri(QStringLiteral("/admin/weather-stations/register"));
    QPointer<StationManagementApiService> self(this);
    // The key is asked for with the exact body about to be sent, so it belongs to this barangay,
    // station and name. If the request throws, the reset below is skipped and registerKey_ keeps
    // its state for another try.
    HttpHeaders headers = idempotencyHeader(registerKey_.forRequest(body));
    auto request = client_->postJson(uri, body, std::move(headers));
    const Json reply = co_await std::move(request);
    // An answer has arrived, so the key has done its work. The reset comes before the reply is
    // read, so it happens even if the record turns out to be unreadable. `self` is tested because
    // the service may have been deleted during the wait; reading the reply needs no member.
    if (self) registerKey_.reset();
    co_return singleStation(reply, "The registered station response has an invalid format.",
                            "The registered station information could not be interpreted.");
}

// The station is named by `id` in the path, and all three fields are sent each time. A caller that
// wants to change one has to pass the current values of the others; a missing or blank name is
// sent as null.
QCoro::Task<StationManagementModel> StationManagementApiService::updateStation(qint64 barangayId, qint64 id,
                                                                              bool isActive,
                                                                              std::optional<QString> stationName) {
    const Json body{
        {"barangay_id", barangayId}, {"station_name", nullableTrimmedValue(stationName)}, {"is_active", isActive}};
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::adminWeatherStation(id));
    const Json reply = co_await client_->putJson(uri, body);
    co_return singleStation(reply, "The updated station response has an invalid format.",
                            "The updated station information could not be interpreted.");
}

// Any reply body is ignored: finishing without an exception is the sign of success.
QCoro::Task<void> StationManagementApiService::deleteStation(qint64 id) {
    const QUrl uri = ApiConfig::apiUri(ApiRoutes::adminWeatherStation(id));
    co_await client_->deleteJson(uri);
}

} // namespace tovran
