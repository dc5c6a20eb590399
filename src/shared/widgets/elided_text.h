#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace tovran {

// `text` cut with an ellipsis to `width`. While it is cut, `widget` offers
// the whole text as its tool tip; once it fits again that tool tip goes. A
// tool tip the widget was given for another purpose is left alone.
QString elideWithToolTip(QWidget *widget, const QString &text, const QFontMetricsF &metrics, qreal width,
                         Qt::TextElideMode mode = Qt::ElideRight);
// The same, but the last `keptTail` characters stay whole and the ellipsis
// cuts what comes before them: a name followed by its status keeps the
// status. Cut at the right when the tail alone does not fit.
QString elideKeepingTailWithToolTip(QWidget *widget, const QString &text, qsizetype keptTail,
                                    const QFontMetricsF &metrics, qreal width);

// `text` wrapped at word boundaries into at most `maxLines` lines of `width`
// (any number for 0), the last one cut with an ellipsis when the text goes
// on; `cut` tells whether it was. For painted text kept to a few lines.
QStringList elidedLines(const QString &text, const QFont &font, qreal width, int maxLines, bool *cut = nullptr);

// The heights a widget gave for the last few widths a layout asked about:
// one page opening asks a wrapped text for its height many times, and each
// answer shapes the whole text again.
class HeightsByWidth {
public:
    std::optional<int> find(int width) const;
    void remember(int width, int height);
    void clear() { heights_.clear(); }

private:
    std::vector<std::pair<int, int>> heights_;  // oldest first
};

// `elidedLines` for a widget that wraps its own text, remembered for the last
// two widths: one layout pass asks a widget for its height at the same width
// several times (minimum, preferred, then at the width it settled on), and
// every wrapping shapes the whole text again. The text's own width is
// remembered too: layouts try many widths, and every one at which the text
// fits on one line is answered without shaping it again.
class ElidedLinesMemo {
public:
    QStringList lines(const QString &text, const QFont &font, qreal width, int maxLines, bool *cut = nullptr) const;
    // `QFontMetricsF::horizontalAdvance` of `text`, remembered.
    qreal advance(const QString &text, const QFont &font) const;

private:
    struct Natural {
        QString text;
        QFont font;
        qreal advance = -1;
        // The text with its white space collapsed, as one line shows it, and
        // the width it needs there (its advance plus any overhang of its last
        // glyph, which line breaking counts).
        QString oneLine;
        qreal oneLineWidth = 0;
        bool collapsesToItself = false;
    };
    const Natural &natural(const QString &text, const QFont &font) const;

    mutable Natural natural_;
    struct Entry {
        QString text;
        QFont font;
        qreal width = -1;
        int maxLines = 0;
        QStringList lines;
        bool cut = false;
    };
    mutable Entry entries_[2];
    mutable int newest_ = 0;
};

// For text a widget cut by itself (over several lines, say): offers `text`
// as the tool tip while `cut`, under the same rules as above.
void offerWholeTextWhileCut(QWidget *widget, const QString &text, bool cut);

} // namespace tovran
