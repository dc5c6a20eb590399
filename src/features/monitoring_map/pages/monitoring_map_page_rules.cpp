/*
 * Places the map page's floating parts for a page size and words the one line its status row shows
 * after a failed load. The layout is worked out from the width form first, and a folded page then
 * overwrites most of it, so the folded block has to stay last. Nothing is kept between calls: the
 * same arguments give the same answer.
 */
#include "features/monitoring_map/pages/monitoring_map_page_rules.h"

#include "core/utils/app_time_formatter.h"

#include <algorithm>

namespace tovran {

MonitoringMapForm monitoringMapFormFor(int width) {
    if (width < 900) return MonitoringMapForm::compact;
    if (width < 1280) return MonitoringMapForm::medium;
    return MonitoringMapForm::wide;
}

// One short side is enough, whatever the form: a page of 1400 by 470 is wide and still folds.
bool monitoringMapFoldsAt(const QSize &page) { return page.width() < 600 || page.height() < 480; }

MonitoringMapPageLayout monitoringMapPageLayout(const QSize &page) {
    MonitoringMapPageLayout layout;
    layout.form = monitoringMapFormFor(page.width());
    layout.folded = monitoringMapFoldsAt(page);
    const bool compact = layout.form == MonitoringMapForm::compact;
    const int top = compact ? 140 : 16;
    const int bottom = compact ? 180 : 16;
    // At 1000 wide the form is medium, so the 320 panel starts at x = 1000 - 16 - 320 = 664.
    const int width = compact ? page.width() - 32 : layout.form == MonitoringMapForm::medium ? 320 : 360;
    layout.stationsPanel = QRect(page.width() - 16 - width, top, width, std::max(0, page.height() - top - bottom));
    layout.stationsButtonTopRight = QPoint(page.width() - 16, top);
    layout.controlsTopLeft = QPoint(16, 16);
    layout.controlsMaxWidth = compact ? page.width() - 32 : 0;
    layout.alertsPanel = QRect(16, 0, compact ? page.width() - 32 : 420, page.height() - 16);
    layout.alertsButtonBottomLeft = QPoint(16, page.height() - 74);
    layout.statusBottomCentre = QPoint(page.width() / 2, page.height() - (compact ? 90 : 22));
    if (layout.folded) {
        // One row of 40-high buttons at the top; the panels take the page
        // but for its margins, and the timeline rests at the bottom.
        constexpr int inset = 16, button = 40, gap = 8;
        layout.optionsButtonTopLeft = QPoint(inset, inset);
        layout.alertsButtonTopLeft = QPoint(inset + button + gap, inset);
        layout.foldedRowBottom = inset + button;
        layout.stationsButtonTopRight = QPoint(page.width() - inset, inset);
        layout.stationsPanel = QRect(inset, inset, std::max(0, page.width() - 2 * inset),
                                     std::max(0, page.height() - 2 * inset));
        layout.alertsPanel = QRect(inset, 0, std::max(0, page.width() - 2 * inset), page.height() - inset);
        // The row ends at 16 + 40 = 56, so the bar opens at y = 64; on a page 500 wide it may take
        // 468.
        layout.controlsTopLeft = QPoint(inset, layout.foldedRowBottom + gap);
        layout.controlsMaxWidth = std::max(0, page.width() - 2 * inset);
        // Clear of the basemap's credit along the bottom edge.
        layout.statusBottomCentre = QPoint(page.width() / 2, page.height() - 28);
    }
    return layout;
}

QString liveUpdateFailedText(const QDateTime &lastUpdated) {
    const QString time = AppTimeFormatter::format(lastUpdated, QStringLiteral("h:mm AP"));
    return QStringLiteral("Update failed · last updated ") + time;
}

QString mapUpdateFailedText(const MapUpdateFailure &failure) {
    // Tested before the failed flag, so a stopped playback is reported even when that flag is
    // false.
    if (failure.playbackStopped) return QStringLiteral("Playback stopped · history could not be loaded");
    if (!failure.failed) return QString();
    if (failure.shownAsOf) {
        const QString moment = AppTimeFormatter::format(*failure.shownAsOf, QStringLiteral("MMM d, h:mm AP"));
        return QStringLiteral("Update failed · showing ") + moment;
    }
    // A live failure with no earlier good load has no time to name and gives an empty text.
    if (!failure.lastUpdated) return QString();
    return liveUpdateFailedText(*failure.lastUpdated);
}

} // namespace tovran
