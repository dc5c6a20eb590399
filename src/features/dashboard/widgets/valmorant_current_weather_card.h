#pragma once

#include "shared/widgets/dashboard_card_parts.h"
#include "features/dashboard/models/admin_dashboard_models.h"

#include <optional>

namespace tovran {

// The city's current conditions as the public forecast publishes them: the
// temperature with its weather picture and four metric tiles with bars.
class ValmorantCurrentWeatherCard : public DashboardSurface {
    Q_OBJECT

public:
    explicit ValmorantCurrentWeatherCard(const CurrentWeatherModel &weather, QWidget *parent = nullptr);

    struct Metric {
        QString icon;
        QString label;
        QString value;
        double bar = 0;
    };
    // Humidity, Wind, Cloud Cover and Rain, in this order.
    static QList<Metric> metrics(const CurrentWeatherModel &weather);

    // The Material icon of a free-text weather label, by the first of its
    // fixed words it contains.
    static QString weatherIcon(const QString &label);
    // One decimal and the unit, or "--".
    static QString fmt(const std::optional<double> &value, const QString &unit);
    static double clampPercent(const std::optional<double> &value);
};

} // namespace tovran
