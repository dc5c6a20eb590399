/*
 * Builds the common analytics query and unwraps the reply's "data" object.
 */
#include "features/analytics/data/analytics_request.h"

#include "core/network/api_exception.h"
#include "features/analytics/models/analytics_station_choices.h"

namespace tovran {

QueryParameters analyticsQuery(const QString &viewBy, const QString &range, const std::optional<QString> &stationId) {
    QueryParameters query{{AnalyticsQuery::viewByKey, viewBy}, {AnalyticsQuery::rangeKey, range}};
    // A citywide view with station "7" still held sends only the view and range.
    if (viewBy == AnalyticsQuery::station && stationId && !stationId->trimmed().isEmpty())
        query.emplace_back(AnalyticsQuery::stationIdKey, stationId->trimmed());
    return query;
}

const Json &analyticsDocumentData(const Json &reply, const QString &invalidMessage) {
    const Json &data = jsonMember(reply, "data");
    // An array or a string under "data" is refused too, not just a missing one.
    if (!data.is_object()) throw ApiException(invalidMessage);
    return data;
}

} // namespace tovran
