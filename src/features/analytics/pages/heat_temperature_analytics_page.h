#pragma once

#include "features/analytics/pages/analytics_page_support.h"

#include <QWidget>

#include <optional>

class QPushButton;
class QStackedLayout;

namespace tovran {

class AnalyticsErrorStrip;
class AnalyticsSelection;
class HeatCurrentSituationBanner;
class HeatDataQualityCard;
class HeatDecisionSupportCard;
class HeatOperationsFilterBar;
class HeatStationRankingsCard;
class HeatSummaryStrip;
class HeatTemperatureAnalyticsController;
class HeatTrendOverviewCard;
class StateView;

// Console page 4: the backend's heat-index and temperature assessment for the
// whole city or one station over a chosen range. It loads when first shown and
// whenever a control changes; it has no timer.
class HeatTemperatureAnalyticsPage : public QWidget {
    Q_OBJECT
public:
    explicit HeatTemperatureAnalyticsPage(QWidget *parent = nullptr);
    ~HeatTemperatureAnalyticsPage() override;

    static AnalyticsPageState stateFor(const HeatTemperatureAnalyticsController *controller,
                                       const AnalyticsSelection &selection);
    AnalyticsPageState state() const;
    // The review layout serves a document without current data when the body has room for it.
    static bool usesReviewLayout(bool currentDataAvailable, QSize body);
    bool showsReviewLayout() const;

    AnalyticsSelection *selection() const { return selection_; }
    HeatTemperatureAnalyticsController *controller() const { return controller_; }
    StateView *stateView() const { return stateView_; }
    StateView *selectStationView() const { return selectStation_; }
    HeatOperationsFilterBar *filterBar() const { return filterBar_; }
    HeatCurrentSituationBanner *banner() const { return banner_; }
    HeatSummaryStrip *summaryStrip() const { return summary_; }
    bool showsErrorStrip() const;
    QString errorStripText() const;
    QPushButton *reviewButton() const { return reviewButton_; }
    // The cards of the layout in use: decision, rankings, trend, quality.
    HeatDecisionSupportCard *decisionCard() const;
    HeatStationRankingsCard *rankingsCard() const;
    HeatTrendOverviewCard *trendCard() const;
    HeatDataQualityCard *qualityCard() const;

    // Selection changes as the controls make them; each loads (keeping the document) when it applies.
    void changeViewBy(const QString &value);
    void changeRange(const QString &value);
    void changeStation(const std::optional<QString> &value);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Cards {
        HeatDecisionSupportCard *decision;
        HeatStationRankingsCard *rankings;
        HeatTrendOverviewCard *trend;
        HeatDataQualityCard *quality;
    };
    void start();
    void loadAnalytics(bool preserveExistingData = true);
    void render();
    void chooseBodyLayout();
    QWidget *buildDocument();
    QWidget *buildReviewLayout();
    QWidget *buildGridLayout();
    const Cards &activeCards() const;

    AnalyticsSelection *selection_;
    HeatTemperatureAnalyticsController *controller_ = nullptr;
    bool started_ = false;

    QStackedLayout *stack_;
    StateView *stateView_;
    QWidget *document_;
    HeatOperationsFilterBar *filterBar_;
    QStackedLayout *contentStack_;
    StateView *selectStation_;
    QWidget *documentContent_;
    HeatCurrentSituationBanner *banner_;
    AnalyticsErrorStrip *errorStrip_;
    QWidget *errorGap_;
    HeatSummaryStrip *summary_;
    QWidget *body_;
    QStackedLayout *bodyStack_;
    QWidget *review_;
    QWidget *grid_;
    Cards reviewCards_{};
    Cards gridCards_{};
    bool reviewCardsStale_ = true;
    bool gridCardsStale_ = true;
    quint64 shownNumber_ = 0;
    QPushButton *reviewButton_;
    bool reviewButtonStyled_ = false;
};

} // namespace tovran
