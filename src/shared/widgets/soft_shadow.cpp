#include "shared/widgets/soft_shadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovran {

namespace {

// Each sum of a window divided by its length, looked up: a division per
// channel and pixel cost more than the rest of the blur.
std::vector<int> quotients(int window) {
    std::vector<int> table(size_t(255 * window + 1));
    for (size_t sum = 0; sum < table.size(); ++sum) table[sum] = int(sum) / window;
    return table;
}

// Adds (sign 1) or takes away (sign -1) a pixel's four channels to a window's sums.
inline void accumulate(int *sum, QRgb pixel, int sign) {
    sum[0] += sign * qAlpha(pixel);
    sum[1] += sign * qRed(pixel);
    sum[2] += sign * qGreen(pixel);
    sum[3] += sign * qBlue(pixel);
}

// One box-blur pass along rows of premultiplied pixels.
void rowPass(QImage &image, int radius) {
    const int w = image.width(), h = image.height();
    std::vector<quint32> line(static_cast<size_t>(w));
    const std::vector<int> divided = quotients(2 * radius + 1);
    const int *q = divided.data();
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::copy(row, row + w, line.begin());
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            if (i >= 0 && i < w) accumulate(sum, line[size_t(i)], sign);
        };
        for (int i = -radius; i <= radius; ++i) add(i, 1);
        for (int i = 0; i < w; ++i) {
            row[i] = qRgba(q[sum[1]], q[sum[2]], q[sum[3]], q[sum[0]]);
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

// The same pass along columns, with every column's sums carried down the
// rows together: reading a column pixel by pixel leaves the cache at each step.
void columnPass(QImage &image, int radius) {
    const int w = image.width(), h = image.height();
    const QImage source = image.copy();
    std::vector<int> sums(size_t(w) * 4, 0);
    const std::vector<int> divided = quotients(2 * radius + 1);
    const int *q = divided.data();
    auto add = [&](int y, int sign) {
        if (y < 0 || y >= h) return;
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        int *sum = sums.data();
        for (int x = 0; x < w; ++x, sum += 4) accumulate(sum, row[x], sign);
    };
    for (int y = -radius; y <= radius; ++y) add(y, 1);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int *sum = sums.data();
        for (int x = 0; x < w; ++x, sum += 4)
            row[x] = qRgba(q[sum[1]], q[sum[2]], q[sum[3]], q[sum[0]]);
        add(y - radius, -1);
        add(y + radius + 1, 1);
    }
}

QPainterPath roundedRect(const QRectF &rect, qreal cornerRadius) {
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

// Which pixel of a shortened picture each pixel of the full one repeats:
// those up to `middle` and from `middle + cut` on are the picture's own,
// those between repeat the middle one.
inline int shortenedIndex(int index, int middle, int cut) {
    if (index <= middle) return index;
    return index < middle + cut ? middle : index - cut;
}

} // namespace

void blurImage(QImage &image, int radius) {
    if (radius <= 0) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Three box passes come close to a Gaussian.
    const int r = qMax(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        rowPass(image, r);
        columnPass(image, r);
    }
}

QImage softShadowImage(const QPainterPath &shape, const QColor &color, qreal blurRadius, qreal devicePixelRatio) {
    const QRectF bounds = shape.boundingRect().adjusted(-blurRadius, -blurRadius, blurRadius, blurRadius);
    QImage image((bounds.size() * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        painter.translate(-bounds.topLeft());
        painter.fillPath(shape, color);
    }
    blurImage(image, qRound(blurRadius * devicePixelRatio));
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QImage softShadowImage(const QRectF &rect, qreal cornerRadius, const QColor &color, qreal blurRadius,
                       qreal devicePixelRatio) {
    // A large card's shadow took the first frame that showed it milliseconds
    // of blurring, nearly all of it along the straight sides, where every
    // column (row) comes out alike. Drawn out from a shorter rectangle, the
    // pixels stay the same only where whole logical pixels are whole device
    // pixels too.
    const qreal ratio = devicePixelRatio;
    const int step = qRound(ratio);
    if (step < 1 || !qFuzzyCompare(ratio, qreal(step)) || cornerRadius < 0 || blurRadius < 0)
        return softShadowImage(roundedRect(rect, cornerRadius), color, blurRadius, ratio);
    // Columns this far from both sides lie beyond the corners and the blur's
    // reach (three passes of half the radius): they are all alike.
    const int blurPixels = qRound(blurRadius * ratio);
    const int passReach = blurPixels > 0 ? 3 * qMax(1, blurPixels / 2) : 0;
    const int middle = int(std::ceil((blurRadius + cornerRadius) * ratio)) + passReach + 2;
    const QSize full = (QSizeF(rect.width() + 2 * blurRadius, rect.height() + 2 * blurRadius) * ratio).toSize();
    // Whole logical pixels left out of the middle along each side.
    const auto spare = [&](int pixels) { return std::max(0, (pixels - 2 * middle - 1) / step); };
    const int cutX = spare(full.width()), cutY = spare(full.height());
    if (cutX == 0 && cutY == 0) return softShadowImage(roundedRect(rect, cornerRadius), color, blurRadius, ratio);
    const QImage shorter = softShadowImage(
        roundedRect(QRectF(rect.topLeft(), QSizeF(rect.width() - cutX, rect.height() - cutY)), cornerRadius), color,
        blurRadius, ratio);
    const int pixelsCutX = cutX * step, pixelsCutY = cutY * step;
    QImage image(shorter.width() + pixelsCutX, shorter.height() + pixelsCutY, QImage::Format_ARGB32_Premultiplied);
    const int middleX = std::min(middle, shorter.width() - 1), middleY = std::min(middle, shorter.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(shorter.constScanLine(shortenedIndex(y, middleY, pixelsCutY)));
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::copy(from, from + middleX + 1, to);
        std::fill(to + middleX + 1, to + middleX + 1 + pixelsCutX, from[middleX]);
        std::copy(from + middleX + 1, from + shorter.width(), to + middleX + 1 + pixelsCutX);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace tovran
