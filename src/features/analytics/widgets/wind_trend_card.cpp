/*
 * Draws a wind history as three curves with a tooltip, inside a card whose button opens a dialog
 * of quality figures. WindTrendCard::setData is the entry: it passes the history to the chart,
 * keeps the quality figures for the next click and shows a message in place of the chart when the
 * history is empty. The chart keeps its drawing in a pixmap until the data, size, pixel ratio or
 * theme changes, and paints the hover line and tooltip over it at each paint. Painting and pointer
 * handling build their geometry from the same size and history, so the tooltip matches the drawn
 * points.
 */
#include "features/analytics/widgets/wind_trend_card.h"

#include "shared/widgets/flow_layout.h"
#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/wind_chart_model.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace WindParts {

// The curves and their legend dots both take their colour from here, so they match in either
// theme.
QColor green(const AppUiTheme &ui) { return ui.isDark ? QColor(0xFF4ADE80) : QColor(0xFF16A34A); }
QColor amber(const AppUiTheme &ui) { return ui.isDark ? QColor(0xFFFBBF24) : QColor(0xFFD97706); }

namespace {
// An icon whose colour is the theme's primary, looked up at paint time.
class PrimaryIcon : public QWidget {
public:
    PrimaryIcon(const QString &icon, int size) : icon_(icon) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        MaterialIcon::paint(&painter, QRectF(rect()), icon_, AppUiTheme::of(this).primary);
    }

private:
    QString icon_;
};
} // namespace

// The header has no parent on return; adding it to a layout gives it one. The icon is aligned to
// the top so that it stays beside the title rather than centred on both lines.
QWidget *sectionHeader(const QString &icon, const QString &title, const QString &subtitle) {
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new PrimaryIcon(icon, 22), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new AnalyticsLine(title, 15, QFont::Bold, DashboardThemeColor::onSurface));
    texts->addWidget(new AnalyticsLine(subtitle, 12.5, QFont::Normal, DashboardThemeColor::onSurfaceVariant));
    row->addLayout(texts, 1);
    return host;
}

// Equal stretches above and below keep the icon and the text in the middle of the fixed height.
QWidget *noDataMessage(const QString &text, int height) {
    auto *host = new QWidget;
    host->setFixedHeight(height);
    auto *column = new QVBoxLayout(host);
    column->addStretch(1);
    column->addWidget(new DashboardIcon(QStringLiteral("air"), 30, DashboardThemeColor::onSurfaceVariant), 0,
                      Qt::AlignHCenter);
    auto *label = new AnalyticsLine(text, 13, QFont::Normal, DashboardThemeColor::onSurfaceVariant);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    return host;
}

} // namespace WindParts

namespace {
// colorsFor fills this by position, so the order of the fields must match the order of its values.
// They are all QColor, and a swap would compile without complaint.
struct SeriesColors {
    QColor grid, labels, average, maximum, gust, muted, background, border, text;
};

SeriesColors colorsFor(const QWidget *widget) {
    const AppUiTheme ui = AppUiTheme::of(widget);
    return {ui.border, ui.textMuted, WindParts::green(ui), ui.primary, WindParts::amber(ui), ui.textMuted,
            ui.panel, ui.border, ui.text};
}

// Holds a function from theme to colour instead of a colour, and calls it at each paint, so the
// dot follows a theme switch without being told.
class LegendDot : public QWidget {
public:
    explicit LegendDot(std::function<QColor(const AppUiTheme &)> color) : color_(std::move(color)) { setFixedSize(9, 9); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_(AppUiTheme::of(this)));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    std::function<QColor(const AppUiTheme &)> color_;
};

QWidget *legendDot(const QString &label, std::function<QColor(const AppUiTheme &)> color) {
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new LegendDot(std::move(color)), 0, Qt::AlignVCenter);
    row->addWidget(new DashboardText(label, 12, QFont::Normal, DashboardThemeColor::onSurfaceVariant));
    return host;
}
} // namespace

WindTrendChart::WindTrendChart(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("windTrendChart"));
    // Without tracking, Qt sends move events only while a mouse button is held, and plain hovering
    // would show no tooltip.
    setMouseTracking(true);
    // The plot is then 250 - 24 - 34 = 192 high and runs from 24 to 216. The fixed y limits in
    // hoverIndexAt, 10 and 225, lie just outside that, so a new height here means looking at them
    // too.
    setFixedHeight(250);
}

void WindTrendChart::setHistory(const QList<WindHistoryPointModel> &history) {
    // The hovered index is left alone, so an open tooltip stays through a refresh and shows the
    // new data for that bucket.
    history_ = history;
    cacheValid_ = false;
    update();
}

// Painting and the tooltip must ask here instead of reading hovered_, which can point past the end
// after a shorter history arrives. With index 5 hovered and four points left, nothing is shown.
std::optional<int> WindTrendChart::shownHoverIndex() const {
    if (hovered_ && *hovered_ < history_.size()) return hovered_;
    return std::nullopt;
}

void WindTrendChart::mouseMoveEvent(QMouseEvent *event) {
    const WindChartGeometry g(size(), history_);
    const auto index = g.hoverIndexAt(event->position().x(), event->position().y());
    // Both sides are optionals, so entering or leaving the active zone counts as a change too.
    // Moves within the same bucket cause no repaint.
    if (index != hovered_) {
        hovered_ = index;
        update();
    }
}

void WindTrendChart::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    // No move event arrives once the pointer is outside the widget, so the tooltip has to be
    // closed here.
    if (hovered_) {
        hovered_.reset();
        update();
    }
}

void WindTrendChart::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Qt sends a paint event after a resize, so marking the pixmap as stale is enough.
    cacheValid_ = false;
}

void WindTrendChart::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The theme's colours are fixed in the pixmap once drawn, so it has to be rebuilt to take the
    // new ones.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) cacheValid_ = false;
}

void WindTrendChart::paintEvent(QPaintEvent *) {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is measured in device pixels: a widget of 600 by 250 at a ratio of 2 needs 1200
    // by 500. Comparing sizes also catches a move to a screen with another ratio, which need not
    // bring a resize event.
    if (!cacheValid_ || cache_.size() != size() * ratio) {
        cache_ = QPixmap(size() * ratio);
        // Lets paintChart work in widget coordinates although the pixmap may be larger.
        cache_.setDevicePixelRatio(ratio);
        // A new pixmap starts with undefined contents. Filling it with transparency lets the
        // card's background show through between the lines.
        cache_.fill(Qt::transparent);
        // This painter ends with the block, before the pixmap is drawn onto the widget.
        QPainter chart(&cache_);
        paintChart(chart);
        cacheValid_ = true;
        // Counts the rebuilds of the pixmap, not the paint events.
        ++chartPaints_;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, cache_);
    // Painted on the widget and not into the pixmap, so moving the pointer does not redraw the
    // chart.
    paintHover(painter);
}

void WindTrendChart::paintChart(QPainter &painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const SeriesColors c = colorsFor(this);
    const WindChartGeometry g(size(), history_);
    const QStringList labels = g.axisLabels();
    painter.setFont(uiFont(10, QFont::DemiBold));
    for (int i = 0; i <= 4; ++i) {
        const qreal y = WindChartGeometry::top + g.plotHeight() * i / 4;
        painter.setPen(QPen(c.grid, 1));
        painter.drawLine(QPointF(WindChartGeometry::left, y), QPointF(WindChartGeometry::left + g.plotWidth(), y));
        painter.setPen(c.labels);
        painter.drawText(g.axisLabelRect(i), Qt::AlignLeft | Qt::AlignTop, labels[i]);
    }
    // The field is a pointer to a member, so one lambda serves the three series. Missing values
    // stay in the list as empty entries, which keeps each position equal to its bucket's index, as
    // xAt needs.
    const auto series = [&](auto field, const QColor &color) {
        QList<std::optional<double>> values;
        for (const WindHistoryPointModel &p : history_) values << p.*field;
        painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const QList<int> &run : WindChartGeometry::runs(values)) {
            // A lone value has nothing to connect to, but the loop below still gives it a dot. The
            // values 3, 5, none, 4 give one line between the first two, a gap, and three dots.
            if (run.size() < 2) continue;
            QPainterPath path(QPointF(g.xAt(run[0]), g.yOf(*values[run[0]])));
            for (int k = 1; k < run.size(); ++k) path.lineTo(g.xAt(run[k]), g.yOf(*values[run[k]]));
            painter.drawPath(path);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (int i = 0; i < values.size(); ++i)
            if (values[i]) painter.drawEllipse(QPointF(g.xAt(i), g.yOf(*values[i])), 2.8, 2.8);
        // The next series strokes its path with the painter's current brush. Left set, that brush
        // would fill the area enclosed by the open path.
        painter.setBrush(Qt::NoBrush);
    };
    // Later series are painted over earlier ones, so the gust lies on top where curves meet.
    series(&WindHistoryPointModel::averageWindSpeedKph, c.average);
    series(&WindHistoryPointModel::maximumWindSpeedKph, c.maximum);
    series(&WindHistoryPointModel::maximumWindGustKph, c.gust);
    painter.setPen(c.labels);
    // first() and last() need a list that is not empty. With a single bucket its label is drawn at
    // both ends of the axis.
    if (!history_.isEmpty()) {
        const qreal top = height() - 20;
        painter.setFont(uiFont(10, QFont::DemiBold));
        painter.drawText(QRectF(WindChartGeometry::left, top, g.plotWidth(), 16), Qt::AlignLeft | Qt::AlignTop,
                         WindText::axisTime(history_.first()));
        painter.setFont(uiFont(10));
        painter.drawText(QRectF(WindChartGeometry::left, top, g.plotWidth(), 16), Qt::AlignRight | Qt::AlignTop,
                         WindText::axisTime(history_.last()));
    }
    painter.setFont(uiFont(9, QFont::DemiBold));
    painter.drawText(WindChartGeometry::unitTitleRect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("km/h"));
}

QStringList WindTrendChart::tooltipLines() const {
    const auto index = shownHoverIndex();
    if (!index) return {};
    const WindHistoryPointModel &p = history_[*index];
    return {WindText::hoverTime(p),
            QStringLiteral("Average speed: ") + WindText::hoverSpeed(p.averageWindSpeedKph),
            QStringLiteral("Maximum speed: ") + WindText::hoverSpeed(p.maximumWindSpeedKph),
            QStringLiteral("Maximum gust: ") + WindText::hoverSpeed(p.maximumWindGustKph),
            QStringLiteral("Stations: %1").arg(p.stationCount),
            QStringLiteral("QC passed: %1/%2 readings").arg(p.qcPassedReadingCount).arg(p.readingCount)};
}

void WindTrendChart::paintHover(QPainter &painter) const {
    const auto index = shownHoverIndex();
    if (!index) return;
    const SeriesColors c = colorsFor(this);
    const WindChartGeometry g(size(), history_);
    const qreal x = g.xAt(*index);
    painter.setPen(QPen(c.muted, 1));
    painter.drawLine(QPointF(x, WindChartGeometry::top), QPointF(x, height() - WindChartGeometry::bottom));

    const QStringList lines = tooltipLines();
    const QFontMetricsF metrics(uiFont(12));
    const qreal line = metrics.lineSpacing();
    // The 20 is a padding of 10 above and below, and the 12 is the two gaps of 6 between groups.
    // Six lines of 15 would give 20 + 90 + 12 = 122.
    const qreal boxHeight = 20 + line * lines.size() + 12;
    const QRectF box(g.tooltipLeft(*index), 12, WindChartGeometry::tooltipWidth, boxHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    // Three faint copies, moved down by 3, 2 and 1, overlap into a soft shadow that is darkest
    // next to the box. They come first because the box is then painted over them.
    for (int k = 3; k >= 1; --k) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, k), 8, 8);
        painter.fillPath(shadow, QColor(0, 0, 0, 14));
    }
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    painter.fillPath(path, c.background);
    painter.setPen(QPen(c.border, 1));
    painter.drawPath(path);
    qreal y = box.top() + 10;
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 1 || i == 4) y += 6;
        painter.setFont(uiFont(12, i == 0 ? QFont::Black : QFont::Normal));
        painter.setPen(c.text);
        // The text gets 248 - 24 = 224 pixels, and a longer line is cut with an ellipsis instead
        // of running over the border.
        painter.drawText(QRectF(box.left() + 12, y, box.width() - 24, line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(lines[i], Qt::ElideRight, box.width() - 24));
        y += line;
    }
}

WindTrendCard::WindTrendCard(QWidget *parent) : AppPanel(new QWidget, QMargins(16, 14, 16, 14), parent) {
    setObjectName(QStringLiteral("windTrendCard"));
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->addWidget(WindParts::sectionHeader(
                          QStringLiteral("show_chart"), QStringLiteral("Wind Speed & Gust Trend"),
                          QStringLiteral("Historical QC-passed readings; this chart does not classify current conditions.")),
                      1);
    qualityButton_ = new AnalyticsIconButton(QStringLiteral("verified_user"), QStringLiteral("View wind data quality"));
    qualityButton_->setObjectName(QStringLiteral("windDataQualityButton"));
    connect(qualityButton_, &QToolButton::clicked, this, [this] {
        // The figures are read at the click and turned into texts while the dialog is built, so an
        // open dialog does not follow later calls of setData.
        auto *dialog = new WindDataQualityDialog(quality_, window());
        // open() returns at once, so nothing here can delete the dialog afterwards. Without this,
        // closed dialogs would pile up as children of the window.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    header->addWidget(qualityButton_, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(12);
    auto *legend = new QWidget;
    auto *flow = new FlowLayout(legend, 12, 6);
    flow->addWidget(legendDot(QStringLiteral("Average Speed"), WindParts::green));
    flow->addWidget(legendDot(QStringLiteral("Maximum Speed"), [](const AppUiTheme &ui) { return ui.primary; }));
    flow->addWidget(legendDot(QStringLiteral("Maximum Gust"), WindParts::amber));
    column->addWidget(legend);
    column->addSpacing(12);
    chart_ = new WindTrendChart;
    column->addWidget(chart_);
    // As high as the chart, so the card keeps its height when one takes the place of the other.
    noData_ = WindParts::noDataMessage(QStringLiteral("No trusted wind history is available for this range."), 250);
    column->addWidget(noData_);
}

void WindTrendCard::setData(const QList<WindHistoryPointModel> &history, const WindDataQualityModel &dataQuality) {
    quality_ = dataQuality;
    chart_->setHistory(history);
    // The two flags are opposites, so exactly one of the chart and the message is shown after each
    // call.
    chart_->setVisible(!history.isEmpty());
    noData_->setVisible(history.isEmpty());
}

// Reads the flag set by setData, so the answer does not depend on whether the card itself is on
// screen.
bool WindTrendCard::showsNoData() const { return !noData_->isHidden(); }

// Gives the rows in the order they are shown. The percentages come ready from the model and are
// not worked out from the counts, so zero readings cause no division here. In the last pattern the
// sign after %3 has no digit behind it, and QString::arg leaves it as plain text.
QList<QPair<QString, QString>> WindDataQualityCard::rowsFor(const WindDataQualityModel &q) {
    return {{QStringLiteral("Confidence"), WindText::confidenceLabel(q.confidence)},
            {QStringLiteral("Trusted current stations"),
             QStringLiteral("%1/%2").arg(q.trustedStationCount).arg(q.activeStationCount)},
            {QStringLiteral("Fresh stations"), QString::number(q.freshStationCount)},
            {QStringLiteral("Delayed stations"), QString::number(q.delayedStationCount)},
            {QStringLiteral("Offline stations"), QString::number(q.offlineStationCount)},
            {QStringLiteral("Trusted current coverage"), QString::number(q.currentTrustedCoveragePercent, 'f', 1) + "%"},
            {QStringLiteral("History QC passed"), QStringLiteral("%1/%2 (%3%)")
                                                      .arg(q.historyQcPassedReadingCount)
                                                      .arg(q.historyReadingCount)
                                                      .arg(QString::number(q.historyQcPassPercent, 'f', 1))}};
}

WindDataQualityCard::WindDataQualityCard(const WindDataQualityModel &quality, QWidget *parent)
    : AppPanel(new QWidget, QMargins(16, 14, 16, 14), parent), rows_(rowsFor(quality)) {
    auto *column = new QVBoxLayout(child());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(WindParts::sectionHeader(QStringLiteral("verified_user"), QStringLiteral("Data Quality"),
                                               QStringLiteral("Freshness, trusted coverage, and QC-passed history.")));
    for (const auto &[label, value] : rows_) {
        auto *row = new QHBoxLayout;
        // The label takes the spare width, which lines the values up at the right edge.
        row->addWidget(new AnalyticsLine(label, 13, QFont::Normal, DashboardThemeColor::onSurfaceVariant), 1);
        row->addWidget(new DashboardText(value, 13, QFont::DemiBold, DashboardThemeColor::onSurface));
        column->addLayout(row);
    }
}

WindDataQualityDialog::WindDataQualityDialog(const WindDataQualityModel &quality, QWidget *parent)
    : ValueDialog(parent) {
    setWindowTitle(QStringLiteral("Wind Data Quality"));
    // The card's 480 plus the layout's margins of 24 on either side.
    setMaximumWidth(480 + 48);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(new DashboardText(QStringLiteral("Wind Data Quality"), 18, QFont::Bold,
                                        DashboardThemeColor::onSurface));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the card follow the width of the scroll area; otherwise it would keep the size it had
    // when it was put in.
    scroll->setWidgetResizable(true);
    auto *card = new WindDataQualityCard(quality);
    card->setObjectName(QStringLiteral("windDataQualityCard"));
    card->setMaximumWidth(480);
    scroll->setWidget(card);
    scroll->setMinimumWidth(380);
    // Leaves room for the whole card and 4 more, up to 360: a card of 300 asks for 304, while one
    // of 500 asks for 360 and can be scrolled.
    scroll->setMinimumHeight(std::min(360, card->sizeHint().height() + 4));
    column->addWidget(scroll, 1);
    auto *close = new QPushButton(QStringLiteral("Close"));
    styleButton(close, ButtonKind::text);
    // Enter then closes the dialog.
    close->setDefault(true);
    // accept() also deletes a dialog that has WA_DeleteOnClose set, as WindTrendCard does for this
    // one.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignRight);
    // It opens on its button, not on the card it only shows; Tab reaches the card to scroll it.
    close->setFocus();
}

} // namespace tovran
