#include "core/map/vector/coverage_rasterizer.h"
#include "support/image_difference.h"
#include "support/tile_backdrop.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tovran;

namespace {

QImage backdrop(qreal ratio) { return tovran::test::tileBackdrop(QSize(512, 512), ratio); }

// Rings of a kind, in tile pixels, from a fixed seed.
QList<QPolygonF> ringsOf(const QString &kind, quint32 seed) {
    QRandomGenerator random(seed);
    const auto between = [&random](double low, double high) { return low + random.bounded(high - low); };
    QList<QPolygonF> rings;
    if (kind == QLatin1String("stars")) {
        // Self-crossing rings of odd corners at any offset, some reaching past the tile.
        for (int ring = 0; ring < 6; ++ring) {
            QPolygonF star;
            const QPointF centre(between(-60, 570), between(-60, 570));
            const double radius = between(40, 300);
            for (int i = 0; i < 7; ++i) {
                const double angle = 2 * M_PI * (i * 3 % 7) / 7 + between(0, 0.3);
                star << centre + radius * QPointF(std::cos(angle), std::sin(angle));
            }
            rings << star;
        }
    } else if (kind == QLatin1String("houses")) {
        // Many small rings, some sharing walls or a fraction of a pixel apart.
        for (int i = 0; i < 300; ++i) {
            const QPointF at(between(-10, 515), between(-10, 515));
            const double w = between(0.3, 14), h = between(0.3, 14);
            rings << QPolygonF({at, at + QPointF(w, between(-1, 1)), at + QPointF(w, h), at + QPointF(0, h)});
            if (i % 10 == 0) rings << QPolygonF({at + QPointF(w, 0), at + QPointF(2 * w, 0), at + QPointF(2 * w, h), at + QPointF(w, h)});
        }
    } else if (kind == QLatin1String("shades")) {
        // Few rings of thousands of corners, far larger than the tile: more
        // edges in one shape than are laid on eight pixels at a time.
        for (int ring = 0; ring < 3; ++ring) {
            QPolygonF shade;
            const QPointF centre(between(0, 512), between(0, 512));
            const double radius = between(300, 2500);
            for (int i = 0; i < 3000; ++i) {
                const double angle = 2 * M_PI * i / 3000;
                const double r = radius * (1 + 0.2 * std::sin(5 * angle + ring) + 0.03 * std::sin(61 * angle));
                shade << centre + r * QPointF(std::cos(angle), std::sin(angle));
            }
            rings << shade;
        }
    } else if (kind == QLatin1String("wound")) {
        // Rings turning the same way over one band of rows, 2^15 deep: there
        // a pixel's cover times two pixels is 2^32, nothing in 32 bits. Far
        // more edges than lanes hold, yet most rows cross only a few.
        for (int i = 0; i < 32768; ++i) {
            const double inset = i * 0.0005;
            rings << QPolygonF(QRectF(100 + inset, 200.3 + inset, 300 - 2 * inset, 40 - 2 * inset));
        }
        for (int i = 0; i < 400; ++i) {
            const QPointF at(between(0, 500), between(260, 500));
            rings << QPolygonF({at, at + QPointF(between(2, 12), between(-1, 1)), at + QPointF(between(2, 12), 6), at + QPointF(0, 5)});
        }
    } else if (kind == QLatin1String("slivers")) {
        // Thin rings at every slant, as thin roads' outlines are, many steep,
        // most within the small clip below.
        for (int i = 0; i < 300; ++i) {
            const QPointF at(between(40, 160), between(20, 60));
            const double angle = i % 2 ? between(0, 2 * M_PI) : M_PI / 2 + between(-0.3, 0.3);
            const QPointF along = between(1, 30) * QPointF(std::cos(angle), std::sin(angle));
            const QPointF across = between(0.2, 1.5) * QPointF(-std::sin(angle), std::cos(angle));
            rings << QPolygonF({at - across, at + along - across, at + along + across, at + across});
        }
    } else if (kind == QLatin1String("steep")) {
        // Rings of two long sides under a pixel across a row, leaning either
        // way, one falling and one climbing, across many columns and the
        // marks' words, within the small clip below. Each stands apart from
        // the others, so no other edge gathers in the cells its sides cross.
        for (int i = 0; i < 12; ++i) {
            const QPointF at(42 + 10 * i, between(20, 24));
            const double rise = between(8, 18), lean = between(-4.5, 4.5);
            rings << QPolygonF({at, at + QPointF(lean, rise), at + QPointF(lean + between(1, 3), rise), at + QPointF(between(1, 3), 0)});
        }
        // One falling rightwards from the first word of marks into the
        // second, at ratio 1.25 in the small clip (tile x 90.4).
        rings << QPolygonF({QPointF(88.5, 44), QPointF(92.5, 58), QPointF(94, 58), QPointF(90, 44)});
    } else if (kind == QLatin1String("edges")) {
        // Rings zigzagging along the edges of every clip below, in and out
        // many times at every slant: corners on an edge, a hair either side
        // of it and of the margin within which a walk skips its tests, and
        // by the clips' corners.
        const double lines[] = {0, 20, 40, 60, 128, 160, 256, 384, 512};
        const double hairs[] = {0, 1.0 / 512, 1.0 / 128, 1.0 / 64, 1.0 / 32, 1.0 / 16, 0.25, 3};
        const auto hair = [&] { return (random.bounded(2) ? 1 : -1) * hairs[random.bounded(8)]; };
        for (const double line : lines) {
            for (const bool upright : {true, false}) {
                QList<double> along;
                for (double at = -6; at < 520; at += between(0.2, 30)) along << at;
                for (const double other : lines) along << other + hair();
                std::sort(along.begin(), along.end());
                const auto corner = [upright](double a, double across) { return upright ? QPointF(across, a) : QPointF(a, across); };
                QPolygonF ring;
                for (const double a : along) ring << corner(a, line + (random.bounded(4) ? hair() : between(-40, 40)));
                const double back = line + (random.bounded(2) ? 20 : -20);
                ring << corner(along.back(), back) << corner(along.front(), back);
                rings << ring;
            }
        }
    } else if (kind == QLatin1String("long")) {
        // Slivers crossing the tile from tens of thousands of pixels either
        // side at a slight slant, and steeper ones through a corner: how far
        // such an edge moves across a row takes more than 32 bits to work out.
        for (int i = 0; i < 8; ++i) {
            const double far = between(20000, 60000), y = between(-40, 550), fall = between(-90, 90);
            rings << QPolygonF({QPointF(-far, y), QPointF(far, y + fall), QPointF(far, y + fall + between(2, 30)),
                                QPointF(-far, y + between(0.5, 9))});
        }
        rings << QPolygonF({QPointF(-30000, -2900), QPointF(33000, 3400), QPointF(33000, 3403.5)});
    } else if (kind == QLatin1String("upright")) {
        // Edges on whole and half pixels, upright and level, and a ring of no area.
        rings << QPolygonF(QRectF(10, 10, 100, 50)) << QPolygonF(QRectF(60.5, 30.5, 100, 50.25))
              << QPolygonF({QPointF(200, 200), QPointF(300, 200), QPointF(250, 200)})
              << QPolygonF(QRectF(-100, 400.125, 1000, 20.75));
    }
    return rings;
}

QPainterPath pathOf(const QList<QPolygonF> &rings, Qt::FillRule rule) {
    QPainterPath path;
    path.setFillRule(rule);
    for (const QPolygonF &ring : rings) path.addPolygon(ring);
    return path;
}

QRect deviceClip(const QRectF &clip, qreal ratio) {
    return QRectF(clip.topLeft() * ratio, clip.size() * ratio).toRect();
}

} // namespace

class TestCoverageRasterizer : public QObject {
    Q_OBJECT

private slots:
    // Rings filled here must give the pixels QPainter gives the same path,
    // at any pixel ratio, fill rule, clip and colour.
    void fill_samePixelsAsPainter_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rule");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRectF>("clip");
        QTest::addColumn<QColor>("color");
        const QRectF tile(0, 0, 512, 512), square(128, 256, 128, 128);
        const QColor seeThrough(120, 60, 20, 150), opaque(20, 120, 60);
        for (const QString kind : {"stars", "houses", "shades", "wound", "upright", "slivers", "steep", "edges", "long"}) {
            for (const int rule : {int(Qt::OddEvenFill), int(Qt::WindingFill)}) {
                const QByteArray name = kind.toLatin1() + (rule == Qt::OddEvenFill ? ", odd-even" : ", winding");
                QTest::newRow(name + ", tile") << kind << rule << qreal(1) << tile << seeThrough;
                QTest::newRow(name + ", ratio 2, opaque") << kind << rule << qreal(2) << tile << opaque;
                // Its deep winding is a matter of the rule and the sums alone: two rows are enough.
                if (kind == QLatin1String("wound")) continue;
                QTest::newRow(name + ", ratio 1.5, square") << kind << rule << qreal(1.5) << QRectF(0, 0, 256, 256) << seeThrough;
                QTest::newRow(name + ", square") << kind << rule << qreal(1) << square << opaque;
                // Small enough for the cell grid to hold every row at once.
                QTest::newRow(name + ", ratio 1.25, small") << kind << rule << qreal(1.25) << QRectF(40, 20, 120, 40) << seeThrough;
                // Red 212 at alpha 169 premultiplies to 141 in the engine, to 140 by qPremultiply.
                QTest::newRow(name + ", premultiplied as the engine does") << kind << rule << qreal(1) << tile
                                                                           << QColor(212, 60, 20, 169);
            }
        }
    }

    void fill_samePixelsAsPainter() {
        QFETCH(QString, kind);
        QFETCH(int, rule);
        QFETCH(qreal, ratio);
        QFETCH(QRectF, clip);
        QFETCH(QColor, color);
        const QList<QPolygonF> rings = ringsOf(kind, 17);
        const auto fillRule = Qt::FillRule(rule);

        QImage expected = backdrop(ratio);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(clip);
        painter.fillPath(pathOf(rings, fillRule), color);
        QVERIFY(CoverageRasterizer::suits(painter.deviceTransform()));
        const QTransform toDevice = painter.deviceTransform();
        painter.end();

        QImage drawn = backdrop(ratio);
        CoverageRasterizer rasterizer;
        rasterizer.begin(deviceClip(clip, ratio), toDevice, fillRule);
        for (const QPolygonF &ring : rings) rasterizer.addRing(ring);
        rasterizer.blend(drawn, color.rgba());
        QCOMPARE(drawn, expected);

        // Nothing is left behind for the next shape, by a shape laid on or by
        // one started and given up.
        rasterizer.begin(deviceClip(clip, ratio), toDevice, fillRule);
        rasterizer.blend(drawn, color.rgba());
        QCOMPARE(drawn, expected);
        rasterizer.begin(deviceClip(clip, ratio), toDevice, fillRule);
        for (const QPolygonF &ring : rings) rasterizer.addRing(ring);
        rasterizer.begin(QRect(0, 0, 64, 64), toDevice, fillRule);
        rasterizer.blend(drawn, color.rgba());
        QCOMPARE(drawn, expected);
        rasterizer.begin(deviceClip(clip, ratio), toDevice, fillRule);
        rasterizer.blend(drawn, color.rgba());
        QCOMPARE(drawn, expected);
    }

    // A line's outline from Qt's stroker, filled here, gives the pixels of
    // stroking the line, round caps and joins flattened as Qt flattens them.
    void stroke_samePixelsAsPainter_data() {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("join");
        QTest::addColumn<double>("width");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QRectF>("clip");
        const QRectF tile(0, 0, 512, 512), square(128, 256, 128, 128);
        for (const qreal ratio : {1.0, 2.0, 1.25}) {
            const QByteArray at = ", ratio " + QByteArray::number(ratio);
            QTest::newRow("round" + at) << int(Qt::RoundCap) << int(Qt::RoundJoin) << 1.25 << ratio << tile;
            QTest::newRow("round, wide" + at) << int(Qt::RoundCap) << int(Qt::RoundJoin) << 9.5 << ratio << tile;
            QTest::newRow("flat, miter" + at) << int(Qt::FlatCap) << int(Qt::MiterJoin) << 3.0 << ratio << tile;
            QTest::newRow("square, bevel" + at) << int(Qt::SquareCap) << int(Qt::BevelJoin) << 6.0 << ratio << tile;
            // Curves cut by the clip on every side.
            QTest::newRow("round, square" + at) << int(Qt::RoundCap) << int(Qt::RoundJoin) << 1.25 << ratio << square;
        }
    }

    void stroke_samePixelsAsPainter() {
        QFETCH(int, cap);
        QFETCH(int, join);
        QFETCH(double, width);
        QFETCH(qreal, ratio);
        QFETCH(QRectF, clip);
        QRandomGenerator random(5);
        QPen pen(QColor(200, 180, 40, 170), width);
        pen.setCapStyle(Qt::PenCapStyle(cap));
        pen.setJoinStyle(Qt::PenJoinStyle(join));
        QList<QPainterPath> lines;
        for (int line = 0; line < 5; ++line) {
            QPainterPath path;
            path.moveTo(-40 + random.bounded(600.0), -40 + random.bounded(600.0));
            for (int i = 0; i < 6; ++i) path.lineTo(-40 + random.bounded(600.0), -40 + random.bounded(600.0));
            lines << path;
        }
        QPainterPath all;
        for (const QPainterPath &line : lines) all.addPath(line);

        QImage expected = backdrop(ratio);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(clip);
        painter.strokePath(all, pen);
        const QTransform toDevice = painter.deviceTransform();
        painter.end();

        QImage drawn = backdrop(ratio);
        CoverageRasterizer rasterizer;
        rasterizer.begin(deviceClip(clip, ratio), toDevice, Qt::WindingFill);
        const QPainterPathStroker stroker(pen);
        for (const QPainterPath &line : lines) rasterizer.addPath(stroker.createStroke(line));
        rasterizer.blend(drawn, pen.color().rgba());
        QCOMPARE(drawn, expected);
    }

    // A line with round or flat ends and round or miter joins gives the
    // pixels of the outline Qt's stroker makes of it: single segments long and short, upright and
    // level, on whole and eighth pixels, far out of the tile; lines turning
    // sharply or hardly at all, going straight on and straight back, with
    // segments shorter than the pen is wide, and loops. Lines with a segment
    // too short to have ends, or ending a hair short of a loop, are left to
    // the stroker.
    void line_samePixelsAsStroker_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<double>("reach");  // how far past the tile the lines go
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("join");
        const int round = Qt::RoundCap, flat = Qt::FlatCap, roundJoin = Qt::RoundJoin, miter = Qt::MiterJoin;
        for (const qreal ratio : {1.0, 2.0, 1.25}) {
            const QByteArray at = ", ratio " + QByteArray::number(ratio);
            QTest::newRow("thin" + at) << 1.25 << ratio << 40.0 << round << roundJoin;
            QTest::newRow("wide" + at) << 9.5 << ratio << 40.0 << round << roundJoin;
            QTest::newRow("thinnest" + at) << 0.25 << ratio << 40.0 << round << roundJoin;
            // A map's minor roads at ratio 2: under a unit wide, near two pixels.
            QTest::newRow("thin, under a unit" + at) << 0.8 << ratio << 40.0 << round << roundJoin;
            QTest::newRow("far out" + at) << 3.0 << ratio << 20000.0 << round << roundJoin;
            QTest::newRow("flat ends, miter joins" + at) << 1.25 << ratio << 40.0 << flat << miter;
            QTest::newRow("flat ends, miter joins, wide" + at) << 9.5 << ratio << 40.0 << flat << miter;
            QTest::newRow("round ends, miter joins" + at) << 3.0 << ratio << 40.0 << round << miter;
            QTest::newRow("flat ends, round joins" + at) << 3.0 << ratio << 40.0 << flat << roundJoin;
            QTest::newRow("square ends, bevelled joins" + at) << 2.0 << ratio << 40.0 << int(Qt::SquareCap) << int(Qt::BevelJoin);
            QTest::newRow("square ends, miter joins, wide" + at) << 9.5 << ratio << 40.0 << int(Qt::SquareCap) << miter;
        }
    }

    void line_samePixelsAsStroker() {
        QFETCH(double, width);
        QFETCH(qreal, ratio);
        QFETCH(double, reach);
        QFETCH(int, cap);
        QFETCH(int, join);
        QRandomGenerator random(11);
        const auto between = [&random](double low, double high) { return low + random.bounded(high - low); };
        const auto anywhere = [&] { return QPointF(between(-reach, 512 + reach), between(-reach, 512 + reach)); };
        QList<QPolygonF> lines;
        for (int i = 0; i < 400; ++i) {
            const QPointF from = anywhere();
            switch (i % 6) {
            case 0: lines << QPolygonF({from, anywhere()}); break;
            case 1: lines << QPolygonF({from, from + QPointF(between(-4, 4), between(-4, 4))}); break;
            case 2: lines << QPolygonF({from, QPointF(from.x(), between(-40, 552))}); break;
            case 3: lines << QPolygonF({from, QPointF(between(-40, 552), from.y())}); break;
            case 4: {
                const QPointF eighths(std::round(from.x() * 8) / 8, std::round(from.y() * 8) / 8);
                lines << QPolygonF({eighths, eighths + QPointF(random.bounded(-40, 40) / 8.0, random.bounded(-40, 40) / 8.0)});
                break;
            }
            default: lines << QPolygonF({from, from + QPointF(between(-1e-9, 1e-9), between(-1e-9, 1e-9))}); break;
            }
        }
        for (int i = 0; i < 400; ++i) {
            QPolygonF line{anywhere()};
            const int corners = 3 + i % 6;
            while (line.size() < corners) {
                const QPointF last = line.back(), before = line.size() > 1 ? line[line.size() - 2] : last + QPointF(1, 2);
                switch ((i + line.size()) % 7) {
                case 0: line << anywhere(); break;
                case 1: line << last + QPointF(between(-5, 5), between(-5, 5)); break;
                case 2: line << last + (last - before) * between(0.2, 2) + QPointF(between(-0.01, 0.01), between(-0.01, 0.01)); break;
                case 3: line << last + (last - before); break;  // straight on
                case 4: line << before; break;                  // straight back
                case 5: line << last + QPointF(random.bounded(-30, 30) / 8.0, random.bounded(-30, 30) / 8.0); break;
                default: line << last + QPointF(between(-40, 40), between(-40, 40)); break;
                }
            }
            if (i % 5 == 0) line << line.front();  // a loop
            if (i % 25 == 1) line.insert(2, line[1] + QPointF(1e-10, 0));  // a segment with no length
            if (i % 25 == 2) line << line.front() + QPointF(line.front().x() * 1e-14, 0);  // a hair short of a loop
            lines << line;
        }
        QPen pen(QColor(200, 180, 40, 170), width);
        pen.setCapStyle(Qt::PenCapStyle(cap));
        pen.setJoinStyle(Qt::PenJoinStyle(join));
        const QPainterPathStroker stroker(pen);
        const QTransform toDevice = QTransform::fromScale(ratio, ratio);
        // Each line laid on by itself, as opaque roads are, so that a
        // difference in any one of them shows.
        QImage expected = backdrop(ratio), drawn = backdrop(ratio);
        CoverageRasterizer rasterizer;
        int taken = 0;
        for (const QPolygonF &line : lines) {
            double shortest = std::numeric_limits<double>::max();
            for (qsizetype i = 1; i < line.size(); ++i) shortest = std::min(shortest, QLineF(line[i - 1], line[i]).length());
            QPainterPath path;
            path.addPolygon(line);
            rasterizer.begin(expected.rect(), toDevice, Qt::WindingFill);
            rasterizer.addPath(stroker.createStroke(path));
            rasterizer.blend(expected, pen.color().rgba());
            rasterizer.begin(drawn.rect(), toDevice, Qt::WindingFill);
            const bool takes = CoverageRasterizer::outlines(line, stroker);
            const bool hairShort = line.front() == line.back() && line.front().x() != line.back().x();
            if (hairShort || shortest < 1e-8) QVERIFY(!takes);
            else if (shortest > 1e-3) QVERIFY(takes);
            if (takes) {
                rasterizer.addLine(line, stroker);
                ++taken;
            } else {
                rasterizer.addPath(stroker.createStroke(path));
            }
            rasterizer.blend(drawn, pen.color().rgba());
        }
        QVERIFY(taken > lines.size() * 3 / 4);
        const int tolerance = tovran::test::roundEndsTolerance(cap == Qt::RoundCap || join == Qt::RoundJoin);
        if (tolerance == 0) {
            QCOMPARE(drawn, expected);
        } else {
            const int difference = tovran::test::largestChannelDifference(drawn, expected);
            QVERIFY2(difference <= tolerance, qPrintable(QStringLiteral("%1 levels off").arg(difference)));
        }
    }

    // A thin line's round joins sweep as the stroker's do: clockwise from
    // the side just drawn, the long way round where the sides' angles lie
    // either side of zero, also where a side lies exactly level.
    void roundJoins_sweepAsTheStroker_data() {
        QTest::addColumn<QPolygonF>("line");
        QTest::newRow("level, then down") << QPolygonF({QPointF(10.3, 10.6), QPointF(30.3, 10.6), QPointF(50.3, 12.6)});
        QTest::newRow("down, then level") << QPolygonF({QPointF(10.3, 8.6), QPointF(30.3, 10.6), QPointF(50.3, 10.6)});
        QTest::newRow("level, back and up") << QPolygonF({QPointF(50.3, 10.6), QPointF(30.3, 10.6), QPointF(48.3, 9.1)});
        QTest::newRow("zig-zag across zero")
            << QPolygonF({QPointF(10.3, 20.6), QPointF(20.3, 19.1), QPointF(30.3, 21.6), QPointF(40.3, 19.6), QPointF(50.3, 20.1)});
        QTest::newRow("near U-turn") << QPolygonF({QPointF(10.3, 30.6), QPointF(40.3, 31.1), QPointF(10.8, 32.4)});
    }

    void roundJoins_sweepAsTheStroker() {
        QFETCH(QPolygonF, line);
        QPen pen(QColor(200, 180, 40), 0.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        const QPainterPathStroker stroker(pen);
        const qreal ratio = 2;
        const QTransform toDevice = QTransform::fromScale(ratio, ratio);
        QPainterPath path;
        path.addPolygon(line);
        QImage expected = backdrop(ratio), drawn = backdrop(ratio);
        CoverageRasterizer rasterizer;
        rasterizer.begin(expected.rect(), toDevice, Qt::WindingFill);
        rasterizer.addPath(stroker.createStroke(path));
        rasterizer.blend(expected, pen.color().rgba());
        QVERIFY(CoverageRasterizer::outlines(line, stroker));
        rasterizer.begin(drawn.rect(), toDevice, Qt::WindingFill);
        rasterizer.addLine(line, stroker);
        rasterizer.blend(drawn, pen.color().rgba());
        const int difference = tovran::test::largestChannelDifference(drawn, expected);
        QVERIFY2(difference <= tovran::test::roundEndsTolerance(true), qPrintable(QStringLiteral("%1 levels off").arg(difference)));
    }

    // The stroker cuts a round end into pieces of about a tenth of a pixel;
    // a line's outline cuts it into as few as keep within a fraction of a
    // pixel of the circle, and costs by its edges.
    void roundEnds_fewerEdgesThanTheStroker_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("thin, ratio 2") << 0.8 << qreal(2);
        QTest::newRow("three pixels, ratio 2") << 1.5 << qreal(2);
        QTest::newRow("wide, ratio 2") << 3.0 << qreal(2);
        QTest::newRow("wide, ratio 1.25") << 3.0 << qreal(1.25);
    }

    void roundEnds_fewerEdgesThanTheStroker() {
        QFETCH(double, width);
        QFETCH(qreal, ratio);
        QPen pen(Qt::black, width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        const QPainterPathStroker stroker(pen);
        const QPolygonF line({QPointF(100, 100), QPointF(160, 130), QPointF(180, 200), QPointF(120, 230)});
        QPainterPath path;
        path.addPolygon(line);
        const QRect clip(0, 0, qRound(512 * ratio), qRound(512 * ratio));
        const QTransform toDevice = QTransform::fromScale(ratio, ratio);
        CoverageRasterizer rasterizer;
        rasterizer.begin(clip, toDevice, Qt::WindingFill);
        rasterizer.addPath(stroker.createStroke(path));
        const qsizetype stroked = rasterizer.edges();
        rasterizer.begin(clip, toDevice, Qt::WindingFill);
        rasterizer.addLine(line, stroker);
        QVERIFY2(rasterizer.edges() * 4 < stroked * 3,
                 qPrintable(QStringLiteral("%1 edges, the stroker's %2").arg(rasterizer.edges()).arg(stroked)));
    }

    // A corner a hair off straight at a zero coordinate, by QPointF's measure
    // (within 10^-12 of a zero), adds no corner to the outline: it has the
    // edges of the line made straight.
    void hairOffStraight_addsNoCorner_data() {
        QTest::addColumn<QPolygonF>("line");
        QTest::addColumn<QPolygonF>("straight");
        QTest::addColumn<int>("join");
        const QPolygonF across({QPointF(-5, 0), QPointF(0, 0), QPointF(5, 1e-14)});
        const QPolygonF acrossStraight({QPointF(-5, 0), QPointF(0, 0), QPointF(5, 0)});
        const QPolygonF up({QPointF(0, -5), QPointF(0, 0), QPointF(-1e-14, 5)});
        const QPolygonF upStraight({QPointF(0, -5), QPointF(0, 0), QPointF(0, 5)});
        for (const int join : {int(Qt::BevelJoin), int(Qt::MiterJoin)}) {
            const QByteArray at = join == Qt::BevelJoin ? ", bevel" : ", miter";
            QTest::newRow("across a zero" + at) << across << acrossStraight << join;
            QTest::newRow("up a zero" + at) << up << upStraight << join;
        }
    }
    void hairOffStraight_addsNoCorner() {
        QFETCH(QPolygonF, line);
        QFETCH(QPolygonF, straight);
        QFETCH(int, join);
        QPen pen(Qt::black, 3);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::PenJoinStyle(join));
        const QPainterPathStroker stroker(pen);
        const auto edges = [&stroker](const QPolygonF &of) {
            CoverageRasterizer rasterizer;
            rasterizer.begin(QRect(0, 0, 256, 256), QTransform(), Qt::WindingFill);
            rasterizer.addLine(of, stroker);
            return rasterizer.edges();
        };
        QVERIFY(CoverageRasterizer::outlines(line, stroker));
        QCOMPARE(edges(line), edges(straight));
    }

    // SVG's miters and dashes are the stroker's.
    void outlines_onlyWhatItDrawsAsTheStrokerDoes() {
        const QPolygonF segment({QPointF(10, 10), QPointF(40, 30)}), bent({QPointF(10, 10), QPointF(40, 30), QPointF(60, 10)});
        const auto stroker = [](Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
            QPen pen(Qt::black, 3);
            pen.setCapStyle(cap);
            pen.setJoinStyle(join);
            return QPainterPathStroker(pen);
        };
        QVERIFY(CoverageRasterizer::outlines(bent, stroker(Qt::FlatCap, Qt::MiterJoin)));
        QVERIFY(CoverageRasterizer::outlines(bent, stroker(Qt::SquareCap, Qt::BevelJoin)));
        QVERIFY(!CoverageRasterizer::outlines(bent, stroker(Qt::FlatCap, Qt::SvgMiterJoin)));
        QVERIFY(CoverageRasterizer::outlines(segment, stroker(Qt::RoundCap, Qt::SvgMiterJoin)));  // no join to make
        QPainterPathStroker dashed = stroker(Qt::FlatCap, Qt::MiterJoin);
        dashed.setDashPattern(Qt::DashLine);
        QVERIFY(!CoverageRasterizer::outlines(bent, dashed));
    }

    // Blends write through pixels taken from the image once: one sharing its
    // pixels with a copy must be parted from it when they are taken.
    void blend_leavesACopyOfTheImageAlone() {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QImage copy = image;
        CoverageRasterizer rasterizer;
        rasterizer.begin(image.rect(), QTransform(), Qt::WindingFill);
        rasterizer.addRing(QPolygonF(QRectF(5, 5, 20, 20)));
        rasterizer.blend(image, qRgb(200, 0, 0));
        QCOMPARE(image.pixel(10, 10), qRgb(200, 0, 0));
        QCOMPARE(copy.pixel(10, 10), 0u);
    }

    void suitsAndReaches() {
        QVERIFY(CoverageRasterizer::suits(QTransform()));
        QVERIFY(CoverageRasterizer::suits(QTransform::fromScale(2, 2).translate(3, -4)));
        QVERIFY(!CoverageRasterizer::suits(QTransform::fromScale(2, 1)));
        QVERIFY(!CoverageRasterizer::suits(QTransform::fromScale(-1, -1)));
        QVERIFY(!CoverageRasterizer::suits(QTransform().rotate(30)));
        QVERIFY(CoverageRasterizer::reaches(QRectF(-5000, -5000, 60000, 60000)));
        QVERIFY(!CoverageRasterizer::reaches(QRectF(0, 0, 1e7, 10)));
    }
};

QTEST_MAIN(TestCoverageRasterizer)
#include "tst_coverage_rasterizer.moc"
