#pragma once

#include "features/analytics/models/rainfall_analytics_model.h"

#include <QWidget>

namespace tovran {

class AnalyticsLine;
class DashboardIconBadge;

// The four headline figures of the rainfall page, in equal cards.
class RainfallSummaryStrip : public QWidget {
    Q_OBJECT
public:
    explicit RainfallSummaryStrip(QWidget *parent = nullptr);
    void setSummary(const RainfallSummaryModel &summary);

    // Title, value and caption of each card, in order.
    QStringList cardTexts(int card) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyIconColors();

    struct Card {
        DashboardIconBadge *icon;
        AnalyticsLine *title;
        AnalyticsLine *value;
        AnalyticsLine *caption;
    };
    QList<Card> cards_;
    QStringList icons_;
};

} // namespace tovran
