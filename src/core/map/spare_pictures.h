#pragma once

#include <QImage>
#include <QMutex>

#include <vector>

namespace tovran {

// Pictures let go of, kept for the next ones drawn at their size. A fresh
// picture's memory costs the thread that first writes it a page fault every
// few kilobytes (4-5 ms for a tile's picture at pixel ratio 2 on a virtual
// machine, against under 1 ms to clear a used one). Pictures are given back
// on the UI thread and taken on workers.
class SparePictures {
public:
    // A picture of this size and format: a spare one when one fits, its
    // pixels as they were left, else a new one.
    QImage take(const QSize &size, QImage::Format format);
    // Kept while fewer than wanted are, and only when no one else holds it.
    void giveBack(QImage &&picture);
    // How many are worth keeping: as many as draws are about to start. Those
    // over it go at once, so that a map at rest holds none.
    void setWanted(int count);
    qint64 bytes() const;

private:
    mutable QMutex mutex_;
    std::vector<QImage> kept_;
    int wanted_ = 0;
};

} // namespace tovran
