#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace tovran {

class AnalyticsSelection;
class AnalyticsErrorStrip;
class RainfallAnalyticsController;
class RainfallHistoryChartCard;
class RainfallOperationalInsightsCard;
class RainfallStationRankingsCard;
class RainfallSummaryStrip;
class StateView;

enum class RainfallPageState { loading, failed, empty, document };

// Console page 3: rainfall analytics for the whole city or one station over a
// chosen range, with a ranking of stations for a chosen date. It loads when
// first shown and whenever a control changes; it has no timer.
class RainfallAnalyticsPage : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit RainfallAnalyticsPage(QWidget *parent = nullptr, Clock clock = {});
    ~RainfallAnalyticsPage() override;

    // What the page shows for the controller's state; without a controller yet, loading.
    static RainfallPageState stateFor(const RainfallAnalyticsController *controller);
    RainfallPageState state() const { return stateFor(controller_); }

    AnalyticsSelection *selection() const { return selection_; }
    RainfallAnalyticsController *controller() const { return controller_; }
    QDate rankingDate() const { return rankingDate_.date(); }

    StateView *stateView() const { return stateView_; }
    RainfallSummaryStrip *summaryStrip() const { return summary_; }
    RainfallHistoryChartCard *chartCard() const { return chartCard_; }
    RainfallOperationalInsightsCard *insightsCard() const { return insights_; }
    RainfallStationRankingsCard *rankingsCard() const { return rankings_; }
    // The strip over a shown document when its reload failed.
    bool showsErrorStrip() const;
    QString errorStripText() const;
    QPushButton *errorStripRetry() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void loadAnalytics();
    void render();
    void changeView(const QString &view);
    void changeRange(const QString &range);
    void changeStation(const QString &stationId);
    void changeRankingDate(QDate date);
    QWidget *buildDocument();

    Clock clock_;
    AnalyticsSelection *selection_;
    RainfallAnalyticsController *controller_ = nullptr;
    QDateTime rankingDate_;
    quint64 shownNumber_ = 0;
    QDate shownRankingDate_;
    bool started_ = false;

    QStackedLayout *stack_;
    StateView *stateView_;
    QScrollArea *scroll_;
    AnalyticsErrorStrip *errorStrip_;
    QWidget *stripGap_;
    RainfallSummaryStrip *summary_;
    RainfallHistoryChartCard *chartCard_;
    RainfallOperationalInsightsCard *insights_;
    RainfallStationRankingsCard *rankings_;
};

} // namespace tovran
