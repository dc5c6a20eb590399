#pragma once

#include "shared/widgets/dashboard_card_parts.h"
#include "features/dashboard/models/admin_dashboard_models.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace tovran {

class DashboardBar;
class DashboardIconBadge;
class HeldDataWatch;

// "Now" for the cards that measure time; the device clock unless a test pins it.
using DashboardClock = std::function<QDateTime()>;
QDateTime dashboardNow(const DashboardClock &clock);

// How fresh the data collection is: the time since the last successful pull
// as a headline, a bar and three detail rows. The card is made once from the
// summary loaded; the time since the pull keeps counting on its clock, and
// the headline, its colour and the bar follow it.
class SystemStatusCard : public DashboardSurface {
    Q_OBJECT

public:
    explicit SystemStatusCard(const DashboardSummaryModel &summary, DashboardClock clock = {},
                              QWidget *parent = nullptr);

    static constexpr int cardHeight = 216;

    // Counts the time since the pull on, on the card's clock.
    HeldDataWatch *ageWatch() const { return watch_; }

    // A backend date-time; missing, blank or unreadable texts give none.
    static std::optional<QDateTime> tryParse(const std::optional<QString> &text);
    // Whole minutes from the pull to now, truncated toward zero.
    static std::optional<qint64> minutesSince(const std::optional<QDateTime> &pull, const QDateTime &now);
    // 1 for a pull just now, falling to 0 three hours later; 0 without a pull.
    static double freshnessValue(const std::optional<QDateTime> &pull, const QDateTime &now);
    static QString systemHeadline(qint64 activeStations, double freshness);
    static QColor headlineColor(qint64 activeStations, double freshness);
    static QString timeAgo(const std::optional<QDateTime> &pull, const QDateTime &now);
    static QString formatDateTime(const std::optional<QString> &text);

private:
    void showAge();

    std::optional<QDateTime> pull_;
    qint64 activeStations_;
    HeldDataWatch *watch_;
    DashboardIconBadge *badge_;
    DashboardText *headline_;
    DashboardText *elapsed_;
    DashboardBar *bar_;
};

} // namespace tovran
