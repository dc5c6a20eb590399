/*
 * Builds the identity of a cached trend by normalising the station ID once in the constructor, so
 * that equality and cacheKey agree for different spellings: " st-01" with the six-hour window
 * gives "ST-01|6h".
 */
#include "features/operations_center/models/operations_center_trend_query.h"

#include "features/operations_center/models/operations_center_exception.h"

namespace tovran {

OperationsCenterTrendQueryKey::OperationsCenterTrendQueryKey(const QString &stationId,
                                                             OperationsCenterTrendWindow window)
    : stationId_(stationId.trimmed().toUpper()), window_(window) {
    // Tested after trimming, so an ID of blanks alone is refused too.
    if (stationId_.isEmpty()) {
        throw OperationsCenterArgumentException(QStringLiteral("Operations Center trend station ID is required."),
                                                QStringLiteral("stationId"));
    }
}

QString OperationsCenterTrendQueryKey::cacheKey() const {
    return stationId_ + QLatin1Char('|') + operationsCenterTrendWindowApiValue(window_);
}

} // namespace tovran
