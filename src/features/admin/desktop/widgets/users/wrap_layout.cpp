/*
 * Places items in rows and breaks to a new row when the next item does not fit. One routine,
 * arrange, does both the measuring and the placing, so the height reported for a width matches the
 * rows that setGeometry produces. The layout owns its items and deletes them at the end.
 */
#include "features/admin/desktop/widgets/users/wrap_layout.h"

#include <QWidget>

namespace tovran {

WrapLayout::WrapLayout(int spacing, QWidget *parent) : QLayout(parent), gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem *item) { items_.append(item); }

// value() gives null past the end, which is how Qt's layout iteration learns to stop.
QLayoutItem *WrapLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem *WrapLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize WrapLayout::minimumSize() const {
    QSize size;
    // The widest and the tallest item set the minimum, not their sum, since each item can have a
    // row to itself.
    for (const QLayoutItem *item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void WrapLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : items_) {
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize size = item->sizeHint();
        // The first test keeps an over-wide item from leaving an empty row before it.
        // QRect::right() is one less than the true edge, hence the + 1: in an area 100 wide with a
        // gap of 8, two items of 46 share a row, as 54 + 46 = 100.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + gap_;
            lineHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + gap_;
        lineHeight = qMax(lineHeight, size.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace tovran
