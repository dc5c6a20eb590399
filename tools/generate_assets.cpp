// Draws the application's own picture assets: the office logo, the partner
// word-marks and the splash map of Valmorant City. Run once from the project
// root; the PNGs it writes are committed, this program is not part of the build.
//
//   g++ -std=c++20 -O2 -fPIC tools/generate_assets.cpp -o /tmp/generate_assets \
//       $(pkg-config --cflags --libs Qt6Gui) && QT_QPA_PLATFORM=offscreen /tmp/generate_assets

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Pixel sizes make the text independent of the screen's resolution, and hinting is off so that
// glyph shapes are not bent to the pixel grid. Nothing here loads a font: the family must be known
// to the system, or Qt picks a substitute and the pictures change.
QFont font(qreal px, int weight, qreal spacing = 0, const QString &family = QStringLiteral("Roboto")) {
    QFont f(family);
    f.setPixelSize(qRound(px));
    f.setWeight(QFont::Weight(weight));
    if (spacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A new QImage holds undefined pixels, so it has to be cleared before anything is drawn on it.
// What stays unpainted remains transparent in the PNG.
QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Creates the directory part of the path first, because QImage does not. PNG is lossless, so
// quality 0 costs no detail; it asks for the strongest compression.
void save(const QImage &image, const QString &path) {
    QDir().mkpath(QFileInfo(path).path());
    image.save(path, "PNG", 0);
    qInfo("%s %dx%d", qPrintable(path), image.width(), image.height());
}

// Text laid along a circle, centred on `angleDeg` (0 = top, clockwise).
void arcText(QPainter &p, QPointF centre, qreal radius, qreal angleDeg, const QString &text, const QFont &f,
             bool bottom) {
    p.save();
    p.setFont(f);
    QFontMetricsF fm(f);
    // The width is summed letter by letter, because each letter is also placed on its own. The
    // spacing after the last one is taken off again: 14 characters with a spacing of 4 have 13
    // gaps, or 52 px.
    qreal total = 0;
    for (QChar ch : text) total += fm.horizontalAdvance(ch) + f.letterSpacing();
    total -= f.letterSpacing();
    // A length along the circle divided by the radius is an angle in radians. At radius 255, 100
    // px of text take up about 22.5 degrees.
    const qreal totalAngle = total / radius * 180.0 / M_PI;
    // Angles grow clockwise, so at the top the text starts at the smaller angle and moves up. At
    // the bottom, left to right runs against the clock, so it starts at the larger angle and
    // counts down.
    qreal angle = bottom ? angleDeg + totalAngle / 2 : angleDeg - totalAngle / 2;
    for (QChar ch : text) {
        const qreal w = fm.horizontalAdvance(ch);
        const qreal step = (w + f.letterSpacing()) / radius * 180.0 / M_PI;
        // The turn is made about the middle of the letter, half its width on from where it starts,
        // so that wide and narrow letters both sit square to the circle.
        const qreal mid = bottom ? angle - (w / 2) / radius * 180.0 / M_PI : angle + (w / 2) / radius * 180.0 / M_PI;
        p.save();
        p.translate(centre);
        p.rotate(mid);
        // After the rotation the negative y axis points outwards, so this moves the origin onto
        // the circle at the letter's place.
        p.translate(0, -radius);
        // Letters along the bottom are turned to stand upright.
        if (bottom) p.rotate(180);
        // The letter is centred sideways on the origin. Its baseline is pushed down by about half
        // the height of a capital, so the circle runs through the middle of the letters and not
        // under their feet.
        p.drawText(QPointF(-w / 2, fm.ascent() * 0.36), QString(ch));
        p.restore();
        angle += bottom ? -step : step;
    }
    p.restore();
}

// Joins three ellipses and a rounded base into one outline, so that a pen draws the outer edge and
// not the seams inside. c is the reference point and s the scale: the shape reaches from 0.97 s
// left to 1.0 s right and from 0.73 s above to 0.5 s below. With s = 66 that is about 130 by 81
// px.
QPainterPath cloudPath(QPointF c, qreal s) {
    QPainterPath cloud;
    // With the default odd-even rule the places where two ellipses overlap would count as holes.
    cloud.setFillRule(Qt::WindingFill);
    cloud.addEllipse(QPointF(c.x() - 0.55 * s, c.y() + 0.12 * s), 0.42 * s, 0.36 * s);
    cloud.addEllipse(QPointF(c.x() - 0.08 * s, c.y() - 0.18 * s), 0.58 * s, 0.55 * s);
    cloud.addEllipse(QPointF(c.x() + 0.55 * s, c.y() + 0.08 * s), 0.45 * s, 0.42 * s);
    QPainterPath base;
    base.addRoundedRect(QRectF(c.x() - 0.95 * s, c.y() + 0.0 * s, 1.95 * s, 0.5 * s), 0.25 * s, 0.25 * s);
    return cloud.simplified().united(base);
}

// Paints from back to front: disc, rings, lettering, shield, sea, sun, cloud, bolt and rain. Later
// shapes cover earlier ones, so moving a block changes what is hidden.
void officeLogo(const QString &path) {
    const int size = 640;
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF c(size / 2.0, size / 2.0);
    // The radius is 316, which leaves 4 px of free space around the disc for its smoothed edge.
    const qreal r = size / 2.0 - 4;

    // The centre of the gradient is moved up and to the left, so the disc looks lit from there.
    // Its radius of 395 is larger than the disc's because the opposite edge lies further away.
    QRadialGradient disc(c - QPointF(60, 80), r * 1.25);
    disc.setColorAt(0, QColor(0x17, 0x4a, 0x8f));
    disc.setColorAt(0.6, QColor(0x0c, 0x2c, 0x5c));
    disc.setColorAt(1, QColor(0x07, 0x1a, 0x3a));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(c, r, r);

    // Rings of the seal.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x38, 0xbd, 0xf8), 10));
    // The pen is centred on the circle: 10 px wide at radius 307, it covers 302 to 312 and stays
    // inside the disc.
    p.drawEllipse(c, r - 9, r - 9);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.5));
    p.drawEllipse(c, r - 26, r - 26);
    // Together with the ring at 290 this one, at 220, bounds the band for the lettering. The text
    // and stars use r - 61 = 255, the middle of the band.
    p.drawEllipse(c, r - 96, r - 96);

    p.setPen(QColor(0xe0, 0xf2, 0xfe));
    arcText(p, c, r - 61, 0, QStringLiteral("TOVRAN"), font(50, 900, 10), false);
    arcText(p, c, r - 61, 180, QStringLiteral("VALMORANT CITY"), font(30, 700, 4), true);
    // Two stars between the words.
    for (qreal angle : {-90.0, 90.0}) {
        // Uses the same angles as arcText(), with 0 at the top and clockwise positive, so -90 lies
        // at the left and 90 at the right.
        const QPointF s = c + QPointF(std::sin(qDegreesToRadians(angle)), -std::cos(qDegreesToRadians(angle))) * (r - 61);
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting straight up, alternate between radius 13 and
            // 5.5. That gives five tips, the first pointing upwards.
            const qreal a = qDegreesToRadians(36.0 * i - 90);
            const qreal rr = i % 2 ? 5.5 : 13;
            const QPointF pt = s + QPointF(std::cos(a), std::sin(a)) * rr;
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x38, 0xbd, 0xf8));
        p.drawPath(star);
    }

    // The shield in the middle.
    const qreal sw = 250, sh = 290;
    const QPointF top(c.x(), c.y() - sh / 2 + 6);
    QPainterPath shield;
    shield.moveTo(top);
    // The outline runs down the right side to the foot and up the left. The left side repeats the
    // offsets of the right with the sign of x turned, so a change to one side needs the same
    // change on the other.
    shield.cubicTo(top + QPointF(sw * 0.28, sw * 0.09), top + QPointF(sw * 0.42, sw * 0.07), top + QPointF(sw / 2, 0.06 * sw));
    shield.lineTo(top + QPointF(sw / 2, sh * 0.46));
    shield.cubicTo(top + QPointF(sw / 2, sh * 0.78), top + QPointF(sw * 0.2, sh * 0.93), top + QPointF(0, sh));
    shield.cubicTo(top + QPointF(-sw * 0.2, sh * 0.93), top + QPointF(-sw / 2, sh * 0.78), top + QPointF(-sw / 2, sh * 0.46));
    shield.lineTo(top + QPointF(-sw / 2, 0.06 * sw));
    shield.cubicTo(top + QPointF(-sw * 0.42, sw * 0.07), top + QPointF(-sw * 0.28, sw * 0.09), top);
    QLinearGradient fill(top, top + QPointF(0, sh));
    fill.setColorAt(0, QColor(0xf8, 0xfb, 0xff));
    fill.setColorAt(1, QColor(0xcf, 0xe6, 0xfb));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0x38, 0xbd, 0xf8), 6));
    p.drawPath(shield);

    p.save();
    // Cuts the sea and the waves to the shield, so they can be drawn wider than it is. The
    // restore() after the waves lifts the clip again, before the weather mark is drawn.
    p.setClipPath(shield);
    // Sea and the river mouth at the shield's foot.
    QPainterPath sea;
    // Starts at two thirds of the shield's height, 191 px below its top, and runs on past the
    // foot, where the clip cuts it off.
    sea.addRect(QRectF(c.x() - sw, top.y() + sh * 0.66, sw * 2, sh));
    p.fillPath(sea, QColor(0x1d, 0x4e, 0xd8));
    p.setPen(QPen(QColor(255, 255, 255, 220), 5, Qt::SolidLine, Qt::RoundCap));
    for (int row = 0; row < 3; ++row) {
        QPainterPath wave;
        const qreal y = top.y() + sh * 0.73 + row * 22;
        wave.moveTo(c.x() - sw / 2, y);
        // Six waves of sw / 6, each a rise and a fall. A quadratic curve goes only half way to its
        // control point, so the 8 px here make waves 4 px high.
        for (int k = 0; k < 6; ++k) {
            const qreal x0 = c.x() - sw / 2 + k * sw / 6;
            wave.quadTo(x0 + sw / 24, y - 8, x0 + sw / 12, y);
            wave.quadTo(x0 + sw / 8, y + 8, x0 + sw / 6, y);
        }
        p.drawPath(wave);
    }
    p.restore();

    // The weather mark: a sun behind a rain cloud with a bolt.
    const QPointF sun(c.x() + 46, c.y() - 62);
    QRadialGradient sunFill(sun, 46);
    sunFill.setColorAt(0, QColor(0xfd, 0xe6, 0x8a));
    sunFill.setColorAt(1, QColor(0xf5, 0x9e, 0x0b));
    p.setPen(Qt::NoPen);
    p.setBrush(sunFill);
    p.drawEllipse(sun, 40, 40);
    p.setPen(QPen(QColor(0xf5, 0x9e, 0x0b), 7, Qt::SolidLine, Qt::RoundCap));
    // Eight rays 45 degrees apart, from 52 to 64 px out, which leaves a gap around the disc of
    // radius 40.
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(45.0 * i);
        p.drawLine(sun + QPointF(std::cos(a), std::sin(a)) * 52, sun + QPointF(std::cos(a), std::sin(a)) * 64);
    }
    // Drawn after the sun so that it covers the sun's lower left part.
    const QPainterPath cloud = cloudPath(QPointF(c.x() - 14, c.y() - 14), 66);
    p.setPen(QPen(QColor(0x0c, 0x2c, 0x5c), 6));
    QLinearGradient cloudFill(QPointF(0, c.y() - 60), QPointF(0, c.y() + 30));
    cloudFill.setColorAt(0, QColor(0xff, 0xff, 0xff));
    cloudFill.setColorAt(1, QColor(0xbf, 0xdb, 0xfe));
    p.setBrush(cloudFill);
    p.drawPath(cloud);
    QPainterPath bolt;
    bolt.moveTo(c.x() - 4, c.y() + 26);
    bolt.lineTo(c.x() - 30, c.y() + 74);
    bolt.lineTo(c.x() - 8, c.y() + 74);
    bolt.lineTo(c.x() - 22, c.y() + 112);
    bolt.lineTo(c.x() + 22, c.y() + 58);
    bolt.lineTo(c.x() - 2, c.y() + 58);
    bolt.lineTo(c.x() + 12, c.y() + 26);
    bolt.closeSubpath();
    p.setPen(QPen(QColor(0x0c, 0x2c, 0x5c), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xfb, 0xbf, 0x24));
    p.drawPath(bolt);
    p.setPen(QPen(QColor(0x0e, 0xa5, 0xe9), 7, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // The first two drops lie at -72 and -50 from the centre. The third would come at -28,
        // behind the bolt, so 70 more moves it to 42, on the bolt's other side.
        const QPointF d(c.x() - 72 + i * 22 + (i == 2 ? 70 : 0), c.y() + 36);
        p.drawLine(d, d + QPointF(-8, 20));
    }
    p.end();
    save(image, path);
}

// A word-mark: an emblem at the left and the name beside it, in light colours
// for the dark splash.
void brisamont(const QString &path) {
    const int w = 704, h = 200;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Emblem: three wind strokes curling inside a ring.
    const QPointF c(96, 100);
    p.setPen(QPen(QColor(0x5e, 0xea, 0xd4), 9));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 72, 72);
    p.setPen(QPen(QColor(0xf0, 0xfd, 0xfa), 11, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        QPainterPath stroke;
        const qreal y = c.y() - 30 + i * 30;
        // The middle stroke is the longest: the lengths come out as 60, 78 and 60.
        const qreal len = 78 - std::abs(i - 1) * 18;
        stroke.moveTo(c.x() - len / 2 - 8, y);
        stroke.cubicTo(c.x() - 5, y - 2, c.x() + len / 2, y - 6, c.x() + len / 2, y - 20);
        p.drawPath(stroke);
    }
    p.setPen(QColor(0xf8, 0xfa, 0xfc));
    p.setFont(font(92, 800, 1));
    p.drawText(QRectF(190, 10, w - 190, 120), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Brisamont"));
    p.setPen(QColor(0x99, 0xf6, 0xe4));
    p.setFont(font(30, 600, 9));
    p.drawText(QRectF(194, 128, w - 194, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("FIELD SENSING"));
    p.end();
    save(image, path);
}

void morvessa(const QString &path) {
    const int w = 560, h = 192;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Emblem: a rounded diamond split by a wave.
    const QPointF c(86, 96);
    QPainterPath diamond;
    diamond.moveTo(c + QPointF(0, -74));
    diamond.lineTo(c + QPointF(74, 0));
    diamond.lineTo(c + QPointF(0, 74));
    diamond.lineTo(c + QPointF(-74, 0));
    diamond.closeSubpath();
    // Rounds the corners of the diamond. A stroke of 22 px with round joins adds 11 px on each
    // side, and its union with the diamond is one filled shape. The tips then reach 85 px from the
    // centre at x = 86, so the emblem just fits at the left edge.
    QPainterPathStroker round;
    round.setWidth(22);
    round.setJoinStyle(Qt::RoundJoin);
    const QPainterPath body = diamond.united(round.createStroke(diamond)).simplified();
    QLinearGradient fill(c + QPointF(-80, -80), c + QPointF(80, 80));
    fill.setColorAt(0, QColor(0xa7, 0x8b, 0xfa));
    fill.setColorAt(1, QColor(0x63, 0x66, 0xf1));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(body);
    p.setPen(QPen(QColor(255, 255, 255), 10, Qt::SolidLine, Qt::RoundCap));
    QPainterPath wave;
    wave.moveTo(c + QPointF(-50, 10));
    wave.cubicTo(c + QPointF(-20, -30), c + QPointF(10, 40), c + QPointF(50, -8));
    p.drawPath(wave);
    p.setPen(QColor(0xf5, 0xf3, 0xff));
    p.setFont(font(84, 700, 0));
    p.drawText(QRectF(186, 0, w - 186, h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Morvessa"));
    p.end();
    save(image, path);
}

void weatherCompany(const QString &path) {
    const int w = 504, h = 248;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Emblem: a rising sun over three horizon lines, in a ring.
    const QPointF c(104, 124);
    p.setPen(QPen(QColor(0xfb, 0xbf, 0x24), 8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 86, 86);
    p.save();
    QPainterPath clip;
    // The clip ends at c.y + 6, exactly the height of the sun's centre, so the upper half of the
    // circle is left as a rising sun.
    clip.addRect(QRectF(c.x() - 90, c.y() - 90, 180, 96));
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfd, 0xe6, 0x8a));
    p.drawEllipse(c + QPointF(0, 6), 46, 46);
    // Lifts the clip, because the horizon lines lie below its edge and would not be drawn.
    p.restore();
    p.setPen(QPen(QColor(0xe0, 0xf2, 0xfe), 9, Qt::SolidLine, Qt::RoundCap));
    // The three lines get shorter towards the bottom, with half lengths of 66, 50 and 28, to stay
    // inside the ring as it narrows.
    p.drawLine(c + QPointF(-66, 20), c + QPointF(66, 20));
    p.drawLine(c + QPointF(-50, 42), c + QPointF(50, 42));
    p.drawLine(c + QPointF(-28, 62), c + QPointF(28, 62));
    p.setPen(QColor(0xfe, 0xf3, 0xc7));
    p.setFont(font(40, 500, 6));
    p.drawText(QRectF(214, 36, w - 214, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("THE"));
    p.setPen(QColor(0xf8, 0xfa, 0xfc));
    p.setFont(font(62, 800, 0));
    p.drawText(QRectF(212, 80, w - 212, 74), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Weather"));
    p.setFont(font(52, 400, 1));
    p.drawText(QRectF(214, 150, w - 214, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Company"));
    p.end();
    save(image, path);
}

// On a plate of its own: this mark is also shown on light footers.
void weatherUnderground(const QString &path) {
    const int w = 680, h = 200;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // The plate is set in by 4 px because half of the 5 px border falls outside the path and would
    // be cut at the image edge.
    plate.addRoundedRect(QRectF(4, 4, w - 8, h - 8), 36, 36);
    QLinearGradient fill(0, 0, w, h);
    fill.setColorAt(0, QColor(0x0f, 0x3d, 0x5c));
    fill.setColorAt(1, QColor(0x13, 0x57, 0x6e));
    p.setPen(QPen(QColor(0x5e, 0xea, 0xd4), 5));
    p.setBrush(fill);
    p.drawPath(plate);
    // Emblem: a cloud above strata lines (what lies under the weather).
    const QPainterPath cloud = cloudPath(QPointF(104, 78), 46);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xfd, 0xfa));
    p.drawPath(cloud);
    p.setPen(QPen(QColor(0x5e, 0xea, 0xd4), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(48, 128), QPointF(164, 128));
    p.setPen(QPen(QColor(0x2d, 0xd4, 0xbf), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(62, 150), QPointF(150, 150));
    p.setPen(QPen(QColor(0x14, 0xb8, 0xa6), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(80, 172), QPointF(132, 172));
    p.setPen(QColor(0xff, 0xff, 0xff));
    p.setFont(font(66, 700, 0));
    p.drawText(QRectF(200, 22, w - 220, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Weather"));
    p.setPen(QColor(0x99, 0xf6, 0xe4));
    p.setFont(font(52, 400, 3));
    p.drawText(QRectF(202, 100, w - 222, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Underground"));
    p.end();
    save(image, path);
}

// ---------------------------------------------------------------- the map

struct Rng {
    // The fixed seed gives the same numbers on each run, so the map can be drawn again unchanged
    // with the same standard library. The draws are shared by the coast, districts, river, creek
    // and avenues in that order, so adding or removing one changes the shapes that come after it.
    std::mt19937 engine{20240611};
    qreal uniform(qreal a, qreal b) { return std::uniform_real_distribution<qreal>(a, b)(engine); }
};

// A smooth path through points (Catmull-Rom turned into cubic segments).
QPainterPath smooth(const std::vector<QPointF> &pts) {
    // Needs at least one point. Each curve passes through its own two points and takes its
    // direction from their neighbours; at the ends the end point stands in for the missing
    // neighbour. For (0,0), (6,0), (12,0) the first curve has the control points (1,0) and (4,0).
    QPainterPath path(pts.front());
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const QPointF p0 = i ? pts[i - 1] : pts[i];
        const QPointF p1 = pts[i];
        const QPointF p2 = pts[i + 1];
        const QPointF p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    return path;
}

// Splits each leg into equal steps and shifts the points at random by up to amount in x and y. n
// points become (n - 1) * subdivide + 1, so the 12 of the coast give 23. The base must not be
// empty.
std::vector<QPointF> jitter(const std::vector<QPointF> &base, qreal amount, int subdivide, Rng &rng) {
    std::vector<QPointF> out;
    for (size_t i = 0; i + 1 < base.size(); ++i) {
        for (int k = 0; k < subdivide; ++k) {
            const qreal t = qreal(k) / subdivide;
            QPointF pt = base[i] * (1 - t) + base[i + 1] * t;
            // The very first point is not moved, nor is the last one added after the loop, so a
            // line still starts and ends where it was told to.
            if (i || k) pt += QPointF(rng.uniform(-amount, amount), rng.uniform(-amount, amount));
            out.push_back(pt);
        }
    }
    out.push_back(base.back());
    return out;
}

// Paints the map in layers from the sea up to the labels. The layers between the district grids
// and the coastal road are clipped to the land; the shoreline, stations and names come after that
// clip is lifted.
void cityMap(const QString &path) {
    const int W = 1600, H = 1000, S = 2;  // drawn at twice the size, then reduced
    Rng rng;
    QImage image(W * S, H * S, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are those of the final 1600 by 1000 picture, while the image itself
    // has 3200 by 2000 pixels.
    p.scale(S, S);

    // Sea to the west and south-west.
    QLinearGradient seaFill(0, 0, 700, 1000);
    seaFill.setColorAt(0, QColor(0x06, 0x12, 0x24));
    seaFill.setColorAt(1, QColor(0x04, 0x0d, 0x1b));
    // Covers the whole picture, so no pixel stays undefined; the land is painted over it.
    p.fillRect(QRectF(0, 0, W, H), seaFill);

    const std::vector<QPointF> coastBase = {{560, -20}, {500, 120}, {540, 230}, {450, 330}, {400, 470},
                                            {470, 560}, {560, 620}, {610, 720}, {700, 800}, {860, 870},
                                            {1000, 950}, {1080, 1020}};
    // The coast starts at y = -20 and ends at 1020, outside the picture, so no line end shows at
    // the edges.
    const std::vector<QPointF> coastPts = jitter(coastBase, 6, 2, rng);
    QPainterPath coast = smooth(coastPts);
    QPainterPath land = coast;
    // Closes the coast into an area by way of two corners beyond the right edge, so everything
    // east of the coast counts as land.
    land.lineTo(W + 20, H + 20);
    land.lineTo(W + 20, -20);
    land.closeSubpath();

    // Depth lines off the coast.
    for (int i = 1; i <= 7; ++i) {
        // The lines fade as they move out: the opacity falls from 62 for the first to 14 for the
        // seventh, which lies 182 px to the left and 91 px down.
        p.setPen(QPen(QColor(0x1b, 0x3d, 0x66, 70 - i * 8), 1.1));
        p.drawPath(coast.translated(-i * 26, i * 13));
    }

    // Land, split into districts (nearest of a few seeds, borders wavy).
    struct District { QPointF seed; QColor fill; qreal angle; qreal spacing; };
    std::vector<District> districts;
    const std::vector<QPointF> seeds = {{700, 150}, {930, 110}, {1200, 150}, {1460, 120}, {650, 420},
                                        {880, 360}, {1120, 400}, {1380, 380}, {760, 640}, {990, 620},
                                        {1240, 640}, {1480, 640}, {1100, 860}, {1350, 880}, {1540, 900}};
    const QColor fills[] = {QColor(0x0e, 0x21, 0x3c), QColor(0x10, 0x25, 0x42), QColor(0x0d, 0x1f, 0x39),
                            QColor(0x11, 0x27, 0x46), QColor(0x0f, 0x23, 0x3f)};
    for (size_t i = 0; i < seeds.size(); ++i) {
        // The five fill colours repeat in turn, while the angle and street spacing of each
        // district are drawn at random.
        districts.push_back({seeds[i], fills[i % 5], rng.uniform(-35, 35), rng.uniform(15, 24)});
    }
    // Used as a table and not as a picture: each byte holds the index of the district that owns
    // this map pixel. One byte leaves room for 256 districts.
    QImage owner(W, H, QImage::Format_Grayscale8);
    for (int y = 0; y < H; ++y) {
        uchar *row = owner.scanLine(y);
        for (int x = 0; x < W; ++x) {
            // The position is shifted by sine waves, by at most 23 px in each direction, before
            // the nearest seed is looked for. That bends the straight borders such a split would
            // otherwise have.
            const qreal wx = x + 14 * std::sin(y / 37.0) + 9 * std::sin((x + y) / 23.0);
            const qreal wy = y + 14 * std::cos(x / 41.0) + 9 * std::cos((x - y) / 29.0);
            int best = 0;
            qreal bestD = 1e18;
            for (size_t i = 0; i < districts.size(); ++i) {
                const qreal dx = wx - districts[i].seed.x(), dy = wy - districts[i].seed.y();
                // The squared distance orders the seeds just as well, so no root is needed. On a
                // tie the earlier district keeps the pixel.
                const qreal d = dx * dx + dy * dy;
                if (d < bestD) bestD = d, best = int(i);
            }
            row[x] = uchar(best);
        }
    }

    p.save();
    // Stays in force until the restore() after the coastal road. Resetting the transform in
    // between does not move it, as the clip is kept with the transform it was set under.
    p.setClipPath(land);
    for (size_t i = 0; i < districts.size(); ++i) {
        // Each district: its fill and a street grid at its own angle.
        QImage layer(W * S, H * S, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.scale(S, S);
        lp.fillRect(QRectF(0, 0, W, H), districts[i].fill);
        // Moving to the seed first makes the grid turn about the middle of its own district.
        lp.translate(districts[i].seed);
        lp.rotate(districts[i].angle);
        lp.setPen(QPen(QColor(0x1a, 0x36, 0x5a, 150), 1.0));
        const qreal step = districts[i].spacing;
        for (qreal t = -900; t <= 900; t += step) lp.drawLine(QPointF(t, -900), QPointF(t, 900));
        // The cross streets lie 1.6 times further apart, so a spacing of 20 gives blocks of 20 by
        // 32.
        for (qreal t = -900; t <= 900; t += step * 1.6) lp.drawLine(QPointF(-900, t), QPointF(900, t));
        // The painter has to be finished before the pixels of its image are changed directly
        // below.
        lp.end();
        for (int y = 0; y < H * S; ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(layer.scanLine(y));
            const uchar *own = owner.constScanLine(y / S);
            for (int x = 0; x < W * S; ++x) {
                // The layer was painted over the full area; here the pixels that belong to other
                // districts are made transparent. Dividing by S finds the owner, since two layer
                // pixels share one entry in each direction.
                if (own[x / S] != i) row[x] = 0;
            }
        }
        p.save();
        // The layer already has the size of the image, so drawing it under the scale would double
        // it.
        p.resetTransform();
        p.drawImage(0, 0, layer);
        p.restore();
    }
    // District borders.
    p.resetTransform();
    QImage borders(W * S, H * S, QImage::Format_ARGB32_Premultiplied);
    borders.fill(Qt::transparent);
    // Marks a pixel when its right or lower neighbour belongs to another district. The owner table
    // has half the resolution, so this happens on the last pixel before the change: x = 1 is
    // compared with x = 2, that is entry 0 with entry 1. The border is therefore one pixel wide
    // before the reduction.
    for (int y = 1; y < H * S - 1; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(borders.scanLine(y));
        const uchar *own = owner.constScanLine(y / S);
        const uchar *below = owner.constScanLine(qMin(H - 1, (y + 1) / S));
        for (int x = 0; x < W * S - 1; ++x) {
            if (own[x / S] != own[qMin(W - 1, (x + 1) / S)] || own[x / S] != below[x / S]) {
                row[x] = qRgba(0x2c, 0x52, 0x80, 200);
            }
        }
    }
    p.drawImage(0, 0, borders);
    // The borders were drawn in image pixels; the scale is put back for the shapes that follow,
    // which use map coordinates.
    p.scale(S, S);

    // Parks.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0c, 0x2d, 0x3a));
    for (const QRectF &park : {QRectF(1010, 300, 90, 60), QRectF(760, 520, 70, 90), QRectF(1320, 760, 120, 70),
                               QRectF(1240, 60, 80, 50)}) {
        p.drawRoundedRect(park, 18, 18);
    }

    // The river from the hills in the north-east to the sea, with a tributary.
    const std::vector<QPointF> riverPts = jitter({{1420, -20}, {1300, 140}, {1160, 260}, {1010, 330},
                                                  {900, 470}, {760, 560}, {640, 560}, {520, 585}},
                                                 10, 3, rng);
    const QPainterPath river = smooth(riverPts);
    const std::vector<QPointF> creekPts = jitter({{1620, 520}, {1420, 500}, {1230, 470}, {1080, 420}, {960, 400}}, 8, 3, rng);
    const QPainterPath creek = smooth(creekPts);
    p.setBrush(Qt::NoBrush);
    // A wide light line under a narrower dark one leaves a bank on both sides: 22 against 17 gives
    // 2.5 px each, and 11 against 7 gives 2 px for the creek.
    p.setPen(QPen(QColor(0x1e, 0x55, 0x8a), 22, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(river);
    p.setPen(QPen(QColor(0x07, 0x1a, 0x33), 17, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(river);
    p.setPen(QPen(QColor(0x1e, 0x55, 0x8a), 11, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(creek);
    p.setPen(QPen(QColor(0x07, 0x1a, 0x33), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(creek);

    // Avenues across the city and the coastal road.
    auto avenue = [&](const std::vector<QPointF> &pts, qreal width, QColor color) {
        // The road is drawn twice, first dark and 3 px wider as an edge, then in its colour. rng
        // is captured by reference, so each call continues the random sequence, and a later avenue
        // crosses over an earlier one.
        const QPainterPath road = smooth(jitter(pts, 4, 2, rng));
        p.setPen(QPen(QColor(0x05, 0x10, 0x20), width + 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(road);
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(road);
    };
    const QColor major(0x3b, 0x6f, 0xa8), minor(0x2a, 0x55, 0x86);
    avenue({{620, 60}, {820, 200}, {1040, 240}, {1300, 300}, {1620, 330}}, 4.2, major);
    avenue({{470, 430}, {700, 470}, {960, 520}, {1230, 560}, {1620, 600}}, 4.2, major);
    avenue({{900, -20}, {870, 250}, {860, 480}, {920, 720}, {1010, 1020}}, 3.6, major);
    avenue({{1260, -20}, {1210, 300}, {1250, 620}, {1290, 1020}}, 3.6, major);
    avenue({{700, 780}, {900, 760}, {1150, 780}, {1420, 800}, {1620, 830}}, 2.8, minor);
    avenue({{620, 290}, {760, 330}, {990, 420}, {1130, 520}}, 2.4, minor);
    avenue({{1500, -20}, {1480, 300}, {1530, 700}, {1560, 1020}}, 2.4, minor);
    // The coast itself, moved 42 px inland and 10 px down, so the road follows each bend of the
    // shoreline without points of its own.
    QPainterPath coastRoad = coast.translated(42, 10);
    p.setPen(QPen(QColor(0x05, 0x10, 0x20), 5.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(coastRoad);
    p.setPen(QPen(QColor(0x4a, 0x82, 0xbd), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(coastRoad);
    // Lifts the land clip and returns to the scaled transform saved with it. The shoreline is
    // drawn after this because half of its width lies on the sea.
    p.restore();

    // Shoreline.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x38, 0x8b, 0xd0, 190), 2.2));
    p.drawPath(coast);
    // A second pass, wider and fainter, gives the line a soft glow.
    p.setPen(QPen(QColor(0x38, 0x8b, 0xd0, 60), 7));
    p.drawPath(coast);

    // A few station dots.
    for (const QPointF &station : {QPointF(760, 250), QPointF(1080, 200), QPointF(1390, 240), QPointF(690, 500),
                                   QPointF(1020, 600), QPointF(1300, 470), QPointF(1180, 850), QPointF(1470, 760),
                                   QPointF(880, 720)}) {
        // The halo fades to the same colour with no opacity at radius 18, where its circle ends,
        // so no edge is seen.
        QRadialGradient halo(station, 18);
        halo.setColorAt(0, QColor(0x67, 0xe8, 0xf9, 110));
        halo.setColorAt(1, QColor(0x67, 0xe8, 0xf9, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(station, 18, 18);
        p.setBrush(QColor(0xa5, 0xf3, 0xfc));
        p.drawEllipse(station, 3.2, 3.2);
    }

    // Faint district names.
    p.setFont(font(13, 600, 3));
    p.setPen(QColor(0x5b, 0x86, 0xb8, 120));
    // Matched to the seeds by position, so a seed added or moved in that list needs its name at
    // the same place here.
    const char *names[] = {"SAN ELMO", "PUNTA LARGA", "CALUMBAYAN", "ALTO VERDE", "POBLACION",
                           "RIO ESTE", "MARAGONDON", "SAN TELMO", "BAYBAY", "LAS PALMAS",
                           "TIERRA ALTA", "CRUZADA", "LOMA NORTE", "BUENAVISTA", "SANTA RITA"};
    for (size_t i = 0; i < districts.size(); ++i) {
        const QPointF s = districts[i].seed;
        // The text is centred in a 200 by 24 box around the seed, so names of different length
        // stay in the middle of their district.
        p.drawText(QRectF(s.x() - 100, s.y() - 12, 200, 24), Qt::AlignCenter, QString::fromLatin1(names[i]));
    }
    p.setFont(font(15, 700, 8));
    p.setPen(QColor(0x3b, 0x6f, 0xa8, 140));
    p.drawText(QRectF(120, 700, 360, 30), Qt::AlignCenter, QStringLiteral("VALMORANT BAY"));
    p.end();

    // Halving the size blends neighbouring pixels, which smooths the borders and grid edges cut
    // pixel by pixel above. The picture is opaque, so the format without alpha loses nothing.
    const QImage reduced = image.scaled(W, H, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    save(reduced, path);
}

} // namespace

int main(int argc, char **argv) {
    // Qt needs the application object before fonts can be used, even though no window is opened.
    QGuiApplication app(argc, argv);
    // A relative path, so the files land below the directory the program is started from.
    const QString root = QStringLiteral("assets/images/");
    officeLogo(root + "logos/tovran_logo.png");
    brisamont(root + "partners/Brisamont.png");
    morvessa(root + "partners/Morvessa.png");
    weatherCompany(root + "partners/TheWeatherCompany.png");
    // An existing file is kept, unlike the others, which are written anew on each run. To draw
    // this mark again, remove the file first.
    if (!QFile::exists(root + "partners/WeatherUnderground.png")) {
        weatherUnderground(root + "partners/WeatherUnderground.png");
    }
    cityMap(root + "splash/valmorant_map_background.png");
    return 0;
}
