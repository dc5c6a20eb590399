/*
 * Keeps an in-process registry of the windows opened beside the main one, and of the handlers that
 * let windows call each other by channel name. A window is registered under a numeric string id
 * before the factory is given that id; its widget is attached to the same id, and the per-window
 * service looks up argument, widget and kept geometry by it. The registry is a singleton shared by
 * the services, so reset() affects them together. A call on a channel passes through the event
 * loop before it reaches the handler.
 */
#include "shared/platform/windows/windows_multi_window_service.h"

#include "shared/platform/windows/window_control.h"
#include "core/json/json.h"
#include "core/platform/windows/windows_display_info.h"

#include <QCoroTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tovran {

namespace {
// Window coordinates are whole pixels; a value beyond them gives none rather
// than an undefined conversion.
std::optional<int> pixels(double value) {
    // Rounding comes before truncation, so 799.6 gives 800 and not 799. The limit holds for both
    // signs, since a position may be negative.
    const auto whole = truncatedInteger(std::round(value));
    if (!whole || std::abs(*whole) > qint64(WindowsDisplayInfo::largestExtent)) return std::nullopt;
    return int(*whole);
}
} // namespace

const QString WindowsMultiWindowService::dataChannel = QStringLiteral("tovran_operations_center_data");

MultiWindowRegistry &MultiWindowRegistry::instance() {
    static MultiWindowRegistry registry;
    return registry;
}

QString MultiWindowRegistry::registerWindow(const QString &argument) {
    const QString id = QString::number(nextId_++);
    windows_.insert(id, Entry{argument, nullptr, QByteArray()});
    return id;
}

void MultiWindowRegistry::attachWidget(const QString &windowId, QWidget *window) {
    windows_[windowId].widget = window;
}

QWidget *MultiWindowRegistry::widget(const QString &windowId) const {
    // Id "0" stands for the main window, which is looked up from WindowControl instead of the map.
    if (windowId == QLatin1String("0")) return WindowControl::mainWindow();
    return windows_.value(windowId).widget;
}

QString MultiWindowRegistry::argument(const QString &windowId) const { return windows_.value(windowId).argument; }

QString MultiWindowRegistry::createWindow(const QString &argument, const QByteArray &geometry) {
    const QString id = registerWindow(argument);
    // Stored before the factory runs, because a factory that configures the window at once already
    // needs it.
    windows_[id].keptGeometry = geometry;
    if (factory_) factory_(id);
    return id;
}

QByteArray MultiWindowRegistry::keptGeometry(const QString &windowId) const {
    return windows_.value(windowId).keptGeometry;
}

void MultiWindowRegistry::closeFurtherWindows() {
    // Closing a window can run code that changes the map or deletes another window, so the widgets
    // are gathered first in guarded pointers and checked again before each close.
    QList<QPointer<QWidget>> open;
    for (const auto &entry : std::as_const(windows_)) {
        if (entry.widget) open << entry.widget;
    }
    for (const auto &window : open) {
        if (window) window->close();
    }
}

QList<FurtherWindow> MultiWindowRegistry::openFurtherWindows() const {
    QList<int> ids;
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it) {
        if (it->widget) ids << it.key().toInt();
    }
    // Sorted as numbers, since as strings "10" would come before "2". Ids count up, so this is the
    // order in which the windows were registered.
    std::sort(ids.begin(), ids.end());
    QList<FurtherWindow> open;
    for (int id : std::as_const(ids)) {
        const Entry entry = windows_.value(QString::number(id));
        open << FurtherWindow{entry.argument, entry.widget->saveGeometry()};
    }
    return open;
}

QStringList MultiWindowRegistry::openFurtherWindowArguments() const {
    QStringList arguments;
    for (const FurtherWindow &window : openFurtherWindows()) arguments << window.argument;
    return arguments;
}

void MultiWindowRegistry::setChannelHandler(const QString &channel, std::optional<ChannelHandler> handler) {
    if (handler) {
        // A channel has one handler at most; a new one replaces the old.
        handlers_.insert(channel, std::move(*handler));
    } else {
        handlers_.remove(channel);
    }
}

QCoro::Task<QString> MultiWindowRegistry::invoke(QString channel, QString method, QString arguments) {
    // Let the caller's current work finish first: calls never run re-entrantly.
    // Awaited as a timer, not through its timeout signal: that signal's private
    // tag argument arrives as a null reference in a coroutine's signal slot.
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(0);
    co_await tick;
    // Looked up after the wait, so a handler set or removed meanwhile counts. The copy keeps the
    // handler alive in this coroutine even if its channel is changed while it runs.
    const auto it = handlers_.constFind(channel);
    if (it == handlers_.cend()) throw std::runtime_error("No window handles the channel " + channel.toStdString() + ".");
    const ChannelHandler handler = *it;
    co_return co_await handler(std::move(method), std::move(arguments));
}

void MultiWindowRegistry::reset() {
    // Forgets the windows without closing them. Ids start again at 1, as 0 means the main window.
    windows_.clear();
    handlers_.clear();
    factory_ = nullptr;
    nextId_ = 1;
}

WindowsMultiWindowService::WindowsMultiWindowService(QString windowId) : windowId_(std::move(windowId)) {}

QCoro::Task<void> WindowsMultiWindowService::initialize() { co_return; }

QCoro::Task<std::optional<QString>> WindowsMultiWindowService::createWindow(QString argument) {
    const QString id = MultiWindowRegistry::instance().createWindow(argument).trimmed();
    if (id.isEmpty()) co_return std::nullopt;
    co_return id;
}

QCoro::Task<std::optional<QString>> WindowsMultiWindowService::currentWindowId() {
    const QString id = windowId_.trimmed();
    if (id.isEmpty()) co_return std::nullopt;
    co_return id;
}

QCoro::Task<QString> WindowsMultiWindowService::currentWindowArguments() {
    co_return MultiWindowRegistry::instance().argument(windowId_);
}

QCoro::Task<void> WindowsMultiWindowService::configureSecondaryWindow(QString title, double width, double height,
                                                                      std::optional<double> positionX,
                                                                      std::optional<double> positionY, bool maximize) {
    QPointer<QWidget> window = MultiWindowRegistry::instance().widget(windowId_);
    if (!window) throw std::runtime_error("The window is no longer available.");
    QtWindowControl control(window);
    co_await control.ensureInitialized();
    co_await control.setTitle(title);
    // The minimum is set before the size, so a width or height of 0 is raised to 520 or 340.
    co_await control.setMinimumSize(QSize(520, 340));
    // A size beyond any desktop leaves the window at its smallest.
    co_await control.setSize(QSize(pixels(width).value_or(0), pixels(height).value_or(0)));
    co_await control.setTitleBarStyle(TitleBarStyle::normal, true);
    co_await control.setResizable(true);
    co_await control.setMaximizable(true);
    co_await control.setMinimizable(true);
    co_await control.setClosable(true);
    // A window brought back (after signing in again) stands where its user
    // left it: on its screen, at its normal geometry, maximised only if it was.
    // Qt moves it onto a screen still there when its own has gone.
    const QByteArray kept = MultiWindowRegistry::instance().keptGeometry(windowId_);
    if (!window) throw std::runtime_error("The window is no longer available.");
    // Data that Qt does not accept falls back to the given position. A successful restore brings
    // its own maximised state, so the maximize argument is then not looked at.
    if (kept.isEmpty() || !window->restoreGeometry(kept)) {
        const auto x = positionX ? pixels(*positionX) : std::nullopt;
        const auto y = positionY ? pixels(*positionY) : std::nullopt;
        // One coordinate alone is not used: an x without a y centres the window.
        if (x && y) {
            co_await control.setPosition(QPoint(*x, *y));
        } else {
            co_await control.center();
        }
        if (maximize) co_await control.maximize();
    }
    co_await control.show();
    co_await control.focus();
}

QCoro::Task<QString> WindowsMultiWindowService::invokeOperationsCenterData(QString method, QString arguments) {
    co_return co_await MultiWindowRegistry::instance().invoke(dataChannel, std::move(method), std::move(arguments));
}

// The services share this one channel, so a handler set through a later service replaces the
// earlier one, and an absent handler removes it.
void WindowsMultiWindowService::setOperationsCenterDataHandler(std::optional<ChannelHandler> handler) {
    MultiWindowRegistry::instance().setChannelHandler(dataChannel, std::move(handler));
}

} // namespace tovran
