/*
 * Implements one selectable appearance choice with a fading highlight. setSelected() changes
 * selected_ at once and lets fade_ move selection_ towards 0 or 1. Painting uses both: the fill
 * and outline blend by selection_, while the icon colour, text colour and check mark follow
 * selected_ directly. The selection is separate from QAbstractButton's checked state, so a click
 * alone does not change it here.
 */
#include "features/account/widgets/theme_mode_option.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>
#include <QPainterPath>

namespace tovran {

namespace {
constexpr int glyphSize = 18;
constexpr int checkSize = 15;

// Linear blend of all four channels; t must stay within 0 to 1 to keep them in range.
QColor mix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

ThemeModeOption::ThemeModeOption(AppThemeMode mode, const QString &label, const QString &icon,
                                 const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), mode_(mode), icon_(icon) {
    setText(label);
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(42);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(uiFont(13, QFont::DemiBold));
    fade_.setEasingCurve(Motion::easeInOut());
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        selection_ = value.toReal();
        update();
    });
}

void ThemeModeOption::setSelected(bool selected) {
    // Repeating the current state must not restart the fade.
    if (selected == selected_) return;
    selected_ = selected;
    fade_.stop();
    fade_.setDuration(Motion::duration(200));
    // Starts from the value last shown, so a reversal in mid-fade does not jump: deselected at
    // 0.4, it fades from 0.4 to 0.
    fade_.setStartValue(selection_);
    fade_.setEndValue(selected ? 1.0 : 0.0);
    // Without a duration the final value is set directly, as no animation will deliver it.
    if (fade_.duration() <= 0) {
        selection_ = selected ? 1.0 : 0.0;
        update();
    } else {
        fade_.start();
    }
}

QSize ThemeModeOption::sizeHint() const {
    const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
    // Room for the check mark is counted even when unselected, so selecting does not change the
    // hint. A 60 px label gives 16 + 18 + 8 + 60 + 6 + 15 + 16 = 139.
    return QSize(16 + glyphSize + 8 + textWidth + 6 + checkSize + 16, 42);
}

// Enough for the icon and its margins, 50 px; the label is elided away first.
QSize ThemeModeOption::minimumSizeHint() const { return QSize(16 + glyphSize + 16, 42); }

void ThemeModeOption::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    painter.fillPath(shape, mix(ui.panelMuted, ui.selected, selection_));
    painter.setPen(QPen(mix(ui.border, ui.primary, selection_), 1));
    painter.drawPath(shape);

    const QColor iconColor = selected_ ? ui.primary : ui.textMuted;
    const QColor textColor = selected_ ? ui.onSelected : ui.text;
    const QFontMetricsF metrics(font());
    const qreal trailing = selected_ ? 6 + checkSize : 0;
    // Keeps 12 px free on each side. At width 139 a selected option leaves 139 - 24 - 18 - 8 - 21
    // = 68 for the label; at 50 the sum is negative and is held at 0.
    const qreal room = qMax<qreal>(0, width() - 24 - glyphSize - 8 - trailing);
    const QString label = metrics.elidedText(text(), Qt::ElideRight, room);
    const qreal contentWidth = glyphSize + 8 + metrics.horizontalAdvance(label) + trailing;
    // Centres icon, label and check as one group, so the icon and label shift when the check
    // appears.
    qreal x = (width() - contentWidth) / 2;
    const qreal cy = height() / 2.0;
    MaterialIcon::paint(&painter, QRectF(x, cy - glyphSize / 2.0, glyphSize, glyphSize), icon_, iconColor);
    x += glyphSize + 8;
    painter.setPen(textColor);
    painter.setFont(font());
    // drawText takes the baseline, not the top. With ascent 12 and descent 4 it lies 4 px below
    // the centre, leaving 8 px of text on either side.
    painter.drawText(QPointF(x, cy + (metrics.ascent() - metrics.descent()) / 2), label);
    x += metrics.horizontalAdvance(label) + 6;
    if (selected_) {
        MaterialIcon::paint(&painter, QRectF(x, cy - checkSize / 2.0, checkSize, checkSize), QStringLiteral("check"),
                            ui.primary);
    }
    // Focus is the application's shared ring's to show: a mark of the
    // option's own would draw a second ring inside it.
}

} // namespace tovran
