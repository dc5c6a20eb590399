#pragma once

#include "shared/widgets/dashboard_card_parts.h"
#include "features/dashboard/models/admin_dashboard_models.h"

#include <QColor>
#include <QList>

#include <optional>

namespace tovran {

// The share of online stations as a 270-degree gauge with a status icon in
// its middle.
class HealthRadialGauge : public QWidget {
    Q_OBJECT

public:
    explicit HealthRadialGauge(double value, QWidget *parent = nullptr);

    double value() const { return value_; }
    QString icon() const;
    QColor iconColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double value_;
};

// Counts of one status beside a coloured dot, wrapping onto further lines
// when the width runs out.
class DashboardMiniLegend : public QWidget {
    Q_OBJECT

public:
    struct Item {
        QColor color;
        QString text;
    };
    explicit DashboardMiniLegend(QList<Item> items, QWidget *parent = nullptr);

    const QList<Item> &items() const { return items_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QRectF> placements(qreal width) const;

    QList<Item> items_;
};

// How healthy the station network is: the share of online stations as a
// gauge, the counts per status and the three stations silent longest.
class StationHealthPanelCard : public DashboardSurface {
    Q_OBJECT

public:
    explicit StationHealthPanelCard(const QList<StationHealthItemModel> &stations, QWidget *parent = nullptr);

    static constexpr int cardHeight = 216;
    static constexpr int longestSilentRows = 3;

    struct Counts {
        int online = 0;
        int warning = 0;
        int offline = 0;
    };
    // Status texts are compared in lower case; any other status counts in the
    // total only.
    static Counts counts(const QList<StationHealthItemModel> &stations);
    static double healthPercent(const QList<StationHealthItemModel> &stations);
    static double gaugeValue(double healthPercent);
    static QString gaugeIcon(double gaugeValue);
    static QColor gaugeColor(double gaugeValue);
    // Offline first, then warning, online and any other status; within one
    // status the longest silence first, no reading time counting as -1.
    static QList<StationHealthItemModel> sortedStations(const QList<StationHealthItemModel> &stations);
    static QString timeAgo(std::optional<double> minutesSinceLastUpdate);
    static QColor statusColor(const QString &status);
    static QString stationLabel(const StationHealthItemModel &station);
};

} // namespace tovran
