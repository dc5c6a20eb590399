#include "shared/widgets/elided_text.h"

#include <QVariant>
#include <QWidget>

namespace tovran {

namespace {
constexpr const char *ownTipProperty = "elidedTextToolTip";
}

QString elideWithToolTip(QWidget *widget, const QString &text, const QFontMetricsF &metrics, qreal width,
                         Qt::TextElideMode mode) {
    const QString shown = metrics.elidedText(text, mode, width);
    offerWholeTextWhileCut(widget, text, shown != text);
    return shown;
}

void offerWholeTextWhileCut(QWidget *widget, const QString &text, bool cut) {
    if (!widget) return;
    const bool ours = widget->property(ownTipProperty).toBool();
    if (cut) {
        if ((ours || widget->toolTip().isEmpty()) && widget->toolTip() != text) {
            widget->setToolTip(text);
            widget->setProperty(ownTipProperty, true);
        }
    } else if (ours) {
        widget->setToolTip(QString());
        widget->setProperty(ownTipProperty, false);
    }
}

} // namespace tovran
