#pragma once

#include "core/json/json.h"
#include "features/operations_center/models/operations_center_layout_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace tovran::operations_center_draft {

// Objects are equal with the same keys and equal values in any key order;
// arrays element by element in order; anything else by plain equality.
bool jsonDeepEquals(const Json &a, const Json &b);

// The same station (trimmed, blank as none) and structurally equal options.
bool sameConfiguration(const OperationsCenterWidgetConfig &a, const OperationsCenterWidgetConfig &b);

// Whether a draft differs from what it rests on: identifiers compare trimmed,
// the order of tiles counts, the order of keys inside options does not.
bool sameItem(const OperationsCenterLayoutItem &a, const OperationsCenterLayoutItem &b);
bool sameItems(const QList<OperationsCenterLayoutItem> &a, const QList<OperationsCenterLayoutItem> &b);

// The keys a new configuration adds or gives another value, in the order it
// holds them ("station_id" first). Keys a tile already holds unchanged are
// not among them, also those this client does not know: a layout saved by a
// newer client keeps them, and its tiles can still be configured.
QStringList changedConfigurationKeys(const OperationsCenterWidgetConfig &current,
                                     const OperationsCenterWidgetConfig &wanted);

// A lower-case version-4 UUID (8-4-4-4-12 hexadecimal digits) made of sixteen
// random bytes, with the version and variant bits set.
QString widgetInstanceId(std::array<quint8, 16> bytes);

} // namespace tovran::operations_center_draft
