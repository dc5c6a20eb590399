#pragma once

#include "core/json/json.h"
#include "core/services/map_station_model.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace tovran {

// Reads the body of a successful station map reply. A network of thousands of
// stations is read straight from the bytes into stations, without the whole
// document; any reply that is not a plain well-formed list of well-typed
// stations is read again by the document rules, which then decide what it
// means and which failure it is. Either way the outcome is the document
// rules' own, so both readers must agree on every reply the direct one takes.
class StationMapReplyReader {
public:
    // Throws ApiException, as a failed request does.
    static QList<MapStationModel> read(const QByteArray &body, const QByteArray &contentType);

    // The direct read alone: none wherever the document rules must decide.
    static std::optional<QList<MapStationModel>> readDirect(const QByteArray &body, const QByteArray &contentType);

    // The document rules: the decoded reply, then each station of its "data".
    static QList<MapStationModel> readDocument(const QByteArray &body, const QByteArray &contentType);
    static QList<MapStationModel> stationsOf(const Json &reply);
};

} // namespace tovran
