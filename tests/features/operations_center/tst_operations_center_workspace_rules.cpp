/*
 * Exercises the grid, gesture, toolbar and configuration logic of the Operations Center as plain
 * function calls, with no widget created. Qt Test runs each private slot as a test, and a slot
 * with a `_data` twin runs once for each row of that table. Canvas tests feed pixel offsets
 * through the geometry to get cell rectangles, and gestures must go from start through updates to
 * a finish or cancel. Configuration tests read a tile's saved values, check them against a
 * catalog, then compare the configuration that would be applied. The tests share no state: each
 * builds its own tiles and catalogs with the helpers in the unnamed namespace.
 */
#include "features/operations_center/models/operations_center_canvas_geometry.h"
#include "features/operations_center/models/operations_center_canvas_gesture.h"
#include "features/operations_center/models/operations_center_configuration_choices.h"
#include "features/operations_center/models/operations_center_workspace_rules.h"

#include <QTest>

using namespace tovran;
using namespace tovran::operations_center_canvas;
using namespace tovran::operations_center_configuration;
using Type = OperationsCenterWidgetType;
using Corner = OperationsCenterResizeCorner;
using Kind = OperationsCenterTileContentKind;
using Mode = OperationsCenterWorkspaceMode;
using Rect = OperationsCenterCellRect;

namespace {

// Position and size are in whole grid cells, not pixels: x counts columns and y counts rows, both
// from 0. A tile is unlocked and has a default configuration unless the test says otherwise.
OperationsCenterLayoutItem tile(const QString &id, Type type, int x, int y, int w, int h, bool locked = false,
                                OperationsCenterWidgetConfig config = {}) {
    return OperationsCenterLayoutItem(id, type, x, y, w, h, false, locked, std::move(config));
}

// Lets the tests write JSON with single quotes, so the literals need no escapes. Every apostrophe
// becomes a double quote, so a text passed here can't hold one as part of a value.
Json doc(const QString &text) { return Json::parse(ss(QString(text).replace(QLatin1Char('\''), QLatin1Char('"')))); }

// Without arguments the catalog has no stations and offers 6h and 24h, which satisfies the check
// for a required 6h window. Barangay 12, the rainfall layer and the heat_index alert type are
// fixed, so a test makes a saved filter stale by using another value.
OperationsCenterConfigurationCatalog catalog(const QString &stations = QStringLiteral("[]"),
                                             const QString &windows = QStringLiteral(
                                                 "[{'value':'6h','label':'6 hours'},{'value':'24h','label':'24 hours'}]")) {
    // Both texts go in through a single `arg` call, which replaces %1 and %2 together. With two
    // chained calls, a percent placeholder inside the station text could be taken for one of the
    // template's own.
    return OperationsCenterConfigurationCatalog::fromJson(doc(
        QStringLiteral("{'stations':%1,'barangays':[{'id':12,'name':'Poblacion','code':'POB'}],"
                       "'map_layers':[{'value':'rainfall','label':'Rainfall'}],"
                       "'alert_types':[{'value':'heat_index','label':'Heat index'}],'trend_windows':%2}")
            .arg(stations, windows)));
}

// An empty optional means that no station is saved, which differs from a saved station that the
// catalog doesn't know. The options are single-quoted JSON as `doc` reads it.
OperationsCenterWidgetConfig configOf(std::optional<QString> station, const QString &options) {
    return OperationsCenterWidgetConfig(std::move(station), doc(options));
}

} // namespace

// The workspace's decisions without pixels: grid geometry, snapping, the
// gesture state, keyboard moves, what each tile shows, what may run when,
// and the configuration dialogs' choices.
class TstOperationsCenterWorkspaceRules : public QObject {
    Q_OBJECT

private slots:
    void geometry_columnsRowsAndTileRects() {
        const OperationsCenterCanvasGeometry wide(1200);
        // Twelve columns share the width with eleven gaps of 12 pixels: (1200 - 132) / 12 = 89.
        QCOMPARE(wide.columnWidth(), 89.0);
        // A span includes the gaps inside it but not the one after it. Column 2 starts at 2 × (89
        // + 12) = 202 and four columns take 4 × 89 + 3 × 12 = 392. Rows are 78 high with the same
        // gap, so row 1 starts at 90 and three rows take 3 × 78 + 2 × 12 = 258.
        QCOMPARE(wide.cellRect(2, 1, 4, 3), QRectF(202, 90, 392, 258));
        // Narrower areas keep the grid at 960 and scroll.
        for (int available : {700, -1}) {
            // The loop includes -1, so a width that is not yet meaningful also has to give the 960
            // grid, never a negative column width. At 960 a column is (960 - 132) / 12 = 69.
            const OperationsCenterCanvasGeometry narrow(available);
            QCOMPARE(narrow.width(), 960);
            QCOMPARE(narrow.columnWidth(), 69.0);
        }
        // The height has no gap after the last row: 2 × 78 + 12 = 168, and for six rows 6 × 78 + 5
        // × 12 = 528.
        QCOMPARE(OperationsCenterCanvasGeometry::heightForRows(2), 168);
        QCOMPARE(OperationsCenterCanvasGeometry::heightForRows(6), 528);

        const QList<OperationsCenterLayoutItem> items{tile("a", Type::temperature, 0, 0, 3, 2)};
        // At rest the canvas is just as tall as the lowest tile edge, here row 2.
        QCOMPARE(rowsToShow(items, {}, {}, {}, {}), 2);
        // During a drag at least six rows are shown, even if the tile would need only two, which
        // leaves room below to drop it.
        QCOMPARE(rowsToShow(items, {}, {}, QStringLiteral("a"), OperationsCenterDragTarget{0, 0}), 6);
        // The drag target counts with the tile's own height, so a two-row tile held at row 9 needs
        // 9 + 2 = 11 rows.
        QCOMPARE(rowsToShow(items, {}, {}, QStringLiteral("a"), OperationsCenterDragTarget{0, 9}), 11);
        // A resize preview replaces the tile's saved rectangle in the count: it starts at row 4
        // and is 4 high, which gives 8 rows.
        QCOMPARE(rowsToShow(items, QStringLiteral("a"), Rect{0, 4, 3, 4}, {}, {}), 8);
    }

    // The rows start from a tile at column 4, row 2, that is 4 wide and 3 high. The expected x and
    // y are absolute cells after the move, not offsets.
    void drag_snapsToWholeCellsAndClamps_data() {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        const double pitch = 81; // 69 + 12 at 960
        // Offsets round to the nearest cell, and an exact half rounds away from zero in both
        // directions. 0.49 of a pitch stays at column 4, while plus or minus 40.5 pixels gives
        // column 5 or 3.
        QTest::newRow("0.49 column stays") << 0.49 * pitch << 0.0 << 4 << 2;
        QTest::newRow("0.5 column steps on") << 0.5 * pitch << 0.0 << 5 << 2;
        QTest::newRow("-0.5 column steps back") << -0.5 * pitch << 0.0 << 3 << 2;
        // The limit depends on the width of the tile: with 12 columns and a tile 4 wide, the last
        // column it can start in is 12 - 4 = 8.
        QTest::newRow("far right stops at 8") << 5000.0 << 0.0 << 8 << 2;
        QTest::newRow("far left stops at 0") << -5000.0 << 0.0 << 0 << 2;
        QTest::newRow("far up stops at row 0") << 0.0 << -5000.0 << 4 << 0;
        // Rows have no lower limit, unlike columns. 900 pixels are ten rows of 90, so the tile
        // goes from row 2 to row 12, well below every tile on the grid.
        QTest::newRow("down past the last row") << 0.0 << 900.0 << 4 << 12;
        QTest::newRow("half a row down") << 0.0 << 45.0 << 4 << 3;
    }
    void drag_snapsToWholeCellsAndClamps() {
        QFETCH(double, dx);
        QFETCH(double, dy);
        const OperationsCenterCanvasGeometry geometry(960);
        const auto item = tile("t", Type::stationStatus, 4, 2, 4, 3);
        QFETCH(int, x);
        QFETCH(int, y);
        // The tile is itself in the list of items. Its own old place must not count as an
        // obstacle, and with no locked tile around, no target may be blocked.
        const auto target = dragTarget(geometry, {item}, item, QPointF(dx, dy));
        QCOMPARE(target.x, x);
        QCOMPARE(target.y, y);
        QVERIFY(!target.blocked);
    }

    void drag_blockedByLockedTileStillCommits() {
        const OperationsCenterCanvasGeometry geometry(960);
        // The blanks in the id are deliberate: the gesture reports the trimmed id, but the commit
        // further down must carry the id exactly as the tile has it.
        const auto moving = tile(" t ", Type::temperature, 0, 0, 3, 2);
        const auto locked = tile("l", Type::temperature, 4, 0, 3, 2, true);
        const QList<OperationsCenterLayoutItem> items{moving, locked};

        OperationsCenterCanvasGesture gesture;
        QVERIFY(gesture.startDrag(moving));
        QCOMPARE(gesture.draggingId(), QStringLiteral("t"));
        QVERIFY(!gesture.startResize(moving, Corner::bottomRight)); // one gesture at a time
        // Each update is a step since the last one, not the distance from the start, and the
        // gesture adds them up. 162 + 40 = 202 pixels is 2.49 columns, so the tile lands in column
        // 2. The second step alone would round to column 0.
        QVERIFY(gesture.updateDrag(moving, QPointF(81 * 2, 0)));
        QVERIFY(gesture.updateDrag(moving, QPointF(40, 10)));
        const auto target = gesture.dragTarget(geometry, items);
        // At column 2 the tile covers columns 2 to 4, and the locked tile begins at column 4. That
        // one shared column is enough to block the target.
        QVERIFY(target && target->blocked);
        // Labels count columns and rows from 1, so cell (2, 0) reads C3 · R1. A blocked target
        // leaves out the size.
        QCOMPARE(dragPreviewLabel(*target, 3, 2), QStringLiteral("BLOCKED · C3 · R1"));
        QCOMPARE(dragPreviewLabel({2, 0, false}, 3, 2), QStringLiteral("SNAP · C3 · R1 · 3×2"));

        // The controller refuses it and says why; the canvas sends it anyway.
        const auto commit = gesture.finishDrag(geometry, items, moving);
        QVERIFY(commit);
        QCOMPARE(commit->id, QStringLiteral(" t "));
        QCOMPARE(commit->rect, (Rect{2, 0, 3, 2}));
        QVERIFY(gesture.isIdle());

        // A drop where it started sends nothing; a cancelled drag neither.
        QVERIFY(gesture.startDrag(moving));
        // 30 pixels is 0.37 of a column and a third of a row, so both round to 0 and the target
        // equals the start. The gesture still ends there, as the next `startDrag` shows.
        QVERIFY(gesture.updateDrag(moving, QPointF(30, -30)));
        QVERIFY(!gesture.finishDrag(geometry, items, moving));
        QVERIFY(gesture.startDrag(moving));
        QVERIFY(gesture.updateDrag(moving, QPointF(500, 0)));
        gesture.cancelDrag();
        QVERIFY(gesture.isIdle());
        // Finishing after a cancel must be harmless and yield no commit, although 500 pixels had
        // been collected before it.
        QVERIFY(!gesture.finishDrag(geometry, items, moving));
        // A locked tile is refused at the start, so no later step of the gesture has to deal with
        // one.
        QVERIFY(!gesture.startDrag(locked));
    }

    void resize_edgesClampToLimitsAndGrid_data() {
        QTest::addColumn<Corner>("corner");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<Rect>("expected");
        // A station-status tile (3..12 wide, 2..8 high) at x 0, y 0, 3 × 3.
        QTest::newRow("left edge at x 0 cannot widen") << Corner::topLeft << -400.0 << 0.0 << Rect{0, 0, 3, 3};
        // The right edge stays at column 3 while the left one is pulled in by five columns. The
        // minimum width of 3 wins, and x must stay 0 too: if only the width were clamped, the tile
        // would slide to the right.
        QTest::newRow("left edge narrows to the minimum") << Corner::bottomLeft << 400.0 << 0.0 << Rect{0, 0, 3, 3};
        QTest::newRow("right edge widens to the grid") << Corner::topRight << 5000.0 << 0.0 << Rect{0, 0, 12, 3};
        QTest::newRow("right edge one column") << Corner::bottomRight << 81.0 << 0.0 << Rect{0, 0, 4, 3};
        // Pulling the top edge above row 0 must not add height either. Otherwise the bottom edge,
        // which isn't being dragged, would move down.
        QTest::newRow("top edge at y 0 cannot heighten") << Corner::topRight << 0.0 << -400.0 << Rect{0, 0, 3, 3};
        // Height is limited by the type's maximum of 8, as the grid has no last row. Width in the
        // row for the right edge stops at 12, where the type limit and the grid agree.
        QTest::newRow("bottom edge grows to max height") << Corner::bottomLeft << 0.0 << 5000.0 << Rect{0, 0, 3, 8};
        QTest::newRow("bottom edge shrinks to min height") << Corner::bottomRight << 0.0 << -90.0 << Rect{0, 0, 3, 2};
    }
    void resize_edgesClampToLimitsAndGrid() {
        QFETCH(Corner, corner);
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(Rect, expected);
        const OperationsCenterCanvasGeometry geometry(960);
        QCOMPARE(resizeCandidate(geometry, tile("s", Type::stationStatus, 0, 0, 3, 3), corner, QPointF(dx, dy)), expected);
    }

    void resize_movesOppositeEdgeFromTheCommittedRect() {
        const OperationsCenterCanvasGeometry geometry(960);
        const auto item = tile("s", Type::stationStatus, 4, 3, 4, 3);
        // The right and bottom edges stay where they were.
        QCOMPARE(resizeCandidate(geometry, item, Corner::topLeft, QPointF(-81, -90)), (Rect{3, 2, 5, 4}));
        // The fixed edges are column 4 + 4 = 8 and row 3 + 3 = 6. With the top left corner stopped
        // at (0, 0), the size is therefore 8 × 6, whatever the pointer's distance.
        QCOMPARE(resizeCandidate(geometry, item, Corner::topLeft, QPointF(-5000, -5000)), (Rect{0, 0, 8, 6}));
    }

    void resize_keepsLastFreePreviewOverLockedTile() {
        const OperationsCenterCanvasGeometry geometry(960);
        const auto item = tile("s", Type::stationStatus, 0, 0, 3, 2);
        const auto locked = tile("l", Type::stationStatus, 5, 0, 3, 2, true);
        const auto other = tile("o", Type::stationStatus, 0, 2, 3, 2);
        const QList<OperationsCenterLayoutItem> items{item, locked, other};

        OperationsCenterCanvasGesture gesture;
        QVERIFY(gesture.startResize(item, Corner::bottomRight));
        QVERIFY(!gesture.startDrag(item));
        QCOMPARE(gesture.resizePreview(), (Rect{0, 0, 3, 2}));
        // A resize also adds up its steps, but it checks the locked tiles at every update and
        // stores the resulting rectangle. That is why `finishResize` needs only the item, while
        // `finishDrag` takes the geometry and all tiles to work out its target.
        QVERIFY(gesture.updateResize(geometry, items, item, QPointF(81 * 2, 0)));
        // Five columns wide, the tile covers columns 0 to 4 and ends right where the locked one
        // starts at column 5. Touching edges don't count as overlap.
        QCOMPARE(gesture.resizePreview(), (Rect{0, 0, 5, 2}));
        // Onto the locked tile: the preview stays while the pointer goes on.
        QVERIFY(gesture.updateResize(geometry, items, item, QPointF(81 * 2, 0)));
        // The steps now add up to 324 pixels, or four columns. A width of 7 would cover the locked
        // tile, so the last free rectangle is kept.
        QCOMPARE(gesture.resizePreview(), (Rect{0, 0, 5, 2}));
        // Unlocked tiles do not stop it: the grid engine makes room.
        QVERIFY(gesture.updateResize(geometry, items, item, QPointF(-81 * 4, 90)));
        // The three steps sum to (0, 90): the width is back at 3 and the height grows by one row.
        // Row 2 belongs to the unlocked tile below, which is no obstacle here.
        QCOMPARE(gesture.resizePreview(), (Rect{0, 0, 3, 3}));
        QCOMPARE(gesture.finishResize(item),
                 (OperationsCenterCanvasCommit{OperationsCenterCanvasCommit::Kind::resize, QStringLiteral("s"),
                                               Rect{0, 0, 3, 3}}));
        QVERIFY(gesture.isIdle());
        QVERIFY(!gesture.resizePreview());

        QVERIFY(gesture.startResize(item, Corner::topLeft));
        QVERIFY(!gesture.finishResize(item)); // unchanged: nothing to send
        QVERIFY(gesture.startResize(item, Corner::topLeft));
        gesture.cancelResize();
        QVERIFY(gesture.isIdle());
        QCOMPARE(resizePreviewLabel(4, 3), QStringLiteral("4 × 3"));
    }

    void keyboard_movesAndResizesWithinGrid() {
        const auto item = tile("t", Type::temperature, 9, 0, 3, 3);
        // The result is the whole new rectangle, or nothing if the step would leave the grid.
        // These functions receive only the one tile, so they can't tell whether the new place is
        // taken.
        QCOMPARE(keyboardMove(item, -1, 0), (Rect{8, 0, 3, 3}));
        QCOMPARE(keyboardMove(item, 0, 1), (Rect{9, 1, 3, 3}));
        QVERIFY(!keyboardMove(item, 1, 0));  // already at the right edge
        QVERIFY(!keyboardMove(item, 0, -1)); // already on the first row
        // Shift+arrows pull the right and bottom edges within the type's limits.
        QVERIFY(!keyboardResize(item, 1, 0)); // the grid ends at column 12
        // The left edge keeps its column and the right one moves in, to the width of 2 that this
        // type still allows.
        QCOMPARE(keyboardResize(item, -1, 0), (Rect{9, 0, 2, 3}));
        QCOMPARE(keyboardResize(item, 0, 1), (Rect{9, 0, 3, 4}));
        QVERIFY(!keyboardResize(tile("t", Type::temperature, 0, 0, 2, 6), 0, 1)); // max height 6
        // A tile at its minimum of 2 × 2 has nothing to give in either direction, so no rectangle
        // comes back rather than an unchanged one.
        QVERIFY(!keyboardResize(tile("t", Type::temperature, 0, 0, 2, 2), -1, -1));
    }

    void dispatch_choosesContentByTypeAndData_data() {
        QTest::addColumn<Type>("type");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("trend");
        QTest::addColumn<bool>("alerts");
        QTest::addColumn<Kind>("kind");
        // The three flags say which data is at hand. A trend is an addition to live data and never
        // replaces it: without live data the wind tile below shows nothing, even though trends are
        // there.
        QTest::newRow("temperature with trends") << Type::temperature << true << true << true << Kind::liveTrendStation;
        QTest::newRow("rainfall with trends") << Type::rainfall << true << true << false << Kind::liveTrendStation;
        QTest::newRow("temperature without trends") << Type::temperature << true << false << false << Kind::liveStation;
        QTest::newRow("station status never trends") << Type::stationStatus << true << true << true << Kind::liveStation;
        QTest::newRow("trends without live data") << Type::wind << false << true << true << Kind::none;
        QTest::newRow("map") << Type::liveMonitoringMap << true << true << true << Kind::liveMonitoringMap;
        QTest::newRow("map without live data") << Type::liveMonitoringMap << false << false << true << Kind::none;
        // Alert tiles look only at the alert flag, so they work while live data is missing. The
        // next row shows the reverse: live and trend data don't help them.
        QTest::newRow("alerts") << Type::activeAlerts << false << false << true << Kind::activeAlerts;
        QTest::newRow("alerts without alert data") << Type::activeAlerts << true << true << false << Kind::none;
    }
    void dispatch_choosesContentByTypeAndData() {
        QFETCH(Type, type);
        QFETCH(bool, live);
        QFETCH(bool, trend);
        QFETCH(bool, alerts);
        QFETCH(Kind, kind);
        QCOMPARE(operationsCenterTileContentKind(type, live, trend, alerts), kind);
    }

    void availability_byModeAndBusyState_data() {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("hasDraft");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("send");
        QTest::addColumn<bool>("edit");
        // Adding a tile is possible without a workspace even in view mode, while an existing one
        // has to be in edit mode first. Sending to a display depends on the busy flag alone, and
        // busy turns off all three actions.
        QTest::newRow("no workspace") << false << false << Mode::view << true << true << false;
        QTest::newRow("view mode") << false << true << Mode::view << false << true << false;
        QTest::newRow("edit mode") << false << true << Mode::edit << true << true << true;
        QTest::newRow("busy in edit mode") << true << true << Mode::edit << false << false << false;
        QTest::newRow("busy without workspace") << true << false << Mode::view << false << false << false;
    }
    void availability_byModeAndBusyState() {
        QFETCH(bool, busy);
        QFETCH(bool, hasDraft);
        QFETCH(Mode, mode);
        QFETCH(bool, add);
        QFETCH(bool, send);
        QFETCH(bool, edit);
        const auto availability = operationsCenterActionAvailability(busy, hasDraft, mode);
        QCOMPARE(availability.add, add);
        QCOMPARE(availability.sendToDisplay, send);
        QCOMPARE(availability.edit, edit);
    }

    // A layout's name is typed by a user: placeholders in it stay as typed.
    void layoutEntry_showsTheNameAsTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("plain") << "Depot" << "Depot · v3";
        // Chained `arg` calls would fail here. Filling "%1 · v%2" with the name gives "Plan %1
        // night · v%2", and the next call would put the version into the name: "Plan 3 night ·
        // v%2".
        QTest::newRow("placeholder") << "Plan %1 night" << "Plan %1 night · v3";
        QTest::newRow("placeholders") << "%2 then %1" << "%2 then %1 · v3";
    }
    void layoutEntry_showsTheNameAsTyped() {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(operationsCenterLayoutEntryLabel(OperationsCenterLayout(QStringLiteral("7"), name, std::nullopt, 3, {})),
                 label);
    }

    void toolbar_controlsFollowTheWorkspace() {
        OperationsCenterToolbarInputs inputs;
        // Default inputs stand for a workspace with no layouts, no draft and nothing running. Only
        // creating a new one is possible then.
        auto state = operationsCenterToolbarState(inputs);
        QCOMPARE(state.hint, QStringLiteral("No saved workspaces"));
        QVERIFY(!state.selectorEnabled && !state.modeButtonsEnabled && !state.saveEnabled);
        QVERIFY(state.newEnabled);
        QCOMPARE(state.modeIndicator, QStringLiteral("VIEW MODE"));

        // A new draft with a tile in it.
        inputs.hasDraft = true;
        inputs.mode = Mode::edit;
        inputs.hasUnsavedChanges = true;
        state = operationsCenterToolbarState(inputs);
        QCOMPARE(state.hint, QStringLiteral("Unsaved workspace"));
        QVERIFY(!state.selectorEnabled && !state.newEnabled);
        QVERIFY(state.saveEnabled && state.modeButtonsEnabled && state.showsLocalDraft);
        QCOMPARE(state.modeIndicator, QStringLiteral("EDIT MODE"));

        const OperationsCenterLayout depot(QStringLiteral("L-1"), QStringLiteral("Depot"), std::nullopt, 3, {});
        // The reset clears the draft, mode and unsaved flag of the step before, so that the
        // selector is judged on these inputs alone.
        inputs = {};
        inputs.layouts = {OperationsCenterLayout(QStringLiteral("L-0"), QStringLiteral("Other"), std::nullopt, 1, {}), depot};
        inputs.currentLayoutId = QStringLiteral(" L-1 ");
        inputs.hasDraft = true;
        state = operationsCenterToolbarState(inputs);
        QCOMPARE(state.entries.at(1).label, QStringLiteral("Depot · v3"));
        // The chosen value is an index into the entries, not an id. The blanks around the current
        // id are ignored in the match, which finds L-1 at index 1.
        QCOMPARE(state.chosen, std::optional<int>(1));
        QVERIFY(state.selectorEnabled);
        // The layouts stay in the inputs, so the hint asks the user to select one instead of
        // saying that none are saved.
        inputs.currentLayoutId.reset();
        inputs.hasDraft = false;
        QCOMPARE(operationsCenterToolbarState(inputs).hint, QStringLiteral("Select workspace"));
        inputs.busy = true;
        state = operationsCenterToolbarState(inputs);
        QVERIFY(!state.selectorEnabled && !state.newEnabled && state.showsWorking);

        QCOMPARE(operationsCenterWorkspaceTitle(false, {}), QStringLiteral("Operations Center Workspace"));
        QCOMPARE(operationsCenterWorkspaceTitle(true, QStringLiteral("  ")),
                 QStringLiteral("Untitled Operations Center Workspace"));
        QCOMPARE(operationsCenterWorkspaceVersionLine(true, 3), QStringLiteral("Version 3"));
        QCOMPARE(operationsCenterWorkspaceVersionLine(true, std::nullopt), QStringLiteral("Unsaved workspace"));
        QCOMPARE(operationsCenterUnplacedBadgeText(0), QString());
        QCOMPARE(operationsCenterUnplacedBadgeText(99), QStringLiteral("99"));
        QCOMPARE(operationsCenterUnplacedBadgeText(120), QStringLiteral("99+"));
    }

    void stationChoices_deduplicatedSortedWithSavedStation() {
        const auto stations = catalog(QStringLiteral(
            "[{'station_id':'ST-2','station_name':'Harbor','neighborhood':'Pier','is_active':true},"
            "{'station_id':'st-1','station_name':'','neighborhood':'','is_active':false},"
            "{'station_id':'ST-2','station_name':'Again','neighborhood':'','is_active':true}]")).stations();
        // ST-2 is listed twice and the first entry wins, so its label says Harbor and not Again.
        // The order ignores case: by plain character codes, ST-2 would come before st-1. The saved
        // ST-9 is unknown to the catalog but still gets a choice, so opening the dialog doesn't
        // lose it.
        auto choices = stationChoices(stations, QStringLiteral(" ST-9 "));
        QCOMPARE(choices.size(), 3);
        QCOMPARE(choices.at(0), (StationChoice{"st-1", "st-1", "Inactive station"}));
        QCOMPARE(choices.at(1), (StationChoice{"ST-2", "ST-2 — Harbor", "Pier"}));
        QCOMPARE(choices.at(2).label, QStringLiteral("ST-9 — Current saved configuration"));
        QCOMPARE(choices.at(2).detail,
                 QStringLiteral("This station is not present in the current registered-station response."));
        // A saved station that the catalog already has adds no second choice for it.
        QCOMPARE(stationChoices(stations, QStringLiteral("ST-2")).size(), 2);

        const auto item = tile("t", Type::temperature, 0, 0, 3, 3, false, configOf(QStringLiteral(" ST-9 "), "{}"));
        // Keeping the saved station has to work even if it is unregistered, and its blanks are
        // gone in the new configuration.
        const auto config = applyStationConfiguration(item, initialStation(item), QStringLiteral("6h"));
        QVERIFY(config);
        QCOMPARE(config->stationId(), std::optional<QString>(QStringLiteral("ST-9")));
    }

    void stationCatalog_trendWindowNoticesAndErrors_data() {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("error");
        const QString both = QStringLiteral("[{'value':'6h','label':'6 hours'},{'value':'24h','label':'24 hours'}]");
        const QString stale = QStringLiteral("The saved trend window is no longer approved. The 6-hour default has been selected.");
        QTest::newRow("new tile starts at 6h") << Type::temperature << "{}" << both << "6h" << "" << "";
        // Saved windows are compared without blanks and in lower case, so " 24H " matches 24h and
        // raises no notice.
        QTest::newRow("saved in upper case") << Type::humidity << "{'trend_window':' 24H '}" << both << "24h" << "" << "";
        QTest::newRow("no longer offered") << Type::wind << "{'trend_window':'48h'}" << both << "6h" << stale << "";
        // A missing 6h entry is an error even though 24h is on offer: no other window is picked in
        // its place, and nothing is selected.
        QTest::newRow("catalog lacks 6h") << Type::rainfall << "{}" << "[{'value':'24h','label':'24 hours'}]" << ""
                                          << "" << "The Operations Center trend-window catalog is missing the required 6-hour default.";
        QTest::newRow("station status has no window") << Type::stationStatus << "{'trend_window':'48h'}" << "[]" << ""
                                                      << "" << "";
    }
    void stationCatalog_trendWindowNoticesAndErrors() {
        QFETCH(Type, type);
        QFETCH(QString, options);
        QFETCH(QString, windows);
        QFETCH(QString, selected);
        QFETCH(QString, notice);
        QFETCH(QString, error);
        const auto item = tile("t", type, 0, 0, 4, 3, false, configOf(std::nullopt, options));
        const auto check = checkStationCatalog(type, catalog(QStringLiteral("[]"), windows), initialTrendWindow(item));
        // An absent value and an empty text compare as equal here, so "" in the table means no
        // selection, no notice or no error.
        QCOMPARE(check.selectedWindow.value_or(QString()), selected);
        QCOMPARE(check.notice.value_or(QString()), notice);
        QCOMPARE(check.error.value_or(QString()), error);
    }

    void stationApply_keepsOtherOptionsAndSetsOrDropsWindow() {
        const auto temperature = tile("t", Type::temperature, 0, 0, 3, 3, false,
                                      configOf(QStringLiteral("A"), "{'extra':1,'trend_window':'48h','more':true}"));
        // Nothing is returned if a required value is missing: the station here, and the trend
        // window in the next call, since this type has one.
        QVERIFY(!applyStationConfiguration(temperature, std::nullopt, QStringLiteral("6h")));
        QVERIFY(!applyStationConfiguration(temperature, QStringLiteral("A"), std::nullopt));
        auto config = applyStationConfiguration(temperature, QStringLiteral("B"), QStringLiteral(" 6H "));
        // The window is replaced where it stood, between the two keys that the dialog doesn't
        // know, and it is stored in its normalized form.
        QCOMPARE(QString::fromStdString(config->options().dump()),
                 QStringLiteral("{\"extra\":1,\"trend_window\":\"6h\",\"more\":true}"));
        QCOMPARE(config->stationId(), std::optional<QString>(QStringLiteral("B")));

        const auto status = tile("s", Type::stationStatus, 0, 0, 4, 3, false,
                                 configOf(QStringLiteral("A"), "{'trend_window':'6h','extra':1}"));
        // For a type without trends, a saved window isn't read, isn't required when applying, and
        // is removed from the options. The other keys stay.
        QVERIFY(!initialTrendWindow(status));
        config = applyStationConfiguration(status, QStringLiteral("A"), std::nullopt);
        QCOMPARE(QString::fromStdString(config->options().dump()), QStringLiteral("{\"extra\":1}"));
    }

    void filters_readDropStaleAndApplyOnlyTheirOwnKeys() {
        QCOMPARE(optionalPositiveInt(doc("' 12 '")), std::optional<qint64>(12));
        QCOMPARE(optionalPositiveInt(Json(7)), std::optional<qint64>(7));
        // 12.0 is refused although it is a whole number, because JSON reads it as a floating-point
        // value. Text is accepted only if it holds a positive integer, with blanks around it
        // allowed.
        for (const char *bad : {"0", "-3", "'abc'", "12.0", "null", "true"})
            QVERIFY2(!optionalPositiveInt(doc(QLatin1String(bad))), bad);

        const auto stations = QStringLiteral("[{'station_id':'ST-1','station_name':'One','neighborhood':'','is_active':true}]");
        // A map tile whose station, barangay and layer have all gone.
        const auto staleMap = tile("m", Type::liveMonitoringMap, 0, 0, 8, 6, false,
                                   configOf(QStringLiteral("ST-9"), "{'barangay_id':4,'layer':'wind','alert_type':'x'}"));
        auto selections = initialFilters(staleMap);
        // Stale values are cleared in `selections` itself, with one notice for each, in the order
        // station, barangay, layer. The unknown alert type causes no notice because a map has no
        // such filter.
        const QStringList notices = dropStaleFilters(Type::liveMonitoringMap, catalog(stations), selections);
        QCOMPARE(notices,
                 (QStringList{"The saved station is no longer registered. Applying will clear the station filter.",
                              "The saved barangay is no longer active. Applying will clear the barangay filter.",
                              "The saved map layer is no longer approved. Applying will clear the layer."}));
        auto config = applyFilterConfiguration(Type::liveMonitoringMap, selections);
        QVERIFY(!config.stationId());
        QCOMPARE(QString::fromStdString(config.options().dump()), QStringLiteral("{}"));

        const auto map = tile("m", Type::liveMonitoringMap, 0, 0, 8, 6, false,
                              configOf(QStringLiteral("ST-1"), "{'barangay_id':' 12 ','layer':'rainfall','extra':1}"));
        selections = initialFilters(map);
        QVERIFY(dropStaleFilters(Type::liveMonitoringMap, catalog(stations), selections).isEmpty());
        // The filters are applied from the type and the selections alone, without the old tile, so
        // the key `extra` can't survive. This differs from the station dialog, which keeps such
        // keys. The barangay was saved as the text " 12 " and comes out as a number.
        config = applyFilterConfiguration(Type::liveMonitoringMap, selections);
        QCOMPARE(config.stationId(), std::optional<QString>(QStringLiteral("ST-1")));
        QCOMPARE(QString::fromStdString(config.options().dump()),
                 QStringLiteral("{\"barangay_id\":12,\"layer\":\"rainfall\"}"));

        // Alerts: the station and any other key go; a saved layer is not even checked.
        const auto alerts = tile("a", Type::activeAlerts, 0, 0, 4, 4, false,
                                 configOf(QStringLiteral("ST-1"), "{'layer':'gone','alert_type':'heat_index','x':1}"));
        selections = initialFilters(alerts);
        QVERIFY(dropStaleFilters(Type::activeAlerts, catalog(stations), selections).isEmpty());
        config = applyFilterConfiguration(Type::activeAlerts, selections);
        // ST-1 is registered, so it isn't dropped as stale. It goes because an alert tile stores
        // no station.
        QVERIFY(!config.stationId());
        QCOMPARE(QString::fromStdString(config.options().dump()), QStringLiteral("{\"alert_type\":\"heat_index\"}"));
    }
};

// Runs the tests under a core application without a GUI, so no display is needed. The include
// after it brings in the meta-object code for the class, which is declared in this source file
// rather than in a header.
QTEST_GUILESS_MAIN(TstOperationsCenterWorkspaceRules)
#include "tst_operations_center_workspace_rules.moc"
