#pragma once

#include "features/dashboard/models/admin_dashboard_models.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace tovran {

class DashboardText;

// One key figure: a tinted icon tile beside its value and label.
class DashboardKpiCard : public QWidget {
    Q_OBJECT

public:
    DashboardKpiCard(const QString &label, const QString &value, const QString &icon, const QColor &color,
                     QWidget *parent = nullptr);

    QString label() const;
    QString value() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DashboardText *value_;
    DashboardText *label_;
};

// The six key figures of the network in a grid whose cells are 2.8 times as
// wide as high; the number of columns follows the width.
class DashboardKpiStrip : public QWidget {
    Q_OBJECT

public:
    struct Figure {
        QString label;
        qint64 value = 0;
        QString icon;
        QColor color;
    };

    DashboardKpiStrip(qint64 totalStations, qint64 online, qint64 warning, qint64 offline, qint64 activeAlerts,
                      qint64 criticalAlerts, QWidget *parent = nullptr);
    static DashboardKpiStrip *fromSummary(const DashboardSummaryModel &summary, QWidget *parent = nullptr);

    static QList<Figure> figures(qint64 totalStations, qint64 online, qint64 warning, qint64 offline,
                                 qint64 activeAlerts, qint64 criticalAlerts);
    // 6 columns from 1400 logical pixels, 3 from 900, else 2.
    static int columnsFor(qreal width);
    static constexpr int spacing = 12;
    static constexpr qreal cellAspectRatio = 2.8;

    QList<DashboardKpiCard *> cards() const { return cards_; }
    int columns() const { return columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<DashboardKpiCard *> cards_;
};

} // namespace tovran
