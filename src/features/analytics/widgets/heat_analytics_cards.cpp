/*
 * Builds the widgets of a heat analytics page: a filter bar, a banner on the present situation, a
 * strip of four figures, and four cards for decision support, station ranking, trend and data
 * quality. Data enters through one setter per widget, which writes the texts and ends by applying
 * whatever depends on theme or height. The four cards derive from HeatCard and do that last step
 * in relayout(), which resizes and theme changes call again, so they keep a copy of their model.
 * The banner and the strip have a fixed arrangement and only repeat applyColors(). The filter bar
 * works the other way round: it emits what the user picks and shows what setData() passes back.
 */
#include "features/analytics/widgets/heat_analytics_cards.h"

#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/heat_card_rules.h"
#include "features/analytics/models/analytics_station_choices.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/theme/readable_color.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tovran {

using namespace HeatCardRules;

namespace {

// Theme roles instead of fixed colours: texts built with them are not recoloured in applyColors()
// or relayout(), which deal only with colours computed from the current theme.
constexpr DashboardThemeColor kHeatMuted = DashboardThemeColor::onSurfaceVariant;
constexpr DashboardThemeColor kHeatText = DashboardThemeColor::onSurface;

// The title takes all spare width, so the trailing widget sits at the right edge and a long title
// is cut before it pushes that widget out. `trailing` may be null. The widgets get their parent
// from the layout, so `column` should already be installed on a widget.
QHBoxLayout *cardHeader(QVBoxLayout *column, DashboardIcon *icon, const QString &title, QWidget *trailing) {
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(new AnalyticsLine(title, 15, QFont::Bold, kHeatText), 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return row;
}

// Returns only the field, but holdFieldWidths() finds the caption again through it: the field's
// parent must stay the box, and the caption must stay item 0 of the box's layout.
QComboBox *compactField(QHBoxLayout *row, const QString &label, int flex) {
    auto *box = new QWidget;
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto *caption = new DashboardText(label + QLatin1Char(':'), 13, QFont::DemiBold, kHeatMuted);
    line->addWidget(caption);
    auto *field = new QComboBox;
    field->setAccessibleName(label);
    field->setFixedHeight(40);
    // The width hint follows the minimum length of six characters plus an icon, not the longest
    // item. A long station name therefore cannot widen the bar, and the hint does not change when
    // the station list does.
    field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    field->setMinimumContentsLength(6);
    line->addWidget(field, 1);
    dashboardAddFlex(row, box, flex);
    return field;
}

} // namespace

// The height of 56 is a 40 pixel control with a margin of 8 above and below. The item data holds
// the keys that the signals carry and that setData() selects by, while the labels are only for
// display.
HeatOperationsFilterBar::HeatOperationsFilterBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("heatOperationsFilterBar"));
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    view_ = compactField(row, QStringLiteral("View"), 3);
    view_->addItem(QStringLiteral("Citywide"), AnalyticsQuery::citywide);
    view_->addItem(QStringLiteral("Individual Station"), AnalyticsQuery::station);
    range_ = compactField(row, QStringLiteral("Range"), 3);
    for (const AnalyticsRangeOption &option : analyticsRangeOptions()) range_->addItem(option.label, option.key);
    station_ = compactField(row, QStringLiteral("Weather Station"), 5);
    refresh_ = new QPushButton(QStringLiteral("Refresh"));
    refresh_->setObjectName(QStringLiteral("heatRefresh"));
    refresh_->setMinimumSize(112, 40);
    styleButton(refresh_, ButtonKind::filled, QStringLiteral("refresh"));
    // The spinner is a child of the button, not part of a layout, so its place is set by hand: 12
    // pixels above, 16 for itself and 12 below fill the button's minimum height of 40.
    spinner_ = new BusySpinner(16, refresh_);
    spinner_->move(12, 12);
    spinner_->hide();
    row->addWidget(refresh_);

    // `activated` is emitted for a choice by the user and not for a change made in code, so
    // setData() can select items without its own update coming back as a new request. It also
    // fires when the user picks the item already shown.
    connect(view_, &QComboBox::activated, this, [this](int i) { emit viewChanged(view_->itemData(i).toString()); });
    connect(range_, &QComboBox::activated, this, [this](int i) { emit rangeChanged(range_->itemData(i).toString()); });
    // An item without a value gives an empty id, which is passed on as no station instead of as a
    // station with an empty name.
    connect(station_, &QComboBox::activated, this, [this](int i) {
        const QString id = station_->itemData(i).toString();
        emit stationChanged(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    connect(refresh_, &QPushButton::clicked, this, &HeatOperationsFilterBar::refreshRequested);
}

// The minimum widths are set before the base class handles the event, so they are in force by the
// time the bar appears.
void HeatOperationsFilterBar::showEvent(QShowEvent *event) {
    holdFieldWidths();
    QWidget::showEvent(event);
}

// A new style or font changes the size hints of captions and fields, so minimum widths measured
// earlier would be out of date.
void HeatOperationsFilterBar::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) holdFieldWidths();
}

void HeatOperationsFilterBar::holdFieldWidths() {
    // The fields share the bar by their flex, but none below its caption and
    // the least it needs to show its choice, known once styled: a narrower
    // page scrolls.
    for (QComboBox *field : {view_, range_, station_}) {
        // Relies on the structure made by compactField(). A caption 40 wide, the spacing of 6 and
        // a field that needs 90 give the box a minimum of 136.
        QLayout *line = field->parentWidget()->layout();
        const QWidget *caption = line->itemAt(0)->widget();
        field->parentWidget()->setMinimumWidth(caption->sizeHint().width() + line->spacing() +
                                               field->minimumSizeHint().width());
    }
}

// Shows the given state without emitting the change signals. It may be called as often as wanted:
// the selections and the enabled state are set each time, and the costly restyling is reached only
// when `busy` differs from the last call.
void HeatOperationsFilterBar::setData(const QString &viewBy, const QString &range,
                                      const std::optional<QString> &stationId,
                                      const QList<StationManagementModel> &stationOptions, bool busy) {
    selectComboValue(view_, viewBy);
    selectComboValue(range_, range);
    fillAnalyticsStationField(station_, stationOptions, viewBy, stationId, QStringLiteral("Select station"),
                              QStringLiteral("All authorized stations"));
    // Stands before the early return below, so the button's enabled state follows `busy` on every
    // call.
    refresh_->setEnabled(!busy);
    // Restyling re-polishes the button under the application's style sheet:
    // only a change of the busy state is worth that.
    if (busy == busy_) return;
    busy_ = busy;
    refresh_->setText(busy ? QStringLiteral("Loading") : QStringLiteral("Refresh"));
    styleButton(refresh_, ButtonKind::filled, busy ? QString() : QStringLiteral("refresh"));
    // The spinner stands where the icon was, left of the text.
    spinner_->setColor(buttonTextColor(ButtonKind::filled, refresh_));
    spinner_->setVisible(busy);
    // The spinner covers pixels 12 to 28 of the button, so a left padding of 34 leaves a gap of 6
    // before the text area. The rule must be appended after styleButton() and at the end of the
    // sheet, where it wins over an earlier padding of equal weight.
    if (busy) refresh_->setStyleSheet(refresh_->styleSheet() + QStringLiteral("QPushButton{padding-left:34px;}"));
}

// The panel wraps a new empty widget. The derived cards install their column layout on content()
// and leave the margins to the panel.
HeatCard::HeatCard(QWidget *parent) : AppPanel(new QWidget, QMargins(12, 12, 12, 12), parent) {}

// How many actions, notes or rows a card shows depends on its inner height, so each resize decides
// it again. The base class goes first, so that relayout() runs after the panel has dealt with its
// new size.
void HeatCard::resizeEvent(QResizeEvent *event) {
    AppPanel::resizeEvent(event);
    relayout();
}

// relayout() also sets the colours computed from the theme, such as those of the pills. They are
// plain values that do not follow a theme change by themselves.
void HeatCard::changeEvent(QEvent *event) {
    AppPanel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) relayout();
}

// Title, icon and pill stay blank until setData(). The hint is the one line with a fixed text;
// setData() only shows or hides it.
HeatCurrentSituationBanner::HeatCurrentSituationBanner(QWidget *parent)
    : AppPanel(new QWidget, QMargins(14, 12, 14, 12), parent) {
    setObjectName(QStringLiteral("heatCurrentSituationBanner"));
    auto *row = new QHBoxLayout(child());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    icon_ = new DashboardIconBadge(46, QString(), 26, kHeatText, kHeatText);
    icon_->setRadius(10);
    row->addWidget(icon_, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    title_ = new AnalyticsLine(QString(), 16, QFont::Bold, kHeatText);
    summary_ = new AnalyticsParagraph(13, QFont::Normal, kHeatText, 2);
    observation_ = new AnalyticsLine(QString(), 12.5, QFont::Normal, kHeatMuted);
    hint_ = new AnalyticsLine(QStringLiteral("Historical analytics remain available. Select Last 30 Days or Last 1 Year "
                                             "to review previous heat conditions."),
                              12.5, QFont::DemiBold, kHeatText);
    column->addWidget(title_);
    column->addWidget(summary_);
    column->addWidget(observation_);
    column->addWidget(hint_);
    row->addLayout(column, 1);
    pill_ = new AnalyticsPill(12);
    row->addWidget(pill_, 0, Qt::AlignTop);
}

// Availability and level label are kept in members because applyColors() needs them again when the
// theme changes, at a time when no model is at hand. They must be set before applyColors() is
// called at the end.
void HeatCurrentSituationBanner::setData(const HeatTemperatureSummaryModel &summary,
                                         const HeatDecisionSupportModel &decisionSupport) {
    available_ = summary.currentDataAvailable;
    levelLabel_ = decisionSupport.levelLabel;
    summary_->setText(decisionSupport.situationSummary);
    observation_->setLineText(observationLine(summary.latestObservationTime));
    hint_->setVisible(!available_);
    applyColors();
}

// The title is set here, among the colours, because situation() returns title, icon and colour
// together for one state. Running this again with unchanged data gives the same texts in the new
// theme's colours.
void HeatCurrentSituationBanner::applyColors() {
    const AppUiTheme ui = AppUiTheme::of(this);
    const Situation state = situation(available_, ui);
    setBorderColor(state.color);
    icon_->setFill(amberTint(ui));
    icon_->setIcon(state.icon, state.color);
    title_->setLineText(state.title);
    // Amber is adjusted for contrast with the panel it is written on; the plain amber of the theme
    // is not used for text directly.
    hint_->setColor(readableOn(amber(ui), ui.panel));
    pill_->setPill(levelLabel_, state.color, 0.12);
}

void HeatCurrentSituationBanner::changeEvent(QEvent *event) {
    AppPanel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyColors();
}

QString HeatCurrentSituationBanner::iconName() const { return icon_->icon(); }
QString HeatCurrentSituationBanner::titleText() const { return title_->text(); }
QString HeatCurrentSituationBanner::observationText() const { return observation_->text(); }
// isHidden() reports what setVisible() was last told, even while the banner's page is not on
// screen. isVisible() would be false there whatever the data says.
bool HeatCurrentSituationBanner::showsHistoricalHint() const { return !hint_->isHidden(); }

// The position in these lists identifies a card: setSummary() fills values, captions and name
// lengths by the same index, so a card added or moved here must be changed there as well.
HeatSummaryStrip::HeatSummaryStrip(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("heatSummaryStrip"));
    setFixedHeight(84);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QStringList icons{QStringLiteral("device_thermostat"), QStringLiteral("thermostat"),
                            QStringLiteral("verified"), QStringLiteral("hub")};
    const QStringList labels{QStringLiteral("Highest Heat Index"), QStringLiteral("Highest Temperature"),
                             QStringLiteral("Trusted Stations"), QStringLiteral("Station Network")};
    for (int i = 0; i < 4; ++i) {
        auto *line = new QWidget;
        auto *inner = new QHBoxLayout(line);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(10);
        // The text colour is only a placeholder; applyColors() gives the badges their amber fill
        // and icon colour.
        auto *badge = new DashboardIconBadge(40, icons[i], 22, kHeatText, kHeatText);
        badge->setRadius(8);
        inner->addWidget(badge, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        Card card{new AnalyticsLine(labels[i], 12, QFont::DemiBold, kHeatMuted),
                  new AnalyticsLine(QString(), 18, QFont::Bold, kHeatText),
                  new AnalyticsLine(QString(), 11.5, QFont::Normal, kHeatMuted)};
        texts->addWidget(card.label);
        texts->addWidget(card.value);
        texts->addWidget(card.caption);
        inner->addLayout(texts, 1);
        auto *panel = new AppPanel(line, QMargins(12, 8, 12, 8));
        dashboardAddFlex(row, panel, 1);
        cards_ << card;
        badges_ << badge;
    }
}

// The arrays follow the card order of the constructor. With 7 trusted out of 10 active stations
// the third card reads "7/10".
void HeatSummaryStrip::setSummary(const HeatTemperatureSummaryModel &s) {
    const QString values[] = {temperature(s.highestTrustedHeatIndexC), temperature(s.highestTrustedTemperatureC),
                              QStringLiteral("%1/%2").arg(s.trustedHeatStationCount).arg(s.activeStationCount),
                              QStringLiteral("%1 offline").arg(s.offlineStationCount)};
    const QString captions[] = {
        s.highestHeatStationName + QStringLiteral(" • ") + s.highestHeatIndexCategory.label,
        s.highestTemperatureStationName + QStringLiteral(" • Fresh and QC-passed"),
        QStringLiteral("%1 online • Heat-index coverage").arg(s.freshStationCount),
        QStringLiteral("%1 delayed • %2 online").arg(s.delayedStationCount).arg(s.freshStationCount)};
    // A long station name gives way to the heat index's category, which is what
    // that card tells; the temperature's status is the same on every load, so
    // there the name keeps the room and the status is what gets cut.
    const qsizetype namedLengths[] = {s.highestHeatStationName.size(), 0, 0, 0};
    for (int i = 0; i < cards_.size(); ++i) {
        cards_[i].value->setLineText(values[i]);
        // The tail to keep is everything after the station name. A name of 12 characters with the
        // category "Danger" makes a caption of 12 + 3 + 6 = 21, so the last 9, separator included,
        // are kept. The other cards, and an empty name, get 0, which also clears a tail left by an
        // earlier load.
        cards_[i].caption->setKeptTail(namedLengths[i] > 0 ? captions[i].size() - namedLengths[i] : 0);
        cards_[i].caption->setLineText(captions[i]);
    }
    applyColors();
}

// Each badge gets its own icon name back, so only the colour changes.
void HeatSummaryStrip::applyColors() {
    const AppUiTheme ui = AppUiTheme::of(this);
    for (DashboardIconBadge *badge : badges_) {
        badge->setFill(amberTint(ui));
        badge->setIcon(badge->icon(), amber(ui));
    }
}

void HeatSummaryStrip::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyColors();
}

// `card` must be an index from 0 to 3, as at() does not accept one outside the list.
QStringList HeatSummaryStrip::cardTexts(int card) const {
    const Card &c = cards_.at(card);
    return {c.label->text(), c.value->text(), c.caption->text()};
}

// Three action rows are created once and later only shown, hidden and refilled. The stretch after
// them takes the spare height, which keeps the priority line and the authority note at the bottom
// of the card.
HeatDecisionSupportCard::HeatDecisionSupportCard(QWidget *parent) : HeatCard(parent) {
    setObjectName(QStringLiteral("heatDecisionSupportCard"));
    auto *column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    pill_ = new AnalyticsPill;
    cardHeader(column, new DashboardIcon(QStringLiteral("health_and_safety"), 20, heatOrange),
               QStringLiteral("Operational Decision Support"), pill_);
    summary_ = new AnalyticsParagraph(13, QFont::Normal, kHeatText, 2);
    column->addWidget(summary_);
    for (int i = 0; i < 3; ++i) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new DashboardIcon(QStringLiteral("check_circle"), 16, heatOrange));
        auto *text = new AnalyticsLine(QString(), 12.5, QFont::Normal, kHeatText);
        line->addWidget(text, 1);
        column->addWidget(row);
        actionRows_ << row;
        actionTexts_ << text;
    }
    column->addStretch(1);
    priority_ = new AnalyticsLine(QString(), 12.5, QFont::DemiBold, kHeatMuted);
    column->addWidget(priority_);
    auto *noteBox = new DashboardSurface;
    noteBox->setObjectName(QStringLiteral("heatAuthorityNote"));
    noteBox->setRadius(6);
    auto *noteLine = new QVBoxLayout(noteBox);
    noteLine->setContentsMargins(10, 6, 10, 6);
    note_ = new AnalyticsParagraph(12, QFont::DemiBold, kHeatText, 2);
    noteLine->addWidget(note_);
    column->addWidget(noteBox);
}

// The model is stored before relayout(), which reads level, label and actions from the copy, now
// and on later resizes. Texts that depend on neither height nor theme are set here once per load.
void HeatDecisionSupportCard::setDecisionSupport(const HeatDecisionSupportModel &decision) {
    decision_ = decision;
    summary_->setText(decision.situationSummary);
    priority_->setLineText(priorityGroups(decision.vulnerableGroups));
    note_->setText(decision.authorityNote);
    relayout();
}

void HeatDecisionSupportCard::relayout() {
    const AppUiTheme ui = AppUiTheme::of(this);
    pill_->setPill(decision_.levelLabel, levelColor(decision_.level, ui), 0.10);
    // The box is the parent that note_ received from the layout in the constructor. Its fill and
    // the note's colour belong together, since the note is made readable on exactly this tint.
    if (auto *box = qobject_cast<DashboardSurface *>(note_->parentWidget())) box->setFill(amberTint(ui));
    note_->setColor(readableOn(amber(ui), amberTint(ui)));
    // The smaller of what fits and what exists: room for 3 rows and 2 actions gives 2. The
    // explicit int brings the list's size type and the rule's result to one type.
    const int count = std::min<int>(actionCount(innerHeight()), decision_.recommendedActions.size());
    // Rows past the count are emptied as well as hidden, so no action of an earlier load stays in
    // them. The loop runs over the rows, which also limits what is shown to three.
    for (int i = 0; i < actionRows_.size(); ++i) {
        actionRows_[i]->setVisible(i < count);
        actionTexts_[i]->setLineText(i < count ? decision_.recommendedActions[i] : QString());
    }
}

// Tests isHidden() so that the answer is right while the card itself is not on screen.
QStringList HeatDecisionSupportCard::shownActions() const {
    QStringList shown;
    for (int i = 0; i < actionRows_.size(); ++i)
        if (!actionRows_[i]->isHidden()) shown << actionTexts_[i]->text();
    return shown;
}

QString HeatDecisionSupportCard::priorityText() const { return priority_->text(); }

// The "no data" line is item 0 of the rows layout and stays there for good. rebuildRows() removes
// only what comes after it.
HeatStationRankingsCard::HeatStationRankingsCard(QWidget *parent) : HeatCard(parent) {
    setObjectName(QStringLiteral("heatStationRankingsCard"));
    auto *column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    cardHeader(column, new DashboardIcon(QStringLiteral("format_list_numbered"), 20, heatOrange),
               QStringLiteral("Station Heat Risk Ranking"),
               new DashboardText(QStringLiteral("Trusted stations first"), 12, QFont::Normal, kHeatMuted));
    rowsHost_ = new QWidget;
    auto *rows = new QVBoxLayout(rowsHost_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    empty_ = new AnalyticsLine(QStringLiteral("No station ranking data."), 13, QFont::Normal, kHeatMuted);
    empty_->setAlignment(Qt::AlignCenter);
    rows->addWidget(empty_);
    column->addWidget(rowsHost_, 1);
}

// Marking the rows as stale forces a rebuild even when the new list gives the same number of rows,
// since their content may differ. The rows change only once the posted rebuild runs; until then
// rowTexts() and shownRowCount() describe the former ones.
void HeatStationRankingsCard::setRankings(const QList<HeatStationRankingModel> &rankings) {
    rankings_ = rankings;
    stale_ = true;
    relayout();
}

// The flag must be set before the base class is called, because HeatCard::changeEvent() calls
// relayout(), which would otherwise see an unchanged count and keep rows in the old theme's pill
// colours.
void HeatStationRankingsCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) stale_ = true;
    HeatCard::changeEvent(event);
}

void HeatStationRankingsCard::relayout() {
    const int count = rankingRows(rankings_.size(), innerHeight());
    // Nothing is lost by returning while a rebuild is posted: rebuildRows() reads the rankings and
    // the height when it runs, not when it was requested.
    if ((!stale_ && count == shownCount_) || rebuildPosted_) return;
    // New rankings and a page's first layouts pass the card through several
    // heights in one turn; the rows are built once, for the height it ends
    // at. A posted call of normal priority still runs before the paint
    // request, which is posted at low priority: no frame shows rows that
    // do not fit.
    rebuildPosted_ = true;
    // The card is the receiver of the queued call, so the call is dropped if the card is destroyed
    // first.
    QMetaObject::invokeMethod(this, &HeatStationRankingsCard::rebuildRows, Qt::QueuedConnection);
}

void HeatStationRankingsCard::rebuildRows() {
    // Cleared before the early return as well; left set, it would stop relayout() from ever
    // posting again.
    rebuildPosted_ = false;
    auto *rows = static_cast<QVBoxLayout *>(rowsHost_->layout());
    // Counted again because the height may have changed since the call was posted. A card with 5
    // rows that shrinks to 4 and grows back to 5 within the same turn returns below and keeps its
    // rows.
    const int count = rankingRows(rankings_.size(), innerHeight());
    // Rebuilding inside a resize would resize again: only a new count, new rows or a new theme rebuild.
    if (!stale_ && count == shownCount_) return;
    // Both members are updated before the widgets are touched. If hiding or filling the host leads
    // back into relayout(), it finds the work done and posts nothing, unless the count has really
    // changed.
    stale_ = false;
    shownCount_ = count;
    const AppUiTheme ui = AppUiTheme::of(this);
    // Rows are few (the card's height bounds them), so they are rebuilt whole,
    // out of sight: shown one by one, each row would lay itself out at a
    // guessed size and again at its place (about ten milliseconds a render);
    // shown with their host, they are laid out once.
    const bool hidden = rowsHost_->isHidden();
    rowsHost_->hide();
    // Deleting a cell deletes the row and divider inside it, and its item leaves the layout. rows_
    // points into these cells, so it must be emptied too. Apart from the "no data" line, the
    // layout then holds at most the stretch of a one-row build, which the loop removes.
    qDeleteAll(cells_);
    cells_.clear();
    rows_.clear();
    while (rows->count() > 1) delete rows->takeAt(1);
    empty_->setVisible(count == 0);
    for (int i = 0; i < count; ++i) {
        const HeatStationRankingModel &r = rankings_[i];
        // The host is given as parent at once, so the cell is hidden along with it while it is
        // being filled.
        auto *cell = new QWidget(rowsHost_);
        auto *cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(0);
        auto *row = new QWidget;
        cellColumn->addWidget(row, 1);
        // Dividers go between rows, not under the last: three rows get one after the first and one
        // after the second.
        if (count > 1 && i < count - 1) {
            auto *divider = new DashboardSurface;
            divider->setFixedHeight(1);
            divider->setRadius(0);
            divider->setFill(DashboardThemeColor::outlineVariant);
            cellColumn->addWidget(divider);
        }
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(2, 0, 2, 0);
        line->setSpacing(8);
        auto *rank = new DashboardText(QString::number(r.rank), 12.5, QFont::Bold, kHeatMuted);
        rank->setFixedWidth(22);
        line->addWidget(rank);
        dashboardAddFlex(line, new AnalyticsLine(r.stationName + QStringLiteral(" • ") + r.stationId, 12.5,
                                                 QFont::DemiBold, kHeatText),
                         4);
        auto *heat = new AnalyticsLine(temperature(r.heatIndexC), 13, QFont::Bold, kHeatText);
        heat->setAlignment(Qt::AlignCenter);
        dashboardAddFlex(line, heat, 2);
        auto *temp = new AnalyticsLine(temperature(r.temperatureC), 12.5, QFont::Normal, kHeatMuted);
        temp->setAlignment(Qt::AlignCenter);
        dashboardAddFlex(line, temp, 2);
        auto *pill = new AnalyticsPill(10.5);
        // The chip's colour is computed from the theme of this moment and stored in the pill,
        // which is why a theme change has to rebuild the rows.
        const LabelledColor chip = freshnessChip(r.trustedForOperations, r.freshnessStatus, ui);
        pill->setPill(chip.label, chip.color, 0.10);
        // One width for every label keeps the columns to its left aligned from row to row.
        pill->setFixedPillWidth(62);
        line->addWidget(pill, 0, Qt::AlignVCenter);
        // A single row would be stretched over the whole card, so it gets a fixed height at the
        // top with a stretch below. Several rows share the height evenly: 5 rows in 200 pixels get
        // 40 each, divider included.
        if (count == 1) {
            cell->setFixedHeight(42);
            rows->addWidget(cell);
            rows->addStretch(1);
        } else {
            rows->addWidget(cell, 1);
        }
        cells_ << cell;
        rows_ << row;
    }
    // Undoes only the hide() above; a host that was already hidden stays so.
    if (!hidden) rowsHost_->show();
}

// isVisibleTo() asks whether a row would show if the card did, so the count is right on a page
// that is not open. Rows in a hidden host count as not shown.
int HeatStationRankingsCard::shownRowCount() const {
    return int(std::count_if(rows_.cbegin(), rows_.cend(), [this](const QWidget *row) { return row->isVisibleTo(this); }));
}

// An index without a row gives an empty list. AnalyticsLine derives from DashboardText, so the
// first cast covers the station and temperature texts as well as the rank; the pill needs a cast
// of its own.
QStringList HeatStationRankingsCard::rowTexts(int index) const {
    QStringList texts;
    if (index < 0 || index >= rows_.size()) return texts;
    for (QWidget *w : rows_[index]->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (auto *t = qobject_cast<DashboardText *>(w)) texts << t->text();
        else if (auto *p = qobject_cast<AnalyticsPill *>(w)) texts << p->text();
    }
    return texts;
}

// metrics_ takes its order from the labels here, and setTrend() writes to it by fixed index: 0
// start, 1 latest, 2 change, 3 intervals.
HeatTrendOverviewCard::HeatTrendOverviewCard(QWidget *parent) : HeatCard(parent) {
    setObjectName(QStringLiteral("heatTrendOverviewCard"));
    auto *column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    pill_ = new AnalyticsPill;
    cardHeader(column, new DashboardIcon(QStringLiteral("trending_up"), 20, heatOrange), QStringLiteral("Trend Analysis"),
               pill_);
    summary_ = new AnalyticsParagraph(13, QFont::Normal, kHeatText, 2);
    column->addWidget(summary_);
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(8);
    for (const QString &label :
         {QStringLiteral("Start"), QStringLiteral("Latest"), QStringLiteral("Change"), QStringLiteral("Intervals")}) {
        auto *box = new QWidget;
        auto *stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(new AnalyticsLine(label, 11.5, QFont::DemiBold, kHeatMuted));
        auto *value = new AnalyticsLine(QString(), 15, QFont::Bold, kHeatText);
        stack->addWidget(value);
        dashboardAddFlex(metrics, box, 1);
        metrics_ << value;
    }
    column->addLayout(metrics);
    basis_ = new AnalyticsParagraph(12, QFont::Normal, kHeatMuted, 2);
    column->addWidget(basis_);
    column->addStretch(1);
}

// The trend is stored for relayout(), which needs its direction again after a theme change. The
// constructor must have made all four metrics, as they are indexed without a check.
void HeatTrendOverviewCard::setTrend(const HeatTrendAnalysisModel &trend) {
    trend_ = trend;
    summary_->setText(trend.summary);
    metrics_[0]->setLineText(temperature(trend.earliestValueC));
    metrics_[1]->setLineText(temperature(trend.latestValueC));
    metrics_[2]->setLineText(change(trend.changeC));
    metrics_[3]->setLineText(QString::number(trend.pointsAnalyzed));
    basis_->setText(trend.analysisBasis);
    relayout();
}

// On a low card the basis paragraph is what gives way, while the summary and the metrics stay. It
// returns once a resize makes enough room.
void HeatTrendOverviewCard::relayout() {
    pill_->setPill(trend_.directionLabel, directionColor(trend_.direction, AppUiTheme::of(this)), 0.10);
    basis_->setVisible(showsAnalysisBasis(innerHeight()));
}

QStringList HeatTrendOverviewCard::metricValues() const {
    QStringList values;
    for (AnalyticsLine *m : metrics_) values << m->text();
    return values;
}

bool HeatTrendOverviewCard::showsBasis() const { return !basis_->isHidden(); }

// The six cells are filled row by row, so a label's index is r * 2 + c: row 1, column 1 is index
// 3, "QC-passed readings". setDataQuality() lists its values in this same order.
HeatDataQualityCard::HeatDataQualityCard(QWidget *parent) : HeatCard(parent) {
    setObjectName(QStringLiteral("heatDataQualityCard"));
    auto *column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    pill_ = new AnalyticsPill;
    cardHeader(column, new DashboardIcon(QStringLiteral("fact_check"), 20, DashboardThemeColor::onSurface),
               QStringLiteral("Data Quality & Confidence"), pill_);
    const QStringList labels{QStringLiteral("Trusted coverage"),    QStringLiteral("Historical QC rate"),
                             QStringLiteral("Historical readings"), QStringLiteral("QC-passed readings"),
                             QStringLiteral("Offline stations"),    QStringLiteral("Questionable/unchecked")};
    for (int r = 0; r < 3; ++r) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (int c = 0; c < 2; ++c) {
            auto *cell = new DashboardSurface;
            cell->setFill(DashboardThemeColor::surfaceContainerLow);
            auto *line = new QHBoxLayout(cell);
            line->setContentsMargins(8, 4, 8, 4);
            auto *label = new AnalyticsLine(labels[r * 2 + c], 12, QFont::Normal, kHeatMuted);
            auto *value = new DashboardText(QString(), 12.5, QFont::Bold, kHeatText);
            // Only the label stretches and can be cut; the value next to it keeps the width its
            // figure needs.
            line->addWidget(label, 1);
            line->addWidget(value);
            dashboardAddFlex(row, cell, 1);
            cells_ << qMakePair(label, value);
        }
        column->addLayout(row);
    }
    divider_ = new DashboardSurface;
    divider_->setFixedHeight(1);
    // The member's type does not offer these setters, hence the casts; they hold because the
    // object was created as a DashboardSurface just above.
    static_cast<DashboardSurface *>(divider_)->setFill(DashboardThemeColor::outlineVariant);
    static_cast<DashboardSurface *>(divider_)->setRadius(0);
    column->addWidget(divider_);
    for (int i = 0; i < 2; ++i) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new DashboardIcon(QStringLiteral("info"), 15, kHeatMuted));
        auto *text = new AnalyticsLine(QString(), 12, QFont::Normal, kHeatMuted);
        line->addWidget(text, 1);
        column->addWidget(row);
        noteRows_ << row;
        noteTexts_ << text;
    }
    column->addStretch(1);
}

// Percentages have one decimal, so 87.46 reads "87.5%". A missing QC rate reads "--", which keeps
// it apart from a real rate of 0.0%. The last cell is a sum: 2 questionable and 3 unchecked
// stations give 5.
void HeatDataQualityCard::setDataQuality(const HeatDataQualityModel &q) {
    quality_ = q;
    const QString values[] = {
        QString::number(q.trustedStationCoveragePercent, 'f', 1) + QLatin1Char('%'),
        q.historyQcPassRatePercent ? QString::number(*q.historyQcPassRatePercent, 'f', 1) + QLatin1Char('%')
                                   : QStringLiteral("--"),
        QString::number(q.historyReadingCount),
        QString::number(q.historyQcPassedReadingCount),
        QStringLiteral("%1/%2").arg(q.offlineStationCount).arg(q.activeStationCount),
        QString::number(q.questionableFreshStationCount + q.uncheckedFreshStationCount)};
    // `values` must have an entry for each cell, because the loop is bounded by the cells and not
    // by the array.
    for (int i = 0; i < cells_.size(); ++i) cells_[i].second->setText(values[i]);
    relayout();
}

void HeatDataQualityCard::relayout() {
    const AppUiTheme ui = AppUiTheme::of(this);
    const LabelledColor label = confidence(quality_.dataConfidence, ui);
    pill_->setPill(label.label, label.color, 0.10);
    // Room for 2 notes and a list of 1 gives 1. With a count of 0 the divider is hidden too, so no
    // line is drawn above an empty space.
    const int count = quality_.notes.isEmpty() ? 0 : std::min<int>(noteCount(innerHeight()), quality_.notes.size());
    divider_->setVisible(count > 0);
    for (int i = 0; i < noteRows_.size(); ++i) {
        noteRows_[i]->setVisible(i < count);
        noteTexts_[i]->setLineText(i < count ? quality_.notes[i] : QString());
    }
}

QList<QPair<QString, QString>> HeatDataQualityCard::cells() const {
    QList<QPair<QString, QString>> list;
    for (const auto &cell : cells_) list << qMakePair(cell.first->text(), cell.second->text());
    return list;
}

// Returns the notes that fit at the last relayout(), which can be fewer than the model holds.
QStringList HeatDataQualityCard::shownNotes() const {
    QStringList shown;
    for (int i = 0; i < noteRows_.size(); ++i)
        if (!noteRows_[i]->isHidden()) shown << noteTexts_[i]->text();
    return shown;
}

} // namespace tovran
