/*
 * Exercises the reading, writing and validation of Operations Center layouts and their items,
 * together with the widget registry and the exception kinds. Table-driven tests come in pairs: the
 * function ending in _data fills rows, and QtTest then runs its partner once per row. Refusals go
 * through formatFailureOf, which turns a thrown format exception into its message, so expected
 * text and success (an empty string) share one comparison. Accepted input is checked either
 * through accessors or by comparing the JSON written back as text, which makes key order part of
 * the expectation. Each test builds its own input, so the order they run in does not matter.
 */
#include "core/json/json.h"
#include "features/operations_center/models/operations_center_exception.h"
#include "features/operations_center/models/operations_center_layout.h"
#include "features/operations_center/models/operations_center_widget_registry.h"

#include <QTest>

using namespace tovran;

namespace {

Json parse(const QString &text) { return Json::parse(ss(text)); }

// A layout around the given item objects (a JSON array's inner text).
QString layoutWith(const QString &items) {
    // The envelope around the items is valid in itself, so a refusal of the result comes from the
    // items. The text is pasted in unescaped and must already be valid JSON; several items need
    // their own commas between them.
    return QStringLiteral(R"({"id": "L1", "name": "Wall", "version": 3, "items": [%1]})").arg(items);
}

// Builds an item holding just the six required keys, leaving the flags and config to the reader's
// defaults. Rows that need a missing key, a fraction or a wrong type write their JSON by hand,
// since the int parameters cannot express them.
QString item(const QString &id, const QString &type, int x, int y, int width, int height) {
    // The two texts are replaced in one pass and the numbers then fill the lowest remaining
    // marker, x into %3 and so on. An id or type containing a percent sign with a digit would
    // upset that, and a quote in it would break the JSON.
    return QStringLiteral(R"({"id": "%1", "widget_type": "%2", "x": %3, "y": %4, "width": %5, "height": %6})")
        .arg(id, type)
        .arg(x)
        .arg(y)
        .arg(width)
        .arg(height);
}

// The format failure's message, or "" when the call succeeded.
template <typename Call>
QString formatFailureOf(Call &&call) {
    // Only the format exception is caught. A state or argument exception passes through and fails
    // the test, so a refusal of the wrong kind cannot pass for the expected one.
    try {
        call();
    } catch (const OperationsCenterFormatException &failure) {
        return failure.message();
    }
    return QString();
}

} // namespace

// QtTest finds the tests through the meta-object: each private slot is run as a test, except those
// ending in _data, which are matched to their test by name. Renaming one of a pair means renaming
// the other, or QFETCH finds no data.
class TestOperationsCenterLayoutModel : public QObject {
    Q_OBJECT

private slots:
    void layoutReading_refusesWithFixedMessage_data();
    void layoutReading_refusesWithFixedMessage();
    void itemReading_normalisesValues_data();
    void itemReading_normalisesValues();
    void layoutReading_normalisesValues();
    void layoutReading_acceptsOverlapAndTwoMaps();
    void writing_keepsKeyOrder();
    void writeThenRead_roundTrip();
    void validateLayoutSize_data();
    void validateLayoutSize();
    void validateConfigurationKeys_data();
    void validateConfigurationKeys();
    void registry_holdsOneConsistentDefinitionPerType();
    void failures_tellTheirKindApart();
};

void TestOperationsCenterLayoutModel::layoutReading_refusesWithFixedMessage_data() {
    // The column type must match the type named in QFETCH. Plain string literals streamed into a
    // row are stored by QtTest as QString, so they fit these columns.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");

    const QString temp = item("a", "temperature", 0, 0, 3, 3);
    QTest::newRow("id missing") << R"({"name": "W", "version": 1, "items": []})"
                                << R"(Operations Center layout field "id" is required.)";
    // Blanks count as missing because the id is trimmed before it is tested for being empty.
    QTest::newRow("id blanks") << R"({"id": "   ", "name": "W", "version": 1, "items": []})"
                               << R"(Operations Center layout field "id" is required.)";
    // The numeric id is acceptable and is read as the text "1", so the refusal falls on the name,
    // where null counts as missing.
    QTest::newRow("name null") << R"({"id": 1, "name": null, "version": 1, "items": []})"
                               << R"(Operations Center layout field "name" is required.)";
    // Shared by the six version rows below: whether the value is absent, of the wrong type or out
    // of range, the message is the same.
    const QString version = R"(Operations Center layout field "version" must be a positive integer.)";
    // Stricter than the item coordinates: a whole real such as 3.0 is accepted for x, but 2.0 is
    // not accepted as a version.
    QTest::newRow("version 2.0") << R"({"id": 1, "name": "W", "version": 2.0, "items": []})" << version;
    QTest::newRow("version text 2.0") << R"({"id": 1, "name": "W", "version": "2.0", "items": []})" << version;
    QTest::newRow("version 0") << R"({"id": 1, "name": "W", "version": 0, "items": []})" << version;
    // Integer text is allowed for the version, as "4" is elsewhere, so this row gets past the
    // conversion and is stopped by the positive rule.
    QTest::newRow("version negative text") << R"({"id": 1, "name": "W", "version": "-4", "items": []})" << version;
    QTest::newRow("version missing") << R"({"id": 1, "name": "W", "items": []})" << version;
    // A boolean must not slip through as the number 1.
    QTest::newRow("version true") << R"({"id": 1, "name": "W", "version": true, "items": []})" << version;
    // An empty object is not taken for an empty list.
    QTest::newRow("items object") << R"({"id": 1, "name": "W", "version": 1, "items": {}})"
                                  << "Operations Center layout items must be an array.";
    QTest::newRow("items missing") << R"({"id": 1, "name": "W", "version": 1})"
                                   << "Operations Center layout items must be an array.";
    // The first item is valid, which shows that the check reaches entries beyond the first.
    QTest::newRow("item not object") << layoutWith(temp + ", 5")
                                     << "Every Operations Center layout item must be an object.";

    // This item lacks its coordinates and size as well, so the row also fixes the order: the id is
    // checked before the geometry.
    QTest::newRow("item id missing") << layoutWith(R"({"widget_type": "wind"})")
                                     << R"(Operations Center layout item field "id" is required.)";
    // The same order again: the type text is required before the absent coordinates are looked at.
    QTest::newRow("item type blank") << layoutWith(R"({"id": "a", "widget_type": " "})")
                                     << R"(Operations Center layout item field "widget_type" is required.)";
    QTest::newRow("height missing")
        << layoutWith(R"({"id": "a", "widget_type": "wind", "x": 0, "y": 0, "width": 4})")
        << R"(Operations Center layout item field "height" must be an integer.)";
    QTest::newRow("x with fraction")
        << layoutWith(R"({"id": "a", "widget_type": "wind", "x": 0.5, "y": 0, "width": 4, "height": 3})")
        << R"(Operations Center layout item field "x" must be an integer.)";
    // Text is refused here because it holds no integer, not because it is text; "2" is accepted as
    // a y.
    QTest::newRow("y text")
        << layoutWith(R"({"id": "a", "widget_type": "wind", "x": 0, "y": "top", "width": 4, "height": 3})")
        << R"(Operations Center layout item field "y" must be an integer.)";
    QTest::newRow("width true")
        << layoutWith(R"({"id": "a", "widget_type": "wind", "x": 0, "y": 0, "width": true, "height": 3})")
        << R"(Operations Center layout item field "width" must be an integer.)";
    // 4294967300 is 2^32 + 4. Cut down to 32 bits it would become 4, a legal width for wind, so
    // the range has to be checked before the value is narrowed to int.
    QTest::newRow("width beyond int")
        << layoutWith(R"({"id": "a", "widget_type": "wind", "x": 0, "y": 0, "width": 4294967300, "height": 3})")
        << R"(Operations Center layout item field "width" must be an integer.)";
    // Rows past the canvas's reach, where its pixel arithmetic would overflow.
    QTest::newRow("y far down") << layoutWith(item("a", "wind", 0, 2147483000, 4, 3))
                                << R"(Operations Center layout item field "y" must be an integer.)";
    // Here y is within reach by itself, but 16777214 + 3 = 16777217 goes one past the limit, so
    // the height is named instead of y. The accepted counterpart is "down to the last row", where
    // 16777213 + 3 = 16777216.
    QTest::newRow("y plus height past the last row") << layoutWith(item("a", "wind", 0, 16777214, 4, 3))
                                                     << R"(Operations Center layout item field "height" must be an integer.)";
    // A negative number passes the integer check and meets a separate rule with its own message.
    QTest::newRow("x negative") << layoutWith(item("a", "wind", -1, 0, 4, 3))
                                << "Operations Center grid coordinates cannot be negative.";
    QTest::newRow("height zero") << layoutWith(item("a", "wind", 0, 0, 4, 0))
                                 << "Operations Center widget dimensions must be positive.";
    // Only an object or null will do for config; null is read as an empty configuration.
    QTest::newRow("config array")
        << layoutWith(R"({"id": "a", "widget_type": "wind", "x": 0, "y": 0, "width": 4, "height": 3, "config": []})")
        << "Operations Center widget config must be an object.";
    // Type names are matched with regard to case.
    QTest::newRow("type capitalised") << layoutWith(item("a", "Wind", 0, 0, 4, 3))
                                      << "Unsupported Operations Center widget type: Wind";
    // The item reader trims the type before looking it up, so the message shows it without blanks.
    // Calling the lookup directly keeps them, as failures_tellTheirKindApart shows.
    QTest::newRow("type unknown") << layoutWith(item("a", " gauge ", 0, 0, 4, 3))
                                  << "Unsupported Operations Center widget type: gauge";
    QTest::newRow("pinned maybe")
        << layoutWith(
               R"({"id": "a", "widget_type": "wind", "x": 0, "y": 0, "width": 4, "height": 3, "is_pinned": "maybe"})")
        << "Operations Center boolean value is invalid.";
    // Numbers and certain words are accepted as truth values, but an object is not, not even an
    // empty one.
    QTest::newRow("locked object")
        << layoutWith(
               R"({"id": "a", "widget_type": "wind", "x": 0, "y": 0, "width": 4, "height": 3, "is_locked": {}})")
        << "Operations Center boolean value is invalid.";
    QTest::newRow("options array")
        << layoutWith(
               R"({"id": "a", "widget_type": "wind", "x": 0, "y": 0, "width": 4, "height": 3, "config": {"options": [1]}})")
        << "Operations Center widget options must be an object.";

    // Every item is read before the list rules run.
    QTest::newRow("reading fault wins over earlier size fault")
        << layoutWith(item("a", "temperature", 0, 0, 7, 3) + ", " + item("b", "wind", 0, 3, 4, 3) +
                      R"(, {"id": "c", "widget_type": "wind", "x": 0, "width": 4, "height": 3})")
        << R"(Operations Center layout item field "y" must be an integer.)";
    // The second item breaks two rules: it repeats the id "a", and its 7x3 size is refused for
    // temperature. The duplicate has to be reported first.
    QTest::newRow("duplicate before width")
        << layoutWith(temp + ", " + item("a", "temperature", 0, 3, 7, 3))
        << "Duplicate Operations Center layout item id: a";
    // Ids are compared after trimming, so " a " collides with "a" although the JSON texts differ.
    QTest::newRow("duplicate after trimming")
        << layoutWith(temp + ", " + item(" a ", "humidity", 3, 0, 3, 3))
        << "Duplicate Operations Center layout item id: a";
    // 10 + 3 = 13 columns, one more than the grid has. The size 3x3 suits the type, so only the
    // position is at fault.
    QTest::newRow("column 10 width 3") << layoutWith(item("edge", "temperature", 10, 0, 3, 3))
                                       << R"(Operations Center item "edge" exceeds the 12-column grid.)";
    // Starting at column 0, a width of 7 stays inside the 12 columns; it is the limit of the
    // widget type that refuses it.
    QTest::newRow("too large for type") << layoutWith(item("t", "temperature", 0, 0, 7, 3))
                                        << "Invalid size 7x3 for Operations Center widget temperature.";
}

void TestOperationsCenterLayoutModel::layoutReading_refusesWithFixedMessage() {
    QFETCH(QString, json);
    QFETCH(QString, message);
    // Parsed outside the lambda, so a typing mistake in a row's JSON cannot be mistaken for a
    // refusal by the layout reader.
    const Json layout = parse(json);
    QCOMPARE(formatFailureOf([&] { OperationsCenterLayout::fromJson(layout); }), message);
}

// The second column is the exact compact text expected after reading an item and writing it again.
// It spells out the defaults too: absent flags become false, and an absent config becomes a null
// station with empty options.
void TestOperationsCenterLayoutModel::itemReading_normalisesValues_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("written");

    // The coordinates and sizes accept 3.0, "2" and " 4 " and are written back as plain integers.
    QTest::newRow("whole reals and text integers")
        << R"({"id": " a ", "widget_type": " wind ", "x": 3.0, "y": "2", "width": " 4 ", "height": 3})"
        << R"({"id":"a","widget_type":"wind","x":3,"y":2,"width":4,"height":3,"is_pinned":false,"is_locked":false,"config":{"station_id":null,"options":{}}})";
    // "Yes " is recognised after trimming and without regard to case, and a number other than
    // zero, here 2, counts as true. The numeric id 9 turns into text.
    QTest::newRow("truth values")
        << R"({"id": 9, "widget_type": "rainfall", "x": 0, "y": 0, "width": 4, "height": 3, "is_pinned": "Yes ", "is_locked": 2})"
        << R"({"id":"9","widget_type":"rainfall","x":0,"y":0,"width":4,"height":3,"is_pinned":true,"is_locked":true,"config":{"station_id":null,"options":{}}})";
    // The other side of the same rules: " NO" and a real zero are both false.
    QTest::newRow("false truth values")
        << R"({"id": "b", "widget_type": "rainfall", "x": 0, "y": 0, "width": 4, "height": 3, "is_pinned": " NO", "is_locked": 0.0})"
        << R"({"id":"b","widget_type":"rainfall","x":0,"y":0,"width":4,"height":3,"is_pinned":false,"is_locked":false,"config":{"station_id":null,"options":{}}})";
    QTest::newRow("config null")
        << R"({"id": "c", "widget_type": "humidity", "x": 0, "y": 0, "width": 3, "height": 3, "config": null})"
        << R"({"id":"c","widget_type":"humidity","x":0,"y":0,"width":3,"height":3,"is_pinned":false,"is_locked":false,"config":{"station_id":null,"options":{}}})";
    // Keys beside the ones read are kept, in their order, and written after them.
    QTest::newRow("blank station, options and further keys kept in order")
        << R"({"label": "L", "id": "d", "widget_type": "live_monitoring_map", "x": 0, "y": 0, "width": 8, "height": 6, "config": {"extra": 1, "station_id": "  ", "options": {"layer": "rain", "barangay_id": 4}}})"
        << R"({"id":"d","widget_type":"live_monitoring_map","x":0,"y":0,"width":8,"height":6,"is_pinned":false,"is_locked":false,"config":{"station_id":null,"options":{"layer":"rain","barangay_id":4},"extra":1},"label":"L"})";
    // A numeric station id becomes text, as an item id does, and null options become an empty
    // object.
    QTest::newRow("station trimmed, numeric station")
        << R"({"id": "e", "widget_type": "temperature", "x": 0, "y": 0, "width": 3, "height": 3, "config": {"station_id": 12, "options": null}})"
        << R"({"id":"e","widget_type":"temperature","x":0,"y":0,"width":3,"height":3,"is_pinned":false,"is_locked":false,"config":{"station_id":"12","options":{}}})";
    // The largest y that a height of 3 allows: 16777213 + 3 = 16777216. One row further down is
    // refused in the layout table.
    QTest::newRow("down to the last row")
        << R"({"id": "g", "widget_type": "wind", "x": 0, "y": 16777213, "width": 4, "height": 3})"
        << R"({"id":"g","widget_type":"wind","x":0,"y":16777213,"width":4,"height":3,"is_pinned":false,"is_locked":false,"config":{"station_id":null,"options":{}}})";
    // On its own an item is not held to the grid or the size limits.
    QTest::newRow("alone, beyond grid and limits")
        << R"({"id": "f", "widget_type": "temperature", "x": 11, "y": 0, "width": 9, "height": 9})"
        << R"({"id":"f","widget_type":"temperature","x":11,"y":0,"width":9,"height":9,"is_pinned":false,"is_locked":false,"config":{"station_id":null,"options":{}}})";
}

void TestOperationsCenterLayoutModel::itemReading_normalisesValues() {
    QFETCH(QString, json);
    QFETCH(QString, written);
    // Compares the dumped text instead of Json values, so a change in key order or number form
    // also fails.
    QCOMPARE(jsonDump(OperationsCenterLayoutItem::fromJson(parse(json)).toJson()), written);
}

void TestOperationsCenterLayoutModel::layoutReading_normalisesValues() {
    // The version arrives as text and the id as a number; both are converted. The further key
    // "owner" does not make the reading fail.
    const auto layout = OperationsCenterLayout::fromJson(
        parse(R"({"id": 17, "name": " Wall ", "description": "   ", "version": "4", "items": [], "owner": 1})"));
    QCOMPARE(layout.id(), QStringLiteral("17"));
    QCOMPARE(layout.name(), QStringLiteral("Wall"));
    // A blank description is stored as no description, whereas a blank id is refused.
    QVERIFY(!layout.description().has_value());
    QCOMPARE(layout.version(), 4);

    const auto described = OperationsCenterLayout::fromJson(
        parse(R"({"id": "x", "name": "W", "description": " Night shift ", "version": 1, "items": []})"));
    QCOMPARE(described.description(), std::optional<QString>(QStringLiteral("Night shift")));
}

// Pins what reading leaves unchecked. m1 covers columns 0 to 7 and rows 0 to 5, m2 covers columns
// 2 to 9 and rows 2 to 7, so they overlap. Two maps are accepted although the registry marks that
// type as not allowing several instances. The temperature item ends exactly at the edge, 9 + 3 =
// 12.
void TestOperationsCenterLayoutModel::layoutReading_acceptsOverlapAndTwoMaps() {
    const auto layout = OperationsCenterLayout::fromJson(parse(layoutWith(
        item("m1", "live_monitoring_map", 0, 0, 8, 6) + ", " + item("m2", "live_monitoring_map", 2, 2, 8, 6) + ", " +
        item("t", "temperature", 9, 0, 3, 3))));
    QCOMPARE(layout.items().size(), 3);
    // Items keep the order of the array.
    QCOMPARE(layout.items().at(0).id(), QStringLiteral("m1"));
    QCOMPARE(layout.items().at(1).id(), QStringLiteral("m2"));
    QCOMPARE(layout.items().at(2).type(), OperationsCenterWidgetType::temperature);
}

void TestOperationsCenterLayoutModel::writing_keepsKeyOrder() {
    // "trend_window" is put in before "alpha" on purpose: if the keys were sorted on the way out,
    // the expected text below would no longer match.
    Json options = Json::object();
    options["trend_window"] = "6h";
    options["alpha"] = 1;
    // Built through the constructors instead of the reader. The station " ST-1 " is still written
    // as "ST-1", so the trimming does not depend on having read JSON.
    const OperationsCenterLayout layout(
        QStringLiteral("L9"), QStringLiteral("Wall"), std::nullopt, 2,
        {OperationsCenterLayoutItem(QStringLiteral("t1"), OperationsCenterWidgetType::temperature, 1, 2, 3, 3, true,
                                    false, OperationsCenterWidgetConfig(QStringLiteral(" ST-1 "), options))});
    // An absent description is written as an explicit null, not left out.
    QCOMPARE(jsonDump(layout.toJson()),
             QStringLiteral(R"({"id":"L9","name":"Wall","description":null,"version":2,"items":[)"
                            R"({"id":"t1","widget_type":"temperature","x":1,"y":2,"width":3,"height":3,)"
                            R"("is_pinned":true,"is_locked":false,)"
                            R"("config":{"station_id":"ST-1","options":{"trend_window":"6h","alpha":1}}}]})"));
}

// Feeds the written Json value straight back to the reader without going through text, and relies
// on the equality of items and layouts to notice a lost field.
void TestOperationsCenterLayoutModel::writeThenRead_roundTrip() {
    Json options = Json::object();
    options["layer"] = "heat_index";
    options["barangay_id"] = 7;
    // The three items differ in what they set: options without a station, neither flags nor
    // config, and a station without options. Together they cover the optional parts present and
    // absent.
    const QList<OperationsCenterLayoutItem> items{
        OperationsCenterLayoutItem(QStringLiteral("map"), OperationsCenterWidgetType::liveMonitoringMap, 0, 0, 8, 6,
                                   false, true, OperationsCenterWidgetConfig(std::nullopt, options)),
        OperationsCenterLayoutItem(QStringLiteral("alerts"), OperationsCenterWidgetType::activeAlerts, 8, 0, 4, 4),
        OperationsCenterLayoutItem(QStringLiteral("st"), OperationsCenterWidgetType::stationStatus, 0, 6, 12, 8, true,
                                   false, OperationsCenterWidgetConfig(QStringLiteral("ST-2"))),
    };
    // Each item is checked alone first, so a failure here points to the item and not to the layout
    // around it.
    for (const auto &original : items) QCOMPARE(OperationsCenterLayoutItem::fromJson(original.toJson()), original);

    const OperationsCenterLayout described(QStringLiteral("5"), QStringLiteral("Wall"), QStringLiteral("Main"), 8,
                                           items);
    QCOMPARE(OperationsCenterLayout::fromJson(described.toJson()), described);
    // The smallest layout: the null description must come back as absent, and an empty list is
    // valid.
    const OperationsCenterLayout bare(QStringLiteral("6"), QStringLiteral("Empty"), std::nullopt, 1, {});
    QCOMPARE(OperationsCenterLayout::fromJson(bare.toJson()), bare);
}

// An empty message means the size is accepted. The rows for alerts come in pairs on either side of
// a limit, which shows that the limits are inclusive.
void TestOperationsCenterLayoutModel::validateLayoutSize_data() {
    QTest::addColumn<OperationsCenterWidgetType>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("message");

    // 8x10 is accepted and 8x11 in the next row is refused, so the greatest height is 10.
    QTest::newRow("alerts at maximum") << OperationsCenterWidgetType::activeAlerts << 8 << 10 << QString();
    QTest::newRow("alerts too tall") << OperationsCenterWidgetType::activeAlerts << 8 << 11
                                     << "Invalid size 8x11 for Operations Center widget active_alerts.";
    // 3x3 is accepted and 2x3 in the next row is refused, so the least width is 3.
    QTest::newRow("alerts at minimum") << OperationsCenterWidgetType::activeAlerts << 3 << 3 << QString();
    QTest::newRow("alerts too narrow") << OperationsCenterWidgetType::activeAlerts << 2 << 3
                                       << "Invalid size 2x3 for Operations Center widget active_alerts.";
    QTest::newRow("map too small") << OperationsCenterWidgetType::liveMonitoringMap << 6 << 3
                                   << "Invalid size 6x3 for Operations Center widget live_monitoring_map.";
    // A map may take the full grid width of 12, the widest that the registry test permits for a
    // type.
    QTest::newRow("map full grid") << OperationsCenterWidgetType::liveMonitoringMap << 12 << 12 << QString();
    QTest::newRow("station status wide") << OperationsCenterWidgetType::stationStatus << 12 << 8 << QString();
    QTest::newRow("wind too narrow") << OperationsCenterWidgetType::wind << 2 << 2
                                     << "Invalid size 2x2 for Operations Center widget wind.";
    QTest::newRow("pressure too wide") << OperationsCenterWidgetType::pressure << 7 << 3
                                       << "Invalid size 7x3 for Operations Center widget pressure.";
}

void TestOperationsCenterLayoutModel::validateLayoutSize() {
    QFETCH(OperationsCenterWidgetType, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, message);
    QCOMPARE(formatFailureOf([&] { OperationsCenterWidgetRegistry::validateLayoutSize(type, width, height); }),
             message);
}

// The rows pass only key names, not values, since the check concerns which parameters a widget
// type supports.
void TestOperationsCenterLayoutModel::validateConfigurationKeys_data() {
    QTest::addColumn<OperationsCenterWidgetType>("type");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("message");

    QTest::newRow("temperature with layer") << OperationsCenterWidgetType::temperature
                                            << QStringList{"station_id", "layer"}
                                            << R"(Unsupported configuration parameter "layer" for temperature.)";
    // "alert_type" passes and the check stops at "station_id"; the "layer" behind it is not
    // mentioned. The keys are therefore tested in the order given.
    QTest::newRow("first offending key") << OperationsCenterWidgetType::activeAlerts
                                         << QStringList{"alert_type", "station_id", "layer"}
                                         << R"(Unsupported configuration parameter "station_id" for active_alerts.)";
    // "layer" is supported for the map, as the next row shows, so only the capital letter causes
    // the refusal.
    QTest::newRow("case counts") << OperationsCenterWidgetType::liveMonitoringMap << QStringList{"Layer"}
                                 << R"(Unsupported configuration parameter "Layer" for live_monitoring_map.)";
    QTest::newRow("map keys") << OperationsCenterWidgetType::liveMonitoringMap
                              << QStringList{"station_id", "barangay_id", "layer"} << QString();
    QTest::newRow("trend window") << OperationsCenterWidgetType::rainfall << QStringList{"trend_window"} << QString();
    // Adds a row for each type, so a newly listed type is covered without touching this table:
    // having no keys must be valid for it.
    for (const auto type : operationsCenterWidgetTypes()) {
        // addRow formats the name like printf, which gives each generated row a distinct name in
        // the test output.
        QTest::addRow("no keys for %s", qPrintable(operationsCenterWidgetTypeWireValue(type)))
            << type << QStringList{} << QString();
    }
}

void TestOperationsCenterLayoutModel::validateConfigurationKeys() {
    QFETCH(OperationsCenterWidgetType, type);
    QFETCH(QStringList, keys);
    QFETCH(QString, message);
    // This validator takes the keys first and the type second, while validateLayoutSize begins
    // with the type.
    QCOMPARE(formatFailureOf([&] { OperationsCenterWidgetRegistry::validateConfigurationKeys(keys, type); }),
             message);
}

void TestOperationsCenterLayoutModel::registry_holdsOneConsistentDefinitionPerType() {
    const auto &definitions = OperationsCenterWidgetRegistry::definitions();
    // Must come before the loop: a mismatch ends the test here, so the loop, which indexes both
    // lists with the same i, stays within range.
    QCOMPARE(definitions.size(), operationsCenterWidgetTypes().size());
    for (qsizetype i = 0; i < definitions.size(); ++i) {
        const auto &definition = definitions.at(i);
        const auto type = operationsCenterWidgetTypes().at(i);
        // Definitions have to stand in the same order as the list of types, not merely cover it.
        QCOMPARE(definition.type, type);
        // Compares addresses: resolve must hand back a reference to the very entry in
        // definitions(), not to a copy.
        QCOMPARE(&OperationsCenterWidgetRegistry::resolve(type), &definition);
        // Writing a type and reading it back must give the same type, otherwise a saved layout
        // could not be loaded.
        QCOMPARE(operationsCenterWidgetTypeFromSerializedValue(operationsCenterWidgetTypeWireValue(type)), type);
        const auto &rules = definition.sizeRules;
        // The default size has to satisfy the type's own limits.
        QVERIFY(rules.allowsWidth(rules.defaultWidth) && rules.allowsHeight(rules.defaultHeight));
        // A greater maximum could never fit the 12-column grid, whatever the position.
        QVERIFY(rules.maxWidth <= 12);
        // The live monitoring map is the only type limited to one instance; a new type that is
        // limited too needs this line changed.
        QCOMPARE(definition.allowsMultipleInstances, type != OperationsCenterWidgetType::liveMonitoringMap);
    }
}

void TestOperationsCenterLayoutModel::failures_tellTheirKindApart() {
    // A value outside the registered types, made by a cast to reach the path where no definition
    // is found.
    const auto bogus = static_cast<OperationsCenterWidgetType>(42);
    try {
        OperationsCenterWidgetRegistry::resolve(bogus);
        // Reached only if nothing was thrown; without it the test would pass silently in that
        // case.
        QFAIL("resolve accepted a type without a definition");
    } catch (const OperationsCenterStateException &failure) {
        // The type has no name to show, so the message carries its number, and toString puts the
        // kind in front of the message.
        QCOMPARE(failure.message(), QStringLiteral("No Operations Center widget definition is registered for 42."));
        QCOMPARE(failure.toString(),
                 QStringLiteral("Bad state: No Operations Center widget definition is registered for 42."));
    }

    try {
        // Called directly, the lookup does not trim. The blanks of " gauge " stay in the message,
        // hence the two spaces after the colon in the expected text.
        operationsCenterWidgetTypeFromSerializedValue(QStringLiteral(" gauge "));
        QFAIL("an unknown type was accepted");
    } catch (const OperationsCenterException &failure) {
        // The catch takes the common base by reference, so kind() has to tell that this is a
        // format failure.
        QCOMPARE(failure.kind(), OperationsCenterFailureKind::format);
        QCOMPARE(failure.toString(),
                 QStringLiteral("FormatException: Unsupported Operations Center widget type:  gauge "));
    }

    // Built directly, not thrown, because only its texts matter here. The second argument is the
    // parameter name, which toString places in parentheses between the kind and the message.
    const OperationsCenterArgumentException named(QStringLiteral("Operations Center trend station ID is required."),
                                                  QStringLiteral("stationId"));
    QCOMPARE(named.kind(), OperationsCenterFailureKind::argument);
    QCOMPARE(named.toString(),
             QStringLiteral("Invalid argument(s) (stationId): Operations Center trend station ID is required."));
}

QTEST_GUILESS_MAIN(TestOperationsCenterLayoutModel)
#include "tst_operations_center_layout_model.moc"
