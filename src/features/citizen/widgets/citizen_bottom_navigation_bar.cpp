/*
 * Draws a rounded floating bar of equally wide tab buttons, where the selected one shows an icon
 * with its label on a tinted pill and the others show an icon alone. A click only emits the bar's
 * signal with the button's index; the highlight moves when setSelectedIndex() is called, which
 * passes the new state to each button. Each button then runs two animations between 0 and 1, one
 * for the pill's opacity and one for its size, and repaints on each step.
 */
#include "features/citizen/widgets/citizen_bottom_navigation_bar.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/soft_shadow.h"
#include "shared/widgets/ui_font.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

namespace {
const QColor navigationAccentBlue = QColor::fromRgba(0xFF1D4ED8);
constexpr qreal shadowBlur = 12;
// The bar's drawn body inside its widget: room for the shadow around it.
constexpr int shadowRoom = 10;
} // namespace

CitizenNavButton::CitizenNavButton(const CitizenNavItem &item, QWidget *parent) : QToolButton(parent), item_(item) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(item.label);
    setToolTip(item.label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoRaise(true);
    for (QVariantAnimation *animation : {&highlight_, &scale_}) {
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    highlight_.setEasingCurve(Motion::easeOutCubic());
    scale_.setEasingCurve(Motion::easeOut());
    highlight_.setCurrentTime(0);
    scale_.setCurrentTime(0);
}

void CitizenNavButton::setSelected(bool selected) {
    // Without this, a repeated call with the same index would restart the animations and make the
    // pill flash.
    if (selected == selected_) return;
    selected_ = selected;
    // The selected button draws its label, so the tooltip is needed only on the others.
    setToolTip(selected ? QString() : item_.label);
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
    const auto direction = selected ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    highlight_.setDuration(Motion::duration(240));
    scale_.setDuration(Motion::duration(180));
    for (QVariantAnimation *animation : {&highlight_, &scale_}) {
        // Stopped first so that start() plays the whole run: forward from 0 for a selected button,
        // backward from 1 for a deselected one.
        animation->stop();
        animation->setDirection(direction);
        if (animation->duration() == 0) {
            animation->setCurrentTime(selected ? animation->duration() : 0);
        } else {
            animation->start();
        }
    }
    update();
}

void CitizenNavButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    // With a duration of zero there is no run to read a value from, so the end state comes
    // straight from selected_.
    const qreal shown = highlight_.duration() == 0 ? (selected_ ? 1.0 : 0.0) : highlight_.currentValue().toReal();
    const qreal grown = scale_.duration() == 0 ? (selected_ ? 1.0 : 0.0) : scale_.currentValue().toReal();
    // An unselected button is drawn at 96% and a selected one at full size; halfway, 0.96 + 0.04 *
    // 0.5 gives 0.98.
    const qreal factor = 0.96 + 0.04 * grown;
    // Moving the origin to the centre and back makes the scaling shrink towards the middle rather
    // than the top left corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(factor, factor);
    painter.translate(-width() / 2.0, -height() / 2.0);

    const QColor accent = ui.isDark ? QColor::fromRgba(0xFF93C5FD) : navigationAccentBlue;
    const QRectF pill = QRectF(rect()).adjusted(3, 7, -3, -7);
    // This tests the animation and not selected_, so the pill still fades out beneath the plain
    // icon after a deselection.
    if (shown > 0) {
        QLinearGradient fill(pill.topLeft(), pill.bottomRight());
        QColor from = ui.isDark ? QColor::fromRgba(0xFF1E3A8A) : QColor::fromRgba(0xFFDBEAFE);
        QColor to = ui.isDark ? QColor::fromRgba(0xFF1E40AF) : QColor::fromRgba(0xFFE0F2FE);
        from.setAlphaF(shown);
        to.setAlphaF(shown);
        fill.setColorAt(0, from);
        fill.setColorAt(1, to);
        QPainterPath shape;
        shape.addRoundedRect(pill, 16, 16);
        painter.fillPath(shape, fill);
    }
    const int iconSize = 22;
    if (!selected_) {
        MaterialIcon::paint(&painter, QRectF((width() - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize),
                            item_.icon, ui.text);
        return;
    }
    // The label shrinks to fit beside the icon, never wraps.
    const qreal room = pill.width() - iconSize - 6 - 12;
    QFont font = uiFont(13, QFont::Bold);
    // Starts at 13 and steps down by halves to 8 at the smallest, stopping at the first size that
    // fits. A label still too wide at 8 is elided when drawn.
    for (qreal size = 12.5; size >= 8 && QFontMetricsF(font).horizontalAdvance(item_.label) > room; size -= 0.5)
        font = uiFont(size, QFont::Bold);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(item_.label);
    // Icon, gap and label are centred as one group: with a label 40 wide in a button of 100, the
    // group is 68 and starts at 16.
    const qreal total = iconSize + 6 + qMin(textWidth, qMax(room, 0.0));
    const qreal x = (width() - total) / 2;
    MaterialIcon::paint(&painter, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize), item_.selectedIcon,
                        accent);
    painter.setFont(font);
    painter.setPen(accent);
    painter.drawText(QRectF(x + iconSize + 6, 0, qMax(room, 0.0), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(item_.label, Qt::ElideRight, qMax(room, 0.0)));
}

CitizenBottomNavigationBar::CitizenBottomNavigationBar(const QList<CitizenNavItem> &items, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("citizenBottomNavigation"));
    // The widget is taller than the visible bar by the shadow's room on both sides, and the row's
    // margins keep the buttons inside the body.
    setFixedHeight(barHeight + 2 * shadowRoom);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(shadowRoom + 6, shadowRoom + 4, shadowRoom + 6, shadowRoom + 4);
    row->setSpacing(4);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new CitizenNavButton(items[i]);
        button->setObjectName(QStringLiteral("citizenTab-") + items[i].label);
        connect(button, &QToolButton::clicked, this, [this, i] { emit selected(i); });
        row->addWidget(button, 1);
        buttons_ << button;
    }
}

void CitizenBottomNavigationBar::setSelectedIndex(int index) {
    // An index that matches no button, such as -1, leaves them all unselected.
    for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

void CitizenBottomNavigationBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    const QRectF body = QRectF(rect()).adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);
    QPainterPath shape;
    shape.addRoundedRect(body, 22, 22);
    // The blur is the costly part; the buttons' animations repaint the bar often.
    const QString shadowKey = QStringLiteral("%1x%2/%3/%4").arg(width()).arg(height()).arg(ui.isDark).arg(devicePixelRatioF());
    // The key holds the size, theme and pixel ratio that the image is made from. Anything else
    // that comes to affect the shadow must join it, or an outdated image stays in use.
    if (shadowKey != shadowKey_) {
        shadow_ = softShadowImage(shape.translated(0, 3), QColor(15, 23, 42, ui.isDark ? 120 : 40), shadowBlur,
                                  devicePixelRatioF());
        shadowKey_ = shadowKey;
    }
    // The image's origin is set back by the blur and lowered by 3: with the body at 10, 10 it is
    // drawn at -2, 1. It goes first so that the body covers its middle.
    painter.drawImage(body.topLeft() - QPointF(shadowBlur, shadowBlur) + QPointF(0, 3), shadow_);
    QColor fill = ui.isDark ? ui.panelRaised : QColor(Qt::white);
    fill.setAlphaF(0.96);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(ui.isDark ? ui.border : QColor::fromRgba(0xFFE2E8F0), 1));
    painter.drawPath(shape);
}

} // namespace tovran
