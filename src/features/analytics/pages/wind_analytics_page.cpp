/*
 * Turns wind analytics into a page of panels: controls and situation banner on top, then summary
 * cards, trend, direction shares and station rankings. Loading starts at the first show event, and
 * the controller's changed signal and the control changes all lead to render. Render picks the
 * state and builds the document's widgets only when a new document has arrived, keeping a copy of
 * it. That copy also serves a theme change, which builds the widgets again in the new colours. How
 * the panels are placed is decided apart from this, by width, in arrange.
 */
#include "features/analytics/pages/wind_analytics_page.h"

#include "features/analytics/controllers/analytics_selection.h"
#include "features/analytics/controllers/wind_analytics_controller.h"
#include "shared/widgets/flow_layout.h"
#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/wind_chart_model.h"
#include "features/analytics/widgets/wind_trend_card.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/weather_data_attribution.h"
#include "shared/theme/readable_color.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tovran {

namespace WindPageRules {

// Matching ignores case, so "Critical" and "critical" both give the danger colour. A severity that
// is not listed, an empty one included, falls through to the primary colour.
QColor severityColor(const QString &severity, const AppUiTheme &ui) {
    const QString key = severity.toLower();
    if (key == QLatin1String("critical") || key == QLatin1String("danger") || key == QLatin1String("severe"))
        return ui.danger;
    if (key == QLatin1String("warning") || key == QLatin1String("caution")) return WindParts::amber(ui);
    return ui.primary;
}

// Works on the status code, not on the label shown to the user. Unlike severities, codes that are
// not listed come out muted, so an unknown status does not look like a good one.
QColor statusColor(const QString &status, const AppUiTheme &ui) {
    const QString key = status.toLower();
    if (key == QLatin1String("online") || key == QLatin1String("fresh")) return WindParts::green(ui);
    if (key == QLatin1String("delayed") || key == QLatin1String("warning")) return WindParts::amber(ui);
    if (key == QLatin1String("offline")) return ui.danger;
    return ui.textMuted;
}

// The trusted flag is looked at first and wins whatever the QC value is. An empty optional equals
// neither 0 nor -1, so a missing value ends as "Unavailable", and so does a value such as 1 on a
// row that is not trusted.
QcLabel qcLabel(bool trusted, const std::optional<qint64> &qcStatus, const AppUiTheme &ui) {
    if (trusted) return {QStringLiteral("Passed"), WindParts::green(ui)};
    if (qcStatus == 0) return {QStringLiteral("Questionable"), ui.textMuted};
    if (qcStatus == -1) return {QStringLiteral("Not checked"), ui.textMuted};
    return {QStringLiteral("Unavailable"), ui.textMuted};
}

// Returns four cards in a fixed order, which the accent colours in renderDocument rely on. The
// station line falls back from name to id to the sentence below. The direction is rounded to whole
// degrees, so 224.6 reads "225°", and label and degrees may be missing independently of each
// other.
QList<SummaryCard> summaryCards(const WindSummaryModel &s) {
    const QString none = QStringLiteral("No trusted observation");
    return {{QStringLiteral("air"), QStringLiteral("Highest Wind Speed"),
             WindText::number(s.highestTrustedWindSpeedKph) + QStringLiteral(" km/h"),
             s.highestWindSpeedStationName.value_or(s.highestWindSpeedStationId.value_or(none))},
            {QStringLiteral("speed"), QStringLiteral("Highest Wind Gust"),
             WindText::number(s.highestTrustedWindGustKph) + QStringLiteral(" km/h"),
             s.highestWindGustStationName.value_or(s.highestWindGustStationId.value_or(none))},
            {QStringLiteral("explore"), QStringLiteral("Dominant Direction"),
             s.dominantWindDirectionLabel.value_or(QStringLiteral("--")),
             s.dominantWindDirectionDeg ? QString::number(*s.dominantWindDirectionDeg, 'f', 0) + QStringLiteral("°")
                                        : QStringLiteral("Direction unavailable")},
            {QStringLiteral("verified"), QStringLiteral("Trusted Stations"),
             QStringLiteral("%1/%2").arg(s.trustedStationCount).arg(s.activeStationCount),
             QStringLiteral("%1 delayed · %2 offline").arg(s.delayedStationCount).arg(s.offlineStationCount)}};
}

// Widths here and in the next two rules are those of the content, without the page margins. 1100
// gives four cards in a row, 1099 gives two and 599 gives one; three never occurs, as it would
// leave one card alone in the second row.
int summaryCardsPerRow(int width) { return width >= 1100 ? 4 : width >= 600 ? 2 : 1; }
bool headerBesideBanner(int width) { return width >= 1500; }
bool trendBesideDirection(int width) { return width >= 920; }

// The strong threshold comes first and the severe one second, with the unit written once for both.
QString thresholdsText(const WindThresholdsModel &t) {
    return WindText::number(t.strongGustKph) + QStringLiteral(" / ") + WindText::number(t.severeGustKph) +
           QStringLiteral(" km/h");
}

} // namespace WindPageRules

using namespace WindPageRules;

namespace {
constexpr int kWindGap = 12;
constexpr int kWindPageMargin = 16;
constexpr DashboardThemeColor kWindMuted = DashboardThemeColor::onSurfaceVariant;
constexpr DashboardThemeColor kWindText = DashboardThemeColor::onSurface;

// Sets the size on the field itself and returns the same object, not a wrapper, so the caller can
// pass it straight to the flow layout.
QWidget *filterBox(int width, QComboBox *field) {
    field->setFixedSize(width, 36);
    return field;
}

// Stacks the children without margins in a new host, which takes ownership of them through its
// layout. The host itself has no parent until the caller places it.
QWidget *vbox(int spacing, std::initializer_list<QWidget *> children) {
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget *child : children) column->addWidget(child);
    return host;
}
} // namespace

// Builds the fixed frame once; the parts that depend on a document stay empty until
// renderDocument. The state view goes into stack_ first and the scroll area second, which gives
// the positions 0 and 1 that render switches between.
WindAnalyticsPage::WindAnalyticsPage(QWidget *parent)
    : QWidget(parent), selection_(new AnalyticsSelection(this)), stack_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("windAnalyticsPage"));
    stateView_ = addAnalyticsStateView(stack_, QStringLiteral("windStateView"));
    // A retry passes false, since the state view is on screen only while the page holds no
    // document.
    connect(stateView_, &StateView::actionTriggered, this, [this] { loadAnalytics(false); });

    QScrollArea *scroll = analyticsScrollArea();
    scrollHost_ = new QWidget;
    scrollHost_->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(scrollHost_);
    column->setContentsMargins(kWindPageMargin, kWindPageMargin, kWindPageMargin, kWindPageMargin);
    column->setSpacing(0);

    // The directions given to this row and to trendRow_ are only starting values; arrange sets
    // both from the real width.
    topRow_ = new QBoxLayout(QBoxLayout::TopToBottom);
    topRow_->setSpacing(kWindGap);
    topRow_->addWidget(buildHeader(), 1);
    banner_ = buildBanner();
    topRow_->addWidget(banner_, 1);
    column->addLayout(topRow_);

    auto *contentHost = new QWidget;
    contentStack_ = new QStackedLayout(contentHost);
    selectStation_ = new StateView;
    selectStation_->setObjectName(QStringLiteral("windSelectStation"));
    selectStation_->setState(StateView::Kind::empty, QStringLiteral("Select a station"),
                             QStringLiteral("Choose a weather station to see its wind analytics."), QString(),
                             QStringLiteral("sensors"));
    // This host is the page that contentStack_ switches to, and render gets it as the parent of
    // selectStation_. Putting another widget between the two would break that lookup.
    auto *selectHost = new QWidget;
    auto *selectRow = new QHBoxLayout(selectHost);
    selectRow->setContentsMargins(0, 48, 0, 48);
    selectRow->addWidget(selectStation_, 0, Qt::AlignCenter);
    contentStack_->addWidget(selectHost);

    documentContent_ = new QWidget;
    auto *content = new QVBoxLayout(documentContent_);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    // The gap is a widget so that it can disappear along with the strip below it; plain layout
    // spacing would remain.
    errorGap_ = new QWidget;
    errorGap_->setFixedHeight(kWindGap);
    content->addWidget(errorGap_);
    errorStrip_ = new AnalyticsErrorStrip({[](const AppUiTheme &ui) { return ui.warningSurface; },
                                           [](const AppUiTheme &ui) { return WindParts::amber(ui); },
                                           [](const AppUiTheme &ui) { return ui.text; }, QStringLiteral("warning"),
                                           QString(), QStringLiteral(" Existing wind data is being retained."), false});
    errorStrip_->setObjectName(QStringLiteral("windRefreshFailureBanner"));
    errorStrip_->setMinimumHeight(40);
    content->addWidget(errorStrip_);
    content->addSpacing(kWindGap);
    // Stays empty here: renderDocument creates the cards and arrange puts them into the grid.
    summaryHost_ = new QWidget;
    summaryGrid_ = new QGridLayout(summaryHost_);
    summaryGrid_->setContentsMargins(0, 0, 0, 0);
    summaryGrid_->setSpacing(kWindGap);
    content->addWidget(summaryHost_);
    content->addSpacing(kWindGap);
    trendRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    trendRow_->setSpacing(kWindGap);
    trend_ = new WindTrendCard;
    trendRow_->addWidget(trend_, 2, Qt::AlignTop);
    // The empty widget only holds the place until renderDocument sets the real content; the
    // rankings panel below starts the same way.
    direction_ = new AppPanel(new QWidget, QMargins(16, 14, 16, 14));
    direction_->setObjectName(QStringLiteral("windDirectionCard"));
    trendRow_->addWidget(direction_, 1, Qt::AlignTop);
    content->addLayout(trendRow_);
    content->addSpacing(kWindGap);
    rankings_ = new AppPanel(new QWidget, QMargins(16, 14, 16, 14));
    rankings_->setObjectName(QStringLiteral("windStationRankingsCard"));
    content->addWidget(rankings_);
    content->addSpacing(kWindGap);
    content->addWidget(new WeatherDataAttribution(Qt::AlignLeft), 0, Qt::AlignLeft);
    content->addSpacing(8);
    // Collects the spare height at the bottom, so that a short document is not pulled apart.
    content->addStretch(1);
    contentStack_->addWidget(documentContent_);
    column->addWidget(contentHost, 1);

    // The layout is already on the host at this point, as QScrollArea requires: a layout added
    // after setWidget would leave the content invisible.
    scroll->setWidget(scrollHost_);
    stack_->addWidget(scroll);
    // The awaited station is taken before render, so that the state is worked out from the updated
    // selection.
    connect(selection_, &AnalyticsSelection::stationOptionsChanged, this, [this] {
        selection_->takeFirstChoiceWhenAwaited();
        render();
    });
    // Shows the loading state, because the controller is created only at the first show event.
    render();
}

// Both are children of the page and deleted by Qt afterwards; dispose is called while the page is
// still whole. The controller is null if the page was never shown.
WindAnalyticsPage::~WindAnalyticsPage() {
    if (controller_) controller_->dispose();
    selection_->dispose();
}

// Creates the controls and connects them. The fields hold no state of their own: render sets them
// from the selection, and the station field gets its entries there too.
QWidget *WindAnalyticsPage::buildHeader() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto *icon = new IconTile(QStringLiteral("air"), 42, 24, [](const AppUiTheme &ui) { return ui.selected; },
                              [](const AppUiTheme &ui) { return ui.selected; },
                              [](const AppUiTheme &ui) { return ui.onSelected; });
    titleRow->addWidget(icon);
    titleRow->addWidget(vbox(1, {new AnalyticsLine(QStringLiteral("Analysis Controls"), 16, QFont::Bold, kWindText),
                                 new AnalyticsLine(QStringLiteral("Choose coverage, time range, and station."), 13,
                                                   QFont::Normal, kWindMuted)}),
                        1);
    column->addLayout(titleRow);
    auto *controls = new QWidget;
    auto *flow = new FlowLayout(controls, 8, 8);
    viewField_ = new QComboBox;
    viewField_->setObjectName(QStringLiteral("windViewField"));
    viewField_->setAccessibleName(QStringLiteral("View"));
    // The text is for display only; the item data carries the key that the selection stores and
    // compares.
    viewField_->addItem(QStringLiteral("Citywide View"), AnalyticsQuery::citywide);
    viewField_->addItem(QStringLiteral("Station View"), AnalyticsQuery::station);
    flow->addWidget(filterBox(190, viewField_));
    rangeField_ = new QComboBox;
    rangeField_->setObjectName(QStringLiteral("windRangeField"));
    rangeField_->setAccessibleName(QStringLiteral("Range"));
    for (const AnalyticsRangeOption &option : analyticsRangeOptions()) rangeField_->addItem(option.label, option.key);
    flow->addWidget(filterBox(190, rangeField_));
    stationField_ = new QComboBox;
    stationField_->setObjectName(QStringLiteral("windStationField"));
    stationField_->setAccessibleName(QStringLiteral("Weather station"));
    // The width hint follows the minimum length set below and not the longest station name; the
    // fixed width from filterBox then settles the size.
    stationField_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    stationField_->setMinimumContentsLength(10);
    flow->addWidget(filterBox(310, stationField_));
    refresh_ = new AnalyticsIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh wind analytics"));
    refresh_->setObjectName(QStringLiteral("windRefresh"));
    // The spinner is a child of the button and in no layout, so it is moved by hand and takes no
    // room in the flow. With a size of 18 at offset 9 it covers 9 to 27 in both directions.
    auto *spinner = new BusySpinner(18, refresh_);
    spinner->move(9, 9);
    spinner->hide();
    refreshSpinner_ = spinner;
    flow->addWidget(refresh_);
    column->addWidget(controls);

    // The activated signal comes only from the user's own choice, not from code setting the index.
    // Render can therefore write the selection back into the fields without starting another load.
    connect(viewField_, &QComboBox::activated, this,
            [this](int i) { changeViewBy(viewField_->itemData(i).toString()); });
    connect(rangeField_, &QComboBox::activated, this,
            [this](int i) { changeRange(rangeField_->itemData(i).toString()); });
    // The key always arrives as a string, so an entry without data gives an empty string and not
    // an empty optional; what that means is left to chooseStation.
    connect(stationField_, &QComboBox::activated, this,
            [this](int i) { changeStation(stationField_->itemData(i).toString()); });
    // Passing true keeps the document on screen while the refresh runs.
    connect(refresh_, &QToolButton::clicked, this, [this] { loadAnalytics(true); });
    auto *panel = new AppPanel(content, QMargins(16, 14, 16, 14));
    panel->setObjectName(QStringLiteral("windHeader"));
    return panel;
}

// Only the panel is made here. Its border colour and content depend on the document's severity and
// are set in renderDocument.
QWidget *WindAnalyticsPage::buildBanner() {
    auto *panel = new AppPanel(new QWidget, QMargins(16, 14, 16, 14));
    panel->setObjectName(QStringLiteral("windSituationBanner"));
    return panel;
}

// Builds the content of banner, summary, direction and rankings anew and hands it to the lasting
// panels. The theme's colours are read once and fixed into the widgets, which is why changeEvent
// has to call this again when the theme changes. shown_ must already be set, as arrange at the end
// reads it.
void WindAnalyticsPage::renderDocument(const WindAnalyticsModel &d) {
    const AppUiTheme ui = AppUiTheme::of(this);
    // Banner.
    {
        const QColor severity = severityColor(d.decisionSupport.conditionSeverity, ui);
        // The cast holds because buildBanner creates an AppPanel and returns it as a plain QWidget
        // pointer.
        auto *panel = static_cast<AppPanel *>(banner_);
        panel->setBorderColor(severity);
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(14);
        // The tint is the same severity colour at a tenth of its opacity, so icon, background and
        // border keep together.
        QColor tint = severity;
        tint.setAlphaF(0.10);
        auto *icon = new DashboardIconBadge(44, QStringLiteral("air"), 24, severity, tint);
        icon->setRadius(10);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *middle = new QVBoxLayout;
        middle->setSpacing(6);
        auto *badges = new QWidget;
        auto *flow = new FlowLayout(badges, 8, 6);
        flow->addWidget(new DashboardText(d.decisionSupport.levelLabel, 16, QFont::Bold, kWindText));
        auto *condition = new AnalyticsPill(11.5);
        condition->setObjectName(QStringLiteral("windConditionBadge"));
        condition->setPill(d.decisionSupport.conditionLabel, severity, 0.10);
        flow->addWidget(condition);
        auto *confidence = new AnalyticsPill(11.5);
        confidence->setPill(WindText::confidenceLabel(d.decisionSupport.dataConfidence) + QStringLiteral(" confidence"),
                            ui.textMuted, 1);
        confidence->setBackground(DashboardThemeColor::surfaceContainerLow);
        flow->addWidget(confidence);
        middle->addWidget(badges);
        auto *summary = new AnalyticsParagraph(13, QFont::Normal, kWindMuted, 3);
        // An empty summary is replaced by a general sentence, so the banner does not show a blank
        // paragraph.
        summary->setText(d.decisionSupport.situationSummary.isEmpty()
                             ? QStringLiteral("Continue monitoring verified station wind observations.")
                             : d.decisionSupport.situationSummary);
        middle->addWidget(summary);
        middle->addStretch(1);
        row->addLayout(middle, 1);
        auto *thresholds = vbox(2, {new DashboardText(QStringLiteral("Operational Gust Thresholds"), 12,
                                                      QFont::DemiBold, kWindMuted),
                                    new DashboardText(thresholdsText(d.thresholds), 16, QFont::Bold, kWindText)});
        row->addWidget(thresholds, 0, Qt::AlignTop | Qt::AlignRight);
        panel->setChild(content);
    }
    // Summary strip.
    qDeleteAll(summaryCards_);
    // qDeleteAll deletes the widgets but leaves their pointers in the list. Clearing it right away
    // keeps arrange and summaryTexts from reaching deleted cards.
    summaryCards_.clear();
    // Read by the same index as the cards, so this needs an entry for each card that summaryCards
    // returns; a fifth card without a fifth colour would read past the end.
    const QColor accents[] = {ui.primary, WindParts::amber(ui), ui.success, ui.primary};
    const auto cards = summaryCards(d.summary);
    for (int i = 0; i < cards.size(); ++i) {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        QColor tint = accents[i];
        tint.setAlphaF(0.10);
        auto *icon = new DashboardIconBadge(42, cards[i].icon, 22, accents[i], tint);
        icon->setRadius(10);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        row->addWidget(vbox(1, {new AnalyticsLine(cards[i].title, 12.5, QFont::DemiBold, kWindMuted),
                                new AnalyticsLine(cards[i].value, 18, QFont::Bold, kWindText),
                                new AnalyticsLine(cards[i].subtitle, 12, QFont::Normal, kWindMuted)}),
                       1);
        auto *card = new AppPanel(content, QMargins(14, 12, 14, 12));
        // Keeps the three texts on the card, where summaryTexts reads them without knowing how the
        // card is built.
        card->setProperty("texts", QStringList{cards[i].title, cards[i].value, cards[i].subtitle});
        summaryCards_ << card;
    }
    // Direction card.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(WindParts::sectionHeader(QStringLiteral("explore"), QStringLiteral("Direction Distribution"),
                                                   QStringLiteral("Share of trusted current station observations by "
                                                                  "compass sector.")));
        // With an empty list the message stands alone, since the loop below then adds no rows.
        if (d.directionDistribution.isEmpty()) {
            column->addWidget(WindParts::noDataMessage(QStringLiteral("No trusted wind direction observations."), 250));
        }
        for (const WindDirectionSectorModel &sector : d.directionDistribution) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            auto *name = new AnalyticsLine(sector.direction, 12.5, QFont::DemiBold, kWindText);
            name->setFixedWidth(34);
            row->addWidget(name);
            auto *bar = new DashboardBar(8, DashboardThemeColor::surfaceContainerLow, ui.primary);
            // The bar takes a fraction, so 37.5 percent becomes 0.375 and anything over 100 fills
            // the bar at 1. The text beside it shows the percentage as it came, without the clamp.
            bar->setValue(std::clamp(sector.percentage / 100, 0.0, 1.0));
            row->addWidget(bar, 1, Qt::AlignVCenter);
            auto *share = new DashboardText(QString::number(sector.percentage, 'f', 1) + QLatin1Char('%'), 12.5,
                                            QFont::Normal, kWindMuted);
            share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A fixed width for the numbers, like the one for the sector names, lets all the bars
            // start and end at the same place.
            share->setFixedWidth(58);
            row->addWidget(share);
            column->addLayout(row);
        }
        static_cast<AppPanel *>(direction_)->setChild(content);
    }
    // Rankings card.
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(WindParts::sectionHeader(QStringLiteral("leaderboard"), QStringLiteral("Station Wind Rankings"),
                                                   QStringLiteral("Latest station wind conditions with freshness and "
                                                                  "provider QC context.")));
        column->addSpacing(12);
        // Header and rows both go through this, which keeps their columns in line: 34 pixels for
        // the rank, weight 4 for the station and 2 for each cell after it. With seven cells the
        // weights add up to 4 + 5 × 2 = 14, so the station gets 4/14 of the flexible width. At
        // least two cells are needed.
        const auto addColumns = [](QHBoxLayout *line, const QList<QWidget *> &cells) {
            cells[0]->setFixedWidth(34);
            line->addWidget(cells[0]);
            dashboardAddFlex(line, cells[1], 4);
            for (int k = 2; k < cells.size(); ++k) dashboardAddFlex(line, cells[k], 2);
        };
        if (d.stationRankings.isEmpty()) {
            column->addWidget(WindParts::noDataMessage(QStringLiteral("No station ranking rows are available."), 120));
        } else {
            auto *band = new DashboardSurface;
            band->setFill(DashboardThemeColor::surfaceContainerLow);
            auto *line = new QHBoxLayout(band);
            line->setContentsMargins(10, 8, 10, 8);
            line->setSpacing(8);
            QList<QWidget *> headers;
            for (const QString &h : {QStringLiteral("#"), QStringLiteral("Station"), QStringLiteral("Speed"),
                                     QStringLiteral("Gust"), QStringLiteral("Direction"), QStringLiteral("Status"),
                                     QStringLiteral("QC")})
                headers << new AnalyticsLine(h, 12, QFont::Bold, kWindMuted);
            addColumns(line, headers);
            column->addWidget(band);
            column->addSpacing(6);
        }
        // At most twelve rows are built, taken from the front of the list. The type is spelled out
        // for std::min because the list's size is not an int.
        for (int i = 0; i < std::min<int>(12, d.stationRankings.size()); ++i) {
            const WindStationRankingModel &r = d.stationRankings[i];
            auto *rowBox = new DashboardSurface;
            // A transparent row lets the panel show through, which is why the QC text below is
            // matched against the panel's colour.
            rowBox->setFill(QColor(Qt::transparent));
            // rankingRows finds the rows by this name, so the two have to change together.
            rowBox->setObjectName(QStringLiteral("windRankingRow"));
            auto *line = new QHBoxLayout(rowBox);
            line->setContentsMargins(10, 8, 10, 8);
            line->setSpacing(8);
            // The place name is optional; without it the line is the station id alone, with no
            // separator left hanging.
            const QString sub = r.barangayName ? r.stationId + QStringLiteral(" · ") + *r.barangayName : r.stationId;
            auto *status = new AnalyticsPill(11);
            // The label is what the user reads, while the colour comes from the status code.
            status->setPill(r.statusLabel, statusColor(r.status, ui), 0.10);
            // The box fills the column and the stretch takes the rest of it, so the pill keeps its
            // own width at the left.
            auto *statusBox = new QWidget;
            auto *statusLine = new QHBoxLayout(statusBox);
            statusLine->setContentsMargins(0, 0, 0, 0);
            statusLine->addWidget(status);
            statusLine->addStretch(1);
            const QcLabel qc = qcLabel(r.trusted, r.qcStatus, ui);
            auto *qcText = new AnalyticsLine(qc.label, 12.5, QFont::DemiBold, readableOn(qc.color, ui.panel));
            // The rank is the position in the document's list plus one; nothing is sorted here, so
            // the list's order decides.
            auto *rank = new AnalyticsLine(QString::number(i + 1), 12.5, QFont::DemiBold, kWindMuted);
            auto *station = vbox(0, {new AnalyticsLine(r.stationName, 13, QFont::DemiBold, kWindText),
                                     new AnalyticsLine(sub, 11.5, QFont::Normal, kWindMuted)});
            addColumns(line, {rank, station,
                              new AnalyticsLine(WindText::number(r.windSpeedKph) + QStringLiteral(" km/h"), 13,
                                                QFont::Normal, kWindText),
                              new AnalyticsLine(WindText::number(r.windGustKph) + QStringLiteral(" km/h"), 13,
                                                QFont::Normal, kWindText),
                              new AnalyticsLine(r.windDirectionLabel.value_or(QStringLiteral("--")), 13, QFont::Normal,
                                                kWindText),
                              statusBox, qcText});
            // The order is rank, station name, second line, QC label, and rankingRows passes it on
            // unchanged.
            rowBox->setProperty("texts", QStringList{rank->text(), r.stationName, sub, qc.label});
            column->addWidget(rowBox);
            auto *divider = new DashboardSurface;
            divider->setFixedHeight(1);
            divider->setRadius(0);
            divider->setFill(DashboardThemeColor::outlineVariant);
            column->addWidget(divider);
        }
        static_cast<AppPanel *>(rankings_)->setChild(content);
    }
    // The trend card stays the same widget for the life of the page and only takes new data,
    // unlike the panels above whose content is replaced.
    trend_->setData(d.history, d.dataQuality);
    // The new summary cards are not in the grid until this call, so it cannot be left to the next
    // resize.
    arrange();
}

// Fits the page to its width: directions of the two rows, visibility of the direction card and
// places of the summary cards. It runs on resize, on show and after each rebuild, and works
// without a document too, as the card list is then empty.
void WindAnalyticsPage::arrange() {
    // Takes the scrolled content's width less the margin of 16 on both sides, so a host of 1532
    // gives 1500 and just puts the header beside the banner.
    const int width = scrollHost_->width() - 2 * kWindPageMargin;
    topRow_->setDirection(headerBesideBanner(width) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // With no trusted station there are no directions to share out, so the card is hidden and the
    // trend has the row to itself.
    const bool directionShown = shown_ && shown_->summary.trustedStationCount != 0;
    direction_->setVisible(directionShown);
    trendRow_->setDirection(trendBesideDirection(width) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const int perRow = summaryCardsPerRow(width);
    for (int i = 0; i < summaryCards_.size(); ++i) {
        // Each card is taken out before it is added again, or the grid would hold two entries for
        // it. With two per row, card 3 goes to row 1, column 1.
        summaryGrid_->removeWidget(summaryCards_[i]);
        summaryGrid_->addWidget(summaryCards_[i], i / perRow, i % perRow);
    }
    // All four columns are set each time. After a change from four to two, columns 2 and 3 would
    // otherwise keep their stretch and leave the right half empty.
    for (int c = 0; c < 4; ++c) summaryGrid_->setColumnStretch(c, c < perRow ? 1 : 0);
}

void WindAnalyticsPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange();
}

// Colours are fixed into the widgets when they are built, so a new palette or style calls for a
// rebuild from the kept copy. Before the first document there is nothing to rebuild.
void WindAnalyticsPage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && shown_)
        renderDocument(*shown_);
}

AnalyticsPageState WindAnalyticsPage::stateFor(const WindAnalyticsController *controller,
                                               const AnalyticsSelection &selection) {
    return analyticsPageState(controller, selection);
}

AnalyticsPageState WindAnalyticsPage::state() const { return stateFor(controller_, *selection_); }

// The first show starts the loading; arrange runs on every show, since the width may have changed
// in the meantime.
void WindAnalyticsPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!started_) start();
    arrange();
}

// Marks the page as started and connects the signal before it loads, so that each change the
// controller reports ends in render.
void WindAnalyticsPage::start() {
    started_ = true;
    controller_ = new WindAnalyticsController(new WindAnalyticsApiService, this);
    connect(controller_, &AnalyticsLoadController::changed, this, &WindAnalyticsPage::render);
    selection_->loadStationOptions(QStringLiteral("Failed to load wind analytics station options: "));
    loadAnalytics(false);
}

// Sends the selection as it stands, so callers must update it first. Before the first show there
// is no controller and the call does nothing.
void WindAnalyticsPage::loadAnalytics(bool preserveExistingData) {
    if (!controller_) return;
    controller_->loadAnalytics(selection_->viewBy, selection_->range, selection_->stationId, preserveExistingData);
}

// The activated signal also comes when the user picks the entry that is already current; the check
// spares a load then. In the station view without a station, render shows the request to choose
// one and no load follows.
void WindAnalyticsPage::changeViewBy(const QString &value) {
    if (value.isEmpty() || value == selection_->viewBy) return;
    selection_->setViewBy(value);
    render();
    if (selection_->awaitsStation()) return;
    loadAnalytics();
}

// An empty or unchanged range is ignored. Otherwise the field is brought in line at once and the
// data follows with the load.
void WindAnalyticsPage::changeRange(const QString &value) {
    if (value.isEmpty() || value == selection_->range) return;
    selection_->range = value;
    render();
    loadAnalytics();
}

// chooseStation decides whether the value changes anything; if it returns false, neither render
// nor load runs.
void WindAnalyticsPage::changeStation(const std::optional<QString> &value) {
    if (!selection_->chooseStation(value)) return;
    render();
    loadAnalytics();
}

// Works from the outside in: state view or page, then the controls, then station request or
// document, and last the document's widgets. The controller is non-null after the first branch,
// because a null one counts as loading.
void WindAnalyticsPage::render() {
    const AnalyticsPageState state = this->state();
    if (state == AnalyticsPageState::loading || state == AnalyticsPageState::failed) {
        if (state == AnalyticsPageState::loading) stateView_->setState(StateView::Kind::loading, QString());
        else
            showAnalyticsFailure(stateView_, QStringLiteral("Wind Analytics"),
                                 controller_->errorMessage().value_or(
                                     QStringLiteral("No wind analytics data is currently available.")));
        stack_->setCurrentIndex(0);
        return;
    }
    // The fields are set before the station request returns below, since that is when the user
    // needs the station field.
    selectComboValue(viewField_, selection_->viewBy);
    selectComboValue(rangeField_, selection_->range);
    fillAnalyticsStationField(stationField_, selection_->stationOptions(), selection_->viewBy, selection_->stationId,
                              QStringLiteral("Select weather station"), QStringLiteral("All authorized weather stations"));
    // While a refresh runs the button is disabled, so a second click cannot start another, and the
    // spinner shows over it.
    const bool refreshing = controller_->isRefreshing();
    refresh_->setEnabled(!refreshing);
    refresh_->setToolTip(refreshing ? QStringLiteral("Refreshing wind analytics") : QStringLiteral("Refresh wind analytics"));
    refreshSpinner_->setVisible(refreshing);
    stack_->setCurrentIndex(1);
    const bool selectStation = state == AnalyticsPageState::selectStation;
    // The banner describes the document, so it is hidden as long as the page asks for a station;
    // the controls beside it stay.
    banner_->setVisible(!selectStation);
    if (selectStation) {
        contentStack_->setCurrentWidget(selectStation_->parentWidget());
        return;
    }
    contentStack_->setCurrentWidget(documentContent_);
    showRefreshError(errorStrip_, errorGap_, controller_->errorMessage());
    // The document's widgets are built anew for each document, and only then:
    // a load starting or a refresh failing leaves them as they are.
    if (shown_ && shownNumber_ == controller_->documentNumber()) return;
    // Copied before renderDocument runs, because arrange reads shown_ from within it and
    // changeEvent needs it long after.
    shown_ = *controller_->analytics();
    shownNumber_ = controller_->documentNumber();
    renderDocument(*shown_);
}

// Tests the strip's own flag and not its visibility on screen, so the answer also holds while the
// page is covered.
bool WindAnalyticsPage::showsErrorStrip() const { return !errorStrip_->isHidden(); }

QString WindAnalyticsPage::errorStripText() const { return errorStrip_->text(); }

// Reads the texts stored on each row, so it returns at most the twelve rows that were built, and
// an empty list before the first document.
QList<QStringList> WindAnalyticsPage::rankingRows() const {
    QList<QStringList> rows;
    for (QWidget *row : rankings_->findChildren<QWidget *>(QStringLiteral("windRankingRow")))
        rows << row->property("texts").toStringList();
    return rows;
}

// An index outside the list makes value() return a null pointer, and the result is then an empty
// list and no failed access.
QStringList WindAnalyticsPage::summaryTexts(int card) const {
    return summaryCards_.value(card) ? summaryCards_[card]->property("texts").toStringList() : QStringList();
}

} // namespace tovran
