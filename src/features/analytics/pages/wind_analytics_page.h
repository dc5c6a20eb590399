/*
 * Declares a page widget for wind analysis and, apart from it, a set of free functions that turn
 * model values and widths into labels, colours and arrangement choices. Those functions take what
 * they need as arguments, so their results can be checked without building a page. The page itself
 * holds one selection and one controller, and its state can be worked out from that pair alone.
 * New choices come in through the three change methods, while the show, resize and change events
 * are overridden to react to the window.
 */
#pragma once

#include "features/analytics/pages/heat_temperature_analytics_page.h"
#include "features/analytics/models/wind_analytics_model.h"
#include "shared/theme/app_ui_theme.h"

#include <QWidget>

#include <optional>

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QStackedLayout;

namespace tovran {

class AnalyticsErrorStrip;
class AnalyticsIconButton;
class AnalyticsSelection;
class StateView;
class WindAnalyticsController;
class WindTrendCard;

// Labels, colours and arrangements of the wind page, decided without pixels.
namespace WindPageRules {
QColor severityColor(const QString &severity, const AppUiTheme &ui);
QColor statusColor(const QString &status, const AppUiTheme &ui);
struct QcLabel {
    QString label;
    QColor color;
};
// The status is optional so that a missing one can be told apart from a real status of 0.
QcLabel qcLabel(bool trusted, const std::optional<qint64> &qcStatus, const AppUiTheme &ui);
struct SummaryCard {
    QString icon;
    QString title;
    QString value;
    QString subtitle;
};
QList<SummaryCard> summaryCards(const WindSummaryModel &summary);
int summaryCardsPerRow(int width);
bool headerBesideBanner(int width);
bool trendBesideDirection(int width);
QString thresholdsText(const WindThresholdsModel &thresholds);
} // namespace WindPageRules

// Console page 5: the backend's wind assessment for the whole city or one
// station over a chosen range, as one scrolling column. It loads when first
// shown and whenever a control changes to another value; it has no timer.
class WindAnalyticsPage : public QWidget {
    Q_OBJECT
public:
    explicit WindAnalyticsPage(QWidget *parent = nullptr);
    ~WindAnalyticsPage() override;

    static AnalyticsPageState stateFor(const WindAnalyticsController *controller, const AnalyticsSelection &selection);
    AnalyticsPageState state() const;

    // These getters are const but return mutable pointers, so a caller can still alter the
    // selection or a field through a const page.
    AnalyticsSelection *selection() const { return selection_; }
    WindAnalyticsController *controller() const { return controller_; }
    StateView *stateView() const { return stateView_; }
    StateView *selectStationView() const { return selectStation_; }
    QComboBox *viewField() const { return viewField_; }
    QComboBox *rangeField() const { return rangeField_; }
    QComboBox *stationField() const { return stationField_; }
    AnalyticsIconButton *refreshButton() const { return refresh_; }
    WindTrendCard *trendCard() const { return trend_; }
    QWidget *directionCard() const { return direction_; }
    QWidget *rankingsCard() const { return rankings_; }
    bool showsErrorStrip() const;
    QString errorStripText() const;
    // The rank, station and QC texts of each shown ranking row.
    QList<QStringList> rankingRows() const;
    QStringList summaryTexts(int card) const;

    void changeViewBy(const QString &value);
    void changeRange(const QString &value);
    // An empty optional means no station, which stays distinct from any id string.
    void changeStation(const std::optional<QString> &value);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void start();
    void loadAnalytics(bool preserveExistingData = true);
    void render();
    void arrange();
    void renderDocument(const WindAnalyticsModel &document);
    QWidget *buildHeader();
    QWidget *buildBanner();

    AnalyticsSelection *selection_;
    WindAnalyticsController *controller_ = nullptr;
    // A widget gets a show event every time it becomes visible again, so the first one has to be
    // remembered.
    bool started_ = false;

    // The pointers without an initialiser hold no usable value until the constructor sets them, so
    // no handler may read them before that.
    QStackedLayout *stack_;
    StateView *stateView_;
    QWidget *scrollHost_;
    QBoxLayout *topRow_;
    QComboBox *viewField_;
    QComboBox *rangeField_;
    QComboBox *stationField_;
    AnalyticsIconButton *refresh_;
    QWidget *refreshSpinner_;
    QStackedLayout *contentStack_;
    StateView *selectStation_;
    QWidget *documentContent_;
    QWidget *banner_;
    AnalyticsErrorStrip *errorStrip_;
    QWidget *errorGap_;
    QWidget *summaryHost_;
    QGridLayout *summaryGrid_;
    // The list holds plain pointers: clearing it does not delete the cards.
    QList<QWidget *> summaryCards_;
    QBoxLayout *trendRow_;
    WindTrendCard *trend_;
    QWidget *direction_;
    QWidget *rankings_;
    // Empty means that no document is held, which differs from a document whose fields are empty.
    std::optional<WindAnalyticsModel> shown_;
    quint64 shownNumber_ = 0;
};

} // namespace tovran
