/*
 * Provides a frameless popup that stacks items, plain widgets and dividers in one column, and the
 * base class for its items. A click on an item emits chosen() with the item's number and then
 * closes the menu, which deletes it. Fill the menu before popupAt(), which sizes it from its
 * contents, keeps it on the screen and gives it the focus.
 */
#include "features/console/widgets/shell_popup_menu.h"

#include "shared/theme/app_theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace tovran {

namespace {

class PopupDivider : public QWidget {
public:
    // The line falls on row 4 of 9, with four empty rows on either side.
    PopupDivider() { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), AppUiTheme::of(this).border);
    }
};

} // namespace

ShellPopupMenu::ShellPopupMenu(int minimumWidth, int maximumWidth, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    column_ = new QVBoxLayout(this);
    // The 1 px at the sides keeps items from painting over the menu's border.
    column_->setContentsMargins(1, 6, 1, 6);
    column_->setSpacing(0);
}

void ShellPopupMenu::addItem(QAbstractButton *item, int value) {
    items_.append(item);
    column_->addWidget(item);
    connect(item, &QAbstractButton::clicked, this, [this, value] {
        // Emitted before closing, so receivers run while the menu still exists.
        emit chosen(value);
        close();
    });
}

void ShellPopupMenu::addWidget(QWidget *widget) { column_->addWidget(widget); }

void ShellPopupMenu::addDivider() { column_->addWidget(new PopupDivider); }

void ShellPopupMenu::popupAt(const QPoint &globalTopLeft, const QWidget *anchor) {
    adjustSize();
    QPoint at = globalTopLeft;
    const QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // The inner qMax keeps the upper bound from falling below the lower one when the menu is
        // wider than the screen; it then starts at the left edge. The height is treated alike.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width() + 1)));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - height() + 1)));
    }
    move(at);
    show();
    setFocus(Qt::PopupFocusReason);
}

void ShellPopupMenu::paintEvent(QPaintEvent *) {
    const AppThemeData &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.scheme.surface);
    painter.setPen(QPen(theme.scheme.outline, 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void ShellPopupMenu::keyPressEvent(QKeyEvent *event) {
    // Gives -1 when no item has the focus. Down then goes to item 0, while Up goes to the last
    // item, as it does from item 0.
    const int at = items_.indexOf(qobject_cast<QAbstractButton *>(focusWidget()));
    switch (event->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Down:
        if (!items_.isEmpty()) items_[(at + 1) % items_.size()]->setFocus(Qt::TabFocusReason);
        return;
    case Qt::Key_Up:
        if (!items_.isEmpty()) items_[(at <= 0 ? items_.size() : at) - 1]->setFocus(Qt::BacktabFocusReason);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (at >= 0) items_[at]->click();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

ShellPopupItem::ShellPopupItem(int height, QWidget *parent) : QAbstractButton(parent) {
    setFixedHeight(height);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ShellPopupItem::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellPopupItem::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShellPopupItem::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered_ || hasFocus()) {
        QColor highlight = AppUiTheme::of(this).text;
        // Hover takes the lighter wash even when the item also has the focus.
        highlight.setAlphaF(hovered_ ? 0.06f : 0.09f);
        painter.fillRect(rect(), highlight);
    }
    paintContent(painter);
}

} // namespace tovran
