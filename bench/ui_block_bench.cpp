// How long the console's UI thread is held as a user walks through it: a
// timer on the UI thread ticking every few milliseconds records the longest
// stretch between two ticks (in the thread's processor time and on the wall
// clock), while the console, signed in as an administrator against the
// stand-in backend (on a thread of its own, so that serving never counts as
// the window's work), opens every page in turn, changes the analytics ranges
// and then idles on the monitoring map long enough for its live refresh to run.
// Prints, per step, the longest block, how many blocks passed 50 ms and how
// long the page took to its first paint.
// With --why it also names, per step, the event deliveries that held the
// thread longest (receiver class and name, event type, nesting depth).
// Usage: ui_block_bench [--settle SECONDS] [--idle SECONDS] [--refresh SECONDS] [--why] [--fresh-window]
//                       [--only TITLE [--repeat N]]
//   --settle  time given to each page and range change (default 3)
//   --idle    time spent idle on the monitoring map (default 20)
//   --refresh the map's live refresh interval (default 30 when idling at least
//             35 s, else a third of the idle time, so that it runs at least twice)
//   --fresh-window  open the console in a window never shown before
//   --only    after signing in, open only the page of this title ("Users",
//             "Monitoring Map", ...)
//   --repeat  open that page N times, by way of a placeholder page, so that a
//             profile gathers enough samples of the same work
#include "core/platform/freed_memory.h"
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/config/map_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/analytics/pages/heat_temperature_analytics_page.h"
#include "features/analytics/pages/rainfall_analytics_page.h"
#include "features/analytics/pages/wind_analytics_page.h"
#include "features/console/admin_dashboard_pages.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "shared/auth/auth_scope.h"
#include "shared/platform/windows/window_control.h"
#include "shared/splash/splash_screen.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/theme/app_theme_scope.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/window_surface_warmer.h"

#include "backend_thread.h"
#include "bench_scratch_folders.h"
#include "ui_block_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace tovran;
using bench_probe::BlockProbe;
using bench_probe::ProbeApplication;
using bench_probe::argNumber;
using bench_probe::spin;

namespace {

constexpr int kTickMs = 3;
constexpr double kBlockLimitMs = 50;

// A window layer that does nothing: the bench's window keeps its own size.
class StillWindow : public WindowControl {
public:
    QCoro::Task<void> ensureInitialized() override { co_return; }
    QCoro::Task<void> maximize() override { co_return; }
    QCoro::Task<void> minimize() override { co_return; }
    QCoro::Task<bool> isMaximized() override { co_return true; }
    QCoro::Task<void> setResizable(bool) override { co_return; }
    QCoro::Task<void> setMaximizable(bool) override { co_return; }
    QCoro::Task<void> setMinimizable(bool) override { co_return; }
    QCoro::Task<void> setClosable(bool) override { co_return; }
    QCoro::Task<void> setPreventClose(bool) override { co_return; }
    QCoro::Task<void> setTitle(QString) override { co_return; }
    QCoro::Task<void> setTitleBarStyle(TitleBarStyle, bool) override { co_return; }
    QCoro::Task<void> setSize(QSize) override { co_return; }
    QCoro::Task<void> setMinimumSize(QSize) override { co_return; }
    QCoro::Task<void> setPosition(QPoint) override { co_return; }
    QCoro::Task<void> center() override { co_return; }
    QCoro::Task<void> show() override { co_return; }
    QCoro::Task<void> focus() override { co_return; }
    QCoro::Task<void> destroy() override { co_return; }
    void addListener(WindowListener *) override {}
    void removeListener(WindowListener *) override {}
};


// Notes the first paint of the watched widget or anything inside it, on the
// wall clock and in the UI thread's processor time.
class FirstPaint : public QObject {
public:
    void watch(QWidget *root) {
        root_ = root;
        clock_.start();
        cpuAtStart_ = bench_probe::threadCpuMs();
        painted_ = cpu_ = -1;
    }
    double painted() const { return painted_; }
    double cpu() const { return cpu_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && root_ && painted_ < 0) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && (widget == root_ || root_->isAncestorOf(widget))) {
                painted_ = double(clock_.nsecsElapsed()) / 1e6;
                cpu_ = bench_probe::threadCpuMs() - cpuAtStart_;
            }
        }
        return false;
    }

private:
    QPointer<QWidget> root_;
    QElapsedTimer clock_;
    double cpuAtStart_ = 0;
    double painted_ = -1;
    double cpu_ = -1;
};



} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchScratchFolders scratch;
    ProbeApplication app(argc, argv);
    AppTheme::prepareApplication();
    MaterialIcon::loadFont();
    WindowSurfaceWarmer::install();
    // The application shows its splash and landing screens, with the office's
    // logo and icons, before any console: Qt's image readers and the icon
    // font are loaded by then and are not the first page's work.
    if (QImage(SplashBranding::logoPath).isNull()) std::fprintf(stderr, "The splash logo did not load\n");
    MaterialIcon::pixmap(QStringLiteral("cloud"), 24, Qt::black);
    const QStringList args = app.arguments();
    app.tracing = args.contains(QStringLiteral("--why"));
    const int settleMs = int(argNumber(args, QStringLiteral("--settle"), 3) * 1000);
    double idleSeconds = argNumber(args, QStringLiteral("--idle"), 20);
    const int refreshMs =
        int(argNumber(args, QStringLiteral("--refresh"), idleSeconds >= 35 ? 30 : idleSeconds / 3) * 1000);

    BackendThread backend;
    const QString baseUrl = backend.startServing();
    AppConfig::overrideCurrent(baseUrl);
    MapConfig::overrideStyleBaseUrl(baseUrl + QStringLiteral("/styles"));

    QTemporaryDir dir;
    auto store = std::make_shared<EncryptedFileStore>(dir.path());
    SecureStore::setShared(store);
    auto auth = std::make_unique<AuthController>();
    auto theme = std::make_unique<AppThemeController>(store);
    if (!QCoro::waitFor(auth->login(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")))) {
        std::fprintf(stderr, "Signing in to the stand-in backend failed\n");
        return 1;
    }

    auto window = std::make_unique<QWidget>();
    AppTheme::apply(window.get(), AppTheme::lightTheme());
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    AuthScope::install(window.get(), auth.get());
    AppThemeScope::install(window.get(), theme.get());
    SnackBarHost::install(window.get());
    window->resize(1600, 900);
    // The application's window has shown its splash, landing and sign-in
    // screens before the console takes their place in it: its backing store
    // exists and has been painted. A new window's first paint, which first
    // touches the several megabytes of that store, is the splash screen's
    // cost; --fresh-window charges it to the sign-in step all the same.
    if (!args.contains(QStringLiteral("--fresh-window"))) {
        window->show();
        spin(300);
    }

    AdminDashboardScreen::Options options;
    options.windowControl = std::make_shared<StillWindow>();
    options.pageBuilder = [refreshMs](int index, const AdminDashboardPageContext &context) -> QWidget * {
        if (index != AdminDashboardPage::monitoringMap) return buildAdminDashboardPage(index, context);
        MonitoringMapPage::Options map;
        map.liveRefreshMs = refreshMs;
        return new MonitoringMapPage(map);
    };

    BlockProbe probe(kTickMs, kBlockLimitMs);
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);

    std::printf("UI-thread blocks between %d ms ticks: the thread's own processor time (cpu) and the\n"
                "wall-clock gap (wall, which includes waiting for a core on a busy machine);\n"
                "%.0f s per step, map refresh every %.0f s\n",
                kTickMs, settleMs / 1000.0, refreshMs / 1000.0);
    std::printf("  %-34s %10s %10s %8s %24s\n", "step", "cpu", "wall", ">50 ms", "first paint cpu (wall)");
    double worst = 0;
    const auto report = [&](const QString &step, bool paints) {
        worst = std::max(worst, probe.longestCpu());
        const QString paint = !paints ? QStringLiteral("-")
                              : firstPaint.painted() < 0
                                  ? QStringLiteral("never")
                                  : QStringLiteral("%1 (%2) ms")
                                        .arg(firstPaint.cpu(), 0, 'f', 1)
                                        .arg(firstPaint.painted(), 0, 'f', 1);
        std::printf("  %-34s %7.1f ms %7.1f ms %8d %24s\n", qPrintable(step), probe.longestCpu(), probe.longestWall(),
                    probe.overLimit(), qPrintable(paint));
        if (app.tracing) {
            std::sort(app.slow.begin(), app.slow.end(),
                      [](const auto &a, const auto &b) { return a.ms > b.ms; });
            for (qsizetype i = 0; i < std::min<qsizetype>(8, app.slow.size()); ++i)
                std::printf("      %7.1f ms  depth %d  %s\n", app.slow[i].ms, app.slow[i].depth,
                            qPrintable(app.slow[i].what));
            app.clear();
        }
        std::fflush(stdout);
    };

    probe.start();
    auto *screen = new AdminDashboardScreen(options);
    column->addWidget(screen);
    firstPaint.watch(screen);
    window->show();
    // In a window already shown, as the application's navigator puts it there.
    screen->show();
    spin(settleMs);
    report(QStringLiteral("sign-in: console and dashboard"), true);

    QList<int> pages;
    for (int index = AdminDashboardPage::first; index <= AdminDashboardPage::last; ++index)
        if (index != AdminDashboardPage::dashboard && index != AdminDashboardPage::monitoringMap) pages << index;
    pages << AdminDashboardPage::dashboard;
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args.at(onlyAt + 1) : QString();
    if (!only.isEmpty()) {
        pages.removeIf([&](int index) { return adminDashboardPageTitle(index) != only; });
        if (only != adminDashboardPageTitle(AdminDashboardPage::monitoringMap)) idleSeconds = 0;
        const int repeat = int(argNumber(args, QStringLiteral("--repeat"), 1));
        const QList<int> once = pages;
        for (int i = 1; i < repeat; ++i) pages << AdminDashboardPage::forecastOutlook << once;
    }
    for (const int index : pages) {
        probe.start();
        screen->selectDashboardPage(index);
        firstPaint.watch(screen->currentPage());
        spin(settleMs);
        report(QStringLiteral("open %1").arg(adminDashboardPageTitle(index)), true);

        QWidget *page = screen->currentPage();
        const auto changeRange = [&](const QString &range) {
            probe.start();
            if (auto *rain = qobject_cast<RainfallAnalyticsPage *>(page)) {
                // The rainfall page takes its range from its chips only.
                for (QAbstractButton *chip : rain->findChildren<QAbstractButton *>())
                    if (chip->property("rangeKey").toString() == range) chip->click();
            } else if (auto *heat = qobject_cast<HeatTemperatureAnalyticsPage *>(page)) heat->changeRange(range);
            else if (auto *wind = qobject_cast<WindAnalyticsPage *>(page)) wind->changeRange(range);
            else return;
            spin(settleMs);
            report(QStringLiteral("  range %1").arg(range), false);
        };
        for (const char *range : {"7d", "30d", "1y", "24h"}) changeRange(QString::fromLatin1(range));
    }

    if (!only.isEmpty() && idleSeconds == 0) {
        window.reset();
        backend.quit();
        backend.wait();
        return 0;
    }
    probe.start();
    screen->selectDashboardPage(AdminDashboardPage::monitoringMap);
    firstPaint.watch(screen->currentPage());
    spin(settleMs);
    report(QStringLiteral("open Monitoring Map"), true);
    probe.start();
    spin(int(idleSeconds * 1000));
    report(QStringLiteral("idle on the map %1 s").arg(idleSeconds), false);

    std::printf("Longest block overall (cpu): %.1f ms\n", worst);
    window.reset();
    backend.quit();
    backend.wait();
    return 0;
}
