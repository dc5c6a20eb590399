/*
 * Controls one top-level window through Qt and keeps the program-wide main window and control
 * factory. The window is reached through a guarded pointer, so once it is gone a step throws,
 * which the awaiting caller sees as an exception. Frame flags meet in one place that skips
 * unchanged values, while the fixed-size state lives in a property on the window and is shared by
 * its controls. Close prevention and listeners belong to a single control object and need
 * ensureInitialized() first, since both work through its event filter.
 */
#include "shared/platform/windows/window_control.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <stdexcept>

namespace tovran {

namespace {
WindowControl::Factory &mainFactory() {
    static WindowControl::Factory factory;
    return factory;
}
QPointer<QWidget> &mainWindowPointer() {
    static QPointer<QWidget> window;
    return window;
}
// The minimum size a window had before it was fixed in place, kept on the
// window itself: each control object is short-lived, the window is not.
const char *const resizableMinimumProperty = "tovranResizableMinimumSize";

Qt::WindowFlags withFlag(Qt::WindowFlags flags, Qt::WindowType flag, bool on) {
    return on ? flags | flag : flags & ~Qt::WindowFlags(flag);
}
} // namespace

// Awaits each setting before the next, so one that throws leaves the earlier ones applied and the
// later ones untouched. windowButtonVisible counts only together with a title bar style.
QCoro::Task<void> WindowControl::setFrame(WindowFrame frame) {
    if (frame.resizable) co_await setResizable(*frame.resizable);
    if (frame.maximizable) co_await setMaximizable(*frame.maximizable);
    if (frame.minimizable) co_await setMinimizable(*frame.minimizable);
    if (frame.titleBarStyle) co_await setTitleBarStyle(*frame.titleBarStyle, frame.windowButtonVisible);
}

std::shared_ptr<WindowControl> WindowControl::forMainWindow() {
    if (mainFactory()) return mainFactory()();
    // Without a factory each call makes a new control. Listeners and close prevention are not
    // shared between controls, so a caller that relies on them must keep the returned object
    // alive.
    return std::make_shared<QtWindowControl>(mainWindowPointer());
}

void WindowControl::setMainWindowFactory(Factory factory) { mainFactory() = std::move(factory); }
void WindowControl::setMainWindow(QWidget *window) { mainWindowPointer() = window; }
QWidget *WindowControl::mainWindow() { return mainWindowPointer(); }

QtWindowControl::QtWindowControl(QWidget *window) : window_(window) {}

QtWindowControl::~QtWindowControl() {
    if (window_) window_->removeEventFilter(this);
}

QWidget *QtWindowControl::requireWindow() const {
    if (!window_) throw std::runtime_error("The window is no longer available.");
    return window_;
}

void QtWindowControl::setFlag(Qt::WindowType flag, bool on) {
    applyFlags(withFlag(requireWindow()->windowFlags(), flag, on));
}

void QtWindowControl::applyFlags(Qt::WindowFlags flags) {
    QWidget *window = requireWindow();
    if (window->windowFlags() == flags) return;
    if (window->isVisible() && window->windowHandle()) {
        // A shown window takes its new flags in place. QWidget::setWindowFlags
        // would re-create the native window, hiding it and showing it again,
        // and a window manager can lose a window unmapped and mapped in a burst.
        window->overrideWindowFlags(flags);
        window->windowHandle()->setFlags(flags);
        return;
    }
    window->setWindowFlags(flags);
}

// A valid property marks the window as fixed. Example: an 800x600 window with minimum 520x340 is
// fixed by storing 520x340 and setting both limits to 800x600. A second call keeps the stored
// 520x340; reading the minimum again would store 800x600, and the window could not shrink below
// that after its release.
void QtWindowControl::applyResizable(bool enabled) {
    QWidget *window = requireWindow();
    const QVariant kept = window->property(resizableMinimumProperty);
    if (enabled) {
        if (!kept.isValid()) return;
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->setMinimumSize(kept.toSize());
        window->setProperty(resizableMinimumProperty, QVariant());
        return;
    }
    if (!kept.isValid()) window->setProperty(resizableMinimumProperty, window->minimumSize());
    // Pinning a maximised window would freeze it at its maximised size, so only the property is
    // set.
    if (!window->isMaximized()) window->setFixedSize(window->size());
}

QCoro::Task<void> QtWindowControl::ensureInitialized() {
    requireWindow()->installEventFilter(this);
    co_return;
}

QCoro::Task<void> QtWindowControl::maximize() {
    QWidget *window = requireWindow();
    // The state is set first, so a hidden window stays hidden yet remembers it; show() later
    // brings it up maximised.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    if (window->isVisible()) window->showMaximized();
    co_return;
}

QCoro::Task<void> QtWindowControl::minimize() {
    requireWindow()->showMinimized();
    co_return;
}

QCoro::Task<bool> QtWindowControl::isMaximized() { co_return requireWindow()->isMaximized(); }

QCoro::Task<void> QtWindowControl::setResizable(bool enabled) {
    applyResizable(enabled);
    co_return;
}

QCoro::Task<void> QtWindowControl::setMaximizable(bool enabled) {
    setFlag(Qt::WindowMaximizeButtonHint, enabled);
    co_return;
}

QCoro::Task<void> QtWindowControl::setMinimizable(bool enabled) {
    setFlag(Qt::WindowMinimizeButtonHint, enabled);
    co_return;
}

QCoro::Task<void> QtWindowControl::setClosable(bool enabled) {
    setFlag(Qt::WindowCloseButtonHint, enabled);
    co_return;
}

QCoro::Task<void> QtWindowControl::setPreventClose(bool enabled) {
    requireWindow();
    preventClose_ = enabled;
    co_return;
}

QCoro::Task<void> QtWindowControl::setTitle(QString title) {
    requireWindow()->setWindowTitle(title);
    co_return;
}

QCoro::Task<void> QtWindowControl::setTitleBarStyle(TitleBarStyle style, bool windowButtonVisible) {
    WindowFrame frame;
    frame.titleBarStyle = style;
    frame.windowButtonVisible = windowButtonVisible;
    // Runs the setFrame below, which sets the frameless and close button flags in one change and
    // does not call back here.
    co_await setFrame(frame);
}

QCoro::Task<void> QtWindowControl::setFrame(WindowFrame frame) {
    QWidget *window = requireWindow();
    if (frame.resizable) applyResizable(*frame.resizable);
    Qt::WindowFlags flags = window->windowFlags();
    if (frame.maximizable) flags = withFlag(flags, Qt::WindowMaximizeButtonHint, *frame.maximizable);
    if (frame.minimizable) flags = withFlag(flags, Qt::WindowMinimizeButtonHint, *frame.minimizable);
    if (frame.titleBarStyle) {
        flags = withFlag(flags, Qt::FramelessWindowHint, *frame.titleBarStyle == TitleBarStyle::hidden);
        flags = withFlag(flags, Qt::WindowCloseButtonHint, frame.windowButtonVisible);
    }
    applyFlags(flags);
    co_return;
}

QCoro::Task<void> QtWindowControl::setSize(QSize size) {
    requireWindow()->resize(size);
    co_return;
}

QCoro::Task<void> QtWindowControl::setMinimumSize(QSize size) {
    QWidget *window = requireWindow();
    // A window fixed in place takes its new minimum when it may be resized again.
    if (window->property(resizableMinimumProperty).isValid()) {
        window->setProperty(resizableMinimumProperty, size);
    } else {
        window->setMinimumSize(size);
    }
    co_return;
}

QCoro::Task<void> QtWindowControl::setPosition(QPoint topLeft) {
    requireWindow()->move(topLeft);
    co_return;
}

QCoro::Task<void> QtWindowControl::center() {
    QWidget *window = requireWindow();
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Centres the frame with its title bar, because move() places the frame's corner. Example:
        // an 800x600 frame on an available area of 1920x1040 at 0,0 gets the centre 959,519 and
        // lands at 560,220.
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    co_return;
}

QCoro::Task<void> QtWindowControl::show() {
    QWidget *window = requireWindow();
    if (window->isMaximized()) {
        window->showMaximized();
    } else {
        window->show();
    }
    co_return;
}

QCoro::Task<void> QtWindowControl::focus() {
    QWidget *window = requireWindow();
    window->raise();
    window->activateWindow();
    co_return;
}

QCoro::Task<void> QtWindowControl::destroy() {
    QWidget *window = requireWindow();
    // Both flags are set before close(), which delivers the close event at once. destroying_ stays
    // set, so turning prevention on afterwards no longer holds a close back.
    destroying_ = true;
    preventClose_ = false;
    window->close();
    co_return;
}

void QtWindowControl::addListener(WindowListener *listener) {
    if (!listeners_.contains(listener)) listeners_.append(listener);
}

void QtWindowControl::removeListener(WindowListener *listener) { listeners_.removeAll(listener); }

bool QtWindowControl::eventFilter(QObject *watched, QEvent *event) {
    if (watched != window_) return false;
    if (event->type() == QEvent::Close && preventClose_ && !destroying_) {
        // Ignoring the event refuses the close, and returning true keeps it from the window
        // itself, so what follows is left to the listeners.
        event->ignore();
        // Iterates over a copy, because a listener may remove itself while it is being told.
        for (WindowListener *listener : QList<WindowListener *>(listeners_)) listener->onWindowClose();
        return true;
    }
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        const bool wasMaximized = change->oldState().testFlag(Qt::WindowMaximized);
        const bool isMaximizedNow = window_->windowState().testFlag(Qt::WindowMaximized);
        const bool minimizedNow = window_->windowState().testFlag(Qt::WindowMinimized);
        // Going from maximised to normal tells the listeners; going from maximised to minimised
        // does not, as the window has not been restored.
        if (wasMaximized && !isMaximizedNow && !minimizedNow) {
            for (WindowListener *listener : QList<WindowListener *>(listeners_)) listener->onWindowUnmaximize();
        }
    }
    return false;
}

} // namespace tovran
