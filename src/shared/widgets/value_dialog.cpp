#include "shared/widgets/value_dialog.h"

#include "shared/widgets/focus_ring.h"
#include "shared/widgets/window_position_sync.h"

namespace tovran {

ValueDialog::ValueDialog(QWidget *parent) : QDialog(parent) {
    setModal(true);
    // A frameless dialog's lists and menus would otherwise open at the
    // screen's corner on some X11 desktops.
    WindowPositionSync::attach(this);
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
