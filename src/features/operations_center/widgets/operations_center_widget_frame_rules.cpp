/*
 * Turns a tile's state, message, notice and size into what its frame and state view display. The
 * functions keep no state of their own, so equal arguments give equal answers and they can be
 * called in any order. One table supplies label, icon, default text and retry permission for a
 * state, and the message and retry decisions read from it. The remaining functions choose between
 * badge and controls, content and state view, or full and compact layout by fixed pixel limits.
 */
#include "features/operations_center/widgets/operations_center_widget_frame_rules.h"

#include <algorithm>

namespace tovran {

namespace {
const QColor blue = QColor::fromRgb(0x25, 0x63, 0xEB);
const QColor green = QColor::fromRgb(0x16, 0xA3, 0x4A);
const QColor slate = QColor::fromRgb(0x64, 0x74, 0x8B);
const QColor amber = QColor::fromRgb(0xD9, 0x77, 0x06);
const QColor red = QColor::fromRgb(0xDC, 0x26, 0x26);

// Each tone lists fill, border and text in the member order of the struct; swapping two of them
// still compiles.
const OperationsCenterBadgeTone neutralTone{QColor::fromRgb(0xF1, 0xF5, 0xF9), QColor::fromRgb(0xCB, 0xD5, 0xE1),
                                            QColor::fromRgb(0x47, 0x55, 0x69)};
const OperationsCenterBadgeTone greenTone{QColor::fromRgb(0xDC, 0xFC, 0xE7), QColor::fromRgb(0x86, 0xEF, 0xAC),
                                          QColor::fromRgb(0x16, 0x65, 0x34)};
const OperationsCenterBadgeTone amberTone{QColor::fromRgb(0xFE, 0xF3, 0xC7), QColor::fromRgb(0xFC, 0xD3, 0x4D),
                                          QColor::fromRgb(0x92, 0x40, 0x0E)};
const OperationsCenterBadgeTone redTone{QColor::fromRgb(0xFE, 0xE2, 0xE2), QColor::fromRgb(0xFC, 0xA5, 0xA5),
                                        QColor::fromRgb(0x99, 0x1B, 0x1B)};
} // namespace

OperationsCenterStatePresentation operationsCenterStatePresentation(OperationsCenterWidgetState state) {
    using S = OperationsCenterWidgetState;
    // There is no default case, so a compiler that checks enum switches can point out a state
    // added without its texts.
    switch (state) {
    case S::loading:
        return {QStringLiteral("Loading"), QStringLiteral("hourglass_empty"), blue,
                QStringLiteral("Loading operational data."), false};
    case S::ready:
        return {QStringLiteral("Ready"), QStringLiteral("check_circle"), green,
                QStringLiteral("Operational data is ready."), false};
    case S::empty:
        return {QStringLiteral("No Data"), QStringLiteral("inbox"), slate,
                QStringLiteral("No operational data is currently available."), true};
    case S::delayed:
        return {QStringLiteral("Delayed"), QStringLiteral("schedule"), amber,
                QStringLiteral("Data is delayed. Verify the latest observation timestamp."), true};
    case S::offline:
        return {QStringLiteral("Offline"), QStringLiteral("cloud_off"), red,
                QStringLiteral("The selected data source is currently offline."), true};
    case S::stale:
        return {QStringLiteral("Stale"), QStringLiteral("history_toggle_off"), amber,
                QStringLiteral("Displayed data is stale and should not be treated as current."), true};
    case S::unauthorized:
        return {QStringLiteral("Unauthorized"), QStringLiteral("lock"), red,
                QStringLiteral("You do not have permission to view this operational data."), false};
    case S::rateLimited:
        return {QStringLiteral("Rate Limited"), QStringLiteral("speed"), amber,
                QStringLiteral("Too many requests were made. Try again after a short delay."), true};
    case S::serverError:
        return {QStringLiteral("Server Error"), QStringLiteral("error"), red,
                QStringLiteral("The server could not provide this operational data."), true};
    }
    // Reached only for a value that matches no case: the texts are empty, the colour is invalid
    // and retry is not allowed.
    return {};
}

OperationsCenterBadgeTone operationsCenterBadgeTone(OperationsCenterWidgetState state) {
    using S = OperationsCenterWidgetState;
    switch (state) {
    case S::ready: return greenTone;
    case S::delayed:
    case S::stale:
    case S::rateLimited: return amberTone;
    case S::offline:
    case S::unauthorized:
    case S::serverError: return redTone;
    // Loading and empty are neither good nor bad news, so they share the neutral tone below the
    // switch.
    case S::loading:
    case S::empty: break;
    }
    return neutralTone;
}

OperationsCenterWidgetFrameDescription operationsCenterFirstLoadFrame(const QString &title,
                                                                      const std::optional<ApiException> &error,
                                                                      const QString &loadingSubtitle,
                                                                      const QString &loadingMessage,
                                                                      const QString &failedSubtitle) {
    OperationsCenterWidgetFrameDescription frame;
    frame.title = title;
    // Without an error the poller counts as still waiting, and hasRetry keeps its default of
    // false.
    if (!error) {
        frame.state = OperationsCenterWidgetState::loading;
        frame.subtitle = loadingSubtitle;
        frame.message = loadingMessage;
        return frame;
    }
    frame.state = operationsCenterWidgetStateForFailure(error->statusCode());
    frame.subtitle = failedSubtitle;
    frame.message = error->message();
    // Set for every failure, whatever the status; operationsCenterStateViewOffersRetry still
    // withholds the button where the state forbids it, as for unauthorized.
    frame.hasRetry = true;
    return frame;
}

OperationsCenterWidgetState operationsCenterBadgeState(const OperationsCenterWidgetFrameDescription &description) {
    // Only ready is replaced. A delayed or offline tile with a notice keeps its own, more exact
    // badge, and description.state itself stays ready, so the content remains visible.
    if (description.state == OperationsCenterWidgetState::ready && description.notice)
        return OperationsCenterWidgetState::stale;
    return description.state;
}

bool operationsCenterFrameShowsContent(OperationsCenterWidgetState state, bool keepChildWhenDegraded) {
    using S = OperationsCenterWidgetState;
    if (state == S::ready) return true;
    // Loading, empty, unauthorized, rateLimited and serverError hide the content even when the
    // tile asks to keep it.
    return keepChildWhenDegraded && (state == S::delayed || state == S::offline || state == S::stale);
}

bool operationsCenterHeaderIsCompact(bool hasTrailing, qreal availableWidth) {
    return hasTrailing && availableWidth < 300;
}

bool operationsCenterStateViewIsCompact(QSizeF available) {
    // Either side alone is enough: 260 by 180 gets the full view, while 259 by 400 is compact.
    return available.height() < 180 || available.width() < 260;
}

bool operationsCenterStateViewOffersRetry(OperationsCenterWidgetState state, bool hasRetry) {
    return hasRetry && state != OperationsCenterWidgetState::ready &&
           operationsCenterStatePresentation(state).retryAllowed;
}

QString operationsCenterStateMessage(OperationsCenterWidgetState state, const std::optional<QString> &message) {
    // A message that is present but empty still wins; only an absent one falls back to the
    // default.
    return message ? *message : operationsCenterStatePresentation(state).defaultMessage;
}

bool operationsCenterStateInvitesRetry(OperationsCenterWidgetState state) {
    // Narrower than retryAllowed, which also permits empty, delayed, offline and stale.
    return state == OperationsCenterWidgetState::serverError || state == OperationsCenterWidgetState::rateLimited;
}

// Tries folding 0, 1, 2 and so on, and returns the first count that leaves the title 120 pixels.
// With width 400, four foldable and one kept, five controls take 166 and leave 88; folding one
// takes 132 and leaves 122, so the result is 1.
int operationsCenterFoldedHeaderControls(qreal tileWidth, int foldable, int kept) {
    constexpr qreal control = 30;
    constexpr qreal gap = 4;
    // Enough for a title such as "Station Status" in the header's bold type.
    constexpr qreal titleRoom = 120;
    // The title's start and the paddings on either side of the controls.
    constexpr qreal paddings = 46;
    constexpr qreal badgeRoom = 100;
    // From 300 pixels up the badge claims its room, so a slightly wider tile can fold more: three
    // foldable controls with none kept fold 0 at 299 but 2 at 300.
    const qreal badge = operationsCenterHeaderIsCompact(true, tileWidth) ? 0 : badgeRoom;
    for (int folded = 0; folded < foldable; ++folded) {
        const int shown = foldable - folded + kept;
        // Gaps lie only between controls; the max keeps the count from going negative when none is
        // shown.
        const qreal controls = shown * control + std::max(0, shown - 1) * gap;
        if (tileWidth - controls - badge - paddings >= titleRoom) return folded;
    }
    // Folding everything is the last resort and is returned without a check that the title fits. A
    // negative foldable gives 0.
    return std::max(0, foldable);
}

} // namespace tovran
