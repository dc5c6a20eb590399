#include "features/analytics/pages/analytics_page_support.h"

#include "features/analytics/widgets/analytics_card_parts.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace tovran {

QWidget *centeredHost(QWidget *child) {
    auto *host = new QWidget;
    auto *line = new QHBoxLayout(host);
    line->addWidget(child, 0, Qt::AlignCenter);
    return host;
}

QScrollArea *analyticsScrollArea() {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void showRefreshError(AnalyticsErrorStrip *strip, QWidget *gap, const std::optional<QString> &error) {
    strip->setVisible(error.has_value());
    gap->setVisible(error.has_value());
    strip->setMessage(error.value_or(QString()));
}

} // namespace tovran
