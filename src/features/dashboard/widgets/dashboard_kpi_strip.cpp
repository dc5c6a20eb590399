/*
 * Draws the network's key figures as bordered cards in a grid that the strip places itself,
 * without a layout. fromSummary unpacks the model into six numbers, figures pairs them with label,
 * icon and colour, and the constructor makes one card for each. Width decides the rest:
 * heightForWidth tells the parent layout how tall the grid will be, and resizeEvent places the
 * cards. Both work out the cell size with the same formula, so a change to one must be made in the
 * other.
 */
#include "features/dashboard/widgets/dashboard_kpi_strip.h"

#include "shared/widgets/dashboard_card_parts.h"
#include "shared/theme/app_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace tovran {

namespace {

// The colour comes in by value, so the caller's own colour keeps its alpha.
QColor tint(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

} // namespace

// --- DashboardKpiCard ---

DashboardKpiCard::DashboardKpiCard(const QString &label, const QString &value, const QString &icon,
                                   const QColor &color, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(13, 11, 13, 11);
    row->setSpacing(11);
    auto *tile = new DashboardIconBadge(36, icon, 19, color, tint(color, 0.11), this);
    tile->setRadius(4);
    row->addWidget(tile, 0, Qt::AlignVCenter);

    const AppTextTheme &text = AppTheme::lightTheme().textTheme;
    value_ = new DashboardText(value, text.titleLarge.size, 800, DashboardThemeColor::onSurface, this);
    value_->setLineHeight(1.0);
    value_->setExpanding(true);
    label_ = new DashboardText(label, text.bodySmall.size, 500, DashboardThemeColor::onSurfaceVariant, this);
    label_->setExpanding(true);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    // This stretch and the one after the label share the spare height, which keeps the two texts
    // centred as a pair beside the tile.
    column->addStretch();
    column->addWidget(value_);
    column->addWidget(label_);
    column->addStretch();
    row->addLayout(column, 1);
}

QString DashboardKpiCard::label() const { return label_->text(); }
QString DashboardKpiCard::value() const { return value_->text(); }

void DashboardKpiCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(dashboardThemeColor(this, DashboardThemeColor::outlineVariant), 1));
    painter.setBrush(dashboardThemeColor(this, DashboardThemeColor::surface));
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the border inside the
    // widget and on whole pixels; the radius of 5.5 then gives an outer corner of 6.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
}

// --- DashboardKpiStrip ---

QList<DashboardKpiStrip::Figure> DashboardKpiStrip::figures(qint64 totalStations, qint64 online, qint64 warning,
                                                            qint64 offline, qint64 activeAlerts,
                                                            qint64 criticalAlerts) {
    // List order is grid order: with three columns, Offline starts the second row.
    return {{QStringLiteral("Total Stations"), totalStations, QStringLiteral("hub"), QColor(0xFF2196F3)},
            {QStringLiteral("Online"), online, QStringLiteral("check_circle"), QColor(0xFF4CAF50)},
            {QStringLiteral("Warning"), warning, QStringLiteral("warning_amber"), QColor(0xFFFF9800)},
            {QStringLiteral("Offline"), offline, QStringLiteral("portable_wifi_off"), QColor(0xFFF44336)},
            {QStringLiteral("Active Alerts"), activeAlerts, QStringLiteral("notifications_active"), QColor(0xFFFF5722)},
            {QStringLiteral("Critical Alerts"), criticalAlerts, QStringLiteral("crisis_alert"), QColor(0xFF9C27B0)}};
}

int DashboardKpiStrip::columnsFor(qreal width) {
    if (width >= 1400) return 6;
    if (width >= 900) return 3;
    return 2;
}

DashboardKpiStrip::DashboardKpiStrip(qint64 totalStations, qint64 online, qint64 warning, qint64 offline,
                                     qint64 activeAlerts, qint64 criticalAlerts, QWidget *parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const Figure &figure : figures(totalStations, online, warning, offline, activeAlerts, criticalAlerts)) {
        // Plain decimal digits, no grouping.
        cards_ << new DashboardKpiCard(figure.label, QString::number(figure.value), figure.icon, figure.color, this);
    }
}

DashboardKpiStrip *DashboardKpiStrip::fromSummary(const DashboardSummaryModel &summary, QWidget *parent) {
    // The six counts are all qint64 parameters, so the compiler would not notice two of them
    // swapped.
    return new DashboardKpiStrip(summary.totalStations, summary.onlineStations, summary.warningStations,
                                 summary.offlineStations, summary.activeAlerts, summary.criticalAlerts, parent);
}

int DashboardKpiStrip::heightForWidth(int width) const {
    const int columns = columnsFor(width);
    // Adding columns - 1 makes the division round up: 6 cards in 3 columns give (6 + 2) / 3 = 2
    // rows.
    const int rows = (static_cast<int>(cards_.size()) + columns - 1) / columns;
    const qreal cellWidth = (width - spacing * (columns - 1)) / static_cast<qreal>(columns);
    const qreal cellHeight = cellWidth / cellAspectRatio;
    // Rounded up so that the last row is not cut. At width 900 the cells are (900 - 24) / 3 = 292
    // wide and about 104.3 high, so two rows and a gap need 220.6, answered as 221.
    return static_cast<int>(std::ceil(rows * cellHeight + spacing * (rows - 1)));
}

QSize DashboardKpiStrip::sizeHint() const { return {1400, heightForWidth(1400)}; }

void DashboardKpiStrip::resizeEvent(QResizeEvent *event) {
    const int columns = columnsFor(event->size().width());
    const qreal cellWidth = (event->size().width() - spacing * (columns - 1)) / static_cast<qreal>(columns);
    const qreal cellHeight = cellWidth / cellAspectRatio;
    for (int i = 0; i < cards_.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const qreal left = column * (cellWidth + spacing);
        const qreal top = row * (cellHeight + spacing);
        // Rounds the edges and takes the sizes from their difference, so that rounding errors do
        // not add up along a row. At width 1400 the cells are 223.33 wide: the first card runs
        // from 0 to 223, the second from 235 to 459.
        cards_[i]->setGeometry(qRound(left), qRound(top), qRound(left + cellWidth) - qRound(left),
                               qRound(top + cellHeight) - qRound(top));
    }
    QWidget::resizeEvent(event);
}

} // namespace tovran
