#pragma once

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace tovran {

enum class MonitoringMapForm { compact, medium, wide };

// Compact below 900 logical pixels, medium below 1280, wide from there.
MonitoringMapForm monitoringMapFormFor(int width);

// Where the page's floating parts go for a page size.
struct MonitoringMapPageLayout {
    MonitoringMapForm form;
    QRect stationsPanel;
    // Top right corner of the stations button and the layer column.
    QPoint stationsButtonTopRight;
    QPoint controlsTopLeft;
    int controlsMaxWidth = 0;  // 0: its own width
    QRect alertsPanel;  // its height is the panel's own, up from the bottom
    QPoint alertsButtonBottomLeft;
    // Bottom centre of the live status row (where the timeline rests).
    QPoint statusBottomCentre;
};
MonitoringMapPageLayout monitoringMapPageLayout(const QSize &page);

// "Update failed · last updated 4:05 PM": what a failed live refresh over a
// shown map says, with the local time of the last good load.
QString liveUpdateFailedText(const QDateTime &lastUpdated);

// What the status row says after a failed load over a shown map: the live
// wording above, or for a past network the moment the map still shows, or
// that playback gave up. Empty when nothing failed.
struct MapUpdateFailure {
    bool failed = false;
    bool playbackStopped = false;
    std::optional<QDateTime> shownAsOf;  // none: the map shows live data
    std::optional<QDateTime> lastUpdated;
};
QString mapUpdateFailedText(const MapUpdateFailure &failure);

} // namespace tovran
