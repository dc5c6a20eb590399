/*
 * Shows how much of the station network is online and which stations have been silent longest. The
 * constructor counts the stations by status and turns the online share into a percentage, which
 * feeds the text and, as a fraction from 0 to 1, the gauge; the counts also go to the legend. A
 * sorted copy of the list then fills the rows on the right. The static helpers hold the
 * thresholds, ranks and colours, and HealthRadialGauge calls back into them for its icon. The card
 * reads the list once, so new data needs a new card.
 */
#include "features/dashboard/widgets/station_health_panel_card.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {

// From the centre of the 110-pixel square the middle of the arc lies at 55 - 12 = 43, so the
// 12-pixel stroke covers 37 to 49. That leaves 3 pixels to the inner disc of radius 34 and 6 to
// the widget's edge; change these sizes together.
constexpr int kGaugeSize = 110;
constexpr qreal kGaugeStroke = 12;
// Starting at the upper left and turning 270 degrees clockwise, the arc ends at the lower left and
// leaves its open quarter facing left.
constexpr qreal kGaugeStartDegrees = -135;  // clockwise from the positive x axis
constexpr qreal kGaugeSweepDegrees = 270;

// Sort key, lowest first. The comparison ignores case, and an unknown status ranks after online
// even though statusColor paints it red.
int statusRank(const QString &status) {
    const QString key = status.toLower();
    if (key == QLatin1String("offline")) return 0;
    if (key == QLatin1String("warning")) return 1;
    if (key == QLatin1String("online")) return 2;
    return 3;
}

// Measuring in placements and drawing in paintEvent must share this font, or the text would not
// match its box.
QFont legendFont() { return uiFont(11, 600); }

QWidget *stationRow(const StationHealthItemModel &station, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The badge serves as a plain dot here, 8 pixels wide and filled with the status colour.
    auto *dot = new DashboardIconBadge(8, QString(), 0, QColor(Qt::transparent),
                                       StationHealthPanelCard::statusColor(station.status), row);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    auto *name = new DashboardText(StationHealthPanelCard::stationLabel(station), 11, 700,
                                   DashboardThemeColor::onSurface, row);
    name->setExpanding(true);
    name->setObjectName(QStringLiteral("longestSilentName"));
    // The name takes the spare width, which pushes the time to the right edge.
    layout->addWidget(name, 1);
    auto *time = new DashboardText(StationHealthPanelCard::timeAgo(station.minutesSinceLastUpdate), 10, 700,
                                   DashboardThemeColor::onSurfaceVariant, row);
    time->setObjectName(QStringLiteral("longestSilentTime"));
    layout->addWidget(time);
    return row;
}

} // namespace

// --- logic ---

StationHealthPanelCard::Counts StationHealthPanelCard::counts(const QList<StationHealthItemModel> &stations) {
    Counts counts;
    // A status that matches none of these is not counted, though its station stays in the total
    // that healthPercent divides by. With 8 online, 1 warning and 1 unknown the legend adds up to
    // 9, but the share is 8 of 10, or 80 percent.
    for (const auto &station : stations) {
        const QString key = station.status.toLower();
        if (key == QLatin1String("online")) ++counts.online;
        else if (key == QLatin1String("warning")) ++counts.warning;
        else if (key == QLatin1String("offline")) ++counts.offline;
    }
    return counts;
}

double StationHealthPanelCard::healthPercent(const QList<StationHealthItemModel> &stations) {
    // Without this an empty list would divide 0 by 0 and give NaN.
    if (stations.isEmpty()) return 0;
    return static_cast<double>(counts(stations).online) / static_cast<double>(stations.size()) * 100;
}

// Turns the percentage into the fraction that the gauge and its thresholds work with: 80 becomes
// 0.8.
double StationHealthPanelCard::gaugeValue(double healthPercent) { return std::clamp(healthPercent / 100, 0.0, 1.0); }

QString StationHealthPanelCard::gaugeIcon(double gaugeValue) {
    // gaugeColor repeats these limits, so that icon and colour change together at 0.35 and 0.70;
    // keep the two in step.
    if (gaugeValue >= 0.70) return QStringLiteral("favorite");
    if (gaugeValue >= 0.35) return QStringLiteral("health_and_safety");
    return QStringLiteral("warning_amber");
}

QColor StationHealthPanelCard::gaugeColor(double gaugeValue) {
    if (gaugeValue >= 0.70) return DashboardStatusColors::green;
    if (gaugeValue >= 0.35) return DashboardStatusColors::amber;
    return DashboardStatusColors::red;
}

QList<StationHealthItemModel> StationHealthPanelCard::sortedStations(const QList<StationHealthItemModel> &stations) {
    QList<StationHealthItemModel> sorted = stations;
    // Status decides first and silence second: offline for 30 and 300 minutes and a warning
    // station at 500 come out as 300, 30, 500. A missing time counts as -1 and so goes last within
    // its status, and equal stations keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        const int rankA = statusRank(a.status);
        const int rankB = statusRank(b.status);
        if (rankA != rankB) return rankA < rankB;
        return a.minutesSinceLastUpdate.value_or(-1) > b.minutesSinceLastUpdate.value_or(-1);
    });
    return sorted;
}

QString StationHealthPanelCard::timeAgo(std::optional<double> minutes) {
    if (!minutes) return QStringLiteral("No update");
    // Halves round away from zero, so 2.5 reads as 3. From an hour on the unit grows: 90 minutes
    // is 1.5 hours and 2160 is 1.5 days.
    if (*minutes < 60) return QStringLiteral("%1 min").arg(std::round(*minutes), 0, 'f', 0);
    const double hours = *minutes / 60;
    if (hours < 24) return dashboardFixed(hours, 1) + QStringLiteral(" hr");
    return dashboardFixed(hours / 24, 1) + QStringLiteral(" d");
}

QColor StationHealthPanelCard::statusColor(const QString &status) {
    const QString key = status.toLower();
    if (key == QLatin1String("online")) return DashboardStatusColors::green;
    if (key == QLatin1String("warning")) return DashboardStatusColors::amber;
    // Offline and unknown statuses share red.
    return DashboardStatusColors::red;
}

QString StationHealthPanelCard::stationLabel(const StationHealthItemModel &station) {
    return station.stationName.value_or(station.stationId);
}

// --- HealthRadialGauge ---

HealthRadialGauge::HealthRadialGauge(double value, QWidget *parent) : QWidget(parent), value_(value) {
    // The value is stored as given, so the caller must pass a fraction from 0 to 1, as gaugeValue
    // returns; a larger one would carry the arc past its track.
    setFixedSize(kGaugeSize, kGaugeSize);
}

QString HealthRadialGauge::icon() const { return StationHealthPanelCard::gaugeIcon(value_); }
QColor HealthRadialGauge::iconColor() const { return StationHealthPanelCard::gaugeColor(value_); }

void HealthRadialGauge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = width() / 2.0 - kGaugeStroke;
    const QRectF arcBox(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    // Qt turns angles counter-clockwise in sixteenths of a degree.
    const auto qtAngle = [](qreal clockwiseDegrees) { return qRound(-clockwiseDegrees * 16); };

    QPen track(DashboardStatusColors::track, kGaugeStroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(track);
    // A negative span runs clockwise in Qt: the start becomes 2160 sixteenths and the span -4320.
    painter.drawArc(arcBox, qtAngle(kGaugeStartDegrees), qtAngle(kGaugeSweepDegrees));

    if (value_ > 0) {
        // Red at the start, amber half way, green at the end, fixed to the full
        // range: a partial arc shows only the colours it reaches. Qt's conical
        // gradient runs counter-clockwise from its start angle, so it starts at
        // the green end; beyond the ends the nearer end's colour holds.
        QConicalGradient sweep(centre, -(kGaugeStartDegrees + kGaugeSweepDegrees));
        // The arc covers 0.75 of the circle, so green sits at 0, amber at 0.375 and red at 0.75.
        // The remaining quarter is the open gap.
        const qreal span = kGaugeSweepDegrees / 360;
        sweep.setColorAt(0, DashboardStatusColors::green);
        sweep.setColorAt(span / 2, DashboardStatusColors::amber);
        sweep.setColorAt(span, DashboardStatusColors::red);
        // The gap is split at its middle, 0.875: red holds up to there and green takes over just
        // after, so the round cap at either end keeps that end's colour. The 0.0001 is needed
        // because a second colour at the same position would replace the first.
        sweep.setColorAt(span + (1 - span) / 2, DashboardStatusColors::red);
        sweep.setColorAt(span + (1 - span) / 2 + 0.0001, DashboardStatusColors::green);
        sweep.setColorAt(1, DashboardStatusColors::green);
        QPen valuePen(QBrush(sweep), kGaugeStroke, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(valuePen);
        // A value of 0.8 sweeps 216 degrees and stops 54 short of the green end. That is 0.15 of
        // the circle, a colour between green and amber.
        painter.drawArc(arcBox, qtAngle(kGaugeStartDegrees), qtAngle(kGaugeSweepDegrees * value_));
    }

    const QRectF inner(centre.x() - 34, centre.y() - 34, 68, 68);
    painter.setPen(QPen(DashboardStatusColors::track, 1));
    painter.setBrush(dashboardThemeColor(this, DashboardThemeColor::surfaceContainerLow));
    painter.drawEllipse(inner.adjusted(0.5, 0.5, -0.5, -0.5));
    MaterialIcon::paint(&painter, QRectF(centre.x() - 14, centre.y() - 14, 28, 28), icon(), iconColor());
}

// --- DashboardMiniLegend ---

DashboardMiniLegend::DashboardMiniLegend(QList<Item> items, QWidget *parent)
    : QWidget(parent), items_(std::move(items)) {
    // The height depends on how the items wrap, so the policy marks it as following the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Flows the items from left to right into lines. Height, size hint and painting come from these
// boxes, so what is drawn matches what the layout was told.
QList<QRectF> DashboardMiniLegend::placements(qreal width) const {
    constexpr qreal dot = 8, gap = 5, spacing = 8, runSpacing = 4;
    const QFontMetricsF metrics(legendFont());
    const qreal lineHeight = std::max(dot, metrics.height());
    QList<QRectF> boxes;
    qreal x = 0, y = 0;
    for (const Item &item : items_) {
        const qreal itemWidth = dot + gap + metrics.horizontalAdvance(item.text);
        // The test for x > 0 lets an item wider than the line stay where it is instead of leaving
        // an empty line above it. At width 200, items of 70, 80 and 70 go to 0 and 78, and the
        // third, which would end at 236, opens the next line.
        if (x > 0 && x + itemWidth > width) {
            x = 0;
            y += lineHeight + runSpacing;
        }
        boxes << QRectF(x, y, itemWidth, lineHeight);
        x += itemWidth + spacing;
    }
    return boxes;
}

int DashboardMiniLegend::heightForWidth(int width) const {
    const auto boxes = placements(width);
    return boxes.isEmpty() ? 0 : static_cast<int>(std::ceil(boxes.last().bottom()));
}

QSize DashboardMiniLegend::sizeHint() const {
    // A width this large puts the items on one line, where the right edge of the last box is the
    // full width. It is rounded up because a width cut short would wrap the last item.
    const auto boxes = placements(100000);
    const int width = boxes.isEmpty() ? 0 : static_cast<int>(std::ceil(boxes.last().right()));
    return {width, heightForWidth(width)};
}

// At width 0 each item gets a line of its own, so this is the tallest the legend can become.
QSize DashboardMiniLegend::minimumSizeHint() const { return {0, heightForWidth(0)}; }

void DashboardMiniLegend::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(legendFont());
    const QFontMetricsF metrics(legendFont());
    const auto boxes = placements(width());
    for (int i = 0; i < items_.size(); ++i) {
        const QRectF box = boxes[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(items_[i].color);
        painter.drawEllipse(QRectF(box.left(), box.center().y() - 4, 8, 8));
        painter.setPen(AppUiTheme::of(this).textMuted);
        // drawText takes a baseline and not a top edge, so the ascent is added once the line is
        // centred in its box.
        const qreal baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
        // The 13 is the dot of 8 plus the gap of 5 in placements and must change with them.
        painter.drawText(QPointF(box.left() + 13, baseline), items_[i].text);
    }
}

// --- StationHealthPanelCard ---

StationHealthPanelCard::StationHealthPanelCard(const QList<StationHealthItemModel> &stations, QWidget *parent)
    : DashboardSurface(parent) {
    setFill(DashboardThemeColor::surface);
    setBorder(DashboardColor(DashboardThemeColor::outlineVariant));
    setFixedHeight(cardHeight);

    // The local name hides the static method of the same name, so the call needs the class name in
    // front.
    const Counts counts = StationHealthPanelCard::counts(stations);
    const double percent = healthPercent(stations);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);
    layout->addWidget(
        new DashboardText(QStringLiteral("Station Health"), 18, 800, DashboardThemeColor::onSurface, this));
    layout->addSpacing(10);

    auto *body = new QHBoxLayout;
    body->setSpacing(18);
    layout->addLayout(body, 1);

    auto *left = new QWidget(this);
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(16);
    // The gauge gets the unrounded share, so 69.6 percent is still below the 0.70 limit, whatever
    // the text beside it rounds to.
    leftRow->addWidget(new HealthRadialGauge(gaugeValue(percent), left), 0, Qt::AlignVCenter);
    auto *figures = new QVBoxLayout;
    figures->setSpacing(0);
    figures->addStretch();
    auto *percentRow = new QHBoxLayout;
    percentRow->setSpacing(8);
    auto *percentText = new DashboardText(dashboardFixed(percent, 0) + QLatin1Char('%'), 30, 800,
                                          DashboardThemeColor::onSurface, left);
    percentText->setLineHeight(1.0);
    percentText->setObjectName(QStringLiteral("healthPercent"));
    // Keeps the layout from squeezing the percentage below the width of its text.
    percentText->setMinimumWidth(percentText->sizeHint().width());
    percentRow->addWidget(percentText, 0, Qt::AlignBottom);
    auto *healthy = new DashboardText(QStringLiteral("%1/%2 healthy").arg(counts.online).arg(stations.size()), 12,
                                      700, DashboardStatusColors::green, left);
    healthy->setObjectName(QStringLiteral("healthyCount"));
    healthy->setExpanding(true);
    // The count is short and always wants its whole text beside the percentage.
    healthy->setMinimumWidth(healthy->sizeHint().width());
    auto *lifted = new QVBoxLayout;
    // The 3 pixels below the count raise it off the bottom edge it shares with the much larger
    // percentage.
    lifted->setContentsMargins(0, 0, 0, 3);
    lifted->addStretch();
    lifted->addWidget(healthy);
    percentRow->addLayout(lifted, 1);
    figures->addLayout(percentRow);
    figures->addSpacing(6);
    auto *reporting = new DashboardText(QStringLiteral("Stations reporting normally"), 12, 400,
                                        DashboardThemeColor::onSurfaceVariant, left);
    reporting->setObjectName(QStringLiteral("healthReporting"));
    reporting->setMinimumWidth(reporting->sizeHint().width());
    figures->addWidget(reporting);
    figures->addSpacing(8);
    figures->addWidget(new DashboardMiniLegend(
        {{DashboardStatusColors::green, QStringLiteral("Online %1").arg(counts.online)},
         {DashboardStatusColors::amber, QStringLiteral("Warning %1").arg(counts.warning)},
         {DashboardStatusColors::red, QStringLiteral("Offline %1").arg(counts.offline)}},
        left));
    figures->addStretch();
    // The figures must be in the row before its minimum size is read below, or their width would
    // not count.
    leftRow->addLayout(figures, 1);
    // The gauge and its figures keep their whole width where the card is
    // narrow (the console at 1280 wide); the silent stations beside them give
    // way, their names cut with a tooltip.
    left->setMinimumWidth(leftRow->minimumSize().width());
    dashboardAddFlex(body, left, 5);

    auto *right = new QWidget(this);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(new DashboardText(QStringLiteral("Longest Offline"), 11, 700,
                                             DashboardThemeColor::onSurfaceVariant, right));
    rightColumn->addSpacing(8);
    const auto sorted = sortedStations(stations);
    // The rows show the head of the sorted list, so with few offline stations the warning and then
    // the online ones fill the places. A shorter list gives fewer rows, and an empty one leaves
    // just the heading.
    for (int i = 0; i < std::min<int>(longestSilentRows, sorted.size()); ++i) {
        rightColumn->addWidget(stationRow(sorted[i], right));
        rightColumn->addSpacing(8);
    }
    rightColumn->addStretch();
    dashboardAddFlex(body, right, 4);
}

} // namespace tovran
