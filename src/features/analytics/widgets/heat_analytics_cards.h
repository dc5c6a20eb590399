/*
 * Declares the filter row and the cards of the heat page. Data goes in through one setter per
 * widget, while user choices come back out as signals of the filter bar. The text and row
 * accessors let a caller read what a card shows without reaching its layout. Cards derived from
 * HeatCard keep a copy of their model, because relayout() takes no arguments and has to work again
 * from stored data when the room changes.
 */
#pragma once

#include "features/analytics/models/heat_temperature_analytics_model.h"
#include "features/stations/models/station_management_model.h"
#include "shared/widgets/app_panel.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QPushButton;

namespace tovran {

// Forward declarations are enough here because the members and accessors use these types only as
// pointers. A source file that calls something on levelPill() has to include the pill's own
// header.
class AnalyticsLine;
class AnalyticsParagraph;
class AnalyticsPill;
class BusySpinner;
class DashboardIcon;
class DashboardIconBadge;
class DashboardSurface;
class DashboardText;

// The view, range and station drop-downs of the heat page and its refresh button.
class HeatOperationsFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit HeatOperationsFilterBar(QWidget *parent = nullptr);
    // For stationId, std::nullopt is a value of its own, distinct from an empty string, and
    // stationChanged() reports the choice in the same form.
    void setData(const QString &viewBy, const QString &range, const std::optional<QString> &stationId,
                 const QList<StationManagementModel> &stationOptions, bool busy);

    QComboBox *viewField() const { return view_; }
    QComboBox *rangeField() const { return range_; }
    QComboBox *stationField() const { return station_; }
    QPushButton *refreshButton() const { return refresh_; }

signals:
    void viewChanged(const QString &value);
    void rangeChanged(const QString &value);
    void stationChanged(const std::optional<QString> &value);
    // Carries no arguments, so a receiver has to get the current view, range and station
    // elsewhere.
    void refreshRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void holdFieldWidths();

    // These pointers have no default value, so the constructor must set them before an accessor or
    // event handler reads them.
    QComboBox *view_;
    QComboBox *range_;
    QComboBox *station_;
    QPushButton *refresh_;
    BusySpinner *spinner_;
    bool busy_ = false;
};

// A bordered card whose contents depend on the height it is given.
class HeatCard : public AppPanel {
    Q_OBJECT
public:
    explicit HeatCard(QWidget *parent = nullptr);
    // Height less the 24 px that the HeatCardRules limits leave out: a card 214 px high has 190
    // inside, the least at which noteCount() allows two notes.
    int innerHeight() const { return height() - 24; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Empty rather than pure, so a plain HeatCard is valid. While the HeatCard constructor runs, a
    // virtual call lands here and not in the subclass, so a first layout cannot come from there.
    virtual void relayout() {}
    QWidget *content() const { return child(); }
};

// Derives from AppPanel directly, so it has neither innerHeight() nor the relayout() hook of the
// other cards.
class HeatCurrentSituationBanner : public AppPanel {
    Q_OBJECT
public:
    explicit HeatCurrentSituationBanner(QWidget *parent = nullptr);
    void setData(const HeatTemperatureSummaryModel &summary, const HeatDecisionSupportModel &decisionSupport);

    QString iconName() const;
    QString titleText() const;
    QString observationText() const;
    bool showsHistoricalHint() const;
    AnalyticsPill *levelPill() const { return pill_; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();
    // Held as a member because neither changeEvent() nor applyColors() is handed a model to read
    // it from.
    bool available_ = false;
    DashboardIconBadge *icon_;
    AnalyticsLine *title_;
    AnalyticsParagraph *summary_;
    AnalyticsLine *observation_;
    AnalyticsLine *hint_;
    AnalyticsPill *pill_;
    QString levelLabel_;
};

class HeatSummaryStrip : public QWidget {
    Q_OBJECT
public:
    explicit HeatSummaryStrip(QWidget *parent = nullptr);
    void setSummary(const HeatTemperatureSummaryModel &summary);
    // Label, value and caption of one card.
    QStringList cardTexts(int card) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();
    // Plain pointers without defaults: a Card declared without braces holds indeterminate values,
    // and copying one copies the pointers, not the labels.
    struct Card {
        AnalyticsLine *label;
        AnalyticsLine *value;
        AnalyticsLine *caption;
    };
    QList<Card> cards_;
    QList<DashboardIconBadge *> badges_;
};

class HeatDecisionSupportCard : public HeatCard {
    Q_OBJECT
public:
    explicit HeatDecisionSupportCard(QWidget *parent = nullptr);
    void setDecisionSupport(const HeatDecisionSupportModel &decision);
    QStringList shownActions() const;
    QString priorityText() const;
    AnalyticsPill *levelPill() const { return pill_; }

protected:
    void relayout() override;

private:
    // Kept whole, so that relayout() can show a further action when the card grows without a new
    // setDecisionSupport() call.
    HeatDecisionSupportModel decision_;
    AnalyticsPill *pill_;
    AnalyticsParagraph *summary_;
    QList<QWidget *> actionRows_;
    QList<AnalyticsLine *> actionTexts_;
    AnalyticsLine *priority_;
    AnalyticsParagraph *note_;
};

class HeatStationRankingsCard : public HeatCard {
    Q_OBJECT
public:
    explicit HeatStationRankingsCard(QWidget *parent = nullptr);
    void setRankings(const QList<HeatStationRankingModel> &rankings);
    int shownRowCount() const;
    // The texts of a shown row: rank, station, heat index, temperature, chip.
    QStringList rowTexts(int row) const;
    // QList::value() gives nullptr for an index out of range, where at() or operator[] would
    // assert, so callers must check the result.
    QWidget *row(int index) const { return rows_.value(index); }

protected:
    void relayout() override;
    // Overrides the handler HeatCard already has, whose own work runs only if this one calls it.
    void changeEvent(QEvent *event) override;

private:
    void rebuildRows();

    QList<HeatStationRankingModel> rankings_;
    bool stale_ = true;
    bool rebuildPosted_ = false;
    // No row count can be -1, so a comparison with a real count differs at first, even when that
    // count is 0.
    int shownCount_ = -1;
    QWidget *rowsHost_;
    AnalyticsLine *empty_;
    QList<QWidget *> rows_;
    QList<QWidget *> cells_;
};

class HeatTrendOverviewCard : public HeatCard {
    Q_OBJECT
public:
    explicit HeatTrendOverviewCard(QWidget *parent = nullptr);
    void setTrend(const HeatTrendAnalysisModel &trend);
    QStringList metricValues() const;
    bool showsBasis() const;

protected:
    void relayout() override;

private:
    HeatTrendAnalysisModel trend_;
    AnalyticsPill *pill_;
    AnalyticsParagraph *summary_;
    QList<AnalyticsLine *> metrics_;
    AnalyticsParagraph *basis_;
};

class HeatDataQualityCard : public HeatCard {
    Q_OBJECT
public:
    explicit HeatDataQualityCard(QWidget *parent = nullptr);
    void setDataQuality(const HeatDataQualityModel &quality);
    // Label and value of each of the six cells.
    QList<QPair<QString, QString>> cells() const;
    QStringList shownNotes() const;
    AnalyticsPill *confidencePill() const { return pill_; }

protected:
    void relayout() override;

private:
    HeatDataQualityModel quality_;
    AnalyticsPill *pill_;
    QList<QPair<AnalyticsLine *, DashboardText *>> cells_;
    QWidget *divider_;
    QList<QWidget *> noteRows_;
    QList<AnalyticsLine *> noteTexts_;
};

} // namespace tovran
