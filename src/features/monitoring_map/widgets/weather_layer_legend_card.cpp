/*
 * Draws three fixed-size legend cards: one for a weather layer's levels, one for heat index or
 * rainfall ranges, and one for rainfall coverage. Each has a paintContent that walks down the card
 * with a running `y` and returns the height used. With a null painter it only measures, which is
 * how sizeHint gets the height that the constructor fixes; paintEvent later draws the card and
 * runs the same walk with a painter. Both passes must advance `y` alike, or the content will not
 * fit the fixed size.
 */
#include "features/monitoring_map/widgets/weather_layer_legend_card.h"

#include "features/monitoring_map/widgets/map_card_painting.h"
#include "features/monitoring_map/models/weather_layer_severity_level.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tovran {

using namespace MapCardPainting;

namespace {

// Added to the height in sizeHint and taken off the card's rectangle in paintEvent, so the two
// uses must stay paired.
constexpr int shadowRoom = 4;  // below a raised card, for its shadow

// Saves and restores the painter so that the outline's pen and the antialiasing hint do not carry
// over to what is drawn next.
void paintSwatch(QPainter &painter, const QRectF &box, const QColor &fill, const QColor &outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, fill);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(path);
    painter.restore();
}

} // namespace

WeatherLayerLegendCard::WeatherLayerLegendCard(WeatherLayerLegendContent content, QWidget *parent)
    : QWidget(parent), content_(std::move(content)) {
    setObjectName(QStringLiteral("weatherLayerLegendCard"));
    // sizeHint lays out content_, so it can be called only after the member is initialised.
    setFixedSize(sizeHint());
}

// Rounded up so that a fractional height does not cut the bottom. The 320 must equal the width
// that paintContent lays out for.
QSize WeatherLayerLegendCard::sizeHint() const { return QSize(320, int(std::ceil(paintContent(nullptr)))); }

qreal WeatherLayerLegendCard::paintContent(QPainter *painter) const {
    const AppUiTheme ui = AppUiTheme::of(this);
    const qreal margin = 14;
    const qreal inner = 320 - 2 * margin;
    qreal y = margin;
    // Moves `y` on whether or not it paints, which keeps the measuring pass and the painting pass
    // equal.
    const auto line = [&](const QString &text, const QFont &font, const QColor &color) {
        const qreal h = lineHeight(font);
        if (painter) paintLine(*painter, QRectF(margin, y, inner, h), text, font, color);
        y += h;
    };
    line(content_.title, uiFont(15, QFont::Black), ui.text);
    y += 8;
    line(content_.countText, uiFont(12, QFont::DemiBold), ui.textMuted);
    y += 14;
    line(content_.subtitle, uiFont(13, QFont::Black), ui.text);
    y += 6;
    const QFont noteFont = uiFont(12);
    // Both calls get the same font, width and line factor, since the height painted has to equal
    // the height measured earlier.
    y += painter ? paintWrapped(*painter, QPointF(margin, y), content_.note, noteFont, ui.textMuted, inner, 1.45)
                 : wrappedHeight(content_.note, noteFont, inner, 1.45);
    y += 12;
    const QFont labelFont = uiFont(12, QFont::Bold);
    const QFont rangeFont = uiFont(11, QFont::Bold);
    for (const auto &level : content_.levels) {
        // A row is at least as high as its 15 pixel swatch, which is centred when the text line is
        // higher.
        const qreal h = std::max<qreal>(15, lineHeight(labelFont));
        if (painter) {
            paintSwatch(*painter, QRectF(margin, y + (h - 15) / 2, 15, 15), level.qColor(), level.qColor());
            const qreal rangeWidth = QFontMetricsF(rangeFont).horizontalAdvance(level.rangeText()) + 1;
            const qreal labelLeft = margin + 15 + 9;
            // The label gets what the swatch, the gaps and the range text leave. With a range of
            // 61 it starts at 38 and is 292 - 15 - 9 - 12 - 61 = 195 wide, ending at 233; the
            // range starts at 245, 12 further on.
            const qreal labelWidth = inner - 15 - 9 - 12 - rangeWidth;
            paintLine(*painter, QRectF(labelLeft, y, labelWidth, h), level.labelText(), labelFont, ui.text);
            paintLine(*painter, QRectF(margin + inner - rangeWidth, y, rangeWidth, h), level.rangeText(), rangeFont,
                      ui.textMuted, Qt::AlignRight | Qt::AlignVCenter);
        }
        y += h + 8;
    }
    // Takes off the gap that follows the last row and puts the bottom margin in its place. With no
    // levels, the 8 comes off the gap of 12 above the rows.
    return y - 8 + margin;
}

void WeatherLayerLegendCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    // The background must come before the content, which would otherwise be covered. It fills the
    // whole widget, as sizeHint keeps no extra room below.
    paintCard(painter, QRectF(rect()), ui.panelRaised, ui.border, 6);
    paintContent(&painter);
}

LegendRangeCard::LegendRangeCard(Style style, Texts texts, QList<LegendRange> ranges, QWidget *parent)
    : QWidget(parent), style_(style), texts_(std::move(texts)), ranges_(std::move(ranges)) {
    setObjectName(style == Style::heatIndex ? QStringLiteral("heatIndexLegendCard")
                                            : QStringLiteral("rainfallLegendCard"));
    setFixedSize(sizeHint());
}

// The count is turned into text here and the card is not given the stations, so it does not follow
// later changes to the list. A parent, if given, owns the new card; without one the caller does.
LegendRangeCard *LegendRangeCard::heatIndex(const QList<MapStationModel> &stations, QWidget *parent) {
    return new LegendRangeCard(
        Style::heatIndex,
        {QStringLiteral("Heat Index Layer"),
         QString::number(heatIndexStationCount(stations)) + QStringLiteral(" station(s) with heat index data"),
         QStringLiteral("PAGASA Heat Index Categories"), QString()},
        heatIndexLegendRanges(), parent);
}

// Unlike the heat index card this one passes a basis text, which paintContent wraps under the
// heading.
LegendRangeCard *LegendRangeCard::rainfall(const QList<MapStationModel> &stations, QWidget *parent) {
    return new LegendRangeCard(
        Style::rainfall,
        {QStringLiteral("Rainfall Layer"),
         QString::number(rainSignalStationCount(stations)) + QStringLiteral(" station(s) with rain signal"),
         QStringLiteral("Basis used in current layer"),
         QStringLiteral("PAGASA-based intensity using current precipRate (mm/hr)")},
        rainfallLegendRanges(), parent);
}

QSize LegendRangeCard::sizeHint() const {
    // These widths are repeated in paintContent and must be changed together, or the rows would be
    // laid out for another width than the widget has.
    const int width = style_ == Style::heatIndex ? 280 : 300;
    return QSize(width, int(std::ceil(paintContent(nullptr))) + shadowRoom);
}

qreal LegendRangeCard::paintContent(QPainter *painter) const {
    const AppUiTheme ui = AppUiTheme::of(this);
    const bool heat = style_ == Style::heatIndex;
    const qreal width = heat ? 280 : 300;
    const qreal margin = 12;
    const qreal inner = width - 2 * margin;
    qreal y = margin;
    const auto line = [&](const QString &text, const QFont &font, const QColor &color) {
        const qreal h = lineHeight(font);
        if (painter) paintLine(*painter, QRectF(margin, y, inner, h), text, font, color);
        y += h;
    };
    line(texts_.title, uiFont(heat ? 14 : 16, QFont::ExtraBold), ui.text);
    y += 2;
    line(texts_.countText, uiFont(heat ? 11 : 13, QFont::DemiBold), ui.textMuted);
    y += 8;
    line(texts_.heading, uiFont(heat ? 12 : 13, QFont::ExtraBold), ui.text);
    // An empty basis takes no space at all, not even its gap of 2.
    if (!texts_.basis.isEmpty()) {
        y += 2;
        const QFont basisFont = uiFont(12, QFont::DemiBold);
        y += painter ? paintWrapped(*painter, QPointF(margin, y), texts_.basis, basisFont, ui.textMuted, inner)
                     : wrappedHeight(texts_.basis, basisFont, inner);
    }
    y += 8;
    const QFont labelFont = uiFont(11, QFont::Bold);
    const QFont rangeFont = uiFont(10, QFont::Bold);
    for (const auto &range : ranges_) {
        const qreal h = std::max<qreal>(14, lineHeight(labelFont));
        if (painter) {
            QColor outline = QColor::fromRgba(range.color);
            // The outline keeps the range's colour but gets its own alpha, whatever alpha the
            // stored colour has.
            outline.setAlphaF(0.85f);
            paintSwatch(*painter, QRectF(margin, y + (h - 14) / 2, 14, 14), QColor::fromRgba(range.color), outline);
            const qreal rangeWidth = QFontMetricsF(rangeFont).horizontalAdvance(range.range) + 1;
            // On the 280 wide card `inner` is 256. A range of 51 leaves the label 256 - 22 - 51 -
            // 8 = 175, from 34 to 209, and the range starts at 217.
            paintLine(*painter, QRectF(margin + 22, y, inner - 22 - rangeWidth - 8, h), range.label, labelFont, ui.text);
            paintLine(*painter, QRectF(margin + inner - rangeWidth, y, rangeWidth, h), range.range, rangeFont,
                      ui.textMuted, Qt::AlignRight | Qt::AlignVCenter);
        }
        y += h + 6;
    }
    return y - 6 + margin;
}

void LegendRangeCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    // Only the background is shortened for the shadow. The content is laid out from the top and
    // needs no change.
    paintCard(painter, QRectF(rect()).adjusted(0, 0, 0, -shadowRoom), ui.panelRaised, ui.border, 6, 1);
    paintContent(&painter);
}

RainfallCoverageCard::RainfallCoverageCard(const RainfallCoverage &coverage, QWidget *parent)
    : QWidget(parent), coverage_(coverage) {
    setObjectName(QStringLiteral("rainfallCoverageCard"));
    setFixedSize(sizeHint());
}

// The height does not depend on the counts: the rows are fixed and each text takes a single line.
QSize RainfallCoverageCard::sizeHint() const { return QSize(250, int(std::ceil(paintContent(nullptr))) + shadowRoom); }

qreal RainfallCoverageCard::paintContent(QPainter *painter) const {
    const AppUiTheme ui = AppUiTheme::of(this);
    const qreal margin = 12;
    const qreal inner = 250 - 2 * margin;
    qreal y = margin;
    const auto line = [&](const QString &text, const QFont &font, const QColor &color) {
        const qreal h = lineHeight(font);
        if (painter) paintLine(*painter, QRectF(margin, y, inner, h), text, font, color);
        y += h;
    };
    line(QStringLiteral("Rainfall Coverage"), uiFont(13, QFont::ExtraBold), ui.text);
    y += 2;
    line(QString::number(coverage_.total) + QStringLiteral(" barangays evaluated"), uiFont(11, QFont::DemiBold),
         ui.textMuted);
    y += 8;
    // The rates only pick the swatch colours and are not shown. Each must stay inside its own
    // class in solidColor, or a row would get another class's colour.
    const struct {
        const char *label;
        int count;
        double rate;  // a rate of the class, for its solid colour
    } rows[] = {{"No Rain", coverage_.noRain, 0},  {"Light", coverage_.light, 1},
                {"Moderate", coverage_.moderate, 5}, {"Heavy", coverage_.heavy, 10},
                {"Intense", coverage_.intense, 20},  {"Torrential", coverage_.torrential, 40}};
    const QFont labelFont = uiFont(11, QFont::Bold);
    const QFont shareFont = uiFont(11, QFont::ExtraBold);
    const QFontMetricsF shareMetrics(shareFont);
    // Every row reserves the width of the longest share, so the counts line up at their right edge
    // whatever the percentages are.
    const qreal shareWidth = shareMetrics.horizontalAdvance(QStringLiteral("100.0%")) + 1;
    for (const auto &row : rows) {
        const qreal h = std::max<qreal>(14, lineHeight(labelFont));
        if (painter) {
            paintSwatch(*painter, QRectF(margin, y + (h - 14) / 2, 14, 14), RainfallSeverityHelper::solidColor(row.rate),
                        ui.border);
            const QString count = QString::number(row.count);
            const qreal countWidth = QFontMetricsF(labelFont).horizontalAdvance(count) + 1;
            const qreal right = margin + inner;
            paintLine(*painter, QRectF(right - shareWidth, y, shareWidth, h), coverageShareText(row.count, coverage_.total),
                      shareFont, ui.text, Qt::AlignRight | Qt::AlignVCenter);
            paintLine(*painter, QRectF(right - shareWidth - 8 - countWidth, y, countWidth, h), count, labelFont, ui.text,
                      Qt::AlignRight | Qt::AlignVCenter);
            // The 16 is two gaps of 8, one on each side of the count. With a share width of 41 and
            // a count of 15, the share starts at 197, the count runs from 174 to 189 and the label
            // from 34 to 166.
            paintLine(*painter, QRectF(margin + 22, y, inner - 22 - shareWidth - 16 - countWidth, h),
                      QString::fromLatin1(row.label), labelFont, ui.text);
        }
        y += h + 8;
    }
    return y - 8 + margin;
}

void RainfallCoverageCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    paintCard(painter, QRectF(rect()).adjusted(0, 0, 0, -shadowRoom), ui.panelRaised, ui.border, 6, 1);
    paintContent(&painter);
}

} // namespace tovran
