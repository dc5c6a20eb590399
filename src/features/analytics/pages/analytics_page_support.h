#pragma once

#include "features/analytics/controllers/analytics_selection.h"

#include <optional>

class QScrollArea;
class QStackedLayout;
class QString;
class QWidget;

namespace tovran {

class AnalyticsErrorStrip;
class StateView;

// What an analytics page shows for its controller and selection. The station
// view without a chosen station asks for one rather than keep showing a
// document that belongs to another selection.
enum class AnalyticsPageState { loading, failed, selectStation, document };

template <typename Controller>
AnalyticsPageState analyticsPageState(const Controller *controller, const AnalyticsSelection &selection) {
    if (!controller) return AnalyticsPageState::loading;
    const bool hasDocument = controller->analytics().has_value();
    if (controller->isLoading() && !hasDocument) return AnalyticsPageState::loading;
    if (!hasDocument) return AnalyticsPageState::failed;
    if (selection.awaitsStation()) return AnalyticsPageState::selectStation;
    return AnalyticsPageState::document;
}

// A host that keeps `child` at its own size in the middle of the space it gets.
QWidget *centeredHost(QWidget *child);

// The page's loading and failed state, added to `stack`: one StateView across
// the page's width, so its sentence reads on lines as wide as the page.
StateView *addAnalyticsStateView(QStackedLayout *stack, const QString &objectName);

// The failed state every analytics page shows while it holds no document:
// "Unable to load " and the page's analytics (e.g. "Wind Analytics"), the
// failure's sentence and "Retry" ("Sign in again" once the session was refused).
void showAnalyticsFailure(StateView *view, const QString &analytics, const QString &message);

// A frameless, vertical-only scroll area that lets the page's background show through.
QScrollArea *analyticsScrollArea();

// Shows a failed refresh over the document still on screen, or hides the strip
// and the gap above it when the last load succeeded.
void showRefreshError(AnalyticsErrorStrip *strip, QWidget *gap, const std::optional<QString> &error);

} // namespace tovran
