#pragma once

#include "shared/widgets/dashboard_card_parts.h"
#include "features/dashboard/models/admin_dashboard_models.h"

#include <QList>

#include <optional>

namespace tovran {

// Whether it rains anywhere in the network and how hard: the highest peak of
// the last hour, 3 hours and 24 hours, and each window on a bar.
class RainfallOverviewCard : public DashboardSurface {
    Q_OBJECT

public:
    explicit RainfallOverviewCard(const RainfallOverviewModel &overview, QWidget *parent = nullptr);

    static constexpr int cardHeight = 456;
    // A rate of this many mm/hr or more fills a window's bar.
    static constexpr double fullBarRate = 50;

    struct Window {
        QString label;
        std::optional<RainfallPeakModel> peak;
    };
    static QList<Window> windows(const RainfallOverviewModel &overview);

    // The highest rate of the present peaks (a missing rate counts as -1); on a
    // tie the shorter window wins.
    static std::optional<RainfallPeakModel> highestPeak(const RainfallOverviewModel &overview);
    static QString headlineLabel(const std::optional<RainfallPeakModel> &highest);
    static QString formatValue(const std::optional<RainfallPeakModel> &peak);
    static QString stationText(const std::optional<RainfallPeakModel> &peak);
    static QString peakStationName(const RainfallPeakModel &peak);
    static double barValue(const std::optional<RainfallPeakModel> &peak);

    static const QString noRainfallHeadline;
};

} // namespace tovran
