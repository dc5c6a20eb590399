// How long the Reports page holds the UI thread when the server keeps
// thousands of generated reports: the stand-in backend (on a thread of its
// own, so that serving never counts as the window's work) is given that many
// reports, an administrator signs in, and the page is opened, switched to
// Generated Reports, a report downloaded, the list scrolled to its end,
// archived and restored, and the archived view opened. A timer on the UI
// thread ticking every few milliseconds records the longest stretch between
// two ticks for each step (in the thread's processor time and on the wall
// clock).
// Usage: generated_reports_bench [--reports N] [--settle SECONDS] [--why]
//   --reports  generated reports the server holds (default 5116)
//   --settle   time given to each step after it finished (default 1)
//   --why      names the event deliveries that held the thread over 15 ms (cpu)
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "core/platform/freed_memory.h"
#include "features/reports/controllers/reports_controller.h"
#include "features/reports/pages/reports_page.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"

#include "backend_thread.h"
#include "bench_scratch_folders.h"
#include "ui_block_probe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

#include <cstdio>
#include <functional>
#include <memory>

using namespace tovran;
using bench_probe::BlockProbe;
using bench_probe::ProbeApplication;
using bench_probe::argNumber;
using bench_probe::spin;

namespace {

constexpr int kTickMs = 3;
constexpr double kBlockLimitMs = 50;

// Runs the event loop until `done` holds, at most `limitMs`; false when it never did.
bool spinUntil(const std::function<bool()> &done, int limitMs = 120000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}


void key(QWidget *target, int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Presses a row's button from the keyboard as a user would: to the list,
// to the row, then Tab to the button (`tabs` stops past the row) and Space.
// A list whose rows are widgets has the button itself.
void pressRowAction(ReportsPage *page, const QString &buttonName, int row, int tabs) {
    if (auto *button = page->findChild<QPushButton *>(buttonName)) {
        button->setFocus(Qt::TabFocusReason);
        button->click();
        return;
    }
    auto *list = page->findChild<QAbstractItemView *>(QStringLiteral("generatedReportsList"));
    if (!list) return;
    // Into the list afresh, so the keyboard starts on the row.
    // The window is active again once a dialog closed, as on a desktop.
    QApplication::setActiveWindow(list->window());
    list->clearFocus();
    list->setCurrentIndex(list->model()->index(row, 0));
    list->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < tabs; ++i) key(list, Qt::Key_Tab);
    key(list, Qt::Key_Space);
}

QPushButton *dialogButton(const QString &name) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (auto *button = top->findChild<QPushButton *>(name); button && button->isVisible()) return button;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchScratchFolders scratch;
    // Downloads land in a folder of this run's own.
    QTemporaryDir home;
    QDir(home.path()).mkdir(QStringLiteral("Downloads"));
    qputenv("HOME", QFile::encodeName(home.path()));
    ProbeApplication app(argc, argv);
    AppTheme::prepareApplication();
    MaterialIcon::loadFont();
    const QStringList args = app.arguments();
    const int reports = int(argNumber(args, QStringLiteral("--reports"), 5116));
    const int settleMs = int(argNumber(args, QStringLiteral("--settle"), 1) * 1000);
    app.tracing = args.contains(QStringLiteral("--why"));

    QElapsedTimer seeding;
    seeding.start();
    BackendThread backend([reports](devbackend::DevBackend &server) { server.seedGeneratedReports(reports); });
    const QString baseUrl = backend.startServing();
    std::printf("The stand-in backend holds %d generated reports (seeded in %.1f s)\n", reports,
                double(seeding.elapsed()) / 1000.0);
    AppConfig::overrideCurrent(baseUrl);

    QTemporaryDir storeDir;
    SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir.path()));
    auto auth = std::make_unique<AuthController>();
    if (!QCoro::waitFor(auth->login(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025")))) {
        std::fprintf(stderr, "Signing in to the stand-in backend failed\n");
        return 1;
    }

    auto window = std::make_unique<QWidget>();
    AppTheme::apply(window.get(), AppTheme::lightTheme());
    auto *column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto *snackBar = SnackBarHost::install(window.get());
    window->resize(1366, 768);
    window->show();
    spin(300);

    BlockProbe probe(kTickMs, kBlockLimitMs);
    std::printf("UI-thread blocks between %d ms ticks: the thread's own processor time (cpu) and the\n"
                "wall-clock gap (wall); each step ends when its result shows, then %.1f s more\n",
                kTickMs, settleMs / 1000.0);
    std::printf("  %-36s %10s %10s %8s %10s\n", "step", "cpu", "wall", ">50 ms", "took");
    double worst = 0;
    QElapsedTimer took;
    const auto step = [&](const char *name, const std::function<void()> &act, const std::function<bool()> &done) {
        probe.start();
        took.start();
        act();
        const bool finished = spinUntil(done);
        const double ms = double(took.nsecsElapsed()) / 1e6;
        spin(settleMs);
        worst = std::max(worst, probe.longestCpu());
        std::printf("  %-36s %7.1f ms %7.1f ms %8d %7.0f ms%s\n", name, probe.longestCpu(), probe.longestWall(),
                    probe.overLimit(), ms, finished ? "" : "  (never finished)");
        for (const auto &slow : std::as_const(app.slow))
            if (slow.cpuMs > 15)
                std::printf("      %7.1f ms cpu  depth %d  %s\n", slow.cpuMs, slow.depth, qPrintable(slow.what));
        app.clear();
        std::fflush(stdout);
    };

    ReportsPage *page = nullptr;
    ReportsController *controller = nullptr;
    step(
        "open Reports",
        [&] {
            page = new ReportsPage;
            column->addWidget(page);
            controller = page->controller();
        },
        [&] {
            return controller->summary().has_value() && !controller->isLoading() &&
                   !controller->isLoadingTemplateLifecycle();
        });
    std::printf("    %lld active reports kept, %lld archived\n", qint64(controller->recentReports().size()),
                qint64(controller->archivedReports().size()));

    step(
        "switch to Generated Reports",
        [&] { page->findChild<QPushButton *>(QStringLiteral("reports-tab-generatedReports"))->click(); },
        [&] { return page->generatedReportsWorkspace()->isVisible(); });

    const GeneratedReportModel first = controller->recentReports().value(0);
    const QString id = QString::number(first.id);
    step(
        "download the first report",
        [&] { pressRowAction(page, QStringLiteral("generated-report-download-") + id, 0, 2); },
        [&] { return snackBar->currentText().startsWith(QStringLiteral("Report ")) || controller->error(); });
    std::printf("    %s\n", qPrintable(snackBar->currentText()));

    step(
        "scroll to the end of the list",
        [&] {
            for (QAbstractScrollArea *area : page->generatedReportsWorkspace()->findChildren<QAbstractScrollArea *>())
                if (area->isVisible() && area->verticalScrollBar()) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        },
        [] { return true; });

    step(
        "archive the first report (confirmed)",
        [&] {
            pressRowAction(page, QStringLiteral("generated-report-archive-") + id, 0, 1);
            spinUntil([&] { return dialogButton(QStringLiteral("generated-report-confirm-archive-") + id) != nullptr; }, 10000);
            // The dialog's own time is not the list's: the probe starts at the confirmation.
            probe.start();
            if (auto *confirm = dialogButton(QStringLiteral("generated-report-confirm-archive-") + id)) confirm->click();
        },
        [&] { return snackBar->currentText().contains(QStringLiteral("archived")) || controller->error(); });

    step(
        "open the archived view",
        [&] { page->findChild<QPushButton *>(QStringLiteral("generated-report-view-archived"))->click(); },
        [&] { return page->generatedState().showArchived; });

    step(
        "restore the archived report",
        [&] {
            const auto archived = controller->archivedReports();
            int row = 0;
            for (int i = 0; i < archived.size(); ++i)
                if (archived[i].id == first.id) row = i;
            pressRowAction(page, QStringLiteral("generated-report-restore-") + id, row, 1);
        },
        [&] { return snackBar->currentText().contains(QStringLiteral("restored")) || controller->error(); });

    std::printf("Longest block overall (cpu): %.1f ms\n", worst);
    window.reset();
    backend.quit();
    backend.wait();
    return 0;
}
