#include "shared/widgets/value_dialog.h"

#include "shared/platform/window_translucency.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/soft_shadow.h"
#include "shared/widgets/window_position_sync.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

namespace {
constexpr int seeThroughMargin = 18;
constexpr qreal cornerRadius = 6;
constexpr qreal shadowBlur = 14;
constexpr qreal shadowDrop = 4;
} // namespace

ValueDialog::ValueDialog(QWidget *parent) : QDialog(parent) {
    setModal(true);
    setWindowFlag(Qt::FramelessWindowHint);
    // A frameless dialog's lists and menus would otherwise open at the
    // screen's corner on some X11 desktops.
    WindowPositionSync::attach(this);
    applyChrome();
}

int ValueDialog::shadowMargin() const { return seeThrough_ ? seeThroughMargin : 0; }

void ValueDialog::applyChrome() {
    // A window made opaque keeps no alpha channel, so it cannot turn
    // see-through later; one made see-through can always turn opaque.
    const bool created = testAttribute(Qt::WA_WState_Created);
    const bool seeThrough =
        translucentWindowsComposited(this) && (!created || testAttribute(Qt::WA_TranslucentBackground));
    seeThrough_ = seeThrough;
    setAttribute(Qt::WA_TranslucentBackground, seeThrough);
    // Qt sets this with the translucency but never clears it again.
    setAttribute(Qt::WA_NoSystemBackground, seeThrough);
    const int room = shadowMargin() - appliedMargin_;
    if (room != 0 && layout()) {
        layout()->setContentsMargins(layout()->contentsMargins() + QMargins(room, room, room, room));
        appliedMargin_ += room;
        // The card keeps the size, and the limits, the dialog was given.
        if (!isVisible()) {
            const int both = 2 * room;
            const auto widenMaximum = [this, both] {
                if (maximumWidth() < QWIDGETSIZE_MAX) setMaximumWidth(maximumWidth() + both);
                if (maximumHeight() < QWIDGETSIZE_MAX) setMaximumHeight(maximumHeight() + both);
            };
            const auto widenMinimum = [this, both] {
                if (minimumWidth() > 0) setMinimumWidth(qMax(0, minimumWidth() + both));
                if (minimumHeight() > 0) setMinimumHeight(qMax(0, minimumHeight() + both));
            };
            // Never a minimum above the maximum on the way.
            if (both > 0) {
                widenMaximum();
                widenMinimum();
            } else {
                widenMinimum();
                widenMaximum();
            }
            resize(size() + QSize(both, both));
        }
    }
    update();
}

void ValueDialog::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(parentWidget() ? parentWidget() : this);
    QPainter painter(this);
    const int margin = shadowMargin();
    const QRectF box = QRectF(rect().adjusted(margin, margin, -margin, -margin)).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!seeThrough_) {
        painter.fillRect(rect(), ui.panel);
        painter.setPen(QPen(ui.border, 1));
        painter.drawRect(box);
        return;
    }
    // Whatever a style sheet laid under the dialog, the shadow's room stays clear.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    const QImage shadow = softShadowImage(shape.translated(0, shadowDrop), QColor(0, 0, 0, ui.isDark ? 110 : 45),
                                          shadowBlur, devicePixelRatioF());
    painter.drawImage(box.topLeft() - QPointF(shadowBlur, shadowBlur) + QPointF(0, shadowDrop), shadow);
    painter.fillPath(shape, ui.panel);
    painter.setPen(QPen(ui.border, 1));
    painter.drawPath(shape);
}

ValueDialog::~ValueDialog() {
    destroying_ = true;
    if (!ended_) {
        ended_ = true;
        emit ended();
    }
}

void ValueDialog::closeWith(const QVariant &value) {
    value_ = value;
    accept();
}

void ValueDialog::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // Before the window exists: a see-through window needs an alpha
        // channel from the moment it is created.
        applyChrome();
        const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
        opener_ = owner ? owner->focusWidget() : nullptr;
        openerRinged_ = opener_ && FocusRing::ringedWidget() == opener_;
    }
    QDialog::setVisible(visible);
}

void ValueDialog::done(int result) {
    if (result != QDialog::Accepted) value_.reset();
    QDialog::done(result);
    // Without this the window's focus falls to whatever Qt picks when the
    // modal closes (the first tab of a bar), not the control the user used.
    if (opener_ && opener_->isVisible() && opener_->isEnabled())
        opener_->setFocus(openerRinged_ ? Qt::TabFocusReason : Qt::MouseFocusReason);
    if (!ended_) {
        ended_ = true;
        emit ended();
    }
}

} // namespace tovran
