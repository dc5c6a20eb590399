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
    if (!widget) return shown;
    const bool ours = widget->property(ownTipProperty).toBool();
    if (shown != text) {
        if ((ours || widget->toolTip().isEmpty()) && widget->toolTip() != text) {
            widget->setToolTip(text);
            widget->setProperty(ownTipProperty, true);
        }
    } else if (ours) {
        widget->setToolTip(QString());
        widget->setProperty(ownTipProperty, false);
    }
    return shown;
}

} // namespace tovran
