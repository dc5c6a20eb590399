/*
 * Runs the real application against an in-process development backend and steers its main window
 * from code, saving numbered pictures and logging keyboard reachability as it goes. The single
 * test slot starts the backend, then the application, and either hands over to one of two shorter
 * walks or goes through the screens itself, signing in under one account after another. Small
 * helpers find buttons and dialogs by text or type, and nearly all pictures go through one routine
 * that shares a folder and a step counter. Steps depend on those before them: a page must be
 * selected and given time to load before its widgets are looked up.
 */
#include "app/window_root.h"
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "shared/platform/windows/window_control.h"
#include "dev_backend.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/onboarding/registration_onboarding_screen.h"
#include "features/stations/pages/stations_page.h"
#include "features/monitoring_map/controllers/monitoring_map_controller.h"
#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "features/monitoring_map/widgets/floating_map_buttons.h"
#include "features/monitoring_map/widgets/map_alerts_panel.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "features/operations_center/widgets/operations_center_static_workspace.h"
#include "features/bdrrm/bdrrm_app.h"
#include "features/bdrrm/controllers/bdrrm_monitoring_controller.h"
#include "features/bdrrm/pages/bdrrm_monitoring_page.h"
#include "shared/auth/auth_scope.h"
#include "shared/auth/login_screen.h"
#include "shared/auth/register_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/secure_app_theme_preference_store.h"
#include "features/stations/widgets/station_directory_table.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/drop_down_wheel_guard.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "support/picture_app.h"
#include "support/test_helpers.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tovran;
using tovran::test::findInMainWindow;
using tovran::test::pictureMainWindow;
using tovran::test::runTask;

// A scripted walk through the screens a new user meets, on a real display
// (run under Xvfb, with and without a window manager), saving a picture of
// the whole screen at each step to look at. It checks little and is no test:
// build it on demand (ninja desktop_walk), set TOVRAN_WALK_DIR to run it;
// TOVRAN_WALK_THEME picks "light" or "dark"; TOVRAN_WALK_ONLY "ops" walks the
// operations center and an outage only, "map" the monitoring map at each size.
class TstDesktopWalk : public QObject {
    Q_OBJECT

    QString dir_;
    // Raised before each use, so the first picture is 01 and the files sort in the order they were
    // taken.
    int step_ = 0;

    // Saves up to three kinds of picture under one stem: the screen, the main window and an open
    // dialog. The wait keeps the event loop running, so pending paints land before the grab;
    // timers armed by the caller can fire during it too.
    void shoot(const QString &name) {
        QTest::qWait(350);
        QScreen *screen = QGuiApplication::primaryScreen();
        // With the folder /tmp/w, the first step and the name landing, the stem is
        // /tmp/w/01-landing.
        const QString path = QStringLiteral("%1/%2-%3").arg(dir_).arg(++step_, 2, 10, QLatin1Char('0')).arg(name);
        // Window id 0 stands for the whole screen, so window frames and anything lying over the
        // application are in the picture.
        screen->grabWindow(0).save(path + QStringLiteral("-screen.png"));
        // What the application drew, also when the window layer hides the window.
        if (QWidget *window = pictureMainWindow()) window->grab().save(path + QStringLiteral("-window.png"));
        // A dialog is a window of its own and is missing from the main window's grab, so it gets
        // its own picture.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // The class is tested by name through the meta-object, which accepts subclasses of
            // QDialog as well.
            if (top != pictureMainWindow() && top->isVisible() && top->inherits("QDialog"))
                top->grab().save(path + QStringLiteral("-dialog.png"));
        }
        // An empty rectangle stands in when there is no main window, so a step taken without one
        // is still logged.
        qInfo() << name << "window" << (pictureMainWindow() ? pictureMainWindow()->frameGeometry() : QRect())
                << (pictureMainWindow() && pictureMainWindow()->isVisible());
    }

    // One log line for a widget: class, label, object name and position inside its window. The
    // label is the first non-empty one of accessible name, button text and tool tip, so icon
    // buttons without text can still be recognized.
    static QString describe(const QWidget *w) {
        if (!w) return QStringLiteral("<none>");
        QString text = w->accessibleName();
        if (text.isEmpty()) {
            if (auto *button = qobject_cast<const QAbstractButton *>(w)) text = button->text();
        }
        if (text.isEmpty()) text = w->toolTip();
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        // A button labelled OK with the object name accept, 120 right and 40 down in its window,
        // reads: QPushButton 'OK' accept @120,40. Labels are cut to 40 characters to keep the
        // lists readable.
        return QStringLiteral("%1 '%2' %3 @%4,%5")
            .arg(QString::fromLatin1(w->metaObject()->className()), text.left(40), w->objectName())
            .arg(at.x())
            .arg(at.y());
    }

    // Walks `root`'s window with Tab from its first control and logs the
    // order, the controls Tab never reaches and the clickable ones that can
    // take no keyboard focus at all.
    void auditTabOrder(QWidget *root, const QString &name) {
        // Visibility and positions are measured against the whole window, not root, because Tab
        // moves through the window and may leave root.
        QWidget *window = root->window();
        // Counts a control as shown when it is enabled, larger than 2 pixels each way and at least
        // partly inside the window. In a window 400 high, a control starting at y 500 is left out.
        // One scrolled out of its area but still within the window's rectangle does count.
        const auto shows = [window](const QWidget *w) {
            if (!w->isVisibleTo(window) || !w->isEnabled()) return false;
            const QRect box(w->mapTo(window, QPoint(0, 0)), w->size());
            return box.intersects(window->rect()) && w->width() > 2 && w->height() > 2;
        };
        QList<QWidget *> wanted;
        QStringList dead;
        for (QWidget *w : root->findChildren<QWidget *>()) {
            // A widget with a focus proxy passes its focus on, so Tab lands on the proxy. Listing
            // the widget itself would report it as not reached.
            if (!shows(w) || w->focusProxy()) continue;
            // The viewport is an inner part of its scroll area, which is judged as a widget in its
            // own right.
            if (qobject_cast<QAbstractScrollArea *>(w->parentWidget()) &&
                w == static_cast<QAbstractScrollArea *>(w->parentWidget())->viewport())
                continue;
            // The policy is a set of bits: StrongFocus contains TabFocus and passes, ClickFocus
            // does not and falls through to the second test. There a widget counts as clickable if
            // it is a button or has set the pointing hand cursor on itself; children that merely
            // inherit the cursor are not listed.
            if (w->focusPolicy() & Qt::TabFocus) wanted << w;
            else if (qobject_cast<QAbstractButton *>(w) ||
                     (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor))
                dead << describe(w);
        }
        // Keeps the order of first arrival; it is both the log's list and the test for having come
        // full circle.
        QList<QWidget *> visited;
        QWidget *start = nullptr;
        // Takes the first control in object tree order, which need not be the first in the tab
        // chain. That only shifts where the logged order begins, as long as Tab wraps around.
        for (QWidget *w : wanted) {
            start = w;
            break;
        }
        if (!start) {
            qInfo().noquote() << "TAB" << name << "no focusable control";
            return;
        }
        // The Tab reason makes the control react as if it had been reached from the keyboard, for
        // example by selecting its text.
        start->setFocus(Qt::TabFocusReason);
        // This is null while the application has no active window. The loop below then does not
        // run, and the wanted controls are logged as not reached.
        QWidget *current = QApplication::focusWidget();
        QWidget *previous = nullptr;
        int stays = 0;
        // The bound stops a chain that never returns to a visited control: 10 wanted controls
        // allow at most 60 rounds. The loop also ends as soon as nothing has the focus.
        for (int i = 0; i < wanted.size() * 2 + 40 && current; ++i) {
            // A list walks its rows' actions with Tab while it keeps the focus.
            if (current == previous) {
                // Up to eight presses in a row may leave the focus where it is; when a ninth does
                // so too, the walk gives up on that widget. Controls behind it then show up as not
                // reached.
                if (++stays > 8) break;
            } else {
                // Arriving again from another widget means the circle is closed. A widget that
                // merely kept the focus took the branch above, so it is not mistaken for this.
                if (visited.contains(current)) break;
                visited << current;
                stays = 0;
            }
            previous = current;
            // The key goes straight to the focused widget, and the focus is read again afterwards
            // because the widget itself may decide where Tab leads.
            QTest::keyClick(current, Qt::Key_Tab);
            current = QApplication::focusWidget();
        }
        QStringList order;
        // When only a form or dialog is audited, Tab can still reach other controls of the same
        // window; the mark tells these from root's own.
        for (QWidget *w : visited) order << (root->isAncestorOf(w) || w == root ? QString() : QStringLiteral("[outside] ")) + describe(w);
        // Compares what could take Tab with what the walk met. A control hidden or disabled when
        // the list was built is not in it and so cannot be missing.
        QStringList missing;
        for (QWidget *w : wanted)
            if (!visited.contains(w)) missing << describe(w);
        qInfo().noquote() << "TAB" << name << "order:\n   " << order.join(QStringLiteral("\n    "));
        if (!missing.isEmpty()) qInfo().noquote() << "TAB" << name << "NOT REACHED:\n   " << missing.join(QStringLiteral("\n    "));
        if (!dead.isEmpty()) qInfo().noquote() << "TAB" << name << "NO FOCUS:\n   " << dead.join(QStringLiteral("\n    "));
    }

    // The confirmation open now answers Enter with `expected`; it is then cancelled.
    void checkConfirmation(const QString &name, const QString &expected) {
        // The dialog may open a little after the click or key that asks for it, hence the retry
        // for up to 3 seconds. On failure the macro leaves only this method; the caller goes on
        // with its next step.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ConfirmationDialog *>(openDialog()), 3000);
        auto *question = qobject_cast<ConfirmationDialog *>(openDialog());
        shoot(name);
        QVERIFY(question->defaultAnswerButton());
        QCOMPARE(question->defaultAnswerButton()->text(), expected);
        // Asks the dialog for its own focus widget rather than the application, which also works
        // when no window is active. The cast gives both sides the same type, as the comparison
        // macro requires.
        QTRY_COMPARE(question->focusWidget(), static_cast<QWidget *>(question->defaultAnswerButton()));
        closeDialogs();
    }

    // Matches the exact text and skips hidden buttons, since a page that is not showing can hold
    // one with the same label. Returns null when there is none, which callers must handle.
    static QPushButton *buttonNamed(const QString &text) {
        for (QPushButton *button : pictureMainWindow()->findChildren<QPushButton *>())
            if (button->text() == text && button->isVisible()) return button;
        return nullptr;
    }

    // Rejects the open dialogs rather than accepting them, so what they ask or offer is not
    // confirmed. With none open it only waits, which is why callers may call it again to be sure.
    static void closeDialogs() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible()) dialog->reject();
        }
        // Gives event loops started by the dialogs time to end and deferred deletions time to run.
        QTest::qWait(300);
    }

    // Opens the dialog behind a button of the main window, shoots it and Tabs
    // through it, then closes it.
    void shootDialogFrom(QPushButton *button, const QString &name) {
        // An absent button is logged and skipped, so one changed label does not end the whole
        // walk.
        if (!button) {
            qInfo() << "no button for" << name;
            return;
        }
        // Armed before the click because click() may not return until the dialog is closed. The
        // timer then fires inside the dialog's own event loop; if click() returns at once, it
        // fires during the wait below.
        QTimer::singleShot(1500, this, [this, name] {
            shoot(name);
            if (QDialog *dialog = openDialog()) auditTabOrder(dialog, name);
            closeDialogs();
        });
        button->click();
        // Must outlast the 1500 ms timer, or the caller would move on and the timer would shoot a
        // later page under this name.
        QTest::qWait(3000);
        closeDialogs();
    }

    static QPushButton *dialogButton(QDialog *dialog, const QString &text) {
        for (auto *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == text && button->isVisible()) return button;
        }
        return nullptr;
    }

    // Returns the first visible dialog in the application's list of top-level windows, whose order
    // is not defined, so callers should have one dialog open at a time. Null means none is open.
    static QDialog *openDialog() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible()) return dialog;
        }
        return nullptr;
    }

    // The report builder's station choice with one station ticked, then the
    // start period's date and time dialogs.
    void walkReportBuilderDialogs() {
        // The widgets here are looked up by object name, and a missing one just skips its part.
        if (auto *scope = pictureMainWindow()->findChild<QPushButton *>(QStringLiteral("report-builder-scope-stations"))) {
            scope->click();
            QTest::qWait(500);
        }
        if (auto *stations = pictureMainWindow()->findChild<QPushButton *>(QStringLiteral("report-builder-manage-stations"))) {
            // The same arrangement as in shootDialogFrom: the timer is armed first, so it can work
            // on the dialog even if the click below blocks until the dialog closes.
            QTimer::singleShot(1200, this, [this] {
                QDialog *dialog = openDialog();
                if (!dialog) return;
                // The pattern picks the check boxes whose object names begin with the station
                // prefix and leaves out others in the dialog.
                const auto boxes = dialog->findChildren<QCheckBox *>(
                    QRegularExpression(QStringLiteral("^report-builder-station-")));
                shoot(QStringLiteral("report-builder-stations-none"));
                // A real mouse click goes through the box's own event handling, unlike setting its
                // state from code. With no stations the second picture simply equals the first.
                if (!boxes.isEmpty()) QTest::mouseClick(boxes.first(), Qt::LeftButton);
                shoot(QStringLiteral("report-builder-stations-ticked"));
                closeDialogs();
            });
            stations->click();
            QTest::qWait(3500);
            closeDialogs();
        }
        if (auto *start = pictureMainWindow()->findChild<QPushButton *>(QStringLiteral("report-builder-start-at"))) {
            // Two dialogs follow one another, so the second timer is armed inside the first, after
            // OK. It fires about 1000 + 350 + 1000 = 2350 ms after the click, counting the
            // picture's own wait, which leaves room for its work within the 4500 ms below.
            QTimer::singleShot(1000, this, [this] {
                if (QDialog *date = openDialog()) {
                    shoot(QStringLiteral("report-builder-date"));
                    if (QPushButton *ok = dialogButton(date, QStringLiteral("OK"))) ok->click();
                }
                QTimer::singleShot(1000, this, [this] {
                    shoot(QStringLiteral("report-builder-time"));
                    if (QDialog *time = openDialog()) auditTabOrder(time, QStringLiteral("report-builder-time"));
                    closeDialogs();
                });
            });
            start->click();
            QTest::qWait(4500);
            closeDialogs();
        }
        shoot(QStringLiteral("report-builder-after-dialogs"));
    }

    // Needs a navigator in the main window. It returns right after pressing Return, before the
    // answer has come, so each caller must wait for the screen it expects.
    void signIn(const QString &email, const QString &password) {
        Navigator *navigator = findInMainWindow<Navigator>();
        auto *login = new LoginScreen;
        navigator->push(login);
        QTest::qWait(800);
        // Relies on the e-mail field being the first line edit found in the screen; the password
        // field has its own accessor.
        login->findChild<QLineEdit *>()->setText(email);
        login->passwordField()->setText(password);
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
    }

    // Calls the controller's logout directly instead of pressing a button. Without a controller it
    // only waits. Screens found before this call belong to the old session and must be looked up
    // again.
    void signOut() {
        if (AuthController *auth = AuthScope::read(findInMainWindow<Navigator>())) runTask(auth->logout());
        QTest::qWait(1500);
    }
    // Without a window manager no window is ever active: keys go to the
    // main window's focus widget.
    static QWidget *focused() { return pictureMainWindow()->focusWidget(); }

    // A real pointer press, move and release through the window system.
    static void pointerDrag(QPoint from, QPoint to, int steps) {
        // Each call blocks until xdotool has ended, so the application handles the moves only
        // during the short waits in the loop. The mouse button is still held on return;
        // pointerRelease lets go of it.
        auto xdotool = [](QStringList arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); };
        xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= steps; ++step) {
            // Multiplying before dividing keeps rounding errors from adding up and makes the last
            // step land exactly on the target. For an offset of 420 by 180 in 20 steps, the first
            // move is 21 by 9.
            const QPoint at = from + (to - from) * step / steps;
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            QTest::qWait(30);
        }
    }
    // Separate from the drag so that a picture can be taken while the button is still held.
    static void pointerRelease() { QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")}); }

    // The monitoring map at the common desktop sizes, with a taskbar, in a
    // 640 by 400 window and in the smallest window: live, with its alerts
    // panel opened and closed with its X (where focus then is is logged),
    // with what a folded page keeps behind its buttons, and after a failed update.
    void walkMonitoringMapSizes(std::unique_ptr<devbackend::DevBackend> &backend) {
        // The backend comes in by reference because this walk destroys it halfway to provoke the
        // failed update.
        signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"));
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        QTest::qWait(1500);
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::monitoringMap);
        // The page may not exist yet on the first tries, so it is tested before its controller is
        // used. Pictures taken before the stations have arrived would show an empty map.
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<MonitoringMapPage>() && !findInMainWindow<MonitoringMapPage>()->controller()->stations().isEmpty(),
                                 10000);
        auto *page = findInMainWindow<MonitoringMapPage>();
        // The second size is the first less 40 pixels of height for the taskbar.
        const QList<QSize> sizes{{1366, 768}, {1366, 728}, {1280, 800}, {640, 400}, pictureMainWindow()->minimumSize()};
        // For 1366 by 768 this gives map-1366x768. The tag carries the size asked for; a window
        // does not shrink below its minimum, so the page size logged with it tells what was really
        // shown.
        const auto tagOf = [](const QSize &size) { return QStringLiteral("map-%1x%2").arg(size.width()).arg(size.height()); };
        for (const QSize &size : sizes) {
            // Leaves a maximized or full-screen state, in which a new size would not take hold.
            pictureMainWindow()->showNormal();
            pictureMainWindow()->resize(size);
            QTest::qWait(1500);
            const QString tag = tagOf(size);
            qInfo() << tag << "page" << page->size();
            shoot(tag);
            // The alerts button holds the focus when the panel opens, so the line logged after
            // closing tells whether the focus came back to it or went elsewhere.
            page->alertsButton()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(page->alertsButton(), Qt::Key_Space);
            shoot(tag + QStringLiteral("-alerts"));
            QTest::mouseClick(page->alertsPanel()->closeButton(), Qt::LeftButton);
            QTest::qWait(600);
            qInfo() << tag << "focus after closing the alerts panel:" << describe(QApplication::focusWidget());
            // The casts give both buttons one common type, which the list in the loop needs.
            for (QAbstractButton *fold : {static_cast<QAbstractButton *>(page->optionsButton()),
                                          static_cast<QAbstractButton *>(page->layersButton())}) {
                // At sizes where the button is not shown there is nothing to open behind it.
                if (!fold->isVisible()) continue;
                QTest::mouseClick(fold, Qt::LeftButton);
                shoot(tag + QLatin1Char('-') + fold->objectName());
                // The second click on the same button is there to fold its contents away again
                // before the next picture.
                QTest::mouseClick(fold, Qt::LeftButton);
            }
        }
        // From here on nothing answers requests, while the page still holds the stations it loaded
        // before.
        backend.reset();
        // Held in a local variable so the returned object lives on while the event loop runs
        // below.
        auto refresh = page->controller()->loadStations({false, std::nullopt, true});
        QTRY_VERIFY_WITH_TIMEOUT(page->controller()->isUpdateFailed(), 20000);
        // The same sizes again, now with the failure showing, so each picture has a live
        // counterpart to compare with.
        for (const QSize &size : sizes) {
            pictureMainWindow()->resize(size);
            QTest::qWait(1200);
            shoot(tagOf(size) + QStringLiteral("-failed"));
        }
    }

    // The operations center as an administrator builds a workspace, the
    // monitoring map with its labels, then every page once the backend is gone.
    void walkOperationsCenterAndOutage(std::unique_ptr<devbackend::DevBackend> &backend) {
        // Like the map walk, this one needs the backend by reference, because its last part runs
        // without it.
        signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"));
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        QTest::qWait(2000);
        auto *console = findInMainWindow<AdminDashboardScreen>();

        console->selectDashboardPage(AdminDashboardPage::monitoringMap);
        QTest::qWait(4000);
        // The labels are switched on through the controller rather than a button, then given time
        // to appear.
        if (auto *map = pictureMainWindow()->findChild<MonitoringMapController *>()) map->setShowBarangayLabels(true);
        QTest::qWait(2500);
        shoot(QStringLiteral("map-labels"));

        console->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        QTest::qWait(3000);
        shoot(QStringLiteral("ops-first"));
        auto *page = findInMainWindow<OperationsCenterPage>();
        QVERIFY(page);
        OperationsCenterLayoutController *controller = page->controller();
        // When beginNewDraft returns false, the workspace is put into edit mode instead, so that
        // the additions below have something to work on.
        if (!controller->beginNewDraft()) controller->setWorkspaceMode(OperationsCenterWorkspaceMode::edit);
        // Asks for one object of each listed type, so the configuration loop further down meets
        // the different dialogs.
        for (OperationsCenterWidgetType type : operationsCenterWidgetTypes()) page->addMonitoringObject(type);
        QTest::qWait(5000);
        shoot(QStringLiteral("ops-edit"));
        auditTabOrder(pictureMainWindow(), QStringLiteral("ops-edit"));
        // Drag the first tile by its grip with the real pointer, and look mid-drag.
        const auto handles = pictureMainWindow()->findChildren<QWidget *>(
            QRegularExpression(QStringLiteral("^operations-center-drag-handle-")));
        // The drag needs xdotool on the path; without it, or without a handle, this part is left
        // out and the walk goes on.
        if (!handles.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            QWidget *handle = handles.first();
            // Scroll areas can be nested, so each one around the handle is asked to bring it into
            // view, with a margin of 40 pixels. This must come before the handle's position is
            // read, since scrolling moves it.
            for (QWidget *up = handle->parentWidget(); up; up = up->parentWidget()) {
                if (auto *area = qobject_cast<QScrollArea *>(up)) area->ensureWidgetVisible(handle, 40, 40);
            }
            pictureMainWindow()->setFocus();
            QTest::qWait(400);
            // xdotool works in screen coordinates, so the centre of the handle is mapped out of
            // the widget's own.
            const QPoint from = handle->mapToGlobal(handle->rect().center());
            // Twenty moves of 21 by 9 pixels with waits between them give the application a chance
            // to follow the pointer as it would a hand.
            pointerDrag(from, from + QPoint(420, 180), 20);
            shoot(QStringLiteral("ops-dragging"));
            pointerRelease();
            QTest::qWait(800);
            shoot(QStringLiteral("ops-dropped"));
        }
        // Configure every tile through its dialog: the first choice of each list, then Apply.
        const auto items = controller->draftItems();
        // Works on a list taken beforehand, so changes the dialogs make to the draft do not
        // disturb the loop.
        for (qsizetype index = 0; index < items.size(); ++index) {
            const auto &item = items.at(index);
            // Armed before the dialog is requested, and index is captured by value because the
            // callback runs later.
            QTimer::singleShot(1200, this, [this, index] {
                QDialog *dialog = openDialog();
                if (!dialog) return;
                for (auto *combo : dialog->findChildren<QComboBox *>()) {
                    // An index of -1 means nothing is chosen and 0 is the first entry; both move
                    // on to entry 1. A list with a single entry, or one already further down, is
                    // left alone.
                    if (combo->isVisible() && combo->count() > 1 && combo->currentIndex() <= 0) {
                        combo->setCurrentIndex(1);
                        // Setting the index from code does not emit activated, which Qt sends only
                        // for a user's choice, so it is emitted by hand for handlers that listen
                        // to it.
                        emit combo->activated(1);
                    }
                }
                QTest::qWait(200);
                // Pictures are kept for the items at 0, 1 and 6 only; the others are configured
                // without one.
                if (index < 2 || index == 6) shoot(QStringLiteral("ops-configure-%1").arg(index));
                // Either way the dialog closes, which the wait below depends on. A disabled Apply
                // means the choices made here were not enough for that item.
                if (QPushButton *apply = dialogButton(dialog, QStringLiteral("Apply")); apply && apply->isEnabled()) apply->click();
                else dialog->reject();
            });
            // The returned object is kept until the end of this round, so it is still alive while
            // the dialog is answered and closed.
            auto configured = page->configureMonitoringObject(item.id());
            QTRY_VERIFY_WITH_TIMEOUT(!openDialog(), 8000);
            QTest::qWait(300);
        }
        QTest::qWait(4000);
        shoot(QStringLiteral("ops-configured"));
        // Move and grow the first tile with the keyboard.
        if (auto *tile = pictureMainWindow()->findChild<OperationsCenterCanvasTile *>()) {
            tile->setFocus(Qt::TabFocusReason);
            QTest::keyClick(tile, Qt::Key_Right);
            QTest::keyClick(tile, Qt::Key_Down);
            QTest::keyClick(tile, Qt::Key_Right, Qt::ShiftModifier);
            QTest::qWait(800);
            shoot(QStringLiteral("ops-keyboard"));
        }
        // A failed save is only logged here with its message. The check after the next sign-in
        // goes further and requires at least one stored layout.
        const bool saved = runTask(controller->saveDraft());
        qInfo() << "saved" << saved << (controller->errorMessage() ? *controller->errorMessage() : QString());
        QTest::qWait(3000);
        shoot(QStringLiteral("ops-view"));

        // Signed out and in again, the saved workspace is there; staff cannot reach the page.
        const int savedItems = int(controller->draftItems().size());
        console->selectDashboardPage(AdminDashboardPage::dashboard);
        QTest::qWait(1500);
        signOut();
        signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"));
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        QTest::qWait(1500);
        // Looked up anew after each sign-in, because the earlier pointer belongs to the previous
        // session's screen.
        console = findInMainWindow<AdminDashboardScreen>();
        console->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        QTest::qWait(5000);
        page = findInMainWindow<OperationsCenterPage>();
        // The page is tested first, so a missing page fails the check instead of being
        // dereferenced.
        QVERIFY(page && !page->controller()->layouts().isEmpty());
        qInfo() << "after signing in again:" << page->controller()->layouts().size() << "layouts," << page->controller()->draftItems().size()
                << "tiles, saved" << savedItems;
        shoot(QStringLiteral("ops-after-sign-in"));
        console->selectDashboardPage(AdminDashboardPage::dashboard);
        QTest::qWait(1500);
        signOut();
        signIn(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025"));
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        QTest::qWait(1500);
        console = findInMainWindow<AdminDashboardScreen>();
        console->selectDashboardPage(AdminDashboardPage::monitoringWorkspace);
        QTest::qWait(2000);
        // Only logged, not checked: true here means that the staff account got the page.
        qInfo() << "staff reaches the workspace page:" << (findInMainWindow<OperationsCenterPage>() != nullptr);
        shoot(QStringLiteral("ops-staff"));
        console->selectDashboardPage(AdminDashboardPage::dashboard);
        QTest::qWait(1500);
        signOut();
        signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"));
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        QTest::qWait(2000);
        console = findInMainWindow<AdminDashboardScreen>();

        // The backend goes away: every page shows its failure, never "all clear".
        console->selectDashboardPage(AdminDashboardPage::dashboard);
        // Lets the dashboard finish loading from the live backend, so the first outage picture
        // shows a page that had data before.
        QTest::qWait(2500);
        backend.reset();
        for (int index : {AdminDashboardPage::dashboard, AdminDashboardPage::stations, AdminDashboardPage::alerts,
                          AdminDashboardPage::users, AdminDashboardPage::manageApis,
                          AdminDashboardPage::monitoringMap, AdminDashboardPage::rainfallAnalytics}) {
            // Each page is opened with no server to answer it and gets 4 seconds for its requests
            // to fail before the picture.
            console->selectDashboardPage(index);
            QTest::qWait(4000);
            shoot(QStringLiteral("outage-%1").arg(index, 2, 10, QLatin1Char('0')));
        }
        pictureMainWindow()->close();
        QTest::qWait(300);
    }

private slots:
    // The only private slot, so Qt Test runs it as the one test; the helpers above are ordinary
    // methods and are not run by themselves.
    void walk() {
        dir_ = qEnvironmentVariable("TOVRAN_WALK_DIR");
        // Skipping ends the run without a failure, so the program does nothing when started
        // without a folder.
        if (dir_.isEmpty()) QSKIP("Set TOVRAN_WALK_DIR (and run on a display) to walk the screens.");
        QDir().mkpath(dir_);
        // Only the exact value dark selects the dark theme; unset or any other value gives the
        // light one.
        const bool dark = qEnvironmentVariable("TOVRAN_WALK_THEME") == QLatin1String("dark");
        tovran::test::preparePictureApplication();
        // Held by pointer so that the shorter walks can destroy it in the middle of a run.
        auto backend = std::make_unique<devbackend::DevBackend>();
        // The backend must be listening before its address is handed to the store below.
        QVERIFY(backend->listen());
        // Settings go to a temporary folder, which is deleted when this method returns, so a run
        // starts without those of an earlier one.
        QTemporaryDir storeDir;
        // Theme and backend address are put in place before the application starts.
        tovran::test::usePictureStore(storeDir.path(), dark, backend->baseUrl());

        QVERIFY(tovran::test::startPictureApplication());
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        qInfo() << "available" << available << "frame" << pictureMainWindow()->frameGeometry() << "minimum"
                << pictureMainWindow()->minimumSize();
        shoot(QStringLiteral("landing"));
        auditTabOrder(pictureMainWindow(), QStringLiteral("landing"));
        // Compared exactly, so an unset or unknown value leads to the full walk. The landing
        // pictures are taken in all three cases.
        if (qEnvironmentVariable("TOVRAN_WALK_ONLY") == QLatin1String("map")) {
            walkMonitoringMapSizes(backend);
            return;
        }
        if (qEnvironmentVariable("TOVRAN_WALK_ONLY") == QLatin1String("ops")) {
            walkOperationsCenterAndOutage(backend);
            return;
        }

        // The smallest window the application allows.
        const QRect first = pictureMainWindow()->geometry();
        pictureMainWindow()->resize(pictureMainWindow()->minimumSize());
        QTest::qWait(800);
        shoot(QStringLiteral("landing-minimum"));
        pictureMainWindow()->setGeometry(first);

        Navigator *navigator = findInMainWindow<Navigator>();
        // A real wheel turn over the unfocused barangay drop-down scrolls the
        // form, never the choice.
        auto *form = new RegisterScreen({3, QStringLiteral("VLM-003"), QStringLiteral("San Isidro"), true});
        navigator->push(form);
        // The drop-down may be used only once the form has switched to that kind of field, which
        // can take a moment, hence the wait of up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(form->barangayField() == RegisterScreen::BarangayField::dropDown, 10000);
        QTest::qWait(800);
        QComboBox *dropDown = form->barangayDropDown();
        const QString before = dropDown->currentText();
        const QPoint at = dropDown->mapToGlobal(dropDown->rect().center());
        if (!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            // X reports a wheel turn down as button 5, so this moves the pointer over the field
            // and turns the wheel by two notches.
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                         QString::number(at.y()), QStringLiteral("click"),
                                                         QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("5")});
            QTest::qWait(500);
            qInfo() << "wheel over the drop-down:" << before << "->" << dropDown->currentText()
                    << "focused" << dropDown->hasFocus();
            // The choice must be the same as before the wheel turned. Without xdotool this check
            // is not made.
            QCOMPARE(dropDown->currentText(), before);
        }
        shoot(QStringLiteral("register-after-wheel"));
        auditTabOrder(form, QStringLiteral("register"));
        // Everything filled in but the residency box: its message must leave the box in view.
        form->nameField()->setText(QStringLiteral("Juana Dela Cruz"));
        form->emailField()->setText(QStringLiteral("juana.walk@example.com"));
        form->mobileField()->setText(QStringLiteral("09171234567"));
        // Picks the first entry only if none is chosen and the list has one. The signal is emitted
        // by hand because setting the index does not send it.
        if (dropDown->currentIndex() < 0 && dropDown->count() > 0) {
            dropDown->setCurrentIndex(0);
            emit dropDown->activated(0);
        }
        form->passwordField()->setText(QStringLiteral("Walk#Pass2025"));
        form->confirmationField()->setText(QStringLiteral("Walk#Pass2025"));
        // Unticked explicitly, so the residency box is what stops the form from being submitted.
        form->residencyBox()->setChecked(false);
        form->submitButton()->click();
        QTest::qWait(300);
        shoot(QStringLiteral("register-residency-snack-bar"));
        navigator->pop();

        navigator->push(new RegistrationOnboardingScreen);
        QTest::qWait(1200);
        // The letters go to whatever the new screen has given the focus, so this also shows
        // whether typing can begin without a click.
        QTest::keyClicks(focused(), QStringLiteral("san"));
        QTest::keyClick(focused(), Qt::Key_Down);
        shoot(QStringLiteral("onboarding-keyboard"));
        auditTabOrder(pictureMainWindow(), QStringLiteral("onboarding"));
        navigator->pop();

        auto *login = new LoginScreen;
        navigator->push(login);
        QTest::qWait(1200);
        QTest::keyClicks(focused(), QStringLiteral("admin@tovran.demo"));
        QTest::keyClick(focused(), Qt::Key_Return);
        // focused() is asked anew for each key, so the password goes wherever Return in the e-mail
        // field has moved the focus.
        QTest::keyClicks(focused(), QStringLiteral("wrong-password"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTest::qWait(1500);
        shoot(QStringLiteral("login-error"));
        auditTabOrder(login, QStringLiteral("login"));
        // Tab from the password reaches the next control, never its eye (Alt+F8 shows the password).
        login->passwordField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(login->passwordField(), Qt::Key_Tab);
        // The eye is a child of the password field, so the new focus widget must be neither the
        // field nor a direct child of it. The first condition guards the others against a null
        // focus widget.
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget() != login->passwordField() &&
                QApplication::focusWidget()->parentWidget() != login->passwordField());
        // The drawn focus ring has to sit on the very widget that takes the keys.
        QVERIFY(FocusRing::ringedWidget() == QApplication::focusWidget());
        shoot(QStringLiteral("login-tab-from-password"));
        // Removes what the failed attempt may have left, which would otherwise stand in front of
        // the right password.
        login->passwordField()->clear();
        QTest::keyClicks(login->passwordField(), QStringLiteral("AdminDemo2025"));
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        QTest::qWait(2500);
        shoot(QStringLiteral("dashboard"));

        auto *console = findInMainWindow<AdminDashboardScreen>();
        console->selectDashboardPage(AdminDashboardPage::users);
        QTest::qWait(2500);
        shoot(QStringLiteral("users"));
        console->selectDashboardPage(AdminDashboardPage::myProfile);
        QTest::qWait(1500);
        shoot(QStringLiteral("profile"));
        console->selectDashboardPage(AdminDashboardPage::settings);
        QTest::qWait(1500);
        shoot(QStringLiteral("settings"));
        // Opens the sign-out question only for its picture; rejecting it below keeps the session
        // for the pages that follow.
        console->confirmLogout();
        QTest::qWait(600);
        shoot(QStringLiteral("sign-out-dialog"));
        closeDialogs();

        // Every console page, and Tab through each.
        for (int page = AdminDashboardPage::first; page <= AdminDashboardPage::last; ++page) {
            // The map has its own visit after the loop, with a longer wait and its labels switched
            // on.
            if (page == AdminDashboardPage::monitoringMap) continue;
            console->selectDashboardPage(page);
            QTest::qWait(2500);
            const QString name = QStringLiteral("page-%1").arg(page, 2, 10, QLatin1Char('0'));
            shoot(name);
            auditTabOrder(pictureMainWindow(), name);
        }

        console->selectDashboardPage(AdminDashboardPage::monitoringMap);
        QTest::qWait(4000);
        if (auto *map = pictureMainWindow()->findChild<MonitoringMapController *>()) map->setShowBarangayLabels(true);
        QTest::qWait(2500);
        shoot(QStringLiteral("map-labels"));

        // The stations page's dialogs.
        console->selectDashboardPage(AdminDashboardPage::stations);
        QTest::qWait(2500);
        if (QPushButton *add = buttonNamed(QStringLiteral("Add Station"))) {
            // No timer here, unlike in shootDialogFrom: the picture depends on click() returning
            // while the dialog is still open.
            add->click();
            QTest::qWait(1500);
            shoot(QStringLiteral("station-add"));
            if (QDialog *dialog = openDialog()) auditTabOrder(dialog, QStringLiteral("station-add"));
            closeDialogs();
        }
        // Deleting from the keyboard asks first, and Enter keeps the station.
        if (auto *table = findInMainWindow<StationDirectoryTable>()) {
            table->setFocus(Qt::TabFocusReason);
            // Delete acts on the current row, so the first one is made current before the key is
            // sent.
            table->setCurrentIndex(table->model()->index(0, 0));
            QTest::keyClick(table, Qt::Key_Delete);
            // Expecting Cancel as the default means that pressing Enter by reflex deletes nothing.
            checkConfirmation(QStringLiteral("station-delete"), QStringLiteral("Cancel"));
        }
        console->selectDashboardPage(AdminDashboardPage::alerts);
        QTest::qWait(2500);
        if (QPushButton *create = buttonNamed(QStringLiteral("Create Incident"))) {
            create->click();
            QTest::qWait(1500);
            shoot(QStringLiteral("incident-dialog"));
            if (QDialog *dialog = openDialog()) auditTabOrder(dialog, QStringLiteral("incident-dialog"));
            closeDialogs();
        }
        console->selectDashboardPage(AdminDashboardPage::manageApis);
        QTest::qWait(2500);
        if (auto *update = pictureMainWindow()->findChild<QPushButton *>(QStringLiteral("updateCredentialButton"))) {
            update->click();
            QTest::qWait(1500);
            shoot(QStringLiteral("credential-dialog"));
            if (QDialog *dialog = openDialog()) auditTabOrder(dialog, QStringLiteral("credential-dialog"));
            closeDialogs();
        }

        // The reports page's template editor and builder, the users page's
        // form, the branding dialog and the profile's icon choice.
        console->selectDashboardPage(AdminDashboardPage::reports);
        QTest::qWait(2500);
        // The lookup may give null, which shootDialogFrom logs and passes over.
        shootDialogFrom(buttonNamed(QStringLiteral("New Template")), QStringLiteral("template-editor"));
        if (auto *builder = pictureMainWindow()->findChild<QWidget *>(QStringLiteral("reports-tab-builder"))) {
            // The tab is looked up as a plain widget, which has no click() of its own, so it gets
            // a mouse event.
            QTest::mouseClick(builder, Qt::LeftButton);
            QTest::qWait(2500);
            shoot(QStringLiteral("report-builder"));
            auditTabOrder(pictureMainWindow(), QStringLiteral("report-builder"));
            walkReportBuilderDialogs();
        }
        if (auto *buildNew = pictureMainWindow()->findChild<QPushButton *>(QStringLiteral("reports-build-new-report"))) {
            // Focused but not pressed: the picture is about how a filled button looks with the
            // keyboard focus.
            buildNew->setFocus(Qt::TabFocusReason);
            shoot(QStringLiteral("reports-focused-filled-button"));
        }
        console->selectDashboardPage(AdminDashboardPage::users);
        QTest::qWait(2500);
        shootDialogFrom(buttonNamed(QStringLiteral("Create User")), QStringLiteral("user-form"));
        console->selectDashboardPage(AdminDashboardPage::settings);
        QTest::qWait(2000);
        shootDialogFrom(buttonNamed(QStringLiteral("Manage Branding")), QStringLiteral("branding-dialog"));
        console->selectDashboardPage(AdminDashboardPage::myProfile);
        QTest::qWait(2000);
        shootDialogFrom(buttonNamed(QStringLiteral("Choose Icon")), QStringLiteral("profile-icon-dialog"));

        // The whole screen: nothing is cut that has room.
        pictureMainWindow()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        console->selectDashboardPage(AdminDashboardPage::dashboard);
        QTest::qWait(2500);
        shoot(QStringLiteral("dashboard-wide"));
        // Grabs the parent of the count to get what surrounds it as well. The file has a fixed
        // name and takes no step number.
        if (QWidget *health = pictureMainWindow()->findChild<QWidget *>(QStringLiteral("healthyCount")))
            health->parentWidget()->grab().save(QStringLiteral("%1/station-health.png").arg(dir_));

        // The narrowest window the application allows.
        pictureMainWindow()->showNormal();
        pictureMainWindow()->resize(pictureMainWindow()->minimumSize());
        console->selectDashboardPage(AdminDashboardPage::dashboard);
        QTest::qWait(2000);
        shoot(QStringLiteral("dashboard-minimum"));
        pictureMainWindow()->setGeometry(first);

        // The barangay responder's app, page by page.
        signOut();
        qInfo().noquote() << "after signing out the window is titled" << pictureMainWindow()->windowTitle();
        shoot(QStringLiteral("landing-after-sign-out"));
        signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025"));
        // This account opens a different app, so its own screen type is awaited rather than the
        // dashboard.
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<BdrrmApp>(), 10000);
        QTest::qWait(2500);
        for (BdrrmDestination destination : {BdrrmDestination::dashboard, BdrrmDestination::monitoring,
                                             BdrrmDestination::alerts, BdrrmDestination::incidentReports,
                                             BdrrmDestination::myAccount}) {
            // The app is looked up again for each destination instead of keeping a pointer across
            // the waits.
            findInMainWindow<BdrrmApp>()->select(destination);
            QTest::qWait(2000);
            const QString name = QStringLiteral("responder-%1").arg(int(destination));
            shoot(name);
            auditTabOrder(pictureMainWindow(), name);
            // Done after the page's own picture and audit, so that the sheet covers neither.
            if (destination == BdrrmDestination::monitoring) {
                BdrrmMonitoringPage *monitoring = findInMainWindow<BdrrmApp>()->monitoringPage();
                // Without stations there is no first one to show, so the sheet is skipped.
                if (monitoring && !monitoring->controller()->stations().isEmpty()) {
                    monitoring->showStationDetails(monitoring->controller()->stations().first());
                    QTest::qWait(800);
                    shoot(QStringLiteral("responder-station-sheet"));
                    // Closed again so that the sheet does not lie over the next destination.
                    if (QDialog *sheet = monitoring->stationSheet()) sheet->reject();
                    QTest::qWait(400);
                }
            }
        }
        if (QPushButton *signOutButton = buttonNamed(QStringLiteral("Sign Out"))) {
            signOutButton->click();
            // The question is rejected after the check, so the account is still signed in until
            // signOut() below.
            checkConfirmation(QStringLiteral("responder-sign-out"), QStringLiteral("Sign Out"));
        }

        // The citizen's app.
        signOut();
        signIn(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025"));
        // A fixed wait instead of a check for a certain screen, so a sign-in that fails here shows
        // in the picture and does not stop the walk.
        QTest::qWait(3000);
        shoot(QStringLiteral("citizen"));
        auditTabOrder(pictureMainWindow(), QStringLiteral("citizen"));
        if (QPushButton *everywhere = buttonNamed(QStringLiteral("Sign Out All Devices"))) {
            everywhere->click();
            // Expects the confirming button as the default, unlike the question about deleting a
            // station; it too is rejected afterwards.
            checkConfirmation(QStringLiteral("citizen-sign-out-all"), QStringLiteral("Sign Out All"));
        }
        pictureMainWindow()->close();
        QTest::qWait(300);
    }
};

// Creates the application object and runs the slot above. The moc include that follows is needed
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TstDesktopWalk)
#include "desktop_walk.moc"
