#include "shared/widgets/elided_text.h"

#include <QTextLayout>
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

QStringList elidedLines(const QString &text, const QFont &font, qreal width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || maxLines < 1 || width <= 0) return lines;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest of the text, cut to fit.
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace tovran
