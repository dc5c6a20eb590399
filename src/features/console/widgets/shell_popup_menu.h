#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tovran {

// A pop-up list of choices in the theme's surface colour with an outline
// border. It closes on a choice, on Escape and on a click outside, and
// reports only a choice.
class ShellPopupMenu : public QWidget {
    Q_OBJECT
public:
    ShellPopupMenu(int minimumWidth, int maximumWidth, QWidget *parent);

    // Adds a selectable item; choosing it reports `value`.
    void addItem(QAbstractButton *item, int value);
    void addWidget(QWidget *widget);
    void addDivider();

    // Opens with its top-left corner at `globalTopLeft`, kept inside the
    // screen of `anchor`.
    void popupAt(const QPoint &globalTopLeft, const QWidget *anchor);

    QList<QAbstractButton *> items() const { return items_; }

signals:
    void chosen(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *column_;
    QList<QAbstractButton *> items_;
};

// A flat pop-up item that paints its own hover and focus highlight.
class ShellPopupItem : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShellPopupItem(int height, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Draws the item's content over its highlight.
    virtual void paintContent(QPainter &painter) = 0;

private:
    bool hovered_ = false;
};

} // namespace tovran
