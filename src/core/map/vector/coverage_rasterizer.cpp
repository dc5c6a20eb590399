#include "core/map/vector/coverage_rasterizer.h"

#include "core/map/vector/coverage_memo.h"
#include "core/map/vector/line_dasher.h"
#include "core/map/vector/line_length.h"
#include "core/map/vector/path_arc.h"
#include "core/map/vector/wide_lanes.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <QLineF>
#include <QPainterPathStroker>
#include <QRgba64>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <type_traits>

// For the step every cell of every edge takes, which compilers otherwise
// leave out of line.
#if defined(__GNUC__)
#define TOVRAN_ALWAYS_INLINE __attribute__((always_inline)) inline
#elif defined(_MSC_VER)
#define TOVRAN_ALWAYS_INLINE __forceinline
#else
#define TOVRAN_ALWAYS_INLINE inline
#endif
// The same for a lambda, where the attribute follows the parameters: a
// dash's two ends are outlined by one, thousands of times a line.
#if defined(__GNUC__)
#define TOVRAN_LAMBDA_INLINE __attribute__((always_inline))
#else
#define TOVRAN_LAMBDA_INLINE
#endif
// A thread's own scratch reached as an offset from the thread's block rather
// than through a call into the loader each time: the library is linked by
// the programs that use it, never opened later, so its thread storage is
// laid out when they start.
#if defined(__GNUC__) && defined(__ELF__)
#define TOVRAN_THREAD_LOCAL thread_local __attribute__((tls_model("initial-exec")))
#else
#define TOVRAN_THREAD_LOCAL thread_local
#endif

// For the steps an outline takes at every corner of a line: in a unit this
// large the compiler stops inlining early, and leaves even laying a point
// in a ring out of line.
#if defined(__GNUC__)
#define TOVRAN_INLINE_CALLS __attribute__((flatten))
#else
#define TOVRAN_INLINE_CALLS
#endif

// For the walks along a shape's edges: the compiler would pair a cell's two
// sums in a vector register, three instructions more at every cell kept than
// adding each where it lies.
#if defined(__GNUC__) && !defined(__clang__)
#define TOVRAN_CELLS_ONE_BY_ONE __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define TOVRAN_CELLS_ONE_BY_ONE
#endif

namespace tovran {

// A pixel's share of the edges crossing it: how far they climb within it
// (cover) and the area they leave to their right, in the engine's units.
struct CoverageCell {
    std::int32_t cover = 0;
    std::int32_t area = 0;
};

// A cell of a tall shape, kept in its band until the shape is laid on: its
// place in the clip's cells (row times the stride, plus its place in the
// row), and what it gathered. A band's rows are whole words of marks wide,
// so the place names its mark too.
struct KeptCell {
    std::uint32_t at;
    std::int32_t cover;
    std::int32_t area;
};

// A band's kept cells, from `start` up to `end`, with room up to `limit`.
// Its room is kept from shape to shape, never cleared: what lies past `end`
// is never read.
struct KeptBand {
    KeptCell *end = nullptr;
    KeptCell *limit = nullptr;
    std::unique_ptr<KeptCell[]> start;
};

namespace {

#if defined(__SSE2__) || defined(_M_X64)
// scaledPixel for eight channels in sixteen-bit lanes.
inline __m128i scaledChannels(__m128i channels, __m128i alphas) {
    __m128i t = _mm_mullo_epi16(channels, alphas);
    t = _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(t, 8);
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// The same for sixteen channels, each 128-bit half as one.
// `half` holds 0x80 in each lane.
__attribute__((target("avx2"))) inline __m256i scaledChannelsWide(__m256i channels, __m256i alphas, __m256i half) {
    __m256i t = _mm256_mullo_epi16(channels, alphas);
    t = _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), half);
    return _mm256_srli_epi16(t, 8);
}
__attribute__((target("avx2"))) inline __m256i scaledChannelsWide(__m256i channels, __m256i alphas) {
    return scaledChannelsWide(channels, alphas, _mm256_set1_epi16(0x80));
}

// Eight pixels under a premultiplied colour whose alpha leaves `keep` of them.
// `zero` and `half` are given, so that a caller can keep them in registers.
__attribute__((target("avx2"))) inline __m256i blendedWide(__m256i pixels, __m256i colors, __m256i keep, __m256i zero,
                                                          __m256i half) {
    const __m256i kept = _mm256_packus_epi16(scaledChannelsWide(_mm256_unpacklo_epi8(pixels, zero), keep, half),
                                             scaledChannelsWide(_mm256_unpackhi_epi8(pixels, zero), keep, half));
    return _mm256_add_epi8(colors, kept);
}

// blendSolidRow eight pixels at a time, where the processor has 256-bit
// integer lanes: a run of eight pixels or more, whole. Returns how many
// pixels it laid on, none of a shorter run.
//
// A run's last pixels are the eight that end it, read before any is laid
// on: those laid twice take the same blend of the same pixels. Reusing the
// blend of eight pixels for the next eight where they are the same saves
// instructions over a terrain tile's fills, but the test for it goes either
// way often enough that its draws took longer.
__attribute__((target("avx2"))) int blendSolidWide(QRgb *out, int count, QRgb color) {
    if (count < 8) return 0;
    const __m256i keep = _mm256_set1_epi16(short(255 - qAlpha(color)));
    const __m256i colors = _mm256_set1_epi32(int(color));
    // Made once: the compiler would make them again for a run's last steps.
    __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(0x80);
    asm("" : "+x"(zero), "+x"(half));
    __m256i *const last = reinterpret_cast<__m256i *>(out + count - 8);
    const __m256i lastPixels = _mm256_loadu_si256(last);
    // Sixteen pixels a step: a terrain tile's shades lay runs of a hundred
    // pixels and more, where the loop's own count and test were a seventh
    // of the work.
    __m256i *target = reinterpret_cast<__m256i *>(out);
    __m256i *const pairsEnd = target + (count / 16) * 2;
    for (; target != pairsEnd; target += 2) {
        __m256i first = _mm256_loadu_si256(target), second = _mm256_loadu_si256(target + 1);
        // Held in registers: the compiler would read each eight twice, once
        // for each half it widens.
        asm("" : "+x"(first), "+x"(second));
        _mm256_storeu_si256(target, blendedWide(first, colors, keep, zero, half));
        _mm256_storeu_si256(target + 1, blendedWide(second, colors, keep, zero, half));
    }
    if (count & 8) _mm256_storeu_si256(target, blendedWide(_mm256_loadu_si256(target), colors, keep, zero, half));
    if (count % 8 != 0) _mm256_storeu_si256(last, blendedWide(lastPixels, colors, keep, zero, half));
    return count;
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// blendSolidRow for fewer than eight pixels, in one masked step.
__attribute__((target("avx2"))) void blendFewWide(QRgb *out, int count, QRgb color) {
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keep = _mm256_set1_epi16(short(255 - qAlpha(color)));
    int *target = reinterpret_cast<int *>(out);
    const __m256i pixels = _mm256_maskload_epi32(target, mask);
    const __m256i kept = _mm256_packus_epi16(scaledChannelsWide(_mm256_unpacklo_epi8(pixels, zero), keep),
                                             scaledChannelsWide(_mm256_unpackhi_epi8(pixels, zero), keep));
    _mm256_maskstore_epi32(target, mask, _mm256_add_epi8(_mm256_set1_epi32(int(color)), kept));
}
#endif

// blendSolidRow where the processor has no 256-bit lanes. Apart, so that
// the wide path saves no registers for it.
[[gnu::noinline]] void blendSolidNarrow(QRgb *out, int count, QRgb color) {
    int x = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(short(255 - qAlpha(color)));
    const __m128i colors = _mm_set1_epi32(int(color));
    for (; x + 4 <= count; x += 4) {
        __m128i *target = reinterpret_cast<__m128i *>(out + x);
        const __m128i pixels = _mm_loadu_si128(target);
        const __m128i kept = _mm_packus_epi16(scaledChannels(_mm_unpacklo_epi8(pixels, zero), keep),
                                              scaledChannels(_mm_unpackhi_epi8(pixels, zero), keep));
        _mm_storeu_si128(target, _mm_add_epi8(colors, kept));
    }
#endif
    for (; x < count; ++x) out[x] = overPixel(color, out[x]);
}

#if defined(__GNUC__) && defined(__x86_64__)
// hasWideLanes, asked once as the library loads: blendSolidRow is called for
// each long run, and the guarded question made it save and restore five
// registers at every call, for the sake of the first. A run laid before this
// is set takes the narrow path, which lays the same pixels.
const bool solidRunsWide = hasWideLanes();
#endif

// For a function whose body its callers are not to be told of (GCC's
// noipa), so that they choose their registers around its call as for any.
#if defined(__GNUC__) && !defined(__clang__)
#define TOVRAN_OPAQUE __attribute__((noipa))
#else
#define TOVRAN_OPAQUE
#endif

// Lays a premultiplied colour onto a run of pixels, as the raster engine's
// source-over of a solid colour does: a pixel covered by `c` takes the
// colour scaled by c, so a run of one coverage is a run of that colour. Out
// of line: the runs it takes are long, and inline it would cost its callers'
// shorter runs registers. Opaque: the sweep that calls it chose its
// registers by what the body uses, and lost more than the call saved when
// the body became this small.
[[gnu::noinline]] TOVRAN_OPAQUE void blendSolidRow(QRgb *out, int count, QRgb color) {
#if defined(__GNUC__) && defined(__x86_64__)
    if (solidRunsWide) {
        if (count >= 8) blendSolidWide(out, count, color);
        else if (count > 1) blendFewWide(out, count, color);
        else if (count == 1) out[0] = overPixel(color, out[0]);
        return;
    }
#endif
    blendSolidNarrow(out, count, color);
}

// The raster engine's edges: device pixels in 26.6 fixed point, rounded to
// nearest, and its cells in 24.8.
constexpr int kPixelBits = 8;
constexpr std::int64_t kOnePixel = 1 << kPixelBits;
constexpr double kCoordinateLimit = CoverageRasterizer::kFarthest;

// Where lanes are missing: the lanes do the same, operation for operation.
[[maybe_unused]] std::int64_t toFixed(double v) { return std::int64_t(qRound64(v * 64)) << (kPixelBits - 6); }
std::int64_t truncated(std::int64_t v) { return v >> kPixelBits; }
std::int64_t subpixels(std::int64_t v) { return v << kPixelBits; }

// Reciprocals of 1 to kMostReciprocal, rounded up from 2^32: for n below
// 2^21, n times the reciprocal of d, shifted down 32 bits, is n / d rounded
// down. (The reciprocal m is (2^32 + e) / d with e < d, so the product
// exceeds n / d by n e / (d 2^32), less than 1 / d while n e < 2^32, and n /
// d's fraction is at most (d - 1) / d.) A division costs tens of cycles, a
// multiplication three.
constexpr std::int64_t kMostReciprocal = 4 * kOnePixel;
constexpr auto kReciprocals = [] {
    std::array<std::uint64_t, kMostReciprocal + 1> r{};
    for (std::uint64_t d = 1; d <= std::uint64_t(kMostReciprocal); ++d) r[d] = ((std::uint64_t(1) << 32) + d - 1) / d;
    return r;
}();

// Quotient rounded down and the remainder that goes with it (0 to d - 1).
// Every edge takes a few of these. Edges a few pixels long, most of a
// tile's and all of a dash's, divide by a multiplication (kReciprocals).
// Otherwise a division of 64 bits keeps
// many x86 processors (Intel's before Ice Lake) waiting 40 to 90 cycles, one
// of 32 bits about 26; the compiler picks by type alone, so operands that
// fit, as those of any edge within a tile do, are divided in 32 bits. The
// quotient and remainder are the same every way.
struct Division {
    std::int64_t quotient, remainder;
};
TOVRAN_ALWAYS_INLINE Division floorDivided(std::int64_t p, std::int64_t d) {
    Division out;
    constexpr std::int64_t kMostDividend = (std::int64_t(1) << 21) - kMostReciprocal;
    if (std::uint64_t(d) - 1 < std::uint64_t(kMostReciprocal) && std::uint64_t(p + kMostDividend) < std::uint64_t(2 * kMostDividend)) [[likely]] {
        const std::uint64_t m = kReciprocals[size_t(d)];
        // Below zero, rounding down rounds away from zero.
        const std::int64_t quotient = p >= 0 ? std::int64_t((std::uint64_t(p) * m) >> 32)
                                             : -std::int64_t((std::uint64_t(d - 1 - p) * m) >> 32);
        return {quotient, p - quotient * d};
    }
    if (std::uint64_t(p) + 0x80000000u <= 0xffffffffu && std::uint64_t(d) - 1 < 0x7fffffffu) {
        const std::int32_t p32 = std::int32_t(p), d32 = std::int32_t(d);
        out = {p32 / d32, p32 % d32};
    } else {
        out = {p / d, p % d};
    }
    if (out.remainder < 0) {
        --out.quotient;
        out.remainder += d;
    }
    return out;
}

// Whole steps of `whole / divisor` along an edge, the remainders carried
// from one to the next as the engine carries them (`carried` starts from the
// remainder of the first, partial, step).
struct EvenSteps {
    std::int64_t lift, rem, carried, divisor;
    TOVRAN_ALWAYS_INLINE EvenSteps(std::int64_t whole, std::int64_t divisor, std::int64_t firstRemainder)
        : divisor(divisor) {
        const Division d = floorDivided(whole, divisor);
        lift = d.quotient;
        rem = d.remainder;
        carried = firstRemainder - divisor;
    }
    TOVRAN_ALWAYS_INLINE std::int64_t next() {
        std::int64_t step = lift;
        carried += rem;
        if (carried >= 0) {
            carried -= divisor;
            ++step;
        }
        return step;
    }
};

// The cubic's weights at the steps i / n, 0 < i < n, for every n up to
// kMostEvenPieces, each twice over to weigh x and y at once: worked out by the
// compiler, in the same double arithmetic, rather than at every round end.
constexpr int kMostEvenPieces = 64;
struct alignas(16) EvenPieceWeights {
    double a[2], b[2], c[2], d[2];
};
struct EvenPieceTable {
    std::array<EvenPieceWeights, kMostEvenPieces * (kMostEvenPieces - 1) / 2> all{};
    std::array<int, kMostEvenPieces + 1> starts{};
    constexpr EvenPieceTable() {
        int at = 0;
        for (int n = 1; n <= kMostEvenPieces; ++n) {
            starts[size_t(n)] = at;
            for (int i = 1; i < n; ++i) {
                const double t = double(i) / n, u = 1 - t;
                const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                all[size_t(at++)] = {{a, a}, {b, b}, {c, c}, {d, d}};
            }
        }
    }
    constexpr const EvenPieceWeights *at(int pieces) const { return all.data() + starts[size_t(pieces)]; }
};
constexpr EvenPieceTable kEvenPieceWeights{};

// The cubic p1..p4 in pieces of equal parameter steps, as few as keep each
// piece within `deviation` of it. A piece over a step h strays from its curve
// by at most h^2 / 8 times the largest second derivative, which for a cubic
// is six times its control polygon's larger second difference D: n pieces do
// when n^4 >= (6 |D| / (8 deviation))^2.
struct EvenPieces {
    // Out of line, so that the ends and joins that may call it stay small
    // enough to take the line's steps inline.
    [[gnu::noinline]] static void into(RingPoints &out, const QPointF &p1, const QPointF &p2,
                                       const QPointF &p3, const QPointF &p4, double deviation) {
#if defined(__SSE2__) || defined(_M_X64)
        into(out, _mm_loadu_pd(reinterpret_cast<const double *>(&p1)),
             _mm_loadu_pd(reinterpret_cast<const double *>(&p2)), _mm_loadu_pd(reinterpret_cast<const double *>(&p3)),
             _mm_loadu_pd(reinterpret_cast<const double *>(&p4)), deviation);
#else
        const QPointF d1 = p1 - 2 * p2 + p3, d2 = p2 - 2 * p3 + p4;
        const int pieces = piecesFor(std::max(QPointF::dotProduct(d1, d1), QPointF::dotProduct(d2, d2)), deviation);
        for (const EvenPieceWeights *w = kEvenPieceWeights.at(pieces), *end = w + (pieces - 1); w != end; ++w)
            out.emplace_back(w->a[0] * p1.x() + w->b[0] * p2.x() + w->c[0] * p3.x() + w->d[0] * p4.x(),
                             w->a[0] * p1.y() + w->b[0] * p2.y() + w->c[0] * p3.y() + w->d[0] * p4.y());
        out.push_back(p4);
#endif
    }

#if defined(__SSE2__) || defined(_M_X64)
    // The same with the corners as (x, y) pairs: x and y take the same
    // arithmetic in the same order, side by side. Curves are cut into a few
    // pieces at a time by the hundred thousand, so what is done once a
    // curve counts as much as what is done at each piece.
    TOVRAN_ALWAYS_INLINE static void into(RingPoints &out, __m128d q1, __m128d q2, __m128d q3, __m128d q4,
                                          double deviation) {
        const __m128d two = _mm_set1_pd(2);
        const __m128d d1 = _mm_add_pd(_mm_sub_pd(q1, _mm_mul_pd(two, q2)), q3),
                      d2 = _mm_add_pd(_mm_sub_pd(q2, _mm_mul_pd(two, q3)), q4);
        const __m128d s1 = _mm_mul_pd(d1, d1), s2 = _mm_mul_pd(d2, d2);
        const double dot1 = _mm_cvtsd_f64(s1) + _mm_cvtsd_f64(_mm_unpackhi_pd(s1, s1)),
                     dot2 = _mm_cvtsd_f64(s2) + _mm_cvtsd_f64(_mm_unpackhi_pd(s2, s2));
        const int pieces = piecesFor(std::max(dot1, dot2), deviation);
        double *laid = reinterpret_cast<double *>(out.room(size_t(pieces)));
        for (const EvenPieceWeights *w = kEvenPieceWeights.at(pieces), *end = w + (pieces - 1); w != end; ++w) {
            const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_load_pd(w->a), q1),
                                                                 _mm_mul_pd(_mm_load_pd(w->b), q2)),
                                                      _mm_mul_pd(_mm_load_pd(w->c), q3)),
                                           _mm_mul_pd(_mm_load_pd(w->d), q4));
            _mm_storeu_pd(laid, sum);
            laid += 2;
        }
        _mm_storeu_pd(laid, q4);
        out.laid(reinterpret_cast<QPointF *>(laid + 2));
    }
#endif

private:
    // The fewest pieces, up to kMostEvenPieces, whose fourth power reaches what
    // a curve of this `bend` needs.
    TOVRAN_ALWAYS_INLINE static int piecesFor(double bend, double deviation) {
        const double needed = bend * 9 / (16 * deviation * deviation);
        // Round ends mostly take a few pieces: those are told apart at once.
        if (!(needed > 1)) return 1;
        if (needed <= 16) return 2;
        if (needed <= 81) return 3;
        if (needed <= 256) return 4;
        return manyPiecesFor(needed);
    }
    static int manyPiecesFor(double needed) {
        constexpr double most = double(kMostEvenPieces) * kMostEvenPieces * kMostEvenPieces * kMostEvenPieces;
        if (!(needed <= most)) return kMostEvenPieces;
        int pieces = std::clamp(int(std::sqrt(std::sqrt(needed))), 5, kMostEvenPieces);
        while (pieces > 5 && double(pieces - 1) * (pieces - 1) * (pieces - 1) * (pieces - 1) >= needed) --pieces;
        while (pieces < kMostEvenPieces && double(pieces) * pieces * pieces * pieces < needed) ++pieces;
        return pieces;
    }
};

// A cubic curve flattened into lines as the raster engine flattens a path's
// curves, to within `threshold`. The engine measures a piece shorter than a
// unit as if a unit long, and so cuts short curves far finer than it needs;
// with `shortDeviation` above zero such a piece is instead cut into even
// pieces that stray at most that far from it.
struct Cubic {
    double x1, y1, x2, y2, x3, y3, x4, y4;
    void flattenInto(RingPoints &out, double threshold, double shortDeviation = 0) const;
};

#if defined(__SSE2__) || defined(_M_X64)
// The curve's corners as (x, y) pairs: x and y are split with the same
// arithmetic, so each step works on both at once.
struct CubicPoints {
    __m128d p1, p2, p3, p4;
};
static_assert(sizeof(QPointF) == 2 * sizeof(double), "a point is stored as an (x, y) pair of doubles");

// Built twice: the processors with 256-bit lanes take the same arithmetic in
// their three-operand encoding, which keeps the corners a curve is cut from
// without copying them before every step.
TOVRAN_ALWAYS_INLINE void flattenCubic(const Cubic &cubic, RingPoints &out, double threshold, double shortDeviation) {
    const __m128d half = _mm_set1_pd(.5);
    const auto mid = [half](__m128d a, __m128d b) { return _mm_mul_pd(_mm_add_pd(a, b), half); };
    const __m128d noSign = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    // The curve being looked at stays in registers; the second halves wait.
    CubicPoints waiting[9];
    int waitingLevels[9];
    int count = 0;
    CubicPoints b{_mm_set_pd(cubic.y1, cubic.x1), _mm_set_pd(cubic.y2, cubic.x2), _mm_set_pd(cubic.y3, cubic.x3),
                  _mm_set_pd(cubic.y4, cubic.x4)};
    int level = 9;
    for (;;) {
        const __m128d d41 = _mm_sub_pd(b.p4, b.p1);  // (x4 - x1, y4 - y1)
        const __m128d d12 = _mm_sub_pd(b.p1, b.p2), d13 = _mm_sub_pd(b.p1, b.p3);
        const __m128d size = _mm_and_pd(d41, noSign);
        double length = _mm_cvtsd_f64(size) + _mm_cvtsd_f64(_mm_unpackhi_pd(size, size));
        double distance;
        if (length > 1.) {
            // (x4x1 * (y1 - y2), y4y1 * (x1 - x2)), the same for the third corner.
            const __m128d c2 = _mm_mul_pd(d41, _mm_shuffle_pd(d12, d12, 1));
            const __m128d c3 = _mm_mul_pd(d41, _mm_shuffle_pd(d13, d13, 1));
            const __m128d cross = _mm_and_pd(_mm_sub_pd(_mm_unpacklo_pd(c2, c3), _mm_unpackhi_pd(c2, c3)), noSign);
            distance = _mm_cvtsd_f64(cross) + _mm_cvtsd_f64(_mm_unpackhi_pd(cross, cross));
        } else if (shortDeviation > 0) {
            EvenPieces::into(out, b.p1, b.p2, b.p3, b.p4, shortDeviation);
            if (count == 0) return;
            --count;
            b = waiting[count];
            level = waitingLevels[count];
            continue;
        } else {
            const __m128d a2 = _mm_and_pd(d12, noSign), a3 = _mm_and_pd(d13, noSign);
            distance = _mm_cvtsd_f64(a2) + _mm_cvtsd_f64(_mm_unpackhi_pd(a2, a2)) + _mm_cvtsd_f64(a3) +
                       _mm_cvtsd_f64(_mm_unpackhi_pd(a3, a3));
            length = 1.;
        }
        if (distance < threshold * length || level == 0) {
            QPointF &point = out.emplace_back();
            _mm_storeu_pd(reinterpret_cast<double *>(&point), b.p4);
            if (count == 0) return;
            --count;
            b = waiting[count];
            level = waitingLevels[count];
        } else {
            // The halves; the second waits, the first is looked at next.
            const __m128d c = mid(b.p2, b.p3);
            CubicPoints &second = waiting[count];
            second.p4 = b.p4;
            second.p3 = mid(b.p3, b.p4);
            second.p2 = mid(second.p3, c);
            b.p2 = mid(b.p1, b.p2);
            b.p3 = mid(b.p2, c);
            b.p4 = second.p1 = mid(b.p3, second.p2);
            waitingLevels[count++] = --level;
        }
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) void flattenCubicWide(const Cubic &cubic, RingPoints &out, double threshold,
                                                      double shortDeviation) {
    flattenCubic(cubic, out, threshold, shortDeviation);
}
#endif

void Cubic::flattenInto(RingPoints &out, double threshold, double shortDeviation) const {
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasWideLanes()) {
        flattenCubicWide(*this, out, threshold, shortDeviation);
        return;
    }
#endif
    flattenCubic(*this, out, threshold, shortDeviation);
}
#else
// One coordinate of a curve's halves: the first half's second and third
// corners, the middle they share, and the second half's second and third.
struct HalvedAxis {
    double first2, first3, middle, second2, second3;
};
HalvedAxis halved(double a1, double a2, double a3, double a4) {
    const double c = (a2 + a3) * .5;
    HalvedAxis h;
    h.first2 = (a1 + a2) * .5;
    h.second3 = (a3 + a4) * .5;
    h.first3 = (h.first2 + c) * .5;
    h.second2 = (h.second3 + c) * .5;
    h.middle = (h.first3 + h.second2) * .5;
    return h;
}

void split(const Cubic &whole, Cubic *first, Cubic *second) {
    const HalvedAxis x = halved(whole.x1, whole.x2, whole.x3, whole.x4);
    const HalvedAxis y = halved(whole.y1, whole.y2, whole.y3, whole.y4);
    *first = {whole.x1, whole.y1, x.first2, y.first2, x.first3, y.first3, x.middle, y.middle};
    *second = {x.middle, y.middle, x.second2, y.second2, x.second3, y.second3, whole.x4, whole.y4};
}

void Cubic::flattenInto(RingPoints &out, double threshold, double shortDeviation) const {
    Cubic waiting[9];
    int waitingLevels[9];
    int count = 0;
    Cubic b = *this;
    int level = 9;
    for (;;) {
        const double y4y1 = b.y4 - b.y1, x4x1 = b.x4 - b.x1;
        double length = std::abs(x4x1) + std::abs(y4y1);
        double distance;
        if (length > 1.) {
            distance = std::abs(x4x1 * (b.y1 - b.y2) - y4y1 * (b.x1 - b.x2)) +
                       std::abs(x4x1 * (b.y1 - b.y3) - y4y1 * (b.x1 - b.x3));
        } else if (shortDeviation > 0) {
            EvenPieces::into(out, {b.x1, b.y1}, {b.x2, b.y2}, {b.x3, b.y3}, {b.x4, b.y4}, shortDeviation);
            if (count == 0) return;
            --count;
            b = waiting[count];
            level = waitingLevels[count];
            continue;
        } else {
            distance = std::abs(b.x1 - b.x2) + std::abs(b.y1 - b.y2) + std::abs(b.x1 - b.x3) + std::abs(b.y1 - b.y3);
            length = 1.;
        }
        if (distance < threshold * length || level == 0) {
            out.emplace_back(b.x4, b.y4);
            if (count == 0) return;
            --count;
            b = waiting[count];
            level = waitingLevels[count];
        } else {
            Cubic first;
            split(b, &first, &waiting[count]);
            waitingLevels[count++] = --level;
            b = first;
        }
    }
}
#endif

// How far inside the clip a point must be for the walk to skip its tests:
// more than the rounding to the engine's 1/64 pixel.
constexpr double kInsideMargin = 1.0 / 32;
// A shape of fewer edges than this keeps every sum of its cells, and every
// pixel's cover less its area, within 32 bits: an edge adds at most a pixel's
// height of cover to a row and 2 * 256 * 256 of area to a cell, so such sums
// stay under 2^18 an edge. Its cells can be laid on in 32-bit lanes.
constexpr qsizetype kMostEdgesInLanes = 8192;
// A larger shape, a layer's thousands of buildings, has few edges in most of
// its rows: eight cells whose running covers all lie within this either way
// are laid on in lanes alike. Their running covers are exact: the cover
// carried in is one cell's or such a step's, within 32 bits, so each cell's
// cover is the difference of two running ones, and no sum wraps. A running
// cover times two pixels then takes 30 bits; less an area (any 32-bit one),
// it wraps at most once, and only where the coverage is full either way, or
// for the odd-even rule folds to the same.
constexpr int kMostCoverInLanes = 1 << 21;
// A shape's cells are summed where the processor's nearer caches hold them:
// a shape whose grid would be larger than this is gathered band by band.
// Banding keeps every cell aside and lays it into the grid later, a second
// pass that costs about what walking to the cell did, so a grid of half a
// laptop's second-level cache (512 KB a core and up) still gains by
// gathering at once; twice that gains a few instructions more and loses
// about as much in misses beside a ratio-2 tile's image. A band's grid is
// smaller: its kept cells stream through the cache beside it.
constexpr size_t kGridBytes = 256 * 1024;
constexpr size_t kBandBytes = 128 * 1024;

// Each thread's cells, kept zeroed between shapes.
struct CellStore {
    std::vector<CoverageCell> cells;
    std::vector<std::uint64_t> marks;  // a bit for each cell with anything in it
    std::vector<KeptBand> bands;
    // Each row's band, one table for each height of band (a power of two),
    // kept while the bands stay where they are: large shapes of every size
    // come one after another, and a table made for a taller clip serves a
    // shorter one.
    struct RowBands {
        std::vector<KeptBand *> rows;
        const KeptBand *bands = nullptr;
    };
    std::array<RowBands, 31> bandOfRow;
};

// Twice the room, the kept cells moved over.
[[gnu::noinline]] void growBand(KeptBand &band) {
    const size_t kept = size_t(band.end - band.start.get()), room = size_t(band.limit - band.start.get());
    const size_t grown = std::max<size_t>(room * 2, 4096);
    std::unique_ptr<KeptCell[]> start = std::make_unique_for_overwrite<KeptCell[]>(grown);
    if (kept > 0) std::memcpy(start.get(), band.start.get(), kept * sizeof(KeptCell));
    band.start = std::move(start);
    band.end = band.start.get() + kept;
    band.limit = band.start.get() + grown;
}

// A cell kept in its band: its room is checked, never cleared or filled in advance.
TOVRAN_ALWAYS_INLINE void keepInBand(KeptBand &band, std::uint32_t at, std::int64_t cover, std::int64_t area) {
    if (band.end == band.limit) [[unlikely]]
        growBand(band);
    *band.end++ = {at, std::int32_t(cover), std::int32_t(area)};
}

CellStore &cellStore() {
    TOVRAN_THREAD_LOCAL CellStore s;
    return s;
}

// What an edge gathered in cell `index` of a row, given by the row's first
// cell and first word of marks, added to the cell and marked.
TOVRAN_ALWAYS_INLINE void addToCell(CoverageCell *cells, std::uint64_t *marks, size_t index, std::int64_t cover,
                                    std::int64_t area) {
    CoverageCell &cell = cells[index];
    // Sums wrap as the engine's 32-bit ones do.
    cell.area = std::int32_t(std::uint32_t(cell.area) + std::uint32_t(area));
    cell.cover = std::int32_t(std::uint32_t(cell.cover) + std::uint32_t(cover));
    marks[index >> 6] |= std::uint64_t(1) << (index & 63);
}

// What an edge gathered in a cell, added to the grid's cell and marked.
TOVRAN_ALWAYS_INLINE void addToGrid(const EdgeWalk &w, int row, int index, std::int64_t cover, std::int64_t area) {
    addToCell(w.cells + size_t(row) * size_t(w.stride), w.marks + size_t(row) * size_t(w.wordsPerRow), size_t(index),
              cover, area);
}

// The rows an edge reaches, from `low` to `high`, noted as rows with anything in them.
template <bool inside> TOVRAN_ALWAYS_INLINE void touchRows(EdgeWalk &w, std::int64_t low, std::int64_t high) {
    if constexpr (inside) {
        w.firstRow = std::min(w.firstRow, int(low));
        w.lastRow = std::max(w.lastRow, int(high));
        return;
    }
    if (low >= w.height || high < 0) return;
    w.firstRow = std::min(w.firstRow, int(std::max<std::int64_t>(low, 0)));
    w.lastRow = std::max(w.lastRow, int(std::min<std::int64_t>(high, w.height - 1)));
}

// The walk along a shape's edges, cell by cell, as the engine walks them. It
// runs on a copy of the rasterizer's walk in locals (see addPoints). A walk
// `inside` the clip has every cell in it, so it tests none.

// Where a walk's cells go: into the whole grid, or into bands (see
// EdgeWalk::bands), or either as the walk finds. A walk inside the clip is
// compiled for each, so it tests none of its cells for it.
enum class Grid { either, whole, banded };
template <Grid grid> TOVRAN_ALWAYS_INLINE bool wholeGrid(const EdgeWalk &w) {
    if constexpr (grid == Grid::either) return !w.bands;
    return grid == Grid::whole;
}

// A share of a cell of the clip kept: in the grid, or in its band, to be
// summed into the grid when the band is laid on.
template <Grid grid = Grid::either>
TOVRAN_ALWAYS_INLINE void keepShare(const EdgeWalk &w, int row, int index, std::int64_t cover, std::int64_t area) {
    if (!wholeGrid<grid>(w)) {
        keepInBand(*w.bandOfRow[row], std::uint32_t(row) * std::uint32_t(w.stride) + std::uint32_t(index), cover, area);
        return;
    }
    addToGrid(w, row, index, cover, area);
}

// What was gathered for the cell the walk leaves is kept.
template <bool inside = false, Grid grid = Grid::either> TOVRAN_ALWAYS_INLINE void keepCell(EdgeWalk &w) {
    if ((inside || w.valid) && (w.area | w.cover)) keepShare<grid>(w, int(w.ey), int(w.ex + 1), w.cover, w.area);
    w.area = w.cover = 0;
}

// The cell an edge is in: what was gathered for the last one is kept. Cells
// left of the clip share one place that carries their cover; those right of
// it and above or below add nothing.
//
// A ring wholly inside the clip, walked into one grid or into bands, does
// not carry its cell: at the end of every edge it is the cell of the edge's
// end, and within an edge the walk knows which cell it leaves (`fromX`,
// `fromY`). Two fewer values live across the walk spill fewer to the stack.
template <bool inside, Grid grid> constexpr bool cellImplied = inside && grid != Grid::either;

template <bool inside, Grid grid = Grid::either>
TOVRAN_ALWAYS_INLINE void setCell(EdgeWalk &w, std::int64_t ex, std::int64_t ey, std::int64_t fromX, std::int64_t fromY) {
    if constexpr (cellImplied<inside, grid>) {
        if (ex == fromX && ey == fromY) return;
        // The cell's place is worked out at full width: narrowed, it would
        // be widened again for each address.
        if constexpr (grid == Grid::whole) {
            if (w.area | w.cover)
                addToCell(w.cells + size_t(fromY) * size_t(w.stride), w.marks + size_t(fromY) * size_t(w.wordsPerRow),
                          size_t(fromX + 1), w.cover, w.area);
        } else if (w.area | w.cover) {
            keepInBand(*w.bandOfRow[size_t(fromY)], std::uint32_t(fromY) * std::uint32_t(w.stride) + std::uint32_t(fromX + 1),
                       w.cover, w.area);
        }
        w.area = w.cover = 0;
        return;
    }
    if constexpr (!inside)
        if (ex < 0) ex = -1;
    if (ex == w.ex && ey == w.ey) return;
    keepCell<inside, grid>(w);
    w.ex = ex;
    w.ey = ey;
    if constexpr (!inside) w.valid = ey >= 0 && ey < w.height && ex < w.width;
}

// The row a walk starts in is noted here, as every edge leaving a cell
// notes the rows it reaches: an edge within the walk's cell need not.
// `rowsNoted`: the walk's rows were noted before it set out.
template <bool inside, bool rowsNoted = false, Grid grid = Grid::either> TOVRAN_ALWAYS_INLINE void moveTo(EdgeWalk &w, std::int64_t x, std::int64_t y) {
    const std::int64_t ey = truncated(y);
    if (!rowsNoted && (inside || (ey >= 0 && ey < w.height))) {
        w.firstRow = std::min(w.firstRow, int(ey));
        w.lastRow = std::max(w.lastRow, int(ey));
    }
    // A walk with its cell implied starts with nothing gathered.
    if constexpr (!cellImplied<inside, grid>) setCell<inside, grid>(w, truncated(x), ey, w.ex, w.ey);
    w.x = x;
    w.y = y;
}

template <Grid grid> struct SteepRow;

// One row's part of an edge, cell by cell.
template <bool inside, Grid grid = Grid::either>
TOVRAN_ALWAYS_INLINE void scanline(EdgeWalk &w, std::int64_t ey, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    std::int64_t dx = x2 - x1;
    std::int64_t ex1 = truncated(x1);
    const std::int64_t ex2 = truncated(x2);
    const std::int64_t fx1 = x1 & (kOnePixel - 1), fx2 = x2 & (kOnePixel - 1);
    if (y1 == y2) {
        setCell<inside, grid>(w, ex2, ey, ex1, ey);
        return;
    }
    if (ex1 == ex2) {
        const std::int64_t delta = y2 - y1;
        w.area += (fx1 + fx2) * delta;
        w.cover += delta;
        return;
    }
    std::int64_t p = (kOnePixel - fx1) * (y2 - y1), first = kOnePixel, incr = 1;
    if (dx < 0) {
        p = fx1 * (y2 - y1);
        first = 0;
        incr = -1;
        dx = -dx;
    }
    auto [delta, mod] = floorDivided(p, dx);
    w.area += (fx1 + first) * delta;
    w.cover += delta;
    ex1 += incr;
    setCell<inside, grid>(w, ex1, ey, ex1 - incr, ey);
    y1 += delta;
    if (ex1 != ex2) {
        EvenSteps steps(kOnePixel * (y2 - y1 + delta), dx, mod);
        if (inside) {
            // Each cell between the ends takes one step of the edge and no
            // more: it is kept straight away, the walk's cell stays empty.
            const int step = int(incr);
            int index = int(ex1) + 1;
            std::int64_t left = incr > 0 ? ex2 - ex1 : ex1 - ex2;
            if (wholeGrid<grid>(w)) {
                // The cell's mark is stepped with it, as a steep edge's rows step
                // theirs. Their cursor is defined further on: it is named through
                // `grid` to be looked up where the walk is compiled.
                SteepRow<grid == Grid::banded ? Grid::banded : Grid::whole> to(w, ey, ex1);
                if (step > 0)
                    for (; left > 0; --left) {
                        delta = steps.next();
                        if (delta != 0) to.keep(w, delta, kOnePixel * delta);
                        y1 += delta;
                        to.template across<true>();
                    }
                else
                    for (; left > 0; --left) {
                        delta = steps.next();
                        if (delta != 0) to.keep(w, delta, kOnePixel * delta);
                        y1 += delta;
                        to.template across<false>();
                    }
                to.finish();
            } else {
                KeptBand &band = w.bands[ey >> w.bandShift];
                std::uint32_t at = std::uint32_t(ey) * std::uint32_t(w.stride) + std::uint32_t(index);
                for (; left > 0; --left) {
                    delta = steps.next();
                    if (delta != 0) keepInBand(band, at, delta, kOnePixel * delta);
                    y1 += delta;
                    at += std::uint32_t(step);
                }
            }
            if constexpr (!cellImplied<inside, grid>) w.ex = ex2;
        } else {
            while (ex1 != ex2) {
                delta = steps.next();
                w.area += kOnePixel * delta;
                w.cover += delta;
                y1 += delta;
                ex1 += incr;
                setCell<inside, grid>(w, ex1, ey, ex1 - incr, ey);
            }
        }
    }
    delta = y2 - y1;
    w.area += (fx2 + kOnePixel - first) * delta;
    w.cover += delta;
}

// Where a steep edge's rows keep their shares: the cell of the edge's column
// in the whole grid's row, with its mark's word and bit, or its place in the
// row's band. It is stepped from row to row, and across to the next column
// where the edge crosses into it, so a row that stays in its column indexes
// nothing.
template <Grid grid> struct SteepRow;
template <> struct SteepRow<Grid::whole> {
    std::ptrdiff_t cellStep, markStep;
    CoverageCell *cell;
    std::uint64_t *mark;
    std::uint64_t bit;
    TOVRAN_ALWAYS_INLINE SteepRow(const EdgeWalk &w, std::int64_t ey, std::int64_t ex)
        : cellStep(w.stride), markStep(w.wordsPerRow),
          cell(w.cells + std::ptrdiff_t(ey) * cellStep + std::ptrdiff_t(ex + 1)),
          mark(w.marks + std::ptrdiff_t(ey) * markStep + std::ptrdiff_t(size_t(ex + 1) >> 6)),
          bit(std::uint64_t(1) << ((ex + 1) & 63)) {}
    TOVRAN_ALWAYS_INLINE void keep(const EdgeWalk &, std::int64_t cover, std::int64_t area) {
        // Sums wrap as the engine's 32-bit ones do.
        cell->area = std::int32_t(std::uint32_t(cell->area) + std::uint32_t(area));
        cell->cover = std::int32_t(std::uint32_t(cell->cover) + std::uint32_t(cover));
        *mark |= bit;
    }
    template <bool right> TOVRAN_ALWAYS_INLINE void across() {
        if constexpr (right) {
            ++cell;
            bit = std::rotl(bit, 1);
            if (bit == 1) ++mark;
        } else {
            --cell;
            bit = std::rotr(bit, 1);
            if (bit == std::uint64_t(1) << 63) --mark;
        }
    }
    template <bool down> TOVRAN_ALWAYS_INLINE void step() {
        if constexpr (down) {
            cell += cellStep;
            mark += markStep;
        } else {
            cell -= cellStep;
            mark -= markStep;
        }
    }    TOVRAN_ALWAYS_INLINE void finish() {}
};
template <> struct SteepRow<Grid::banded> {
    std::uint32_t at, stride;
    // Rows left in the band, the row's own included, going down and going
    // up: a walk goes one way, and the other count is never read.
    int belowInBand, aboveInBand;
    const int bandRows;
    KeptBand *band;  // the row's, moved on only where the rows pass into the next band
    // The band's end and room, held here while the rows stay in it and
    // handed back as they leave it: each row would otherwise read both and
    // write the end back.
    KeptCell *end, *limit;
    TOVRAN_ALWAYS_INLINE SteepRow(const EdgeWalk &w, std::int64_t ey, std::int64_t ex)
        : at(std::uint32_t(ey) * std::uint32_t(w.stride) + std::uint32_t(ex + 1)), stride(std::uint32_t(w.stride)),
          belowInBand((1 << w.bandShift) - (int(ey) & ((1 << w.bandShift) - 1))),
          aboveInBand((int(ey) & ((1 << w.bandShift) - 1)) + 1), bandRows(1 << w.bandShift),
          band(w.bands + (ey >> w.bandShift)), end(band->end), limit(band->limit) {}
    TOVRAN_ALWAYS_INLINE void keep(const EdgeWalk &, std::int64_t cover, std::int64_t area) {
        if (end == limit) [[unlikely]] {
            band->end = end;
            growBand(*band);
            end = band->end;
            limit = band->limit;
        }
        *end++ = {at, std::int32_t(cover), std::int32_t(area)};
    }
    template <bool right> TOVRAN_ALWAYS_INLINE void across() { at += right ? 1 : -1; }
    // Rows are walked a band at a time: the rows left in this band, from
    // the row the cursor is in.
    template <bool down> TOVRAN_ALWAYS_INLINE int rowsInBand() const { return down ? belowInBand : aboveInBand; }
    // The next row, in the same band.
    template <bool down> TOVRAN_ALWAYS_INLINE void step() { at += down ? stride : -stride; }
    // The first row past the band's edge, in the next band.
    template <bool down> TOVRAN_ALWAYS_INLINE void stepToNextBand() {
        step<down>();
        band->end = end;
        band += down ? 1 : -1;
        end = band->end;
        limit = band->limit;
        belowInBand = aboveInBand = bandRows;
    }
    // The cells kept handed back to the band.
    TOVRAN_ALWAYS_INLINE void finish() { band->end = end; }
};

// How much of a steep row's fall (or, climbing, rise) lies in the column it
// leaves, where it moves `across` subpixels (1 to 256) and has `share`
// subpixels (0 to 256) of it before the column's edge: share * fall /
// across, rounded down as the engine rounds it.
template <bool down> TOVRAN_ALWAYS_INLINE std::int64_t fallBefore(std::int64_t share, std::int64_t across) {
    const std::uint64_t n = std::uint64_t(share) << kPixelBits, m = kReciprocals[size_t(across)];
    // Climbing, the fall is negative and rounding down rounds away from zero.
    if constexpr (down) return std::int64_t((n * m) >> 32);
    return -std::int64_t(((n + std::uint64_t(across) - 1) * m) >> 32);
}

// The rows between a steep edge's ends, in a walk inside the clip: a row's
// part moves the edge at most a pixel across, so it lies in one cell or
// two. Each row starts with the walk's cell empty and leaves it empty, so
// its shares are kept at once, as the row-by-row walk would keep them, and
// the loop holds only what it steps: where in its column the edge is, and
// the column's place. Returns where the edge leaves the last of these rows.
template <bool down, Grid grid>
TOVRAN_ALWAYS_INLINE std::int64_t steepRows(const EdgeWalk &w, std::int64_t ey1, std::int64_t ey2, std::int64_t x, EvenSteps &steps) {
    // How far the edge falls (or, climbing, rises) across a whole row.
    constexpr std::int64_t rowDelta = down ? kOnePixel : -kOnePixel;
    std::int64_t ex = truncated(x), fx = x - subpixels(ex);
    SteepRow<grid> to(w, ey1, ex);
    const auto row = [&]() TOVRAN_LAMBDA_INLINE {
        const std::int64_t move = steps.next();
        const std::int64_t fx2 = fx + move;
        if (std::uint64_t(fx2) < std::uint64_t(kOnePixel)) {
            to.keep(w, rowDelta, (fx + fx2) * rowDelta);
            fx = fx2;
        } else if (fx2 >= kOnePixel) {
            // Split where the edge crosses into its next cell; a share of
            // nothing is not kept.
            const std::int64_t delta = fallBefore<down>(kOnePixel - fx, move);
            if (delta != 0) to.keep(w, delta, (fx + kOnePixel) * delta);
            to.template across<true>();
            ++ex;
            fx = fx2 - kOnePixel;
            const std::int64_t rest = rowDelta - delta;
            if (rest != 0) to.keep(w, rest, fx * rest);
        } else {
            const std::int64_t delta = fallBefore<down>(fx, -move);
            if (delta != 0) to.keep(w, delta, fx * delta);
            to.template across<false>();
            --ex;
            fx = fx2 + kOnePixel;
            const std::int64_t rest = rowDelta - delta;
            if (rest != 0) to.keep(w, rest, (fx + kOnePixel) * rest);
        }
    };
    std::int64_t rows = down ? ey2 - ey1 : ey1 - ey2;
    if constexpr (grid == Grid::banded) {
        // Two counts stepped at every row, the rows and those left in the
        // band, would cost a register the loop has not got: the band's rows
        // are counted alone, and the band moved on between them.
        for (;;) {
            const std::int64_t inBand = std::min<std::int64_t>(rows, to.template rowsInBand<down>());
            rows -= inBand;
            for (std::int64_t left = inBand;;) {
                row();
                if (--left == 0) break;
                to.template step<down>();
            }
            if (rows == 0) break;
            to.template stepToNextBand<down>();
        }
        to.finish();
    } else {
        for (; rows > 0; --rows) {
            row();
            to.template step<down>();
        }
    }
    return subpixels(ex) + fx;
}

// An edge across rows that is not upright, row by row; `rise` is how far it
// climbs or falls. The direction is known when compiled, so a row's own part
// of the edge needs no test of it.
template <bool inside, bool down, Grid grid = Grid::either>
TOVRAN_ALWAYS_INLINE void slantedRows(EdgeWalk &w, std::int64_t ey1, std::int64_t ey2, std::int64_t fy1, std::int64_t fy2,
                                      std::int64_t dx, std::int64_t rise, std::int64_t toX) {
    constexpr std::int64_t first = down ? kOnePixel : 0, incr = down ? 1 : -1;
    const std::int64_t p = down ? (kOnePixel - fy1) * dx : fy1 * dx;
    auto [delta, mod] = floorDivided(p, rise);
    std::int64_t x = w.x + delta;
    scanline<inside, grid>(w, ey1, w.x, fy1, x, first);
    ey1 += incr;
    setCell<inside, grid>(w, truncated(x), ey1, truncated(x), ey1 - incr);
    if (ey1 != ey2) {
        EvenSteps steps(kOnePixel * dx, rise, mod);
        // A row's step is the lift or one more: at most a pixel either way.
        if (inside && (grid == Grid::banded || wholeGrid<grid>(w)) && steps.lift >= -kOnePixel && steps.lift < kOnePixel) {
            x = steepRows<down, grid == Grid::banded ? Grid::banded : Grid::whole>(w, ey1, ey2, x, steps);
            ey1 = ey2;
            if constexpr (!cellImplied<inside, grid>) {
                w.ex = truncated(x);
                w.ey = ey1;
            }
        }
        while (ey1 != ey2) {
            const std::int64_t x2 = x + steps.next();
            const std::int64_t ex = truncated(x);
            if (inside && truncated(x2) == ex) {
                // The row's whole part of a steep edge lies in one cell, the
                // walk's, which holds nothing yet: it is kept straight away.
                const std::int64_t fx1 = x - subpixels(ex), fx2 = x2 - subpixels(ex);
                constexpr std::int64_t rowDelta = first + first - kOnePixel;
                keepShare<grid>(w, int(ey1), int(ex + 1), rowDelta, (fx1 + fx2) * rowDelta);
                x = x2;
                ey1 += incr;
                if constexpr (!cellImplied<inside, grid>) w.ey = ey1;
                continue;
            }
            scanline<inside, grid>(w, ey1, x, kOnePixel - first, x2, first);
            x = x2;
            ey1 += incr;
            setCell<inside, grid>(w, truncated(x), ey1, truncated(x), ey1 - incr);
        }
    }
    scanline<inside, grid>(w, ey1, x, kOnePixel - first, toX, fy2);
}

template <bool inside, bool rowsNoted = false, Grid grid = Grid::either> TOVRAN_ALWAYS_INLINE void lineTo(EdgeWalk &w, std::int64_t toX, std::int64_t toY) {
    std::int64_t ey1 = truncated(w.y);
    // Most edges of a flattened curve stay within the cell they start in,
    // which is the walk's cell (one outside the clip gathers nothing).
    if (truncated(toY) == ey1 && truncated(toX) == truncated(w.x)) {
        const std::int64_t delta = toY - w.y;
        w.area += ((w.x & (kOnePixel - 1)) + (toX & (kOnePixel - 1))) * delta;
        w.cover += delta;
        w.x = toX;
        w.y = toY;
        return;
    }
    const std::int64_t ey2 = truncated(toY);
    const std::int64_t fy1 = w.y & (kOnePixel - 1), fy2 = toY & (kOnePixel - 1);
    const std::int64_t dx = toX - w.x;
    std::int64_t dy = toY - w.y;
    const std::int64_t low = std::min(ey1, ey2), high = std::max(ey1, ey2);
    if constexpr (!rowsNoted) touchRows<inside>(w, low, high);
    if (!inside && (low >= w.height || high < 0)) {
        // Wholly above or below the clip.
    } else if (ey1 == ey2) {
        scanline<inside, grid>(w, ey1, w.x, fy1, toX, fy2);
    } else if (dx == 0) {
        // Upright: the same offset in every cell of the column.
        const std::int64_t ex = truncated(w.x);
        const std::int64_t twoFx = (w.x - subpixels(ex)) << 1;
        std::int64_t first = kOnePixel, incr = 1;
        if (dy < 0) {
            first = 0;
            incr = -1;
        }
        std::int64_t delta = first - fy1;
        w.area += twoFx * delta;
        w.cover += delta;
        ey1 += incr;
        setCell<inside, grid>(w, ex, ey1, ex, ey1 - incr);
        delta = first + first - kOnePixel;
        const std::int64_t area = twoFx * delta;
        if (inside && !wholeGrid<grid>(w)) {
            // Every cell of the column between the ends takes the same share,
            // kept straight away; the walk's cell stays empty.
            for (std::int64_t row = ey1; row != ey2; row += incr) keepShare<grid>(w, int(row), int(ex + 1), delta, area);
            ey1 = ey2;
            if constexpr (!cellImplied<inside, grid>) w.ey = ey2;
        } else if (inside) {
            // Every cell of the column between the ends takes the same share,
            // straight into the grid; the walk's cell stays empty.
            const int index = int(ex) + 1;
            const std::ptrdiff_t cellStep = incr * std::ptrdiff_t(w.stride), markStep = incr * std::ptrdiff_t(w.wordsPerRow);
            CoverageCell *cell = w.cells + size_t(ey1) * size_t(w.stride) + size_t(index);
            std::uint64_t *mark = w.marks + size_t(ey1) * size_t(w.wordsPerRow) + size_t(index >> 6);
            const std::uint64_t bit = std::uint64_t(1) << (index & 63);
            for (std::int64_t left = incr > 0 ? ey2 - ey1 : ey1 - ey2; left > 0; --left) {
                cell->area = std::int32_t(std::uint32_t(cell->area) + std::uint32_t(area));
                cell->cover = std::int32_t(std::uint32_t(cell->cover) + std::uint32_t(delta));
                *mark |= bit;
                cell += cellStep;
                mark += markStep;
            }
            ey1 = ey2;
            if constexpr (!cellImplied<inside, grid>) w.ey = ey2;
        } else {
            while (ey1 != ey2) {
                w.area += area;
                w.cover += delta;
                ey1 += incr;
                setCell<inside, grid>(w, ex, ey1, ex, ey1 - incr);
            }
        }
        delta = fy2 - kOnePixel + first;
        w.area += twoFx * delta;
        w.cover += delta;
    } else if (dy > 0) {
        slantedRows<inside, true, grid>(w, ey1, ey2, fy1, fy2, dx, dy, toX);
    } else {
        slantedRows<inside, false, grid>(w, ey1, ey2, fy1, fy2, dx, -dy, toX);
    }
    w.x = toX;
    w.y = toY;
}

} // namespace

bool CoverageRasterizer::suits(const QTransform &toDevice) {
    return toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m11() == toDevice.m22();
}

namespace {
// gathersAtOnce, reached by begin without a call through the library's table.
inline bool inOneGrid(const QRect &clip) {
    return clip.height() <= 0 ||
           size_t(clip.width() + 1) * size_t(clip.height()) * sizeof(CoverageCell) <= kGridBytes;
}
} // namespace

bool CoverageRasterizer::gathersAtOnce(const QRect &clip) { return inOneGrid(clip); }

void RingPoints::grow(size_t more) {
    const size_t kept = size(), grown = std::max<size_t>({kept * 2, kept + more, 256});
    std::unique_ptr<QPointF[]> start = std::make_unique_for_overwrite<QPointF[]>(grown);
    if (kept > 0) std::memcpy(static_cast<void *>(start.get()), start_.get(), kept * sizeof(QPointF));
    start_ = std::move(start);
    end_ = start_.get() + kept;
    limit_ = start_.get() + grown;
}

CoverageRasterizer::~CoverageRasterizer() { discard(); }

// Clears what a shape left that was never laid on: the cells are shared by
// every shape the thread draws.
void CoverageRasterizer::discard() {
    EdgeWalk &w = walk_;
    if (!w.cells) return;
    if (w.bands) {
        for (int band = w.firstRow >> w.bandShift; band <= w.lastRow >> w.bandShift; ++band)
            w.bands[band].end = w.bands[band].start.get();
    } else {
        const size_t stride = size_t(w.stride);
        for (int row = w.firstRow; row <= w.lastRow; ++row) {
            std::fill_n(w.marks + size_t(row) * size_t(w.wordsPerRow), w.wordsPerRow, 0);
            std::fill_n(w.cells + size_t(row) * stride, stride, CoverageCell{});
        }
    }
    w.firstRow = w.height;
    w.lastRow = -1;
}

void CoverageRasterizer::begin(const QRect &clip, const QTransform &toDevice, Qt::FillRule rule) {
    // A shape blended left no rows behind: only one abandoned needs its cells cleared.
    if (walk_.firstRow <= walk_.lastRow) discard();
    scale_ = toDevice.m11();
    dx_ = toDevice.dx();
    dy_ = toDevice.dy();
    oddEven_ = rule == Qt::OddEvenFill;
    edges_ = 0;
    EdgeWalk &w = walk_;
    w.left = clip.left();
    w.top = clip.top();
    w.width = clip.width();
    w.height = std::max(0, clip.height());
    CellStore &s = cellStore();
    w.wordsPerRow = int((size_t(w.width + 1) + 63) / 64);
    // A band's rows are padded to whole words of marks: a kept cell's place
    // then names its mark as well as its cell.
    size_t stride = size_t(w.width + 1);
    // Rows held by the grid at once: all of them, or a band of a power of two.
    int gridRows = w.height;
    w.bands = nullptr;
    w.bandOfRow = nullptr;
    w.bandShift = 0;
    if (!inOneGrid(clip)) {
        stride = size_t(w.wordsPerRow) * 64;
        while (w.bandShift < 30 && stride * (size_t(2) << w.bandShift) * sizeof(CoverageCell) <= kBandBytes) ++w.bandShift;
        gridRows = 1 << w.bandShift;
        const size_t bands = size_t((w.height + gridRows - 1) >> w.bandShift);
        if (s.bands.size() < bands) s.bands.resize(bands);
        w.bands = s.bands.data();
        // The bands move only when more are needed; the rows' bands are found
        // again then, or for a taller clip.
        CellStore::RowBands &table = s.bandOfRow[size_t(w.bandShift)];
        if (table.rows.size() < size_t(w.height) || table.bands != w.bands) {
            table.rows.resize(size_t(w.height));
            for (int row = 0; row < w.height; ++row) table.rows[size_t(row)] = w.bands + (row >> w.bandShift);
            table.bands = w.bands;
        }
        w.bandOfRow = table.rows.data();
    }
    const size_t cells = stride * size_t(gridRows);
    if (s.cells.size() < cells) s.cells.resize(cells);
    w.stride = int(stride);
    const size_t words = size_t(w.wordsPerRow) * size_t(gridRows);
    if (s.marks.size() < words) s.marks.resize(words, 0);
    w.cells = s.cells.data();
    w.marks = s.marks.data();
    w.firstRow = w.height;
    w.lastRow = -1;
    w.ex = w.ey = std::numeric_limits<std::int64_t>::min();  // no cell yet
    w.valid = false;
    w.area = w.cover = 0;
}

void CoverageRasterizer::addRing(const QPolygonF &ring) { addPoints(ring.constData(), ring.size()); }

void CoverageRasterizer::addRing(const QPointF *ring, qsizetype count) { addPoints(ring, count); }

namespace {

// Where a device coordinate falls, in the engine's units from the clip's
// top left corner: whole pixels move no fraction.
struct ToFixed {
    double scale, dx, dy;
    std::int64_t left, top;
    // The device coordinate.
    double deviceX(double v) const { return scale * v + dx; }
    double deviceY(double v) const { return scale * v + dy; }
};
ToFixed toFixedFor(double scale, double dx, double dy, const EdgeWalk &w) {
    return {scale, dx, dy, subpixels(w.left), subpixels(w.top)};
}

// The device pixels far enough inside the clip for a walk that tests no
// cell, less `reach` on every side.
struct Inner {
    double left, top, right, bottom;
    bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
Inner innerOf(const EdgeWalk &w, double reach) {
    return {w.left + kInsideMargin + reach, w.top + kInsideMargin + reach, w.left + w.width - kInsideMargin - reach,
            w.top + w.height - kInsideMargin - reach};
}

// The corners of a ring in the engine's 26.6 fixed point, taken to the
// walk's units from the clip's corner, both coordinates of a corner at once.
// A shape reaches no further than reaches() allows, so its corners fit in 32
// bits. Gives the highest and lowest corner's y and, where `tested`, whether
// every corner lies in a cell of the clip (InClip): found on the way, each
// corner is read once.
struct Reach {
    std::int32_t top, bottom;
};
struct Converted {
    Reach reach;
    bool inClip;
};

#if defined(__SSE2__) || defined(_M_X64)
// What converting a corner takes, in lanes: x in the low half, y in the high.
struct FixedLanes {
    __m128d scale, shift, sixtyFour, half, sign;
    // The clip's corner, (x, y, 0, 0), and its cells' bounds in a walk's
    // units, (x, y, x, y).
    __m128i corner, bounds;
};
FixedLanes fixedLanesFor(const ToFixed &to, std::int32_t right, std::int32_t bottom) {
    const std::int32_t left = std::int32_t(to.left >> (kPixelBits - 6)), top = std::int32_t(to.top >> (kPixelBits - 6));
    return {_mm_set1_pd(to.scale), _mm_set_pd(to.dy, to.dx), _mm_set1_pd(64), _mm_set1_pd(0.5), _mm_set1_pd(-0.0),
            _mm_setr_epi32(left, top, 0, 0), _mm_setr_epi32(right, bottom, right, bottom)};
}

// Where a corner's coordinates lie in the clip's cells: at or past the
// clip's start, and short of its end. InClip's one unsigned test, in two
// signed ones (SSE2 compares no unsigned lanes).
TOVRAN_ALWAYS_INLINE __m128i withinBounds(__m128i fixed, __m128i bounds) {
    return _mm_and_si128(_mm_cmpgt_epi32(bounds, fixed), _mm_cmpgt_epi32(fixed, _mm_set1_epi32(-1)));
}

// One corner: toFixed's arithmetic, operation for operation (qRound64 adds
// a half of the value's sign and truncates). The extremes are kept before
// truncating, which keeps their order.
template <bool tested>
TOVRAN_ALWAYS_INLINE void convertCorner(const QPointF *point, FixedPoint *fixed, const FixedLanes &l, __m128d &lowest,
                                        __m128d &highest, __m128i &inside) {
    const __m128d device = _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(reinterpret_cast<const double *>(point)), l.scale), l.shift), l.sixtyFour);
    const __m128d rounded = _mm_add_pd(device, _mm_or_pd(_mm_and_pd(device, l.sign), l.half));
    lowest = _mm_min_pd(lowest, rounded);
    highest = _mm_max_pd(highest, rounded);
    const __m128i walkUnits = _mm_slli_epi32(_mm_sub_epi32(_mm_cvttpd_epi32(rounded), l.corner), kPixelBits - 6);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(fixed), walkUnits);
    // The upper lanes are zero, within the bounds of any clip of cells.
    if constexpr (tested) inside = _mm_and_si128(inside, withinBounds(walkUnits, l.bounds));
}

// The last of fixedPoints' work: the corners' highest and lowest y in a
// walk's units, from the extremes kept in doubles.
TOVRAN_ALWAYS_INLINE Converted convertedFrom(__m128d lowest, __m128d highest, __m128i inside, const FixedLanes &l) {
    const __m128i extremes = _mm_sub_epi32(_mm_cvttpd_epi32(_mm_unpackhi_pd(lowest, highest)), _mm_shuffle_epi32(l.corner, 0x55));
    const __m128i walkUnits = _mm_slli_epi32(extremes, kPixelBits - 6);
    return {{_mm_cvtsi128_si32(walkUnits), _mm_cvtsi128_si32(_mm_srli_si128(walkUnits, 4))}, _mm_movemask_epi8(inside) == 0xffff};
}

#if defined(__GNUC__) && defined(__x86_64__)
// Two corners a step, in 256-bit lanes, each by convertCorner's arithmetic.
// The lanes are made here from the transform's values, not handed in made:
// a shape's corners are few, and lanes passed through memory cost about
// what converting them does.
template <bool tested>
__attribute__((target("avx2"))) Converted fixedPointsWide(const QPointF *points, qsizetype count, const ToFixed &to,
                                                          std::int32_t right, std::int32_t bottom, FixedPoint *fixed) {
    const FixedLanes l = fixedLanesFor(to, right, bottom);
    const __m256d scale = _mm256_set1_pd(to.scale), shift = _mm256_setr_pd(to.dx, to.dy, to.dx, to.dy);
    const __m256d sixtyFour = _mm256_set1_pd(64), half = _mm256_set1_pd(0.5);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m128i corners = _mm_unpacklo_epi64(l.corner, l.corner);
    __m256d lowest = _mm256_set1_pd(std::numeric_limits<double>::infinity()), highest = _mm256_sub_pd(_mm256_setzero_pd(), lowest);
    __m128i inside = _mm_set1_epi32(-1);
    const QPointF *const pairsEnd = points + (count & ~qsizetype(1));
    for (; points != pairsEnd; points += 2, fixed += 2) {
        const __m256d device = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(reinterpret_cast<const double *>(points)), scale), shift), sixtyFour);
        const __m256d rounded = _mm256_add_pd(device, _mm256_or_pd(_mm256_and_pd(device, sign), half));
        lowest = _mm256_min_pd(lowest, rounded);
        highest = _mm256_max_pd(highest, rounded);
        const __m128i walkUnits = _mm_slli_epi32(_mm_sub_epi32(_mm256_cvttpd_epi32(rounded), corners), kPixelBits - 6);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(fixed), walkUnits);
        if constexpr (tested) inside = _mm_and_si128(inside, withinBounds(walkUnits, l.bounds));
    }
    __m128d low = _mm_min_pd(_mm256_castpd256_pd128(lowest), _mm256_extractf128_pd(lowest, 1));
    __m128d high = _mm_max_pd(_mm256_castpd256_pd128(highest), _mm256_extractf128_pd(highest, 1));
    if (count & 1) convertCorner<tested>(points, fixed, l, low, high, inside);
    return convertedFrom(low, high, inside, l);
}
#endif
#endif

template <bool tested>
TOVRAN_ALWAYS_INLINE Converted fixedPoints(const QPointF *points, qsizetype count, const ToFixed &to, std::int32_t right,
                                           std::int32_t bottom, std::vector<FixedPoint> &out) {
    Q_ASSERT(count > 0);
    // Only grown: what it held is written over.
    if (out.size() < size_t(count)) out.resize(size_t(count));
    FixedPoint *fixed = out.data();
#if defined(__SSE2__) || defined(_M_X64)
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasWideLanes()) return fixedPointsWide<tested>(points, count, to, right, bottom, fixed);
#endif
    const FixedLanes lanes = fixedLanesFor(to, right, bottom);
    __m128d lowest = _mm_set1_pd(std::numeric_limits<double>::infinity()), highest = _mm_sub_pd(_mm_setzero_pd(), lowest);
    __m128i inside = _mm_set1_epi32(-1);
    for (qsizetype i = 0; i < count; ++i) convertCorner<tested>(points + i, fixed + i, lanes, lowest, highest, inside);
    return convertedFrom(lowest, highest, inside, lanes);
#else
    Converted converted{{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}, true};
    for (qsizetype i = 0; i < count; ++i) {
        fixed[i] = {std::int32_t(toFixed(to.deviceX(points[i].x())) - to.left),
                    std::int32_t(toFixed(to.deviceY(points[i].y())) - to.top)};
        converted.reach = {std::min(converted.reach.top, fixed[i].y), std::max(converted.reach.bottom, fixed[i].y)};
        // InClip's test.
        if constexpr (tested)
            converted.inClip &= std::uint64_t(std::int64_t(fixed[i].x)) < std::uint64_t(right) &&
                                std::uint64_t(std::int64_t(fixed[i].y)) < std::uint64_t(bottom);
    }
    return converted;
#endif
}

// A ring walked on a copy of the walk held in locals: a store into the
// cells could otherwise be a store into the walk itself, and each step
// would go through memory. A ring inside the clip reaches the rows of its
// corners and those between: they are noted before the walk, not at each
// edge.
template <Grid grid> TOVRAN_ALWAYS_INLINE void walkRing(EdgeWalk &w, const FixedPoint *points, qsizetype count, const Reach &reach) {
    w.firstRow = std::min(w.firstRow, int(truncated(reach.top)));
    w.lastRow = std::max(w.lastRow, int(truncated(reach.bottom)));
    const std::int64_t startX = points[0].x, startY = points[0].y;
    moveTo<true, true, grid>(w, startX, startY);
    // The last step closes the ring.
    for (qsizetype i = 1; i < count; ++i) lineTo<true, true, grid>(w, points[i].x, points[i].y);
    lineTo<true, true, grid>(w, startX, startY);
    // The cell the walk ends in, for the next shape's walk to keep.
    w.ex = truncated(startX);
    w.ey = truncated(startY);
}
// One ring from the rasterizer's walk: copied into locals once, and only
// what a walk inside the clip changes is written back.
template <Grid grid> TOVRAN_CELLS_ONE_BY_ONE void walked(EdgeWalk &walk, const FixedPoint *points, qsizetype count, const Reach &reach) {
    EdgeWalk w = walk;
    walkRing<grid>(w, points, count, reach);
    walk.firstRow = w.firstRow;
    walk.lastRow = w.lastRow;
    walk.area = w.area;
    walk.cover = w.cover;
    walk.x = w.x;
    walk.y = w.y;
    walk.ex = w.ex;
    walk.ey = w.ey;
}

// Whether a corner, in a walk's units, lies in a cell of the clip.
struct InClip {
    std::uint64_t right, bottom;
    bool operator()(std::int64_t x, std::int64_t y) const { return std::uint64_t(x) < right && std::uint64_t(y) < bottom; }
    // Whether every corner of a ring lies in a cell of the clip.
    bool holds(const FixedPoint *corners, qsizetype count) const {
        bool inside = true;
        for (qsizetype i = 0; i < count; ++i) inside &= (*this)(corners[i].x, corners[i].y);
        return inside;
    }
};

// The walk's cell handed back from the inside walk, which leaves it implied
// by where its edges got to, to the outside walk, which reads it from `ex`,
// `ey` and keeps what it gathered only if `valid`. The inside walk ended at a
// corner inside the clip, so the cell is that corner's, in the clip, and
// holds what was gathered there.
TOVRAN_ALWAYS_INLINE void cellFromCorner(EdgeWalk &w) {
    w.ex = truncated(w.x);
    w.ey = truncated(w.y);
    w.valid = true;
}

// An edge wholly right of the clip: none of its cells is kept, so it is not
// walked. The walk's cell becomes its end's, as walking it would leave it,
// and holds nothing worth keeping.
TOVRAN_ALWAYS_INLINE void passRightOfClip(EdgeWalk &w, std::int64_t toX, std::int64_t toY) {
    w.ex = truncated(toX);
    w.ey = truncated(toY);
    w.valid = false;
    w.area = w.cover = 0;
    w.x = toX;
    w.y = toY;
}

// An edge wholly left of the clip, reaching rows of it. Every cell of such
// an edge is its row's place left of the clip, which carries cover only:
// its area lights no pixel (and only decides whether a row's sums fit in
// lanes, where they are exact either way). A row's cover is the edge's
// height within the row whatever its slant, so the edge is walked as an
// upright one at that place, without finding where it crosses each row.
// The rows between its ends take a whole row's cover each, kept straight
// away, and only those within the clip are visited: a forest cut by the
// tile's left edge runs far above and below it there.
template <Grid grid> TOVRAN_ALWAYS_INLINE void passLeftOfClip(EdgeWalk &w, std::int64_t toX, std::int64_t toY) {
    const std::int64_t ey1 = truncated(w.y), ey2 = truncated(toY);
    if (ey1 == ey2) {
        w.cover += toY - w.y;
    } else {
        const bool down = toY > w.y;
        const std::int64_t first = down ? kOnePixel : 0, incr = down ? 1 : -1;
        w.cover += first - (w.y & (kOnePixel - 1));
        setCell<false, grid>(w, -1, ey1 + incr, -1, ey1);
        if (ey1 + incr != ey2) {
            // The first row between takes its whole row's cover with what
            // its cell gathered, the rest take it alone. The walk's cell can
            // be that row's already: edges passed above or below the clip
            // leave it where the walk left the clip's rows.
            const std::int64_t delta = first + first - kOnePixel;
            w.cover += delta;
            keepCell<false, grid>(w);
            const std::int64_t low = std::max<std::int64_t>(std::min(ey1, ey2) + 1 + (down ? 1 : 0), 0);
            const std::int64_t high = std::min<std::int64_t>(std::max(ey1, ey2) - 1 - (down ? 0 : 1), w.height - 1);
            for (std::int64_t row = low; row <= high; ++row) keepShare<grid>(w, int(row), 0, delta, 0);
            w.ey = ey2;
            w.valid = ey2 >= 0 && ey2 < w.height;
        }
        w.cover += (toY & (kOnePixel - 1)) - kOnePixel + first;
    }
    w.x = toX;
    w.y = toY;
}

// A ring that crosses the clip's edge. Most of its edges, a hillshade's or a
// forest's that the tile cuts, run between corners inside the clip and so
// lie wholly inside it (the clip is a rectangle): each run of them is walked
// as a ring inside the clip is, testing no cell, by the walk compiled for
// the grid; only the edges reaching out pay for the tests.
//
// The walks hand the cell over at each corner inside the clip where one
// stops and the other goes on. The outside walk's edges end with the walk's
// cell at their end, so a run of inside edges starts from the cell it
// implies, with what was gathered there; at the run's end the cell is handed
// back (cellFromCorner). The area and cover gathered pass over unchanged.
//
// A ring's edges, end to end, reach every row from its highest corner's to
// its lowest's and no other: those rows within the clip are noted at once,
// and no edge notes its own.
template <Grid grid>
TOVRAN_CELLS_ONE_BY_ONE EdgeWalk walkedAcross(EdgeWalk w, const FixedPoint *points, qsizetype count, const InClip &inClip,
                                              const Reach &reach) {
    touchRows<false>(w, truncated(reach.top), truncated(reach.bottom));
    const FixedPoint start = points[0];
    const bool startInside = inClip(start.x, start.y);
    moveTo<false, true, grid>(w, start.x, start.y);
    bool inside = startInside;
    // Corner i ends edge i; corner `count` is the start again, closing the ring.
    for (qsizetype i = 1; i <= count;) {
        if (inside) {
            // The ring's start, or the outside walk's last edge, left the
            // walk in this corner's cell: the cell the inside walk implies.
            Q_ASSERT(w.valid && w.ex == truncated(w.x) && w.ey == truncated(w.y));
            for (; i < count && inClip(points[i].x, points[i].y); ++i) lineTo<true, true, grid>(w, points[i].x, points[i].y);
            if (i == count && startInside) {
                lineTo<true, true, grid>(w, start.x, start.y);
                ++i;
            }
            cellFromCorner(w);
            if (i > count) break;
        }
        const FixedPoint to = i < count ? points[i] : start;
        const std::int64_t right = std::int64_t(inClip.right);
        const std::int64_t fromRow = truncated(w.y), toRow = truncated(to.y);
        if ((fromRow < 0 && toRow < 0) || (fromRow >= w.height && toRow >= w.height)) {
            // Wholly above or below the clip, it keeps nothing. The walk's
            // cell is out of the clip already (the edges that took the walk
            // there ended in such a cell), so what walking the edge would
            // gather in it is dropped: the cell is left as it is.
            w.x = to.x;
            w.y = to.y;
        } else if (w.x >= right && to.x >= right) {
            passRightOfClip(w, to.x, to.y);
        } else if (w.x < 0 && to.x < 0) {
            passLeftOfClip<grid>(w, to.x, to.y);
        } else {
            lineTo<false, true, grid>(w, to.x, to.y);
        }
        inside = inClip(to.x, to.y);
        ++i;
    }
    return w;
}

EdgeWalk walkedAcross(const EdgeWalk &w, const FixedPoint *points, qsizetype count, const InClip &inClip, const Reach &reach) {
    return w.bands ? walkedAcross<Grid::banded>(w, points, count, inClip, reach)
                   : walkedAcross<Grid::whole>(w, points, count, inClip, reach);
}

// Rings one after another, ring i from starts[i] up to starts[i + 1], each
// walked as addPoints walks it, in one walk held in locals: a dashed line's
// rings are a few corners each, and copying the walk in and out for each
// would cost about what walking it does. Compiled for the grid, as a single
// ring's walk is: a dash of four corners costs under a thousand instructions
// to walk, and asking at each share of a cell where the walk keeps it was a
// good part of them.
template <Grid grid>
TOVRAN_CELLS_ONE_BY_ONE EdgeWalk walkedRings(EdgeWalk w, const FixedPoint *points, const qsizetype *starts, size_t rings,
                                             const InClip &inClip, bool knownInside) {
    for (size_t ring = 0; ring < rings; ++ring) {
        const FixedPoint *fixed = points + starts[ring];
        const qsizetype count = starts[ring + 1] - starts[ring];
        if (count < 2) continue;
        std::int32_t top = fixed[0].y, bottom = fixed[0].y;
        for (qsizetype i = 1; i < count; ++i) {
            top = std::min(top, fixed[i].y);
            bottom = std::max(bottom, fixed[i].y);
        }
        if (!knownInside && !inClip.holds(fixed, count)) {
            w = walkedAcross<grid>(w, fixed, count, inClip, Reach{top, bottom});
            continue;
        }
        keepCell<false, grid>(w);
        walkRing<grid>(w, fixed, count, Reach{top, bottom});
        w.valid = true;
    }
    return w;
}

EdgeWalk walkedRings(const EdgeWalk &w, const FixedPoint *points, const qsizetype *starts, size_t rings,
                     const InClip &inClip, bool knownInside) {
    return w.bands ? walkedRings<Grid::banded>(w, points, starts, rings, inClip, knownInside)
                   : walkedRings<Grid::whole>(w, points, starts, rings, inClip, knownInside);
}

} // namespace

bool CoverageRasterizer::withinInside(const QPointF *points, qsizetype count, double reach) const {
    // A point that is not a number is not inside.
    const ToFixed to = toFixedFor(scale_, dx_, dy_, walk_);
    const Inner inner = innerOf(walk_, reach);
#if defined(__SSE2__) || defined(_M_X64)
    // Both coordinates of a point at once, by Inner::contains's tests: asked
    // for every line and dash, of a few points each.
    const __m128d scale = _mm_set1_pd(to.scale), shift = _mm_set_pd(to.dy, to.dx);
    const __m128d low = _mm_set_pd(inner.top, inner.left), high = _mm_set_pd(inner.bottom, inner.right);
    __m128d inside = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (qsizetype i = 0; i < count; ++i) {
        const __m128d device = _mm_add_pd(_mm_mul_pd(scale, _mm_loadu_pd(reinterpret_cast<const double *>(points + i))), shift);
        inside = _mm_and_pd(inside, _mm_and_pd(_mm_cmpge_pd(device, low), _mm_cmple_pd(device, high)));
    }
    return _mm_movemask_pd(inside) == 3;
#else
    bool inside = true;
    for (qsizetype i = 0; i < count; ++i) inside &= inner.contains(to.deviceX(points[i].x()), to.deviceY(points[i].y()));
    return inside;
#endif
}

void CoverageRasterizer::addPoints(const QPointF *points, qsizetype count, bool knownInside) {
    if (count < 2) return;
    edges_ += count;
    const ToFixed to = toFixedFor(scale_, dx_, dy_, walk_);
    const std::int32_t right = std::int32_t(subpixels(walk_.width)), bottom = std::int32_t(subpixels(walk_.height));
    // Most shapes lie wholly inside the clip, a road's outline within its own
    // bounds: their walk need not test each cell.
    const Converted converted = knownInside ? fixedPoints<false>(points, count, to, right, bottom, fixed_)
                                            : fixedPoints<true>(points, count, to, right, bottom, fixed_);
    const FixedPoint *fixed = fixed_.data();
    if (!knownInside && !converted.inClip) {
        walk_ = walkedAcross(walk_, fixed, count, InClip{std::uint64_t(right), std::uint64_t(bottom)}, converted.reach);
        return;
    }
    // What the cell before gathered may lie outside.
    keepCell(walk_);
    walk_.area = walk_.cover = 0;
    const Reach &reach = converted.reach;
    if (walk_.bands)
        walked<Grid::banded>(walk_, fixed, count, reach);
    else
        walked<Grid::whole>(walk_, fixed, count, reach);
    walk_.valid = true;
}

void CoverageRasterizer::addRings(const QPointF *points, const std::vector<qsizetype> &starts, bool knownInside) {
    if (starts.size() < 2 || starts.back() == 0) return;
    for (size_t ring = 0; ring + 1 < starts.size(); ++ring)
        if (starts[ring + 1] - starts[ring] >= 2) edges_ += starts[ring + 1] - starts[ring];
    const ToFixed to = toFixedFor(scale_, dx_, dy_, walk_);
    const InClip inClip{std::uint64_t(subpixels(walk_.width)), std::uint64_t(subpixels(walk_.height))};
    fixedPoints<false>(points, starts.back(), to, std::int32_t(inClip.right), std::int32_t(inClip.bottom), fixed_);
    walk_ = walkedRings(walk_, fixed_.data(), starts.data(), starts.size() - 1, inClip, knownInside);
}

void CoverageRasterizer::addPath(const QPainterPath &path) {
    // Curves are flattened before the transform, finer by its scale.
    const double threshold = 0.25 / scale_;
    ring_.clear();
    const auto closeRing = [this] { addPoints(ring_.data(), qsizetype(ring_.size())); };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeRing();
            ring_.clear();
            ring_.emplace_back(e.x, e.y);
            break;
        case QPainterPath::LineToElement: ring_.emplace_back(e.x, e.y); break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= count || ring_.empty()) return;
            const QPointF from = ring_.back();
            const QPainterPath::Element &c2 = path.elementAt(i + 1), &to = path.elementAt(i + 2);
            Cubic{from.x(), from.y(), e.x, e.y, c2.x, c2.y, to.x, to.y}.flattenInto(ring_, threshold);
            i += 2;
            break;
        }
        default: break;
        }
    }
    closeRing();
}

namespace {

// QPointF's own comparison (equal within a part in 10^12, or within 10^-12
// of a zero), kept inline: the outline compares points at every step. Most
// coordinates compared are far apart, told by the first test alone; only
// where one is zero does the second rule apply, and the first then holds
// only for equal ones.
TOVRAN_ALWAYS_INLINE bool sameCoordinate(double p, double q) {
    const double least = std::min(std::abs(p), std::abs(q)), apart = std::abs(p - q);
    return apart * 1e12 <= least || (least == 0 && apart <= 1e-12);
}
TOVRAN_ALWAYS_INLINE bool samePoint(const QPointF &a, const QPointF &b) {
    return sameCoordinate(a.x(), b.x()) && sameCoordinate(a.y(), b.y());
}

// Whether two ends of a segment are apart by Qt's measure: the stroker
// drops a segment whose ends compare equal within a few parts in 10^12 of
// their size; this stays far clear of that.
TOVRAN_ALWAYS_INLINE bool apart(const QPointF &from, const QPointF &to) {
    const double size = std::max({std::abs(from.x()), std::abs(from.y()), std::abs(to.x()), std::abs(to.y())});
    const double least = 1e-6 * (1 + size);
    const double dx = to.x() - from.x(), dy = to.y() - from.y();
    // No shorter than its longer leg: most segments are thousands of times
    // the least, and need no root.
    if (std::max(std::abs(dx), std::abs(dy)) > 2 * least) return true;
    return lineLength(QLineF(from, to)) > least;
}

// A side of a line: the segment moved half the pen's width along its normal.
TOVRAN_ALWAYS_INLINE QLineF sideOf(const QPointF &from, const QPointF &to, double halfWidth) {
    QLineF normal = QLineF(from, to).normalVector();
    setLineLength(normal, halfWidth);
    return QLineF(from.x() + normal.dx(), from.y() + normal.dy(), to.x() + normal.dx(), to.y() + normal.dy());
}

// A segment's two sides, as sideOf finds them: `out` along it from `from`
// to `to`, `back` the other way. The normal back is the normal out turned
// round wherever its sums come out exact both ways, as they do on a tile's
// grid; then so are its length and its run over that, and the way back
// takes no root or division of its own.
TOVRAN_ALWAYS_INLINE void sidesOf(const QPointF &from, const QPointF &to, double halfWidth, QLineF &out, QLineF &back) {
    const QLineF outNormal = QLineF(from, to).normalVector(), backNormal = QLineF(to, from).normalVector();
    const double outX = outNormal.dx(), outY = outNormal.dy();
    double backX = backNormal.dx(), backY = backNormal.dy();
    const bool turnedRound = std::bit_cast<std::uint64_t>(backX) == std::bit_cast<std::uint64_t>(-outX) &&
                             std::bit_cast<std::uint64_t>(backY) == std::bit_cast<std::uint64_t>(-outY);
    if (!turnedRound) {
        out = sideOf(from, to, halfWidth);
        back = sideOf(to, from, halfWidth);
        return;
    }
    double x = outX, y = outY;
    const double length = hypotOf(outX, outY);
    if (length > 0) {
        const double unitX = outX / length, unitY = outY / length;
        x = (from.x() + halfWidth * unitX) - from.x();
        y = (from.y() + halfWidth * unitY) - from.y();
        backX = (to.x() + halfWidth * -unitX) - to.x();
        backY = (to.y() + halfWidth * -unitY) - to.y();
    }
    out = QLineF(from.x() + x, from.y() + y, to.x() + x, to.y() + y);
    back = QLineF(to.x() + backX, to.y() + backY, from.x() + backX, from.y() + backY);
}

// The outline Qt's stroker gives a line with round, flat or square caps and
// round, miter or bevel joins, laid into a ring point by point as addPath
// would flatten that outline: the same points, found with the same line
// arithmetic in the same order. Like the stroker, it steers by the last two
// points it gave, including those the path leaves out for being equal to the
// point before.
class LineOutline {
private:
    // How finely round ends and joins laid on the circle are cut: the largest
    // step of angle whose chord keeps within kThinRoundDeviation of the
    // circle, and a half turn (a cap) in equal steps, as the rotation of one
    // step. Worked out with the rest of a pen's (Pen), which keeps them.
    struct CircleSteps {
        double stepsPerDegree = 0;
        // The square of the largest step's cosine where it is under a right
        // angle, else 0.
        double leastCosineSquared = 0;
        int halfTurn = 1;
        double cosine = -1, sine = 0, reach = 1;
    };
    static CircleSteps circleSteps(double deviceWidth) {
        CircleSteps steps;
        // A chord over the angle a strays r (1 - cos(a / 2)) from its circle.
        const double most = 2 * std::acos(std::max(-1.0, 1 - 2 * kThinRoundDeviation / deviceWidth));
        steps.stepsPerDegree = (std::numbers::pi / 180) / most;
        steps.leastCosineSquared = most < std::numbers::pi / 2 ? std::cos(most) * std::cos(most) : 0;
        // Kept clear of one step more where the half turn is a whole number of steps.
        steps.halfTurn = std::max(1, int(std::ceil(180 * steps.stepsPerDegree - 1e-9)));
        const double step = std::numbers::pi / steps.halfTurn;
        steps.cosine = std::cos(step);
        steps.sine = std::sin(step);
        steps.reach = reachFor(steps.halfTurn, step, steps.sine);
        return steps;
    }

public:
    // What every line a pen strokes at one scale shares: lines come by the
    // thousand, a layer's with one pen, and each of its properties is a call
    // into Qt.
    struct Pen {
        double width = -1, miterLimit = 0;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::BevelJoin;
        double scale = 0;  // device pixels per unit of the line
        double halfWidth = 0, miterLength = 0, threshold = 0, wholeDeviation = 0, shortDeviation = 0;
        bool onCircle = false;
        CircleSteps steps;
        bool sidesApart = true;

        // The last pen's, kept for each thread and worked out again only
        // where the pen or the scale differs. Inline: it is asked for every
        // line, nearly always of the pen the last line had.
        TOVRAN_ALWAYS_INLINE static const Pen &of(const LinePen &pen, double scale) {
            TOVRAN_THREAD_LOCAL Pen kept;
            const double width = pen.width, miterLimit = pen.miterLimit;
            const Qt::PenCapStyle cap = pen.cap;
            const Qt::PenJoinStyle join = pen.join;
            if (width != kept.width || miterLimit != kept.miterLimit || cap != kept.cap || join != kept.join ||
                scale != kept.scale) [[unlikely]]
                kept.set(width, miterLimit, cap, join, scale);
            return kept;
        }

    private:
        [[gnu::noinline]] void set(double w, double limit, Qt::PenCapStyle c, Qt::PenJoinStyle j, double s) {
            width = w;
            miterLimit = limit;
            cap = c;
            join = j;
            scale = s;
            halfWidth = width / 2;
            miterLength = width * miterLimit;
            threshold = 0.25 / scale;
            wholeDeviation = width * scale <= 2 ? kThinRoundDeviation / scale : 0;
            shortDeviation = width * scale <= 2 ? 0 : kWideRoundDeviation / scale;
            onCircle = wholeDeviation > 0 && width < 1;
            steps = onCircle ? circleSteps(width * scale) : CircleSteps{};
            sidesApart = halfWidth <= 1e4;
        }
    };

    LineOutline(RingPoints &ring, const Pen &pen)
        : ring_(ring), halfWidth_(pen.halfWidth), miterLength_(pen.miterLength), cap_(pen.cap), join_(pen.join),
          threshold_(pen.threshold), wholeDeviation_(pen.wholeDeviation), shortDeviation_(pen.shortDeviation),
          onCircle_(pen.onCircle), steps_(pen.steps), sidesApart_(pen.sidesApart) {}

    void moveTo(const QPointF &p) {
        ring_.push_back(p);
        back2_ = back1_;
        back1_ = p;
    }
    TOVRAN_ALWAYS_INLINE void lineTo(const QPointF &p) {
        back2_ = back1_;
        back1_ = p;
        if (samePoint(ring_.back(), p)) return;
        ring_.push_back(p);
    }
    // lineTo a side's far end, from the corner laid onto its near end (the
    // ring's last point is that end, or within a hair of it).
    TOVRAN_ALWAYS_INLINE void sideTo(const QPointF &far) {
        if (!sidesApart_) {
            lineTo(far);
            return;
        }
        back2_ = back1_;
        back1_ = far;
        ring_.push_back(far);
    }
    TOVRAN_ALWAYS_INLINE void cubicTo(const QPointF &c1, const QPointF &c2, const QPointF &end) {
        const QPointF start = ring_.back();
        // The engine's flattening measures a curve shorter than a unit as if
        // a unit long: only there does it make more pieces than it needs.
        if (wholeDeviation_ > 0 && std::abs(end.x() - start.x()) + std::abs(end.y() - start.y()) < 1)
            EvenPieces::into(ring_, start, c1, c2, end, wholeDeviation_);
        else
            Cubic{start.x(), start.y(), c1.x(), c1.y(), c2.x(), c2.y(), end.x(), end.y()}.flattenInto(ring_, threshold_,
                                                                                                     shortDeviation_);
        back2_ = c2;
        back1_ = end;
    }
    // Around `focal` from the side just drawn onto `next`, the other side.
    void cap(const QPointF &focal, const QLineF &next) {
        if (cap_ != Qt::RoundCap) {
            const QLineF previous(back2_, back1_);
            if (samePoint(previous.p2(), next.p1())) return;
            if (cap_ == Qt::SquareCap) {
                // Out half the pen's width, across, and back.
                QLineF out(previous);
                if (QPointF::dotProduct(QPointF(previous.dx(), previous.dy()), QPointF(next.dx(), next.dy())) > 0)
                    out = QLineF(previous.p2(), previous.p1());
                else
                    out.translate(out.dx(), out.dy());
                setLineLength(out, halfWidth_);
                QLineF in(next.p2(), next.p1());
                in.translate(in.dx(), in.dy());
                setLineLength(in, halfWidth_);
                lineTo(out.p2());
                lineTo(in.p2());
                lineTo(in.p1());
                return;
            }
            // Straight across; the stroker first steps back to the line's end
            // where the last turn folded the side over it.
            if (turnsInside(previous, next)) lineTo(focal);
            lineTo(next.p1());
            return;
        }
        if (onCircle_) {
            around(focal, steps_.halfTurn, steps_.cosine, steps_.sine, steps_.reach, false);
            // A step of the circle away from the point before it, unless the
            // half turn is a single step across a pen of next to no width.
            if (steps_.halfTurn == 1) {
                lineTo(next.p1());
            } else {
                ring_.push_back(next.p1());
                back2_ = back1_;
                back1_ = next.p1();
            }
            return;
        }
        const QLineF along(back2_, back1_);
        QLineF first = along;
        first.translate(first.dx(), first.dy());
        setLineLength(first, kQuarterCircle * halfWidth_);
        QLineF second(focal, along.p2());
        second.translate(-second.dy(), second.dx());
        setLineLength(second, kQuarterCircle * halfWidth_);
        cubicTo(first.p2(), second.p2(), second.p1());
        second.translate(-second.dx(), -second.dy());
        first.translate(next.x1() - first.x1(), next.y1() - first.y1());
        cubicTo(second.p1(), first.p2(), first.p1());
    }
    // How far past a corner a miter join may reach; none at other joins.
    double miterReach() const { return join_ == Qt::MiterJoin ? miterLength_ : 0; }
    // Around the corners of a line of `count` points, onto each next side
    // and along it: on the way out, finding the sides of the way back into
    // `backs` (the side back along segment i at i), or on the way back.
    void turnsOut(const QPointF *line, qsizetype count, QLineF *backs) {
        if (join_ != Qt::RoundJoin) {
            straightTurns<true>(line, count, backs);
            return;
        }
        for (qsizetype i = 1; i + 1 < count; ++i) {
            QLineF next;
            sidesOf(line[i], line[i + 1], halfWidth_, next, backs[i]);
            join(line[i], next);
            sideTo(next.p2());
        }
    }
    void turnsBack(const QPointF *line, qsizetype count, const QLineF *backs) {
        if (join_ != Qt::RoundJoin) {
            straightTurnsBack(line, count, backs);
            return;
        }
        for (qsizetype i = count - 2; i >= 1; --i) {
            join(line[i], backs[i - 1]);
            sideTo(backs[i - 1].p2());
        }
    }
    // Around the corner `focal` onto the side `next`: through the corner on the
    // inside of a turn; on the outside Qt's path arc, or the sides run on to
    // where they meet, cut off where that is too far.
    void join(const QPointF &focal, const QLineF &next) {
        const QLineF previous(back2_, back1_);
        if (samePoint(previous.p2(), next.p1())) return;
        if (join_ == Qt::MiterJoin) {
            miter(focal, previous, next);
            return;
        }
        if (join_ == Qt::BevelJoin) {
            bevel(focal, previous, next);
            return;
        }
        // For a round join the stroker cuts through the corner only on a
        // clearer turn than for the others, and only onto a side longer than
        // half the pen.
        const QLineF shortCut(previous.p2(), next.p1());
        if ((lineIntersection(previous, next) == QLineF::BoundedIntersection ||
             beyondRoundCut(shortCut, previous, sidesApart_)) &&
            fartherThan(next.p1(), next.p2(), halfWidth_)) {
            lineTo(focal);
            lineTo(next.p1());
            return;
        }
        if (onCircle_ && withinOneStep(previous, next)) {
            lineTo(next.p1());
            return;
        }
        const double from = angleOf(previous), to = angleOf(next);
        if (onCircle_) {
            joinOnCircle(focal, from, to, next);
            return;
        }
        const QRectF around(focal.x() - halfWidth_, focal.y() - halfWidth_, halfWidth_ * 2, halfWidth_ * 2);
        PathArc points;
        const int count = pathArc(around, from + 90, -std::abs(to - from), points);
        // A path leaves out a curve that does not move from the point before
        // it: the side's end, or the arc's start where the path lines to it.
        // Only a curve of next to no length needs that point.
        QPointF last;
        for (int i = 0; i < count; ++i) {
            const QPointF &c1 = points[size_t(3 * i)], &c2 = points[size_t(3 * i + 1)], &end = points[size_t(3 * i + 2)];
            if (samePoint(c1, c2) && samePoint(c2, end)) {
                if (i == 0) {
                    const QPointF start = pathArcPoint(around, from + 90);
                    last = samePoint(start, previous.p2()) ? previous.p2() : start;
                }
                if (samePoint(last, c1)) continue;
            }
            cubicTo(c1, c2, end);
            last = end;
        }
        lineTo(next.p1());
    }

private:
    // Whether a join from `previous` onto `next` sweeps one step at most
    // without going the long way round, and so is the chord onto the next
    // side: most corners of a line turn a little. Qt's angles, 0 to 360 from
    // the right, are told apart by the signs of the cross and dot products
    // and by which side of the level each line points; lines within a hair
    // of Qt's zero, where QLineF::angle may snap one onto it, are left to it.
    bool withinOneStep(const QLineF &previous, const QLineF &next) const {
        const double ux = previous.dx(), uy = previous.dy(), vx = next.dx(), vy = next.dy();
        const double sine = uy * vx - ux * vy;  // counter-clockwise with y up, as Qt's angles go
        const double cosine = ux * vx + uy * vy;
        if (sine > 0 || !(cosine > 0)) return false;
        if (cosine * cosine < steps_.leastCosineSquared * (ux * ux + uy * uy) * (vx * vx + vy * vy)) return false;
        const auto nearZero = [](double dx, double dy) { return dx > 0 && std::abs(dy) <= 1e-9 * dx; };
        if (nearZero(ux, uy) || nearZero(vx, vy)) return false;
        // Turning clockwise from above the level to below it passes zero.
        return !(uy < 0 && (vy > 0 || (vy == 0 && vx < 0)));
    }

    // How far out, as a share of the radius, the points between an arc's
    // ends lie so that its `steps` chords of `angle` (of sine `sine`) take
    // the arc's area: chords on the circle cut off a sliver each, which over
    // an end a pixel or two across adds up to several levels of one pixel.
    // With the ends on a circle of radius 1, the triangles from the centre
    // hold (2 reach + (steps - 2) reach^2) sine / 2, set to the sector's
    // steps angle / 2. The points stray from the circle on both sides, still
    // within the chords' deviation.
    static double reachFor(int steps, double angle, double sine) {
        if (steps < 2) return 1;
        const double whole = steps * angle / sine;
        return whole / (1 + std::sqrt(1 + (steps - 2) * whole));
    }

    // Lays the points `steps` - 1 equal turns of (cosine, sine) apart around
    // `focal`, clockwise on the screen from the point given last, and with
    // `whole` the point after the last turn as well.
    void around(const QPointF &focal, int steps, double cosine, double sine, double reach, bool whole) {
        // Copies the loop keeps in registers: a point laid in the ring could
        // otherwise be the focal point, or the ring itself, for all the
        // compiler knows.
        const double focalX = focal.x(), focalY = focal.y();
        RingPoints &ring = ring_;
        double x = (back1_.x() - focalX) * reach, y = (back1_.y() - focalY) * reach;
        const int last = whole ? steps : steps - 1;
#if defined(__SSE2__) || defined(_M_X64)
        // x and y turned side by side: (x cos - y sin, y cos + x sin), the
        // difference taken as the sum with the sine's sign flipped, which is
        // the same double, as is a sum taken the other way round.
        const __m128d cosines = _mm_set1_pd(cosine), sines = _mm_set_pd(sine, -sine);
        const __m128d centre = _mm_set_pd(focalY, focalX);
        __m128d point = _mm_set_pd(y, x);
        // (y, x) by the integer shuffle, which leaves the point where it is.
        const auto turned = [cosines, sines](__m128d p) TOVRAN_LAMBDA_INLINE {
            const __m128d swapped = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_castpd_si128(p), 0x4e));
            return _mm_add_pd(_mm_mul_pd(p, cosines), _mm_mul_pd(swapped, sines));
        };
        // The arc's room is made once, not point by point; a round end's
        // ten or so points are laid two a step.
        const size_t count = size_t(std::max(last, 0));
        double *out = reinterpret_cast<double *>(ring.room(count));
        double *const end = out + 2 * count;
        for (; end - out >= 4; out += 4) {
            point = turned(point);
            _mm_storeu_pd(out, _mm_add_pd(centre, point));
            point = turned(point);
            _mm_storeu_pd(out + 2, _mm_add_pd(centre, point));
        }
        if (out != end) _mm_storeu_pd(out, _mm_add_pd(centre, turned(point)));
        ring.laid(reinterpret_cast<QPointF *>(end));
#else
        for (int i = 0; i < last; ++i) {
            const double turnedX = x * cosine - y * sine;
            y = x * sine + y * cosine;
            x = turnedX;
            ring.emplace_back(focalX + x, focalY + y);
        }
#endif
    }

    // Qt's round join laid on the circle: from the previous side's end
    // clockwise by the difference of the sides' angles (0 to 360 each).
    // Where the next side's angle is the greater that is the long way round,
    // past the next side's start, which is then lined to: the circle gone
    // round inside the line still counts in the pixels it crosses.
    void joinOnCircle(const QPointF &focal, double from, double to, const QLineF &next) {
        const double sweep = std::abs(to - from);
        const int steps = int(std::ceil(sweep * steps_.stepsPerDegree - 1e-9));
        if (steps > 1 || (steps == 1 && to > from)) {
            // Side by side, the two are worked out in one call.
            const double step = sweep / steps * (std::numbers::pi / 180), sine = std::sin(step),
                         cosine = std::cos(step);
            around(focal, steps, cosine, sine, reachFor(steps, step, sine), to > from);
        }
        lineTo(next.p1());
    }

    // QLineF::angle, remembered for the last line measured: a join's next
    // side is the following join's previous side, so a line turning the same
    // way at both its corners is measured once.
    double angleOf(const QLineF &line) {
        if (!angleKnown_ || std::memcmp(&line, &angleLine_, sizeof line) != 0) {
            angleKnown_ = true;
            angleLine_ = line;
            angle_ = line.angle();
        }
        return angle_;
    }

    // Whether the side turns inwards onto `next`: they cross, or the way
    // across from one to the other turns back on the side.
    TOVRAN_ALWAYS_INLINE static bool turnsInside(const QLineF &previous, const QLineF &next) {
        return lineIntersection(previous, next) == QLineF::BoundedIntersection ||
               beyondRightAngle(QLineF(previous.p2(), next.p1()), previous);
    }

public:
    // Whether Qt's angle from `from` to `to` (counter-clockwise, 0 to 360)
    // is more than a right angle. Qt finds it from two arc tangents, a
    // tenth of a thin line's outline; the signs of the cross and dot
    // products tell the same wherever the angle is clear of a right angle
    // and of a whole turn, and only the rest is measured as Qt measures it.
    TOVRAN_ALWAYS_INLINE static bool beyondRightAngle(const QLineF &from, const QLineF &to) {
        const double ux = from.dx(), uy = from.dy(), vx = to.dx(), vy = to.dy();
        const double sine = uy * vx - ux * vy;  // counter-clockwise with y up, as Qt's angles go
        const double cosine = ux * vx + uy * vy;
        const double margin = (std::abs(ux) + std::abs(uy)) * (std::abs(vx) + std::abs(vy)) * 1e-6;
        if (sine < -margin) return true;
        if (sine > margin) {
            if (cosine > margin) return false;
            if (cosine < -margin) return true;
            // Within a part in 10^12 of a right angle (a cap goes straight
            // across its line), Qt's fuzzy comparison takes it for one,
            // unless a line lies so near Qt's zero that it snaps onto it.
            const auto nearZero = [](double dx, double dy) { return dx > 0 && std::abs(dy) <= 1e-9 * dx; };
            if (cosine * cosine <= 1e-24 * (ux * ux + uy * uy) * (vx * vx + vy * vy) && !nearZero(ux, uy) &&
                !nearZero(vx, vy))
                return false;
        }
        const double angle = from.angleTo(to);
        return angle > 90 && !qFuzzyCompare(angle, 90.0);
    }

private:
    // Whether Qt's angle from `from` to `to` passes 90.01 degrees, where the
    // stroker cuts a round join through its corner. As for a right angle, the
    // signs and sizes of the cross and dot products tell it, and only within
    // a hair of that angle is it measured as Qt measures it. Qt's angle is 0
    // where either line is null, its ends the same point but for QPointF's
    // rule near a zero. join asks only across from a side's end to a point
    // it found apart from that end, and from a side whose ends are apart
    // wherever the pen keeps them so (`toApart`).
    static bool beyondRoundCut(const QLineF &from, const QLineF &to, bool toApart) {
        if (!toApart && to.isNull()) return false;
        const double ux = from.dx(), uy = from.dy(), vx = to.dx(), vy = to.dy();
        const double sine = uy * vx - ux * vy;
        const double cosine = ux * vx + uy * vy;
        const double margin = (std::abs(ux) + std::abs(uy)) * (std::abs(vx) + std::abs(vy)) * 1e-6;
        if (sine < -margin) return true;
        if (sine > margin) {
            if (cosine >= 0) return false;
            // The cosine of 90.01 degrees is -1.74533e-4.
            const double norms = (ux * ux + uy * uy) * (vx * vx + vy * vy);
            if (cosine * cosine > 1.7460e-4 * 1.7460e-4 * norms) return true;
            if (cosine * cosine < 1.7446e-4 * 1.7446e-4 * norms) return false;
        }
        return from.angleTo(to) > 90.01;
    }

    // The turns at miter or bevel joins, the most common corners, with every
    // step inline (a point laid is a few instructions; a call, several times
    // that).
    // The way back, a call from the line's code either way, built twice
    // (see flattenCubic).
    [[gnu::noinline]] void straightTurnsBack(const QPointF *line, qsizetype count, const QLineF *backs) {
#if defined(__GNUC__) && defined(__x86_64__)
        if (hasWideLanes()) {
            straightTurnsBackWide(line, count, backs);
            return;
        }
#endif
        straightTurns<false>(line, count, backs);
    }
#if defined(__GNUC__) && defined(__x86_64__)
    __attribute__((target("avx2"), flatten)) void straightTurnsBackWide(const QPointF *line, qsizetype count,
                                                                       const QLineF *backs) {
        straightTurns<false>(line, count, backs);
    }
#endif

    template <bool out>
    TOVRAN_INLINE_CALLS void straightTurns(const QPointF *line, qsizetype count,
                                           std::conditional_t<out, QLineF, const QLineF> *backs) {
        for (qsizetype k = 1; k + 1 < count; ++k) {
            const qsizetype i = out ? k : count - 1 - k;
            QLineF next;
            if constexpr (out) sidesOf(line[i], line[i + 1], halfWidth_, next, backs[i]);
            else next = backs[i - 1];
            const QLineF previous(back2_, back1_);
            if (!samePoint(previous.p2(), next.p1())) {
                if (join_ == Qt::MiterJoin) miter(line[i], previous, next);
                else bevel(line[i], previous, next);
            }
            sideTo(next.p2());
        }
    }

    TOVRAN_INLINE_CALLS void bevel(const QPointF &focal, const QLineF &previous, const QLineF &next) {
        if (turnsInside(previous, next)) lineTo(focal);
        lineTo(next.p1());
    }

    // Whether `to` lies farther than `length` from `from` by QLineF's measure.
    // The sum of squares tells it but within a hair of the length, where the
    // root is taken as Qt takes it.
    static bool fartherThan(const QPointF &from, const QPointF &to, double length) {
        const double dx = to.x() - from.x(), dy = to.y() - from.y();
        const double squared = dx * dx + dy * dy, limit = length * length;
        if (squared > limit * (1 + 1e-9)) return true;
        if (squared < limit * (1 - 1e-9)) return false;
        return lineLength(QLineF(from, to)) > length;
    }

    TOVRAN_INLINE_CALLS void miter(const QPointF &focal, const QLineF &previous, const QLineF &next) {
        QPointF corner;
        const QLineF::IntersectionType sidesMeet = lineIntersection(previous, next, &corner);
        // turnsInside, with the sides' meeting known.
        if (sidesMeet == QLineF::BoundedIntersection || beyondRightAngle(QLineF(previous.p2(), next.p1()), previous)) {
            lineTo(focal);
        } else if (sidesMeet == QLineF::NoIntersection || fartherThan(previous.p2(), corner, miterLength_)) {
            QLineF on(previous);
            setLineLength(on, miterLength_);
            on.translate(previous.dx(), previous.dy());
            QLineF back(next);
            setLineLength(back, miterLength_);
            back.translate(-back.dx(), -back.dy());
            lineTo(on.p2());
            lineTo(back.p1());
        } else {
            lineTo(corner);
        }
        lineTo(next.p1());
    }

    RingPoints &ring_;
    const double halfWidth_, miterLength_;
    const Qt::PenCapStyle cap_;
    const Qt::PenJoinStyle join_;
    const double threshold_;
    // Round ends and joins are cut into pieces that stray at most this far
    // (in device pixels) from the circle: a part of a pixel's coverage no
    // one sees. A line two device pixels wide or less has each curve shorter
    // than a unit cut so as a whole; a wider one the pieces shorter than a
    // unit that flattening its curves comes to, where the engine's flattening
    // turns over-fine. A wider line's pieces are longer, so the sliver
    // between a piece and its circle runs along more of a pixel: they keep
    // closer.
    static constexpr double kThinRoundDeviation = 1.0 / 32, kWideRoundDeviation = 1.0 / 128;
    // In the line's units, as the true distance (see EvenPieces); zero where
    // the engine's flattening stands.
    const double wholeDeviation_, shortDeviation_;
    // A thin pen narrower than a unit has every curve of its round ends
    // shorter than a unit, none of them flattened as the engine would: its
    // ends and joins are laid straight on the circle, in equal steps of angle,
    // without Qt's curves.
    const bool onCircle_;
    const CircleSteps &steps_;
    // Whether a side's ends always lie apart by QPointF's measure, so that
    // its far end is never left out as the same point as its near end: the
    // segment's ends are apart by outlines' measure, and the side's are
    // theirs moved alike by half a pen narrow enough that rounding the move
    // costs at most a few millionths of the segment, where the same point
    // takes ends within a hundredth of it.
    const bool sidesApart_;
    QPointF back2_, back1_;
    QLineF angleLine_;
    double angle_ = 0;
    bool angleKnown_ = false;
};

// LineOutline's outline of a line of two points with flat or square ends,
// laid into `ring` straight: the same points, without the steps only a line
// with corners or round ends takes. Its sides lie half the pen apart and
// never cross, and no point it gives repeats the one before, as long as the
// pen is wide beside the line's coordinates (`size`, the largest of them by
// magnitude); a pen of next to no width is left to LineOutline. The ring is
// left open where LineOutline closes it onto its first point: walking to
// that point again adds nothing. `ring` has room for kMostStraightEndedPoints;
// returns how many were laid, none where the pen is left to LineOutline.
constexpr qsizetype kMostStraightEndedPoints = 9;
qsizetype straightEndedOutline(const QPointF &a, const QPointF &b, double size, double halfWidth, bool square,
                               QPointF *ring) {
    if (!(halfWidth > 1e-6 * (1 + size))) return 0;
    QPointF *const start = ring;
    QLineF first, back;
    sidesOf(a, b, halfWidth, first, back);
    *ring++ = first.p1();
    *ring++ = first.p2();
    // Around an end from the side `previous` onto the side `next`, as
    // LineOutline::cap goes; the point given last, for the next end.
    const auto end = [&](const QLineF &previous, const QPointF &focal, const QLineF &next, bool last) TOVRAN_LAMBDA_INLINE {
        if (square) {
            QLineF out(previous);
            if (QPointF::dotProduct(QPointF(previous.dx(), previous.dy()), QPointF(next.dx(), next.dy())) > 0)
                out = QLineF(previous.p2(), previous.p1());
            else
                out.translate(out.dx(), out.dy());
            setLineLength(out, halfWidth);
            QLineF in(next.p2(), next.p1());
            in.translate(in.dx(), in.dy());
            setLineLength(in, halfWidth);
            *ring++ = out.p2();
            *ring++ = in.p2();
            *ring++ = in.p1();
            return in.p1();
        }
        // Sides that never cross turn inwards only by the way across.
        if (LineOutline::beyondRightAngle(QLineF(previous.p2(), next.p1()), previous)) *ring++ = focal;
        if (!last) *ring++ = next.p1();
        return next.p1();
    };
    const QPointF turned = end(first, b, back, false);
    *ring++ = back.p2();
    end(QLineF(turned, back.p2()), a, first, true);
    return ring - start;
}

} // namespace

bool CoverageRasterizer::outlines(const QPolygonF &line, const LinePen &pen) {
    return outlines(line.constData(), line.size(), pen);
}

bool CoverageRasterizer::outlines(const QPointF *line, qsizetype count, const LinePen &pen) {
    if (count < 2 || !pen.solid || !(pen.width > 0)) return false;
    const Qt::PenJoinStyle join = pen.join;
    if (join != Qt::RoundJoin && join != Qt::MiterJoin && join != Qt::BevelJoin && count > 2) return false;
    // The stroker takes a line that ends where it starts, by its measure, for
    // a loop; one ending a hair away from its start is left to it.
    const QPointF &start = line[0], &end = line[count - 1];
    if (samePoint(start, end) && (start.x() != end.x() || start.y() != end.y())) return false;
    for (qsizetype i = 1; i < count; ++i)
        if (!apart(line[i - 1], line[i])) return false;
    return true;
}

void CoverageRasterizer::addLine(const QPolygonF &line, const LinePen &pen) {
    addLine(line.constData(), line.size(), pen);
}

void CoverageRasterizer::addDashedLine(const QPolygonF &line, const LineDasher &dasher, const LinePen &pen) {
    addDashedLine(line.constData(), line.size(), dasher, pen);
}

void CoverageRasterizer::addDashedLine(const QPointF *line, qsizetype n, const LineDasher &dasher,
                                       const LinePen &pen) {
    dasher.dash(line, n, dashPoints_, dashStarts_);
    if (dashStarts_.size() < 2) return;
    // A boundary's thousand dashes are mostly two points each: their
    // outlines are built here with what the pen and the line share worked
    // out once, and walked together.
    const LineOutline::Pen &shared = LineOutline::Pen::of(pen, scale_);
    const double halfWidth = shared.halfWidth;
    const bool solid = pen.solid && halfWidth > 0;
    const Qt::PenCapStyle cap = shared.cap;
    // As addLine reaches, in device pixels: a line that far inside the clip
    // has every dash on it inside as well.
    const double reach = (halfWidth * 1.5 + (shared.join == Qt::MiterJoin ? shared.miterLength : 0) + 1) * scale_;
    const bool lineInside = withinInside(line, n, reach);
    const double clipLeft = walk_.left - reach, clipTop = walk_.top - reach;
    const double clipRight = walk_.left + walk_.width + reach, clipBottom = walk_.top + walk_.height + reach;
    LineOutline outline(ring_, shared);
    // Only grown: what it held is written over.
    const size_t room = (dashStarts_.size() - 1) * size_t(kMostStraightEndedPoints);
    if (dashRings_.size() < room) dashRings_.resize(room);
    dashRingStarts_.assign(1, 0);
    for (size_t piece = 0; piece + 1 < dashStarts_.size(); ++piece) {
        const QPointF *points = dashPoints_.data() + dashStarts_[piece];
        const qsizetype count = dashStarts_[piece + 1] - dashStarts_[piece];
        if (count == 2 && solid) {
            const QPointF &a = points[0], &b = points[1];
            // apart's measure, told without a root where one side alone passes it.
            const double size = std::max({std::abs(a.x()), std::abs(a.y()), std::abs(b.x()), std::abs(b.y())});
            if (std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) > 1e-6 * (1 + size) || apart(a, b)) {
                if (!lineInside) {
                    // A dash wholly beside the clip adds nothing to it: one to its
                    // left, a closed ring, adds as much cover to each row as it
                    // takes away.
                    const double x1 = a.x() * scale_ + dx_, x2 = b.x() * scale_ + dx_;
                    const double y1 = a.y() * scale_ + dy_, y2 = b.y() * scale_ + dy_;
                    if (std::max(x1, x2) < clipLeft || std::min(x1, x2) > clipRight || std::max(y1, y2) < clipTop ||
                        std::min(y1, y2) > clipBottom)
                        continue;
                }
                if (cap != Qt::RoundCap) {
                    const qsizetype laid = dashRingStarts_.back();
                    if (const qsizetype corners = straightEndedOutline(a, b, size, halfWidth, cap == Qt::SquareCap,
                                                                       dashRings_.data() + laid)) {
                        dashRingStarts_.push_back(laid + corners);
                        continue;
                    }
                }
                // addLine's steps for a line of two points, which is no loop.
                ring_.clear();
                QLineF first, back;
                sidesOf(a, b, halfWidth, first, back);
                outline.moveTo(first.p1());
                outline.lineTo(first.p2());
                outline.cap(b, back);
                outline.lineTo(back.p2());
                outline.cap(a, first);
                addPoints(ring_.data(), qsizetype(ring_.size()), lineInside || withinInside(points, 2, reach));
                continue;
            }
        }
        if (outlines(points, count, pen)) {
            addLine(points, count, pen);
            continue;
        }
        // A dash with a corner it hardly moves from, as a dash of no length is
        // stroked by Qt's stroker itself.
        QPainterPath path(points[0]);
        for (qsizetype i = 1; i < count; ++i) path.lineTo(points[i]);
        addPath(pen.stroker.createStroke(path));
    }
    addRings(dashRings_.data(), dashRingStarts_, lineInside);
}

void CoverageRasterizer::addLine(const QPointF *line, qsizetype n, const LinePen &pen) {
    const LineOutline::Pen &shared = LineOutline::Pen::of(pen, scale_);
    const double halfWidth = shared.halfWidth;
    ring_.clear();
    LineOutline outline(ring_, shared);
    // Every corner of the outline lies near a corner of the line: half the
    // pen away on a side or a round join or cap, a little more at a square
    // cap's corners, at most a miter's length further at a miter join. A line
    // that far inside the clip has its outline inside, tested corner by corner
    // on the line's few corners rather than the outline's many (a pixel spare
    // for the arithmetic).
    const double reach = halfWidth * 1.5 + outline.miterReach() + 1;
    const bool inside = withinInside(line, n, reach * scale_);
    if (n == 2) {
        // Most of a road network's pieces: no corner to turn, and no loop,
        // the two ends being apart by outlines' measure.
        QLineF first, back;
        sidesOf(line[0], line[1], halfWidth, first, back);
        outline.moveTo(first.p1());
        outline.sideTo(first.p2());
        outline.cap(line[1], back);
        outline.sideTo(back.p2());
        outline.cap(line[0], first);
        addPoints(ring_.data(), qsizetype(ring_.size()), inside);
        return;
    }
    // Only grown: what it held is written over.
    if (backSides_.size() < size_t(n)) backSides_.resize(size_t(n));
    // Along one side, around the far end, back along the other side, around
    // the start.
    QLineF first;
    sidesOf(line[0], line[1], halfWidth, first, backSides_[0]);
    outline.moveTo(first.p1());
    outline.sideTo(first.p2());
    outline.turnsOut(line, n, backSides_.data());
    const QLineF back = backSides_[size_t(n - 2)];
    // A loop has no ends: each side is a ring of its own, joined where it closes.
    const bool loop = samePoint(line[0], line[n - 1]);
    if (loop) {
        outline.join(line[n - 1], first);
        addPoints(ring_.data(), qsizetype(ring_.size()), inside);
        ring_.clear();
        outline.moveTo(back.p1());
    } else {
        outline.cap(line[n - 1], back);
    }
    outline.sideTo(back.p2());
    outline.turnsBack(line, n, backSides_.data());
    if (loop) outline.join(line[0], back);
    else outline.cap(line[0], first);
    addPoints(ring_.data(), qsizetype(ring_.size()), inside);
}

namespace {

// A pixel's coverage (0-255) from its signed area, as the engine finds it.
template <bool oddEven> inline uint coverageOf(std::int64_t area) {
    int coverage = int(area >> (kPixelBits * 2 + 1 - 8));
    if (coverage < 0) coverage = -coverage;
    if constexpr (oddEven) {
        coverage &= 511;
        if (coverage > 256) coverage = 512 - coverage;
        else if (coverage == 256) coverage = 255;
    } else if (coverage >= 256) {
        coverage = 255;
    }
    return uint(coverage);
}

// A colour, straight, premultiplied and scaled by every coverage, 0 to 255.
// A layer lays one colour on shape after shape: the last few colours' shades
// are kept, each thread its own, found by the straight colour, so that a
// shape's colour is premultiplied only when its shades are made.
const QRgb *shadesOf(QRgb straight) {
    constexpr int kept = 8;
    struct Shades {
        QRgb colors[kept] = {};
        QRgb shades[kept][256] = {};
        int count = 0, next = 0;
        int last = 0;  // the slot found last: a layer's shapes come one after another
    };
    TOVRAN_THREAD_LOCAL Shades s;
    if (s.colors[s.last] == straight && s.count > 0) [[likely]]
        return s.shades[s.last];
    for (int i = 0; i < s.count; ++i)
        if (s.colors[i] == straight) {
            s.last = i;
            return s.shades[i];
        }
    const int slot = s.next;
    s.last = slot;
    s.next = (s.next + 1) % kept;
    s.count = std::min(s.count + 1, kept);
    s.colors[slot] = straight;
    // The engine premultiplies in sixteen bits a channel and rounds back to
    // eight: a few colours come out a step above qPremultiply's.
    const QRgb color = QRgba64::fromArgb32(straight).premultiplied().toArgb32();
    QRgb *shades = s.shades[slot];
    for (uint coverage = 0; coverage < 255; ++coverage) shades[coverage] = scaledPixel(color, coverage);
    shades[255] = color;
    return shades;
}

// A run of pixels of one coverage; `wide`, where the processor is known to
// have 256-bit lanes.
template <bool wide> inline void blendRun(QRgb *out, int count, const QRgb *shades, uint coverage) {
    if (coverage == 0 || count <= 0) return;
    const QRgb shade = shades[coverage];
    // An opaque shade leaves nothing of the pixels under it: they need not be read.
    if (qAlpha(shade) == 255) {
        int x = 0;
#if defined(__SSE2__) || defined(_M_X64)
        const __m128i shades = _mm_set1_epi32(int(shade));
        for (; x + 4 <= count; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), shades);
#endif
        for (; x < count; ++x) out[x] = shade;
        return;
    }
    // Most runs are a pixel or a few: the edges of a shape, and thin lines.
    if (count < 8) {
#if defined(__GNUC__) && defined(__x86_64__)
        // A single pixel costs less on its own than through a mask.
        if (wide && count > 1) {
            blendFewWide(out, count, shade);
            return;
        }
#endif
        for (int x = 0; x < count; ++x) out[x] = overPixel(shade, out[x]);
        return;
    }
#if defined(__GNUC__) && defined(__x86_64__)
    // Straight to the lanes: a fill's runs between its edges are many, and
    // asking again at each whether the processor has them cost a fifth of
    // laying a short run.
    if constexpr (wide) {
        blendSolidWide(out, count, shade);
        return;
    }
#endif
    blendSolidRow(out, count, shade);
}

// blendRun out of line, for the sweep: inline, the rarer runs would have
// the sweep's steps keep fewer of their values in registers. Opaque to the
// compiler's work across functions too: the registers the runs' code
// happens to use would otherwise steer how the sweep keeps its own, so
// that any change to that code moved the sweep's cost either way.
template <bool wide> [[gnu::noinline]] TOVRAN_OPAQUE void blendRunApart(QRgb *out, int count, const QRgb *shades, uint coverage) {
    blendRun<wide>(out, count, shades, coverage);
}

// One pixel of a given coverage: most pixels a shape's edges cross.
inline void blendPixel(QRgb *out, const QRgb *shades, uint coverage) {
    if (coverage == 0) return;
    *out = overPixel(shades[coverage], *out);
}

// Constants of the lanes, made once a shape and hidden from the compiler:
// the sweep's loop calls out for its runs, which leave no lanes as they
// were, so the compiler would build them afresh at every step instead.
struct LaneConstants {
#if defined(__GNUC__) && defined(__x86_64__)
    __m256i half;  // 0x80 in each sixteen-bit lane
    __m256i full;  // 255 in each 32-bit lane
    __m256i fold;  // 512 in each 32-bit lane
    __m256i low;   // 0xff in each sixteen-bit lane
    // The shape's premultiplied colour, its even bytes and its odd ones each
    // in the low byte of a sixteen-bit lane.
    __m256i evenBytes, oddBytes;
#endif
};

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) inline LaneConstants laneConstants(const QRgb *shades) {
    const QRgb color = shades[255];
    LaneConstants k{_mm256_set1_epi16(0x80), _mm256_set1_epi32(255), _mm256_set1_epi32(512), _mm256_set1_epi16(0xff),
                    _mm256_set1_epi32(int(color & 0xff00ff)), _mm256_set1_epi32(int((color >> 8) & 0xff00ff))};
    asm("" : "+x"(k.half), "+x"(k.full), "+x"(k.fold), "+x"(k.low), "+x"(k.evenBytes), "+x"(k.oddBytes));
    return k;
}

// The shades of eight coverages (0-255, a 32-bit lane each): the colour
// scaled by each, rounded as scaledPixel rounds it, which is what shadesOf
// keeps for each coverage (the colour itself at 255, which scaling by 255
// leaves as it is). Worked out rather than looked up: a gather of eight
// takes some twenty-five cycles on the processors measured, longer than the
// arithmetic, and a thin line's sweep lays eight pixels at nearly every row.
__attribute__((target("avx2"), always_inline)) inline __m256i shadesWide(__m256i coverage, const LaneConstants &k) {
    // Each coverage in both sixteen-bit lanes of its pixel.
    const __m256i twice = _mm256_or_si256(coverage, _mm256_slli_epi32(coverage, 16));
    __m256i even = _mm256_mullo_epi16(k.evenBytes, twice);
    __m256i odd = _mm256_mullo_epi16(k.oddBytes, twice);
    even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(even, _mm256_srli_epi16(even, 8)), k.half), 8);
    odd = _mm256_andnot_si256(k.low, _mm256_add_epi16(_mm256_add_epi16(odd, _mm256_srli_epi16(odd, 8)), k.half));
    return _mm256_or_si256(even, odd);
}

// Eight pixels, each laid under a premultiplied shade of its own: what a
// shade's alpha leaves of the pixel under it, channel by channel as
// scaledChannelsWide rounds it, plus the shade. The channels are worked in
// two sets of sixteen-bit lanes, the even bytes and the odd, which takes
// fewer steps than unpacking the pixels and the alphas and packing back.
__attribute__((target("avx2"), always_inline)) inline __m256i underShadesWide(__m256i pixels, __m256i shade,
                                                                             __m256i half, __m256i low) {
    // 255 less each shade's alpha, in both sixteen-bit lanes of its pixel.
    const __m256i keep = _mm256_shuffle_epi8(
        _mm256_xor_si256(shade, _mm256_set1_epi32(-1)),
        _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11,
                         -1, 15, -1, 15, -1));
    // The products stay below 2^16 with their rounding added.
    __m256i even = _mm256_mullo_epi16(_mm256_and_si256(pixels, low), keep);
    __m256i odd = _mm256_mullo_epi16(_mm256_srli_epi16(pixels, 8), keep);
    even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(even, _mm256_srli_epi16(even, 8)), half), 8);
    odd = _mm256_andnot_si256(low, _mm256_add_epi16(_mm256_add_epi16(odd, _mm256_srli_epi16(odd, 8)), half));
    return _mm256_add_epi8(shade, _mm256_or_si256(even, odd));
}

// The coverage of eight cells, a 32-bit lane each, with the cover carried to
// them; the cover carried out is left in `carriedOut`. Exact while the
// shape's sums stay within 32 bits. With `checked`, `fits` tells whether
// they do.
template <bool oddEven, bool checked>
__attribute__((target("avx2"), always_inline)) inline __m256i eightCoverages(const CoverageCell *cells,
                                                                             std::int64_t carried,
                                                                             std::int64_t &carriedOut, bool &fits,
                                                                             const LaneConstants &k) {
    static_assert(sizeof(CoverageCell) == 8 && offsetof(CoverageCell, cover) == 0, "cells are (cover, area) pairs");
    const auto *from = reinterpret_cast<const __m256i *>(cells);
    const __m256i apart = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(from), apart);
    const __m256i high = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(from + 1), apart);
    __m256i cover = _mm256_permute2x128_si256(low, high, 0x20);
    const __m256i area = _mm256_permute2x128_si256(low, high, 0x31);
    // The cover carried to each cell: sums within each half, then the first
    // half's sum added to the second.
    cover = _mm256_add_epi32(cover, _mm256_slli_si256(cover, 4));
    cover = _mm256_add_epi32(cover, _mm256_slli_si256(cover, 8));
    // The first half's sum, its last lane, moved to the second half by
    // shuffles that need no index held in a register.
    const __m256i firstHalf = _mm256_permute2x128_si256(_mm256_shuffle_epi32(cover, 0xff), cover, 0x08);
    cover = _mm256_add_epi32(cover, firstHalf);
    cover = _mm256_add_epi32(cover, _mm256_set1_epi32(std::int32_t(carried)));
    if constexpr (checked) {
        // A value lies within the bound either way when, the bound added, no
        // bit from twice the bound up is set.
        Q_ASSERT(carried == std::int32_t(carried));
        fits = _mm256_testz_si256(_mm256_add_epi32(cover, _mm256_set1_epi32(kMostCoverInLanes)),
                                  _mm256_set1_epi32(-kMostCoverInLanes * 2));
    } else {
        fits = true;
    }
    // coverageOf, lane by lane.
    __m256i coverage = _mm256_sub_epi32(_mm256_slli_epi32(cover, kPixelBits + 1), area);
    coverage = _mm256_abs_epi32(_mm256_srai_epi32(coverage, kPixelBits * 2 + 1 - 8));
    if constexpr (oddEven) {
        coverage = _mm256_and_si256(coverage, _mm256_set1_epi32(511));
        coverage = _mm256_min_epi32(coverage, _mm256_sub_epi32(k.fold, coverage));
    }
    coverage = _mm256_min_epi32(coverage, k.full);
    carriedOut = _mm256_extract_epi32(cover, 7);
    return coverage;
}

// Eight cells from `cells` laid onto the eight pixels from `out` (cell i
// holds pixel i - 1), with the cover carried in `cover`: every pixel takes
// the coverage the cell-by-cell sweep gives it, an empty cell's pixel the
// cover carried to it, so runs and single pixels come out alike. The cells
// are cleared, and `cover` becomes the cover carried out. Exact while the
// shape's sums stay within 32 bits (see kMostEdgesInLanes); `checked`, the
// sums are tested first, and where they would not fit nothing is done and
// false returned. With `coverages`, the eight coverages also go there, a
// byte each.
template <bool oddEven, bool checked = false>
__attribute__((target("avx2"))) inline bool laidEight(CoverageCell *cells, QRgb *out, std::int64_t &cover,
                                                      const LaneConstants &k,
                                                      std::uint8_t *coverages = nullptr) {
    std::int64_t carriedOut;
    bool fits;
    const __m256i coverage = eightCoverages<oddEven, checked>(cells, cover, carriedOut, fits, k);
    if (checked && !fits) return false;
    cover = carriedOut;
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(cells), _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(cells) + 1, _mm256_setzero_si256());
    if (coverages) {
        // Each lane's low byte, four from each half.
        const __m256i lowBytes = _mm256_shuffle_epi8(
            coverage, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(coverages),
                         _mm_unpacklo_epi32(_mm256_castsi256_si128(lowBytes), _mm256_extracti128_si256(lowBytes, 1)));
    }
    // overPixel with each pixel's shade; the shade of no coverage is nothing
    // at all, which leaves a pixel as it was.
    const __m256i shade = shadesWide(coverage, k);
    auto *target = reinterpret_cast<__m256i *>(out);
    _mm256_storeu_si256(target, underShadesWide(_mm256_loadu_si256(target), shade, k.half, k.low));
    return true;
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// Eight pixels laid on, each with the shade of its own coverage, as laidEight
// lays them: `masked`, only the first `count`.
template <bool masked>
__attribute__((target("avx2"))) inline void blendEightWide(QRgb *out, const std::uint8_t *coverage, const LaneConstants &k,
                                                           int count = 8) {
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    std::int64_t eight;
    std::memcpy(&eight, coverage, sizeof eight);
    __m256i index = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(eight));
    if constexpr (masked) index = _mm256_and_si256(index, mask);
    const __m256i shade = shadesWide(index, k);
    auto *target = reinterpret_cast<int *>(out);
    const __m256i pixels = masked ? _mm256_maskload_epi32(target, mask)
                                  : _mm256_loadu_si256(reinterpret_cast<const __m256i *>(target));
    const __m256i blended = underShadesWide(pixels, shade, k.half, k.low);
    if constexpr (masked) _mm256_maskstore_epi32(target, mask, blended);
    else _mm256_storeu_si256(reinterpret_cast<__m256i *>(target), blended);
}
#endif


// The image's rows, where a shape is laid on.
struct RowsOut {
    uchar *pixels;
    qsizetype bytesPerLine;
};

// Lays the rows' cells on and clears them. Only the cells with anything in
// them are visited; the pixels between share the cover carried in. In `wide`
// lanes, eight cells are laid on together from each cell found; `checked`,
// only where their sums fit the lanes. With `keep`, each pixel's coverage
// also goes into `record` as it is laid on.
//
// One loop over all the rows, each row's words of marks walked by their
// index: a thin line's row holds a marked cell or two, so what a row costs
// beyond its cells is much of the sweep. With a function a row, or the
// words walked by a pointer to the row's end, the compiler kept the rows'
// pointers on the stack.
template <bool oddEven, bool wide, bool checked = false, bool keep = false>
TOVRAN_ALWAYS_INLINE void sweepRows(const EdgeWalk &w, const RowsOut &image, const QRgb *shades, int firstRow, int lastRow,
                                    int gridTop, [[maybe_unused]] const LaneConstants *lanesConstants = nullptr,
                                    [[maybe_unused]] CoverageRecord *record = nullptr) {
    if (firstRow > lastRow) return;
    // Read once: the cells' stores could otherwise be taken to change them.
    const int width = w.width;
    const size_t wordsPerRow = size_t(w.wordsPerRow), stride = size_t(w.stride);
    const qsizetype bytesPerLine = image.bytesPerLine;
    std::uint64_t *marks = w.marks + size_t(firstRow - gridTop) * wordsPerRow;
    std::uint64_t *const lastMarks = marks + size_t(lastRow - firstRow) * wordsPerRow;
    CoverageCell *cells = w.cells + size_t(firstRow - gridTop) * stride;
    // The first pixel of the clip in the first row.
    uchar *line = image.pixels + (w.top + firstRow) * image.bytesPerLine + qsizetype(w.left) * qsizetype(sizeof(QRgb));
    // Eight cells from cell i are laid together where i - 1 is below this:
    // the place left of the clip has no pixel, and the eight must end
    // within the row.
    [[maybe_unused]] const unsigned eightsBelow = width >= 7 ? unsigned(width - 7) : 0u;
    [[maybe_unused]] int row = firstRow;
    const int wordsPerRowInt = int(wordsPerRow);
    for (;;) {
        QRgb *const out = reinterpret_cast<QRgb *>(line);
        const auto run = [&](int pixel, int count, uint coverage) {
            if constexpr (keep) {
                if (coverage != 0 && count > 0) record->add(w.left + pixel, count, std::uint8_t(coverage));
            }
            if (coverage != 0 && count > 0) blendRunApart<wide>(out + pixel, count, shades, coverage);
        };
        // Cell i holds pixel i - 1.
        std::int64_t cover = 0;
        int next = 0;  // the first pixel not yet given its coverage
        [[maybe_unused]] bool started = false;
        // Checked, the rest of a row is laid on cell by cell from the first
        // step whose sums would not fit the lanes.
        [[maybe_unused]] bool lanes = true;
        // Most rows of a thin line have a word or two of marks: reading every
        // word once costs less than finding the first and last marked ones.
        // A row has a word of marks at least, for the place left of the clip.
        int wordAt = 0;
        do {
            std::uint64_t *const word = marks + wordAt;
            std::uint64_t bits = *word;
            if (!bits) continue;
            *word = 0;
            if constexpr (keep) {
                if (!started) record->startRow(w.top + row, width);
                started = true;
            }
            const int base = wordAt * 64;
            do {
                const int bit = std::countr_zero(bits);
                const int i = base + bit;
#if defined(__GNUC__) && defined(__x86_64__)
                if constexpr (wide) {
                    if ((!checked || lanes) && unsigned(i - 1) < eightsBelow) {
                        // A thin line's crossing starts with no cover carried
                        // to it. Checked, the pixels before it wait for the
                        // step's test; they are the step's neighbours, not its own.
                        const std::int64_t carried = cover;
                        const auto before = [&] {
                            if (carried != 0 && i - 1 > next) [[unlikely]]
                                run(next, i - 1 - next, coverageOf<oddEven>(carried * (kOnePixel * 2)));
                        };
                        if constexpr (!checked) before();
                        [[maybe_unused]] std::uint8_t eight[8];
                        if (laidEight<oddEven, checked>(cells + i, out + i - 1, cover, *lanesConstants,
                                                       keep ? eight : nullptr)) {
                            if constexpr (checked) before();
                            if constexpr (keep) record->addEight(w.left + i - 1, eight);
                            next = i + 7;
                            // The step's marks go. Past the word's end the
                            // rotation clears marks at its start, gone already;
                            // the step's cells in the next word go from that
                            // word, not yet read.
                            bits &= std::rotl(~std::uint64_t(0xff), bit);
                            if (bit > 56) word[1] &= ~std::uint64_t(0) << (bit - 56);
                            continue;
                        }
                        lanes = false;
                    }
                }
#endif
                bits &= bits - 1;
                const std::int64_t carried = cover;
                cover += cells[i].cover;
                // The place left of the clip carries cover only.
                if (i > 0) {
                    // Most cells lie next to the one before: no run between.
                    if (i - 1 > next) run(next, i - 1 - next, coverageOf<oddEven>(carried * (kOnePixel * 2)));
                    const uint coverage = coverageOf<oddEven>(cover * (kOnePixel * 2) - cells[i].area);
                    if constexpr (keep) {
                        if (coverage != 0) record->add(w.left + i - 1, 1, std::uint8_t(coverage));
                    }
                    blendPixel(out + i - 1, shades, coverage);
                    next = i;
                }
                cells[i] = {0, 0};
            } while (bits);
        } while (++wordAt < wordsPerRowInt);
        // Cover left over runs to the clip's right edge: the shape goes on beyond it.
        if (cover != 0) run(next, width - next, coverageOf<oddEven>(cover * (kOnePixel * 2)));
        if (marks == lastMarks) break;
        marks += wordsPerRow;
        cells += stride;
        line += bytesPerLine;
        if constexpr (keep) ++row;
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
template <bool oddEven, bool checked>
__attribute__((target("avx2"))) void sweepRowsWide(const EdgeWalk &w, const RowsOut &image, const QRgb *shades,
                                                   int firstRow, int lastRow, int gridTop) {
    const LaneConstants k = laneConstants(shades);
    sweepRows<oddEven, true, checked>(w, image, shades, firstRow, lastRow, gridTop, &k);
}
#endif

// A band's kept cells summed into the grid, each cell at its place as it is
// kept: `cells` and `marks` are where the clip's first row would lie.
TOVRAN_ALWAYS_INLINE void layKept(const KeptCell *k, const KeptCell *end, std::uintptr_t cells, std::uintptr_t marks) {
#if defined(__GNUC__)
#pragma GCC unroll 2
#endif
    for (; k != end; ++k) {
        const std::uintptr_t at = k->at;
        CoverageCell &cell = *reinterpret_cast<CoverageCell *>(cells + at * sizeof(CoverageCell));
        cell.area = std::int32_t(std::uint32_t(cell.area) + std::uint32_t(k->area));
        cell.cover = std::int32_t(std::uint32_t(cell.cover) + std::uint32_t(k->cover));
        *reinterpret_cast<std::uint64_t *>(marks + at / 64 * sizeof(std::uint64_t)) |= std::uint64_t(1) << (at & 63);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
// Whether the processor shifts by a register other than the count one:
// each kept cell's mark otherwise takes a move more. Taken only with wide
// lanes, which came with it, so that the tests of the narrow loops reach
// the plain one as well.
inline bool hasFreeShifts() {
    static const bool free = [] {
        __builtin_cpu_init();
        return hasWideLanes() && __builtin_cpu_supports("bmi2");
    }();
    return free;
}
__attribute__((target("bmi2"))) void layKeptFreeShifts(const KeptCell *k, const KeptCell *end, std::uintptr_t cells,
                                                      std::uintptr_t marks) {
    layKept(k, end, cells, marks);
}
#endif
[[gnu::noinline]] void layKeptPlain(const KeptCell *k, const KeptCell *end, std::uintptr_t cells, std::uintptr_t marks) {
    layKept(k, end, cells, marks);
}

// Hands `rows` each run of rows the shape reaches, with the grid's top row:
// the whole grid, or band by band, each band's kept cells first laid into
// the grid (and then let go).
template <typename Rows> void forEachGridRows(const EdgeWalk &w, Rows &&rows) {
    if (!w.bands) {
        rows(w.firstRow, w.lastRow, 0);
        return;
    }
    const int height = 1 << w.bandShift;
    for (int band = w.firstRow >> w.bandShift; band <= w.lastRow >> w.bandShift; ++band) {
        KeptBand &kept = w.bands[band];
        if (kept.end == kept.start.get()) continue;
        // The band's first row is the grid's first. The grid is addressed
        // from where the clip's first row would lie, so that a kept cell's
        // place is its index as it is, with nothing taken off each.
        const std::uintptr_t bandStart = std::uintptr_t(band << w.bandShift) * std::uintptr_t(w.stride);
        const std::uintptr_t cells = std::uintptr_t(w.cells) - bandStart * sizeof(CoverageCell);
        const std::uintptr_t marks = std::uintptr_t(w.marks) - bandStart / 64 * sizeof(std::uint64_t);
#if defined(__GNUC__) && defined(__x86_64__)
        if (hasFreeShifts()) layKeptFreeShifts(kept.start.get(), kept.end, cells, marks);
        else
#endif
            layKeptPlain(kept.start.get(), kept.end, cells, marks);
        kept.end = kept.start.get();
        const int first = band * height;
        rows(std::max(first, w.firstRow), std::min(first + height - 1, w.lastRow), first);
    }
}

} // namespace

void CoverageRasterizer::blend(const ImageRows &image, QRgb color) {
    keepCell(walk_);
    walk_.valid = false;
    const EdgeWalk &w = walk_;
    const auto sweepRows = [&](int first, int last, int gridTop) {
        if (oddEven_) sweep<true>(image, color, first, last, gridTop);
        else sweep<false>(image, color, first, last, gridTop);
    };
    forEachGridRows(w, sweepRows);
    walk_.firstRow = walk_.height;
    walk_.lastRow = -1;
}

template <bool oddEven> void CoverageRasterizer::sweep(const ImageRows &image, QRgb color, int firstRow, int lastRow, int gridTop) {
    const QRgb *const shades = shadesOf(color);
    const RowsOut rows{image.pixels, image.bytesPerLine};
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasWideLanes()) {
        if (edges_ < kMostEdgesInLanes) sweepRowsWide<oddEven, false>(walk_, rows, shades, firstRow, lastRow, gridTop);
        else sweepRowsWide<oddEven, true>(walk_, rows, shades, firstRow, lastRow, gridTop);
        return;
    }
#endif
    sweepRows<oddEven, false>(walk_, rows, shades, firstRow, lastRow, gridTop);
}

namespace {



#if defined(__GNUC__) && defined(__x86_64__)
template <bool oddEven, bool checked>
__attribute__((target("avx2"))) void keptRowsWide(const EdgeWalk &w, CoverageRecord &record, const RowsOut &image,
                                                  const QRgb *shades, int firstRow, int lastRow, int gridTop) {
    const LaneConstants k = laneConstants(shades);
    sweepRows<oddEven, true, checked, true>(w, image, shades, firstRow, lastRow, gridTop, &k, &record);
}
#endif

template <bool oddEven>
void keptRowsOf(const EdgeWalk &w, qsizetype edges, CoverageRecord &record, const RowsOut &image, const QRgb *shades,
                int firstRow, int lastRow, int gridTop) {
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasWideLanes()) {
        if (edges < kMostEdgesInLanes) keptRowsWide<oddEven, false>(w, record, image, shades, firstRow, lastRow, gridTop);
        else keptRowsWide<oddEven, true>(w, record, image, shades, firstRow, lastRow, gridTop);
        return;
    }
#endif
    sweepRows<oddEven, false, false, true>(w, image, shades, firstRow, lastRow, gridTop, nullptr, &record);
}


} // namespace

void CoverageRasterizer::blend(const ImageRows &image, QRgb color, CoverageRecord &record) {
    keepCell(walk_);
    walk_.valid = false;
    const EdgeWalk &w = walk_;
    const QRgb *const shades = shadesOf(color);
    const RowsOut rowsOut{image.pixels, image.bytesPerLine};
    const auto keptOf = [&](int first, int last, int gridTop) {
        if (oddEven_) keptRowsOf<true>(w, edges_, record, rowsOut, shades, first, last, gridTop);
        else keptRowsOf<false>(w, edges_, record, rowsOut, shades, first, last, gridTop);
    };
    forEachGridRows(w, keptOf);
    record.finish();
    walk_.firstRow = walk_.height;
    walk_.lastRow = -1;
}

namespace {

// A record's pieces laid on. In `wide` lanes each list goes eight pixels at
// a time, the last few under a mask: most lists are a thin line's crossing
// of a row, one step of eight, laid on in this loop rather than through a
// call each. The lists' bytes may be read past their end (see
// CoverageRecord::kPadding).
template <bool wide>
TOVRAN_ALWAYS_INLINE void layRecord(const CoverageRecord &record, uchar *pixels, qsizetype bytesPerLine,
                                    const QRgb *shades, [[maybe_unused]] const LaneConstants *lanes = nullptr) {
    // Read once: the pixels' stores could otherwise be taken to change the record.
    const std::uint8_t *const pieces = record.pieces.data();
    const std::uint32_t *const starts = record.rowStarts.data();
    const int rows = record.rows();
    uchar *line = pixels + record.top * bytesPerLine;
    for (int row = 0; row < rows; ++row, line += bytesPerLine) {
        const std::uint8_t *at = pieces + starts[row];
        const std::uint8_t *const end = pieces + starts[row + 1];
        QRgb *const out = reinterpret_cast<QRgb *>(line);
        CoveragePiece piece;
        while (at < end) {
            at = nextPiece(at, piece);
            if (!piece.list) {
                blendRun<wide>(out + piece.x, piece.length, shades, *piece.coverage);
                continue;
            }
#if defined(__GNUC__) && defined(__x86_64__)
            if constexpr (wide) {
                int x = 0;
                for (; x + 8 <= piece.length; x += 8)
                    blendEightWide<false>(out + piece.x + x, piece.coverage + x, *lanes);
                if (x < piece.length)
                    blendEightWide<true>(out + piece.x + x, piece.coverage + x, *lanes, piece.length - x);
                continue;
            }
#endif
            for (int i = 0; i < piece.length; ++i) blendPixel(out + piece.x + i, shades, piece.coverage[i]);
        }
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) void layRecordWide(const CoverageRecord &record, uchar *pixels, qsizetype bytesPerLine,
                                                   const QRgb *shades) {
    const LaneConstants k = laneConstants(shades);
    layRecord<true>(record, pixels, bytesPerLine, shades, &k);
}
#endif

} // namespace

void CoverageRasterizer::blend(const ImageRows &image, const CoverageRecord &record, QRgb color) {
    if (record.rows() <= 0) return;
    const QRgb *const shades = shadesOf(color);
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasWideLanes()) {
        layRecordWide(record, image.pixels, image.bytesPerLine, shades);
        return;
    }
#endif
    layRecord<false>(record, image.pixels, image.bytesPerLine, shades);
}

} // namespace tovran

#undef TOVRAN_ALWAYS_INLINE
#undef TOVRAN_CELLS_ONE_BY_ONE
