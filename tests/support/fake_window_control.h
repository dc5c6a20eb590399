/*
 * Implements WindowControl over plain public fields, so a test can set a starting state, hand the
 * object to code written against the interface, and read the outcome back from the same fields.
 * The defaults describe an ordinary open window: neither maximized nor minimized, free to be
 * resized, with its title bar showing.
 */
#pragma once

#include "shared/platform/windows/window_control.h"

#include <QStringList>

namespace tovran::test {

// Records every window step as text ("maximize", "setResizable(false)", ...)
// and fails the step named in failAt (once, or always when failAlways).
class FakeWindowControl : public WindowControl {
public:
    QCoro::Task<void> ensureInitialized() override;
    QCoro::Task<void> maximize() override;
    QCoro::Task<void> minimize() override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<void> setResizable(bool enabled) override;
    QCoro::Task<void> setMaximizable(bool enabled) override;
    QCoro::Task<void> setMinimizable(bool enabled) override;
    QCoro::Task<void> setClosable(bool enabled) override;
    QCoro::Task<void> setPreventClose(bool enabled) override;
    QCoro::Task<void> setTitle(QString title) override;
    QCoro::Task<void> setTitleBarStyle(TitleBarStyle style, bool windowButtonVisible) override;
    QCoro::Task<void> setSize(QSize size) override;
    QCoro::Task<void> setMinimumSize(QSize size) override;
    QCoro::Task<void> setPosition(QPoint topLeft) override;
    QCoro::Task<void> center() override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> focus() override;
    QCoro::Task<void> destroy() override;
    // Nothing checks for duplicates here: a listener added twice stands in the list twice.
    void addListener(WindowListener *listener) override { listeners.append(listener); }
    // Drops every entry for the pointer, so one removal undoes repeated adds; an unknown listener
    // is ignored.
    void removeListener(WindowListener *listener) override { listeners.removeAll(listener); }

    void step(const QString &call);
    void clickClose();
    void restoreFromMaximized();

    QStringList calls;
    QString failAt;
    bool failAlways = false;
    // Borrowed pointers: a listener must be removed before it is destroyed, or its entry dangles.
    QList<WindowListener *> listeners;

    bool maximized = false;
    bool minimized = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool preventClose = false;
    bool titleBarHidden = false;
    bool destroyed = false;
    QString title;
};

} // namespace tovran::test
