#include "features/dashboard/widgets/system_status_card.h"

#include "core/utils/app_time_formatter.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tovran {

namespace {

constexpr double kFreshMinutes = 180;

QWidget *statusRow(const QString &label, const QString &value, bool emphasis, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *labelText = new DashboardText(label, 12, 400, DashboardThemeColor::onSurfaceVariant, row);
    dashboardAddFlex(layout, labelText, 4);
    auto *valueText = new DashboardText(value, emphasis ? 15 : 12, 700, DashboardThemeColor::onSurface, row);
    valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueText->setObjectName(QStringLiteral("statusValue"));
    dashboardAddFlex(layout, valueText, 5);
    return row;
}

} // namespace

QDateTime dashboardNow(const DashboardClock &clock) { return clock ? clock() : QDateTime::currentDateTime(); }

std::optional<QDateTime> SystemStatusCard::tryParse(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    return AppTimeFormatter::parseApiDateTime(*text);
}

std::optional<qint64> SystemStatusCard::minutesSince(const std::optional<QDateTime> &pull, const QDateTime &now) {
    if (!pull) return std::nullopt;
    // Integer division truncates toward zero, also for a pull in the future.
    return pull->msecsTo(now) / 60000;
}

double SystemStatusCard::freshnessValue(const std::optional<QDateTime> &pull, const QDateTime &now) {
    const auto minutes = minutesSince(pull, now);
    if (!minutes) return 0;
    return std::clamp(1 - static_cast<double>(*minutes) / kFreshMinutes, 0.0, 1.0);
}

QString SystemStatusCard::systemHeadline(qint64 activeStations, double freshness) {
    if (activeStations < 1) return QStringLiteral("No active stations");
    if (freshness >= 0.75) return QStringLiteral("System syncing normally");
    if (freshness >= 0.35) return QStringLiteral("Sync slightly delayed");
    return QStringLiteral("System needs attention");
}

QColor SystemStatusCard::headlineColor(qint64 activeStations, double freshness) {
    if (activeStations < 1) return DashboardStatusColors::red;
    if (freshness >= 0.75) return DashboardStatusColors::green;
    if (freshness >= 0.35) return DashboardStatusColors::amber;
    return DashboardStatusColors::red;
}

QString SystemStatusCard::timeAgo(const std::optional<QDateTime> &pull, const QDateTime &now) {
    const auto minutes = minutesSince(pull, now);
    if (!minutes) return QStringLiteral("No recent pull");
    if (*minutes < 1) return QStringLiteral("Just now");
    if (*minutes < 60) return QStringLiteral("%1 min ago").arg(*minutes);
    const qint64 hours = *minutes / 60;
    if (hours > 23) return dashboardFixed(static_cast<double>(hours) / 24, 1) + QStringLiteral(" d ago");
    return dashboardFixed(static_cast<double>(*minutes) / 60, 1) + QStringLiteral(" hr ago");
}

QString SystemStatusCard::formatDateTime(const std::optional<QString> &text) {
    return AppTimeFormatter::formatDateTime(text.value_or(QString()));
}

SystemStatusCard::SystemStatusCard(const DashboardSummaryModel &summary, DashboardClock clock, QWidget *parent)
    : DashboardSurface(parent) {
    setFill(DashboardThemeColor::surface);
    setBorder(DashboardColor(DashboardThemeColor::outlineVariant));
    setFixedHeight(cardHeight);

    const QDateTime now = dashboardNow(clock);
    const auto pull = tryParse(summary.lastSuccessPullAt);
    const double freshness = freshnessValue(pull, now);
    const QColor color = headlineColor(summary.activeStations, freshness);
    QColor halo = color;
    halo.setAlphaF(0.12);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);
    layout->addWidget(
        new DashboardText(QStringLiteral("System Status"), 18, 800, DashboardThemeColor::onSurface, this));
    layout->addSpacing(8);

    auto *headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(10);
    headlineRow->addWidget(new DashboardIconBadge(42, QStringLiteral("sync"), 22, color, halo, this));
    auto *headlineColumn = new QVBoxLayout;
    headlineColumn->setSpacing(2);
    headlineColumn->addStretch();
    auto *headline = new DashboardText(systemHeadline(summary.activeStations, freshness), 14, 700, color, this);
    headline->setObjectName(QStringLiteral("systemHeadline"));
    headline->setExpanding(true);
    headlineColumn->addWidget(headline);
    auto *elapsed = new DashboardText(timeAgo(pull, now), 11, 400, DashboardThemeColor::onSurfaceVariant, this);
    elapsed->setObjectName(QStringLiteral("pullElapsed"));
    elapsed->setExpanding(true);
    headlineColumn->addWidget(elapsed);
    headlineColumn->addStretch();
    headlineRow->addLayout(headlineColumn, 1);
    layout->addLayout(headlineRow);
    layout->addSpacing(10);

    auto *bar = new DashboardBar(7, DashboardStatusColors::track, color, this);
    bar->setObjectName(QStringLiteral("freshnessBar"));
    bar->setValue(freshness);
    layout->addWidget(bar);
    layout->addSpacing(10);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    rows->addWidget(statusRow(QStringLiteral("Last Successful Pull"), formatDateTime(summary.lastSuccessPullAt),
                              false, this));
    rows->addWidget(statusRow(QStringLiteral("Dashboard Generated"), formatDateTime(summary.generatedAt), false, this));
    rows->addWidget(statusRow(QStringLiteral("Active Stations"), QString::number(summary.activeStations), true, this));
    rows->addStretch();
    layout->addLayout(rows, 1);
}

} // namespace tovran
