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

QStringList elidedLines(const QString &text, const QFont &font, qreal width, int maxLines, bool *cut) {
    QStringList lines;
    if (cut) *cut = false;
    if (text.isEmpty() || width <= 0) return lines;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            // The last line takes all that is left, cut to fit.
            const QString rest = text.mid(line.textStart()).simplified();
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            if (cut) *cut = lines.last() != rest;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList ElidedLinesMemo::lines(const QString &text, const QFont &font, qreal width, int maxLines, bool *cut) const {
    for (const int i : {newest_, 1 - newest_}) {
        const Entry &entry = entries_[i];
        if (entry.width == width && entry.maxLines == maxLines && entry.text == text && entry.font == font) {
            if (cut) *cut = entry.cut;
            return entry.lines;
        }
    }
    newest_ = 1 - newest_;
    Entry &entry = entries_[newest_];
    entry.lines = elidedLines(text, font, width, maxLines, &entry.cut);
    entry.text = text;
    entry.font = font;
    entry.width = width;
    entry.maxLines = maxLines;
    if (cut) *cut = entry.cut;
    return entry.lines;
}

} // namespace tovran
