/*
 * Shows rainfall analytics as a scrolling document, with a state view in its place while there is
 * none to show. The controller is created at the first show event; its changed signal and every
 * control change end in render. The filters sit in the chart card, which reports back through
 * callbacks that update the selection and load again. The ranking date is kept by the page itself
 * and sent with each load. Render updates the chart card every time, but the other cards only for
 * a new document or, for the rankings, a new date.
 */
#include "features/analytics/pages/rainfall_analytics_page.h"

#include "core/utils/app_time_formatter.h"
#include "features/analytics/controllers/analytics_selection.h"
#include "features/analytics/controllers/rainfall_analytics_controller.h"
#include "features/analytics/pages/analytics_page_support.h"
#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/rainfall_card_texts.h"
#include "features/analytics/widgets/rainfall_history_chart_card.h"
#include "features/analytics/widgets/rainfall_operational_insights_card.h"
#include "features/analytics/widgets/rainfall_station_rankings_card.h"
#include "features/analytics/widgets/rainfall_summary_strip.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/state_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tovran {

namespace {
constexpr int kRainGap = 12;
constexpr int kRainPageMargin = 16;
} // namespace

// Without a clock the system's current time is used. clock_ is declared before rankingDate_ and so
// is ready when the ranking date starts out as today in the city; members are initialised in the
// order of their declaration, which must stay that way.
RainfallAnalyticsPage::RainfallAnalyticsPage(QWidget *parent, Clock clock)
    : QWidget(parent), clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      selection_(new AnalyticsSelection(this)), rankingDate_(AppTimeFormatter::inCity(clock_())),
      stack_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("rainfallAnalyticsPage"));
    stateView_ = addAnalyticsStateView(stack_, QStringLiteral("rainfallStateView"));
    connect(stateView_, &StateView::actionTriggered, this, &RainfallAnalyticsPage::loadAnalytics);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("rainfallScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(buildDocument());
    // Has to come after setWidget, which turns the widget's background filling on.
    scroll_->widget()->setAutoFillBackground(false);
    stack_->addWidget(scroll_);

    connect(selection_, &AnalyticsSelection::stationOptionsChanged, this, &RainfallAnalyticsPage::render);
    // With no controller yet this shows the loading state.
    render();
}

// Dispose runs before Qt deletes these children in the base destructor. A page that was never
// shown has no controller to dispose of.
RainfallAnalyticsPage::~RainfallAnalyticsPage() {
    if (controller_) controller_->dispose();
    selection_->dispose();
}

// Must run before the first render, as it creates the widgets render fills. Top to bottom: error
// strip with its gap, summary, then chart and side column at 8 to 5, with insights over rankings
// at 6 to 5.
QWidget *RainfallAnalyticsPage::buildDocument() {
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("rainfallBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(kRainPageMargin, kRainPageMargin, kRainPageMargin, kRainPageMargin);
    column->setSpacing(0);

    // A failed reload leaves the last document in place; this strip says so.
    errorStrip_ = new AnalyticsErrorStrip({[](const AppUiTheme &ui) { return ui.panel; },
                                           [](const AppUiTheme &ui) { return ui.danger; },
                                           [](const AppUiTheme &ui) { return ui.text; }, QStringLiteral("error_outline"),
                                           QString(), QString(), true});
    errorStrip_->setObjectName(QStringLiteral("rainfallErrorStrip"));
    errorStrip_->setMinimumHeight(40);
    connect(errorStrip_, &AnalyticsErrorStrip::retryRequested, this, &RainfallAnalyticsPage::loadAnalytics);
    column->addWidget(errorStrip_);
    // Strip and gap start hidden, and render shows or hides the two together; otherwise an empty
    // gap would stay above the summary.
    errorStrip_->hide();
    stripGap_ = new QWidget;
    stripGap_->setFixedHeight(kRainGap);
    stripGap_->hide();
    column->addWidget(stripGap_);

    summary_ = new RainfallSummaryStrip;
    column->addWidget(summary_);
    column->addSpacing(kRainGap);

    auto *row = new QHBoxLayout;
    row->setSpacing(kRainGap);
    // The callbacks stand in the order view, range, station, reload. The first three go through
    // the page's change methods, so the selection is changed in one place.
    chartCard_ = new RainfallHistoryChartCard({[this](const QString &view) { changeView(view); },
                                               [this](const QString &range) { changeRange(range); },
                                               [this](const QString &id) { changeStation(id); },
                                               [this] { loadAnalytics(); }});
    chartCard_->setMinimumHeight(460);
    row->addWidget(chartCard_, 8);
    auto *side = new QVBoxLayout;
    side->setSpacing(kRainGap);
    insights_ = new RainfallOperationalInsightsCard;
    side->addWidget(insights_, 6);
    // Today's date is worked out at each call and not stored, so a page left open past midnight in
    // the city gets the new day.
    rankings_ = new RainfallStationRankingsCard([this](QDate date) { changeRankingDate(date); },
                                                [this] { return AppTimeFormatter::inCity(clock_()).date(); });
    side->addWidget(rankings_, 5);
    row->addLayout(side, 5);
    column->addLayout(row, 1);
    return body;
}

// The order of the checks matters: a held document wins over both a running load and an error. A
// failed reload therefore keeps the document and only raises the strip, while a load that ended
// with neither document nor error gives the empty state.
RainfallPageState RainfallAnalyticsPage::stateFor(const RainfallAnalyticsController *controller) {
    if (!controller) return RainfallPageState::loading;
    const bool hasDocument = controller->analytics().has_value();
    if (controller->isLoading() && !hasDocument) return RainfallPageState::loading;
    if (controller->errorMessage() && !hasDocument) return RainfallPageState::failed;
    if (!hasDocument) return RainfallPageState::empty;
    return RainfallPageState::document;
}

// Only the first show starts the loading; later ones find started_ set.
void RainfallAnalyticsPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!started_) start();
}

// Connects the signal before loading, so no change goes unseen by render.
void RainfallAnalyticsPage::start() {
    started_ = true;
    controller_ = new RainfallAnalyticsController(new RainfallAnalyticsApiService, this);
    connect(controller_, &RainfallAnalyticsController::changed, this, &RainfallAnalyticsPage::render);
    selection_->loadStationOptions(QStringLiteral("Failed to load station options: "));
    loadAnalytics();
}

// The one way to load, used by the first show, the retries and the controls alike. It sends the
// current selection and ranking date, and does nothing before the controller exists.
void RainfallAnalyticsPage::loadAnalytics() {
    if (!controller_) return;
    controller_->loadAnalytics(selection_->range, RainfallCardText::rankingDateParam(rankingDate_.date()),
                               selection_->stationId, selection_->viewBy);
}

// Leaving the station view drops the chosen station, so that a citywide load does not carry one
// along.
void RainfallAnalyticsPage::changeView(const QString &view) {
    selection_->viewBy = view;
    if (view != QLatin1String("station")) selection_->stationId.reset();
    render();
    loadAnalytics();
}

// Renders first so the chart card shows the new range at once, while the old document stays until
// the load answers.
void RainfallAnalyticsPage::changeRange(const QString &range) {
    selection_->range = range;
    render();
    loadAnalytics();
}

void RainfallAnalyticsPage::changeStation(const QString &stationId) {
    selection_->stationId = stationId;
    render();
    loadAnalytics();
}

// Replaces the date alone; time of day and time zone stay those of the city time taken at
// construction.
void RainfallAnalyticsPage::changeRankingDate(QDate date) {
    rankingDate_ = QDateTime(date, rankingDate_.time(), rankingDate_.timeZone());
    render();
    loadAnalytics();
}

// Sets the state view or the document's widgets, then switches the stack to match. It has no
// effect on the selection and can be called repeatedly.
void RainfallAnalyticsPage::render() {
    const RainfallPageState state = this->state();
    switch (state) {
    case RainfallPageState::loading: stateView_->setState(StateView::Kind::loading, QString()); break;
    case RainfallPageState::failed:
        // The failed state requires an error message, and with it a controller, so both can be
        // dereferenced here.
        showAnalyticsFailure(stateView_, QStringLiteral("Rainfall Analytics"), *controller_->errorMessage());
        break;
    case RainfallPageState::empty:
        stateView_->setState(StateView::Kind::empty, QStringLiteral("No rainfall analytics available."));
        break;
    case RainfallPageState::document: break;
    }
    if (state != RainfallPageState::document) {
        stack_->setCurrentIndex(0);
        return;
    }
    const RainfallAnalyticsModel &document = *controller_->analytics();
    const auto &error = controller_->errorMessage();
    errorStrip_->setVisible(error.has_value());
    stripGap_->setVisible(error.has_value());
    errorStrip_->setMessage(error.value_or(QString()));
    // Passed on at every render, because this card also displays the selection, which changes
    // without a new document.
    chartCard_->setData(document.timeline, selection_->viewBy, selection_->range, selection_->stationOptions(),
                        selection_->stationId);
    // The cards below follow the document (and the rankings their date) alone:
    // a load starting or failing leaves their widgets as they are.
    const bool newDocument = shownNumber_ != controller_->documentNumber();
    if (newDocument) {
        summary_->setSummary(document.summary);
        insights_->setData(document.summary, document.rollingAccumulations);
    }
    // Choosing another date renders before the load answers, so the rankings take the new date
    // with the rows still held, and are filled again when the new document arrives.
    if (newDocument || shownRankingDate_ != rankingDate_.date())
        rankings_->setData(document.stationRankings, rankingDate_.date());
    // Both values are recorded only after the comparisons above; moved up, they would always match
    // and the cards would never be filled.
    shownNumber_ = controller_->documentNumber();
    shownRankingDate_ = rankingDate_.date();
    stack_->setCurrentWidget(scroll_);
}

QPushButton *RainfallAnalyticsPage::errorStripRetry() const { return errorStrip_->retryButton(); }

// Asks for the strip's own hidden flag, so the answer does not depend on whether the page is on
// screen.
bool RainfallAnalyticsPage::showsErrorStrip() const { return !errorStrip_->isHidden(); }

QString RainfallAnalyticsPage::errorStripText() const { return errorStrip_->text(); }

} // namespace tovran
