/*
 * Keeps a stack of pages in which the last one is on top: push() adds there and pop() takes from
 * there. Pages leave through discard(), which also deletes them, so callers must not keep using
 * one. pagesChanged goes out once the stack has settled.
 */
#include "shared/navigation/navigator.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>

namespace tovran {

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent) {
    // The desktop's "back": Escape, Alt+Left and the mouse's back button.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { pop(); });
    }
}

// The search starts at the parent, so a navigator passed in finds the one around it, not itself.
Navigator *Navigator::of(const QWidget *widget) {
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(w)) return navigator;
    }
    return nullptr;
}

void Navigator::push(QWidget *page) {
    if (!page) return;
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    emit pagesChanged();
}

void Navigator::replace(QWidget *page) {
    if (!page) return;
    QWidget *old = currentWidget();
    // The old page moves up one: with A and B, C goes in at 1, B moves to 2, and discarding B
    // leaves A and C.
    const int index = old ? indexOf(old) : count();
    insertWidget(index, page);
    setCurrentWidget(page);
    if (old) discard(old);
    page->setFocus();
    emit pagesChanged();
}

bool Navigator::pop() {
    // The first page stays; false lets mousePressEvent() pass the button on.
    if (count() <= 1) return false;
    QWidget *old = widget(count() - 1);
    setCurrentIndex(count() - 2);
    discard(old);
    emit pagesChanged();
    return true;
}

void Navigator::popToFirst() {
    if (count() <= 1) return;
    setCurrentIndex(0);
    while (count() > 1) discard(widget(count() - 1));
    emit pagesChanged();
}

void Navigator::setRoot(QWidget *page) {
    if (!page) return;
    insertWidget(0, page);
    setCurrentWidget(page);
    while (count() > 1) discard(widget(count() - 1));
    emit pagesChanged();
}

void Navigator::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::BackButton && pop()) {
        event->accept();
        return;
    }
    QStackedWidget::mousePressEvent(event);
}

void Navigator::discard(QWidget *page) {
    removeWidget(page);
    page->hide();
    page->setParent(nullptr);
    // Deletion waits for the event loop, as the page's own handler may have asked to leave.
    page->deleteLater();
}

} // namespace tovran
