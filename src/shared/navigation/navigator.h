#pragma once

#include <QStackedWidget>

namespace tovran {

// The page stack of one window. Pages handed to the navigator become its
// own: a page that leaves the stack is deleted (later, so that a page may
// pop itself from inside one of its own slots).
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);

    // The navigator that `widget` sits in, or null.
    static Navigator *of(const QWidget *widget);

    void push(QWidget *page);
    // Puts `page` in the place of the page on top.
    void replace(QWidget *page);
    // Removes the top page unless it is the first; returns whether it did.
    bool pop();
    void popToFirst();
    // Puts `page` in the place of the first page, closing every page above it.
    void setRoot(QWidget *page);

    int depth() const { return count(); }
    QWidget *top() const { return currentWidget(); }
    bool canPop() const { return count() > 1; }

signals:
    void pagesChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void discard(QWidget *page);
};

} // namespace tovran
