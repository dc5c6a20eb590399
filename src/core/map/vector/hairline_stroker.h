#pragma once

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace tovran {

// Antialiased lines drawn with a pen a device pixel wide or thinner, laid
// straight onto a tile image pixel for pixel as QPainter's raster engine
// draws them: each segment in 26.6 fixed point, two pixels shaded at each
// step along it by where it passes between them, its ends by how far they
// reach into their pixels, and a square or round cap as half a pixel more.
// A thinner pen lays its colour more faintly, rounded as the engine rounds
// it with and without a clip. The engine sets up a path of
// such lines and draws it a pixel at a time through its span machinery;
// building outlines and buildings in the hundreds per tile, that was a
// fifth to a quarter of drawing a dense tile.
class HairlineStroker {
public:
    // Whether `painter` draws lines of `pen` as such hairlines onto `image`
    // the way they are laid on here: antialiased, with a solid pen no wider
    // than a device pixel, by a transform that scales evenly and moves only,
    // clipped to a rectangle of whole pixels or not at all.
    static bool suits(const QPainter &painter, const QImage &image, const QPen &pen);

    // Lines laid as `painter` would draw them with `pen` onto `image`.
    HairlineStroker(const QPainter &painter, QImage &image, const QPen &pen);

    // A line through the points in the painter's coordinates, as one subpath
    // of a path: ending where it starts, it is closed and has no caps.
    void addLine(const QPolygonF &line);
    void addLine(const QPointF *line, qsizetype count);

    // Pixels laid from now on are noted in `steps` as well, in the order laid
    // (each its place from the image's first pixel and its coverage), or no
    // longer with null. Only for an image of fewer than 2^24 pixels.
    void keepSteps(std::vector<std::uint32_t> *steps) { steps_ = steps; }
    static bool keepsStepsOf(const QImage &image) { return qint64(image.bytesPerLine() / 4) * image.height() < (1 << 24); }
    // The noted pixels laid again with this stroker's pen: the pixels of the
    // lines noted, in this pen's colour.
    void lay(const std::vector<std::uint32_t> &steps);

private:
    void segment(double x1, double y1, double x2, double y2, int caps);
    void pixel(int x, int y, uint coverage);
    void layPair(QRgb *first, QRgb *second, uint firstCoverage, uint secondCoverage) const;

    uchar *bits_;
    qsizetype bytesPerLine_;
    int width_, height_;
    QRect clip_;  // in device pixels, within the image
    QTransform toDevice_;
    bool caps_;
    QRgb shades_[256];  // the pen's colour laid at each coverage, faint pens fainter
    quint64 keeps_[256];  // what each shade leaves of the pixel under it, once a channel
    std::vector<std::uint32_t> *steps_ = nullptr;
};

} // namespace tovran
