/*
 * Declares the timeline card, which reports user choices through callbacks and is redrawn from
 * outside by setData. The accessors expose its inner controls as plain pointers; these belong to
 * the card's widget tree and must not be deleted or used after the card is gone.
 */
#pragma once

#include "features/analytics/models/rainfall_analytics_model.h"
#include "features/stations/models/station_management_model.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QStackedLayout;
class QToolButton;

namespace tovran {

class AnalyticsChip;
class AnalyticsLine;
class InteractiveRainfallChart;

// The timeline card: the page's view, station and range controls over the
// chart of trusted rainfall per bucket.
class RainfallHistoryChartCard : public QWidget {
    Q_OBJECT
public:
    // Any of these may be left empty, in which case the action does nothing. The string passed is
    // a key or an ID, never the visible label: choosing "Citywide" sends "citywide".
    struct Callbacks {
        std::function<void(const QString &)> viewChanged;
        std::function<void(const QString &)> rangeChanged;
        std::function<void(const QString &)> stationChanged;
        std::function<void()> refresh;
    };

    explicit RainfallHistoryChartCard(Callbacks callbacks, QWidget *parent = nullptr);

    // Applies a complete state without invoking the callbacks.
    void setData(const RainfallTimelineModel &timeline, const QString &view, const QString &range,
                 const QList<StationManagementModel> &stationChoices, const std::optional<QString> &stationId);

    InteractiveRainfallChart *chart() const { return chart_; }
    QComboBox *viewField() const { return viewField_; }
    QComboBox *stationField() const { return stationField_; }
    QToolButton *refreshButton() const { return refresh_; }
    QList<AnalyticsChip *> rangeChips() const { return chips_; }
    QString contextLine() const;
    // True while the chart is replaced by the "no measurements" text.
    bool showsNoMeasurements() const;

private:
    Callbacks callbacks_;
    AnalyticsLine *context_;
    QComboBox *viewField_;
    QComboBox *stationField_;
    QToolButton *refresh_;
    // In the order shown, from the shortest range to the longest; each carries its key in the
    // "rangeKey" property.
    QList<AnalyticsChip *> chips_;
    // Holds chart_ and empty_ as its two pages, one visible at a time.
    QStackedLayout *body_;
    InteractiveRainfallChart *chart_;
    QWidget *empty_;
};

} // namespace tovran
