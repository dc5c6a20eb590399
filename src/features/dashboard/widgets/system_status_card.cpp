/*
 * Shows how old the last successful pull is and whether stations are active. The constructor
 * parses the pull time once, lays out the widgets without their age-dependent texts and colours,
 * and writes the three detail rows for good. showAge() then fills the headline, elapsed text,
 * badge and bar, and runs again each time the watch signals that the data has aged. The static
 * helpers form one chain: minutesSince() feeds both freshnessValue() and timeAgo(), and the
 * freshness picks the headline and its colour.
 */
#include "features/dashboard/widgets/system_status_card.h"

#include "core/utils/app_time_formatter.h"
#include "shared/widgets/held_data_watch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tovran {

namespace {

// This span also fixes when the headline changes: a freshness of 0.75 is reached at 45 minutes,
// and 0.35 at about 117.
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

// An empty std::function tests false, and calling one would throw, so the device time is taken
// instead.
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

// A pull 90 minutes old gives 1 - 90/180 = 0.5. The clamp holds anything older than 180 minutes at
// 0, and a pull stamped in the future at 1 rather than above it.
double SystemStatusCard::freshnessValue(const std::optional<QDateTime> &pull, const QDateTime &now) {
    const auto minutes = minutesSince(pull, now);
    if (!minutes) return 0;
    return std::clamp(1 - static_cast<double>(*minutes) / kFreshMinutes, 0.0, 1.0);
}

// Having no active station outranks even fresh data. The thresholds are repeated in
// headlineColor(), so both must change together or the text and its colour will disagree.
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

// Negative ages from a pull in the future also read "Just now". From one hour on the fraction is
// kept: 90 minutes gives 1.5 hr.
QString SystemStatusCard::timeAgo(const std::optional<QDateTime> &pull, const QDateTime &now) {
    const auto minutes = minutesSince(pull, now);
    if (!minutes) return QStringLiteral("No recent pull");
    if (*minutes < 1) return QStringLiteral("Just now");
    if (*minutes < 60) return QStringLiteral("%1 min ago").arg(*minutes);
    const qint64 hours = *minutes / 60;
    // Whole hours decide the unit, so days begin at 1440 minutes, and they also form the day
    // count: 36 hours and 50 minutes is 36 / 24 = 1.5 d.
    if (hours > 23) return dashboardFixed(static_cast<double>(hours) / 24, 1) + QStringLiteral(" d ago");
    return dashboardFixed(static_cast<double>(*minutes) / 60, 1) + QStringLiteral(" hr ago");
}

QString SystemStatusCard::formatDateTime(const std::optional<QString> &text) {
    return AppTimeFormatter::formatDateTime(text.value_or(QString()));
}

SystemStatusCard::SystemStatusCard(const DashboardSummaryModel &summary, DashboardClock clock, QWidget *parent)
    : DashboardSurface(parent), pull_(tryParse(summary.lastSuccessPullAt)), activeStations_(summary.activeStations),
      watch_(new HeldDataWatch(this)) {
    setFill(DashboardThemeColor::surface);
    setBorder(DashboardColor(DashboardThemeColor::outlineVariant));
    setFixedHeight(cardHeight);
    // The clock has to be in place before showAge() runs at the end of this constructor, because
    // that reads the time from the watch.
    watch_->setClock(std::move(clock));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);
    layout->addWidget(
        new DashboardText(QStringLiteral("System Status"), 18, 800, DashboardThemeColor::onSurface, this));
    layout->addSpacing(8);

    auto *headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(10);
    // The empty colours here, and those of the headline and bar below, are only placeholders until
    // showAge() sets them.
    badge_ = new DashboardIconBadge(42, QStringLiteral("sync"), 22, QColor(), QColor(), this);
    headlineRow->addWidget(badge_);
    auto *headlineColumn = new QVBoxLayout;
    headlineColumn->setSpacing(2);
    headlineColumn->addStretch();
    headline_ = new DashboardText(QString(), 14, 700, QColor(), this);
    headline_->setObjectName(QStringLiteral("systemHeadline"));
    headline_->setExpanding(true);
    headlineColumn->addWidget(headline_);
    elapsed_ = new DashboardText(QString(), 11, 400, DashboardThemeColor::onSurfaceVariant, this);
    elapsed_->setObjectName(QStringLiteral("pullElapsed"));
    elapsed_->setExpanding(true);
    headlineColumn->addWidget(elapsed_);
    headlineColumn->addStretch();
    headlineRow->addLayout(headlineColumn, 1);
    layout->addLayout(headlineRow);
    layout->addSpacing(10);

    bar_ = new DashboardBar(7, DashboardStatusColors::track, QColor(), this);
    bar_->setObjectName(QStringLiteral("freshnessBar"));
    layout->addWidget(bar_);
    layout->addSpacing(10);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    rows->addWidget(statusRow(QStringLiteral("Last Successful Pull"), formatDateTime(summary.lastSuccessPullAt),
                              false, this));
    rows->addWidget(statusRow(QStringLiteral("Dashboard Generated"), formatDateTime(summary.generatedAt), false, this));
    rows->addWidget(statusRow(QStringLiteral("Active Stations"), QString::number(summary.activeStations), true, this));
    rows->addStretch();
    layout->addLayout(rows, 1);

    // Must come after the badge, headline, elapsed text and bar exist, as showAge() uses all four
    // without checking them.
    showAge();
    connect(watch_, &HeldDataWatch::aged, this, &SystemStatusCard::showAge);
}

void SystemStatusCard::showAge() {
    // The time is read once, so the bar, the headline and the elapsed text describe the same
    // moment.
    const QDateTime now = watch_->now();
    const double freshness = freshnessValue(pull_, now);
    const QColor color = headlineColor(activeStations_, freshness);
    QColor halo = color;
    halo.setAlphaF(0.12);
    badge_->setIcon(QStringLiteral("sync"), color);
    badge_->setFill(halo);
    headline_->setText(systemHeadline(activeStations_, freshness));
    headline_->setColor(color);
    elapsed_->setText(timeAgo(pull_, now));
    bar_->setFill(color);
    bar_->setValue(freshness);
}

} // namespace tovran
