#pragma once

#include "features/operations_center/models/operations_center_widget_type.h"

#include <QString>
#include <QStringList>

namespace tovran {

// Size limits in grid cells; both bounds are allowed.
struct OperationsCenterWidgetSizeRules {
    int minWidth;
    int minHeight;
    int defaultWidth;
    int defaultHeight;
    int maxWidth;
    int maxHeight;

    bool allowsWidth(int width) const { return width >= minWidth && width <= maxWidth; }
    bool allowsHeight(int height) const { return height >= minHeight && height <= maxHeight; }
};

// One registry entry. The data-source tags only document what the type shows.
struct OperationsCenterWidgetDefinition {
    OperationsCenterWidgetType type;
    QString title;
    QString description;
    OperationsCenterWidgetSizeRules sizeRules;
    QStringList allowedConfigurationKeys;
    QStringList dataSources;
    bool allowsMultipleInstances;
};

} // namespace tovran
