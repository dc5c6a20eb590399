#include "shared/widgets/button_busy_indicator.h"

#include "shared/widgets/form_widgets.h"

#include <QPushButton>

namespace tovran {

namespace {
constexpr int spinnerStepMs = 80;
} // namespace

ButtonBusyIndicator::ButtonBusyIndicator(QPushButton *button, int iconSize, SpinnerColor color)
    : QObject(button), button_(button), iconSize_(iconSize), color_(std::move(color)) {
    timer_.setInterval(spinnerStepMs);
    connect(&timer_, &QTimer::timeout, this, &ButtonBusyIndicator::turn);
}

void ButtonBusyIndicator::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        savedIcon_ = button_->icon();
        button_->setProperty("busyIcon", true);
        step_ = 0;
        turn();
        timer_.start();
    } else {
        timer_.stop();
        // The icon back first: its keeper redraws it when the property
        // clears, should the theme have changed while the spinner showed.
        button_->setIcon(savedIcon_);
        button_->setProperty("busyIcon", false);
    }
}

void ButtonBusyIndicator::turn() {
    step_ = (step_ + 1) % 12;
    // By default the arc takes the colour the button's text has now (disabled while busy).
    const QColor color = color_ ? color_(button_)
                                : button_->palette().color(button_->isEnabled() ? QPalette::Normal : QPalette::Disabled,
                                                           QPalette::ButtonText);
    button_->setIcon(spinnerIcon(step_, color, iconSize_));
    button_->setIconSize(QSize(iconSize_, iconSize_));
}

} // namespace tovran
