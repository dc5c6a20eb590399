/*
 * Wraps one content widget in a horizontal scroll area and lays two small edge widgets at its
 * ends, which show that more is cut off there and scroll towards it. The scroll bar is hidden but
 * still holds the position: presses, the wheel and focus changes move its value, and its signals
 * lead to updateEdges(), which places the edges and shows or hides them. updateRoom() reserves
 * viewport margins for edges that stand beside the row; on a resize it runs first, because the
 * edges are laid out from the viewport's geometry.
 */
#include "shared/widgets/side_scroll_row.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace tovran {

class SideScrollEdge : public QWidget {
public:
    SideScrollEdge(SideScrollRow *row, bool before) : QWidget(row), row_(row), before_(before) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(before ? QStringLiteral("Scroll left") : QStringLiteral("Scroll right"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const AppUiTheme ui = AppUiTheme::of(this);
        const int icon = 18;
        if (row_->edgesBeside()) {
            const QRectF box((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon);
            MaterialIcon::paint(&painter, box,
                                before_ ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), ui.text);
            return;
        }
        QColor solid = ui.panel;
        QColor clear = solid;
        clear.setAlpha(0);
        QLinearGradient fade(before_ ? QPointF(0, 0) : QPointF(width(), 0),
                             before_ ? QPointF(width(), 0) : QPointF(0, 0));
        fade.setColorAt(0, solid);
        // The panel colour stays solid over 55% of the width, 16.5 of 30 pixels, as a ground for
        // the chevron, and thins out from there.
        fade.setColorAt(0.55, solid);
        fade.setColorAt(1, clear);
        painter.fillRect(rect(), fade);
        const QRectF box(before_ ? 0 : width() - icon, (height() - icon) / 2.0, icon, icon);
        MaterialIcon::paint(&painter, box, before_ ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                            ui.text);
    }

    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        QScrollBar *bar = row_->horizontalScrollBar();
        // Two thirds of the visible width, so that a third of the old view stays in sight: 200 of
        // 300 pixels. A very narrow viewport still moves by 40, and setValue() keeps the result
        // within the range.
        const int step = qMax(40, row_->viewport()->width() * 2 / 3);
        bar->setValue(bar->value() + (before_ ? -step : step));
        event->accept();
    }

private:
    SideScrollRow *row_;
    bool before_;
};

SideScrollRow::SideScrollRow(QWidget *content, QWidget *parent) : QScrollArea(parent) {
    setWidget(content);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    content->adjustSize();
    setFixedHeight(content->sizeHint().height());
    before_ = new SideScrollEdge(this, true);
    after_ = new SideScrollEdge(this, false);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &SideScrollRow::updateEdges);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &SideScrollRow::updateEdges);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { keepInView(now); });
    updateEdges();
}

bool SideScrollRow::hasMoreBefore() const { return horizontalScrollBar()->value() > horizontalScrollBar()->minimum(); }

bool SideScrollRow::hasMoreAfter() const { return horizontalScrollBar()->value() < horizontalScrollBar()->maximum(); }

QWidget *SideScrollRow::beforeEdge() const { return before_; }

QWidget *SideScrollRow::afterEdge() const { return after_; }

void SideScrollRow::setEdgesBeside(bool beside) {
    if (beside_ == beside) return;
    beside_ = beside;
    updateRoom();
    before_->update();
    after_->update();
}

void SideScrollRow::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    updateRoom();
    updateEdges();
}

bool SideScrollRow::eventFilter(QObject *watched, QEvent *event) {
    const bool handled = QScrollArea::eventFilter(watched, event);
    // The content can outgrow the row without the row itself being resized. QScrollArea installs
    // this filter on its widget.
    if (watched == widget() && event->type() == QEvent::Resize) updateRoom();
    return handled;
}

// Compares the content with the full row, not with the viewport, which the margins themselves
// narrow. Content of 380 in a row of 400 fits; against a viewport already cut to 340 it would seem
// to overflow, and the margins would stay.
void SideScrollRow::updateRoom() {
    // Room is kept whenever the row overflows, wherever it is scrolled to, so
    // that scrolling never changes what it scrolls.
    const bool overflows = widget() && widget()->width() > width();
    const int room = beside_ && overflows ? edgeWidth : 0;
    if (viewportMargins() != QMargins(room, 0, room, 0)) setViewportMargins(room, 0, room, 0);
}

bool SideScrollRow::viewportEvent(QEvent *event) {
    // Most mice turn only up and down: either direction moves the row, and
    // the page keeps the wheel when the row has nothing hidden.
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = horizontalScrollBar();
        if (bar->maximum() > 0) {
            const int delta = wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
            // A common wheel notch has an angle delta of 120 and moves the row 60 pixels; a
            // positive delta goes back towards the start.
            bar->setValue(bar->value() - delta / 2);
            return true;
        }
    }
    return QScrollArea::viewportEvent(event);
}

void SideScrollRow::updateEdges() {
    const QRect area = viewport()->geometry();
    const int inset = beside_ ? 0 : edgeWidth;
    // Laid over the row, the edges sit inside the viewport: at a width of 400 they start at 0 and
    // 370. Beside it, the viewport spans 30 to 369 and the edges start at the same places, now in
    // the margins.
    before_->setGeometry(area.left() - edgeWidth + inset, area.top(), edgeWidth, area.height());
    after_->setGeometry(area.right() + 1 - inset, area.top(), edgeWidth, area.height());
    before_->setVisible(hasMoreBefore());
    after_->setVisible(hasMoreAfter());
    before_->raise();
    after_->raise();
}

void SideScrollRow::keepInView(QWidget *focused) {
    // The signal covers the whole application and passes null when no widget has the focus, so
    // anything outside this row's content is dropped here.
    if (!focused || !widget() || !widget()->isAncestorOf(focused)) return;
    ensureWidgetVisible(focused, edgeWidth + 4, 0);
}

} // namespace tovran
