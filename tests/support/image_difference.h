#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace tovran::test {

// The largest difference of any channel of any pixel; images of different
// sizes differ entirely. Pictures drawn two ways that should look the same
// may still round a level or two apart at antialiased edges.
inline int largestChannelDifference(const QImage &a, const QImage &b) {
    if (a.size() != b.size()) return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// How many levels a line's pixels may be from those of Qt's stroker: a line
// has its round ends and joins in fewer pieces than the stroker makes, each
// still within a 32nd of a pixel of the circle (a 64th for lines wider than
// two device pixels), which moves their antialiased edges by a level or few.
inline int roundEndsTolerance(bool round) { return round ? 4 : 0; }

} // namespace tovran::test
