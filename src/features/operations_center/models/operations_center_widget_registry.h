#pragma once

#include "features/operations_center/models/operations_center_widget_type.h"
#include "features/operations_center/models/operations_center_widget_definition.h"

#include <QList>
#include <QStringList>

namespace tovran {

// The fixed table of tile types with their limits and configuration keys.
class OperationsCenterWidgetRegistry {
public:
    // One definition per type, in type order.
    static const QList<OperationsCenterWidgetDefinition> &definitions();

    // A state failure for a type without a definition.
    static const OperationsCenterWidgetDefinition &resolve(OperationsCenterWidgetType type);

    // A format failure unless width and height lie within the type's limits.
    static void validateLayoutSize(OperationsCenterWidgetType type, int width, int height);

    // A format failure naming the first key, in the given order, that the
    // type does not accept. Keys compare exactly.
    static void validateConfigurationKeys(const QStringList &keys, OperationsCenterWidgetType type);
};

} // namespace tovran
