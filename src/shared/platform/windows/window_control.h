#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tovran {

// Receives the two window events the application reacts to.
class WindowListener {
public:
    virtual ~WindowListener() = default;
    virtual void onWindowClose() = 0;
    virtual void onWindowUnmaximize() = 0;
};

enum class TitleBarStyle { normal, hidden };

// Several frame settings applied as one change; a setting left empty stays.
struct WindowFrame {
    std::optional<bool> resizable;
    std::optional<bool> maximizable;
    std::optional<bool> minimizable;
    std::optional<TitleBarStyle> titleBarStyle;
    bool windowButtonVisible = true;
};

// The platform's control of one top-level window. Every step is
// asynchronous and fails with an exception when the platform refuses it.
class WindowControl {
public:
    virtual ~WindowControl() = default;

    virtual QCoro::Task<void> ensureInitialized() = 0;
    virtual QCoro::Task<void> maximize() = 0;
    virtual QCoro::Task<void> minimize() = 0;
    virtual QCoro::Task<bool> isMaximized() = 0;
    virtual QCoro::Task<void> setResizable(bool enabled) = 0;
    virtual QCoro::Task<void> setMaximizable(bool enabled) = 0;
    virtual QCoro::Task<void> setMinimizable(bool enabled) = 0;
    virtual QCoro::Task<void> setClosable(bool enabled) = 0;
    virtual QCoro::Task<void> setPreventClose(bool enabled) = 0;
    virtual QCoro::Task<void> setTitle(QString title) = 0;
    virtual QCoro::Task<void> setTitleBarStyle(TitleBarStyle style, bool windowButtonVisible) = 0;
    // By default the settings one after the other; a platform that re-creates
    // its window for each of them applies them at once instead.
    virtual QCoro::Task<void> setFrame(WindowFrame frame);
    virtual QCoro::Task<void> setSize(QSize size) = 0;
    virtual QCoro::Task<void> setMinimumSize(QSize size) = 0;
    virtual QCoro::Task<void> setPosition(QPoint topLeft) = 0;
    virtual QCoro::Task<void> center() = 0;
    virtual QCoro::Task<void> show() = 0;
    virtual QCoro::Task<void> focus() = 0;
    virtual QCoro::Task<void> destroy() = 0;
    virtual void addListener(WindowListener *listener) = 0;
    virtual void removeListener(WindowListener *listener) = 0;

    // The control of the program's main window; tests install a fake.
    using Factory = std::function<std::shared_ptr<WindowControl>()>;
    static std::shared_ptr<WindowControl> forMainWindow();
    static void setMainWindowFactory(Factory factory);
    static void setMainWindow(QWidget *window);
    static QWidget *mainWindow();
};

// The Qt window control: a frameless window when the title bar is hidden, a
// close button that becomes an event while closing is prevented, and a
// maximised window that cannot be resized while resizing is off.
class QtWindowControl : public QObject, public WindowControl {
    Q_OBJECT
public:
    explicit QtWindowControl(QWidget *window);
    ~QtWindowControl() override;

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
    QCoro::Task<void> setFrame(WindowFrame frame) override;
    QCoro::Task<void> setSize(QSize size) override;
    QCoro::Task<void> setMinimumSize(QSize size) override;
    QCoro::Task<void> setPosition(QPoint topLeft) override;
    QCoro::Task<void> center() override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> focus() override;
    QCoro::Task<void> destroy() override;
    void addListener(WindowListener *listener) override;
    void removeListener(WindowListener *listener) override;

    bool preventsClose() const { return preventClose_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *requireWindow() const;
    void setFlag(Qt::WindowType flag, bool on);
    void applyFlags(Qt::WindowFlags flags);
    void applyResizable(bool enabled);

    QPointer<QWidget> window_;
    QList<WindowListener *> listeners_;
    bool preventClose_ = false;
    bool destroying_ = false;
};

} // namespace tovran
