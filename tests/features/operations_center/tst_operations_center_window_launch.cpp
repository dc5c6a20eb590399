/*
 * Checks the text that is handed to a newly opened window: how it is decoded, how its payload is
 * refused, how it is encoded, and what window geometry follows from it. Small builders at the top
 * splice item and display JSON into a payload and a payload into a full argument, so a row can
 * break one part and keep the rest valid. Decoding is lenient, since a bad payload still gives
 * arguments without a payload, while reading the request directly throws with a fixed message. The
 * data functions supply the rows and the functions of the same name run once per row.
 */
#include "core/json/json.h"
#include "features/operations_center/models/operations_center_exception.h"
#include "features/operations_center/models/operations_center_window_launch_arguments.h"
#include "features/operations_center/models/operations_center_detached_window_geometry.h"

#include <QTest>

using namespace tovran;

namespace {

// The valid tile that rows start from. Its station_id is read back in tryDecode_readsPayload, so
// the two must change together.
const char *kItem =
    R"({"id": "t1", "widget_type": "temperature", "x": 0, "y": 0, "width": 3, "height": 3, "config": {"station_id": "ST-1"}})";
// The valid display. It differs from a default one where it matters: the work area starts at x
// 1920, is 40 lower than the screen, and the scale is 1.25.
const char *kDisplay =
    R"({"id": "2", "name": "Wall", "width": 1920, "height": 1080, "work_area_x": 1920, "work_area_y": 0, "work_area_width": 1920, "work_area_height": 1040, "scale_factor": 1.25, "is_primary": false})";

// Both values go in through one arg() call, which fills the markers in a single pass. Chained
// calls would also replace a "%2" that happened to stand inside the item text.
QString payloadWith(const QString &item, const QString &display) {
    return QStringLiteral(R"({"item": %1, "target_display": %2})").arg(item, display);
}

QString detachedArgument(const QString &payload) {
    return QStringLiteral(R"({"kind": "operations_center_detached_widget", "source_window_id": "0", "payload": %1})")
        .arg(payload);
}

// Builds a display whose full size equals its work area, with no name and no scale. Note the
// argument order of the constructor: size first, then the work area's position, then its size.
WindowsDisplayInfo workArea(double x, double y, double width, double height) {
    return WindowsDisplayInfo(QStringLiteral("d"), std::nullopt, width, height, x, y, width, height, std::nullopt,
                              false);
}

} // namespace

class TestOperationsCenterWindowLaunch : public QObject {
    Q_OBJECT

private slots:
    void tryDecode_data();
    void tryDecode();
    void tryDecode_readsPayload();
    void requestReading_refusesWithFixedMessage_data();
    void requestReading_refusesWithFixedMessage();
    void encodeThenDecode_roundTrip();
    void detachedWindowGeometry_data();
    void detachedWindowGeometry();
};

// The rows fall into three groups. Without a usable kind nothing is decoded; an unknown kind is
// decoded but is neither smoke nor detached; a detached kind is decoded even when its payload
// cannot be read. For rows with decoded false the remaining columns are placeholders, because the
// test returns before looking at them.
void TestOperationsCenterWindowLaunch::tryDecode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sourceWindowId"); // "" for none
    QTest::addColumn<bool>("hasPayload");
    QTest::addColumn<bool>("smoke");
    QTest::addColumn<bool>("detached");

    const QString valid = payloadWith(kItem, kDisplay);
    QTest::newRow("no argument") << "" << false << "" << "" << false << false << false;
    QTest::newRow("blanks") << "  \n " << false << "" << "" << false << false << false;
    QTest::newRow("not json") << "{kind: smoke" << false << "" << "" << false << false << false;
    QTest::newRow("array") << R"(["operations_center_smoke"])" << false << "" << "" << false << false << false;
    QTest::newRow("kind missing") << R"({"source_window_id": "1"})" << false << "" << "" << false << false << false;
    QTest::newRow("kind null") << R"({"kind": null})" << false << "" << "" << false << false << false;
    QTest::newRow("kind blank") << R"({"kind": "   "})" << false << "" << "" << false << false << false;
    QTest::newRow("unknown kind") << R"({"kind": "report_viewer"})" << true << "report_viewer" << "" << false
                                  << false << false;
    // A number is accepted as a kind and becomes its text, so 5 gives "5". Null and blank kinds
    // are refused above, which makes this the boundary of what counts as present.
    QTest::newRow("numeric kind") << R"({"kind": 5})" << true << "5" << "" << false << false << false;
    // Kinds are compared with case: this one keeps its spelling and is not taken for the smoke
    // window.
    QTest::newRow("kind in other case") << R"({"kind": "Operations_Center_Smoke"})" << true
                                        << "Operations_Center_Smoke" << "" << false << false << false;
    // Spaces around the kind are trimmed before the comparison, so this row is a smoke window and
    // reports the kind without them.
    QTest::newRow("smoke without id") << R"({"kind": " operations_center_smoke "})" << true
                                      << "operations_center_smoke" << "" << false << true << false;
    QTest::newRow("smoke with id") << R"({"kind": "operations_center_smoke", "source_window_id": " 7 "})" << true
                                   << "operations_center_smoke" << "7" << false << true << false;
    // The payload here is fully valid, so hasPayload false shows that it is skipped because of the
    // kind and not because it failed to read.
    QTest::newRow("smoke ignores payload")
        << QStringLiteral(R"({"kind": "operations_center_smoke", "payload": %1})").arg(valid) << true
        << "operations_center_smoke" << "" << false << true << false;
    QTest::newRow("detached without payload") << R"({"kind": "operations_center_detached_widget"})" << true
                                              << "operations_center_detached_widget" << "" << false << false << true;
    // From here to the display row, the payload is broken in one place at a time: wrong JSON type,
    // missing item, negative x, unknown widget type, display without id. In each case the window
    // is still recognised as detached and keeps its source "0"; only the payload is absent.
    QTest::newRow("detached payload array") << detachedArgument("[]") << true << "operations_center_detached_widget"
                                            << "0" << false << false << true;
    QTest::newRow("detached item missing")
        << detachedArgument(QStringLiteral(R"({"target_display": %1})").arg(kDisplay)) << true
        << "operations_center_detached_widget" << "0" << false << false << true;
    QTest::newRow("detached item negative")
        << detachedArgument(payloadWith(
               R"({"id": "t1", "widget_type": "temperature", "x": -1, "y": 0, "width": 3, "height": 3})", kDisplay))
        << true << "operations_center_detached_widget" << "0" << false << false << true;
    QTest::newRow("detached unknown type")
        << detachedArgument(
               payloadWith(R"({"id": "t1", "widget_type": "gauge", "x": 0, "y": 0, "width": 3, "height": 3})",
                           kDisplay))
        << true << "operations_center_detached_widget" << "0" << false << false << true;
    QTest::newRow("detached display without id")
        << detachedArgument(payloadWith(kItem, R"({"width": 1, "height": 1})")) << true
        << "operations_center_detached_widget" << "0" << false << false << true;
    // A source id of blanks counts as none, and it does not spoil the payload beside it. The next
    // row shows the same leniency for a number, where 3 is read as "3".
    QTest::newRow("detached readable, source blanks")
        << QStringLiteral(R"({"kind": "operations_center_detached_widget", "source_window_id": "   ", "payload": %1})")
               .arg(valid)
        << true << "operations_center_detached_widget" << "" << true << false << true;
    QTest::newRow("detached readable, numeric source")
        << QStringLiteral(R"({"kind": "operations_center_detached_widget", "source_window_id": 3, "payload": %1})")
               .arg(valid)
        << true << "operations_center_detached_widget" << "3" << true << false << true;
}

void TestOperationsCenterWindowLaunch::tryDecode() {
    QFETCH(QString, text);
    QFETCH(bool, decoded);
    QFETCH(QString, kind);
    QFETCH(QString, sourceWindowId);
    QFETCH(bool, hasPayload);
    QFETCH(bool, smoke);
    QFETCH(bool, detached);

    const auto arguments = OperationsCenterWindowLaunchArguments::tryDecode(text);
    QCOMPARE(arguments.has_value(), decoded);
    if (!arguments) return;
    QCOMPARE(arguments->kind(), kind);
    QCOMPARE(arguments->sourceWindowId().value_or(QString()), sourceWindowId);
    // The column uses "" for no id, so a decoded id that was present but empty would pass the line
    // above. This line rules that out.
    QCOMPARE(arguments->sourceWindowId().has_value(), !sourceWindowId.isEmpty());
    QCOMPARE(arguments->payload().has_value(), hasPayload);
    QCOMPARE(arguments->isSmokeWindow(), smoke);
    QCOMPARE(arguments->isDetachedWidgetWindow(), detached);
}

void TestOperationsCenterWindowLaunch::tryDecode_readsPayload() {
    // Goes through the whole argument text, so the values checked below have passed the
    // window-level decoder as well as the item and display readers.
    const auto arguments = OperationsCenterWindowLaunchArguments::tryDecode(
        detachedArgument(payloadWith(kItem, kDisplay)));
    QVERIFY(arguments && arguments->payload());
    const auto &request = *arguments->payload();
    QCOMPARE(request.item().id(), QStringLiteral("t1"));
    QCOMPARE(request.item().type(), OperationsCenterWidgetType::temperature);
    QCOMPARE(request.item().config().stationId(), std::optional<QString>(QStringLiteral("ST-1")));
    QCOMPARE(request.targetDisplay().id(), QStringLiteral("2"));
    QCOMPARE(request.targetDisplay().workAreaX(), 1920.0);
    QCOMPARE(request.targetDisplay().scaleFactor(), std::optional<double>(1.25));
}

// The rows pin the order of the checks: the item must be an object, then the display must be one,
// then the item's fields are read, then the display's. With "{}" both are missing and the item is
// named; with a bad item and no display the display is named, because the shapes come before the
// fields.
void TestOperationsCenterWindowLaunch::requestReading_refusesWithFixedMessage_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");

    // Complete except for "height", so it passes the shape check and fails in the item's own
    // reader, whose message names that field.
    const QString badItem = R"({"id": "t1", "widget_type": "temperature", "x": 0, "y": 0, "width": 3})";
    QTest::newRow("both missing") << "{}" << "Detached Operations Center widget item is invalid.";
    QTest::newRow("item array") << payloadWith("[]", kDisplay) << "Detached Operations Center widget item is invalid.";
    // The display's shape is checked before the item is read.
    QTest::newRow("bad item, display missing") << QStringLiteral(R"({"item": %1})").arg(badItem)
                                               << "Detached Operations Center target display is invalid.";
    QTest::newRow("display text") << payloadWith(kItem, R"("wall")")
                                  << "Detached Operations Center target display is invalid.";
    QTest::newRow("item reader") << payloadWith(badItem, kDisplay)
                                 << R"(Operations Center layout item field "height" must be an integer.)";
    QTest::newRow("display reader") << payloadWith(kItem, R"({"id": "2", "width": "wide"})")
                                    << R"(Windows display field "width" is invalid.)";
}

void TestOperationsCenterWindowLaunch::requestReading_refusesWithFixedMessage() {
    QFETCH(QString, json);
    QFETCH(QString, message);
    const Json object = Json::parse(ss(json));
    // The request reader can fail with two unrelated exception types: its own for the shapes and
    // the item, and the display model's for a bad display field. Both are caught so that one
    // message column serves all rows. Anything else escapes and fails the test.
    try {
        OperationsCenterDetachedWidgetRequest::fromJson(object);
        QFAIL("the request was read");
    } catch (const OperationsCenterException &failure) {
        QCOMPARE(failure.kind(), OperationsCenterFailureKind::format);
        QCOMPARE(failure.message(), message);
    } catch (const WindowsDisplayFormatException &failure) {
        QCOMPARE(failure.message(), message);
    }
}

// Pins the exact encoded text and then decodes it again. The tile is pinned, locked and carries an
// option, and the display has a negative x, a backslash name and no scale, so a field lost on
// either side would break the comparison.
void TestOperationsCenterWindowLaunch::encodeThenDecode_roundTrip() {
    Json options = Json::object();
    options["layer"] = "rainfall";
    const OperationsCenterDetachedWidgetRequest request(
        OperationsCenterLayoutItem(QStringLiteral("m"), OperationsCenterWidgetType::liveMonitoringMap, 2, 1, 8, 6,
                                   true, true, OperationsCenterWidgetConfig(std::nullopt, options)),
        WindowsDisplayInfo(QStringLiteral("\\\\.\\DISPLAY2"), QStringLiteral("Wall"), 1920, 1080, -1920, 0, 1920,
                           1040, std::nullopt, false));

    const auto withSource = OperationsCenterWindowLaunchArguments::detachedWidget(request, QStringLiteral(" 0 "));
    // The text fixes details that a round trip alone would miss: the key order, whole display
    // numbers written as 1920.0 but grid cells as 2, and null written out for an absent station
    // and scale. The source " 0 " has been trimmed to "0".
    QCOMPARE(withSource.encode(),
             QStringLiteral(R"({"kind":"operations_center_detached_widget","source_window_id":"0","payload":{)"
                            R"("item":{"id":"m","widget_type":"live_monitoring_map","x":2,"y":1,"width":8,"height":6,)"
                            R"("is_pinned":true,"is_locked":true,"config":{"station_id":null,"options":{"layer":"rainfall"}}},)"
                            R"("target_display":{"id":"\\\\.\\DISPLAY2","name":"Wall","width":1920.0,"height":1080.0,)"
                            R"("work_area_x":-1920.0,"work_area_y":0.0,"work_area_width":1920.0,"work_area_height":1040.0,)"
                            R"("scale_factor":null,"is_primary":false}}})"));
    const auto decoded = OperationsCenterWindowLaunchArguments::tryDecode(withSource.encode());
    QVERIFY(decoded && decoded->isDetachedWidgetWindow());
    QCOMPARE(decoded->sourceWindowId(), std::optional<QString>(QStringLiteral("0")));
    QCOMPARE(decoded->payload(), std::optional<OperationsCenterDetachedWidgetRequest>(request));

    // A blank source is left out entirely, unlike the null fields of the payload, and the payload
    // still decodes to an equal request.
    const auto withoutSource = OperationsCenterWindowLaunchArguments::detachedWidget(request, QStringLiteral("  "));
    QVERIFY(!withoutSource.encode().contains(QStringLiteral("source_window_id")));
    QCOMPARE(OperationsCenterWindowLaunchArguments::tryDecode(withoutSource.encode())->payload(),
             std::optional<OperationsCenterDetachedWidgetRequest>(request));
}

// The expected window starts 24 right of and below the work area's corner. Its size is the area
// less 64 each way, held between 640x420 and 1400x900. For 1280x680 that gives 1216x616; 600x400
// would give 536x336 and is raised to 640x420.
void TestOperationsCenterWindowLaunch::detachedWindowGeometry_data() {
    QTest::addColumn<OperationsCenterWidgetType>("type");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QRectF>("window"); // position and restored size
    QTest::addColumn<QString>("title");

    QTest::newRow("full hd") << OperationsCenterWidgetType::temperature << QRectF(0, 0, 1920, 1040)
                             << QRectF(24, 24, 1400, 900) << "Temperature - TOVRAN Operations Center";
    QTest::newRow("mid size") << OperationsCenterWidgetType::liveMonitoringMap << QRectF(0, 0, 1280, 680)
                              << QRectF(24, 24, 1216, 616) << "Live Monitoring Map - TOVRAN Operations Center";
    QTest::newRow("small") << OperationsCenterWidgetType::activeAlerts << QRectF(0, 0, 600, 400)
                           << QRectF(24, 24, 640, 420) << "Active Alerts - TOVRAN Operations Center";
    // A display left of the primary has negative coordinates, and the offset is still added: -1920
    // + 24 = -1896 and 40 + 24 = 64. The size 1856x936 is cut to 1400x900.
    QTest::newRow("display left of primary") << OperationsCenterWidgetType::stationStatus
                                             << QRectF(-1920, 40, 1920, 1000) << QRectF(-1896, 64, 1400, 900)
                                             << "Station Status - TOVRAN Operations Center";
    // An 80x80 area leaves 16x16 after the deduction, so the minimum size applies and the window
    // is larger than its area. The corner is still moved by 24, from 100 to 124.
    QTest::newRow("no inset at 80") << OperationsCenterWidgetType::wind << QRectF(100, 0, 80, 80)
                                    << QRectF(124, 24, 640, 420) << "Wind - TOVRAN Operations Center";
    // 1464 - 64 = 1400 and 964 - 64 = 900: the deduction lands exactly on the upper limits, so an
    // error of one in either would show.
    QTest::newRow("upper clamp edge") << OperationsCenterWidgetType::rainfall << QRectF(0, 0, 1464, 964)
                                      << QRectF(24, 24, 1400, 900) << "Rainfall - TOVRAN Operations Center";
}

void TestOperationsCenterWindowLaunch::detachedWindowGeometry() {
    QFETCH(OperationsCenterWidgetType, type);
    QFETCH(QRectF, area);
    QFETCH(QRectF, window);
    QFETCH(QString, title);

    const auto display = workArea(area.x(), area.y(), area.width(), area.height());
    // The tile is 4x4 at the origin in all rows, so the expected geometry depends on the display
    // alone and the type affects the title.
    const auto geometry = OperationsCenterDetachedWindowGeometry::forRequest(OperationsCenterDetachedWidgetRequest(
        OperationsCenterLayoutItem(QStringLiteral("x"), type, 0, 0, 4, 4), display));
    QCOMPARE(QRectF(geometry.positionX, geometry.positionY, geometry.width, geometry.height), window);
    QCOMPARE(geometry.title, title);
    // The window is to open maximized whatever the display; the rectangle above is the size it
    // returns to when restored.
    QVERIFY(geometry.maximize);
}

// Runs with a core application and no GUI. Nothing here may create a widget, and the moc include
// that follows is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOperationsCenterWindowLaunch)
#include "tst_operations_center_window_launch.moc"
