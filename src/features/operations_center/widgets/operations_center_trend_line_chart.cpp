/*
 * Paints the trend chart as a widget and lets it glide from one set of inputs to the next.
 * setInputs() builds the target model_, and the animation blends from_ towards it into shown_.
 * Spots, scales and time labels are painted from shown_, while layout, hover hits and the
 * accessible name follow model_. The chart goes through picture_ under a key made of the theme and
 * generation_, so a change to what is drawn has to raise generation_. The hover read-out is
 * painted on top, outside that key.
 */
#include "features/operations_center/widgets/operations_center_trend_line_chart.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/chart/chart_axis.h"
#include "shared/widgets/chart/chart_read_out.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace tovran {

namespace {

const QString qualityNote = QStringLiteral(
    "Questionable or unchecked observations are shown as markers and are not connected into the trusted trend line.");

QFont axisFont() { return uiFont(10); }
QFont legendFont() { return uiFont(11); }
QFont noteFont() { return uiFont(11); }
QFont messageFont() { return uiFont(12); }

// Widget pixels, measured by readOutAt() along the x axis only.
constexpr qreal touchDistance = 10;
constexpr int minimumHeightForNote = 90;
constexpr qreal dotRadius = 2.75;

} // namespace

OperationsCenterTrendLineChart::OperationsCenterTrendLineChart(QWidget *parent)
    : QWidget(parent), animation_(new QVariantAnimation(this)) {
    // Without tracking, move events arrive only while a button is held, and hovering would show no
    // read-out.
    setMouseTracking(true);
    // The default inputs are built here because setInputs() returns early when given inputs equal
    // to them; model_ and shown_ thus match inputs_ from the start.
    model_ = OperationsCenterTrendChartModel::build(inputs_.windowStart, inputs_.windowEnd, inputs_.series,
                                                    inputs_.valueDecimals, inputs_.maximumGap, inputs_.emptyMessage);
    shown_ = model_;
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Each step blends from the fixed from_ rather than from the previous frame, so rounding
        // does not build up. At 1.0 the result is model_ itself.
        shown_ = OperationsCenterTrendChartModel::interpolate(from_, model_, value.toDouble());
        ++generation_;
        update();
    });
    updateAccessibleText();
}

bool OperationsCenterTrendLineChart::isAnimating() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void OperationsCenterTrendLineChart::setInputs(const Inputs &inputs) {
    // Equal inputs leave a running animation and the current read-out untouched.
    if (inputs == inputs_) return;
    inputs_ = inputs;
    model_ = OperationsCenterTrendChartModel::build(inputs_.windowStart, inputs_.windowEnd, inputs_.series,
                                                    inputs_.valueDecimals, inputs_.maximumGap, inputs_.emptyMessage);
    animation_->stop();
    // shown_ must be saved before it is overwritten. If an animation was interrupted it holds the
    // half-way frame, so the new motion starts from what is on screen rather than from the old
    // target.
    from_ = shown_;
    // This is the jump to the new state; it stands unless the condition below replaces it with an
    // animation.
    shown_ = model_;
    const int duration = Motion::duration(inputs_.animationMs);
    // Only a visible chart whose shape stays moves; anything else jumps.
    if (duration > 0 && isVisible() && !from_.message() && !model_.message()) {
        // At t = 0 a chart of the same shape keeps its old positions, so the final state does not
        // flash up before the first step. A chart of another shape gets model_ at once, and the
        // later steps return it again.
        shown_ = OperationsCenterTrendChartModel::interpolate(from_, model_, 0);
        animation_->setDuration(duration);
        animation_->start();
    }
    ++generation_;
    // The lines describe spots of the previous model; the next mouse move fills them again.
    readOut_.clear();
    updateAccessibleText();
    update();
}

// Gives assistive technology the chart's texts, one per line, since painted text is not exposed by
// itself. It reads model_, so the name does not change during an animation.
void OperationsCenterTrendLineChart::updateAccessibleText() {
    QStringList texts;
    if (model_.message()) {
        texts << *model_.message();
    } else {
        if (inputs_.showLegend) texts << model_.legendLabels();
        for (const auto &tick : model_.timeTicks()) texts << tick.label;
        for (const auto &tick : model_.valueTicks()) texts << tick.label;
        if (noteHeight() > 0) texts << qualityNote;
    }
    setAccessibleName(texts.join(QLatin1Char('\n')));
}

qreal OperationsCenterTrendLineChart::legendHeight() const {
    return inputs_.showLegend && !model_.message() ? 20 : 0;
}

qreal OperationsCenterTrendLineChart::noteHeight() const {
    // A chart squeezed into the smallest tiles keeps its plot; its markers
    // still tell the questionable points apart.
    return model_.showsQualityNote() && !model_.message() && height() >= minimumHeightForNote ? 20 : 0;
}

// Measures the tick labels of model_, not shown_, so the plot stays still while an animation runs.
// If the widest value label is 22.3 wide, the plot starts at 23 + 8 = 31; with a legend its top is
// 20 + 6 = 26.
QRectF OperationsCenterTrendLineChart::plotRect() const {
    const QFontMetricsF metrics(axisFont());
    qreal labelWidth = 0;
    for (const auto &tick : model_.valueTicks()) labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tick.label));
    const qreal left = std::ceil(labelWidth) + 8;
    const qreal top = legendHeight() + 6;
    const qreal bottom = height() - noteHeight() - metrics.height() - 6;
    // A widget too low for its fixed parts gets a plot of zero height instead of a negative one.
    return QRectF(QPointF(left, top), QPointF(width() - 10, std::max(top, bottom)));
}

QList<std::pair<QRectF, QString>> OperationsCenterTrendLineChart::timeLabels(const OperationsCenterTrendChartModel &model) const {
    // In a narrow tile "12:00 AM" and "2:00 AM" would run into each other:
    // from the left, a label that would come closer than a small gap to the
    // one before it is left out.
    constexpr qreal gap = 6;
    const QRectF plot = plotRect();
    const ChartScale x(model.minX(), model.maxX(), plot.left(), plot.right());
    const QFontMetricsF metrics(axisFont());
    QList<std::pair<QRectF, QString>> labels;
    for (const auto &tick : model.timeTicks()) {
        const qreal textWidth = metrics.horizontalAdvance(tick.label);
        const QRectF box(chartLabelLeft(x.map(tick.position), textWidth, 0, width()), plot.bottom() + 4, textWidth + 1,
                         metrics.height());
        // The comparison is with the last label kept, so one left out does not push out its
        // followers. If that label ends at 50, the next must start at 56 or later.
        if (!labels.isEmpty() && box.left() < labels.last().first.right() + gap) continue;
        labels.append({box, tick.label});
    }
    return labels;
}

// Reads model_, so during an animation it already gives the labels of the final state.
QStringList OperationsCenterTrendLineChart::shownTimeLabels() const {
    QStringList texts;
    if (model_.message()) return texts;
    for (const auto &label : timeLabels(model_)) texts << label.second;
    return texts;
}

QPointF OperationsCenterTrendLineChart::spotPosition(const OperationsCenterTrendChartModel &model,
                                                     const QPointF &spot) const {
    const QRectF plot = plotRect();
    const ChartScale x(model.minX(), model.maxX(), plot.left(), plot.right());
    // Widget y grows downwards, so the lowest value maps to the plot's bottom and the highest to
    // its top. The spot must come from the model passed in, or it would be placed on the wrong
    // scales.
    const ChartScale y(model.minY(), model.maxY(), plot.bottom(), plot.top());
    return QPointF(x.map(spot.x()), y.map(spot.y()));
}

// Gives up to one line per set, in drawing order: the spot nearest to the pointer horizontally.
// Height is ignored, so one pointer position can read several series at the same time of day.
QStringList OperationsCenterTrendLineChart::readOutAt(QPointF position) const {
    QStringList lines;
    if (model_.message()) return lines;
    const auto &sets = model_.sets();
    for (int s = 0; s < sets.size(); ++s) {
        int nearest = -1;
        qreal distance = touchDistance;
        for (int i = 0; i < sets[s].spots.size(); ++i) {
            if (!sets[s].spots[i]) continue;
            const qreal d = std::abs(spotPosition(*sets[s].spots[i]).x() - position.x());
            // A spot exactly 10 pixels away still counts, and on a tie the later one wins. With
            // spots at 100 and 108 and the pointer at 104, both are 4 away and the second is
            // taken.
            if (d <= distance) {
                distance = d;
                nearest = i;
            }
        }
        if (nearest >= 0) lines << model_.tooltipText(s, nearest);
    }
    return lines;
}

void OperationsCenterTrendLineChart::mouseMoveEvent(QMouseEvent *event) {
    const QStringList lines = readOutAt(event->position());
    // Only a read-out that was empty and stays empty skips the repaint. Unchanged lines still need
    // one, because their box is anchored to the pointer.
    if (lines == readOut_ && lines.isEmpty()) return;
    readOut_ = lines;
    readOutAnchor_ = event->position();
    update();
}

// noteHeight() depends on the widget's height, so a resize across the 90 pixel limit adds the note
// to the accessible name or removes it.
void OperationsCenterTrendLineChart::resizeEvent(QResizeEvent *) { updateAccessibleText(); }

void OperationsCenterTrendLineChart::leaveEvent(QEvent *) {
    if (readOut_.isEmpty()) return;
    readOut_.clear();
    update();
}

void OperationsCenterTrendLineChart::paintEvent(QPaintEvent *) {
    const AppThemeData &theme = AppTheme::of(this);
    QPainter painter(this);
    // Animation steps and setInputs() change this key through generation_, a new theme through its
    // own key. Mouse moves leave it as it is, since they affect only the read-out painted
    // afterwards.
    const QString look = theme.ui.key() + QString::number(generation_);
    picture_.draw(painter, this, look, [this](QPainter &p) { paintChart(p); });
    if (readOut_.isEmpty()) return;
    ChartReadOutStyle style;
    style.background = theme.scheme.surfaceContainerHigh;
    style.border = theme.scheme.outline;
    style.text = theme.scheme.onSurface;
    style.font = uiFont(11, QFont::DemiBold);
    const QSizeF size = chartReadOutSize(readOut_, style);
    paintChartReadOut(painter, chartReadOutRect(readOutAnchor_, size, QRectF(rect())), readOut_, style);
}

void OperationsCenterTrendLineChart::paintChart(QPainter &p) const {
    const AppThemeData &theme = AppTheme::of(this);
    const QColor muted = theme.scheme.onSurfaceVariant;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (model_.message()) {
        p.setFont(messageFont());
        p.setPen(muted);
        p.drawText(QRectF(rect()).adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, *model_.message());
        return;
    }
    const auto colors = OperationsCenterTrendChartColors::of(theme.scheme);
    const QRectF plot = plotRect();
    // These scales use the blended range, so grid lines and their labels travel with the spots
    // during an animation.
    const ChartScale y(shown_.minY(), shown_.maxY(), plot.bottom(), plot.top());
    const ChartScale x(shown_.minX(), shown_.maxX(), plot.left(), plot.right());

    // Legend: a short bar in the series colour and the label, wrapping.
    if (legendHeight() > 0) {
        p.setFont(legendFont());
        const QFontMetricsF metrics(legendFont());
        qreal left = plot.left();
        const QStringList labels = model_.legendLabels();
        for (int i = 0; i < labels.size(); ++i) {
            p.fillRect(QRectF(left, 9, 18, 2), colors.seriesColor(i));
            p.setPen(theme.scheme.onSurface);
            const qreal textWidth = metrics.horizontalAdvance(labels[i]);
            p.drawText(QRectF(left + 24, 0, textWidth + 1, 20), Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
            // The bar takes 18 pixels, the text starts at 24 and 16 follow it: a text 60 wide puts
            // the next entry 100 further right.
            left += 24 + textWidth + 16;
        }
    }

    // Horizontal grid lines only, then the left and bottom border.
    QColor grid = theme.scheme.outline;
    grid.setAlphaF(0.55);
    p.setPen(QPen(grid, 0.75));
    const QFontMetricsF axisMetrics(axisFont());
    p.setFont(axisFont());
    // Both ends first; a step label that would overlap one already drawn is
    // left out (on a short plot only the ends remain).
    QList<OperationsCenterTrendChartTick> ticks = model_.valueTicks();
    // Four ticks 0, 10, 20, 30 become 0, 30, 10, 20, so the ends claim their room before the steps
    // between. Two ticks are already in that order.
    if (ticks.size() > 2) ticks.move(ticks.size() - 1, 1);
    QList<QRectF> drawn;
    for (const auto &tick : ticks) {
        const qreal py = y.map(tick.position);
        const QRectF label(0, py - axisMetrics.height() / 2, plot.left() - 6, axisMetrics.height());
        // A skipped label takes its grid line with it, so each horizontal line drawn here has a
        // value beside it.
        if (std::any_of(drawn.cbegin(), drawn.cend(), [&](const QRectF &other) { return other.intersects(label); }))
            continue;
        drawn << label;
        // Set again for each tick, because drawing the label switches the pen to the text colour.
        p.setPen(QPen(grid, 0.75));
        p.drawLine(QPointF(plot.left(), py), QPointF(plot.right(), py));
        p.setPen(muted);
        p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, tick.label);
    }
    p.setPen(QPen(grid, 0.75));
    p.drawLine(plot.topLeft(), plot.bottomLeft());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.setPen(muted);
    // The ticks are those of the target, but the window is the blended one, so time labels slide
    // into place during an animation.
    for (const auto &[box, label] : timeLabels(shown_)) p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, label);

    // Lines and markers, clipped to the plot.
    p.save();
    // The clip is wider than the plot by the dot radius plus one, 3.75 pixels, so a dot centred on
    // the edge stays whole. save() and restore() keep the clip from cutting off the note below.
    p.setClipRect(plot.adjusted(-dotRadius - 1, -dotRadius - 1, dotRadius + 1, dotRadius + 1));
    for (const auto &set : shown_.sets()) {
        const QColor color = set.kind == OperationsCenterTrendChartSet::Kind::trusted ? colors.seriesColor(set.seriesIndex)
                             : set.kind == OperationsCenterTrendChartSet::Kind::questionable ? colors.questionable
                                                                                             : colors.notChecked;
        if (set.showsLine) {
            QPainterPath path;
            bool open = false;
            for (const auto &spot : set.spots) {
                if (!spot) {
                    // The next spot then starts a new stretch with moveTo(): A, B, break, C, D
                    // gives two separate strokes in one path.
                    open = false;
                    continue;
                }
                const QPointF point = spotPosition(shown_, *spot);
                if (open) path.lineTo(point);
                else path.moveTo(point);
                open = true;
            }
            p.setPen(QPen(color, inputs_.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        if (set.showsDots) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            for (const auto &spot : set.spots)
                if (spot) p.drawEllipse(spotPosition(shown_, *spot), dotRadius, dotRadius);
        }
    }
    p.restore();

    if (noteHeight() > 0) {
        const qreal top = height() - noteHeight();
        MaterialIcon::paint(&p, QRectF(plot.left(), top + 3, 14, 14), QStringLiteral("info"), colors.questionable);
        p.setFont(noteFont());
        p.setPen(muted);
        const QFontMetricsF metrics(noteFont());
        // Of the 20 pixels taken off, 18 hold the icon and 2 stay free on the right: a width of
        // 300 with the plot at 31 leaves 249. In a very narrow widget the room stops at 0 rather
        // than turning negative.
        const qreal room = std::max<qreal>(0, width() - plot.left() - 20);
        p.drawText(QRectF(plot.left() + 18, top, room, noteHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(qualityNote, Qt::ElideRight, room));
    }
}

} // namespace tovran
