/*
 * Draws the pieces of a landing page by hand: a weather network picture, a grid of capability
 * tiles, a summary strip and access cards with feature chips. Geometry comes from small functions
 * of the width, which size hints, hit tests and painting share, so layout and drawing agree. Hover
 * runs as a value from 0 to 1 that each paint turns into lift, colour and glow. A card's shadow
 * falls outside the card, so the column holding the cards paints it from the card's hover value.
 * Texts too long for their place are elided and offered whole as a tool tip.
 */
#include "shared/auth/landing_components.h"

#include "shared/auth/auth_screen_layout.h"
#include "shared/theme/splash_colors.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/soft_shadow.h"
#include "shared/widgets/ui_font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tovran {

namespace {
// A painted widget whose texts may be cut offers the whole of those cut, one a
// line, as its tool tip.
void offerCutTexts(QWidget *widget, const QList<std::pair<QString, bool>> &texts) {
    QStringList cut;
    for (const auto &[text, isCut] : texts)
        if (isCut) cut << text;
    // The call is made even when nothing was cut, with an empty text and false, so that a widget
    // which has grown wide enough reports that too.
    offerWholeTextWhileCut(widget, cut.join(QLatin1Char('\n')), !cut.isEmpty());
}
} // namespace

using SplashColors::withAlpha;

namespace {

const QColor networkBlue = QColor(0x7d, 0xd3, 0xfc);
const QColor networkPale = QColor(0xe0, 0xf2, 0xfe);
const QColor hoverBlue = QColor(0x3b, 0x82, 0xf6);

// The pills on the network picture sit on a darker ground than the hero.
PillLabel::Style graphicPillStyle() {
    PillLabel::Style style;
    style.fill = fixedTone(withAlpha(QColor(0x0b, 0x1a, 0x33), 0.72));
    style.border = fixedTone(withAlpha(Qt::white, 0.18));
    style.foreground = fixedTone(withAlpha(glassText, 0.92));
    style.icon = fixedTone(SplashColors::lightCyan);
    style.fontSize = 11;
    style.fontWeight = QFont::DemiBold;
    style.letterSpacing = 0.2;
    style.height = 26;
    return style;
}

// Height of `text` wrapped at `width`.
qreal wrappedHeight(const QFont &font, const QString &text, qreal width) {
    // The 10000 is only room to wrap down into; the result is the height that the wrapped lines
    // take up.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}

// Blends each channel in a straight line, alpha included: t = 0 gives `a`, t = 1 gives `b`, and
// alphas 0.10 and 0.85 at t = 0.5 give 0.475. `t` is not clamped here, so callers keep it between
// 0 and 1.
QColor mix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QPainterPath rounded(const QRectF &box, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

} // namespace

// Positions are fractions of the size while radii and grid steps stay in pixels, so a wider
// picture spreads the stations without enlarging them. At 400 by 164 the hub lies at (264, 85.28).
// The painter's state is saved and restored, so the caller's pen, brush and hints survive.
void paintWeatherNetwork(QPainter &painter, const QSizeF &size) {
    const qreal w = size.width(), h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(Qt::white, 0.055), 1));
    for (qreal x = 0; x <= w; x += 34) painter.drawLine(QPointF(x, 0), QPointF(x, h));
    for (qreal y = 0; y <= h; y += 34) painter.drawLine(QPointF(0, y), QPointF(w, y));

    const QPointF hub(0.66 * w, 0.52 * h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(networkBlue, 0.12));
    painter.drawEllipse(hub, 58, 58);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(networkBlue, 0.08), 1));
    painter.drawEllipse(hub, 39, 39);
    painter.setPen(QPen(withAlpha(networkBlue, 0.14), 1));
    painter.drawEllipse(hub, 20, 20);

    const QPointF stations[] = {{0.48 * w, 0.30 * h}, {0.58 * w, 0.76 * h}, {0.74 * w, 0.24 * h},
                                {0.84 * w, 0.68 * h}, {0.93 * w, 0.39 * h}};
    // The dots come after the lines so that they cover the line ends: each station's dot here, and
    // the hub's once the loop is done.
    for (const QPointF &station : stations) {
        painter.setPen(QPen(withAlpha(networkBlue, 0.22), 1.1));
        painter.drawLine(hub, station);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(networkBlue, 0.12));
        painter.drawEllipse(station, 7, 7);
        painter.setBrush(networkPale);
        painter.drawEllipse(station, 2.8, 2.8);
    }
    painter.setBrush(networkPale);
    painter.drawEllipse(hub, 4, 4);
    painter.restore();
}

WeatherIntelligenceGraphic::WeatherIntelligenceGraphic(QWidget *parent)
    : QWidget(parent), leftPill_(new PillLabel(QStringLiteral("location_city"), QStringLiteral("Barangay awareness"),
                                               graphicPillStyle(), this)),
      rightPill_(new PillLabel(QStringLiteral("sensors"), QStringLiteral("Live station network"), graphicPillStyle(),
                               this)) {
    setFixedHeight(164);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// There is no layout, so the pills are placed here, 18 pixels from the sides and 16 from the
// bottom. Pills 150 and 160 wide need 150 + 160 + 36 + 8 = 354 pixels; at 353 the right one is
// hidden.
void WeatherIntelligenceGraphic::resizeEvent(QResizeEvent *) {
    const QSize left = leftPill_->sizeHint(), right = rightPill_->sizeHint();
    leftPill_->setGeometry(18, height() - 16 - left.height(), left.width(), left.height());
    rightPill_->setGeometry(width() - 18 - right.width(), height() - 16 - right.height(), right.width(),
                            right.height());
    // Too narrow for both: the right one gives way.
    rightPill_->setVisible(left.width() + right.width() + 18 * 2 + 8 <= width());
}

void WeatherIntelligenceGraphic::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the centre of the one pixel border on pixel centres, which keeps
    // it sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = rounded(box, 6);
    // The clip rounds off the fill and the network. It is dropped before the border is drawn,
    // because clipping to the same path would cut away the outer half of the pen.
    painter.save();
    painter.setClipPath(shape);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor(0x0a, 0x1b, 0x36, 235));
    fill.setColorAt(1, QColor(0x10, 0x2f, 0x5c, 235));
    painter.fillRect(box, fill);
    paintWeatherNetwork(painter, size());
    painter.restore();
    painter.setPen(QPen(withAlpha(Qt::white, 0.14), 1));
    painter.drawPath(shape);

    // The radar tile with its caption.
    const QRectF tile(16, 16, 36, 36);
    painter.fillPath(rounded(tile, 6), withAlpha(networkBlue, 0.16));
    painter.setPen(QPen(withAlpha(networkBlue, 0.35), 1));
    painter.drawPath(rounded(tile.adjusted(0.5, 0.5, -0.5, -0.5), 6));
    MaterialIcon::paint(&painter, tile.adjusted(8, 8, -8, -8), QStringLiteral("radar"), SplashColors::lightCyan);
    // The caption starts at 16 + 36 + 12 = 64 and stops 16 short of the right edge, which leaves
    // 320 pixels in a widget 400 wide.
    const qreal textLeft = tile.right() + 12;
    const qreal textWidth = width() - textLeft - 16;
    const QFont title = uiFont(14, QFont::Bold);
    const QFont line = uiFont(11.5, QFont::Medium);
    painter.setPen(glassText);
    painter.setFont(title);
    const QFontMetricsF titleMetrics(title), lineMetrics(line);
    const QString titleText = QStringLiteral("Operational Weather Picture");
    const QString lineText = QStringLiteral("Station observations • barangay context • alerts");
    // Drawing at a point sets the baseline, not the top, so the ascent is added to the top of the
    // line.
    painter.drawText(QPointF(textLeft, 17 + titleMetrics.ascent()),
                     titleMetrics.elidedText(titleText, Qt::ElideRight, textWidth));
    painter.setFont(line);
    painter.setPen(withAlpha(glassText, 0.68));
    painter.drawText(QPointF(textLeft, 17 + titleMetrics.height() + 3 + lineMetrics.ascent()),
                     lineMetrics.elidedText(lineText, Qt::ElideRight, textWidth));
    offerCutTexts(this, {{titleText, titleMetrics.horizontalAdvance(titleText) > textWidth},
                         {lineText, lineMetrics.horizontalAdvance(lineText) > textWidth}});
}

// ---------------------------------------------------------------- capability grid

namespace {
constexpr qreal tileGap = 8;
// How far a hovered tile moves up. `tileRects` keeps this much free above the first row, and the
// hit test reaches up by the same amount.
constexpr qreal tileRise = 3;
constexpr qreal tilePadding = 12;
constexpr qreal tileIcon = 34;
constexpr qreal tileArrow = 16;
constexpr int tileHoverMs = 170;

QFont tileTitleFont() { return uiFont(13, QFont::Bold); }
QFont tileTextFont() { return uiFont(12); }

} // namespace

CapabilityGrid::CapabilityGrid(QWidget *parent) : QWidget(parent) {
    tiles_ = {
        {QStringLiteral("sensors"), QStringLiteral("Live Stations"),
         QStringLiteral("See online, delayed, and offline station conditions.")},
        {QStringLiteral("water_drop"), QStringLiteral("Rainfall Analytics"),
         QStringLiteral("Understand intensity, accumulation, and recent rainfall.")},
        {QStringLiteral("map"), QStringLiteral("Map Monitoring"),
         QStringLiteral("Read weather conditions through barangay geography.")},
        {QStringLiteral("notifications_active"), QStringLiteral("Operational Alerts"),
         QStringLiteral("Surface station, rainfall, heat, wind, and quality issues.")},
    };
    // `tiles_`, `hover_` and `animations_` run in parallel: entry i of each belongs to the same
    // tile. A tile added to the list above gets its hover value and animation from this loop.
    for (int i = 0; i < tiles_.size(); ++i) {
        hover_ << 0.0;
        auto *animation = new QVariantAnimation(this);
        animation->setDuration(Motion::duration(tileHoverMs));
        animation->setEasingCurve(Motion::easeOut());
        connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant &value) {
            hover_[i] = value.toReal();
            update();
        });
        animations_ << animation;
    }
    // Without tracking, move events come only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for `heightForWidth` only when the policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CapabilityGrid::columns() const { return AuthScreenLayout::capabilityColumns(width()); }

// Gives every tile the height of the one with the tallest text. A tile 306 wide leaves 306 - 24 -
// 34 - 12 - 16 - 8 = 212 for text; if the tallest text takes 50, the height is 50 + 24 = 74. The
// icon's 34 is the least the content can take. The widths subtracted here mirror the arrangement
// in `paintTile`, so change both together.
int CapabilityGrid::tileHeight(qreal tileWidth) const {
    const qreal textWidth = tileWidth - 2 * tilePadding - tileIcon - 12 - tileArrow - 8;
    qreal tallest = 0;
    for (const Tile &tile : tiles_) {
        // The floor of 40 keeps the wrapping width positive when the tile is narrower than its
        // icon, arrow and padding.
        const qreal text = QFontMetricsF(tileTitleFont()).height() + 3 +
                           wrappedHeight(tileTextFont(), tile.description, qMax(40.0, textWidth));
        tallest = qMax(tallest, text);
    }
    return qCeil(qMax(tileIcon, tallest) + 2 * tilePadding);
}

// The one source of tile positions at rest, used for the height, the hit test and painting. With
// two columns at width 620, tiles are (620 - 8) / 2 = 306 wide and the second column starts at
// 314. If they are 74 high, the rows start at 3 and 3 + 82 = 85. Any column count other than 2 is
// laid out as a single column.
QList<QRectF> CapabilityGrid::tileRects(int width) const {
    const int cols = AuthScreenLayout::capabilityColumns(width);
    const qreal tileWidth = cols == 2 ? (width - tileGap) / 2 : width;
    const int height = tileHeight(tileWidth);
    QList<QRectF> rects;
    for (int i = 0; i < tiles_.size(); ++i) {
        const int row = cols == 2 ? i / 2 : i;
        const int col = cols == 2 ? i % 2 : 0;
        // Each row keeps room above it for the tile to rise into.
        rects << QRectF(col * (tileWidth + tileGap), tileRise + row * (height + tileGap), tileWidth, height);
    }
    return rects;
}

// Rows are filled in order, so the last tile is also the lowest. The 4 extra pixels leave room for
// the glow below it: a last row from 85 to 159 makes the grid 163 high. `last()` needs a tile in
// the list, which the constructor provides.
int CapabilityGrid::heightForWidth(int width) const {
    const QList<QRectF> rects = tileRects(width);
    return qCeil(rects.last().bottom() + 4);
}

QSize CapabilityGrid::sizeHint() const { return {620, heightForWidth(620)}; }
QSize CapabilityGrid::minimumSizeHint() const { return {200, heightForWidth(200)}; }

void CapabilityGrid::resizeEvent(QResizeEvent *) {
    // The height follows the column count.
    if (height() != heightForWidth(width())) updateGeometry();
}

// Moves the hover to tile `index`, or to none for -1. Only the tile losing it and the tile gaining
// it are touched; the others keep their state.
void CapabilityGrid::setHovered(int index) {
    if (index == hovered_) return;
    for (int i = 0; i < tiles_.size(); ++i) {
        const bool on = i == index;
        const bool wasOn = i == hovered_;
        if (on == wasOn) continue;
        QVariantAnimation *animation = animations_[i];
        animation->stop();
        // With no duration there is nothing to animate, so the end value is set at once and the
        // `update()` after the loop shows it.
        if (animation->duration() <= 0) {
            hover_[i] = on ? 1.0 : 0.0;
            continue;
        }
        // Starting from the current value avoids a jump when the pointer turns back midway: a tile
        // left at 0.6 sinks from 0.6, not from 1.
        animation->setStartValue(hover_[i]);
        animation->setEndValue(on ? 1.0 : 0.0);
        animation->start();
    }
    // Set only after the loop, which still needs the old index to tell which tile was on.
    hovered_ = index;
    update();
}

// Tests against the tiles at rest, stretched up by the rise, and not against their moving boxes.
// Otherwise a pointer on a tile's lower edge would lose the tile as it rose, get it back as it
// sank, and flicker. In the gap between tiles the index stays -1.
void CapabilityGrid::mouseMoveEvent(QMouseEvent *event) {
    const QList<QRectF> rects = tileRects(width());
    int index = -1;
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].adjusted(0, -tileRise, 0, 0).contains(event->position())) index = i;
    }
    setHovered(index);
}

void CapabilityGrid::leaveEvent(QEvent *) { setHovered(-1); }

// The widget has a single tool tip, so the cut titles of all tiles are gathered and offered
// together, whichever tile the pointer is on.
void CapabilityGrid::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QRectF> rects = tileRects(width());
    QList<std::pair<QString, bool>> titles;
    for (int i = 0; i < rects.size(); ++i) {
        paintTile(painter, i, rects[i]);
        const qreal textWidth = rects[i].width() - 2 * tilePadding - tileIcon - 12 - tileArrow - 8;
        titles.append({tiles_[i].title, QFontMetricsF(tileTitleFont()).horizontalAdvance(tiles_[i].title) > textWidth});
    }
    offerCutTexts(this, titles);
}

// Draws one tile from its place at rest and its hover value, which drives the lift, the glow, the
// fill, the border, the icon and the arrow. Nothing here changes state, so a repaint at any moment
// of the animation is right.
void CapabilityGrid::paintTile(QPainter &painter, int index, const QRectF &rest) {
    const Tile &tile = tiles_[index];
    const qreal t = hover_[index];
    const QRectF box = rest.translated(0, -tileRise * t).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = rounded(box, 6);
    if (t > 0) {
        // A soft blue glow under the lifted tile, kept outside it: the tile
        // is translucent.
        const QRectF glowBox(box.left() + 6, box.bottom() - 6, box.width() - 12, 14);
        // The glow is centred on the tile's lower edge and fades to nothing half a tile width
        // away, so it is strongest under the middle. Its strength grows with the hover value, from
        // nothing to 0.45.
        QRadialGradient glow(QPointF(box.center().x(), box.bottom()), box.width() / 2);
        glow.setColorAt(0, withAlpha(hoverBlue, 0.45 * t));
        glow.setColorAt(1, Qt::transparent);
        QPainterPath outside;
        outside.addRect(glowBox);
        painter.save();
        painter.setClipPath(outside.subtracted(shape));
        painter.fillRect(glowBox, glow);
        painter.restore();
    }
    painter.fillPath(shape, withAlpha(Qt::white, 0.05 + 0.05 * t));
    painter.setPen(QPen(withAlpha(Qt::white, 0.12 + 0.14 * t), 1));
    painter.drawPath(shape);

    const QRectF icon(box.left() + tilePadding, box.top() + tilePadding, tileIcon, tileIcon);
    // Only a title can be cut: the tile is as tall as its longest description.
    const QColor iconFill = mix(withAlpha(Qt::white, 0.10), withAlpha(hoverBlue, 0.85), t);
    painter.fillPath(rounded(icon, 6), iconFill);
    // The icon's colour switches at the halfway point, while the fill behind it blends gradually.
    MaterialIcon::paint(&painter, icon.adjusted(8, 8, -8, -8), tile.icon,
                        t > 0.5 ? QColor(Qt::white) : SplashColors::lightCyan);

    const qreal textLeft = icon.right() + 12;
    const qreal textWidth = box.right() - tilePadding - tileArrow - 8 - textLeft;
    const QFont titleFont = tileTitleFont();
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    painter.setPen(glassText);
    painter.drawText(QPointF(textLeft, box.top() + tilePadding + titleMetrics.ascent()),
                     titleMetrics.elidedText(tile.title, Qt::ElideRight, textWidth));
    painter.setFont(tileTextFont());
    painter.setPen(withAlpha(glassText, 0.68));
    // The 1000 is no real limit: the tile's height was worked out from the wrapped descriptions,
    // so the text needs no cutting here.
    painter.drawText(QRectF(textLeft, box.top() + tilePadding + titleMetrics.height() + 3, textWidth, 1000),
                     Qt::TextWordWrap, tile.description);

    painter.save();
    // The arrow goes from faint to full opacity with the hover. The saved state keeps that opacity
    // from reaching the next tile, which shares this painter.
    painter.setOpacity(0.35 + 0.65 * t);
    MaterialIcon::paint(&painter,
                        QRectF(box.right() - tilePadding - tileArrow, box.top() + tilePadding, tileArrow, tileArrow),
                        QStringLiteral("north_east"), glassText);
    painter.restore();
}

// ---------------------------------------------------------------- summary strip

PlatformSummaryStrip::PlatformSummaryStrip(QWidget *parent) : QWidget(parent) {
    setFixedHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PlatformSummaryStrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = rounded(box, 6);
    painter.fillPath(shape, withAlpha(Qt::white, 0.04));
    painter.setPen(QPen(withAlpha(Qt::white, 0.14), 1));
    painter.drawPath(shape);

    struct Item {
        const char *icon;
        const char *title;
        const char *subtitle;
    };
    const Item items[] = {{"bolt", "Near real-time", "Station observations"},
                          {"location_on", "Local scope", "Barangay awareness"},
                          {"shield", "Role-based", "Controlled access"}};
    // Three equal columns. In a strip 601 wide the box is 600 and each column 200, which leaves
    // 200 - 14 - 18 - 10 - 10 = 148 for the text beside the icon.
    const qreal itemWidth = box.width() / 3;
    const QFont title = uiFont(12.5, QFont::Bold);
    const QFont subtitle = uiFont(11.5);
    const QFontMetricsF titleMetrics(title), subtitleMetrics(subtitle);
    QList<std::pair<QString, bool>> texts;
    for (int i = 0; i < 3; ++i) {
        const qreal left = box.left() + i * itemWidth;
        // Dividers stand between columns, so the first column has none on its left.
        if (i > 0) {
            painter.fillRect(QRectF(left, box.center().y() - 17, 1, 34), withAlpha(Qt::white, 0.16));
        }
        const QRectF icon(left + 14, box.center().y() - 9, 18, 18);
        MaterialIcon::paint(&painter, icon, QString::fromLatin1(items[i].icon), SplashColors::lightCyan);
        const qreal textLeft = icon.right() + 10;
        const qreal textWidth = left + itemWidth - 10 - textLeft;
        // Centres both lines as one block: heights of 15 and 14 with the gap of 2 make 31, so the
        // block starts 15.5 above the middle.
        const qreal textTop = box.center().y() - (titleMetrics.height() + 2 + subtitleMetrics.height()) / 2;
        painter.setFont(title);
        painter.setPen(glassText);
        painter.drawText(QPointF(textLeft, textTop + titleMetrics.ascent()),
                         titleMetrics.elidedText(QString::fromLatin1(items[i].title), Qt::ElideRight, textWidth));
        painter.setFont(subtitle);
        painter.setPen(withAlpha(glassText, 0.66));
        painter.drawText(QPointF(textLeft, textTop + titleMetrics.height() + 2 + subtitleMetrics.ascent()),
                         subtitleMetrics.elidedText(QString::fromLatin1(items[i].subtitle), Qt::ElideRight,
                                                    textWidth));
        // Each text is measured with the metrics of its own font, against the width it was elided
        // to.
        for (const auto &[text, metrics] : {std::pair{QString::fromLatin1(items[i].title), &titleMetrics},
                                            std::pair{QString::fromLatin1(items[i].subtitle), &subtitleMetrics}})
            texts.append({text, metrics->horizontalAdvance(text) > textWidth});
    }
    offerCutTexts(this, texts);
}

// ---------------------------------------------------------------- access cards

namespace {
constexpr qreal chipGap = 6;
constexpr qreal chipHeight = 24;
QFont chipFont() { return uiFont(11.5, QFont::DemiBold); }
} // namespace

FeatureChips::FeatureChips(QStringList features, QWidget *parent) : QWidget(parent), features_(std::move(features)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Places chips from left to right and starts a new row when the next would pass the width. A chip
// is its text plus 34. At width 200, texts of 60, 70 and 50 make chips of 94, 104 and 84: the
// second would end at 204, so it wraps to y = 30, and the third joins it, ending at 194.
QList<QRectF> FeatureChips::chipRects(qreal width) const {
    const QFontMetricsF metrics(chipFont());
    QList<QRectF> rects;
    qreal x = 0, y = 0;
    for (const QString &feature : features_) {
        const qreal w = 8 + 13 + 4 + metrics.horizontalAdvance(feature) + 9;
        // The test for x > 0 lets a chip wider than the whole row stay at the row's start, without
        // leaving an empty row above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += chipHeight + chipGap;
        }
        rects << QRectF(x, y, w, chipHeight);
        x += w + chipGap;
    }
    return rects;
}

int FeatureChips::heightForWidth(int width) const {
    // The last chip is on the lowest row, so its bottom is the height: 54 for two rows. With no
    // features the widget takes no height.
    const QList<QRectF> rects = chipRects(width);
    return rects.isEmpty() ? 0 : qCeil(rects.last().bottom());
}

QSize FeatureChips::sizeHint() const { return {360, heightForWidth(360)}; }
QSize FeatureChips::minimumSizeHint() const { return {120, heightForWidth(120)}; }

void FeatureChips::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    const QFont font = chipFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const QList<QRectF> rects = chipRects(width());
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF chip = rects[i].adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = rounded(chip, chip.height() / 2);
        painter.fillPath(shape, AppTheme::of(this).inputs.inputFill);
        painter.setPen(QPen(ui.border, 1));
        painter.drawPath(shape);
        MaterialIcon::paint(&painter, QRectF(chip.left() + 8, chip.center().y() - 6.5, 13, 13),
                            QStringLiteral("check"), ui.success);
        painter.setPen(ui.textMuted);
        // The offsets 8, 13 and 4 repeat those in `chipRects`. The baseline is set so that the
        // text is centred: with ascent 11 and descent 3 it lies 4 below the middle, and the text
        // reaches 7 either way.
        painter.drawText(QPointF(chip.left() + 8 + 13 + 4, chip.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                         features_[i]);
    }
}

AccessGatewayCard::AccessGatewayCard(const Definition &definition, std::function<void()> action, QWidget *parent)
    : QWidget(parent), button_(new QPushButton(definition.actionLabel)) {
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    iconTile_ = new IconTile(definition.icon, 34, 18, [](const AppUiTheme &ui) { return ui.panelMuted; },
                             [](const AppUiTheme &ui) { return ui.border; },
                             [](const AppUiTheme &ui) { return ui.primary; });
    header->addWidget(iconTile_, 0, Qt::AlignVCenter);
    auto *title = new ToneLabel(definition.title, uiFont(14.5, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
    header->addWidget(title, 1, Qt::AlignVCenter);
    PillLabel::Style badgeStyle;
    // Copied into a local so that the tone functions, which are kept and called later, don't refer
    // to `definition` after the constructor returns.
    const bool primary = definition.primary;
    badgeStyle.fill = [primary](const AppUiTheme &ui) { return primary ? ui.selected : ui.panelMuted; };
    badgeStyle.border = [primary](const AppUiTheme &ui) {
        return primary ? withAlpha(ui.primary, 0.35) : ui.border;
    };
    badgeStyle.foreground = [primary](const AppUiTheme &ui) { return primary ? ui.onSelected : ui.textMuted; };
    badgeStyle.fontSize = 9.5;
    badgeStyle.fontWeight = QFont::Bold;
    badgeStyle.letterSpacing = 0.8;
    badgeStyle.height = 20;
    header->addWidget(new PillLabel(QString(), definition.badge, badgeStyle), 0, Qt::AlignVCenter);
    layout->addLayout(header);
    layout->addSpacing(10);

    auto *description = new ToneLabel(definition.description, uiFont(12.5), [](const AppUiTheme &ui) { return ui.textMuted; });
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addSpacing(10);
    layout->addWidget(new FeatureChips(definition.features));
    layout->addSpacing(14);

    button_->setFixedHeight(40);
    styleButton(button_, primary ? ButtonKind::filled : ButtonKind::outlined, definition.actionIcon);
    // The callback is captured by value, so it lasts as long as the connection. An empty one makes
    // the button do nothing.
    connect(button_, &QPushButton::clicked, this, [action] {
        if (action) action();
    });
    layout->addWidget(button_);

    // Made last, because `applyHover` needs the layout and the icon tile. The call after it sets
    // the margins and tones of the card at rest.
    hover_ = new HoverAnimator(this, 180, [this](qreal t) { applyHover(t); });
    applyHover(0);
}

qreal AccessGatewayCard::hoverValue() const { return hover_ ? hover_->value() : 0.0; }

// Moves the content by shifting margin from top to bottom. The two always add up to twice the
// padding plus the rise, so the card's height stays the same and its neighbours don't move. With
// padding 16 and rise 3, say, the margins go from 19 and 16 to 16 and 19. The lift is rounded
// because layout margins are whole pixels.
void AccessGatewayCard::applyHover(qreal t) {
    // The body lifts: the content moves up with it.
    const int lift = qRound(rise * t);
    layout()->setContentsMargins(padding_, padding_ + rise - lift, padding_, padding_ + lift);
    if (t > 0.5) {
        iconTile_->setTones([](const AppUiTheme &ui) { return ui.selected; },
                            [](const AppUiTheme &ui) { return ui.primary; },
                            [](const AppUiTheme &ui) { return ui.primary; });
    } else {
        iconTile_->setTones([](const AppUiTheme &ui) { return ui.panelMuted; },
                            [](const AppUiTheme &ui) { return ui.border; },
                            [](const AppUiTheme &ui) { return ui.primary; });
    }
    update();
    // The shadow is painted by the parent, outside this card's own area, so the parent has to
    // repaint at each step as well.
    if (parentWidget()) parentWidget()->update();
}

void AccessGatewayCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    const qreal t = hoverValue();
    // The body is shorter than the widget by the rise. At rest that strip is free above it, and at
    // full hover below it.
    const QRectF body = QRectF(rect()).adjusted(0.5, rise - rise * t + 0.5, -0.5, -rise * t - 0.5);
    const QPainterPath shape = rounded(body, 6);
    painter.fillPath(shape, mix(ui.panel, ui.panelMuted, t));
    painter.setPen(QPen(mix(ui.border, withAlpha(ui.primary, 0.58), t), 1));
    painter.drawPath(shape);
}

// The spacing is reduced by the rise because each card already leaves that much empty at its top;
// at rest the visible gap between two bodies is therefore 10.
AccessCardColumn::AccessCardColumn(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    // Room under the last card for its shadow.
    layout->setContentsMargins(0, 0, 0, shadowRoom);
    // The cards keep room above them to rise into.
    layout->setSpacing(10 - AccessGatewayCard::rise);
}

void AccessCardColumn::addCard(AccessGatewayCard *card) {
    // Cards have to come in through here: the list is what `paintEvent` goes through for shadows,
    // and adding to the layout makes this widget the parent that a card repaints. The list holds
    // plain pointers, so a card must not be deleted while the column still paints.
    cards_ << card;
    layout()->addWidget(card);
}

// A parent paints before its children, so the shadows end up beneath the cards.
void AccessCardColumn::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    for (AccessGatewayCard *card : cards_) {
        const qreal t = card->hoverValue();
        if (t <= 0) continue;
        // Follows the card's lifted body in this widget's coordinates, drawn in by 4 at the sides
        // and 6 at the top so that the shadow shows mainly below.
        const QRectF body = QRectF(card->geometry()).adjusted(4, AccessGatewayCard::rise * (1 - t) + 6, -4, -AccessGatewayCard::rise * t);
        const QImage shadow = softShadowImage(rounded(body.translated(0, 5), 6), withAlpha(ui.primary, 0.22 * t), 8,
                                              devicePixelRatioF());
        // The image starts 8 pixels up and left of the shape, matching the 8 passed as blur, and
        // the shift of 5 lowers the shadow.
        painter.drawImage(body.translated(0, 5).topLeft() - QPointF(8, 8), shadow);
    }
}

} // namespace tovran
