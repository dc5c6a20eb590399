/*
 * Small builders and helpers shared by the analytics pages: a centring host, a padded state view,
 * a frameless scroll area, and the two ways of showing an error. Failure of a load fills the state
 * view with a Retry button, while a refresh error shows a strip beside existing content.
 */
#include "features/analytics/pages/analytics_page_support.h"

#include "features/analytics/widgets/analytics_card_parts.h"
#include "shared/widgets/state_view.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedLayout>

namespace tovran {

QWidget *centeredHost(QWidget *child) {
    // Has no parent yet; the caller must place it in a layout or a parent. The child moves under
    // this host.
    auto *host = new QWidget;
    auto *line = new QHBoxLayout(host);
    line->addWidget(child, 0, Qt::AlignCenter);
    return host;
}

StateView *addAnalyticsStateView(QStackedLayout *stack, const QString &objectName) {
    auto *view = new StateView;
    view->setObjectName(objectName);
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(view);
    // The host is the stack's page, not the returned view, so the view cannot be passed to
    // setCurrentWidget.
    stack->addWidget(host);
    return view;
}

void showAnalyticsFailure(StateView *view, const QString &analytics, const QString &message) {
    view->setState(StateView::Kind::failed, QStringLiteral("Unable to load ") + analytics, message,
                   QStringLiteral("Retry"));
}

QScrollArea *analyticsScrollArea() {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The gap follows the strip so that no blank space remains without an error; the message is then
// cleared too.
void showRefreshError(AnalyticsErrorStrip *strip, QWidget *gap, const std::optional<QString> &error) {
    strip->setVisible(error.has_value());
    gap->setVisible(error.has_value());
    strip->setMessage(error.value_or(QString()));
}

} // namespace tovran
