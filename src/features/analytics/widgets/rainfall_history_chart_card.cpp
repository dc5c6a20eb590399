/*
 * Builds the timeline card and keeps its controls in step with the page. User actions go out
 * through the callbacks, and the card does not change its own data in response; the new state
 * comes back through setData, which refreshes the context line, both fields, the chips and the
 * chart. Range keys and station IDs are stored on the controls themselves, as a property or item
 * data, and both directions read them from there. The body shows either the chart or a text,
 * depending on whether any bucket has a value.
 */
#include "features/analytics/widgets/rainfall_history_chart_card.h"

#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/interactive_rainfall_chart.h"
#include "shared/widgets/flow_layout.h"
#include "features/analytics/models/analytics_station_choices.h"
#include "shared/widgets/app_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tovran {

namespace {
// Pairs a chip's short label with the range key it reports when clicked.
struct ChipKey {
    const char *label;
    QString key;
};

// The returned box has no parent yet; the layout it is added to must take it over. The field
// itself becomes a child of the box.
QWidget *labelledField(const QString &caption, QComboBox *field) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new DashboardText(caption, 12, QFont::DemiBold, DashboardThemeColor::onSurfaceVariant));
    column->addWidget(field);
    return box;
}
} // namespace

// Controls start without data: the context line is blank and the station list is empty until the
// first setData.
RainfallHistoryChartCard::RainfallHistoryChartCard(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("rainfallHistoryChartCard"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto *title = new AnalyticsLine(QStringLiteral("Trusted Rainfall Timeline"), 18, QFont::Bold,
                                    DashboardThemeColor::onSurface);
    titleRow->addWidget(title, 1);
    refresh_ = new AnalyticsIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh rainfall analytics"));
    refresh_->setObjectName(QStringLiteral("rainfallRefresh"));
    // A callback may be left empty, and calling an empty std::function throws, so each handler
    // checks first.
    connect(refresh_, &QToolButton::clicked, this, [this] {
        if (callbacks_.refresh) callbacks_.refresh();
    });
    titleRow->addWidget(refresh_);
    column->addLayout(titleRow);
    column->addSpacing(2);

    context_ = new AnalyticsLine(QString(), 13, QFont::DemiBold, DashboardThemeColor::onSurfaceVariant);
    context_->setObjectName(QStringLiteral("rainfallTimelineContext"));
    column->addWidget(context_);
    column->addSpacing(2);
    column->addWidget(new AnalyticsLine(QStringLiteral("QC-passed observations with explicit gaps and coverage."), 12.5,
                                        QFont::Normal, DashboardThemeColor::onSurfaceVariant));
    column->addSpacing(12);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    viewField_ = new QComboBox;
    viewField_->setObjectName(QStringLiteral("rainfallViewField"));
    viewField_->setAccessibleName(QStringLiteral("View"));
    // The second argument is the key handed to viewChanged, and also what setData searches for;
    // the visible text can change without affecting either.
    viewField_->addItem(QStringLiteral("Citywide"), QStringLiteral("citywide"));
    viewField_->addItem(QStringLiteral("Station"), QStringLiteral("station"));
    auto *viewBox = labelledField(QStringLiteral("View"), viewField_);
    viewBox->setFixedWidth(150);
    fields->addWidget(viewBox);
    stationField_ = new QComboBox;
    stationField_->setObjectName(QStringLiteral("rainfallStationField"));
    stationField_->setAccessibleName(QStringLiteral("Station"));
    // Sizes the field for 12 characters instead of its longest entry, so a long station name
    // cannot force the card wider.
    stationField_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    stationField_->setMinimumContentsLength(12);
    fields->addWidget(labelledField(QStringLiteral("Station"), stationField_), 1);
    column->addLayout(fields);
    // activated fires only when the user picks an entry, not when code sets the index, so setData
    // cannot trigger a request through it. It also fires when the current entry is picked again.
    connect(viewField_, &QComboBox::activated, this, [this](int index) {
        if (callbacks_.viewChanged) callbacks_.viewChanged(viewField_->itemData(index).toString());
    });
    connect(stationField_, &QComboBox::activated, this, [this](int index) {
        const QString id = stationField_->itemData(index).toString();
        if (index >= 0 && callbacks_.stationChanged) callbacks_.stationChanged(id);
    });
    column->addSpacing(12);

    auto *chipBox = new QWidget;
    auto *chipFlow = new FlowLayout(chipBox, 6, 6);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    const ChipKey keys[] = {{"1H", AnalyticsQuery::oneHour},
                            {"24H", AnalyticsQuery::oneDay},
                            {"7D", AnalyticsQuery::sevenDays},
                            {"30D", AnalyticsQuery::thirtyDays},
                            {"1Y", AnalyticsQuery::oneYear}};
    for (const ChipKey &key : keys) {
        auto *chip = new AnalyticsChip(QString::fromLatin1(key.label));
        // setData reads this property back to decide which chip is selected.
        chip->setProperty("rangeKey", key.key);
        chip->setAccessibleName(RainfallChartText::rangeLabel(key.key));
        // The key is copied into the lambda because the array it comes from is gone once the
        // constructor returns.
        connect(chip, &QAbstractButton::clicked, this, [this, range = key.key] {
            if (callbacks_.rangeChanged) callbacks_.rangeChanged(range);
        });
        chipFlow->addWidget(chip);
        chips_ << chip;
    }
    column->addWidget(chipBox);
    column->addSpacing(12);

    auto *bodyHost = new QWidget;
    body_ = new QStackedLayout(bodyHost);
    chart_ = new InteractiveRainfallChart;
    body_->addWidget(chart_);
    auto *emptyText = new DashboardText(QStringLiteral("No trusted rainfall measurements are available for this range."),
                                        13.5, QFont::Normal, DashboardThemeColor::onSurfaceVariant);
    emptyText->setObjectName(QStringLiteral("rainfallTimelineEmpty"));
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignHCenter);
    // The stretches above and below keep the message vertically centred in the space the chart
    // would fill.
    empty_ = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch();
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch();
    body_->addWidget(empty_);
    // The minimum is set on the host, so it holds for both pages and the card does not shrink when
    // the text replaces the chart.
    bodyHost->setMinimumHeight(200);
    column->addWidget(bodyHost, 1);

    auto *panel = new AppPanel(content, QMargins(16, 16, 16, 14));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
}

// Replaces everything shown with the given state. It can be called repeatedly, as nothing is added
// to earlier content.
void RainfallHistoryChartCard::setData(const RainfallTimelineModel &timeline, const QString &view,
                                       const QString &range, const QList<StationManagementModel> &stationChoices,
                                       const std::optional<QString> &stationId) {
    context_->setLineText(RainfallChartText::viewLabel(view) + QStringLiteral(" • ") +
                          RainfallChartText::rangeLabel(range) + QStringLiteral(" • ") +
                          RainfallChartText::metricLabel(range) + QStringLiteral(" (") +
                          RainfallChartText::unit(range) + QStringLiteral(") • ") +
                          RainfallChartText::scopeSummary(view, stationId, stationChoices));
    {
        // Keeps the field silent for anyone listening to its index changes while the state is
        // applied.
        const QSignalBlocker blocker(viewField_);
        // A view that is not in the list gives -1, which leaves the field without a selection.
        viewField_->setCurrentIndex(viewField_->findData(view));
    }
    {
        const QSignalBlocker blocker(stationField_);
        // The list is rebuilt on each call. Outside the station view it stays empty and disabled,
        // so no station can be picked there.
        stationField_->clear();
        const bool stationView = view == AnalyticsQuery::station;
        stationField_->setEnabled(stationView);
        if (stationView) {
            for (const auto &choice : stationChoices)
                stationField_->addItem(RainfallChartText::stationChoiceLabel(choice), choice.stationId);
            // Qt selects the first item added to an empty box. Setting -1 when there is no
            // station, or when the ID is not found, prevents the field from naming one that was
            // not chosen.
            stationField_->setCurrentIndex(stationId ? stationField_->findData(*stationId) : -1);
        }
        // The field may cut off a long name, so the tooltip carries it in full. It must be set
        // after the selection.
        stationField_->setToolTip(stationField_->currentText());
    }
    // Comparing every chip also clears the previous selection; a range that matches no key leaves
    // them all unselected.
    for (AnalyticsChip *chip : chips_) chip->setSelected(chip->property("rangeKey").toString() == range);

    const QList<RainfallChartPoint> points = RainfallChartPoint::fromTimeline(timeline);
    // The chart is updated even if the text is about to cover it, so it does not hold on to an
    // earlier timeline.
    chart_->setData(points, range, RainfallChartText::unit(range), timeline.secondaryMetric, timeline.secondaryUnit);
    body_->setCurrentWidget(RainfallChartGeometry::hasAnyValue(points) ? static_cast<QWidget *>(chart_) : empty_);
}

QString RainfallHistoryChartCard::contextLine() const { return context_->text(); }

bool RainfallHistoryChartCard::showsNoMeasurements() const { return body_->currentWidget() == empty_; }

} // namespace tovran
