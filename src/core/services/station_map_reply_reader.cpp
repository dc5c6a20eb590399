/*
 * Turns the body of a station map reply into a list of stations along one of two paths. The direct
 * path walks the simdjson document, puts the values of each object into slots by key and builds a
 * station from those slots. A value it does not take throws Declined, which discards the stations
 * built so far and sends the same bytes through the document path. Only that second path turns bad
 * data into an ApiException, so the direct one never has to word a failure.
 */
#include "core/services/station_map_reply_reader.h"

#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/reply_data_list.h"

#include <simdjson.h>

#include <array>
#include <string_view>
#include <unordered_map>

namespace tovran {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The direct read gives up on the reply: the document rules decide.
struct Declined {};

// Keys of one object kind, matched by name. Rows of a list repeat their keys
// in one order, so the key after the last match is tried first.
template <std::size_t count>
class KeySet {
public:
    constexpr explicit KeySet(std::array<std::string_view, count> names) : names_(names) {}

    // The key's index, or count for a key of no interest.
    std::size_t find(std::string_view key, std::size_t &hint) const {
        // In a row that starts "id", "station_id", the first match leaves the hint at 1, so the
        // second key is found with one comparison. The bound check matters after the last name,
        // when the hint equals count.
        if (hint < count && names_[hint] == key) return hint++;
        for (std::size_t i = 0; i < count; ++i) {
            if (names_[i] == key) {
                hint = i + 1;
                return i;
            }
        }
        // The hint stays where it was, so an unknown key between two known ones does not spoil the
        // guess for the next.
        return count;
    }

private:
    std::array<std::string_view, count> names_;
};

// The order must match the names in stationKeys below, since find returns a position there and it
// is used as this enum: readingKey is 9, "latest_reading" the tenth name. Add a key to both,
// before stationKeyCount.
enum StationKey : std::size_t {
    idKey, stationIdKey, stationNameKey, neighborhoodKey, latitudeKey, longitudeKey, statusKey, minutesKey,
    lastObsKey, readingKey, stationKeyCount
};
constexpr KeySet<stationKeyCount> stationKeys({"id", "station_id", "station_name", "neighborhood", "latitude",
                                               "longitude", "status", "minutes_since_last_reading",
                                               "last_obs_time_utc", "latest_reading"});

// Paired by position with readingKeys in the same way, with readingKeyCount last.
enum ReadingKey : std::size_t {
    obsTimeKey, precipRateKey, precipTotalKey, tempKey, heatIndexKey, dewPointKey, humidityKey, windSpeedKey,
    windGustKey, windDirectionKey, pressureKey, uvKey, qcStatusKey, readingKeyCount
};
constexpr KeySet<readingKeyCount> readingKeys({"obs_time_utc", "precip_rate", "precip_total", "temp", "heat_index",
                                               "dew_point", "humidity", "wind_speed", "wind_gust", "wind_direction",
                                               "pressure", "uv", "qc_status"});

// The value of each key of interest; a repeated key's last value wins, as
// in the document.
template <std::size_t count, std::size_t keyCount>
std::array<std::optional<element>, count> slotsOf(const element &object, const KeySet<keyCount> &keys) {
    // Slots of absent keys stay empty. The caller must have checked that the element is an object,
    // because the unchecked access below does not.
    std::array<std::optional<element>, count> values;
    std::size_t hint = 0;
    // Handles are copied out of their results: a range over a result's value
    // would outlive the result.
    const simdjson::dom::object fields = object.get_object().value_unsafe();
    for (const auto field : fields) {
        const std::size_t index = keys.find(field.key, hint);
        // An unknown key comes back as count, one past the last slot, and must not be stored.
        if (index < count) values[index] = field.value;
    }
    return values;
}

// An absent key and an explicit JSON null mean the same to every reader below.
bool isNull(const std::optional<element> &value) { return !value || value->is_null(); }

// None means there is no value; a value of the wrong type, such as "12" in quotes, throws instead,
// so that it is not mistaken for a missing one. The type is checked first because value_unsafe
// checks nothing.
std::optional<double> number(const std::optional<element> &value) {
    if (isNull(value)) return std::nullopt;
    switch (value->type()) {
    case element_type::INT64: return double(value->get_int64().value_unsafe());
    case element_type::UINT64: return double(value->get_uint64().value_unsafe());
    case element_type::DOUBLE: return value->get_double().value_unsafe();
    default: throw Declined();
    }
}

double requiredNumber(const std::optional<element> &value) {
    const auto result = number(value);
    // A station without a coordinate is not skipped: it makes the whole reply go to the document
    // rules.
    if (!result) throw Declined();
    return *result;
}

std::optional<qint64> truncated(const std::optional<element> &value) {
    const auto result = number(value);
    if (!result) return std::nullopt;
    const auto whole = truncatedInteger(*result);
    // A number that gives no integer is declined, while a missing one is simply none.
    if (!whole) throw Declined();
    return whole;
}

// Any scalar as the document rules turn it into text; lists and objects are
// left to them.
std::optional<QString> text(const std::optional<element> &value) {
    if (isNull(value)) return std::nullopt;
    switch (value->type()) {
    case element_type::STRING: {
        const std::string_view chars = value->get_string().value_unsafe();
        return QString::fromUtf8(chars.data(), qsizetype(chars.size()));
    }
    // Numbers and booleans go through jsonToText rather than a conversion of their own, so their
    // spelling is decided in one place.
    case element_type::INT64: return jsonToText(Json(value->get_int64().value_unsafe()));
    case element_type::UINT64: return jsonToText(Json(value->get_uint64().value_unsafe()));
    case element_type::DOUBLE: return jsonToText(Json(value->get_double().value_unsafe()));
    case element_type::BOOL: return jsonToText(Json(value->get_bool().value_unsafe()));
    default: throw Declined();
    }
}

// Texts that many stations repeat (a status, a barangay, a reading's minute)
// are made once and shared, which saves both the conversion and the memory.
class SharedTexts {
public:
    std::optional<QString> of(const std::optional<element> &value) {
        // Only strings are shared; nulls and other scalars take the plain route, which may
        // decline.
        if (isNull(value) || value->type() != element_type::STRING) return text(value);
        const std::string_view chars = value->get_string().value_unsafe();
        // The lookup compares the raw bytes, so a hit needs no conversion, and the returned
        // QString shares its characters with the stored one.
        if (const auto it = texts_.find(chars); it != texts_.end()) return it->second;
        QString converted = QString::fromUtf8(chars.data(), qsizetype(chars.size()));
        // Values that never repeat would only fill the table.
        if (texts_.size() < 1024) texts_.emplace(chars, converted);
        return converted;
    }

private:
    // The views point into the parsed reply, which outlives the table.
    std::unordered_map<std::string_view, QString> texts_;
};

// MapStationModel::fromJson over the slots.
MapStationModel stationFrom(const element &object, SharedTexts &shared) {
    const auto fields = slotsOf<stationKeyCount>(object, stationKeys);
    // Stays all empty when the station has no latest reading; the station is still kept, with none
    // for each measurement.
    std::array<std::optional<element>, readingKeyCount> reading;
    if (const auto &value = fields[readingKey]; !isNull(value)) {
        if (!value->is_object()) throw Declined();
        reading = slotsOf<readingKeyCount>(*value, readingKeys);
    }

    MapStationModel station;
    if (const auto &id = fields[idKey]; !isNull(id)) {
        // A count past the signed range is left to the document rules.
        if (id->type() != element_type::INT64) throw Declined();
        station.id = id->get_int64().value_unsafe();
    }
    station.stationId = text(fields[stationIdKey]).value_or(QString());
    // Needs stationId set just above: a station "A1" with a null name is called "A1". An empty
    // name is a value and stays empty.
    station.stationName = text(fields[stationNameKey]).value_or(station.stationId);
    station.neighborhood = shared.of(fields[neighborhoodKey]).value_or(QString());
    station.latitude = requiredNumber(fields[latitudeKey]);
    station.longitude = requiredNumber(fields[longitudeKey]);
    station.status = shared.of(fields[statusKey]).value_or(QStringLiteral("offline"));

    station.precipRate = number(reading[precipRateKey]);
    station.precipTotal = number(reading[precipTotalKey]);
    station.temp = number(reading[tempKey]);
    station.heatIndex = number(reading[heatIndexKey]);
    station.dewPoint = number(reading[dewPointKey]);
    station.humidity = number(reading[humidityKey]);
    station.windSpeed = number(reading[windSpeedKey]);
    station.windGust = number(reading[windGustKey]);
    station.windDirection = number(reading[windDirectionKey]);
    station.pressure = number(reading[pressureKey]);
    station.uv = number(reading[uvKey]);
    station.qcStatus = truncated(reading[qcStatusKey]);
    station.minutesSinceLastReading = truncated(fields[minutesKey]);

    // The reading's own time comes first, and the station's last observation time stands in only
    // when that is absent or null.
    station.obsTimeUtc = shared.of(reading[obsTimeKey]);
    if (!station.obsTimeUtc) station.obsTimeUtc = shared.of(fields[lastObsKey]);
    return station;
}

} // namespace

QList<MapStationModel> StationMapReplyReader::read(const QByteArray &body, const QByteArray &contentType) {
    // This tests whether there is an answer, not whether it has stations: an empty list is a valid
    // result and is not read again.
    if (auto stations = readDirect(body, contentType)) return std::move(*stations);
    return readDocument(body, contentType);
}

std::optional<QList<MapStationModel>> StationMapReplyReader::readDirect(const QByteArray &body,
                                                                        const QByteArray &contentType) {
    // Owns the document that every element and string view below points into, so it must outlive
    // the loop. The stations hold converted copies and do not depend on it.
    simdjson::dom::parser parser;
    const auto data = replyDataList(parser, body, contentType);
    if (!data) return std::nullopt;
    const simdjson::dom::array list = *data;
    QList<MapStationModel> stations;
    stations.reserve(qsizetype(list.size()));
    // Declared after the parser so that it is destroyed first, as its keys are views into the
    // parser's strings.
    SharedTexts shared;
    try {
        for (const element entry : list) {
            // One odd entry gives up the whole list, since a partial list would hide it from the
            // document rules.
            if (!entry.is_object()) return std::nullopt;
            stations.append(stationFrom(entry, shared));
        }
    } catch (const Declined &) {
        return std::nullopt;
    }
    return stations;
}

QList<MapStationModel> StationMapReplyReader::readDocument(const QByteArray &body, const QByteArray &contentType) {
    // The decoded reply is a temporary that lives until stationsOf has returned, which covers the
    // references taken into it there.
    return stationsOf(ApiClient::decodeReply(body, contentType));
}

QList<MapStationModel> StationMapReplyReader::stationsOf(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_array()) throw ApiException(QStringLiteral("The station map response has an invalid data format."));
    QList<MapStationModel> stations;
    stations.reserve(qsizetype(data.size()));
    try {
        // Here element is a Json value and hides the simdjson alias of the same name.
        for (const auto &element : data) {
            if (!element.is_object()) throw MapStationFormatError("A station entry is not an object.");
            stations.append(MapStationModel::fromJson(element));
        }
    } catch (const std::exception &error) {
        // One unreadable station fails the whole list; the cause's own text travels along as the
        // last argument.
        throw ApiException(QStringLiteral("Some station information could not be interpreted."), std::nullopt,
                           QString::fromUtf8(error.what()));
    }
    return stations;
}

} // namespace tovran
