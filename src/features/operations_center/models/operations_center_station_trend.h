#pragma once

#include "core/json/json.h"
#include "features/operations_center/models/operations_center_trend_window.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// One observation of a trend. Quality flags stay as received: 1 passed,
// 0 questionable, -1 not checked (also when the backend sent none).
struct OperationsCenterTrendObservation {
    QString stationId;
    QDateTime observedAtUtc;
    std::optional<qint64> epoch;
    qint64 qcStatus = -1;
    std::optional<double> temp;
    std::optional<double> heatIndex;
    std::optional<double> dewPoint;
    std::optional<double> humidity;
    std::optional<double> windDirection;
    std::optional<double> windSpeed;
    std::optional<double> windGust;
    std::optional<double> pressure;
    std::optional<double> precipRate;
    std::optional<double> precipTotal;
    std::optional<double> uv;
    std::optional<double> solarRadiation;
    // The keys whose value was no finite number ("NaN", "Infinity", 1e999):
    // left out of this observation, which keeps the others.
    QStringList leftOut;

    bool operator==(const OperationsCenterTrendObservation &) const = default;
};

// The station a trend belongs to, as the backend described it then.
struct OperationsCenterTrendStation {
    QString stationId;
    QString stationName;
    QString neighborhood;
    bool isActive = false;
    // Lower-cased.
    QString status;
    QString statusLabel;
    std::optional<qint64> minutesSinceLastUpdate;
    std::optional<QDateTime> lastObservedAtUtc;

    QString normalizedStationId() const { return stationId.trimmed().toUpper(); }

    bool operator==(const OperationsCenterTrendStation &) const = default;
};

// Why the window that relayed a trend could not refresh its own copy.
struct OperationsCenterRelayedTrendFailure {
    QString message;
    std::optional<int> statusCode;

    bool operator==(const OperationsCenterRelayedTrendFailure &) const = default;
};

// One station's observations over one window, checked strictly: a document
// that breaks any rule is refused whole with a format failure naming the rule,
// so a chart never draws half-read or mislabelled data. Only a measurement
// that is no finite number is left out alone, and named in its observation.
struct OperationsCenterStationTrend {
    OperationsCenterTrendStation station;
    OperationsCenterTrendWindow window = OperationsCenterTrendWindow::sixHours;
    QDateTime windowStart;
    QDateTime windowEnd;
    qint64 pointLimit = 0;
    qint64 pointCount = 0;
    bool truncated = false;
    // Unit and meaning of every measurement key, trimmed.
    QMap<QString, QString> units;
    QMap<QString, QString> semantics;
    // Oldest first.
    QList<OperationsCenterTrendObservation> observations;
    // Set on a trend relayed by another window whose newest refresh of it
    // failed: the trend is that window's last good one. Never read from JSON.
    std::optional<OperationsCenterRelayedTrendFailure> relayedFailure;

    // The keys "units" must name, in the order they are checked.
    static const QStringList &requiredUnitKeys();

    static OperationsCenterStationTrend fromJson(const Json &object);

    bool operator==(const OperationsCenterStationTrend &) const = default;
};

} // namespace tovran
