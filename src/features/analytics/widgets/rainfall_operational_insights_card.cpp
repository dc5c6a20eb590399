/*
 * Paints the small status tiles and arranges them in a card with four station-quality counts above
 * four rolling-accumulation windows. The constructor creates the tiles once, blank, and setData
 * only changes their contents, pairing tile i with entry i of the lists from RainfallCardText. A
 * tile's kind is fixed at construction and decides its size, font and painting layout. Setting
 * texts or an accent stores them and schedules a repaint.
 */
#include "features/analytics/widgets/rainfall_operational_insights_card.h"

#include "features/analytics/widgets/analytics_card_parts.h"
#include "features/analytics/widgets/rainfall_card_texts.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/ui_font.h"
#include "shared/theme/readable_color.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tovran {

namespace {
// Blends two colours channel by channel, with share as the weight of the first: at 0.18, a channel
// of 1 over a channel of 0 gives 0.18. Alpha is ignored and the result is opaque.
QColor mixed(const QColor &a, const QColor &b, qreal share) {
    return QColor::fromRgbF(a.redF() * share + b.redF() * (1 - share), a.greenF() * share + b.greenF() * (1 - share),
                            a.blueF() * share + b.blueF() * (1 - share));
}

QFont figureFont(RainfallInsightTile::Kind kind) {
    return uiFont(kind == RainfallInsightTile::Kind::quality ? 18 : 17, QFont::Bold);
}
} // namespace

// A quality tile keeps the height of its size hint, while a window tile grows with the card, so
// spare height goes to the accumulation grid.
RainfallInsightTile::RainfallInsightTile(Kind kind, QWidget *parent) : QWidget(parent), kind_(kind) {
    setSizePolicy(QSizePolicy::Expanding, kind == Kind::quality ? QSizePolicy::Fixed : QSizePolicy::Expanding);
}

void RainfallInsightTile::setTexts(const QString &top, const QString &figure, const QString &bottom) {
    top_ = top;
    figure_ = figure;
    bottom_ = bottom;
    // Only window tiles get a tooltip, because their caption can be a station name too long for
    // the tile. Passing an empty string removes an earlier tooltip.
    setToolTip(kind_ == Kind::window && !bottom.isEmpty() ? bottom : QString());
    update();
}

// Without an accent the tile falls back to the theme's muted fill and normal border.
void RainfallInsightTile::setAccent(std::optional<QColor> accent) {
    accent_ = accent;
    update();
}

QSize RainfallInsightTile::sizeHint() const { return kind_ == Kind::quality ? QSize(80, 62) : QSize(140, 86); }
QSize RainfallInsightTile::minimumSizeHint() const { return kind_ == Kind::quality ? QSize(56, 62) : QSize(90, 80); }

void RainfallInsightTile::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    // The accent only tints the panel colour, a little more strongly on a dark theme; the border
    // below uses it in full.
    const QColor fill = accent_ ? mixed(*accent_, ui.panel, ui.isDark ? 0.18 : 0.10) : ui.panelMuted;
    painter.fillPath(shape, fill);
    painter.setPen(QPen(accent_ ? *accent_ : ui.border, 1));
    painter.drawPath(shape);

    const QFont small = uiFont(11.5, QFont::DemiBold);
    const QFont figure = figureFont(kind_);
    const QFontMetricsF smallMetrics(small), figureMetrics(figure);
    const qreal pad = kind_ == Kind::quality ? 8 : 12;
    const qreal width = box.width() - 2 * pad;
    // Draws one line of text at the given top, with the padding on both sides. Text too wide for
    // the tile ends in an ellipsis instead of running over the border.
    const auto line = [&](const QFont &font, const QColor &color, qreal top, const QString &text, int align) {
        painter.setFont(font);
        painter.setPen(color);
        const QFontMetricsF metrics(font);
        painter.drawText(QRectF(pad, top, width, metrics.height()), align | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, width));
    };
    if (kind_ == Kind::quality) {
        // The count is coloured against the tinted fill just painted, not against the panel, so it
        // has to be worked out after fill.
        const QColor count = readableOn(accent_.value_or(ui.text), fill);
        // Centres the figure and label as one block. In a tile 62 high with line heights of 24 and
        // 16, the figure starts at 11 and the label at 35.
        const qreal top = (height() - figureMetrics.height() - smallMetrics.height()) / 2;
        line(figure, count, top, figure_, Qt::AlignHCenter);
        line(small, ui.text, top + figureMetrics.height(), top_, Qt::AlignHCenter);
        return;
    }
    line(small, ui.textMuted, pad - 2, top_, Qt::AlignLeft);
    // The lower two lines are placed from the bottom edge up, so extra height opens between the
    // label and the figure. In a tile 86 high with line heights of 16 and 22, the caption starts
    // at 60 and the figure at 38.
    const qreal bottomTop = height() - pad + 2 - smallMetrics.height();
    line(small, ui.textMuted, bottomTop, bottom_, Qt::AlignLeft);
    line(figure, ui.text, bottomTop - figureMetrics.height(), figure_, Qt::AlignLeft);
}

RainfallOperationalInsightsCard::RainfallOperationalInsightsCard(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rainfallOperationalInsightsCard"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AnalyticsLine(QStringLiteral("Operational Rainfall Status"), 16, QFont::Bold,
                                        DashboardThemeColor::onSurface));
    column->addSpacing(2);
    column->addWidget(new AnalyticsLine(QStringLiteral("Trusted coverage and complete rolling accumulations"), 12.5,
                                        QFont::Normal, DashboardThemeColor::onSurfaceVariant));
    column->addSpacing(10);
    auto *qualityRow = new QHBoxLayout;
    qualityRow->setSpacing(8);
    // setData indexes the quality list by these tiles, so this count must not exceed the number of
    // entries that qualityTiles returns. The same holds for the window tiles further down.
    for (int i = 0; i < 4; ++i) {
        auto *tile = new RainfallInsightTile(RainfallInsightTile::Kind::quality);
        qualityRow->addWidget(tile, 1);
        qualityTiles_ << tile;
    }
    column->addLayout(qualityRow);
    column->addSpacing(12);
    column->addWidget(new AnalyticsLine(QStringLiteral("Rolling accumulation"), 13, QFont::DemiBold,
                                        DashboardThemeColor::onSurface));
    column->addSpacing(8);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        auto *tile = new RainfallInsightTile(RainfallInsightTile::Kind::window);
        // Fills the grid row by row: tiles 0 and 1 go in the first row, 2 and 3 in the second.
        grid->addWidget(tile, i / 2, i % 2);
        windowTiles_ << tile;
    }
    column->addLayout(grid, 1);
    column->addSpacing(8);
    footer_ = new AnalyticsLine(QString(), 12, QFont::Normal, DashboardThemeColor::onSurfaceVariant);
    column->addWidget(footer_);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppPanel(content, QMargins(16, 14, 16, 12)));
}

// Updates the existing tiles in place, so it can be called as often as new data arrives.
void RainfallOperationalInsightsCard::setData(const RainfallSummaryModel &summary,
                                              const RainfallRollingAccumulationsModel &rolling) {
    const auto quality = RainfallCardText::qualityTiles(summary);
    for (int i = 0; i < qualityTiles_.size(); ++i) {
        // The bottom text is empty because a quality tile draws only its figure and its label.
        qualityTiles_[i]->setTexts(quality[i].label, QString::number(quality[i].count), QString());
        qualityTiles_[i]->setAccent(quality[i].color);
    }
    const auto windows = RainfallCardText::windowTiles(rolling);
    // Window tiles are given no accent, so they keep the neutral theme colours whatever the
    // amount.
    for (int i = 0; i < windowTiles_.size(); ++i)
        windowTiles_[i]->setTexts(windows[i].label, windows[i].value, windows[i].caption);
    footer_->setLineText(RainfallCardText::continuityFooter(rolling));
}

QString RainfallOperationalInsightsCard::footer() const { return footer_->text(); }

} // namespace tovran
