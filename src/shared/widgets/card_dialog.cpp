#include "shared/widgets/card_dialog.h"

#include <QScreen>
#include <QVBoxLayout>

namespace tovran {

namespace {
// A sheet leaves this much of its window showing at either side and above it.
constexpr int sheetInset = 12;
} // namespace

CardDialog::CardDialog(QWidget *parent) : ConfirmationDialog(parent) {
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    card_ = new QWidget(this);
    outer_->addWidget(card_);
    // The shadow's room around the card, known before a subclass sizes the window.
    applyChrome();
}

void CardDialog::setVisible(bool visible) {
    // Placed with the room it will have once it opens.
    if (visible && !isVisible()) {
        applyChrome();
        if (sheetSize_.isValid()) placeAsSheet(sheetSize_);
        else if (!testAttribute(Qt::WA_Moved)) centreOnWindow();
    }
    ValueDialog::setVisible(visible);
}

void CardDialog::centreOnWindow() {
    // Qt would centre it on its parent, which for a page's question is the
    // page beside the sidebar; the application's dialogs sit mid-window.
    const QWidget *owner = parentWidget();
    if (!owner) return;
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    const QWidget *window = owner->window();
    move(window->mapToGlobal(window->rect().center()) - QPoint(width() / 2, height() / 2));
}

void CardDialog::placeAsSheet(QSize size) {
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = window ? window->geometry()
                              : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800));
    const int margin = shadowMargin();
    const int width = qMax(1, qMin(size.width(), area.width() - 2 * sheetInset)) + 2 * margin;
    const int height = qMax(1, qMin(size.height(), area.height() - sheetInset)) + 2 * margin;
    resize(width, height);
    // The card's foot on the window's bottom edge; its shadow may fall beyond.
    move(area.center().x() - width / 2, area.bottom() + 1 - height + margin);
}

} // namespace tovran
