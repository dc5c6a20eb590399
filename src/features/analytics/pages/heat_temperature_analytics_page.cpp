/*
 * Builds the heat page from one stack: a state view for loading and failure, and a scrolling
 * document with a filter bar on top. The first show event creates the controller and starts the
 * first load. From then on each control change updates the shared selection, renders at once and
 * asks for a load, and the controller's changed signal leads back to render. The document's four
 * cards exist twice, once per body layout, and the body's size together with the document decides
 * which set is on screen. Stale flags let the hidden set wait for its data until it is brought in.
 */
#include "features/analytics/pages/heat_temperature_analytics_page.h"

#include "features/analytics/controllers/analytics_selection.h"
#include "features/analytics/controllers/heat_temperature_analytics_controller.h"
#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/heat_analytics_cards.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/state_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tovran {

namespace {
constexpr int kHeatGap = 8;
// The top margin of the document is 8 less than this, so it comes to 8 while the other three sides
// keep 16.
constexpr int kHeatPageMargin = 16;
// Below this the page scrolls rather than squeeze the cards past reading.
constexpr int kDocumentMinimumHeight = 660;

// Lays widgets side by side, each with its flex weight, so {decision, 7} and {quality, 5} share
// the width 7 to 5. The host has no parent yet; the caller must place it in a layout.
QWidget *row(std::initializer_list<std::pair<QWidget *, int>> children) {
    auto *host = new QWidget;
    auto *line = new QHBoxLayout(host);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kHeatGap);
    for (const auto &[child, flex] : children) dashboardAddFlex(line, child, flex);
    return host;
}

// The vertical counterpart of row: the number is the stretch factor in the box layout, so shares 4
// and 6 split the spare height 40 to 60.
QWidget *column(std::initializer_list<std::pair<QWidget *, int>> children) {
    auto *host = new QWidget;
    auto *stack = new QVBoxLayout(host);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kHeatGap);
    for (const auto &[child, share] : children) stack->addWidget(child, share);
    return host;
}
} // namespace

// The state view must go into stack_ before the scroll area, because render switches by position:
// 0 is the state view, 1 the document.
HeatTemperatureAnalyticsPage::HeatTemperatureAnalyticsPage(QWidget *parent)
    : QWidget(parent), selection_(new AnalyticsSelection(this)), stack_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("heatTemperatureAnalyticsPage"));
    stateView_ = addAnalyticsStateView(stack_, QStringLiteral("heatStateView"));
    // Retrying passes false, since the state view is on screen only while there is no document to
    // preserve.
    connect(stateView_, &StateView::actionTriggered, this, [this] { loadAnalytics(false); });

    QScrollArea *scroll = analyticsScrollArea();
    document_ = buildDocument();
    scroll->setWidget(document_);
    // QScrollArea::setWidget turns the widget's autoFillBackground on, so it has to be turned off
    // after that call, not before.
    document_->setAutoFillBackground(false);
    stack_->addWidget(scroll);

    // The selection is settled first, so that render reads it as takeFirstChoiceWhenAwaited left
    // it.
    connect(selection_, &AnalyticsSelection::stationOptionsChanged, this, [this] {
        selection_->takeFirstChoiceWhenAwaited();
        render();
    });
    // There is no controller at this point, so this first render ends in the loading state and
    // touches nothing of the document.
    render();
}

// Both objects are children of the page and Qt deletes them later, in the base destructor; dispose
// runs here while the page's own members still exist. The controller is null when the page was
// never shown.
HeatTemperatureAnalyticsPage::~HeatTemperatureAnalyticsPage() {
    if (controller_) controller_->dispose();
    selection_->dispose();
}

// Creates the widgets that render fills, so the constructor has to call it before the first
// render. The filter bar stands outside contentStack_ and stays usable while the page asks for a
// station.
QWidget *HeatTemperatureAnalyticsPage::buildDocument() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("heatDocument"));
    page->setMinimumHeight(kDocumentMinimumHeight);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(kHeatPageMargin, kHeatPageMargin - 8, kHeatPageMargin, kHeatPageMargin);
    outer->setSpacing(0);

    filterBar_ = new HeatOperationsFilterBar;
    connect(filterBar_, &HeatOperationsFilterBar::viewChanged, this, &HeatTemperatureAnalyticsPage::changeViewBy);
    connect(filterBar_, &HeatOperationsFilterBar::rangeChanged, this, &HeatTemperatureAnalyticsPage::changeRange);
    connect(filterBar_, &HeatOperationsFilterBar::stationChanged, this, &HeatTemperatureAnalyticsPage::changeStation);
    // The bar exists before the controller does, hence the check. Unlike the change handlers, this
    // goes to the controller's refresh and leaves the selection alone.
    connect(filterBar_, &HeatOperationsFilterBar::refreshRequested, this, [this] {
        if (controller_) controller_->refresh(selection_->viewBy, selection_->range, selection_->stationId);
    });
    outer->addWidget(filterBar_);

    auto *contentHost = new QWidget;
    contentStack_ = new QStackedLayout(contentHost);
    selectStation_ = new StateView;
    selectStation_->setObjectName(QStringLiteral("heatSelectStation"));
    selectStation_->setState(StateView::Kind::empty, QStringLiteral("Select a station"),
                             QStringLiteral("Choose a weather station to see its heat index and temperature."),
                             QString(), QStringLiteral("sensors"));
    // The stack's page is the host around selectStation_, not the view itself; render finds it
    // again through parentWidget().
    contentStack_->addWidget(centeredHost(selectStation_));

    documentContent_ = new QWidget;
    auto *content = new QVBoxLayout(documentContent_);
    content->setContentsMargins(0, kHeatGap, 0, 0);
    content->setSpacing(0);
    banner_ = new HeatCurrentSituationBanner;
    content->addWidget(banner_);
    // The gap is a widget rather than layout spacing so that it can be hidden together with the
    // strip.
    errorGap_ = new QWidget;
    errorGap_->setFixedHeight(6);
    content->addWidget(errorGap_);
    errorStrip_ = new AnalyticsErrorStrip({[](const AppUiTheme &ui) { return ui.dangerSurface; },
                                           [](const AppUiTheme &ui) { return ui.danger; },
                                           [](const AppUiTheme &ui) { return ui.danger; }, QString(),
                                           QStringLiteral("Refresh failed. Existing analytics remain displayed. "),
                                           QString(), false});
    errorStrip_->setObjectName(QStringLiteral("heatRefreshErrorBanner"));
    errorStrip_->setFixedHeight(28);
    content->addWidget(errorStrip_);
    content->addSpacing(kHeatGap);
    summary_ = new HeatSummaryStrip;
    content->addWidget(summary_);
    content->addSpacing(kHeatGap);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("heatBody"));
    bodyStack_ = new QStackedLayout(body_);
    review_ = buildReviewLayout();
    grid_ = buildGridLayout();
    // The first widget added to a QStackedLayout becomes the current one, so the grid is the
    // layout in use until chooseBodyLayout decides otherwise.
    bodyStack_->addWidget(grid_);
    bodyStack_->addWidget(review_);
    // The choice depends on the body's own size, which is what remains below the banner, strip and
    // summary, so the body is watched instead of the page.
    body_->installEventFilter(this);
    content->addWidget(body_, 1);
    contentStack_->addWidget(documentContent_);
    outer->addWidget(contentHost, 1);
    return page;
}

// Has its own four cards because a widget can sit in only one layout at a time. The two card rows
// are fixed at 205 and 155, which with the gap of 8 makes 368; at the least body height of 470
// that leaves 102 for the bar below.
QWidget *HeatTemperatureAnalyticsPage::buildReviewLayout() {
    Cards &c = reviewCards_;
    // The initialisers follow the member order of Cards, which is not the order on screen: quality
    // stands beside decision, and rankings beside trend.
    c = {new HeatDecisionSupportCard, new HeatStationRankingsCard, new HeatTrendOverviewCard, new HeatDataQualityCard};
    auto *top = row({{c.decision, 7}, {c.quality, 5}});
    top->setFixedHeight(205);
    auto *middle = row({{c.rankings, 7}, {c.trend, 5}});
    middle->setFixedHeight(155);

    auto *bar = new QWidget;
    auto *barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(0, 0, 0, 0);
    barLine->setSpacing(12);
    barLine->addWidget(new DashboardIcon(QStringLiteral("history"), 22, DashboardThemeColor::onSurface));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new AnalyticsLine(QStringLiteral("Review historical heat conditions"), 14, QFont::Bold,
                                       DashboardThemeColor::onSurface));
    texts->addWidget(new AnalyticsLine(QStringLiteral("Historical observations can still be reviewed while current "
                                                      "conditions await verification."),
                                       12.5, QFont::Normal, DashboardThemeColor::onSurfaceVariant));
    barLine->addLayout(texts, 1);
    reviewButton_ = new QPushButton;
    reviewButton_->setObjectName(QStringLiteral("heat-review-last-30-days"));
    // Takes the same path as the filter bar's range control, so the bar, the button and the load
    // all follow the one selection.
    connect(reviewButton_, &QPushButton::clicked, this, [this] { changeRange(AnalyticsQuery::thirtyDays); });
    barLine->addWidget(reviewButton_);
    auto *reviewBar = new AppPanel(bar, QMargins(14, 10, 14, 10));
    reviewBar->setObjectName(QStringLiteral("heat-historical-review-action"));

    auto *host = new QWidget;
    auto *stack = new QVBoxLayout(host);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(top);
    stack->addSpacing(kHeatGap);
    stack->addWidget(middle);
    // Takes up the spare height, which keeps the review bar at the bottom while the card rows stay
    // at their fixed heights.
    stack->addStretch(1);
    stack->addWidget(reviewBar);
    return host;
}

// Two columns at 7 to 5: decision over rankings in equal halves on the left, trend over quality at
// 4 to 6 on the right. No heights are fixed here, so the cards grow with the body.
QWidget *HeatTemperatureAnalyticsPage::buildGridLayout() {
    Cards &c = gridCards_;
    c = {new HeatDecisionSupportCard, new HeatStationRankingsCard, new HeatTrendOverviewCard, new HeatDataQualityCard};
    return row({{column({{c.decision, 5}, {c.rankings, 5}}), 7}, {column({{c.trend, 4}, {c.quality, 6}}), 5}});
}

// Only reacts to the resize and never swallows it: the base class's result is returned, so the
// body still handles its own event.
bool HeatTemperatureAnalyticsPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == body_ && event->type() == QEvent::Resize) chooseBodyLayout();
    return QWidget::eventFilter(watched, event);
}

// Both limits are inclusive. Without current data a body of 850 by 470 gets the review layout and
// one of 849 by 470 the grid; with current data it is the grid at every size.
bool HeatTemperatureAnalyticsPage::usesReviewLayout(bool currentDataAvailable, QSize body) {
    return !currentDataAvailable && body.width() >= 850 && body.height() >= 470;
}

// Reads what the stack shows, that is the last choice made, and does not work the rule out again.
bool HeatTemperatureAnalyticsPage::showsReviewLayout() const { return bodyStack_->currentWidget() == review_; }

// Runs after each render of a document and on each resize of the body. It switches the stack first
// and then fills the chosen cards, but only if they have not yet taken the current document.
void HeatTemperatureAnalyticsPage::chooseBodyLayout() {
    // Without a controller or a document this is false, so a large enough body may switch to the
    // review layout before there is anything to put in it.
    const bool available = controller_ && controller_->analytics() &&
                           controller_->analytics()->summary.currentDataAvailable;
    const bool review = usesReviewLayout(available, body_->size());
    bodyStack_->setCurrentWidget(review ? review_ : grid_);
    // A reference, so that clearing it below marks the chosen set alone; the other set stays stale
    // until it is chosen.
    bool &stale = review ? reviewCardsStale_ : gridCardsStale_;
    if (!stale || !controller_ || !controller_->analytics()) return;
    stale = false;
    const HeatTemperatureAnalyticsModel &document = *controller_->analytics();
    const Cards &cards = review ? reviewCards_ : gridCards_;
    cards.decision->setDecisionSupport(document.decisionSupport);
    cards.rankings->setRankings(document.stationRankings);
    cards.trend->setTrend(document.trendAnalysis);
    cards.quality->setDataQuality(document.dataQuality);
}

// Follows the stack, so the getters below return cards that chooseBodyLayout has filled once a
// document was rendered. The pointers change when a resize swaps the layouts and should not be
// kept.
const HeatTemperatureAnalyticsPage::Cards &HeatTemperatureAnalyticsPage::activeCards() const {
    return showsReviewLayout() ? reviewCards_ : gridCards_;
}
HeatDecisionSupportCard *HeatTemperatureAnalyticsPage::decisionCard() const { return activeCards().decision; }
HeatStationRankingsCard *HeatTemperatureAnalyticsPage::rankingsCard() const { return activeCards().rankings; }
HeatTrendOverviewCard *HeatTemperatureAnalyticsPage::trendCard() const { return activeCards().trend; }
HeatDataQualityCard *HeatTemperatureAnalyticsPage::qualityCard() const { return activeCards().quality; }

AnalyticsPageState HeatTemperatureAnalyticsPage::stateFor(const HeatTemperatureAnalyticsController *controller,
                                                          const AnalyticsSelection &selection) {
    return analyticsPageState(controller, selection);
}

AnalyticsPageState HeatTemperatureAnalyticsPage::state() const { return stateFor(controller_, *selection_); }

// Show events come again every time the page returns to view; started_ keeps the controller and
// the first load to one.
void HeatTemperatureAnalyticsPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!started_) start();
}

// The signal is connected before anything is loaded, so a change reported early in the load still
// reaches render.
void HeatTemperatureAnalyticsPage::start() {
    started_ = true;
    controller_ = new HeatTemperatureAnalyticsController(new HeatTemperatureAnalyticsApiService, this);
    connect(controller_, &AnalyticsLoadController::changed, this, &HeatTemperatureAnalyticsPage::render);
    selection_->loadStationOptions(QStringLiteral("Failed to load heat analytics station options: "));
    loadAnalytics(false);
}

// Does nothing before the first show. The argument defaults to true, which is what the change
// handlers use; the first load and the retry pass false.
void HeatTemperatureAnalyticsPage::loadAnalytics(bool preserveExistingData) {
    if (!controller_) return;
    controller_->loadAnalytics(selection_->viewBy, selection_->range, selection_->stationId, preserveExistingData);
}

// Renders before the check, so that switching to the station view without a station shows the
// request to choose one. No load is made then, as there is no station to ask for.
void HeatTemperatureAnalyticsPage::changeViewBy(const QString &value) {
    selection_->setViewBy(value);
    render();
    if (selection_->awaitsStation()) return;
    loadAnalytics();
}

void HeatTemperatureAnalyticsPage::changeRange(const QString &value) {
    selection_->range = value;
    render();
    loadAnalytics();
}

// When chooseStation returns false, nothing is drawn again and no load starts.
void HeatTemperatureAnalyticsPage::changeStation(const std::optional<QString> &value) {
    if (!selection_->chooseStation(value)) return;
    render();
    loadAnalytics();
}

// Brings all widgets in line with the selection and the controller; it may be called at any time
// and as often as needed. Each early return leaves the widgets of the later states as they were.
void HeatTemperatureAnalyticsPage::render() {
    const AnalyticsPageState state = this->state();
    if (state == AnalyticsPageState::loading) {
        stateView_->setState(StateView::Kind::loading, QString());
        stack_->setCurrentIndex(0);
        return;
    }
    if (state == AnalyticsPageState::failed) {
        // The controller can be used without a check here, since a null one counts as loading. The
        // fallback sentence covers a load that ended with neither a document nor an error.
        showAnalyticsFailure(stateView_, QStringLiteral("Heat Analytics"),
                             controller_->errorMessage().value_or(
                                 QStringLiteral("No heat index and temperature analytics are available.")));
        stack_->setCurrentIndex(0);
        return;
    }
    // Comes before the return for a missing station, because the bar is where the user picks one.
    filterBar_->setData(selection_->viewBy, selection_->range, selection_->stationId, selection_->stationOptions(),
                        controller_->isRefreshing());
    stack_->setCurrentIndex(1);
    if (state == AnalyticsPageState::selectStation) {
        contentStack_->setCurrentWidget(selectStation_->parentWidget());
        return;
    }
    contentStack_->setCurrentWidget(documentContent_);
    const HeatTemperatureAnalyticsModel &document = *controller_->analytics();
    showRefreshError(errorStrip_, errorGap_, controller_->errorMessage());
    // A load starting or a refresh failing keeps the document: only a new one
    // is worth laying out again. Only the layout in use takes it now; the
    // other one takes it when a resize brings it in.
    if (shownNumber_ != controller_->documentNumber()) {
        // Remembering the number makes the following renders of the same document skip this block.
        shownNumber_ = controller_->documentNumber();
        banner_->setData(document.summary, document.decisionSupport);
        summary_->setSummary(document.summary);
        // Both sets are marked, and chooseBodyLayout at the end of render fills the one in use.
        reviewCardsStale_ = gridCardsStale_ = true;
    }
    // The button should be enabled exactly when this is false. If it is enabled and the range
    // becomes thirty days, both sides of the comparison below are true and it gets disabled; on
    // the next render they differ and the restyling is skipped.
    const bool thirtyDays = selection_->range == AnalyticsQuery::thirtyDays;
    reviewButton_->setText(thirtyDays ? QStringLiteral("Last 30 Days Selected") : QStringLiteral("Review Last 30 Days"));
    // Restyling re-polishes the button under the application's style sheet;
    // its icon's colour follows the enabled state, nothing else.
    if (!reviewButtonStyled_ || reviewButton_->isEnabled() == thirtyDays) {
        reviewButton_->setEnabled(!thirtyDays);
        styleButton(reviewButton_, ButtonKind::outlined, QStringLiteral("calendar_month"));
        reviewButtonStyled_ = true;
    }
    // Has to follow the marking of the stale flags, or a new document would not reach the cards
    // before the next resize.
    chooseBodyLayout();
}

// isHidden reads the strip's own flag, so a strip that is due still counts while the page itself
// is covered or off screen.
bool HeatTemperatureAnalyticsPage::showsErrorStrip() const { return !errorStrip_->isHidden(); }

QString HeatTemperatureAnalyticsPage::errorStripText() const { return errorStrip_->text(); }

} // namespace tovran
