#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace tovran {

// A line cut into the dashes of a pen's pattern the way QPainter's dasher
// cuts it, point for point: the pattern counts in pen widths from the start
// of each line and runs on across its corners, a dash that spans a corner
// stays one piece through it, and dashes wholly outside the device (widened
// as Qt widens it) are left out. Each piece is then stroked as a solid line.
// Qt's dasher feeds its stroker and rasterizer a path of every dash of a
// layer; a barangay boundary's thousand dashes cost tens of milliseconds.
class LineDasher {
public:
    // `pattern` in pen widths, as QPen keeps it, of an even length; `clip`
    // the device's rectangle in the painter's coordinates, or empty for none.
    LineDasher(const QList<qreal> &pattern, double penWidth, double offset, const QRectF &clip);

    // Whether the pattern has any length: Qt draws a line of a pattern of
    // none as nothing.
    bool drawsAnything() const { return total_ > 0; }
    // The pattern's length, in the painter's units.
    double patternLength() const { return total_; }
    // The pattern in the painter's units, and how far into it lines start.
    const std::vector<double> &dashes() const { return dashes_; }
    double offset() const { return offset_; }

    // Whether the dashes of this line are cut here as Qt cuts them. A line
    // that leaves the widened device and comes back into it is not, nor one
    // that passes it by for more than its first segment before coming into
    // it: Qt's dasher picks up the pattern there in a way of its own.
    bool cuts(const QPointF *line, qsizetype count) const;

    // The dashes of a line: `points` holds them one after the other, and
    // `starts` where each begins (with the end of the last after it).
    void dash(const QPointF *line, qsizetype count, std::vector<QPointF> &points, std::vector<qsizetype> &starts) const;

private:
    // Whether a piece from `from` to `to` may reach the widened device.
    // Asked at every dash, and so inline: called through the library's
    // table it cost more than its four tests.
    bool reaches(const QPointF &from, const QPointF &to) const {
        if (!clipping_) return true;
        return !((from.x() < left_ && to.x() < left_) || (from.x() > right_ && to.x() > right_) ||
                 (from.y() < top_ && to.y() < top_) || (from.y() > bottom_ && to.y() > bottom_));
    }

    std::vector<double> dashes_;
    double total_ = 0;
    double offset_ = 0;
    bool clipping_ = false;
    double left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;  // the clip, widened
};

} // namespace tovran
