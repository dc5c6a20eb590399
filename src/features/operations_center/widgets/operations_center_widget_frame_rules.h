#pragma once

#include "core/network/api_exception.h"
#include "features/operations_center/models/operations_center_widget_state.h"

#include <QColor>
#include <QSizeF>
#include <QString>

#include <optional>

namespace tovran {

// How one tile state looks and reads, the same in the badge and the state view.
struct OperationsCenterStatePresentation {
    QString label;
    // A Material icon name.
    QString icon;
    QColor iconColor;
    QString defaultMessage;
    bool retryAllowed = false;
};

struct OperationsCenterBadgeTone {
    QColor fill;
    QColor border;
    QColor text;
};

OperationsCenterStatePresentation operationsCenterStatePresentation(OperationsCenterWidgetState state);
OperationsCenterBadgeTone operationsCenterBadgeTone(OperationsCenterWidgetState state);

// Everything a tile's frame shows besides its content. Tiles derive it anew on
// every change of their data; the frame repaints only when it differs.
struct OperationsCenterWidgetFrameDescription {
    QString title;
    QString subtitle;
    OperationsCenterWidgetState state = OperationsCenterWidgetState::loading;
    std::optional<QString> message;
    // The tile gives a retry action; the state decides whether it is offered.
    bool hasRetry = false;
    // Delayed, offline and stale data stay on screen under their badge.
    bool keepChildWhenDegraded = false;
    // Over data that is not current: a sentence that says so and since when.
    std::optional<QString> notice;

    bool operator==(const OperationsCenterWidgetFrameDescription &) const = default;
};

// The frame of a tile whose poller has not answered yet: loading, or the
// failure by its status with the failure's message and a retry.
OperationsCenterWidgetFrameDescription operationsCenterFirstLoadFrame(const QString &title,
                                                                      const std::optional<ApiException> &error,
                                                                      const QString &loadingSubtitle,
                                                                      const QString &loadingMessage,
                                                                      const QString &failedSubtitle);

// The state the badge names: data that is not current is never "Ready", so
// its badge reads "Stale" while the body keeps the data under the notice.
OperationsCenterWidgetState operationsCenterBadgeState(const OperationsCenterWidgetFrameDescription &description);

// Whether the frame shows the tile's content rather than the state view.
bool operationsCenterFrameShowsContent(OperationsCenterWidgetState state, bool keepChildWhenDegraded);
// A narrow header with host controls gives up the badge to keep them.
bool operationsCenterHeaderIsCompact(bool hasTrailing, qreal availableWidth);
// Small bodies get the one-line state view: no label, no "Retry".
bool operationsCenterStateViewIsCompact(QSizeF available);
bool operationsCenterStateViewOffersRetry(OperationsCenterWidgetState state, bool hasRetry);
// The given message, else the state's own.
QString operationsCenterStateMessage(OperationsCenterWidgetState state, const std::optional<QString> &message);

// The offer of "Retry" that the tiles make: only where another try may help.
bool operationsCenterStateInvitesRetry(OperationsCenterWidgetState state);

// How many of the `foldable` 30-pixel header controls of a tile `tileWidth`
// wide move into its menu: the fewest that leave the title room to be read
// beside the badge and the `kept` controls that always stay in the header.
int operationsCenterFoldedHeaderControls(qreal tileWidth, int foldable, int kept);

} // namespace tovran
