/*
 * Cuts text to a given width, on one line or several, and remembers costly measurements. The
 * single-line functions also keep a widget's tooltip in step, offering the whole text only while
 * it is cut. ElidedLinesMemo stands in front of elidedLines: it first tries a one-line shortcut
 * from measured widths, then two stored results, and wraps only when both fail.
 */
#include "shared/widgets/elided_text.h"

#include <QTextLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace tovran {

namespace {
// Marks a tooltip as set here, so that one set elsewhere is neither replaced nor cleared.
constexpr const char *ownTipProperty = "elidedTextToolTip";
}

QString elideWithToolTip(QWidget *widget, const QString &text, const QFontMetricsF &metrics, qreal width,
                         Qt::TextElideMode mode) {
    const QString shown = metrics.elidedText(text, mode, width);
    offerWholeTextWhileCut(widget, text, shown != text);
    return shown;
}

QString elideKeepingTailWithToolTip(QWidget *widget, const QString &text, qsizetype keptTail,
                                    const QFontMetricsF &metrics, qreal width) {
    // These cases go through the plain version rather than returning text directly, so that a tip
    // left from an earlier cut is cleared once the text fits.
    if (keptTail <= 0 || keptTail >= text.size() || metrics.horizontalAdvance(text) <= width)
        return elideWithToolTip(widget, text, metrics, width);
    const QString tail = text.right(keptTail);
    // The tail is paid for first: with width 100 and a tail of 30, the head is cut to 70.
    const qreal room = width - metrics.horizontalAdvance(tail);
    const QString head = metrics.elidedText(text.left(text.size() - keptTail), Qt::ElideRight, room);
    // Only the ellipsis left of the head: the tail alone is not worth showing.
    if (room <= 0 || head.size() <= 1) return elideWithToolTip(widget, text, metrics, width);
    offerWholeTextWhileCut(widget, text, true);
    return head + tail;
}

void offerWholeTextWhileCut(QWidget *widget, const QString &text, bool cut) {
    if (!widget) return;
    const bool ours = widget->property(ownTipProperty).toBool();
    if (cut) {
        // A foreign tip that happens to equal the text is not claimed, so it survives when the cut
        // ends. Our own tip follows the text when that changes.
        if ((ours || widget->toolTip().isEmpty()) && widget->toolTip() != text) {
            widget->setToolTip(text);
            widget->setProperty(ownTipProperty, true);
        }
    } else if (ours) {
        widget->setToolTip(QString());
        widget->setProperty(ownTipProperty, false);
    }
}

// A maxLines of zero or less means no limit. Empty text or a width of zero or less gives no lines
// and reports no cut.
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
        // The width decides how many characters the line takes, so it must be set before
        // textLength is read.
        line.setLineWidth(width);
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            // The last line takes all that is left, cut to fit.
            const QString rest = text.mid(line.textStart()).simplified();
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            // Compared with the collapsed text, so losing extra white space alone does not count
            // as a cut.
            if (cut) *cut = lines.last() != rest;
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

std::optional<int> HeightsByWidth::find(int width) const {
    for (const auto &[asked, height] : heights_)
        if (asked == width) return height;
    return std::nullopt;
}

void HeightsByWidth::remember(int width, int height) {
    // Holds four widths at most, dropping the oldest. Call this only after find has missed: a
    // repeated width would be added again, and find would keep returning the earlier height.
    if (heights_.size() == 4) heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
}

const ElidedLinesMemo::Natural &ElidedLinesMemo::natural(const QString &text, const QFont &font) const {
    // A negative advance means nothing is measured yet. There is one slot, so the returned
    // reference shows other values after a call with another text or font.
    if (natural_.advance >= 0 && natural_.text == text && natural_.font == font) return natural_;
    const QFontMetricsF metrics(font);
    natural_.text = text;
    natural_.font = font;
    natural_.advance = metrics.horizontalAdvance(text);
    natural_.oneLine = text.simplified();
    natural_.collapsesToItself = natural_.oneLine == text;
    const qreal oneLineAdvance =
        natural_.collapsesToItself ? natural_.advance : metrics.horizontalAdvance(natural_.oneLine);
    // Line breaking adds the overhang of the last glyph placed so far; the
    // largest any of these characters has keeps the shortcut on the safe side.
    qreal overhang = -std::min<qreal>(0, metrics.minRightBearing());
    for (const QChar c : natural_.oneLine) overhang = std::max(overhang, -metrics.rightBearing(c));
    // An advance of 80 with an overhang of 2 needs 82, so at width 81 the text is wrapped the long
    // way.
    natural_.oneLineWidth = oneLineAdvance + overhang;
    return natural_;
}

qreal ElidedLinesMemo::advance(const QString &text, const QFont &font) const { return natural(text, font).advance; }

QStringList ElidedLinesMemo::lines(const QString &text, const QFont &font, qreal width, int maxLines, bool *cut) const {
    if (!text.isEmpty() && width > 0) {
        // Fits on one line: what `elidedLines` would give, without wrapping.
        // A single line shows the collapsed text; more lines show it as it is,
        // which is the same only when it has no white space to collapse.
        const Natural &whole = natural(text, font);
        // "a  b" with two lines allowed is not taken here, since wrapping would keep both spaces;
        // with maxLines 1 it becomes "a b".
        if ((maxLines == 1 || whole.collapsesToItself) && whole.oneLineWidth <= width) {
            if (cut) *cut = false;
            return {whole.oneLine};
        }
    }
    for (const int i : {newest_, 1 - newest_}) {
        const Entry &entry = entries_[i];
        if (entry.width == width && entry.maxLines == maxLines && entry.text == text && entry.font == font) {
            if (cut) *cut = entry.cut;
            return entry.lines;
        }
    }
    // Overwrites the entry written earlier, so two widths asked for in turn, say 120 and 200, both
    // stay stored.
    newest_ = 1 - newest_;
    Entry &entry = entries_[newest_];
    // The cut flag is stored even if this caller passed null, as a later one may ask for it.
    entry.lines = elidedLines(text, font, width, maxLines, &entry.cut);
    entry.text = text;
    entry.font = font;
    entry.width = width;
    entry.maxLines = maxLines;
    if (cut) *cut = entry.cut;
    return entry.lines;
}

} // namespace tovran
