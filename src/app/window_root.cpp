/*
 * Turns a window id and its launch arguments into a running window. The top-level widget is made
 * first and registered by id, then the arguments are awaited and decide its content: a smoke test,
 * a detached display, an error notice or the main application. What is built belongs to the window
 * through Qt parenting, so closing the window removes it.
 */
#include "app/window_root.h"

#include "shared/platform/windows/window_control.h"
#include "shared/platform/windows/windows_multi_window_service.h"
#include "features/operations_center/pages/operations_center_secondary_apps.h"
#include "features/operations_center/controllers/operations_center_multi_window_controller.h"
#include "shared/widgets/window_fit.h"

#include <QVBoxLayout>

namespace tovran {

namespace {
// Id "0" becomes the main window, placed and registered as such; another id is attached to the
// registry instead. Either kind deletes itself on close, so callers must not keep a bare pointer
// across a wait.
QWidget *newTopLevel(const QString &windowId) {
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setMinimumSize(520, 340);
    if (windowId == QLatin1String("0")) {
        placeFirstWindow(window, QSize(1280, 800));
        WindowControl::setMainWindow(window);
        // Detached displays only mirror the main window: they close with it
        // rather than linger, unfed, after the application has gone.
        QObject::connect(window, &QObject::destroyed, [] { MultiWindowRegistry::instance().closeFurtherWindows(); });
    } else {
        MultiWindowRegistry::instance().attachWidget(windowId, window);
    }
    return window;
}

// Takes a bare window: it installs the layout, and the content becomes the window's child. The
// title is copied once here, so a later change of the content's title does not reach the window by
// this route.
void fill(QWidget *window, QWidget *content) {
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // A title the window was configured with wins over the application's own.
    if (window->windowTitle().isEmpty()) window->setWindowTitle(content->windowTitle());
    // Further windows carry their own theme (always dark) on their content.
    window->setPalette(content->palette());
}
} // namespace

QCoro::Task<WindowRoot::Kind> WindowRoot::start(QString windowId, TovranAwsApp::Options options) {
    QWidget *window = newTopLevel(windowId);
    // The window deletes itself on close, which can happen while the arguments are being read. The
    // guard then ends the start before the freed widget is used.
    QPointer<QWidget> guard(window);
    OperationsCenterMultiWindowController controller{WindowsMultiWindowService(windowId)};
    const auto arguments = co_await controller.currentLaunchArguments();
    if (!guard) co_return Kind::mainApplication;

    if (arguments && arguments->isSmokeWindow()) {
        // Configured before fill(), so a title set by the configuration is already there and is
        // not replaced by the content's.
        auto configure = controller.configureSmokeWindow();
        co_await std::move(configure);
        const auto id = co_await controller.currentWindowId();
        if (!guard) co_return Kind::smokeTest;
        fill(window, new OperationsCenterSecondarySmokeApp(id.value_or(QStringLiteral("unknown"))));
        co_return Kind::smokeTest;
    }
    if (arguments && arguments->isDetachedWidgetWindow()) {
        // A detached window whose arguments carry no payload has nothing to display, so it takes
        // the size and position of the error notice and is shown at once.
        if (!arguments->payload()) {
            auto *error = new OperationsCenterDetachedWidgetLaunchErrorApp;
            fill(window, error);
            window->resize(error->size());
            window->move(error->pos());
            window->show();
            co_return Kind::detachedWidgetLaunchError;
        }
        OperationsCenterDetachedWidgetApp::Options detached;
        detached.service = WindowsMultiWindowService(windowId);
        fill(window, new OperationsCenterDetachedWidgetApp(*arguments->payload(), detached));
        auto configure = controller.configureDetachedWidgetWindow(*arguments->payload());
        co_await std::move(configure);
        co_return Kind::detachedWidget;
    }

    // The window is the application's parent, so both end together. It is shown before start() so
    // that the splash is visible while the checks run, and because the optional update dialog
    // opens only over a visible window.
    auto *app = new TovranAwsApp(window, std::move(options), window);
    window->show();
    app->start();
    co_return Kind::mainApplication;
}

void WindowRoot::installFurtherWindowFactory(TovranAwsApp::Options options) {
    // The options are copied into the factory because windows are created long after this call.
    // The returned task is not awaited; a QCoro coroutine carries on when its task object is
    // dropped.
    MultiWindowRegistry::instance().setWindowFactory(
        [options](const QString &windowId) { WindowRoot::start(windowId, options); });
}

} // namespace tovran
