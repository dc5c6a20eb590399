#include "app/window_root.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/analytics/widgets/wind_trend_card.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/console/widgets/console_dialogs.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "features/operations_center/pages/operations_center_secondary_apps.h"
#include "features/operations_center/widgets/operations_center_display_selector_dialog.h"
#include "features/operations_center/widgets/operations_center_static_workspace.h"
#include "features/operations_center/widgets/operations_center_title_bar.h"
#include "features/operations_center/widgets/operations_center_workspace_toolbar.h"
#include "shared/auth/login_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/platform/windows/window_control.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/secure_app_theme_preference_store.h"
#include "shared/widgets/date_time_pickers.h"
#include "shared/widgets/drop_down_wheel_guard.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "support/picture_app.h"
#include "support/test_helpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWindow>

using namespace tovran;
using tovran::test::findInMainWindow;
using tovran::test::pictureMainWindow;
using tovran::test::runTask;

// Pictures of every operations center screen for people to look at: the
// canvas as it opens, with the library open and closed, in edit mode with a
// tile selected, each configuration dialog with its list open, the workspace
// selector's list, each tile kind and a detached display window. Run it on a
// real display (Xvfb) whose screen has the size to look at; it checks nothing
// and is no test: build it on demand (ninja operations_center_pictures) and
// set TOVRAN_PICTURES_DIR, and TOVRAN_PICTURES_THEME to "light" or "dark".
// TOVRAN_PICTURES_PROBE_MAIN=N instead takes the main window N times out of
// its undecorated operations shell and back in, and counts the lists, menus
// and tooltips from it that land away from their control.
class OperationsCenterPictures : public QObject {
    Q_OBJECT

    QString dir_;
    QString prefix_;

    static QDialog *openDialog() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible()) return dialog;
        }
        return nullptr;
    }

    // Sends the tile to a display and waits for the display chooser to offer its choices.
    static OperationsCenterDisplaySelectorDialog *sendToDisplay(OperationsCenterPage *page, const QString &tile) {
        auto *send = page->canvas()->findChild<QAbstractButton *>(
            QStringLiteral("operations-center-send-to-display-%1").arg(tile));
        if (!send) return nullptr;
        send->click();
        OperationsCenterDisplaySelectorDialog *chooser = nullptr;
        const bool offered = QTest::qWaitFor(
            [&chooser] {
                chooser = qobject_cast<OperationsCenterDisplaySelectorDialog *>(openDialog());
                return chooser && !chooser->choices().isEmpty();
            },
            5000);
        return offered ? chooser : nullptr;
    }

    // The window a tile sent to another display opened, once it shows.
    static QWidget *detachedWindow() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->findChild<OperationsCenterDetachedWidgetApp *>() && top->isVisible()) return top;
        }
        return nullptr;
    }

    void save(const QPixmap &picture, const QString &name) {
        picture.save(QStringLiteral("%1/%2-%3.png").arg(dir_, prefix_, name));
    }

    // The whole screen, so popups and dialogs are in the picture as placed.
    void shootScreen(const QString &name) {
        QTest::qWait(400);
        save(QGuiApplication::primaryScreen()->grabWindow(0), name);
    }

    void shootWindow(const QString &name) {
        QTest::qWait(400);
        save(pictureMainWindow()->grab(), name);
    }

    static QPushButton *dialogButton(QDialog *dialog, const QString &text) {
        for (auto *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == text && button->isVisible()) return button;
        }
        return nullptr;
    }

    static void reportCanvas(const QString &when) {
        auto *page = findInMainWindow<OperationsCenterPage>();
        auto *host = page->findChild<QScrollArea *>(QStringLiteral("operationsCenterCanvasHost"));
        qInfo().noquote() << when << "viewport" << host->viewport()->size() << "canvas" << page->canvas()->size()
                          << "scrolled" << host->horizontalScrollBar()->value() << "of"
                          << host->horizontalScrollBar()->maximum();
        // A copy: each change rewrites the draft's list.
        const auto drafted = page->controller()->draftItems();
        for (const auto &item : drafted) {
            QWidget *tile = page->canvas()->tileWidget(item.id());
            // Rows below the fold scroll as they should; only a cut across counts.
            const QRect shown(tile->mapTo(host->viewport(), QPoint(0, 0)), tile->size());
            const bool whole = shown.left() >= 0 && shown.right() < host->viewport()->width();
            qInfo().noquote() << "  " << item.id() << shown << (whole ? "whole across" : "CUT ACROSS");
        }
    }

    void configureDialog(OperationsCenterPage *page, const QString &id, const QString &name) {
        auto configuring = page->configureMonitoringObject(id);
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(), 5000);
        QDialog *dialog = openDialog();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->findChildren<QComboBox *>().isEmpty(), 5000);
        QTest::qWait(500);
        shootScreen(name);
        // The first list of the dialog, opened as a user does the first time.
        QComboBox *combo = dialog->findChildren<QComboBox *>().first();
        combo->showPopup();
        QTest::qWait(400);
        if (QWidget *popup = combo->view()->window()) {
            qInfo().noquote() << name << "list at" << popup->geometry() << "field at"
                              << QRect(combo->mapToGlobal(QPoint(0, 0)), combo->size());
        }
        shootScreen(name + QStringLiteral("-list"));
        combo->hidePopup();
        dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!openDialog(), 5000);
    }

    // Where the window system shows `window`, which Qt may believe otherwise.
    static QPoint windowSystemPosition(QWidget *window) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window->winId())});
        xdotool.waitForFinished();
        static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
        const auto match = position.match(QString::fromUtf8(xdotool.readAllStandardOutput()));
        return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint();
    }

    // Opens a configuration dialog again and again, as a fresh one each time,
    // opens its first list with the real pointer, Alt+Down or F4, at once or
    // a little later, and logs where the list lands against where the field
    // is on the screen.
    void probePicker(OperationsCenterPage *page, const QList<OperationsCenterLayoutItem> &items, int rounds) {
        int misplaced = 0;
        for (int round = 0; round < rounds; ++round) {
            const auto &item = items.at(round % 2 ? items.size() - 2 : 0);
            auto configuring = page->configureMonitoringObject(item.id());
            QTRY_VERIFY_WITH_TIMEOUT(openDialog(), 5000);
            QDialog *dialog = openDialog();
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->findChildren<QComboBox *>().isEmpty(), 5000);
            QComboBox *combo = dialog->findChildren<QComboBox *>().first();
            QTest::qWait((round / 2 % 3) * 150);
            const QRect field(windowSystemPosition(dialog) + combo->mapTo(dialog, QPoint(0, 0)), combo->size());
            const int way = round / 6 % 3;
            if (way == 0) {
                const QPoint at = field.center();
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                              QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
            } else {
                combo->setFocus(Qt::TabFocusReason);
                QProcess::execute(QStringLiteral("xdotool"),
                                  {QStringLiteral("key"), way == 1 ? QStringLiteral("alt+Down") : QStringLiteral("F4")});
            }
            QTest::qWait(400);
            QWidget *popup = combo->view()->window();
            const QRect list = popup->isVisible() ? popup->geometry() : QRect();
            const bool wrong = list.isNull() || qAbs(list.left() - field.left()) > 2;
            misplaced += wrong;
            qInfo().noquote() << "PROBE" << round << (way == 0 ? "pointer" : way == 1 ? "Alt+Down" : "F4") << "field on screen"
                              << field << "list" << list << (wrong ? "MISPLACED OR NOT OPEN" : "");
            if (wrong) shootScreen(QStringLiteral("probe-%1").arg(round));
            combo->hidePopup();
            dialog->reject();
            QTRY_VERIFY_WITH_TIMEOUT(!openDialog(), 5000);
            QTest::qWait(100);
        }
        qInfo() << "PROBE" << misplaced << "of" << rounds << "lists misplaced or not opened";
    }

    // Where the window system shows `window`'s own area (inside any frame
    // the window manager put round it).
    static QPoint shownPosition(QWidget *window) {
        QProcess xwininfo;
        xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
        xwininfo.waitForFinished();
        const QString out = QString::fromUtf8(xwininfo.readAllStandardOutput());
        static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
        static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
        return QPoint(x.match(out).captured(1).toInt(), y.match(out).captured(1).toInt());
    }

    // Opens a list from `window`'s first drop-down, or else a menu at the
    // corner of its first visible control (as a context menu opens), and logs where it
    // lands against where that control is on the screen. True when it
    // landed elsewhere.
    static bool probeWindow(const QString &kind, int round, QWidget *window) {
        QTest::qWait((round % 3) * 150);
        const QPoint shown = shownPosition(window);
        const QPoint believed = window->windowHandle()->position();
        QWidget *control = nullptr;
        for (auto *combo : window->findChildren<QComboBox *>()) {
            if (combo->isVisible()) {
                control = combo;
                break;
            }
        }
        if (!control) {
            for (auto *child : window->findChildren<QWidget *>()) {
                if (child->isVisible() && child->focusPolicy() != Qt::NoFocus && !child->isWindow()) {
                    control = child;
                    break;
                }
            }
        }
        if (!control) control = window;
        const QRect field(shown + control->mapTo(window, QPoint(0, 0)), control->size());
        QRect list;
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            combo->showPopup();
            QTest::qWait(300);
            if (combo->view()->window()->isVisible()) list = combo->view()->window()->geometry();
            combo->hidePopup();
        } else {
            QMenu menu;
            menu.addAction(QStringLiteral("Probe"));
            menu.popup(control->mapToGlobal(QPoint(0, 0)));
            QTest::qWait(300);
            if (menu.isVisible()) list = menu.geometry();
            menu.hide();
        }
        const bool wrong = list.isNull() || qAbs(list.left() - field.left()) > 2 ||
                           (!qobject_cast<QComboBox *>(control) && qAbs(list.top() - field.top()) > 2);
        qInfo().noquote() << "WINDOWS" << kind << round << "shown at" << shown << "Qt believes" << believed << "widget at"
                          << window->geometry().topLeft() << "field"
                          << field << "popup" << list << (wrong ? "MISPLACED" : "");
        return wrong;
    }

    static QComboBox *openableDropDown(QWidget *window) {
        for (auto *combo : window->findChildren<QComboBox *>()) {
            if (combo->isVisible() && combo->isEnabled() && combo->count() > 1) return combo;
        }
        return nullptr;
    }

    // Opens from the main window, as it stands now, the list of its first
    // drop-down that has choices, a menu at that drop-down's corner and a tooltip at
    // its centre, and logs where each lands against where the drop-down is
    // on the screen, and where Qt believes the window is against where the
    // window system shows it. Returns how many of the three landed elsewhere.
    // A picture of the screen with the list open is saved under `shot`, if given.
    int probeMainWindowPopups(const QString &kind, int round, QWidget *window, const QString &shot = {}) {
        QTest::qWait((round % 3) * 150);
        const QPoint shown = shownPosition(window);
        const QPoint believed = window->windowHandle()->position();
        QComboBox *combo = openableDropDown(window);
        if (!combo) {
            qInfo().noquote() << "MAIN" << kind << round << "no drop-down shown";
            return 3;
        }
        const QRect field(shown + combo->mapTo(window, QPoint(0, 0)), combo->size());

        // A tooltip stands a little below and right of where it was asked for, clear of the pointer.
        const QPoint tipAsked = field.center();
        QToolTip::showText(combo->mapToGlobal(combo->rect().center()), QStringLiteral("Probe"), combo);
        QRect tip;
        (void)QTest::qWaitFor(
            [&tip] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (top->inherits("QTipLabel") && top->isVisible()) tip = top->geometry();
                }
                return !tip.isNull();
            },
            1000);
        QToolTip::hideText();
        const QPoint tipOffset = tip.topLeft() - tipAsked;
        const bool tipWrong = tip.isNull() || tipOffset.x() < -2 || tipOffset.x() > 40 || tipOffset.y() < -2 ||
                              tipOffset.y() > 64;

        combo->showPopup();
        QTest::qWait(300);
        QWidget *popup = combo->view()->window();
        const QRect list = popup->isVisible() ? popup->geometry() : QRect();
        if (!shot.isEmpty()) shootScreen(shot);
        combo->hidePopup();
        // A list may open below, above or over its field, but always touching it.
        const bool listWrong = list.isNull() || qAbs(list.left() - field.left()) > 2 ||
                               list.top() > field.bottom() + 2 || list.bottom() < field.top() - 2;

        QMenu menu;
        menu.addAction(QStringLiteral("Probe"));
        menu.popup(combo->mapToGlobal(QPoint(0, 0)));
        QTest::qWait(300);
        const QRect menuAt = menu.isVisible() ? menu.geometry() : QRect();
        menu.hide();
        const bool menuWrong = menuAt.isNull() || qAbs(menuAt.left() - field.left()) > 2 ||
                               qAbs(menuAt.top() - field.top()) > 2;

        const bool frameless = window->windowFlags().testFlag(Qt::FramelessWindowHint);
        qInfo().noquote() << "MAIN" << kind << round << (frameless ? "undecorated" : "decorated")
                          << (window->isMaximized() ? "maximized" : "not maximized") << "shown at" << shown
                          << "Qt believes" << believed << (believed != shown ? "BELIEF OFF" : "") << "field" << field
                          << "list" << list << (listWrong ? "LIST MISPLACED" : "") << "menu" << menuAt
                          << (menuWrong ? "MENU MISPLACED" : "") << "tooltip offset" << tipOffset
                          << (tipWrong ? "TOOLTIP MISPLACED" : "");
        return listWrong + menuWrong + tipWrong;
    }

    // Takes the main window out of its undecorated operations shell and back
    // in, as signing out and in again does, again and again in one process,
    // and counts the lists, menus and tooltips from it that land away from
    // their control after each change. The first count is of the shell as
    // signing in made it: run the program again to count that afresh.
    void probeMainWindow(AdminDashboardScreen *console, int rounds) {
        QMap<QString, int> misplaced;
        QMap<QString, int> tried;
        QWidget *window = pictureMainWindow();
        const auto count = [&](const QString &kind, int round) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // The window manager's reparenting and maximizing settle in a few turns.
            QTest::qWait(500);
            ++tried[kind];
            const QString name = QString(kind).replace(QLatin1Char(' '), QLatin1Char('-'));
            // The first of each, as a user sees it: the whole screen with the list open.
            const QString shot = round == 0 ? QStringLiteral("main-%1-list").arg(name) : QString();
            const int wrong = probeMainWindowPopups(kind, round, window, shot);
            misplaced[kind] += wrong != 0;
            if (wrong) shootScreen(QStringLiteral("main-%1-%2").arg(name).arg(round));
        };
        const auto undecorated = [window, console] {
            return window->windowFlags().testFlag(Qt::FramelessWindowHint) &&
                   console->findChild<OperationsCenterTitleBar *>() && window->isMaximized();
        };
        QTRY_VERIFY_WITH_TIMEOUT(undecorated(), 10000);
        // A page whose filters are drop-downs with choices from the start.
        console->selectDashboardPage(AdminDashboardPage::users);
        QTRY_VERIFY_WITH_TIMEOUT(openableDropDown(window), 10000);
        count(QStringLiteral("undecorated at sign-in"), 0);
        for (int round = 0; round < rounds; ++round) {
            auto restoring = console->restoreWindowsShellBeforeSessionExit();
            QVERIFY(runTask(std::move(restoring)));
            QTRY_VERIFY_WITH_TIMEOUT(!window->windowFlags().testFlag(Qt::FramelessWindowHint) &&
                                         !console->findChild<OperationsCenterTitleBar *>(),
                                     5000);
            count(QStringLiteral("decorated again"), round);
            runTask(console->initializeWindowsShell());
            QTRY_VERIFY_WITH_TIMEOUT(undecorated(), 5000);
            count(QStringLiteral("undecorated again"), round);
        }
        for (auto it = tried.cbegin(); it != tried.cend(); ++it)
            qInfo().noquote() << "MAIN" << it.key() << misplaced.value(it.key()) << "of" << it.value() << "misplaced";
    }

    // Opens each kind of top-level window again and again, each time as a
    // fresh window, and counts the lists and menus from it that land away
    // from their control. The main window is opened once per process: run
    // the program again to count it.
    void probeWindows(OperationsCenterPage *page, const QList<OperationsCenterLayoutItem> &items, int rounds) {
        QMap<QString, int> misplaced;
        QMap<QString, int> tried;
        const auto count = [&](const QString &kind, int round, QWidget *window) {
            ++tried[kind];
            misplaced[kind] += probeWindow(kind, round, window);
        };
        count(QStringLiteral("main window, signed in"), 0, pictureMainWindow());
        const auto openDialogKind = [&](const QString &kind, int round, QDialog *dialog) {
            dialog->open();
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible() && QTest::qWaitForWindowExposed(dialog), 5000);
            count(kind, round, dialog);
            dialog->reject();
            delete dialog;
            QTest::qWait(100);
        };
        for (int round = 0; round < rounds; ++round) {
            auto configuring = page->configureMonitoringObject(items.first().id());
            QTRY_VERIFY_WITH_TIMEOUT(openDialog(), 5000);
            QDialog *card = openDialog();
            QTRY_VERIFY_WITH_TIMEOUT(!card->findChildren<QComboBox *>().isEmpty(), 5000);
            count(QStringLiteral("card dialog"), round, card);
            card->reject();
            QTRY_VERIFY_WITH_TIMEOUT(!openDialog(), 5000);
            QTest::qWait(100);
            openDialogKind(QStringLiteral("framed dialog"), round,
                           new DatePickerDialog(QDate(2026, 3, 5), QDate(2025, 1, 1), QDate(2027, 1, 1), pictureMainWindow()));
            openDialogKind(QStringLiteral("frameless dialog"), round, createSignOutDialog(pictureMainWindow(), false));
            openDialogKind(QStringLiteral("plain dialog"), round,
                           new WindDataQualityDialog(WindDataQualityModel(), pictureMainWindow()));
        }
        page->controller()->setWorkspaceMode(OperationsCenterWorkspaceMode::view);
        QTest::qWait(300);
        for (int round = 0; round < rounds; ++round) {
            OperationsCenterDisplaySelectorDialog *chooser = sendToDisplay(page, items.at(round % items.size()).id());
            QVERIFY(chooser);
            QTest::qWait(200);
            QTest::mouseClick(chooser->choices().last(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(detachedWindow(), 5000);
            QWidget *detached = detachedWindow();
            QVERIFY(QTest::qWaitForWindowExposed(detached));
            count(QStringLiteral("detached display window"), round, detached);
            detached->close();
            QTRY_VERIFY_WITH_TIMEOUT(([] {
                                         for (QWidget *top : QApplication::topLevelWidgets()) {
                                             if (top->findChild<OperationsCenterDetachedWidgetApp *>() && top->isVisible())
                                                 return false;
                                         }
                                         return true;
                                     }()),
                                     5000);
            QTest::qWait(200);
        }
        for (auto it = tried.cbegin(); it != tried.cend(); ++it)
            qInfo().noquote() << "WINDOWS" << it.key() << misplaced.value(it.key()) << "of" << it.value() << "misplaced";
    }

private slots:
    void pictures() {
        dir_ = qEnvironmentVariable("TOVRAN_PICTURES_DIR");
        if (dir_.isEmpty()) QSKIP("Set TOVRAN_PICTURES_DIR (and run on a display) to take the pictures.");
        QDir().mkpath(dir_);
        const bool dark = qEnvironmentVariable("TOVRAN_PICTURES_THEME") == QLatin1String("dark");
        const QSize screen = QGuiApplication::primaryScreen()->size();
        prefix_ = QStringLiteral("%1x%2-%3").arg(screen.width()).arg(screen.height()).arg(dark ? "dark" : "light");
        tovran::test::preparePictureApplication();
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        QTemporaryDir storeDir;
        tovran::test::usePictureStore(storeDir.path(), dark, backend.baseUrl());

        TovranAwsApp::Options options;
        options.splashMinimumMs = 0;
        WindowRoot::installFurtherWindowFactory(options);
        WindowRoot::start(QStringLiteral("0"), options);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<Navigator>() && pictureMainWindow()->isVisible(), 10000);
        const int windowRounds = qEnvironmentVariableIntValue("TOVRAN_PICTURES_PROBE_WINDOWS");
        if (windowRounds) {
            QVERIFY(QTest::qWaitForWindowExposed(pictureMainWindow()));
            probeWindow(QStringLiteral("main window, opening"), 0, pictureMainWindow());
        }
        // The probe needs the main window where it opened, away from the screen's corner.
        // TOVRAN_PICTURES_SCREEN puts it on another screen of a desktop of several, counted from 0.
        const auto screens = QGuiApplication::screens();
        const int screenIndex = qEnvironmentVariableIntValue("TOVRAN_PICTURES_SCREEN");
        QScreen *placedOn = screenIndex > 0 && screenIndex < screens.size() ? screens.at(screenIndex)
                                                                            : QGuiApplication::primaryScreen();
        if (!windowRounds) pictureMainWindow()->setGeometry(placedOn->availableGeometry());
        QTest::qWait(1000);
        tovran::test::submitSignIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"));
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        auto *console = findInMainWindow<AdminDashboardScreen>();
        if (const int rounds = qEnvironmentVariableIntValue("TOVRAN_PICTURES_PROBE_MAIN")) {
            probeMainWindow(console, rounds);
            return;
        }

        console->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<OperationsCenterPage>() && !findInMainWindow<OperationsCenterPage>()->controller()->isLoading(), 10000);
        auto *page = findInMainWindow<OperationsCenterPage>();
        QTRY_VERIFY_WITH_TIMEOUT(page->liveDataController()->hasLoaded(), 10000);
        shootWindow(QStringLiteral("01-empty"));

        // Every tile kind, added from the library as a user does, each on a station.
        const QString stationId = page->liveDataController()->stations().first().stationId;
        for (OperationsCenterWidgetType type : operationsCenterWidgetTypes()) page->addMonitoringObject(type);
        // A copy: each change rewrites the draft's list.
        const auto drafted = page->controller()->draftItems();
        for (const auto &item : drafted) {
            if (static_cast<int>(item.type()) <= static_cast<int>(OperationsCenterWidgetType::rainfall))
                page->controller()->updateWidgetConfiguration(item.id(), OperationsCenterWidgetConfig(stationId));
        }
        runTask(page->controller()->saveDraft());
        // Opened afresh, as after signing in.
        console->selectDashboardPage(AdminDashboardPage::dashboard);
        QTest::qWait(1000);
        console->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<OperationsCenterPage>() && !findInMainWindow<OperationsCenterPage>()->controller()->isLoading() &&
                                     findInMainWindow<OperationsCenterPage>()->controller()->hasDraft(),
                                 10000);
        page = findInMainWindow<OperationsCenterPage>();
        QTest::qWait(3000);
        reportCanvas(QStringLiteral("opened"));
        shootWindow(QStringLiteral("02-opened"));
        page->toggleLibrary();
        QTest::qWait(500);
        reportCanvas(QStringLiteral("library closed"));
        shootWindow(QStringLiteral("03-library-closed"));
        page->toggleLibrary();

        // Edit mode with a tile selected, by mouse, then moved by the keyboard.
        page->controller()->setWorkspaceMode(OperationsCenterWorkspaceMode::edit);
        const auto items = page->controller()->draftItems();
        page->controller()->selectWidgetInstance(items.first().id());
        QTest::qWait(500);
        reportCanvas(QStringLiteral("edit"));
        shootWindow(QStringLiteral("04-edit-selected"));
        for (const auto &item : items) {
            QWidget *tile = page->canvas()->tileWidget(item.id());
            save(tile->grab(), QStringLiteral("05-tile-%1").arg(OperationsCenterWidgetRegistry::resolve(item.type()).title));
        }

        if (windowRounds) {
            probeWindows(page, items, windowRounds);
            return;
        }
        if (const int rounds = qEnvironmentVariableIntValue("TOVRAN_PICTURES_PROBE")) {
            probePicker(page, items, rounds);
            return;
        }
        // The workspace selector's list.
        page->toolbar()->selector()->showPopup();
        shootScreen(QStringLiteral("06-selector-list"));
        page->toolbar()->selector()->hidePopup();

        // The two configuration dialogs, each with its first list open.
        configureDialog(page, items.first().id(), QStringLiteral("07-configure-station"));
        for (const auto &item : items) {
            if (item.type() == OperationsCenterWidgetType::liveMonitoringMap) {
                configureDialog(page, item.id(), QStringLiteral("08-configure-map"));
                break;
            }
        }

        // A tile sent to a display: the chooser, then the detached window.
        page->controller()->setWorkspaceMode(OperationsCenterWorkspaceMode::view);
        QTest::qWait(300);
        OperationsCenterDisplaySelectorDialog *chooser = sendToDisplay(page, items.first().id());
        QVERIFY(chooser);
        shootScreen(QStringLiteral("09-display-chooser"));
        QTest::mouseClick(chooser->choices().last(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(detachedWindow(), 5000);
        QWidget *detached = detachedWindow();
        QTest::qWait(3000);
        save(detached->grab(), QStringLiteral("10-detached"));
        detached->close();
        QTest::qWait(300);
        pictureMainWindow()->close();
        QTest::qWait(300);
    }
};

QTEST_MAIN(OperationsCenterPictures)
#include "operations_center_pictures.moc"
