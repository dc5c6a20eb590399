#include "core/map/vector/hairline_stroker.h"

#include "core/map/vector/coverage_rasterizer.h"

#include <QRgba64>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tovran {

namespace {

// The ends of a segment a cap lengthens.
constexpr int kCapBegin = 1;
constexpr int kCapEnd = 2;

int swappedCaps(int caps) { return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1); }

int toF26Dot6(double v) { return int(v * 64.); }

// A 16.16 quotient, in 64 bits where the dividend would overflow.
int f16Dot16Divided(int x, int y) {
    if (std::abs(x) > 0x7fff) return int(qint64(x) * (1 << 16) / y);
    return x * (1 << 16) / y;
}

// The engine's clip of a segment along one axis to [low, high], the other
// coordinate moved along with it; true when nothing is left.
bool clippedAway(double &a1, double &b1, double &a2, double &b2, double low, double high) {
    if (a1 < low) {
        if (a2 <= low) return true;
        b1 += (b2 - b1) / (a2 - a1) * (low - a1);
        a1 = low;
    } else if (a1 > high) {
        if (a2 >= high) return true;
        b1 += (b2 - b1) / (a2 - a1) * (high - a1);
        a1 = high;
    }
    if (a2 < low) {
        b2 += (b2 - b1) / (a2 - a1) * (low - a2);
        a2 = low;
    } else if (a2 > high) {
        b2 += (b2 - b1) / (a2 - a1) * (high - a2);
        a2 = high;
    }
    return false;
}

// The rectangle of whole device pixels `painter` is clipped to, the image's
// own when it is not clipped; empty when the clip is any other shape.
QRect clipOf(const QPainter &painter, const QImage &image) {
    if (!painter.hasClipping()) return image.rect();
    const QRectF device = painter.deviceTransform().mapRect(painter.clipBoundingRect());
    if (QRectF(device.toRect()) != device || painter.clipRegion().rectCount() != 1) return {};
    return image.rect() & device.toRect();
}

} // namespace

bool HairlineStroker::suits(const QPainter &painter, const QImage &image, const QPen &pen) {
    const QTransform toDevice = painter.deviceTransform();
    return painter.device() == &image && image.format() == QImage::Format_ARGB32_Premultiplied &&
           painter.testRenderHint(QPainter::Antialiasing) && !clipOf(painter, image).isEmpty() && painter.opacity() == 1 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver && pen.style() == Qt::SolidLine &&
           pen.brush().style() == Qt::SolidPattern && !pen.isCosmetic() && pen.widthF() > 0 &&
           CoverageRasterizer::suits(toDevice) && pen.widthF() * toDevice.m11() <= 1;
}

HairlineStroker::HairlineStroker(const QPainter &painter, QImage &image, const QPen &pen)
    : bits_(image.bits()), bytesPerLine_(image.bytesPerLine()), width_(image.width()), height_(image.height()),
      clip_(clipOf(painter, image)), toDevice_(painter.deviceTransform()), caps_(pen.capStyle() != Qt::FlatCap) {
    // A pen thinner than a pixel covers its pixels by its width: in 256ths.
    const uint opacity = uint(std::clamp(int(256 * pen.widthF() * toDevice_.m11()), 0, 256));
    const QRgba64 color = pen.color().rgba64().premultiplied();
    if (painter.hasClipping()) {
        // Clipped, the engine takes the faintness into the colour, sixteen bits a channel.
        const auto faint = [opacity](quint16 channel) { return quint16((channel * opacity) >> 8); };
        const QRgb faintColor =
            QRgba64::fromRgba64(faint(color.red()), faint(color.green()), faint(color.blue()), faint(color.alpha())).toArgb32();
        for (uint coverage = 0; coverage < 256; ++coverage) shades_[coverage] = scaledPixel(faintColor, coverage);
    } else {
        // Unclipped, into each pixel's coverage.
        const QRgb color32 = color.toArgb32();
        for (uint coverage = 0; coverage < 256; ++coverage) shades_[coverage] = scaledPixel(color32, (coverage * opacity) >> 8);
    }
    for (uint coverage = 0; coverage < 256; ++coverage) {
        const quint64 keep = 255 - qAlpha(shades_[coverage]);
        keeps_[coverage] = keep | keep << 16 | keep << 32 | keep << 48;
    }
}

void HairlineStroker::addLine(const QPolygonF &line) { addLine(line.constData(), line.size()); }

void HairlineStroker::addLine(const QPointF *line, qsizetype count) {
    // Like a path, the line passes over points that are not numbers.
    const auto finite = [](const QPointF &p) { return qIsFinite(p.x()) && qIsFinite(p.y()); };
    qsizetype first = 0, last = count - 1;
    while (first <= last && !finite(line[first])) ++first;
    while (last > first && !finite(line[last])) --last;
    if (last <= first) return;
    const bool closed = line[last].x() == line[first].x() && line[last].y() == line[first].y();
    int caps = !closed && caps_ ? kCapBegin : 0;
    // The transform only scales and moves: mapped inline as QTransform maps
    // such a one, without a call for each corner.
    const double scale = toDevice_.m11(), dx = toDevice_.dx(), dy = toDevice_.dy();
    const auto toDevice = [&](const QPointF &p) { return QPointF(scale * p.x() + dx, scale * p.y() + dy); };
    QPointF from = toDevice(line[first]);
    for (qsizetype i = first + 1; i <= last; ++i) {
        if (!finite(line[i])) continue;
        const QPointF to = toDevice(line[i]);
        if (!closed && caps_ && i == last) caps |= kCapEnd;
        segment(from.x(), from.y(), to.x(), to.y(), caps);
        from = to;
        caps = 0;
    }
}

inline void HairlineStroker::pixel(int x, int y, uint coverage) {
    if (x < clip_.left() || x > clip_.right() || y < clip_.top() || y > clip_.bottom()) return;
    QRgb *out = reinterpret_cast<QRgb *>(bits_ + y * bytesPerLine_) + x;
    if (steps_) steps_->push_back(std::uint32_t(out - reinterpret_cast<QRgb *>(bits_)) << 8 | coverage);
    *out = overPixel(shades_[coverage], *out);
}

void HairlineStroker::lay(const std::vector<std::uint32_t> &steps) {
    QRgb *const pixels = reinterpret_cast<QRgb *>(bits_);
    for (const std::uint32_t step : steps) {
        QRgb *out = pixels + (step >> 8);
        *out = overPixel(shades_[step & 0xff], *out);
    }
}

// The two pixels of a step laid at once, each channel as overPixel lays
// it: the shade plus the pixel scaled by what the shade leaves of it.
inline void HairlineStroker::layPair(QRgb *first, QRgb *second, uint firstCoverage, uint secondCoverage) const {
    if (steps_) {
        const QRgb *const pixels = reinterpret_cast<const QRgb *>(bits_);
        steps_->push_back(std::uint32_t(first - pixels) << 8 | firstCoverage);
        steps_->push_back(std::uint32_t(second - pixels) << 8 | secondCoverage);
    }
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i zero = _mm_setzero_si128();
    const __m128i under = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(*first)), _mm_cvtsi32_si128(int(*second)));
    const __m128i keep = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&keeps_[firstCoverage])),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&keeps_[secondCoverage])));
    __m128i t = _mm_mullo_epi16(_mm_unpacklo_epi8(under, zero), keep);
    t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
    const __m128i shades =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(shades_[firstCoverage])), _mm_cvtsi32_si128(int(shades_[secondCoverage])));
    const __m128i laid = _mm_add_epi8(_mm_packus_epi16(t, zero), shades);
    *first = QRgb(_mm_cvtsi128_si32(laid));
    *second = QRgb(_mm_cvtsi128_si32(_mm_srli_si128(laid, 4)));
#else
    *first = overPixel(shades_[firstCoverage], *first);
    *second = overPixel(shades_[secondCoverage], *second);
#endif
}

// One segment in device pixels, stepped along its longer axis: at each step
// two pixels across it share what it covers.
void HairlineStroker::segment(double rx1, double ry1, double rx2, double ry2, int caps) {
    // Clipped as the engine clips, to a pixel around the image on the left and
    // top and two on the right and bottom, across then down.
    if (clippedAway(rx1, ry1, rx2, ry2, -1, width_ + 1) || clippedAway(ry1, rx1, ry2, rx2, -1, height_ + 1)) return;
    int x1 = toF26Dot6(rx1), y1 = toF26Dot6(ry1), x2 = toF26Dot6(rx2), y2 = toF26Dot6(ry2);
    const int dx = x2 - x1, dy = y2 - y1;
    const bool steep = std::abs(dx) < std::abs(dy);
    if (!steep && dx == 0) return;
    if (!steep) {
        // Shallow: stepped along x, the pair one over the other.
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    // From here `y` runs along the segment and `x` across it, as for a steep one.
    const int increment = f16Dot16Divided(x2 - x1, y2 - y1);
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        caps = swappedCaps(caps);
    }
    int across = (x1 - 32) * (1 << 10);  // 16.16, the pair's left edge
    across -= (((y1 & 63) - 32) * increment) >> 6;
    if (caps & kCapBegin) {
        y1 -= 32;
        across -= increment >> 1;
    }
    if (caps & kCapEnd) y2 += 32;
    int at = y1 >> 6;
    const int end = y2 >> 6;
    int startShare, endShare;  // in 64ths of a pixel
    if (at == end) {
        startShare = y2 - y1;
        endShare = 0;
    } else {
        startShare = 64 - (y1 & 63);
        endShare = y2 & 63;
    }
    const auto walk = [&](auto &&lay) {
        uint alpha = quint16(across) >> 8;
        lay(at, across >> 16, ((255 - alpha) * uint(startShare)) >> 6, (alpha * uint(startShare)) >> 6);
        across += increment;
        for (++at; at < end; ++at) {
            alpha = quint16(across) >> 8;
            lay(at, across >> 16, 255 - alpha, alpha);
            across += increment;
        }
        if (endShare) {
            alpha = quint16(across) >> 8;
            lay(at, across >> 16, ((255 - alpha) * uint(endShare)) >> 6, (alpha * uint(endShare)) >> 6);
        }
    };
    // Most segments lie wholly inside the clip: the pixels of their steps are
    // laid without testing each against it. `across` moves evenly, so its
    // first and last steps bound the pixels across the segment.
    const qint64 steps = qint64(end) - at - (endShare ? 0 : 1);
    const qint64 lastAcross = qint64(across) + std::max<qint64>(steps, 0) * increment;
    const qint64 acrossLow = std::min<qint64>(across, lastAcross) >> 16;
    const qint64 acrossHigh = (std::max<qint64>(across, lastAcross) >> 16) + 1;
    const QRect &c = clip_;
    const bool inside = steep ? (at >= c.top() && end <= c.bottom() && acrossLow >= c.left() && acrossHigh <= c.right())
                              : (at >= c.left() && end <= c.right() && acrossLow >= c.top() && acrossHigh <= c.bottom());
    if (inside) {
        if (steep) {
            walk([&](int y, int x, uint left, uint right) {
                QRgb *out = reinterpret_cast<QRgb *>(bits_ + y * bytesPerLine_) + x;
                layPair(out, out + 1, left, right);
            });
        } else {
            walk([&](int x, int y, uint upper, uint lower) {
                QRgb *out = reinterpret_cast<QRgb *>(bits_ + y * bytesPerLine_) + x;
                layPair(out, reinterpret_cast<QRgb *>(reinterpret_cast<uchar *>(out) + bytesPerLine_), upper, lower);
            });
        }
        return;
    }
    if (steep) {
        walk([this](int y, int x, uint left, uint right) {
            pixel(x, y, left);
            pixel(x + 1, y, right);
        });
    } else {
        walk([this](int x, int y, uint upper, uint lower) {
            pixel(x, y, upper);
            pixel(x, y + 1, lower);
        });
    }
}

} // namespace tovran
