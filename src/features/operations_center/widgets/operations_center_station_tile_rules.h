#pragma once

#include "features/operations_center/models/operations_center_data_age.h"
#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_live_station.h"
#include "features/operations_center/models/operations_center_widget_state.h"
#include "features/operations_center/models/operations_center_widget_type.h"
#include "features/operations_center/widgets/operations_center_widget_frame_rules.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tovran {

// Texts shared by the live and the trend station tiles.

// "27.4 °C"; an absent number gives "-- °C".
QString operationsCenterMeasurementText(const std::optional<double> &value, int decimals, const QString &unit);
// "SW 225°" for a direction in degrees, normalised to 0 up to 360; "--" for none.
QString operationsCenterCompassText(const std::optional<double> &degrees);
// The backend's status word as a tile labels it.
QString operationsCenterStationStatusLabel(const QString &status);
// "QC passed" and the like, then " · updated 3 min ago" when the age is known:
// the reading's age in minutes, rounded as every app rounds it.
QString operationsCenterQcAgeText(const std::optional<qint64> &qcStatus,
                                  const std::optional<double> &minutesSinceLastReading);

// The configured station ID, trimmed; none when missing or blank.
std::optional<QString> operationsCenterConfiguredStationId(const OperationsCenterLayoutItem &item);

// The frame of a station tile whose station is not configured yet.
OperationsCenterWidgetFrameDescription operationsCenterPendingStationFrame(OperationsCenterWidgetType type);

// What the live station tile shows of one reading.
struct OperationsCenterLiveStationReading {
    QString primary;
    QString caption;
    QStringList details;
    QString footer;
    // False when the reading holds no number the tile is about.
    bool hasUsableValue = false;

    bool operator==(const OperationsCenterLiveStationReading &) const = default;
};

OperationsCenterLiveStationReading operationsCenterLiveStationReading(OperationsCenterWidgetType type,
                                                                     const OperationsCenterLiveStation &station);

// The live station tile's frame from what the poller says of its station; the
// reading is set when the tile shows its values.
struct OperationsCenterLiveStationView {
    OperationsCenterWidgetFrameDescription frame;
    std::optional<OperationsCenterLiveStationReading> reading;
};

// Over data that is not current (`age` says so) the frame carries the
// notice with the reading's age, the footer no second age, and the station
// status tile no status as its headline: a status that is not current is
// only the last known one.
OperationsCenterLiveStationView operationsCenterLiveStationView(OperationsCenterWidgetType type,
                                                               const QString &configuredStationId,
                                                               const std::optional<OperationsCenterLiveStation> &station,
                                                               OperationsCenterWidgetState state,
                                                               const std::optional<QString> &message,
                                                               const std::optional<OperationsCenterDataAge> &age = {});

} // namespace tovran
