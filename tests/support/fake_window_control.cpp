/*
 * Stands in for the real window: operations are written to a list of call texts, and some also set
 * flags that tests can read. Each coroutine goes through step() first, which records the call and
 * may throw in its place. clickClose() and restoreFromMaximized() play the user instead, so they
 * add nothing to the list and may notify the listeners.
 */
#include "support/fake_window_control.h"

#include <stdexcept>

namespace tovran::test {

// The text must equal failAt in full, arguments included: "setSize(800x600)" fails that size and
// no other. The failing call is still recorded, because it is added before the check.
void FakeWindowControl::step(const QString &call) {
    calls << call;
    if (!failAt.isEmpty() && call == failAt) {
        // Clearing failAt makes the failure happen once, so a retry of the same call succeeds
        // unless failAlways is set.
        if (!failAlways) failAt.clear();
        throw std::runtime_error(("window step failed: " + call).toStdString());
    }
}

QCoro::Task<void> FakeWindowControl::ensureInitialized() {
    step(QStringLiteral("initialize"));
    co_return;
}
QCoro::Task<void> FakeWindowControl::maximize() {
    // step() comes before the flags change, so a maximize that fails leaves the window state as it
    // was.
    step(QStringLiteral("maximize"));
    maximized = true;
    minimized = false;
    co_return;
}
QCoro::Task<void> FakeWindowControl::minimize() {
    step(QStringLiteral("minimize"));
    // maximized is left alone, so a window can be both at once, and a later maximize() clears
    // minimized.
    minimized = true;
    co_return;
}
QCoro::Task<bool> FakeWindowControl::isMaximized() {
    step(QStringLiteral("isMaximized"));
    co_return maximized;
}
QCoro::Task<void> FakeWindowControl::setResizable(bool enabled) {
    step(QStringLiteral("setResizable(%1)").arg(enabled ? "true" : "false"));
    resizable = enabled;
    co_return;
}
QCoro::Task<void> FakeWindowControl::setMaximizable(bool enabled) {
    step(QStringLiteral("setMaximizable(%1)").arg(enabled ? "true" : "false"));
    maximizable = enabled;
    co_return;
}
QCoro::Task<void> FakeWindowControl::setMinimizable(bool enabled) {
    step(QStringLiteral("setMinimizable(%1)").arg(enabled ? "true" : "false"));
    minimizable = enabled;
    co_return;
}
QCoro::Task<void> FakeWindowControl::setClosable(bool enabled) {
    step(QStringLiteral("setClosable(%1)").arg(enabled ? "true" : "false"));
    co_return;
}
QCoro::Task<void> FakeWindowControl::setPreventClose(bool enabled) {
    step(QStringLiteral("setPreventClose(%1)").arg(enabled ? "true" : "false"));
    preventClose = enabled;
    co_return;
}
QCoro::Task<void> FakeWindowControl::setTitle(QString newTitle) {
    step(QStringLiteral("setTitle(%1)").arg(newTitle));
    title = newTitle;
    co_return;
}
QCoro::Task<void> FakeWindowControl::setTitleBarStyle(TitleBarStyle style, bool windowButtonVisible) {
    step(QStringLiteral("setTitleBarStyle(%1,%2)")
             .arg(style == TitleBarStyle::hidden ? "hidden" : "normal", windowButtonVisible ? "true" : "false"));
    titleBarHidden = style == TitleBarStyle::hidden;
    co_return;
}
QCoro::Task<void> FakeWindowControl::setSize(QSize size) {
    step(QStringLiteral("setSize(%1x%2)").arg(size.width()).arg(size.height()));
    co_return;
}
QCoro::Task<void> FakeWindowControl::setMinimumSize(QSize size) {
    step(QStringLiteral("setMinimumSize(%1x%2)").arg(size.width()).arg(size.height()));
    co_return;
}
QCoro::Task<void> FakeWindowControl::setPosition(QPoint topLeft) {
    step(QStringLiteral("setPosition(%1,%2)").arg(topLeft.x()).arg(topLeft.y()));
    co_return;
}
QCoro::Task<void> FakeWindowControl::center() {
    step(QStringLiteral("center"));
    co_return;
}
QCoro::Task<void> FakeWindowControl::show() {
    step(QStringLiteral("show"));
    co_return;
}
QCoro::Task<void> FakeWindowControl::focus() {
    step(QStringLiteral("focus"));
    co_return;
}
QCoro::Task<void> FakeWindowControl::destroy() {
    step(QStringLiteral("destroy"));
    destroyed = true;
    co_return;
}

void FakeWindowControl::clickClose() {
    // An unprevented close ends the window at once, without telling the listeners. With
    // preventClose set the window stays, and what follows is up to them.
    if (!preventClose) {
        destroyed = true;
        return;
    }
    // Loops over a copy, so a listener may remove itself from the list while being called.
    for (WindowListener *listener : QList<WindowListener *>(listeners)) listener->onWindowClose();
}

void FakeWindowControl::restoreFromMaximized() {
    // Cleared before the listeners are told, so one that asks isMaximized() in its handler gets
    // false.
    maximized = false;
    for (WindowListener *listener : QList<WindowListener *>(listeners)) listener->onWindowUnmaximize();
}

} // namespace tovran::test
