#include "shared/widgets/window_fit.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tovran {

namespace {

QRect availableAreaOf(const QWidget *window) {
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins frameOf(const QWidget *window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The frame is the window manager's: known only after it has framed the
// window, which happens after the first show and arrives as moves and
// resizes. The first of them that shows a frame not fitting the free area
// places the window again by it; later moves are the user's own.
class FirstWindowFit : public QObject {
public:
    FirstWindowFit(QWidget *window, QSize preferred) : QObject(window), window_(window), preferred_(preferred) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (placed_ || watched != window_ ||
            (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize))
            return false;
        if (type == QEvent::Show && !shownFor_.isValid()) shownFor_.start();
        if (!shownFor_.isValid()) return false;
        // Long after showing, the window is where the user put it.
        if (shownFor_.elapsed() > 3000) {
            deleteLater();
            return false;
        }
        const QMargins frame = frameOf(window_);
        if (frame.isNull()) return false;
        const QRect available = availableAreaOf(window_);
        if (available.isEmpty() || available.contains(window_->frameGeometry())) return false;
        const WindowPlacement placement = firstWindowPlacement(preferred_, available, frame);
        window_->setMinimumSize(fittedMinimumSize(window_->minimumSize(), available, frame));
        placed_ = true;
        window_->resize(placement.size);
        window_->move(placement.framePosition);
        deleteLater();
        return false;
    }

private:
    QWidget *window_;
    QSize preferred_;
    QElapsedTimer shownFor_;
    bool placed_ = false;
};

} // namespace

WindowPlacement firstWindowPlacement(QSize preferred, const QRect &available, const QMargins &frame) {
    if (available.isEmpty()) return {QPoint(0, 0), preferred};
    const QSize room = available.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    const QSize size = preferred.boundedTo(room);
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(available.center());
    // Never above or left of the free area: the title bar stays reachable.
    outer.moveTopLeft(QPoint(std::max(outer.left(), available.left()), std::max(outer.top(), available.top())));
    return {outer.topLeft(), size};
}

QSize fittedMinimumSize(QSize minimum, const QRect &available, const QMargins &frame) {
    if (available.isEmpty()) return minimum;
    return minimum.boundedTo(available.size().shrunkBy(frame).expandedTo(QSize(1, 1)));
}

void placeFirstWindow(QWidget *window, QSize preferred, QSize minimum) {
    const QRect available = availableAreaOf(window);
    window->setMinimumSize(fittedMinimumSize(minimum, available));
    const WindowPlacement placement = firstWindowPlacement(preferred, available, assumedWindowFrame);
    window->resize(placement.size);
    if (!available.isEmpty()) window->move(placement.framePosition);
    new FirstWindowFit(window, preferred);
}

} // namespace tovran
