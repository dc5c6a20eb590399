/*
 * Breaks items into lines in one routine, arrange, which either only measures or also places them.
 * heightForWidth measures and setGeometry places, so the height given for a width follows the same
 * line breaks. Items still held are deleted with the layout.
 */
#include "shared/widgets/flow_layout.h"

#include <QPair>
#include <QWidget>

namespace tovran {

FlowLayout::FlowLayout(QWidget *parent, int horizontalGap, int verticalGap)
    : QLayout(parent), horizontalGap_(horizontalGap), verticalGap_(verticalGap) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    for (const QLayoutItem *item : items_) width += item->sizeHint().width() + horizontalGap_;
    // The gap after the last item is taken off: widths 50 and 30 with gaps of 8 sum to 96 and give
    // 88.
    return QSize(qMax(0, width - horizontalGap_), heightForWidth(qMax(1, width)));
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool toRight = alignment() & Qt::AlignRight;
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    // The items of the line being filled, placed once it is full when the
    // lines keep to the right.
    QList<QPair<QLayoutItem *, QRect>> line;
    const auto placeLine = [&] {
        // QRect::right() is x + width - 1: in an area 100 wide from 0, a line whose last item has
        // right() 79 shifts by 20.
        const int shift = toRight && !line.isEmpty() ? area.right() + 1 - line.last().second.right() - 1 : 0;
        for (const auto &[item, place] : std::as_const(line)) item->setGeometry(place.translated(shift, 0));
        line.clear();
    };
    for (QLayoutItem *item : items_) {
        if (item->widget() && item->widget()->isHidden()) continue;
        QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // The first item of a line never wraps, so no empty line arises. With a gap of 8 and width
        // 100, two items of 46 just fit: 54 + 46 is not above 100.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            if (apply) placeLine();
            x = area.x();
            y += lineHeight + verticalGap_;
            lineHeight = 0;
        }
        if (apply) line.append({item, QRect(QPoint(x, y), size)});
        x += size.width() + horizontalGap_;
        lineHeight = qMax(lineHeight, size.height());
    }
    if (apply) placeLine();
    const QMargins margins = contentsMargins();
    // y began below the top margin, so only the bottom one is still to be added.
    return y + lineHeight - rect.y() + margins.bottom();
}

} // namespace tovran
