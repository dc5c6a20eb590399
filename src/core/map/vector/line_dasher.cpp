#include "core/map/vector/line_dasher.h"

#include "core/map/vector/line_length.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {

// Qt reads at most this many entries of a pattern.
constexpr qsizetype kMostDashes = 32;

bool finite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

} // namespace

LineDasher::LineDasher(const QList<qreal> &pattern, double penWidth, double offset, const QRectF &clip) {
    const qsizetype count = std::min(pattern.size(), kMostDashes);
    double longest = 0;
    // Summed in the pattern's order, as Qt sums it: the phase of every dash
    // hangs on these sums to the last bit.
    for (qsizetype i = 0; i < count; ++i) {
        dashes_.push_back(std::max(pattern[i], qreal(0)) * penWidth);
        total_ += dashes_.back();
        longest = std::max(longest, dashes_.back());
    }
    dashes_.resize(dashes_.size() & ~size_t(1));
    if (dashes_.empty() || qFuzzyIsNull(total_)) {
        total_ = 0;
        return;
    }
    offset_ = offset * penWidth;
    clipping_ = !clip.isEmpty();
    // Widened so that no thick pen's end or miter is cut short: the pen's
    // width or its miter limit (two) times the longest dash.
    const double padding = std::max(penWidth, 2.0) * longest;
    left_ = clip.left() - padding;
    top_ = clip.top() - padding;
    right_ = clip.right() + padding;
    bottom_ = clip.bottom() + padding;
}

bool LineDasher::cuts(const QPointF *line, qsizetype count) const {
    if (!clipping_) return true;
    // The segments that reach the widened device must follow one another,
    // and at most the line's first may pass it by before them: after two or
    // more, Qt's dasher takes up the pattern in a way of its own, often at
    // the start of a dash or gap rather than where the walk has got to.
    bool reached = false, left = false;
    qsizetype passedBy = 0;
    for (qsizetype i = 1; i < count; ++i) {
        if (reaches(line[i - 1], line[i])) {
            if (left || passedBy > 1) return false;
            reached = true;
        } else if (reached) {
            left = true;
        } else {
            ++passedBy;
        }
    }
    return true;
}

void LineDasher::dash(const QPointF *line, qsizetype count, std::vector<QPointF> &points,
                      std::vector<qsizetype> &starts) const {
    points.clear();
    starts.clear();
    if (total_ <= 0 || count < 2 || !finite(line[0])) {
        starts.push_back(0);
        return;
    }
    const int dashCount = int(dashes_.size());
    int index = 0;  // the dash or gap the walk is in: dashes even, gaps odd
    // How much of it was used before the point the walk has got to.
    double used = std::fmod(offset_, total_);
    if (used < 0) used += total_;
    while (used >= dashes_[size_t(index)]) {
        used -= dashes_[size_t(index)];
        if (++index >= dashCount) index = 0;
    }
    double at = 0;          // how far along the line the walk is
    double segmentStart = 0;
    QPointF previous = line[0];
    QPointF pieceStart = previous;
    bool open = false;  // a piece is being laid
    for (qsizetype i = 1; i < count; ++i) {
        const QPointF &corner = line[i];
        if (!finite(corner)) continue;
        const QLineF segment(previous, corner);
        const double length = lineLength(segment);
        const double segmentEnd = segmentStart + length;
        while (at < segmentEnd) {
            const bool continued = used > 0;
            // Where the current dash or gap ends, from the segment's start.
            const double end = at + dashes_[size_t(index)] - used - segmentStart;
            QPointF reached;
            int step = 0;
            if (end > length) {
                // Runs on past the corner.
                used = dashes_[size_t(index)] - (end - length);
                at = segmentEnd;
                reached = segment.p2();
            } else {
                reached = segment.pointAt(end / length);
                at = end + segmentStart;
                step = 1;
                used = 0;
            }
            if (index % 2 == 0) {
                if (reaches(pieceStart, reached)) {
                    // A dash carried over a corner goes on in the same piece.
                    if (!continued || !open) {
                        starts.push_back(qsizetype(points.size()));
                        points.push_back(pieceStart);
                        open = true;
                    }
                    points.push_back(reached);
                } else {
                    open = false;
                }
            }
            pieceStart = reached;
            // A division here would cost more than the rest of the step.
            index += step;
            if (index == dashCount) index = 0;
        }
        segmentStart = segmentEnd;
        previous = corner;
    }
    starts.push_back(qsizetype(points.size()));
}

} // namespace tovran
