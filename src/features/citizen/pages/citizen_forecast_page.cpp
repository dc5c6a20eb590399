/*
 * Builds every section of the dashboard once, in the constructor, and from then on only changes
 * contents, visibility and enabled state in render(). The controller holds the data: its changed
 * signal leads to render(), which picks one view through viewFor() and shows the matching block of
 * the column. User actions go the other way, through refresh() or the error card's Retry, and
 * their outcome comes back by the same signal. The page keeps no copy of the forecast, only the
 * chosen view and the note's icon name.
 */
#include "features/citizen/pages/citizen_forecast_page.h"

#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/models/citizen_weather_texts.h"
#include "features/citizen/widgets/citizen_card.h"
#include "features/citizen/widgets/citizen_dashboard_sections.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/button_busy_indicator.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/weather_data_attribution.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace tovran {

namespace {

// The column stays phone-wide on a desktop window: cards stretched across
// 1366 pixels would be hard to read.
constexpr int forecastColumnMaxWidth = 640;

// The box has no parent here; the column it is added to takes ownership. Each fixed height
// reserves room for one card, so the area does not collapse around the small spinners.
QWidget *loadingPlaceholders() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (int height : {265, 120, 190, 150}) {
        auto *panel = new CitizenCard(citizenCardFill(), citizenCardBorder(), 18);
        panel->setFixedHeight(height);
        auto *centre = new QVBoxLayout(panel);
        centre->addWidget(new BusySpinner(22), 0, Qt::AlignCenter);
        column->addWidget(panel);
    }
    return box;
}

} // namespace

// Order matters: loading is tested before error, so a load that runs while an earlier error is
// still held shows the placeholders, not the failure. With a forecast held the first two tests
// fail whatever the other flags are. Empty is left for the case where all three are false.
CitizenForecastPage::View CitizenForecastPage::viewFor(bool loading, bool hasForecast, bool hasError) {
    if (loading && !hasForecast) return View::loading;
    if (hasError && !hasForecast) return View::error;
    if (hasForecast) return View::forecast;
    return View::empty;
}

CitizenForecastPage::CitizenForecastPage(CitizenHomeController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller), clock_([] { return QDateTime::currentDateTime(); }) {
    setObjectName(QStringLiteral("citizenForecastPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = nullptr;
    // The bottom margin lets the last block scroll clear of the floating navigation bar.
    scroll_ = citizenScrollingColumn(QMargins(18, 18, 18, 130), forecastColumnMaxWidth, &column);
    outer->addWidget(scroll_);
    // Gaps are added one by one, because the views are hidden and shown in turn and a common
    // spacing would add to these gaps.
    column->setSpacing(0);

    greeting_ = new CitizenWeatherGreetingHeader;
    refresh_ = new QPushButton;
    refresh_->setObjectName(QStringLiteral("citizenRefresh"));
    refresh_->setToolTip(QStringLiteral("Refresh (F5)"));
    refresh_->setAccessibleName(QStringLiteral("Refresh"));
    refresh_->setFixedSize(40, 40);
    styleButton(refresh_, ButtonKind::outlined, QStringLiteral("refresh"));
    refreshBusy_ = new ButtonBusyIndicator(refresh_, 18);
    connect(refresh_, &QPushButton::clicked, this, &CitizenForecastPage::refresh);
    greeting_->addTrailing(refresh_);
    column->addWidget(greeting_);
    column->addSpacing(14);
    notCurrent_ = new NotCurrentStrip;
    // The 10 pixel gap belongs to the strip's own layout, so it goes away together with the strip
    // when that is hidden.
    notCurrent_->layout()->setContentsMargins(0, 0, 0, 10);
    connect(notCurrent_, &NotCurrentStrip::actionTriggered, this, &CitizenForecastPage::refresh);
    column->addWidget(notCurrent_);

    loading_ = loadingPlaceholders();
    column->addWidget(loading_);

    errorCard_ = new CitizenCard(
        [](const AppUiTheme &ui) { return citizenTint(QColor::fromRgba(0xFFFEF2F2), ui.danger, ui); },
        [](const AppUiTheme &ui) { return ui.isDark ? ui.danger : QColor::fromRgba(0xFFFECACA); }, 18);
    auto *errorLayout = new QVBoxLayout(errorCard_);
    errorLayout->setContentsMargins(16, 16, 16, 16);
    errorView_ = new StateView;
    errorView_->setIconTone([](const AppUiTheme &ui) { return ui.danger; });
    // Retry starts a first load, unlike the refresh button, which calls refreshForecast(). The
    // controller is held by a QPointer, so it is tested at the click: it may have been destroyed
    // since the page was built.
    connect(errorView_, &StateView::actionTriggered, this, [this] {
        if (controller_) controller_->loadForecast();
    });
    errorLayout->addWidget(errorView_);
    column->addWidget(errorCard_);

    blocks_ = new QWidget;
    auto *blocks = new QVBoxLayout(blocks_);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(0);
    weatherCard_ = new CitizenCurrentWeatherCard;
    blocks->addWidget(weatherCard_);
    blocks->addSpacing(8);
    blocks->addWidget(new WeatherDataAttribution(Qt::AlignLeft, QMargins(4, 0, 4, 0)));
    blocks->addSpacing(16);
    advisories_ = new CitizenAdvisorySection;
    blocks->addWidget(advisories_);
    blocks->addSpacing(16);
    officialPages_ = new CitizenOfficialPagesSection;
    blocks->addWidget(officialPages_);
    blocks->addSpacing(16);
    daily_ = new CitizenDailyForecastSection;
    // Needs the official pages section to exist already, so the two sections must be created in
    // this order.
    daily_->setTabPredecessor(officialPages_->cityGovernmentButton());
    blocks->addWidget(daily_);
    blocks->addSpacing(16);
    blocks->addWidget(citizenFullAttribution());
    blocks->addSpacing(16);
    auto *note = new CitizenCard(citizenCardFill(), citizenCardBorder(), 14);
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->setSpacing(8);
    noteIcon_ = new QLabel;
    noteIcon_->setFixedSize(18, 18);
    // The icon name is read from the member at each call, so a change of theme recolours whichever
    // icon render() chose last. Its initial value in the class covers a call before the first
    // render().
    followTheme(noteIcon_, [this](const AppUiTheme &ui) {
        MaterialIcon::setOn(noteIcon_, noteIconName_, 18, ui.primary);
    });
    noteRow->addWidget(noteIcon_, 0, Qt::AlignTop);
    noteText_ = new ToneLabel(QString(), uiFont(12.5), mutedTone());
    noteText_->setWordWrap(true);
    noteRow->addWidget(noteText_, 1);
    blocks->addWidget(note);
    column->addWidget(blocks_);
    column->addStretch(1);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 acts only while the focus is on this page or inside it; the map page binds the same key
    // with the same scope.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &CitizenForecastPage::refresh);

    if (controller_) {
        // Connected before the load starts, so a change signalled while it starts is not missed.
        // The load is skipped when the shared controller already holds a forecast, for example one
        // the map page asked for.
        connect(controller_, &CitizenHomeController::changed, this, &CitizenForecastPage::render);
        if (!controller_->forecast()) controller_->loadForecast();
    }
    // A forecast already held may bring no further signal, so the first drawing cannot wait for
    // one.
    render();
}

// The clock must be callable, since render() calls it for the greeting's hour.
void CitizenForecastPage::setClock(Clock clock) {
    clock_ = std::move(clock);
    render();
}

void CitizenForecastPage::refresh() {
    if (controller_) controller_->refreshForecast();
}

QString CitizenForecastPage::sourceNoteText() const { return noteText_->text(); }

void CitizenForecastPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), citizenPageColor(AppUiTheme::of(this)));
}

void CitizenForecastPage::render() {
    if (!controller_ || controller_->isDisposed()) return;
    const auto &forecast = controller_->forecast();
    // Set in every view, as the greeting also accepts a missing forecast.
    greeting_->setGreeting(citizenWeatherGreeting(forecast, citizenCityHour(clock_())));
    view_ = viewFor(controller_->isLoading(), forecast.has_value(), controller_->errorText().has_value());
    // Gets the same three facts as viewFor(): after a failed refresh the view stays on the
    // forecast, and the strip is what reports the error.
    notCurrent_->showFor(presentLoad(loadFacts(controller_->isLoading(), forecast.has_value(), controller_->errorText()),
                                     controller_->updatedAt()));
    loading_->setVisible(view_ == View::loading);
    errorCard_->setVisible(view_ == View::error);
    blocks_->setVisible(view_ == View::forecast);
    // The error view implies that an error text is present, which makes the dereference below
    // valid.
    if (view_ == View::error) {
        errorView_->setState(StateView::Kind::failed, QStringLiteral("Unable to load weather information"),
                             *controller_->errorText(), QStringLiteral("Retry"), QStringLiteral("cloud_off"));
    }
    if (forecast) {
        weatherCard_->setForecast(*forecast);
        advisories_->setAdvisories(controller_->advisories());
        daily_->setDays(forecast->daily);
        // The section is hidden when the forecast has no days, while the rest of the blocks stay.
        daily_->setVisible(!forecast->daily.isEmpty());
    }
    const bool refreshing = controller_->isRefreshing();
    refreshBusy_->setBusy(refreshing);
    refresh_->setEnabled(!refreshing);
    noteText_->setText(refreshing ? QStringLiteral("Refreshing latest weather data...")
                                  : QStringLiteral("Dashboard weather guidance is based on the latest available "
                                                   "public forecast and current weather values."));
    // Stored for the theme follower, and drawn here as well because a change of state brings no
    // change of theme.
    noteIconName_ = refreshing ? QStringLiteral("sync") : QStringLiteral("info");
    MaterialIcon::setOn(noteIcon_, noteIconName_, 18, AppUiTheme::of(this).primary);
}

} // namespace tovran
