#include "support/widget_reach.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace tovran::test {

namespace {

bool isScrollAreaViewport(const QWidget *widget) {
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// Whether the user can bring every part of the area's content into view. A
// row with both bars off scrolls sideways by its own means (the wheel,
// chevrons, focus); otherwise a bar that is off scrolls nothing.
bool scrollsOver(const QAbstractScrollArea *area, const QWidget *content) {
    const QSize view = area->viewport()->size();
    const bool ownMeans = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                          area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    const auto covers = [ownMeans](const QScrollBar *bar, Qt::ScrollBarPolicy policy, int length, int room) {
        if (length <= room + 1) return true;
        return (ownMeans || policy != Qt::ScrollBarAlwaysOff) && bar->maximum() - bar->minimum() >= length - room - 1;
    };
    return covers(area->horizontalScrollBar(), area->horizontalScrollBarPolicy(), content->width(), view.width()) &&
           covers(area->verticalScrollBar(), area->verticalScrollBarPolicy(), content->height(), view.height());
}

// Why `widget` cannot be seen whole however the user scrolls: an ancestor
// below `top` that cuts it off, or a scroll area whose bars do not reach all
// of its content. Empty when it can be.
QString whyOutOfReach(QWidget *widget, QWidget *top) {
    QRect rect = widget->rect();
    QWidget *child = widget;
    while (child != top && child->parentWidget()) {
        QWidget *parent = child->parentWidget();
        if (isScrollAreaViewport(parent)) {
            // Scrolling brings the content into view where the bars reach it;
            // above the area, what counts is the area itself.
            auto *area = static_cast<QAbstractScrollArea *>(parent->parentWidget());
            if (qobject_cast<QScrollArea *>(area) && !scrollsOver(area, child))
                return QStringLiteral("%1 cannot be scrolled to in %2").arg(describeWidget(widget), describeWidget(area));
            child = area;
            rect = area->rect();
            continue;
        }
        rect.translate(child->pos());
        if (!parent->rect().adjusted(-1, -1, 1, 1).contains(rect))
            return QStringLiteral("%1 is cut off by %2 (%3,%4 %5x%6 in %7x%8)")
                .arg(describeWidget(widget), describeWidget(parent))
                .arg(rect.x())
                .arg(rect.y())
                .arg(rect.width())
                .arg(rect.height())
                .arg(parent->width())
                .arg(parent->height());
        child = parent;
    }
    return QString();
}

// The least size a layout gives the widget, as Qt's layouts work it out.
QSize leastSize(const QWidget *widget) {
    const QSizePolicy policy = widget->sizePolicy();
    const auto least = [](QSizePolicy::Policy kind, int hint, int minimumHint, int minimum) {
        if (minimum > 0) return minimum;
        if (kind == QSizePolicy::Ignored) return 0;
        return (kind & QSizePolicy::ShrinkFlag) ? minimumHint : qMax(hint, minimumHint);
    };
    const QSize hint = widget->sizeHint(), minimumHint = widget->minimumSizeHint(), minimum = widget->minimumSize();
    QSize size(least(policy.horizontalPolicy(), hint.width(), minimumHint.width(), minimum.width()),
               least(policy.verticalPolicy(), hint.height(), minimumHint.height(), minimum.height()));
    // Text that wraps needs the height of its lines at the width it has;
    // a box of such texts, the least its layout gives them at that width.
    if (widget->hasHeightForWidth() && policy.verticalPolicy() != QSizePolicy::Ignored && minimum.height() <= 0) {
        const QLayout *layout = widget->layout();
        size.setHeight(qMax(0, layout ? layout->minimumHeightForWidth(widget->width())
                                       : widget->heightForWidth(widget->width())));
    }
    return size.boundedTo(widget->maximumSize());
}

} // namespace

QString describeWidget(const QWidget *widget) {
    QString text = widget->accessibleName();
    if (text.isEmpty()) text = widget->objectName();
    QString where;
    for (const QWidget *up = widget->parentWidget(); up && where.isEmpty(); up = up->parentWidget())
        where = up->objectName();
    return QStringLiteral("%1 '%2' in '%3'")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text.left(40), where);
}

QStringList widgetsOutOfReach(QWidget *root, QWidget *top) {
    QStringList found;
    QList<QWidget *> reported;
    const auto underReported = [&reported](const QWidget *widget) {
        return std::any_of(reported.begin(), reported.end(), [widget](QWidget *at) { return at->isAncestorOf(widget); });
    };
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || qobject_cast<QScrollBar *>(widget)) continue;
        // One line for a part that is out of reach, not one for each of its children.
        if (underReported(widget)) continue;
        if (isScrollAreaViewport(widget) || widget->objectName().startsWith(QLatin1String("qt_"))) continue;
        QString why = whyOutOfReach(widget, top);
        const QSize least = leastSize(widget);
        if (why.isEmpty() && (widget->width() < least.width() - 1 || widget->height() < least.height() - 1))
            why = QStringLiteral("%1 is squeezed to %2x%3 below %4x%5")
                      .arg(describeWidget(widget))
                      .arg(widget->width())
                      .arg(widget->height())
                      .arg(least.width())
                      .arg(least.height());
        if (why.isEmpty()) continue;
        reported << widget;
        if (!found.contains(why)) found << why;
    }
    return found;
}

} // namespace tovran::test
