/*
 * Paints the rainfall timeline and its hover tooltip, and follows the pointer. setData() and the
 * mouse handlers only store state and ask for an update; paintEvent() then draws from that state,
 * chart first and tooltip on top. Geometry is rebuilt from the current size and points at each
 * use, so painting and finding the bucket under the pointer share one mapping. The hovered index
 * links the two halves, and it is checked against the points before it is used to read one.
 */
#include "features/analytics/widgets/interactive_rainfall_chart.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/soft_shadow.h"
#include "shared/widgets/ui_font.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

namespace {
QColor withOpacity(QColor color, qreal opacity) {
    // Scales the alpha the colour already has: 0.5 with an opacity of 0.4 becomes 0.2.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Leaves the painter with no pen and a filled brush, so callers must set a pen again before
// drawing lines or text.
void fillCircle(QPainter &painter, QPointF centre, qreal radius, const QColor &color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}
} // namespace

void paintRainfallLineChart(QPainter &painter, QSizeF size, const QList<RainfallChartPoint> &points,
                            const QString &range, const QString &unit, const RainfallChartColors &colors,
                            std::optional<int> hoveredIndex) {
    const RainfallChartGeometry g(size, points);
    // Returns before save(), so no restore() is owed. Without a single value, the grid and axis
    // labels are left out too.
    if (points.isEmpty() || !g.hasPlotArea() || !RainfallChartGeometry::hasAnyValue(points)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal plotTop = RainfallChartGeometry::insetTop;

    painter.setPen(QPen(colors.grid, 1));
    // Four lines split the plot into thirds: a plot height of 240 puts them 0, 80, 160 and 240
    // below plotTop.
    for (int k = 0; k <= 3; ++k) {
        const qreal y = plotTop + k * g.plotHeight() / 3;
        painter.drawLine(QPointF(RainfallChartGeometry::insetLeft, y), QPointF(w - RainfallChartGeometry::insetRight, y));
    }

    const QFont labelFont = uiFont(10, QFont::DemiBold);
    const QFontMetricsF metrics(labelFont);
    painter.setFont(labelFont);
    for (int i = 0; i < points.size(); ++i) {
        if (!points[i].value) continue;
        const QPointF here(g.xAt(i), g.yOf(*points[i].value));
        // Joins a point to its direct neighbour only. With values 2, none, 5, 6 the one segment
        // runs from 5 to 6, and the 2 stands as a lone dot.
        if (i > 0 && points[i - 1].value) {
            painter.setPen(QPen(colors.line, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawLine(QPointF(g.xAt(i - 1), g.yOf(*points[i - 1].value)), here);
        }
        fillCircle(painter, here, 4.5, colors.point);
    }
    // Text is drawn with the pen, which fillCircle() has switched off.
    painter.setPen(colors.axisText);
    const auto advance = [&metrics](const QString &text) { return metrics.horizontalAdvance(text); };
    // The advance function measures with the font set on the painter, so the boxes match the text
    // drawn in them. Drawing after the loop puts the labels above lines and dots.
    for (const auto &label : g.valueLabels(points, unit, advance, metrics.height()))
        painter.drawText(label.box, Qt::AlignCenter, label.text);

    // The index comes from the caller and may not suit these points, so both ends are checked.
    if (hoveredIndex && *hoveredIndex >= 0 && *hoveredIndex < points.size()) {
        const int i = *hoveredIndex;
        const qreal x = g.xAt(i);
        // The vertical line also appears for a bucket without a value; only the dot and its halo
        // need one.
        painter.setPen(QPen(withOpacity(colors.line, 0.4), 1));
        painter.drawLine(QPointF(x, plotTop), QPointF(x, plotTop + g.plotHeight()));
        if (points[i].value) {
            const QPointF centre(x, g.yOf(*points[i].value));
            fillCircle(painter, centre, 10, withOpacity(colors.point, 0.24));
            fillCircle(painter, centre, 5.5, colors.point);
            painter.setBrush(Qt::NoBrush);
            // The 2 px pen is centred on the 5.5 radius, so the white ring covers 4.5 to 6.5.
            painter.setPen(QPen(Qt::white, 2));
            painter.drawEllipse(centre, 5.5, 5.5);
        }
    }

    painter.setPen(colors.axisText);
    for (int i : RainfallChartGeometry::visibleLabelIndices(int(points.size()), range)) {
        const QString label = points[i].label.trimmed();
        if (label.isEmpty() || label == QLatin1String("--")) continue;
        // Shortened before it is measured, so axisLabelLeft() places the width that is really
        // drawn, about 76 px at most.
        const QString text = metrics.elidedText(label, Qt::ElideRight, 76);
        const qreal textWidth = metrics.horizontalAdvance(text);
        // Ends 2 px above the bottom edge: with h at 320 and a text height of 14, the box runs
        // from 304 to 318.
        const QRectF box(g.axisLabelLeft(g.xAt(i), textWidth), h - metrics.height() - 2, textWidth, metrics.height());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    // Also clears the brush left by fillCircle(). paintTooltip() relies on that, since its
    // drawPath() would otherwise fill the box with the point colour when the hovered bucket has no
    // value.
    painter.restore();
}

InteractiveRainfallChart::InteractiveRainfallChart(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rainfall-timeline-hover-region"));
    // Without tracking, Qt sends move events only while a button is held down, and plain hovering
    // would go unnoticed.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void InteractiveRainfallChart::setData(QList<RainfallChartPoint> points, QString range, QString unit,
                                       std::optional<QString> secondaryMetric, std::optional<QString> secondaryUnit) {
    // Must run before the moves below, as it compares the old members with the new arguments. A
    // refresh with the same count and range keeps the hover, and its index still fits.
    if (points.size() != points_.size() || range != range_) hoveredIndex_.reset();
    points_ = std::move(points);
    range_ = std::move(range);
    unit_ = std::move(unit);
    secondaryMetric_ = std::move(secondaryMetric);
    secondaryUnit_ = std::move(secondaryUnit);
    update();
}

std::optional<RainfallChartText::Tooltip> InteractiveRainfallChart::hoveredTooltip() const {
    // The order matters: presence is tested before the index is read, and the bounds before
    // points_ is indexed.
    if (!hoveredIndex_ || *hoveredIndex_ < 0 || *hoveredIndex_ >= points_.size() || !geometry().hasPlotArea())
        return std::nullopt;
    return RainfallChartText::tooltip(points_[*hoveredIndex_], unit_, secondaryMetric_, secondaryUnit_);
}

void InteractiveRainfallChart::setHoveredIndex(std::optional<int> index) {
    // Moving within one bucket yields the same index again, so no repaint is asked for.
    if (index == hoveredIndex_) return;
    hoveredIndex_ = index;
    update();
}

void InteractiveRainfallChart::mouseMoveEvent(QMouseEvent *event) {
    const auto index = geometry().indexAt(event->position().x());
    // A position that yields no index leaves the last bucket marked; the hover goes when the
    // pointer leaves the widget or setData() drops it.
    if (index) setHoveredIndex(index);
    QWidget::mouseMoveEvent(event);
}

void InteractiveRainfallChart::leaveEvent(QEvent *event) {
    setHoveredIndex(std::nullopt);
    QWidget::leaveEvent(event);
}

RainfallChartColors InteractiveRainfallChart::colors() const {
    const AppUiTheme ui = AppUiTheme::of(this);
    // Filled by position, so the order must follow the fields of RainfallChartColors. They are all
    // QColor, so a swap would still compile.
    return {ui.border, ui.primary, ui.primary, ui.textMuted, ui.panelRaised, ui.border, ui.text, ui.textMuted};
}

void InteractiveRainfallChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Read from the theme at each paint, so a new theme shows with the next repaint.
    const RainfallChartColors palette = colors();
    paintRainfallLineChart(painter, size(), points_, range_, unit_, palette, hoveredIndex_);
    paintTooltip(painter, palette);
}

void InteractiveRainfallChart::paintTooltip(QPainter &painter, const RainfallChartColors &colors) {
    const auto tooltip = hoveredTooltip();
    if (!tooltip) return;
    const RainfallChartGeometry g = geometry();
    // The index can be dereferenced here because hoveredTooltip() returns nothing unless it is set
    // and in range.
    QRectF box = g.tooltipRect(*hoveredIndex_, points_);

    struct Line {
        QString text;
        QFont font;
        QColor color;
    };
    // List order is drawing order from top to bottom; with the optional secondary line there are
    // six lines, otherwise five.
    QList<Line> lines{{tooltip->title, uiFont(12, QFont::Bold), colors.tooltipText},
                      {tooltip->rainfall, uiFont(12, QFont::Bold), colors.tooltipText}};
    if (tooltip->secondary) lines.append({*tooltip->secondary, uiFont(11.5), colors.tooltipText});
    lines.append({tooltip->source, uiFont(11.5), colors.tooltipText});
    lines.append({tooltip->coverage, uiFont(11.5), colors.tooltipSecondaryText});
    lines.append({tooltip->quality, uiFont(11.5), colors.tooltipSecondaryText});

    constexpr qreal padding = 10;
    constexpr qreal lineGap = 2;
    qreal contentHeight = 0;
    for (const Line &line : lines) contentHeight += QFontMetricsF(line.font).height() + lineGap;
    // The box is as tall as its lines, within the height kept free for it.
    box.setHeight(std::min(box.height(), contentHeight - lineGap + 2 * padding));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    constexpr qreal blur = 12;
    // The shape is moved to the origin because the drawing position adds the box corner back: a
    // box at (100, 50) gets its shadow image at (88, 42), 4 px lower than blur alone would put it.
    // fromRgba() keeps the 0x44 alpha that QColor's QRgb constructor would drop. Drawn before the
    // fill, which then covers the part under the box.
    painter.drawImage(box.topLeft() + QPointF(-blur, -blur + 4), softShadowImage(shape.translated(-box.topLeft()),
                                                                                 QColor::fromRgba(0x44000000), blur,
                                                                                 devicePixelRatioF()));
    painter.fillPath(shape, colors.tooltipBackground);
    painter.setPen(QPen(colors.tooltipBorder, 1));
    painter.drawPath(shape);
    qreal top = box.top() + padding;
    const qreal textWidth = box.width() - 2 * padding;
    for (const Line &line : lines) {
        const QFontMetricsF metrics(line.font);
        painter.setFont(line.font);
        painter.setPen(line.color);
        painter.drawText(QRectF(box.left() + padding, top, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(line.text, Qt::ElideRight, textWidth));
        // Must advance by the same height and gap as the sum above, or the lines would no longer
        // fit the box sized from it.
        top += metrics.height() + lineGap;
    }
    painter.restore();
}

} // namespace tovran
