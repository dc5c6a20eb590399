/*
 * Draws the console's small text, icon and search widgets with QPainter. The label, the icon
 * button and the search field ask AppUiTheme for their colours while painting, so a repaint picks
 * up the current theme, whereas the account icon keeps fixed blues. Setters and hover changes only
 * store state and call update(), leaving the drawing to the next paint event. AccountIconBadge
 * paints through the free function paintAccountIcon.
 */
#include "features/console/widgets/shell_widgets.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

ShellElidedLabel::ShellElidedLabel(const QFont &font, Tone tone, QWidget *parent)
    : QWidget(parent), font_(font), tone_(std::move(tone)) {
    // Ignored lets a layout give the label whatever width is left, however long the text is; the
    // height stays at one line of the font.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(QFontMetrics(font_).height());
}

void ShellElidedLabel::setText(const QString &text) {
    if (text_ == text) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ShellElidedLabel::setTone(Tone tone) {
    tone_ = std::move(tone);
    update();
}

QSize ShellElidedLabel::sizeHint() const {
    // Rounds the fractional text width up and adds one pixel, so a label given this width has room
    // for the whole text: 57.3 becomes 58 + 1 = 59.
    return QSize(qCeil(QFontMetricsF(font_).horizontalAdvance(text_)) + 1, QFontMetrics(font_).height());
}

QSize ShellElidedLabel::minimumSizeHint() const { return QSize(0, QFontMetrics(font_).height()); }

void ShellElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(tone_(AppUiTheme::of(this)));
    const QFontMetricsF metrics(font_);
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                     elideWithToolTip(this, text_, metrics, width()));
}

ShellIconButton::ShellIconButton(const QString &icon, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), icon_(icon) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

bool ShellIconButton::event(QEvent *event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        hovered_ = event->type() == QEvent::Enter;
        update();
    }
    return QAbstractButton::event(event);
}

void ShellIconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    if (hovered_ || isDown() || hasFocus()) {
        QColor wash = ui.text;
        // A press wins over hover and focus: 12% of the text colour against 7%.
        wash.setAlphaF(isDown() ? 0.12f : 0.07f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    MaterialIcon::paint(&painter, QRectF((width() - 22) / 2.0, (height() - 22) / 2.0, 22, 22), icon_, ui.textMuted);
}

ShellSearchField::ShellSearchField(const QString &hint, QWidget *parent) : QLineEdit(parent) {
    setPlaceholderText(hint);
    setAccessibleName(hint);
    // The theme's fields are tall form fields; this one sits in a 32-high bar.
    setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 10px 0px 32px; border-radius: 16px; font-size: 9.75pt; }"));
}

void ShellSearchField::paintEvent(QPaintEvent *event) {
    // The base class paints first, so the icon lands on top of the field's background. It spans x
    // 10 to 27, clear of the text, which the 32-pixel left padding holds back.
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    MaterialIcon::paint(&painter, QRectF(10, (height() - 17) / 2.0, 17, 17), QStringLiteral("search"),
                        AppUiTheme::of(this).textMuted);
}

void paintAccountIcon(QPainter &painter, const QRectF &circle, const QString &icon) {
    // The painter belongs to the caller, so its pen, brush and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(0xDB, 0xEA, 0xFE));
    painter.drawEllipse(circle);
    // The icon takes 52% of the circle's width and is centred: a circle 50 wide gets a 26-wide
    // icon starting 12 in from its edge.
    const qreal glyph = circle.width() * 0.52;
    MaterialIcon::paint(&painter,
                        QRectF(circle.center().x() - glyph / 2, circle.center().y() - glyph / 2, glyph, glyph), icon,
                        QColor::fromRgb(0x25, 0x63, 0xEB));
    painter.restore();
}

AccountIconBadge::AccountIconBadge(const QString &icon, int diameter, QWidget *parent)
    : QWidget(parent), icon_(icon) {
    setFixedSize(diameter, diameter);
}

void AccountIconBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintAccountIcon(painter, QRectF(rect()), icon_);
}

} // namespace tovran
