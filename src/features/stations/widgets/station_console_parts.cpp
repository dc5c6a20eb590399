#include "features/stations/widgets/station_console_parts.h"

#include "core/utils/decimal_format.h"
#include "core/utils/reading_age.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/theme/readable_color.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace tovran {

namespace station_console {

// A JSON number is returned as it is. Anything else goes through its text, so " 12.5 " gives 12.5,
// while a blank text or "12 km" gives none. The finite check is needed because Qt parses "nan" and
// "inf" successfully.
std::optional<double> toDouble(const Json &value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_number()) return value.get<double>();
    bool ok = false;
    const double number = jsonToText(value).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

QString number(const Json &value) {
    // The test is on the optional, not on the number in it, so a reading of 0 is formatted like
    // any other and does not turn into "--".
    const auto number = toDouble(value);
    return number ? formatFixed(*number, 1) : QStringLiteral("--");
}

QString whole(const Json &value) {
    const auto number = toDouble(value);
    return number ? formatFixed(*number, 0) : QStringLiteral("--");
}

QString minutesAgo(const Json &value) {
    const auto number = toDouble(value);
    // There are two ways to end at "--": the value is no number, or wholeMinutesOfAge finds no age
    // for it.
    const auto minutes = number ? wholeMinutesOfAge(*number) : std::nullopt;
    return minutes ? QString::number(*minutes) : QStringLiteral("--");
}

// Adding 22.5 centres each 45 degree sector on its point. 350 becomes 372.5, wraps to 12.5 and
// gives index 0, "N". -30 becomes -7.5, is lifted to 352.5 and gives index 7, "NW".
QString compassPoint(double degrees) {
    static const char *const points[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    // Within one turn first: a direction from the backend may be any number,
    // and one far beyond an integer's range cannot be converted.
    const double turn = std::fmod(degrees + 22.5, 360.0);
    // fmod of an infinity or a NaN is NaN, and converting that to int below would be undefined.
    if (!std::isfinite(turn)) return QStringLiteral("--");
    const auto index = int(std::floor((turn < 0 ? turn + 360.0 : turn) / 45.0));
    // A tiny negative turn plus 360 can round to exactly 360, which gives index 8; the modulo
    // takes it back to "N".
    return QString::fromLatin1(points[index % 8]);
}

// Trimming only decides whether there is a text. The text returned keeps its outer blanks.
std::optional<QString> presentText(const Json &object, const char *key) {
    const Json &value = jsonMember(object, key);
    if (value.is_null()) return std::nullopt;
    const QString text = jsonToText(value);
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

} // namespace station_console

namespace {
// The largest font size, down from `size`, at which `text` fits `width`.
QFont fitted(QFont font, const QString &text, qreal width) {
    // The font must be sized in pixels: pixelSize() is -1 for one sized in points, and the loop
    // would not run. It stops at 9 pixels, so a very long text may still be wider than `width`.
    while (font.pixelSize() > 9 && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QFont pixelFont(qreal size, int weight, qreal spacing = 0) {
    QFont font = uiFont(size, weight, spacing);
    // Sets a whole pixel size, which fitted() can step down by one. The floor of 1 is there
    // because Qt rejects a pixel size of zero or less.
    font.setPixelSize(qMax(1, qRound(size)));
    return font;
}

QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QColor over(const QColor &top, const QColor &bottom) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// The accent as text on `fill`: darkened (light fills) or lightened (dark
// fills) just enough to stay readable.
QColor readableAccent(QColor accent, const QColor &fill) {
    const bool darkFill = relativeLuminance(fill) < 0.4;
    // Each step changes the brightness by about 12 percent. The bound ends the loop for colours
    // that never reach 4.5, such as black, which lighter() leaves black; the last colour tried is
    // then returned.
    for (int step = 0; step < 20; ++step) {
        if (contrastRatio(accent, fill) >= 4.5) break;
        accent = darkFill ? accent.lighter(112) : accent.darker(112);
    }
    return accent;
}
} // namespace

StationMetricCard::StationMetricCard(const QString &label, const QString &unit, Style style, QWidget *parent)
    : QWidget(parent), label_(label), unit_(unit), style_(std::move(style)) {
    // Read from style_, because the parameter has been moved from by now.
    setFixedHeight(style_.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
}

// The description is what a screen reader gets, as the value itself is only painted. The unit is
// joined on only when there is one, so no blank trails the value.
void StationMetricCard::setValue(const QString &value) {
    value_ = value;
    setAccessibleDescription(unit_.isEmpty() ? value : value + QLatin1Char(' ') + unit_);
    update();
}

void StationMetricCard::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dark fill is blended to an opaque colour rather than painted translucent, since
    // readableAccent compares the value's colour with it further down.
    const QColor fill = ui.isDark ? over(withAlpha(style_.accent, 0.10), ui.panelRaised) : style_.fill;
    const QColor border = ui.isDark ? withAlpha(style_.accent, 0.35) : style_.border;
    QPainterPath shape;
    // Half a pixel of inset puts the centre of the 1 pixel border in the middle of a pixel row. On
    // the bare rect half of the line would fall outside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);

    const QRectF inner = QRectF(rect()).adjusted(14, 14, -14, -14);
    qreal x = inner.left();
    if (!style_.icon.isEmpty()) {
        MaterialIcon::paint(&painter, QRectF(x, inner.top(), 15, 15), style_.icon, ui.textMuted);
        // 15 for the icon and 6 for the gap. Without an icon the label starts at the inner edge.
        x += 21;
    }
    const QFont labelFont = pixelFont(10, QFont::Black, 0.8);
    painter.setFont(labelFont);
    painter.setPen(ui.textMuted);
    const QString label = QFontMetricsF(labelFont).elidedText(label_.toUpper(), Qt::ElideRight, inner.right() - x);
    painter.drawText(QRectF(x, inner.top(), inner.right() - x, 15), Qt::AlignLeft | Qt::AlignVCenter, label);

    const QColor accent = readableAccent(style_.accent, fill);
    QFont valueFont = pixelFont(style_.valueSize, QFont::Black);
    QFont unitFont = pixelFont(style_.valueSize * 0.38, QFont::ExtraBold);
    const QString unitText = unit_.isEmpty() ? QString() : QStringLiteral(" ") + unit_;
    // Shrink both together until the pair fits the width.
    const qreal full = QFontMetricsF(valueFont).horizontalAdvance(value_) +
                       QFontMetricsF(unitFont).horizontalAdvance(unitText);
    // With 100 of width and a pair 125 wide, the scale is 0.8: a value size of 28 becomes 22.4,
    // set as 22 pixels, and the unit becomes about 8.5, set as 9. fitted() then shrinks the value
    // further only while it is too wide by itself.
    if (full > inner.width()) {
        const qreal scale = inner.width() / full;
        valueFont = fitted(pixelFont(style_.valueSize * scale, QFont::Black), value_, inner.width());
        unitFont = pixelFont(qMax<qreal>(7, style_.valueSize * scale * 0.38), QFont::ExtraBold);
    }
    const QFontMetricsF valueMetrics(valueFont);
    // Measured with the final value font, so it has to follow the shrinking. Value and unit share
    // this baseline, whatever their sizes.
    const qreal baseline = inner.bottom() - valueMetrics.descent();
    painter.setPen(accent);
    painter.setFont(valueFont);
    painter.drawText(QPointF(inner.left(), baseline), value_);
    if (!unitText.isEmpty()) {
        painter.setFont(unitFont);
        painter.drawText(QPointF(inner.left() + valueMetrics.horizontalAdvance(value_), baseline), unitText);
    }
}

StationWindDirectionCard::StationWindDirectionCard(QWidget *parent) : QWidget(parent) {
    setFixedHeight(112);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Wind direction"));
}

void StationWindDirectionCard::setDirection(std::optional<double> degrees) {
    // Two empty directions compare equal as well, so repeated updates without a direction cost no
    // repaint.
    if (direction_ == degrees) return;
    // Stored before the description is built, because pointText() and degreesText() read the
    // member.
    direction_ = degrees;
    setAccessibleDescription(pointText() + QLatin1Char(' ') + degreesText());
    update();
}

QString StationWindDirectionCard::pointText() const {
    return direction_ ? station_console::compassPoint(*direction_) : QStringLiteral("--");
}

QString StationWindDirectionCard::degreesText() const {
    // The degrees are not wrapped here, unlike in the compass point: 370 keeps its own number
    // beside "N".
    return direction_ ? formatFixed(*direction_, 0) + QStringLiteral("°") : QStringLiteral("--");
}

StationWindDirectionCard::Colors StationWindDirectionCard::colorsFor(const AppUiTheme &ui) {
    const QColor blue = QColor::fromRgb(0x25, 0x63, 0xEB);
    if (!ui.isDark) {
        return {QColor::fromRgb(0xEF, 0xF6, 0xFF), QColor::fromRgb(0xBF, 0xDB, 0xFE), QColor::fromRgb(0x47, 0x55, 0x69),
                blue, QColor::fromRgb(0x93, 0xC5, 0xFD), QColor::fromRgb(0x60, 0xA5, 0xFA)};
    }
    // Computed first because the accent is adjusted against it. Both returned lists follow the
    // member order of Colors, so reordering that struct means reordering them too.
    const QColor fill = over(withAlpha(blue, 0.10), ui.panelRaised);
    return {fill, withAlpha(blue, 0.35), ui.textMuted, readableAccent(QColor::fromRgb(0x60, 0xA5, 0xFA), fill),
            QColor::fromRgb(0x3B, 0x82, 0xF6), QColor::fromRgb(0x60, 0xA5, 0xFA)};
}

void paintWindCompass(QPainter &painter, const QRectF &square, std::optional<double> degrees,
                      const StationWindDirectionCard::Colors &colors) {
    const QPointF centre = square.center();
    // In a square of 58 the radius is about 24.4, which leaves over 4 on each side for the pen of
    // the ring.
    const qreal r = 0.42 * qMin(square.width(), square.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.ring, 2));
    painter.drawEllipse(centre, r, r);
    painter.setPen(QPen(colors.ticks, 1.2));
    for (int i = 0; i < 8; ++i) {
        const qreal angle = qDegreesToRadians(i * 45.0);
        const QPointF unit(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + unit * 0.78 * r, centre + unit * r);
    }
    if (degrees) {
        // Zero degrees has to point up, but angle 0 in cos and sin points right, hence the quarter
        // turn back. As y grows downwards, angles run clockwise: 90 becomes 0 and points right, to
        // the east.
        const qreal theta = qDegreesToRadians(*degrees - 90.0);
        auto along = [&](qreal angle, qreal length) {
            return centre + QPointF(std::cos(angle), std::sin(angle)) * length;
        };
        QPainterPath needle;
        // The tip lies at 0.82 of the radius. The two tail corners sit 2.45 radians, about 140
        // degrees, to either side and so behind the centre; passing through the centre between
        // them cuts the notch of an arrowhead.
        needle.moveTo(along(theta, 0.82 * r));
        needle.lineTo(along(theta + 2.45, 0.24 * r));
        needle.lineTo(centre);
        needle.lineTo(along(theta - 2.45, 0.24 * r));
        needle.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.accent);
        painter.drawPath(needle);
    }
    // Gives the caller back its own pen, brush and render hints.
    painter.restore();
}

void StationWindDirectionCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colors colors = colorsFor(AppUiTheme::of(this));
    const QColor &fill = colors.fill;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(shape);

    const QRectF inner = QRectF(rect()).adjusted(12, 12, -12, -12);
    // A square of 58, centred vertically by going up half of it.
    const QRectF compass(inner.left(), inner.center().y() - 29, 58, 58);
    paintWindCompass(painter, compass, direction_, colors);
    const QColor &blue = colors.accent;
    painter.setRenderHint(QPainter::Antialiasing);
    // The needle crosses the centre; a halo in the card's fill keeps the point readable over it.
    const QFont pointFont = pixelFont(13, QFont::Black);
    const QFontMetricsF pointMetrics(pointFont);
    const QString point = pointText();
    QPainterPath letters;
    // addText takes the left end of the baseline, not a corner. With an ascent of 12 and a descent
    // of 3 the baseline lies 4.5 below the centre, which centres the letters' line on it.
    letters.addText(compass.center().x() - pointMetrics.horizontalAdvance(point) / 2,
                    compass.center().y() + (pointMetrics.ascent() - pointMetrics.descent()) / 2, pointFont, point);
    // The halo has to come before the filled letters: half of its stroke falls inside the outlines
    // and would thin them if drawn last.
    painter.setPen(QPen(fill, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(letters);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawPath(letters);

    const QRectF texts(compass.right() + 12, inner.top(), inner.right() - compass.right() - 12, inner.height());
    const QFont captionFont = pixelFont(10, QFont::Black, 0.8);
    painter.setFont(captionFont);
    painter.setPen(colors.caption);
    painter.drawText(QRectF(texts.left(), texts.top(), texts.width(), 15), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(captionFont).elidedText(QStringLiteral("WIND DIR"), Qt::ElideRight, texts.width()));
    // Starts at 30 pixels and shrinks to the room right of the compass.
    const QFont valueFont = fitted(pixelFont(30, QFont::Black), degreesText(), texts.width());
    painter.setFont(valueFont);
    painter.setPen(blue);
    painter.drawText(QPointF(texts.left(), texts.bottom() - QFontMetricsF(valueFont).descent()), degreesText());
}

} // namespace tovran
