// Takes pictures of the console's Reports page for people to look at, with
// the stand-in backend holding thousands of generated reports: each tab at
// 1366x768, 1280x800 and the small 640x400, in both themes, the template
// library and the generated reports scrolled to their end, and the page
// scrolled to its end where the window is small. Saved under TOVRAN_PICTURES_DIR (default /tmp), as
// reports-<what>-<width>x<height>-<theme>.png. Built on demand only (ninja
// reports_page_pictures); it checks nothing.
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/reports/controllers/reports_controller.h"
#include "features/reports/pages/reports_page.h"
#include "features/reports/widgets/generated_report_list.h"
#include "features/reports/widgets/generated_reports_workspace.h"
#include "features/reports/widgets/report_templates_workspace.h"
#include "shared/auth/auth_scope.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/theme/app_theme_scope.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "support/fake_window_control.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace tovran;

// Signs in once, then builds a fresh dashboard window for every pairing of size and theme, six in
// all, and walks it through the templates, builder and generated tabs in that order. The backend
// is a member of this object, so one set of seeded reports serves all six passes. Pictures go
// through save(), which lets the window settle before grabbing it. Steps follow on from the state
// the last one left, so a new picture belongs after the tab click it needs and before the next
// one.
class ReportsPagePictures : public QObject {
    Q_OBJECT

    devbackend::DevBackend backend_;
    // QTemporaryDir deletes its folder when destroyed. As a member it lasts as long as the test
    // object, so the store set up in initTestCase() still has its folder while pictures() runs.
    QTemporaryDir storeDir_;
    QString folder_;

    void save(QWidget *window, const QString &name) {
        // Runs the event loop for 250 ms rather than sleeping, so pending layout, replies and
        // repaints are handled before the grab.
        QTest::qWait(250);
        window->grab().save(QDir(folder_).filePath(QStringLiteral("reports-%1.png").arg(name)));
    }

private slots:
    void initTestCase() {
        folder_ = qEnvironmentVariable("TOVRAN_PICTURES_DIR", QStringLiteral("/tmp"));
        // Saving a pixmap does not create folders, so the target is made first, with any missing
        // parents. A folder that already exists is fine.
        QDir().mkpath(folder_);
        MaterialIcon::loadFont();
        backend_.seedGeneratedReports(5116);
        QVERIFY(backend_.listen());
        // The order matters: the backend must be listening before its address is handed out, and
        // both the address and the store are set before pictures() creates the AuthController.
        AppConfig::overrideCurrent(backend_.baseUrl());
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
    }

    void pictures() {
        AuthController auth;
        QVERIFY(test::runTask(auth.login(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"))));
        for (const QSize size : {QSize(1366, 768), QSize(1280, 800), QSize(640, 400)}) {
            for (const bool dark : {false, true}) {
                // For 640x400 in the dark theme this gives "640x400-dark", and the first picture
                // of that pass becomes reports-templates-640x400-dark.png.
                const QString suffix = QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height())
                                           .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                QWidget window;
                AppTheme::apply(&window, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
                auto *column = new QVBoxLayout(&window);
                column->setContentsMargins(0, 0, 0, 0);
                AuthScope::install(&window, &auth);
                AppThemeController theme(SecureStore::shared());
                AppThemeScope::install(&window, &theme);
                SnackBarHost::install(&window);
                AdminDashboardScreen::Options options;
                options.windowControl = std::make_shared<test::FakeWindowControl>();
                auto *screen = new AdminDashboardScreen(options);
                // The layout gives the screen to the window as its child, so it is deleted with
                // the window at the end of the pass.
                column->addWidget(screen);
                window.resize(size);
                window.show();
                screen->selectDashboardPage(AdminDashboardPage::reports);
                ReportsPage *page = nullptr;
                // The macro evaluates the condition again on every try, so page is assigned afresh
                // until the cast succeeds. A page of another type casts to null. isVisible() also
                // needs the window shown, hence show() earlier.
                QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<ReportsPage *>(screen->currentPage())) && page->isVisible(),
                                         10000);
                QTRY_VERIFY_WITH_TIMEOUT(page->controller()->summary().has_value() &&
                                             !page->controller()->isLoadingTemplateLifecycle(),
                                         30000);
                save(&window, QStringLiteral("templates-") + suffix);
                const auto endOfPage = [&](const QString &name) {
                    QScrollBar *bar = page->pageScroll()->verticalScrollBar();
                    // A maximum of 0 means the whole page fits, so there is no end to show and no
                    // file is written. Otherwise the bar goes back to 0 afterwards, so the next
                    // picture starts from the top.
                    if (bar->maximum() == 0) return;
                    bar->setValue(bar->maximum());
                    save(&window, name + QStringLiteral("-end-") + suffix);
                    bar->setValue(0);
                };
                endOfPage(QStringLiteral("templates"));
                // The library's last rows: someone else's private template among them.
                if (auto *rows = page->templatesWorkspace()->findChild<QScrollArea *>()) {
                    // This is the scroll area inside the templates workspace, separate from the
                    // page scroll that endOfPage() moves.
                    rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
                    save(&window, QStringLiteral("templates-list-end-") + suffix);
                }
                page->findChild<QPushButton *>(QStringLiteral("reports-tab-builder"))->click();
                // With the wait in save() the builder gets at least 750 ms before its picture.
                QTest::qWait(500);
                save(&window, QStringLiteral("builder-") + suffix);
                endOfPage(QStringLiteral("builder"));
                page->findChild<QPushButton *>(QStringLiteral("reports-tab-generatedReports"))->click();
                save(&window, QStringLiteral("generated-") + suffix);
                endOfPage(QStringLiteral("generated"));
                GeneratedReportList *list = page->generatedReportsWorkspace()->list();
                // first() must not be called on an empty list, so this step relies on the seeded
                // reports having reached the model.
                list->focusReport(list->reportModel()->reports().first().id, GeneratedReportList::Part::download);
                save(&window, QStringLiteral("generated-focus-") + suffix);
                list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
                save(&window, QStringLiteral("generated-list-end-") + suffix);
            }
        }
    }
};

// Supplies main() with a QApplication and runs the private slots. The .moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ReportsPagePictures)
#include "reports_page_pictures.moc"
