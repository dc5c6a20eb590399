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

// Below 600 by 480 logical pixels (a small console window) the page folds:
// the control bar and the weather layers wait behind buttons in one row at
// the top, with the alerts button, and the map keeps the rest.
bool monitoringMapFoldsAt(const QSize &page);

// Where the page's floating parts go for a page size.
struct MonitoringMapPageLayout {
    MonitoringMapForm form;
    bool folded = false;
    QRect stationsPanel;
    // Top right corner of the stations button and the layer column.
    QPoint stationsButtonTopRight;
    QPoint controlsTopLeft;
    int controlsMaxWidth = 0;  // 0: its own width
    QRect alertsPanel;  // its height is the panel's own, up from the bottom
    QPoint alertsButtonBottomLeft;
    // Folded: the top row holds the options button, then the alerts button;
    // the control bar opens below the row.
    QPoint optionsButtonTopLeft;
    QPoint alertsButtonTopLeft;
    int foldedRowBottom = 0;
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
