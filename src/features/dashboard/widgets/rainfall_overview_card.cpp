/*
 * Builds a fixed-height card that tells how hard it rains across the network, from one overview of
 * peak rain rates. windows gives the peaks from the shortest window to the longest; highestPeak
 * picks one of them, which sets the headline and fills the peak box. The constructor then adds a
 * row with a bar per window and a note, in a scroll area below the headline. The static helpers
 * hold the rules for texts and bar length, missing data included. The card keeps no copy of the
 * overview, so new data needs a new card.
 */
#include "features/dashboard/widgets/rainfall_overview_card.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tovran {

namespace {

// This QColor constructor ignores the alpha byte and makes an opaque colour, so the see-through
// whites come from heroWhite with an alpha instead.
const QColor kMutedText(0xFFCBD5E1);
const QColor kLabelText(0xFFDCE8F8);
const QColor kBarFill(0xFF93C5FD);

// The box must keep a QVBoxLayout: callers cast box->layout() to that type without a check when
// they add their content.
DashboardSurface *glassBox(int margin, QWidget *parent) {
    auto *box = new DashboardSurface(parent);
    box->setFill(heroWhite(0.10));
    box->setBorder(DashboardColor(heroWhite(0.10)));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return box;
}

DashboardText *whiteText(const QString &text, qreal size, int weight, QWidget *parent) {
    return new DashboardText(text, size, weight, heroWhite(), parent);
}

} // namespace

// The constructor compares the headline with this text to pick the duller colour, so headlineLabel
// must return this constant and not a wording of its own.
const QString RainfallOverviewCard::noRainfallHeadline = QStringLiteral("No significant rainfall");

QList<RainfallOverviewCard::Window> RainfallOverviewCard::windows(const RainfallOverviewModel &overview) {
    // Each figure is the highest rain rate of its window, not what fell in it:
    // the label says so, beside the rainfall page's accumulations in mm.
    return {{QStringLiteral("Peak rate, last hour"), overview.lastHour},
            {QStringLiteral("Peak rate, last 3 hours"), overview.last3Hours},
            {QStringLiteral("Peak rate, last 24 hours"), overview.last24Hours}};
}

std::optional<RainfallPeakModel> RainfallOverviewCard::highestPeak(const RainfallOverviewModel &overview) {
    QList<RainfallPeakModel> present;
    // Windows without a peak drop out here, while a peak without a rate stays and can come first
    // when none has a rate.
    for (const Window &window : windows(overview))
        if (window.peak) present << *window.peak;
    // Highest rate first; the stable sort keeps the order of windows on a tie. With 5, 12 and 12
    // mm/hr the peak of the last 3 hours is chosen.
    std::stable_sort(present.begin(), present.end(), [](const auto &a, const auto &b) {
        return a.precipRateMmPerHr.value_or(-1) > b.precipRateMmPerHr.value_or(-1);
    });
    if (present.isEmpty()) return std::nullopt;
    return present.first();
}

QString RainfallOverviewCard::headlineLabel(const std::optional<RainfallPeakModel> &highest) {
    const double rate = highest ? highest->precipRateMmPerHr.value_or(0) : 0;
    if (!highest || rate <= 0) return noRainfallHeadline;
    if (rate >= 30) return QStringLiteral("Heavy rainfall detected");
    if (rate >= 10) return QStringLiteral("Moderate rainfall detected");
    return QStringLiteral("Light rainfall detected");
}

QString RainfallOverviewCard::formatValue(const std::optional<RainfallPeakModel> &peak) {
    // Dashes keep a missing rate apart from a measured 0.
    if (!peak || !peak->precipRateMmPerHr) return QStringLiteral("--");
    return dashboardFixed(*peak->precipRateMmPerHr, 1) + QStringLiteral(" mm/hr");
}

QString RainfallOverviewCard::peakStationName(const RainfallPeakModel &peak) {
    // Falls back from the name to the id. The last text is for a peak that has neither, unlike "No
    // station", which stands for a window without a peak.
    if (peak.stationName) return *peak.stationName;
    if (peak.stationId) return *peak.stationId;
    return QStringLiteral("Unknown station");
}

QString RainfallOverviewCard::stationText(const std::optional<RainfallPeakModel> &peak) {
    if (!peak) return QStringLiteral("No station");
    return peakStationName(*peak);
}

double RainfallOverviewCard::barValue(const std::optional<RainfallPeakModel> &peak) {
    const double rate = peak ? peak->precipRateMmPerHr.value_or(0) : 0;
    // A rate of 12.5 gives 12.5 / 50 = 0.25, and 80 is cut to 1. A missing peak or rate leaves the
    // bar empty, like a rate of 0.
    return std::clamp(rate / fullBarRate, 0.0, 1.0);
}

RainfallOverviewCard::RainfallOverviewCard(const RainfallOverviewModel &overview, QWidget *parent)
    : DashboardSurface(parent) {
    setGradient(QColor(0xFF0F172A), QColor(0xFF1E3A8A));
    setFixedHeight(cardHeight);
    const auto highest = highestPeak(overview);
    const QString headline = headlineLabel(highest);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(whiteText(QStringLiteral("Rainfall Overview"), 22, 800, this));
    layout->addSpacing(10);

    auto *headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(12);
    headlineRow->addWidget(new DashboardIconBadge(52, QStringLiteral("water_drop"), 28, heroWhite(), heroWhite(0.14), this));
    auto *headlineText = new DashboardText(
        headline, 15, 700, headline == noRainfallHeadline ? QColor(0xFFE2E8F0) : QColor(0xFFF8FAFC), this);
    headlineText->setObjectName(QStringLiteral("rainfallHeadline"));
    headlineText->setWordWrap(true);
    headlineRow->addWidget(headlineText, 1, Qt::AlignVCenter);
    layout->addLayout(headlineRow);
    layout->addSpacing(12);

    // Made without a parent; setWidget further down hands it to the scroll area, which then owns
    // it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A peak with no rate still gets this box, with its station and dashes for the value, under
    // the no-rain headline. Without a peak the box is left out.
    if (highest) {
        auto *peakBox = glassBox(14, content);
        peakBox->setObjectName(QStringLiteral("peakStationBox"));
        auto *peakLayout = static_cast<QVBoxLayout *>(peakBox->layout());
        peakLayout->addWidget(new DashboardText(QStringLiteral("Peak Station"), 12, 400, kMutedText, peakBox));
        peakLayout->addSpacing(6);
        auto *name = whiteText(peakStationName(*highest), 20, 800, peakBox);
        name->setObjectName(QStringLiteral("peakStationName"));
        peakLayout->addWidget(name);
        peakLayout->addSpacing(6);
        auto *value = whiteText(formatValue(highest), 24, 800, peakBox);
        value->setObjectName(QStringLiteral("peakStationValue"));
        peakLayout->addWidget(value);
        column->addWidget(peakBox);
        column->addSpacing(10);
    }
    // The object names repeat from row to row, so a search for one value or bar has to start at
    // its own rainWindow box.
    for (const Window &window : windows(overview)) {
        auto *row = glassBox(12, content);
        row->setObjectName(QStringLiteral("rainWindow"));
        auto *rowLayout = static_cast<QVBoxLayout *>(row->layout());
        auto *label = new DashboardText(window.label, 12, 400, kLabelText, row);
        label->setObjectName(QStringLiteral("windowLabel"));
        rowLayout->addWidget(label);
        rowLayout->addSpacing(4);
        auto *value = whiteText(formatValue(window.peak), 18, 800, row);
        value->setObjectName(QStringLiteral("windowValue"));
        rowLayout->addWidget(value);
        rowLayout->addSpacing(2);
        auto *station = new DashboardText(stationText(window.peak), 11, 400, kMutedText, row);
        station->setObjectName(QStringLiteral("windowStation"));
        rowLayout->addWidget(station);
        rowLayout->addSpacing(8);
        auto *bar = new DashboardBar(6, heroWhite(0.24), kBarFill, row);
        bar->setObjectName(QStringLiteral("windowBar"));
        bar->setValue(barValue(window.peak));
        rowLayout->addWidget(bar);
        column->addWidget(row);
        column->addSpacing(10);
    }
    auto *note = new DashboardSurface(content);
    note->setFill(heroWhite(0.08));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 12, 12, 12);
    noteRow->setSpacing(8);
    noteRow->addWidget(new DashboardIcon(QStringLiteral("info_outline"), 18, QColor(0xFFBFDBFE), note), 0,
                       Qt::AlignTop);
    auto *noteText = new DashboardText(QStringLiteral("Rainfall values are based on recent station readings."), 12,
                                       400, QColor(0xFFDBEAFE), note);
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);
    // Takes the spare height when the content is shorter than the viewport, so that the rows are
    // not pulled apart.
    column->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("rainfallScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The content follows the viewport's width, so sideways scrolling is not offered; what cannot
    // shrink that far is cut off.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches the content through the viewport, so that the card's gradient
    // shows behind the rows.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 70); border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line, QScrollBar::add-page, QScrollBar::sub-page "
        "{ background: none; height: 0; }"));
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    // With the card's height fixed, the scroll area takes what the title and headline leave: a
    // headline that wraps makes this view shorter, not the card taller.
    layout->addWidget(scroll, 1);
}

} // namespace tovran
