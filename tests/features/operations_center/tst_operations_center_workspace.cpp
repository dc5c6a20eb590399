/*
 * Exercises the operations workspace from single widgets up to the whole page. Canvas, library and
 * dialog tests feed inputs straight into a widget and read what it asks for through recorded
 * callbacks, so nothing changes unless the test supplies new inputs. Page tests sign in to a local
 * backend or a scripted server, wait for the layouts to load, and then act by mouse and keyboard
 * through the real controller. The secure store and the window registry are shared by the process:
 * page tests put a fresh store in place before signing in, and tests that open further windows
 * reset the registry at the end.
 */
#include "core/network/api_exception.h"
#include "core/platform/secure_store.h"
#include "dev_backend.h"
#include "features/operations_center/controllers/operations_center_cross_window_data_bridge.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_main_data_hub.h"
#include "features/operations_center/models/operations_center_widget_registry.h"
#include "features/operations_center/models/operations_center_window_launch_arguments.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "features/operations_center/widgets/operations_center_authoritative_configuration_dialog.h"
#include "features/operations_center/widgets/operations_center_static_workspace.h"
#include "features/operations_center/widgets/operations_center_station_configuration_dialog.h"
#include "features/operations_center/widgets/operations_center_widget_library.h"
#include "features/operations_center/widgets/operations_center_workspace_toolbar.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/material_icon.h"
#include "shared/platform/windows/windows_multi_window_service.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"
#include "support/backend_sign_in.h"
#include "support/memory_store.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::runTask;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using Type = OperationsCenterWidgetType;
using Item = OperationsCenterLayoutItem;

namespace {

// Lets fixtures be written with single quotes. Every apostrophe is turned into a double quote, so
// a fixture text cannot contain one as a character. The copy is needed because replace() works in
// place.
Json doc(const QString &text) { return Json::parse(ss(QString(text).replace(QLatin1Char('\''), QLatin1Char('"')))); }

Item tile(const QString &id, Type type, int x, int y, int w, int h, bool locked = false,
          OperationsCenterWidgetConfig config = {}) {
    return Item(id, type, x, y, w, h, false, locked, std::move(config));
}

// Records what the canvas asks its host for.
struct Calls {
    // The callbacks capture this object's address, so it has to stay in place and outlive the
    // canvas. Tests declare it before the canvas, which is then destroyed first.
    QStringList log;
    OperationsCenterWorkspaceActions actions(bool edit = true) {
        OperationsCenterWorkspaceActions a;
        a.sendToDisplay = [this](const QString &id) { log << QStringLiteral("send %1").arg(id); };
        // View mode leaves the other callbacks empty. The canvas sees an empty callback as a
        // missing ability, so this mirrors what the page hands over outside edit mode.
        if (!edit) return a;
        a.move = [this](const QString &id, int x, int y) { log << QStringLiteral("move %1 %2,%3").arg(id).arg(x).arg(y); };
        a.resize = [this](const QString &id, int x, int y, int w, int h) {
            log << QStringLiteral("resize %1 %2,%3 %4x%5").arg(id).arg(x).arg(y).arg(w).arg(h);
        };
        a.select = [this](const QString &id) { log << QStringLiteral("select %1").arg(id); };
        a.toggleLock = [this](const QString &id) { log << QStringLiteral("lock %1").arg(id); };
        a.unplace = [this](const QString &id) { log << QStringLiteral("unplace %1").arg(id); };
        a.duplicate = [this](const QString &id) { log << QStringLiteral("duplicate %1").arg(id); };
        a.remove = [this](const QString &id) { log << QStringLiteral("remove %1").arg(id); };
        a.configure = [this](const QString &id) { log << QStringLiteral("configure %1").arg(id); };
        return a;
    }
};

// Asks whether the widget would be visible within its window, so it does not depend on the window
// itself being on screen. A widget that does not exist counts as not shown, and so a negated check
// also passes when the control was never made.
bool shown(const QWidget *root, const QString &name) {
    const auto *widget = root->findChild<QWidget *>(name);
    return widget && widget->isVisibleTo(root->window());
}

// Finds a dialog by object name among the application's open windows. Hidden ones are passed over,
// because a dismissed dialog can linger until it is deleted. A window of the right name but the
// wrong type gives null.
template <typename T = QWidget>
T *visibleTopLevel(const QString &name) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible()) return qobject_cast<T *>(widget);
    }
    return nullptr;
}

// Waits for a dialog that opens through the event loop. The outcome of the wait is dropped on
// purpose: the lookup is repeated, and a timeout shows up as null, which callers check.
template <typename T = QWidget>
T *waitForTopLevel(const QString &name) {
    (void)QTest::qWaitFor([&] { return visibleTopLevel<T>(name) != nullptr; });
    return visibleTopLevel<T>(name);
}

const WindowsDisplayInfo wallDisplay(QStringLiteral("HDMI-2"), QStringLiteral("Wall"), 1280, 1024, 1920, 0, 1280, 1024,
                                     1.0, false);

// Stands in for the display picker and answers at once, so sending a tile needs no dialog.
QCoro::Task<std::optional<WindowsDisplayInfo>> chooseWall(QWidget *) { co_return wallDisplay; }

// The text is taken by value because a coroutine keeps copies of its parameters in its own frame,
// whereas a reference could outlive the string it came from.
QCoro::Task<OperationsCenterConfigurationCatalog> catalogOf(QString json) {
    co_return OperationsCenterConfigurationCatalog::fromJson(doc(json));
}

QCoro::Task<OperationsCenterConfigurationCatalog> failingCatalog(QString message) {
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // exception is then stored in the task and surfaces where the task is awaited, as a failed
    // request would, and not at the call.
    throw ApiException(message, 500);
    co_return OperationsCenterConfigurationCatalog();
}

// Chosen for its edge cases: one id in lower case that sorts before "ST-2" only when case is
// ignored, an inactive station with an empty neighbourhood, a numeric barangay id, and trend
// windows without "48h".
const QString catalogJson = QStringLiteral(
    "{'stations':[{'station_id':'ST-2','station_name':'Harbor','neighborhood':'Pier','is_active':true},"
    "{'station_id':'st-1','station_name':'Hill','neighborhood':'','is_active':false}],"
    "'barangays':[{'id':12,'name':'Poblacion','code':'POB'}],"
    "'map_layers':[{'value':'rainfall','label':'Rainfall'}],"
    "'alert_types':[{'value':'heat_index','label':'Heat index'}],"
    "'trend_windows':[{'value':'6h','label':'6 hours'},{'value':'24h','label':'24 hours'}]}");

// A handler that re-renders the widget that called it, which replaces the
// inputs holding the handler, and then notes whether its own captures were
// destroyed meanwhile. It reaches the widget and the notes through these, not
// through captures of its own.
std::function<void()> rerenderNow;
// Globals because the handler must still be able to report after its own captures have been
// destroyed. They keep their values between rows, so the test clears them first.
bool handlerRan = false;
bool handlerReleased = false;
bool releasedWhileRunning = false;
// Notes the moment it is destroyed. It is held by a shared pointer since std::function copies what
// it holds, so the flag is set when the last copy of the handler goes, not when some temporary
// copy does.
struct HandlerProbe {
    ~HandlerProbe() { handlerReleased = true; }
};

template <typename... Args>
std::function<void(Args...)> rerenderingHandler() {
    return [probe = std::make_shared<HandlerProbe>()](Args...) {
        // The order matters: render first, then read the release flag. If the widget kept the sole
        // copy of the handler and dropped it during the render, the flag is already true when the
        // next line reads it.
        rerenderNow();
        releasedWhileRunning = handlerReleased;
        handlerRan = true;
    };
}

} // namespace

// The workspace screens: the canvas by mouse and keyboard, the library, the
// configuration dialogs, and the page against the stand-in backend.
class TstOperationsCenterWorkspace : public QObject {
    Q_OBJECT

    std::unique_ptr<OperationsCenterStaticWorkspace> canvasWith(const QList<Item> &items, bool edit, Calls &calls,
                                                                std::optional<QString> selected = std::nullopt) {
        // The canvas gets no live data sources, so the tiles are tested for placement and controls
        // alone. At 960 px a column step is 81: twelve columns of 69 with gaps of 12 between them.
        auto canvas = std::make_unique<OperationsCenterStaticWorkspace>(OperationsCenterTileSources{});
        canvas->setInputs({items, edit, selected, calls.actions(edit)});
        canvas->setAvailableSize(960, 0);
        canvas->show();
        // Key and focus checks need this, as Qt gives the keyboard focus to a widget only while
        // its window is active.
        QApplication::setActiveWindow(canvas.get());
        return canvas;
    }

    // The page in a 1366x768 window, signed in to the stand-in backend, its
    // layouts loaded; none when the backend could not be reached.
    static OperationsCenterPage *loadedPage(devbackend::DevBackend &backend, QWidget &window) {
        // The backend must listen before its address is used, and the store must be replaced
        // before signing in so that the session ends up in memory. The page belongs to the window,
        // and callers declare the backend first, so it outlives both.
        if (!backend.listen()) return nullptr;
        SecureStore::setShared(std::make_shared<tovran::test::MemoryStore>());
        if (!tovran::test::serveBackendSignedIn(backend.baseUrl(), "admin@tovran.demo", "AdminDemo2025")) return nullptr;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.resize(1366, 768);
        auto *page = new OperationsCenterPage(&window);
        page->resize(window.size());
        window.show();
        QApplication::setActiveWindow(&window);
        // Waits for loading to end, not for success: a page whose load failed would also be
        // returned here.
        if (!QTest::qWaitFor([page] { return !page->controller()->isLoading(); })) return nullptr;
        return page;
    }

private slots:
    void initTestCase() {
        // Redirects Qt's standard paths to test locations, so a run does not touch the settings of
        // the person running it.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        // Takes the running time out of animations, so that sizes and visibility can be checked
        // right after an action.
        Motion::setDurationScale(0);
    }

    void canvas_placesTilesOnTheGridAndGrowsWhileDragging() {
        Calls calls;
        auto canvas = canvasWith({tile("a", Type::stationStatus, 2, 1, 4, 3)}, true, calls);
        canvas->setAvailableSize(1200, 0);
        // At 1200 px a column step is 101 and a row step is 90, each including a gap of 12. Column
        // 2 starts at 2 x 101 = 202 and row 1 at 90; four columns are 4 x 101 - 12 = 392 wide and
        // three rows are 3 x 90 - 12 = 258 high.
        QCOMPARE(canvas->tileWidget(QStringLiteral("a"))->geometry(), QRect(202, 90, 392, 258));
        // The canvas ends with its lowest tile: 90 + 258 = 348.
        QCOMPARE(canvas->height(), 348);

        auto *handle = canvas->findChild<QWidget *>(QStringLiteral("operations-center-drag-handle-a"));
        QVERIFY(handle && handle->isVisible());
        // Pressing the handle starts a drag without selecting the tile.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(15, 15));
        QCOMPARE(canvas->gesture().draggingId(), QStringLiteral("a"));
        QVERIFY(calls.log.isEmpty());
        // Two rows more than the four in use: 6 x 90 - 12 = 528. Without this growth a tile could
        // not be dragged below the present end.
        QCOMPARE(canvas->height(), 528); // six rows to drop into
        // Qt sends mouse moves with the pointer's global position: two columns right.
        QMouseEvent move(QEvent::MouseMove, QPointF(15 + 202, 15), handle->mapToGlobal(QPointF(15 + 202, 15)),
                         Qt::NoButton, Qt::LeftButton, {});
        // Sent as a hand-made event so that it carries the left button as held, the global
        // position and no pressed button of its own, which is how a real drag arrives.
        QApplication::sendEvent(handle, &move);
        // The preview counts from one while the model counts from zero: 202 px are two column
        // steps, so the tile goes from x 2 to x 4, shown as C5, and y 1 is shown as R2.
        QCOMPARE(canvas->dragPreviewText(), QStringLiteral("SNAP · C5 · R2 · 4×3"));
        // The handle travelled with the tile: the pointer is over its grip again.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(15, 15));
        QCOMPARE(calls.log, QStringList{"move a 4,1"});
        QVERIFY(canvas->gesture().isIdle());
        // Back to the old height because the move was only recorded. The canvas does not apply it
        // by itself; the new position would have to come in through setInputs.
        QCOMPARE(canvas->height(), 348);
    }

    void canvas_keyboardMovesAndResizesTheFocusedTile() {
        Calls calls;
        auto canvas = canvasWith({tile("a", Type::temperature, 0, 0, 3, 3), tile("l", Type::temperature, 6, 0, 3, 3, true)},
                                 true, calls, QStringLiteral("a"));
        auto *a = canvas->tileWidget(QStringLiteral("a"));
        a->setFocus(Qt::TabFocusReason);
        QTest::keyClick(a, Qt::Key_Right);
        QTest::keyClick(a, Qt::Key_Down);
        QTest::keyClick(a, Qt::Key_Left); // already in the first column: nothing to ask for
        QTest::keyClick(a, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(a, Qt::Key_Up, Qt::ShiftModifier);
        // Each request starts from 0,0 because the recorder applies nothing: Down after Right asks
        // for 0,1 and not 1,1. With Shift the arrows change the size, so Right gives 4x3 and Up
        // gives 3x2. The Left key leaves no entry.
        QCOMPARE(calls.log, (QStringList{"move a 1,0", "move a 0,1", "resize a 0,0 4x3", "resize a 0,0 3x2"}));

        // A locked tile keeps its place, and focusing it selects it for the keys.
        calls.log.clear();
        auto *locked = canvas->tileWidget(QStringLiteral("l"));
        locked->setFocus(Qt::TabFocusReason);
        QCOMPARE(calls.log, QStringList{"select l"});
        // The recorder does not select anything, so the selection is fed in by hand. Without it
        // the keys below would fail for lack of a selection and prove nothing about the lock.
        canvas->setInputs({canvas->inputs().items, true, QStringLiteral("l"), calls.actions()});
        QTest::keyClick(locked, Qt::Key_Left);
        QTest::keyClick(locked, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(calls.log, QStringList{"select l"});
    }

    // A configured tile is made anew: the new one takes over the focus, also
    // when a dialog held the window's focus meanwhile, and no neighbour is
    // selected on the way. The arrows move only the selected tile.
    void canvas_configuredTileKeepsTheFocusAndOnlyTheSelectedTileMoves() {
        Calls calls;
        const auto items = [](const QString &station) {
            return QList<Item>{tile("a", Type::temperature, 0, 0, 3, 3, false, OperationsCenterWidgetConfig(station)),
                               tile("b", Type::temperature, 3, 0, 3, 3)};
        };
        auto canvas = canvasWith(items(QStringLiteral("ST-1")), true, calls, QStringLiteral("a"));
        // A guarded pointer, because the next setInputs replaces this tile and may delete it. The
        // pointer then becomes null instead of dangling, and the comparison further down stays
        // valid.
        QPointer<OperationsCenterCanvasTile> old = canvas->tileWidget(QStringLiteral("a"));
        old->setFocus(Qt::TabFocusReason);
        QVERIFY(old->hasFocus());

        // Only the station of tile "a" differs, and that is enough for a new tile widget. The
        // recorder is the same, so a stray selection during the exchange would appear in the log.
        canvas->setInputs({items(QStringLiteral("ST-2")), true, QStringLiteral("a"), calls.actions()});
        auto *configured = canvas->tileWidget(QStringLiteral("a"));
        QVERIFY(configured != old.data());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(configured));
        QTest::keyClick(configured, Qt::Key_Right);
        QCOMPARE(calls.log, QStringList{"move a 1,0"});

        // The same with the focus in a dialog while the tile is made anew.
        QWidget dialog;
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // The dialog has to be active before the tile is replaced. Otherwise the canvas would
        // still hold the focus, and this would repeat the first case.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        canvas->setInputs({items(QStringLiteral("ST-3")), true, QStringLiteral("a"), calls.actions()});
        dialog.hide();
        QApplication::setActiveWindow(canvas.get());
        QVERIFY(QTest::qWaitForWindowActive(canvas.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(canvas->tileWidget(QStringLiteral("a"))));
        QCOMPARE(calls.log, QStringList{"move a 1,0"});

        // A tile focused without being selected (a press on its grip) is
        // selected by the first arrow, not moved.
        calls.log.clear();
        auto *other = canvas->tileWidget(QStringLiteral("b"));
        other->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(other, Qt::Key_Left);
        // Tile "b" sits at x 3, so Left would have been a legal move. The single "select b" shows
        // that the selection decided it and not the edge of the grid.
        QCOMPARE(calls.log, QStringList{"select b"});
    }

    void canvas_headerControlsFollowModeSelectionAndLock() {
        Calls calls;
        // One tile for each rule: "a" is an unlocked map, a type that may be placed once, and "l"
        // is a locked wind tile.
        const QList<Item> items{tile("a", Type::liveMonitoringMap, 0, 0, 8, 6), tile("l", Type::wind, 8, 0, 4, 3, true)};
        auto canvas = canvasWith(items, false, calls);
        canvas->setAvailableSize(1500, 0);  // room for every control in the headers
        // View mode: only sending to a display and the locked mark.
        QVERIFY(shown(canvas.get(), "operations-center-send-to-display-a"));
        QVERIFY(!shown(canvas.get(), "operations-center-drag-handle-a"));
        QVERIFY(!shown(canvas.get(), "operations-center-lifecycle-menu-a"));
        QVERIFY(!shown(canvas.get(), "operations-center-resize-corner-bottom-right-a"));
        QTest::mouseClick(canvas->tileWidget(QStringLiteral("a"))->content(), Qt::LeftButton);
        QVERIFY(calls.log.isEmpty()); // pressing a tile selects nothing in view mode
        QTest::mouseClick(canvas->findChild<QToolButton *>(QStringLiteral("operations-center-send-to-display-a")),
                          Qt::LeftButton);
        QCOMPARE(calls.log, QStringList{"send a"});

        // Edit mode, the locked tile selected: the lock toggle shows an open padlock, no handle or corners.
        calls.log.clear();
        canvas->setInputs({items, true, QStringLiteral("l"), calls.actions()});
        QVERIFY(shown(canvas.get(), "operations-center-lock-toggle-l"));
        QCOMPARE(canvas->findChild<QToolButton *>(QStringLiteral("operations-center-lock-toggle-l"))->toolTip(),
                 QStringLiteral("Unlock monitoring object"));
        QVERIFY(!shown(canvas.get(), "operations-center-drag-handle-l"));
        QVERIFY(!shown(canvas.get(), "operations-center-resize-corner-top-left-l"));
        QVERIFY(!shown(canvas.get(), "operations-center-unplace-l"));
        QVERIFY(shown(canvas.get(), "operations-center-drag-handle-a"));
        QVERIFY(shown(canvas.get(), "operations-center-resize-corner-top-left-a"));
        QVERIFY(!shown(canvas.get(), "operations-center-lifecycle-menu-a")); // not selected

        // The menu of the selected locked map tile: only one map, and a locked tile is not removed.
        const auto *configure = canvas->findChild<QAction *>(QStringLiteral("operations-center-configure-l"));
        const auto *duplicate = canvas->findChild<QAction *>(QStringLiteral("operations-center-duplicate-l"));
        const auto *remove = canvas->findChild<QAction *>(QStringLiteral("operations-center-remove-permanently-l"));
        // Tile "l" is a wind tile, so a second one is allowed even though this one is locked. The
        // lock forbids the removal but not configuring or duplicating.
        QVERIFY(configure->isEnabled() && duplicate->isEnabled() && !remove->isEnabled());
        canvas->setInputs({items, true, QStringLiteral("a"), calls.actions()});
        // Tile "a" is the map, and the canvas already holds one, so its duplicate entry is
        // disabled though the tile is unlocked and selected.
        QVERIFY(!canvas->findChild<QAction *>(QStringLiteral("operations-center-duplicate-a"))->isEnabled());
        QVERIFY(shown(canvas.get(), "operations-center-unplace-a"));

        // Pressing the content of a tile selects it.
        QTest::mouseClick(canvas->tileWidget(QStringLiteral("l"))->content(), Qt::LeftButton, {}, QPoint(40, 60));
        QCOMPARE(calls.log, QStringList{"select l"});
    }

    // A selected tile too narrow for its five header controls keeps its title
    // readable: what does not fit goes into its menu (the lock first, sending
    // last), where it does the same; the menu and the grip stay.
    void canvas_narrowTileFoldsHeaderControlsIntoItsMenu_data() {
        QTest::addColumn<int>("canvasWidth");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("inHeader");
        // In the order of the header from left to right, which the test loop follows too, so lists
        // can be compared directly.
        const QStringList all{"unplace", "send-to-display", "lifecycle-menu", "lock-toggle", "drag-handle"};
        const QStringList fewest{"lifecycle-menu", "drag-handle"};
        // The canvas keeps 960 px at 1366, library open or not.
        QTest::newRow("3 columns at 1366") << 960 << 3 << fewest;
        QTest::newRow("4 columns at 1366") << 960 << 4 << fewest;
        QTest::newRow("3 columns at 1920") << 1500 << 3 << QStringList{"send-to-display", "lifecycle-menu", "drag-handle"};
        QTest::newRow("4 columns at 1920") << 1500 << 4 << all;
        QTest::newRow("8 columns at 1366") << 960 << 8 << all;
    }
    void canvas_narrowTileFoldsHeaderControlsIntoItsMenu() {
        QFETCH(int, canvasWidth);
        QFETCH(int, columns);
        QFETCH(QStringList, inHeader);
        Calls calls;
        auto canvas = canvasWith({tile("a", Type::stationStatus, 0, 0, columns, 3)}, true, calls, QStringLiteral("a"));
        canvas->setAvailableSize(canvasWidth, 0);
        QApplication::processEvents();  // the header places its controls on their layout's request
        auto *tileWidget = canvas->tileWidget(QStringLiteral("a"));
        QStringList shownControls;
        // Starts at the right edge of the tile and moves left to the first visible control, so it
        // marks where the title has to stop. Folded controls are skipped, since their old
        // positions mean nothing.
        int controlsLeft = tileWidget->width();
        for (const char *name : {"unplace", "send-to-display", "lifecycle-menu", "lock-toggle", "drag-handle"}) {
            auto *control = canvas->findChild<QWidget *>(QStringLiteral("operations-center-%1-a").arg(QLatin1String(name)));
            if (!control->isVisibleTo(canvas.get())) continue;
            shownControls << name;
            controlsLeft = std::min(controlsLeft, control->mapTo(tileWidget, QPoint(0, 0)).x());
        }
        QCOMPARE(shownControls, inHeader);
        // The title is drawn from 14 px in to 8 px short of the controls; a
        // wide header keeps 12 and its badge up to 108 more. "Station Status"
        // fits whole in what is left.
        const int titleRoom = controlsLeft - 14 - (tileWidget->width() >= 300 ? 12 + 108 : 8);
        QVERIFY2(QFontMetricsF(uiFont(14, QFont::Bold)).horizontalAdvance(QStringLiteral("Station Status")) <= titleRoom,
                 qPrintable(QStringLiteral("controls start at %1 of %2").arg(controlsLeft).arg(tileWidget->width())));

        auto *menu = canvas->findChild<QMenu *>(QStringLiteral("operations-center-lifecycle-menu-popup-a"));
        for (const char *name : {"unplace", "send-to-display", "lock-toggle"}) {
            auto *entry = menu->findChild<QAction *>(QStringLiteral("operations-center-menu-%1-a").arg(QLatin1String(name)));
            // A control is in exactly one of the two places. If it were in both, or in neither,
            // this would fail for that name.
            QCOMPARE(entry->isVisible(), !inHeader.contains(QLatin1String(name)));
            // Triggered at once while the menu is closed, which works because the recorder changes
            // no inputs and so the entries stay alive through the loop.
            if (entry->isVisible()) entry->trigger();
        }
        // Built in the order in which the loop above triggers the entries: unplace, send, lock. A
        // row with all controls in the header expects an empty log.
        QStringList expected;
        if (!inHeader.contains(QStringLiteral("unplace"))) expected << "unplace a";
        if (!inHeader.contains(QStringLiteral("send-to-display"))) expected << "send a";
        if (!inHeader.contains(QStringLiteral("lock-toggle"))) expected << "lock a";
        QCOMPARE(calls.log, expected);
    }

    void canvas_resizeFromACornerSnapsAndCancels() {
        Calls calls;
        auto canvas = canvasWith({tile("a", Type::temperature, 0, 0, 3, 3)}, true, calls);
        auto *corner = canvas->findChild<QWidget *>(QStringLiteral("operations-center-resize-corner-bottom-right-a"));
        QVERIFY(corner && corner->isVisible());
        QTest::mousePress(corner, Qt::LeftButton, {}, QPoint(9, 9));
        // One column step of 81 px and one row step of 90 px from the pressed point, so the 3x3
        // tile should snap to 4x4 with its top left corner unmoved.
        QMouseEvent move(QEvent::MouseMove, QPointF(9 + 81, 9 + 90), corner->mapToGlobal(QPointF(9 + 81, 9 + 90)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(corner, &move);
        QCOMPARE(canvas->gesture().resizePreview(), (OperationsCenterCellRect{0, 0, 4, 4}));
        // Escape lets go without a change.
        QTest::keyClick(canvas->tileWidget(QStringLiteral("a")), Qt::Key_Escape);
        QVERIFY(canvas->gesture().isIdle());
        // The button is still down after Escape, and its release must not bring the dropped resize
        // back. The empty log checks exactly that.
        QTest::mouseRelease(corner, Qt::LeftButton, {}, QPoint(9 + 81, 9 + 90));
        QVERIFY(calls.log.isEmpty());
    }

    // Every control whose handler re-renders the widget it sits in: the
    // handler runs to its end with everything it captured.
    void handlers_outliveTheRenderTheyCause_data() {
        // The first three values are object names of the buttons to click; "press" and "arrow" are
        // markers that the test turns into input on the tile itself.
        QTest::addColumn<QString>("control");
        QTest::newRow("library toggle") << "operations-center-library-toggle";
        QTest::newRow("library entry") << "operations-center-library-wind";
        QTest::newRow("tile header button") << "operations-center-send-to-display-a";
        QTest::newRow("press that selects") << "press";
        QTest::newRow("arrow key") << "arrow";
    }
    void handlers_outliveTheRenderTheyCause() {
        QFETCH(QString, control);
        handlerRan = handlerReleased = releasedWhileRunning = false;
        // Both widgets are made although a row uses one. They live to the end of the function, so
        // the handler's release is caused by the render and not by the widget being destroyed.
        OperationsCenterWidgetLibrary library;
        OperationsCenterStaticWorkspace canvas{OperationsCenterTileSources{}};
        if (control.startsWith(QStringLiteral("operations-center-library"))) {
            OperationsCenterWidgetLibrary::Inputs inputs;
            if (control.endsWith(QStringLiteral("toggle"))) inputs.toggle = rerenderingHandler<>();
            else inputs.add = rerenderingHandler<Type>();
            // The inputs are moved in. A copy left behind in this function would keep the probe
            // alive and hide a handler that was released too early.
            library.setInputs(std::move(inputs));
            library.show();
            rerenderNow = [&library] { library.setInputs({}); };
            QTest::mouseClick(library.findChild<QAbstractButton *>(control), Qt::LeftButton);
        } else {
            OperationsCenterWorkspaceActions actions;
            // The tile is selected already, so this row also relies on a press asking for the
            // selection again.
            if (control == QStringLiteral("press")) actions.select = rerenderingHandler<const QString &>();
            else if (control == QStringLiteral("arrow")) actions.move = rerenderingHandler<const QString &, int, int>();
            else actions.sendToDisplay = rerenderingHandler<const QString &>();
            // Selected: the arrow keys move only the selected tile.
            canvas.setInputs({{tile("a", Type::temperature, 0, 0, 3, 3)}, true, QStringLiteral("a"), std::move(actions)});
            canvas.setAvailableSize(960, 0);
            canvas.show();
            QApplication::setActiveWindow(&canvas);
            // Removes tile "a" and all its actions while the handler of "a" is running, the
            // hardest case: both the widget that called and the stored callback are replaced.
            rerenderNow = [&canvas] { canvas.setInputs({{tile("b", Type::wind, 0, 0, 4, 3)}, true, std::nullopt, {}}); };
            auto *tileWidget = canvas.tileWidget(QStringLiteral("a"));
            if (control == QStringLiteral("press")) {
                QTest::mouseClick(tileWidget->content(), Qt::LeftButton, {}, QPoint(40, 60));
            } else if (control == QStringLiteral("arrow")) {
                tileWidget->setFocus();
                QTest::keyClick(tileWidget, Qt::Key_Right);
            } else {
                QTest::mouseClick(canvas.findChild<QToolButton *>(control), Qt::LeftButton);
            }
        }
        // The stored function refers to local widgets, so it must not survive this call.
        rerenderNow = nullptr;
        QVERIFY(handlerRan);
        QVERIFY(!releasedWhileRunning);
        QVERIFY(handlerReleased); // and let go of once it returned
    }

    void library_heldTilesCountsAndEditModeOnly() {
        OperationsCenterWidgetLibrary library;
        QList<Type> added;
        OperationsCenterWidgetLibrary::Inputs inputs;
        inputs.held = {tile("h1", Type::wind, 0, 0, 5, 4)};
        inputs.editMode = false;
        inputs.restore = [](const QString &) {};
        library.setInputs(inputs);
        library.show();
        auto *restore = library.findChild<QToolButton *>(QStringLiteral("operations-center-unplaced-restore-h1"));
        // A restore action is set above, so the button is disabled because of the mode alone, and
        // its tooltip says so.
        QVERIFY(!restore->isEnabled());
        QCOMPARE(restore->toolTip(), QStringLiteral("Switch to Edit Mode to restore"));
        QCOMPARE(library.findChild<QToolButton *>(QStringLiteral("operations-center-unplaced-remove-h1"))->toolTip(),
                 QStringLiteral("Switch to Edit Mode to remove"));
        // The held tile keeps the size it had on the grid.
        auto *held = library.findChild<QWidget *>(QStringLiteral("operations-center-unplaced-h1"));
        QVERIFY(held->findChildren<QLabel *>().last()->text() == QStringLiteral("5×4 · local"));
        // Without the add action the entries do nothing.
        QTest::mouseClick(library.findChild<QAbstractButton *>(QStringLiteral("operations-center-library-wind")),
                          Qt::LeftButton);
        QVERIFY(added.isEmpty());

        inputs.collapsed = true;
        inputs.add = [&added](Type type) { added << type; };
        inputs.held.clear();
        // A count of three digits for the narrow strip. The earlier entry has been cleared, so the
        // tooltip must read 120.
        for (int i = 0; i < 120; ++i) inputs.held << tile(QStringLiteral("h%1").arg(i), Type::wind, 0, 0, 4, 3);
        library.setInputs(inputs);
        // 56 px is the width of the collapsed strip; expanding it further down gives 260 px. No
        // animation has to be waited for, as its duration is set to zero.
        QCOMPARE(library.width(), 56);
        auto *collapsed = library.findChild<QWidget *>(QStringLiteral("operations-center-unplaced-collapsed"));
        QCOMPARE(collapsed->toolTip(), QStringLiteral("Unplaced Objects (120)"));
        // Retried because the count mark need not exist directly after setInputs.
        QTRY_VERIFY(library.findChild<QWidget *>(QStringLiteral("operations-center-unplaced-collapsed-count")));
        auto *entry = library.findChild<QAbstractButton *>(QStringLiteral("operations-center-library-rainfall"));
        QCOMPARE(entry->toolTip(), QStringLiteral("Rainfall — Add to workspace"));
        entry->setFocus();
        // Works from the keyboard and in the collapsed strip, where entries have no room for text.
        // The log then holds the type of the entry that was pressed.
        QTest::keyClick(entry, Qt::Key_Space);
        QCOMPARE(added, QList<Type>{Type::rainfall});

        inputs.collapsed = false;
        inputs.held.clear();
        library.setInputs(inputs);
        QCOMPARE(library.width(), 260);
        QTRY_VERIFY(library.findChildren<QLabel *>().size() > 0);
        bool saysNone = false;
        // The sentence has no object name to look it up by, so all labels are searched for it.
        for (auto *label : library.findChildren<QLabel *>())
            saysNone |= label->text() == QStringLiteral("No monitoring objects are currently held.");
        QVERIFY(saysNone);
    }

    // The map's notice, three pickers and their helper texts show whole over
    // a laptop-sized window; over a low window the dialog stays inside it and
    // its form scrolls.
    void authoritativeDialog_showsItsWholeFormWhereThereIsRoom_data() {
        // For each window height, whether the form must fit without scrolling.
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<bool>("whole");
        QTest::newRow("1280x800") << 800 << true;
        QTest::newRow("1366x768") << 768 << true;
        QTest::newRow("low window") << 420 << false;
    }
    void authoritativeDialog_showsItsWholeFormWhereThereIsRoom() {
        QFETCH(int, windowHeight);
        QFETCH(bool, whole);
        QWidget parent;
        parent.setGeometry(0, 0, 1200, windowHeight);
        parent.show();
        // Saved filters the catalog no longer offers: a notice of two lines heads the form.
        const auto item = tile("m", Type::liveMonitoringMap, 0, 0, 8, 6, false,
                               OperationsCenterWidgetConfig(QStringLiteral("ST-404"), doc("{'barangay_id':'99'}")));
        auto *dialog = new OperationsCenterAuthoritativeConfigurationDialog(item, [] { return catalogOf(catalogJson); }, &parent);
        auto answer = OperationsCenterConfigurationDialog::ask(dialog);
        QTRY_VERIFY(!dialog->isLoading());
        QApplication::processEvents();
        // The form at its natural height, down to the layer picker's helper text.
        auto *scroll = dialog->findChild<QScrollArea *>();
        QWidget *form = scroll->widget();
        // The texts wrap, so the needed height depends on the width. Without height-for-width the
        // next comparison would measure nothing useful.
        QVERIFY(form->hasHeightForWidth());
        QCOMPARE(scroll->viewport()->height() >= form->heightForWidth(scroll->viewport()->width()), whole);
        // The dialog keeps 48 px of the window free: at most 752 of 800 and 720 of 768. For the
        // low window 420 - 48 = 372 is under the floor, so the limit there is 420.
        QVERIFY2(dialog->height() <= std::max(420, windowHeight - 48), qPrintable(QString::number(dialog->height())));
        dialog->reject();
        // Rejecting completes the task with no configuration. It is awaited in this and the other
        // dialog tests so that no dialog is left waiting when the parent goes. The task can only
        // be moved, not copied.
        QVERIFY(!runTask(std::move(answer)));
    }

    // The form scrolls inside the card and must read as part of it: no box of
    // another colour behind the fields.
    void configurationDialog_formTakesTheCardsBackground_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void configurationDialog_formTakesTheCardsBackground() {
        QFETCH(bool, dark);
        QWidget parent;
        AppTheme::apply(&parent, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        parent.resize(1200, 800);
        parent.show();
        const auto item = tile("m", Type::liveMonitoringMap, 0, 0, 8, 6, false, OperationsCenterWidgetConfig());
        auto *dialog = new OperationsCenterAuthoritativeConfigurationDialog(item, [] { return catalogOf(catalogJson); }, &parent);
        auto answer = OperationsCenterConfigurationDialog::ask(dialog);
        QTRY_VERIFY(!dialog->isLoading());
        QApplication::processEvents();
        auto *scroll = dialog->findChild<QScrollArea *>();
        // Compares painted pixels, not palettes, since a wrong background can come from any layer
        // between the card and the form.
        const QImage picture = dialog->grab().toImage();
        // The form's top right corner, right of its text, against the card's
        // own margin beside the form at the same height.
        const QPoint form = scroll->widget()->mapTo(dialog, QPoint(scroll->widget()->width() - 2, 2));
        const QPoint margin = scroll->mapTo(dialog, QPoint(0, 2)) - QPoint(8, 0);
        QCOMPARE(picture.pixelColor(form).name(), picture.pixelColor(margin).name());
        dialog->reject();
        QVERIFY(!runTask(std::move(answer)));
    }

    void stationDialog_listsChoicesAndAppliesTheWindow() {
        QWidget parent;
        parent.resize(900, 700);
        parent.show();
        const auto item = tile("t", Type::temperature, 0, 0, 3, 3, false,
                               OperationsCenterWidgetConfig(QStringLiteral(" ST-9 "), doc("{'trend_window':'48h','x':1}")));
        auto *dialog = new OperationsCenterStationConfigurationDialog(item, [] { return catalogOf(catalogJson); }, &parent);
        auto answer = OperationsCenterConfigurationDialog::ask(dialog);
        QTRY_VERIFY(!dialog->isLoading());
        QCOMPARE(dialog->notice().value_or(QString()),
                 QStringLiteral("The saved trend window is no longer approved. The 6-hour default has been selected."));
        auto *stations = dialog->findChild<QComboBox *>(QStringLiteral("operations-center-station-config-picker"));
        QStringList labels;
        for (int i = 0; i < stations->count(); ++i) labels << stations->itemText(i);
        // Sorted without regard to case, so "st-1" comes before "ST-2". The saved station is kept
        // as an extra last choice, trimmed to "ST-9", so that opening the dialog does not lose it.
        QCOMPARE(labels, (QStringList{"st-1 — Hill", "ST-2 — Harbor", "ST-9 — Current saved configuration"}));
        QCOMPARE(stations->currentText(), QStringLiteral("ST-9 — Current saved configuration"));
        auto *windows = dialog->findChild<QComboBox *>(QStringLiteral("operations-center-station-trend-window-picker"));
        QCOMPARE(windows->currentData().toString(), QStringLiteral("6h"));
        QVERIFY(dialog->applyButton()->isEnabled());
        QVERIFY(dialog->applyButton()->isDefault());
        windows->setCurrentIndex(1);
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        const auto config = runTask(std::move(answer));
        QVERIFY(config);
        QCOMPARE(config->stationId(), std::optional<QString>(QStringLiteral("ST-9")));
        // Picking index 1 gives "24h" in place of the stale "48h". The unknown option "x" is
        // carried through untouched: this dialog changes just the keys it owns.
        QCOMPARE(QString::fromStdString(config->options().dump()), QStringLiteral("{\"trend_window\":\"24h\",\"x\":1}"));
    }

    void stationDialog_failureOffersRetryAndCancelChangesNothing() {
        QWidget parent;
        parent.show();
        int calls = 0;
        auto *dialog = new OperationsCenterStationConfigurationDialog(
            tile("t", Type::humidity, 0, 0, 3, 3), [&calls] {
                // Fails on the first load and succeeds on the second, so the retry button has to
                // ask the loader again and cannot reuse the first answer.
                return ++calls == 1 ? failingCatalog(QStringLiteral("The catalog is down.")) : catalogOf(catalogJson);
            },
            &parent);
        auto answer = OperationsCenterConfigurationDialog::ask(dialog);
        QTRY_COMPARE(dialog->error().value_or(QString()), QStringLiteral("The catalog is down."));
        QVERIFY(!dialog->applyButton()->isEnabled());
        QTest::mouseClick(dialog->retryButton(), Qt::LeftButton);
        // Both parts are needed: loading ends on a failure too, and the error could be cleared
        // while the new load is still running.
        QTRY_VERIFY(!dialog->isLoading() && !dialog->error());
        // A new tile has no station yet: "Apply" waits for one.
        QVERIFY(!dialog->selectedStation());
        QVERIFY(!dialog->notice());
        QVERIFY(!dialog->applyButton()->isEnabled());
        // Choosing the first station is enough to enable the button. A humidity tile without saved
        // options has no other field in the way.
        dialog->findChild<QComboBox *>(QStringLiteral("operations-center-station-config-picker"))->setCurrentIndex(0);
        QVERIFY(dialog->applyButton()->isEnabled());
        dialog->reject();
        QVERIFY(!runTask(std::move(answer)));
    }

    void authoritativeDialog_dropsStaleFiltersWithNotices() {
        QWidget parent;
        parent.show();
        const auto item = tile("m", Type::liveMonitoringMap, 0, 0, 8, 6, false,
                               OperationsCenterWidgetConfig(QStringLiteral("ST-404"),
                                                            doc("{'barangay_id':'99','layer':'rainfall','x':true}")));
        auto *dialog = new OperationsCenterAuthoritativeConfigurationDialog(item, [] { return catalogOf(catalogJson); }, &parent);
        auto answer = OperationsCenterConfigurationDialog::ask(dialog);
        QTRY_VERIFY(!dialog->isLoading());
        // One line for the unknown station "ST-404" and one for barangay "99". The layer
        // "rainfall" is still offered and so adds no line.
        QCOMPARE(dialog->notice().value_or(QString()).split(QLatin1Char('\n')).size(), 2);
        auto *stations = dialog->findChild<QComboBox *>(QStringLiteral("operations-center-map-station-config-picker"));
        QCOMPARE(stations->currentText(), QStringLiteral("All registered stations"));
        // Unlike the station dialog, this one marks an inactive station in its label, while the
        // station can still be chosen.
        QCOMPARE(stations->itemText(2), QStringLiteral("st-1 — Hill · Inactive"));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("operations-center-map-layer-config-picker"))->currentText(),
                 QStringLiteral("Rainfall"));
        dialog->findChild<QComboBox *>(QStringLiteral("operations-center-barangay-config-picker"))->setCurrentIndex(1);
        // Enter applies: "Apply" is the default button.
        QTest::keyClick(dialog, Qt::Key_Return);
        const auto config = runTask(std::move(answer));
        QVERIFY(config);
        QVERIFY(!config->stationId());
        // The barangay id comes out as the catalog's number 12, although the saved one was text.
        // The dropped station is absent, the layer survives, and the unknown "x" is gone: this
        // dialog writes a fresh set of options, where the station dialog keeps foreign ones.
        QCOMPARE(QString::fromStdString(config->options().dump()),
                 QStringLiteral("{\"barangay_id\":12,\"layer\":\"rainfall\"}"));
    }

    void page_emptyBackend_addEditSaveAndLeave() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        SecureStore::setShared(std::make_shared<tovran::test::MemoryStore>());
        QVERIFY(tovran::test::serveBackendSignedIn(backend.baseUrl(), "admin@tovran.demo", "AdminDemo2025"));

        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.resize(1600, 900);
        SnackBarHost::install(&window);
        OperationsCenterPage::Options options;
        // Replaces the picker so that sending a tile later in this test goes straight to the wall
        // display.
        options.chooseDisplay = chooseWall;
        auto *page = new OperationsCenterPage(options, &window);
        page->resize(window.size());
        window.show();
        QApplication::setActiveWindow(&window);
        // Checked before the event loop runs, so the load cannot have finished yet.
        QVERIFY(page->showsProgress());
        QTRY_VERIFY(!page->controller()->isLoading());

        // No layouts yet; the empty page's sentence shows whole.
        auto *toolbar = page->toolbar();
        QVERIFY(page->showsEmptyWorkspace());
        auto *sentence = page->findChild<QLabel *>(QStringLiteral("operationsCenterNoWorkspaceText"));
        // The label wraps, so it needs at least the height that belongs to its width; less would
        // cut the last line off.
        QVERIFY(sentence->height() >= sentence->heightForWidth(sentence->width()));
        QCOMPARE(sentence->width(), 520);
        QCOMPARE(toolbar->selector()->placeholderText(), QStringLiteral("No saved workspaces"));
        QCOMPARE(toolbar->selectorShownText(), QStringLiteral("No saved workspaces"));
        // With nothing to choose, save or switch, the controls rest. Only creating a workspace,
        // from new or from a preset, is open.
        QVERIFY(!toolbar->selector()->isEnabled());
        for (auto *button : {toolbar->viewButton(), toolbar->editButton(), toolbar->saveButton(), toolbar->discardButton()})
            QVERIFY(!button->isEnabled());
        QVERIFY(toolbar->newButton()->isEnabled() && toolbar->presetsButton()->isEnabled());

        // Adding from the library opens a new draft in edit mode with the tile in it.
        QTest::mouseClick(page->library()->findChild<QAbstractButton *>(QStringLiteral("operations-center-library-temperature")),
                          Qt::LeftButton);
        QCOMPARE(page->controller()->draftItems().size(), 1);
        QCOMPARE(page->headerTitle(), QStringLiteral("New Operations Center Workspace"));
        QCOMPARE(page->headerVersion(), QStringLiteral("Unsaved workspace"));
        QVERIFY(page->showsUnsavedBadge());
        QVERIFY(toolbar->showsLocalDraft());
        QCOMPARE(toolbar->selectorShownText(), QStringLiteral("Unsaved workspace"));
        // While a draft is unsaved no second one may be started, because it would replace the
        // first. These two buttons were enabled a moment ago.
        QVERIFY(!toolbar->newButton()->isEnabled() && !toolbar->presetsButton()->isEnabled());
        QCOMPARE(page->modeBadgeText(), QStringLiteral("EDIT"));

        // The arrow keys move the tile through the workspace's own rules.
        const QString id = page->controller()->draftItems().first().id();
        auto *tileWidget = page->canvas()->tileWidget(id);
        tileWidget->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tileWidget, Qt::Key_Right);
        QTest::keyClick(tileWidget, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(page->controller()->draftItems().first().x(), 1);
        // Unlike the recorder used for the canvas tests, the controller applies each request and
        // feeds the result back, so the move and the resize add up: x is 1 and the height has
        // grown to 4.
        QCOMPARE(page->controller()->draftItems().first().height(), 4);
        // Position and size are applied to the existing widget. Making a new tile, as happens
        // after a configuration change, would interrupt someone who holds an arrow key down.
        QCOMPARE(page->canvas()->tileWidget(id), tileWidget); // the same tile keeps focus
        QVERIFY(tileWidget->hasFocus());

        // In a window too narrow for the canvas, the selected tile's controls
        // are scrolled into view, also after the keys moved it to the right.
        window.resize(1100, 900);
        page->resize(window.size());
        QTRY_VERIFY(page->findChild<QScrollArea *>(QStringLiteral("operationsCenterCanvasHost"))->horizontalScrollBar()->maximum() > 0);
        // Eight steps from x 1 to x 9, which carries the tile beyond the visible part of the
        // narrow window.
        for (int i = 0; i < 8; ++i) QTest::keyClick(tileWidget, Qt::Key_Right);
        QCOMPARE(page->controller()->draftItems().first().x(), 9);
        auto *host = page->findChild<QScrollArea *>(QStringLiteral("operationsCenterCanvasHost"));
        QWidget *controls = tileWidget->headerControls();
        // Measured in viewport coordinates, so the check is about what can be seen after scrolling
        // and not about the place on the canvas.
        const QRect shownControls(controls->mapTo(host->viewport(), QPoint(0, 0)), controls->size());
        QVERIFY2(host->viewport()->rect().contains(shownControls),
                 qPrintable(QStringLiteral("controls at %1..%2 of %3").arg(shownControls.left()).arg(shownControls.right()).arg(host->viewport()->width())));
        window.resize(1600, 900);
        page->resize(window.size());

        // Cancelling the removal keeps the tile.
        page->confirmPermanentRemoval(id, false);
        auto *removal = waitForTopLevel<AccountConfirmDialog>(QStringLiteral("operationsCenterRemovalDialog"));
        QVERIFY(removal);
        // Removal is permanent, so Enter must land on the harmless answer.
        QCOMPARE(removal->defaultAnswerButton(), removal->cancelButton());
        QTest::mouseClick(removal->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleTopLevel(QStringLiteral("operationsCenterRemovalDialog")));
        QCOMPARE(page->controller()->draftItems().size(), 1);

        // Leaving with unsaved changes asks; "Cancel" keeps the workspace.
        QVERIFY(page->hasWorkToLose());
        // The task is kept and not awaited yet: waiting here would block the test before it could
        // press the button that completes the task.
        auto leave = page->confirmLeaving();
        auto *question = waitForTopLevel<AccountConfirmDialog>(QStringLiteral("operationsCenterLeaveDialog"));
        QVERIFY(question);
        // Centred on the window, as the other questions are.
        const QPoint windowCentre = page->window()->mapToGlobal(page->window()->rect().center());
        // A distance of up to 2 px, both axes added, allows for rounding when odd sizes are
        // halved. Retried because the window may still be settling after the resize above.
        QTRY_VERIFY((question->frameGeometry().center() - windowCentre).manhattanLength() <= 2);
        QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
        QVERIFY(!runTask(std::move(leave)));

        // Saving returns to view mode with the version in the header and the selector.
        QTest::mouseClick(toolbar->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->controller()->isSaving());
        // Checked apart from isSaving(), which also turns false when a save fails.
        QVERIFY(!page->controller()->errorMessage());
        QCOMPARE(page->modeBadgeText(), QStringLiteral("VIEW"));
        QCOMPARE(page->headerVersion(), QStringLiteral("Version 1"));
        QCOMPARE(toolbar->selector()->currentText(), QStringLiteral("New Operations Center Workspace · v1"));
        // Too long for the selector, the name is cut short and the version stays.
        const QString selectorText = toolbar->selectorShownText();
        QVERIFY2(selectorText.startsWith(QStringLiteral("New Operations")) && selectorText.endsWith(QStringLiteral("… · v1")),
                 qPrintable(selectorText));
        // The shortened text must end more than 30 px before the selector's edge, so it is not cut
        // a second time when painted.
        QVERIFY(toolbar->selector()->fontMetrics().horizontalAdvance(selectorText) < toolbar->selector()->width() - 30);
        QVERIFY(!page->hasWorkToLose());
        // With nothing to lose the answer is yes without a question; a dialog here would leave the
        // task waiting for a click.
        QVERIFY(runTask(page->confirmLeaving()));

        // View mode: no adding, no editing controls, sending stays.
        QVERIFY(!page->library()->inputs().add);
        QVERIFY(!page->canvas()->inputs().actions.move && !page->canvas()->inputs().actions.configure);
        QVERIFY(!shown(page->canvas(), QStringLiteral("operations-center-drag-handle-%1").arg(id)));

        // Sending the tile opens a further window with the tile as it is and
        // the chosen display, and says so.
        auto &windows = MultiWindowRegistry::instance();
        QStringList created;
        // The factory records ids in place of opening real windows. The registry is shared by the
        // process and the lambda refers to a local list, so reset() at the end of the test must
        // remove it.
        windows.setWindowFactory([&created](const QString &windowId) { created << windowId; });
        QTest::mouseClick(page->canvas()->findChild<QAbstractButton *>(
                              QStringLiteral("operations-center-send-to-display-%1").arg(id)),
                          Qt::LeftButton);
        QTRY_COMPARE(created.size(), 1);
        // Reads the argument back as the new window would, so the encoding is covered by this path
        // as well.
        const auto arguments = OperationsCenterWindowLaunchArguments::tryDecode(windows.argument(created.first()));
        QVERIFY(arguments && arguments->payload());
        QCOMPARE(arguments->sourceWindowId(), QStringLiteral("0"));
        QCOMPARE(arguments->payload()->item(), page->controller()->draftItems().first());
        QCOMPARE(arguments->payload()->targetDisplay(), wallDisplay);
        QTRY_COMPARE(SnackBarHost::of(page)->currentText(),
                     QStringLiteral("%1 sent to Wall.").arg(OperationsCenterWidgetRegistry::resolve(Type::temperature).title));

        // The page answers detached windows while it lives, and no longer once it is gone.
        QVERIFY(page->crossWindowDataBridge()->isMainProvider());
        // Plays the part of the detached window in the same process: it asks under the id of the
        // window just created, and the page answers as the main provider.
        OperationsCenterCrossWindowDataBridge detached(WindowsMultiWindowService(created.first()));
        QTRY_VERIFY(page->liveDataController()->hasLoaded());
        QCOMPARE(runTask(detached.fetchLiveStations()), page->liveDataController()->stations());
        // Deleted by hand, before its window, to show that the provider goes with the page. The
        // same request that succeeded above must now throw and not hang.
        delete page;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(detached.fetchLiveStations()));
        windows.reset();
    }

    // The main window's data outlives the page: displays are answered, and
    // what they ask for kept refreshed, while another page shows; once they
    // stop asking the pollers rest; the displays close with the session.
    void mainData_feedsDisplaysWhateverPageIsShown() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        SecureStore::setShared(std::make_shared<tovran::test::MemoryStore>());
        QVERIFY(tovran::test::serveBackendSignedIn(backend.baseUrl(), "admin@tovran.demo", "AdminDemo2025"));
        OperationsCenterMainDataHub::Options hubOptions;
        // Polls every 40 ms under a lease of 400 ms: about ten refreshes fit into one lease, yet
        // the expiry is short enough for a test to wait out.
        hubOptions.liveInterval = std::chrono::milliseconds(40);
        hubOptions.displayLease = std::chrono::milliseconds(400);
        // Made without a parent and passed to the page through the options, so deleting the page
        // leaves it alive. The test deletes it at the end.
        auto *hub = new OperationsCenterMainDataHub(hubOptions);
        QWidget window;
        OperationsCenterPage::Options options;
        options.data = hub;
        auto *page = new OperationsCenterPage(options, &window);
        window.show();
        QTRY_VERIFY(hub->live()->hasLoaded());
        // With the page gone, anything still fetched from here on is fetched because a display
        // asks for it.
        delete page; // the operator opens another console page

        auto &windows = MultiWindowRegistry::instance();
        const QString displayId = windows.registerWindow(QStringLiteral("{}"));
        auto *display = new QWidget;
        // Closing then also deletes the widget, which empties the guarded pointer below. That is
        // how the test sees that the display was closed.
        display->setAttribute(Qt::WA_DeleteOnClose);
        windows.attachWidget(displayId, display);
        display->show();
        QPointer<QWidget> shownDisplay(display);
        OperationsCenterCrossWindowDataBridge detached{WindowsMultiWindowService(displayId)};
        // The relayed form also carries where the data came from, and its time stamp serves as the
        // mark that later answers have to pass.
        const auto first = runTask(detached.fetchRelayedLiveStations());
        QVERIFY(!first.value.isEmpty());
        QVERIFY(!first.origin.failure);
        // Still refreshed for the display, not only answered from what was held.
        QTRY_VERIFY(runTask(detached.fetchRelayedLiveStations()).origin.updatedAt > first.origin.updatedAt);
        // A trend no tile of the main window holds is fetched for the display that asks.
        const QString stationId = first.value.first().stationId;
        // The first requests may fail while the trend is not there yet. The lambda turns such a
        // failure into false so that the macro tries again, for up to 5000 ms, and each try also
        // tells the hub that the display is still interested.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                try {
                    return runTask(detached.fetchTrend(stationId, OperationsCenterTrendWindow::sixHours))
                               .station.normalizedStationId() == stationId.trimmed().toUpper();
                } catch (const ApiException &) {
                    return false;
                }
            }(),
            5000);
        // The repeated requests for one station and window share a single held trend.
        QCOMPARE(hub->heldDisplayTrends(), 1);

        // The display stops asking: after its lease nothing is refreshed for it.
        QTRY_VERIFY(hub->live()->isPaused());
        QTRY_COMPARE(hub->heldDisplayTrends(), 0);
        QVERIFY(hub->alerts()->isPaused() || !hub->alerts()->isStarted());

        // Signing out disposes the console's data: its displays close.
        QVERIFY(shownDisplay);
        // Disposed before it is deleted, so the effects of signing out can be observed while the
        // object still exists: the display closes and a further request throws.
        hub->dispose();
        QTRY_VERIFY(!shownDisplay);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(detached.fetchLiveStations()));
        delete hub;
        windows.reset();
    }

    // Duplicating a tile from its menu hands the focus with the selection to
    // the copy, and the keys then move the copy.
    void duplicateFromTheMenu_focusesAndSelectsTheCopy() {
        devbackend::DevBackend backend;
        QWidget window;
        auto *page = loadedPage(backend, window);
        QVERIFY(page);
        page->addMonitoringObject(Type::temperature);
        const QString source = page->controller()->draftItems().first().id();
        auto *menuButton = page->canvas()->findChild<QAbstractButton *>(
            QStringLiteral("operations-center-lifecycle-menu-%1").arg(source));
        QVERIFY(menuButton);
        // Puts the focus where it would be for someone using the menu. The source tile loses
        // nothing by this, and the focus then has to move from its button to the copy.
        menuButton->setFocus(Qt::TabFocusReason);
        auto *duplicate = page->canvas()->findChild<QAction *>(QStringLiteral("operations-center-duplicate-%1").arg(source));
        QVERIFY(duplicate && duplicate->isEnabled());
        duplicate->trigger();

        QCOMPARE(page->controller()->draftItems().size(), 2);
        const auto copy = page->controller()->draftItems().at(1);
        QCOMPARE(page->controller()->selectedWidgetInstanceId(), std::optional<QString>(copy.id()));
        auto *copyTile = page->canvas()->tileWidget(copy.id());
        QVERIFY(copyTile);
        // Retried, since the focus may follow through the event loop after the copy has been made.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(copyTile));
        // Sent to whatever holds the focus and not to the copy directly, so the key really travels
        // the way a user's would. The copy moves down by one and the source stays in row 0.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(page->controller()->draftItems().at(1).y(), copy.y() + 1);
        QCOMPARE(page->controller()->draftItems().at(0).y(), 0);
    }

    // The question outlives the menu entry or held row that asked it: the
    // tile's id must still be readable when the answer comes.
    void removePermanently_throughTheMenuAndTheQuestion_data() {
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("placed, mouse") << false << false;
        QTest::newRow("placed, keyboard") << false << true;
        QTest::newRow("unplaced, mouse") << true << false;
        QTest::newRow("unplaced, keyboard") << true << true;
    }

    void removePermanently_throughTheMenuAndTheQuestion() {
        QFETCH(bool, held);
        QFETCH(bool, byKeyboard);
        devbackend::DevBackend backend;
        QWidget window;
        auto *page = loadedPage(backend, window);
        QVERIFY(page);
        page->addMonitoringObject(Type::temperature);
        page->addMonitoringObject(Type::humidity);
        page->addMonitoringObject(Type::rainfall);
        // The middle one of three, so that removing the first or last by mistake would leave this
        // id behind and be noticed.
        const QString doomed = page->controller()->draftItems().at(1).id();

        if (held) {
            QTest::mouseClick(page->canvas()->findChild<QAbstractButton *>(
                                  QStringLiteral("operations-center-unplace-%1").arg(doomed)),
                              Qt::LeftButton);
            // Unplacing takes the tile off the canvas and into the library, whose row now offers
            // the removal. The loss of that row when the question is answered is the case being
            // tested.
            QCOMPARE(page->controller()->unplacedItems().size(), 1);
            auto *remove = page->library()->findChild<QAbstractButton *>(
                QStringLiteral("operations-center-unplaced-remove-%1").arg(doomed));
            QVERIFY(remove && remove->isEnabled());
            if (byKeyboard) {
                remove->setFocus(Qt::TabFocusReason);
                QTest::keyClick(remove, Qt::Key_Space);
            } else {
                QTest::mouseClick(remove, Qt::LeftButton);
            }
        } else {
            auto *menuButton = page->canvas()->findChild<QAbstractButton *>(
                QStringLiteral("operations-center-lifecycle-menu-%1").arg(doomed));
            QVERIFY(menuButton);
            menuButton->setFocus(Qt::TabFocusReason);
            if (byKeyboard) QTest::keyClick(menuButton, Qt::Key_Space);
            else QTest::mouseClick(menuButton, Qt::LeftButton);
            auto *menu = page->canvas()->findChild<QMenu *>(
                QStringLiteral("operations-center-lifecycle-menu-popup-%1").arg(doomed));
            QTRY_VERIFY(menu && menu->isVisible());
            auto *entry = menu->findChild<QAction *>(QStringLiteral("operations-center-remove-permanently-%1").arg(doomed));
            QVERIFY(entry && entry->isEnabled());
            if (byKeyboard) {
                // Moves down until the entry is active, at most eight times, so the test does not
                // depend on the entry's place in the menu. The limit ends the loop if the entry
                // cannot be reached, and the next line then fails.
                for (int i = 0; i < 8 && menu->activeAction() != entry; ++i) QTest::keyClick(menu, Qt::Key_Down);
                QCOMPARE(menu->activeAction(), entry);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                // Menu entries are not widgets, so the click goes to the menu at the centre of the
                // entry's rectangle.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            }
        }

        auto *question = waitForTopLevel<AccountConfirmDialog>(QStringLiteral("operationsCenterRemovalDialog"));
        QVERIFY(question);
        // Let the menu and the press that asked end before answering.
        QTest::qWait(50);
        if (byKeyboard) {
            // Tab goes to the widget that has the focus at each step, up to four times, until the
            // confirm button is reached. This checks that the keyboard alone can get there, since
            // the button is not focused by hand.
            for (int i = 0; i < 4 && !question->confirmButton()->hasFocus(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(question->confirmButton()->hasFocus());
            QTest::keyClick(question->confirmButton(), Qt::Key_Space);
        } else {
            QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(!visibleTopLevel(QStringLiteral("operationsCenterRemovalDialog")));

        // Draft and held tiles are added up so that one check serves both ways: three were made
        // and two must remain, wherever the doomed one was.
        QTRY_COMPARE(page->controller()->draftItems().size() + page->controller()->unplacedItems().size(), 2);
        for (const auto &item : page->controller()->draftItems()) QVERIFY(item.id() != doomed);
        QVERIFY(page->controller()->unplacedItems().isEmpty());
        QVERIFY(page->hasWorkToLose());
    }

    // A saved layout that cannot be read is named, and hides no other.
    void unreadableLayout_isNamedAndTheOthersOpen() {
        ScriptedServer server;
        QVERIFY(tovran::test::serveSignedIn(server));
        server.handler = [](const RecordedRequest &request) {
            // Everything apart from the layouts gets a 404, so the page has to show the workspace
            // even though its other requests fail.
            if (request.path != "/api/admin/operations-center/layouts") return ScriptedResponse::json(404, "{}");
            // The first layout fails on a single field: its y of 16777216 is refused with the
            // integer message, although it is a whole number. The second layout is valid and must
            // open in its place.
            return ScriptedResponse::json(
                200, QByteArray::fromStdString(
                         doc("{'data': [{'id': 7, 'name': 'Night shift', 'version': 1, 'items': [{'id': 'a',"
                             " 'widget_type': 'wind', 'x': 0, 'y': 16777216, 'width': 4, 'height': 3}]},"
                             " {'id': 8, 'name': 'Depot', 'version': 3, 'items': [{'id': 'b', 'widget_type': 'wind',"
                             " 'x': 0, 'y': 0, 'width': 4, 'height': 3}]}]}")
                             .dump()));
        };
        QWidget window;
        window.resize(1366, 768);
        auto *page = new OperationsCenterPage(&window);
        page->resize(window.size());
        window.show();
        QTRY_VERIFY(!page->controller()->isLoading());
        QVERIFY(!page->showsInitialError());
        QCOMPARE(page->headerTitle(), QStringLiteral("Depot"));
        QCOMPARE(page->controller()->layouts().size(), 1);
        QCOMPARE(page->unreadableLayoutsText(),
                 QStringLiteral("The saved workspace \"Night shift\" could not be read and is not listed: Operations "
                                "Center layout item field \"y\" must be an integer."));
    }

    // Two stored layouts under one ID: the second is named, and whatever the
    // picker shows is the workspace on the canvas, whose save goes to it.
    void layoutsSharingAnId_pickerAndCanvasShowTheSameOne() {
        ScriptedServer server;
        QVERIFY(tovran::test::serveSignedIn(server));
        server.handler = [](const RecordedRequest &request) {
            if (request.path != "/api/admin/operations-center/layouts") return ScriptedResponse::json(404, "{}");
            // The ids are the number 8 and the text "8", which count as the same id. The first to
            // come keeps it, and the second is reported although its content is readable.
            return ScriptedResponse::json(
                200, QByteArray::fromStdString(
                         doc("{'data': [{'id': 8, 'name': 'Depot', 'version': 3, 'items': []},"
                             " {'id': '8', 'name': 'Night shift', 'version': 5, 'items': [{'id': 'b', 'widget_type':"
                             " 'wind', 'x': 0, 'y': 0, 'width': 4, 'height': 3}]},"
                             " {'id': 9, 'name': 'Yard', 'version': 1, 'items': []}]}")
                             .dump()));
        };
        QWidget window;
        window.resize(1366, 768);
        auto *page = new OperationsCenterPage(&window);
        page->resize(window.size());
        window.show();
        QTRY_VERIFY(!page->controller()->isLoading());
        QCOMPARE(page->unreadableLayoutsText(),
                 QStringLiteral("The saved workspace \"Night shift\" could not be read and is not listed: It has the "
                                "same ID as \"Depot\"."));
        auto *picker = page->findChild<QComboBox *>(QStringLiteral("operations-center-layout-selector"));
        QVERIFY(picker);
        QCOMPARE(picker->count(), 2);
        // Goes to the second entry and back, so the canvas must follow the picker in both
        // directions.
        for (const int chosen : {1, 0}) {
            picker->setCurrentIndex(chosen);
            // QComboBox emits activated() for user input and not for setCurrentIndex(), so the
            // signal is raised by hand to reach the page's handler.
            emit picker->activated(chosen);
            // The entry reads as name, separator and version; the part before the first separator
            // is what must equal the header.
            QCOMPARE(picker->currentText().section(QStringLiteral(" · "), 0, 0), page->headerTitle());
            QCOMPARE(page->controller()->selectedLayout()->name(), page->headerTitle());
        }
    }

    void page_firstLoadFailure_showsErrorAndOffersSignIn() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        SecureStore::setShared(std::make_shared<tovran::test::MemoryStore>());
        // Signed in elsewhere: no token here, so every request is refused.
        QWidget window;
        auto *page = new OperationsCenterPage(&window);
        window.show();
        QTRY_VERIFY(page->showsInitialError());
        QCOMPARE(page->errorText(), QStringLiteral("Your session has expired. Please sign in again."));

        // A retry cannot help a refused session: the failure offers signing in again.
        auto *state = page->findChild<StateView *>();
        // The failure view is found by its type. Its button is retried because it may appear a
        // moment after the error itself.
        QTRY_VERIFY(state->actionButton()->isVisible());
        QVERIFY(state->offersSignInAgain());
        QCOMPARE(state->actionButton()->text(), QStringLiteral("Sign in again"));
    }
};

// Needs a full application object, as these tests create widgets. The moc include after it is
// required for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TstOperationsCenterWorkspace)
#include "tst_operations_center_workspace.moc"
