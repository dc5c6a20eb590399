/*
 * Shows the dashboard page in one of four states and lays out its cards. The controller's
 * `changed` signal leads to render(), which works out the state and either switches the stacked
 * page at once or starts building a new body. That body is assembled by a list of steps, one per
 * timer turn, and finishBody() swaps it into the scroll area. pendingSteps_, pendingBody_ and
 * stepTurn_ belong together, and render() resets them through dropPendingBody() before it acts on
 * a state. DashboardCardArea places the cards by width, and presentationFor() feeds both the state
 * and the not-current strip.
 */
#include "features/dashboard/pages/admin_dashboard_content.h"

#include "features/dashboard/controllers/admin_dashboard_controller.h"

#include "core/auth/session_refusal.h"
#include "core/network/backend_status.h"
#include "shared/widgets/dashboard_card_parts.h"
#include "features/dashboard/widgets/dashboard_kpi_strip.h"
#include "features/dashboard/widgets/rainfall_overview_card.h"
#include "features/dashboard/widgets/station_health_panel_card.h"
#include "features/dashboard/widgets/valmorant_current_weather_card.h"
#include "features/dashboard/widgets/valmorant_forecast_card.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/state_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tovran {

namespace {

// kRowGap parts cards that stand side by side, and also the two rows of the wide arrangement;
// kColumnGap parts the stacked rows of the other two.
constexpr int kRowGap = 12;
constexpr int kColumnGap = 16;

// A fixed height wins, then a height that depends on the width, then the size hint; the order
// matters because a fixed-height widget's hint can differ from the height it will really have.
int preferredHeight(const QWidget *widget, int width) {
    if (widget->minimumHeight() == widget->maximumHeight()) return widget->minimumHeight();
    if (widget->hasHeightForWidth()) return widget->heightForWidth(width);
    return widget->sizeHint().height();
}

struct Slot {
    QWidget *widget;
    int flex;
};

// One row of cards sharing the width by flex factors, aligned to the top;
// answers the row's height.
int placeRow(const QList<Slot> &entries, int top, int width, int gap, bool apply) {
    int totalFlex = 0;
    for (const Slot &slot : entries) totalFlex += slot.flex;
    // The gaps come off before the width is shared. For flex 4, 4, 3 in 1300 with gap 12, a share
    // is (1300 - 24) / 11 = 116, so the cards span 0-464, 476-940 and 952-1300.
    const double share = static_cast<double>(width - gap * (entries.size() - 1)) / totalFlex;
    double left = 0;
    int height = 0;
    for (const Slot &slot : entries) {
        // Both edges are rounded from the exact running position, so rounding errors do not add up
        // along the row.
        const int x = qRound(left);
        const int right = qRound(left + share * slot.flex);
        const int h = preferredHeight(slot.widget, right - x);
        if (apply) slot.widget->setGeometry(x, top, right - x, h);
        height = std::max(height, h);
        left += share * slot.flex + gap;
    }
    return height;
}

} // namespace

// --- DashboardCardArea ---

DashboardCardArea::DashboardCardArea(QWidget *parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DashboardCardArea::setCards(Cards cards) {
    cards_ = cards;
    // Cards already made as children of the area are left alone, because setParent() hides a
    // widget.
    for (QWidget *card : {cards_.currentWeather, cards_.forecast, cards_.rainfall, cards_.stationHealth,
                          cards_.systemStatus})
        if (card && card->parentWidget() != this) card->setParent(this);
    updateGeometry();
}

bool DashboardCardArea::hasCards() const {
    return cards_.currentWeather && cards_.forecast && cards_.rainfall && cards_.stationHealth &&
           cards_.systemStatus;
}

// The lower bounds are inclusive: 1300 is wide, 1299 and 900 are medium, 899 is narrow. The width
// is that of the area, inside the page margins.
DashboardCardArrangement DashboardCardArea::arrangementFor(qreal width) {
    if (width >= 1300) return DashboardCardArrangement::wide;
    if (width >= 900) return DashboardCardArrangement::medium;
    return DashboardCardArrangement::narrow;
}

// Measures and places through the same code, so the height told to the parent layout matches what
// resizeEvent() then lays out. With `apply` false no card is moved.
int DashboardCardArea::layOut(int width, bool apply) const {
    // Until all five cards are set the area claims no height and places nothing.
    if (!hasCards()) return 0;
    int top = 0;
    switch (arrangementFor(width)) {
    case DashboardCardArrangement::wide:
        top += placeRow({{cards_.currentWeather, 4}, {cards_.forecast, 4}, {cards_.rainfall, 3}}, top, width,
                        kRowGap, apply);
        top += kRowGap;
        top += placeRow({{cards_.stationHealth, 5}, {cards_.systemStatus, 3}}, top, width, kRowGap, apply);
        break;
    case DashboardCardArrangement::medium:
        top += placeRow({{cards_.currentWeather, 1}, {cards_.forecast, 1}}, top, width, kRowGap, apply);
        top += kColumnGap;
        top += placeRow({{cards_.rainfall, 1}}, top, width, 0, apply);
        top += kColumnGap;
        top += placeRow({{cards_.stationHealth, 1}, {cards_.systemStatus, 1}}, top, width, kRowGap, apply);
        break;
    case DashboardCardArrangement::narrow: {
        bool first = true;
        for (QWidget *card : {cards_.currentWeather, cards_.forecast, cards_.rainfall, cards_.stationHealth,
                              cards_.systemStatus}) {
            if (!first) top += kColumnGap;
            first = false;
            top += placeRow({{card, 1}}, top, width, 0, apply);
        }
        break;
    }
    }
    return top;
}

int DashboardCardArea::heightForWidth(int width) const { return layOut(width, false); }

QSize DashboardCardArea::sizeHint() const { return {1300, heightForWidth(1300)}; }

void DashboardCardArea::resizeEvent(QResizeEvent *event) {
    layOut(event->size().width(), true);
    QWidget::resizeEvent(event);
}

// --- AdminDashboardContent ---

namespace {
LoadPresentation presentationFor(const AdminDashboardController &controller) {
    // The station-health list is never missing: an empty list is a valid answer.
    const bool hasData = controller.summary() && controller.cityWeather() && controller.rainfallOverview();
    // The page loads once: figures held while the backend has since gone, or
    // refuses the session, are no longer current, though nothing here failed.
    std::optional<QString> failure = controller.errorMessage();
    // The controller's own error comes first; the backend's status is asked only when there are
    // figures to doubt.
    if (!failure && hasData) failure = backendStatusFailure();
    return presentLoad(loadFacts(controller.isLoading(), hasData, failure), controller.updatedAt());
}

const char *const kNotCurrentName = "dashboardNotCurrent";

// The strip and the gap under it come and go together.
void showNotCurrent(QWidget *body, const LoadPresentation &presentation) {
    if (!body) return;
    auto *holder = body->findChild<QWidget *>(QLatin1String(kNotCurrentName), Qt::FindDirectChildrenOnly);
    auto *strip = holder ? holder->findChild<NotCurrentStrip *>() : nullptr;
    if (!strip) return;
    strip->showFor(presentation);
    // isHidden() reads the strip's own flag. isVisible() would be false whenever an ancestor is
    // hidden, as the body is while it is being built.
    holder->setVisible(!strip->isHidden());
}
} // namespace

DashboardContentState AdminDashboardContent::contentStateFor(const AdminDashboardController &controller) {
    switch (presentationFor(controller).kind) {
    case LoadPresentation::Kind::loading:
        // The loading kind can come up with no load running; the controller's flag then turns it
        // into noData.
        return controller.isLoading() ? DashboardContentState::loading : DashboardContentState::noData;
    case LoadPresentation::Kind::failed: return DashboardContentState::error;
    case LoadPresentation::Kind::content:
    case LoadPresentation::Kind::notCurrent: break;
    }
    return DashboardContentState::dashboard;
}

AdminDashboardContent::AdminDashboardContent(QWidget *parent, DashboardClock clock)
    : QWidget(parent), controller_(new AdminDashboardController(new AdminDashboardApiService, this)),
      clock_(std::move(clock)), stack_(new QStackedLayout(this)) {
    const auto centred = [this](QWidget *child) {
        auto *page = new QWidget(this);
        auto *layout = new QGridLayout(page);
        layout->setContentsMargins(AdminDashboardContent::pageMargin, AdminDashboardContent::pageMargin,
                                   AdminDashboardContent::pageMargin, AdminDashboardContent::pageMargin);
        layout->addWidget(child, 0, 0, Qt::AlignCenter);
        stack_->addWidget(page);
        return page;
    };
    // The order of the pages counts: render() picks the error page as index 1 and the no-data page
    // as index 2, because error_ and noData_ point to the widgets inside their pages.
    loading_ = centred(new BusySpinner(36));
    error_ = new StateView;
    error_->setObjectName(QStringLiteral("dashboardError"));
    connect(error_, &StateView::actionTriggered, this, [this] { controller_->loadDashboard(); });
    centred(error_);
    noData_ = new DashboardText(QStringLiteral("No dashboard data available."), 14, 400,
                                DashboardThemeColor::onSurface);
    noData_->setObjectName(QStringLiteral("dashboardNoData"));
    centred(noData_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("dashboardScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // fitBody() sets the body's size by hand, so the scroll area must not resize it.
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->viewport()->installEventFilter(this);
    stack_->addWidget(scroll_);

    // Single shot with no delay: each step gives the event loop a turn, so painting and input go
    // on between the pieces.
    stepTurn_.setSingleShot(true);
    stepTurn_.setInterval(0);
    connect(&stepTurn_, &QTimer::timeout, this, &AdminDashboardContent::runNextStep);
    controller_->setClock([clock = clock_] { return dashboardNow(clock); });
    connect(controller_, &AdminDashboardController::changed, this, &AdminDashboardContent::render);
    // What the backend's status says of the figures shown changes without
    // the page asking anything.
    const auto showHeldState = [this] {
        // Only the strips change here; the cards stay as built. The pending body is included
        // because its strip was set when its building began.
        const LoadPresentation presentation = presentationFor(*controller_);
        showNotCurrent(body_, presentation);
        showNotCurrent(pendingBody_, presentation);
    };
    connect(&BackendStatus::instance(), &BackendStatus::changed, this, showHeldState);
    connect(&SessionRefusal::instance(), &SessionRefusal::changed, this, showHeldState);
    stack_->setCurrentWidget(loading_);
    // One load per visit, sent in a turn of its own once the console is built
    // and shown (the spinner shows meanwhile); leaving the page disposes the
    // controller, and a load still running then ends without a word.
    pendingSteps_ = {[this] { controller_->loadDashboard(); }};
    stepTurn_.start();
}

AdminDashboardContent::~AdminDashboardContent() { controller_->dispose(); }

void AdminDashboardContent::render() {
    const DashboardContentState state = contentStateFor(*controller_);
    // Whatever was being built belongs to the state before this one.
    dropPendingBody();
    switch (state) {
    case DashboardContentState::loading: stack_->setCurrentWidget(loading_); break;
    case DashboardContentState::error:
        error_->showFailure(presentationFor(*controller_), QStringLiteral("The dashboard could not be loaded"));
        stack_->setCurrentIndex(1);
        break;
    case DashboardContentState::noData: stack_->setCurrentIndex(2); break;
    case DashboardContentState::dashboard:
        // The body shown before (or the spinner) stays until the new one is whole.
        startBody();
        return;
    }
    shown_ = state;
}

void AdminDashboardContent::startBody() {
    // Built from copies: the controller may take newer data while the pieces
    // wait their turns, and then this body is dropped anyway.
    const LoadPresentation presentation = presentationFor(*controller_);
    const DashboardSummaryModel summary = *controller_->summary();
    const CurrentWeatherModel weather = *controller_->cityWeather();
    const RainfallOverviewModel rainfall = *controller_->rainfallOverview();
    const QList<StationHealthItemModel> health = controller_->stationHealth();

    // A child of the viewport from the start, so every piece takes the page's
    // style once; out of sight until the scroll area takes it as its widget.
    auto *body = new QWidget(scroll_->viewport());
    body->setObjectName(QStringLiteral("dashboardBody"));
    body->hide();
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    column->setSpacing(0);
    auto *holder = new QWidget(body);
    holder->setObjectName(QLatin1String(kNotCurrentName));
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 12);
    auto *notCurrent = new NotCurrentStrip(holder);
    holderColumn->addWidget(notCurrent);
    connect(notCurrent, &NotCurrentStrip::actionTriggered, this, [this] { controller_->loadDashboard(); });
    column->addWidget(holder);
    showNotCurrent(body, presentation);
    pendingBody_ = body;

    // Each piece is made, polished and measured in a turn of its own, in
    // reading order; the layout then only places what is ready.
    auto *area = new DashboardCardArea(body);
    // The steps copy this shared pointer, so they all fill the same Cards and setCards() gets the
    // complete set.
    auto cards = std::make_shared<DashboardCardArea::Cards>();
    const auto ready = [](QWidget *piece) {
        piece->ensurePolished();
        piece->sizeHint();
        return piece;
    };
    // Order matters: the first step puts the KPI strip and the area into the column, the cards
    // follow, setCards() needs all five, and finishBody() comes last. The lambdas capture by value
    // because they run after this method has returned.
    pendingSteps_ = {
        [=] {
            column->addWidget(ready(DashboardKpiStrip::fromSummary(summary, body)));
            column->addSpacing(12);
            column->addWidget(area);
            column->addStretch();
        },
        [=] { cards->currentWeather = ready(new ValmorantCurrentWeatherCard(weather, area)); },
        [=] { cards->forecast = ready(new ValmorantForecastCard(weather.dailyForecast, area)); },
        [=] { cards->rainfall = ready(new RainfallOverviewCard(rainfall, area)); },
        [=] { cards->stationHealth = ready(new StationHealthPanelCard(health, area)); },
        [=, clock = clock_] {
            cards->systemStatus = ready(new SystemStatusCard(summary, clock, area));
            area->setCards(*cards);
        },
        [this] { finishBody(); },
    };
    stepTurn_.start();
}

void AdminDashboardContent::runNextStep() {
    if (pendingSteps_.isEmpty()) return;
    // Taken off the list and held here before it runs, because a step can clear the list: the
    // first load emits `changed` before its first await, and render() then calls
    // dropPendingBody().
    const std::function<void()> step = pendingSteps_.takeFirst();
    step();
    if (!pendingSteps_.isEmpty()) stepTurn_.start();
}

void AdminDashboardContent::finishBody() {
    QWidget *body = pendingBody_;
    // Cleared first, so that a later dropPendingBody() cannot delete the body now on show.
    pendingBody_ = nullptr;
    if (!body) return;
    // takeWidget() hands the old body over to the caller, so it is deleted here; the first time it
    // returns null, which delete accepts.
    delete scroll_->takeWidget();
    scroll_->setWidget(body);
    body_ = body;
    stack_->setCurrentWidget(scroll_);
    shown_ = DashboardContentState::dashboard;
    fitBody();
}

void AdminDashboardContent::dropPendingBody() {
    stepTurn_.stop();
    // The steps hold plain pointers to the body and its children, so they go before the body is
    // deleted. Deleting the body takes its unfinished cards with it, and a null pointer is fine
    // when nothing is pending.
    pendingSteps_.clear();
    delete pendingBody_.data();
}

void AdminDashboardContent::fitBody() {
    if (!body_) return;
    const int width = scroll_->viewport()->width();
    // At least as tall as the viewport, so the column's stretch takes up the spare space: a body
    // needing 400 in a 600-high viewport gets 600, one needing 900 gets 900 and scrolls.
    body_->resize(width, std::max(body_->heightForWidth(width), scroll_->viewport()->height()));
}

void AdminDashboardContent::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitBody();
}

bool AdminDashboardContent::eventFilter(QObject *watched, QEvent *event) {
    // The viewport can change width without the page resizing, as when the vertical scroll bar
    // appears, and the cards' heights depend on that width.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) fitBody();
    return QWidget::eventFilter(watched, event);
}

} // namespace tovran
