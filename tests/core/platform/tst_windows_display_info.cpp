/*
 * Pins down how a display record is read from JSON, written back and ordered for a list. Most
 * reading tests start from one complete valid record and change a single member, then compare
 * either the parsed value or the exact text of the refusal. The tables separate three kinds of
 * input: values that are refused, values that are read tolerantly, and optional members that may
 * be absent. Writing is checked as literal text, and again by reading the result back.
 */
#include "core/json/json.h"
#include "core/platform/windows/windows_display_info.h"

#include <QTest>

using namespace tovran;

namespace {

Json parse(const QString &text) { return Json::parse(ss(text)); }

// A complete record with one member replaced (or removed when `value` is "-").
Json displayWith(const char *key, const QString &value) {
    // Every member here is valid, so a refusal can only come from the one that is replaced or
    // removed.
    Json json = parse(R"({"id": "1", "name": "Main", "width": 1920, "height": 1080, "work_area_x": 0,
        "work_area_y": 0, "work_area_width": 1920, "work_area_height": 1040, "scale_factor": 1, "is_primary": true})");
    // The value is JSON source and not plain text: -1 gives a number, while "-1" with its quotes
    // gives a string. A bare dash is not valid JSON, so it can mark removal without hiding a real
    // value.
    if (value == QLatin1String("-")) json.erase(key);
    else json[key] = parse(value);
    return json;
}

// An empty result means the record was accepted. Only the format exception is caught, so an
// exception of another type escapes and fails the test.
QString failureOf(const Json &json) {
    try {
        WindowsDisplayInfo::fromJson(json);
    } catch (const WindowsDisplayFormatException &failure) {
        return failure.message();
    }
    return QString();
}

// Size, scale and name are the same for each display built here, which leaves the id, the work
// area's origin and the primary flag to decide the order.
WindowsDisplayInfo display(const QString &id, double x, double y, bool primary) {
    return WindowsDisplayInfo(id, std::nullopt, 1920, 1080, x, y, 1920, 1040, std::nullopt, primary);
}

QStringList ids(const QList<WindowsDisplayInfo> &displays) {
    QStringList out;
    for (const auto &each : displays) out << each.id();
    return out;
}

} // namespace

class TestWindowsDisplayInfo : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds a table by its name, the test's own name plus "_data", and runs the test once
    // per row. Renaming one of a pair without the other leaves the test without its rows.
    void fromJson_refusesWithFixedMessage_data();
    void fromJson_refusesWithFixedMessage();
    void fromJson_numbersBeyondAnyDesktop_data();
    void fromJson_numbersBeyondAnyDesktop();
    void fromJson_readsPrimaryFlag_data();
    void fromJson_readsPrimaryFlag();
    void fromJson_readsTolerantValues();
    void effectiveName_data();
    void effectiveName();
    void toJson_keepsKeyOrder();
    void toJsonThenFromJson_roundTrip();
    void sortedForListing_data();
    void sortedForListing();
};

void TestWindowsDisplayInfo::fromJson_refusesWithFixedMessage_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");

    // Two members are missing, and the id is the one reported, so it is checked before the sizes.
    QTest::newRow("id and width missing") << R"({"height": 1})" << "Windows display ID is required.";
    QTest::newRow("id blanks") << R"({"id": "  ", "width": 1})" << "Windows display ID is required.";
    QTest::newRow("width missing") << R"({"id": "1"})" << R"(Windows display field "width" is invalid.)";
    // The width is missing as well, yet the message names the scale: an unusable scale is reported
    // ahead of the sizes. In the row above, a scale that is simply absent raises no complaint.
    QTest::newRow("scale read before sizes") << R"({"id": "1", "scale_factor": "big"})"
                                             << R"(Windows display field "scale_factor" is invalid.)";
    // The members checked earlier are all good here, so the null is what gets refused. A required
    // number may not be null.
    QTest::newRow("work area height null")
        << R"({"id": "1", "width": 1, "height": 1, "work_area_x": 0, "work_area_y": 0, "work_area_width": 1, "work_area_height": null})"
        << R"(Windows display field "work_area_height" is invalid.)";
}

void TestWindowsDisplayInfo::fromJson_refusesWithFixedMessage() {
    QFETCH(QString, json);
    QFETCH(QString, message);
    QCOMPARE(failureOf(parse(json)), message);
}

// Work areas become window coordinates: a number too large for them is
// refused before any conversion, as a text or a number, in either direction;
// sizes and the scale cannot be negative.
void TestWindowsDisplayInfo::fromJson_numbersBeyondAnyDesktop_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("work area top -1e300") << "work_area_y" << "-1e300" << false;
    QTest::newRow("work area left 1e300") << "work_area_x" << "1e300" << false;
    // One more than the largest 32-bit int.
    QTest::newRow("work area left past int") << "work_area_x" << "2147483648" << false;
    QTest::newRow("work area width as text") << "work_area_width" << R"("1e20")" << false;
    QTest::newRow("work area height largest negative") << "work_area_height" << "-9223372036854775808" << false;
    // The largest unsigned 64-bit value, which doesn't fit a signed integer. It has to be refused
    // and not wrapped into a small or negative number.
    QTest::newRow("width unsigned huge") << "width" << "18446744073709551615" << false;
    // The limit is 16777215, and this is half a unit over it. The two rows below sit exactly on
    // the limit, one on each side of zero, and are accepted.
    QTest::newRow("height just beyond") << "height" << "16777215.5" << false;
    QTest::newRow("top at the largest") << "work_area_y" << "16777215" << true;
    QTest::newRow("left at the smallest") << "work_area_x" << "-16777215" << true;
    // A position may be negative and fractional. The same -0.5 is refused further down as a work
    // area width.
    QTest::newRow("fraction kept") << "work_area_y" << "-0.5" << true;
    // A size or a scale below nothing describes no display.
    QTest::newRow("width negative") << "width" << "-1920" << false;
    QTest::newRow("height negative as text") << "height" << R"("-1")" << false;
    QTest::newRow("work area width negative") << "work_area_width" << "-0.5" << false;
    QTest::newRow("work area height negative") << "work_area_height" << "-1040" << false;
    // Zero is refused for the scale but accepted for the width, as the last row shows.
    QTest::newRow("scale zero") << "scale_factor" << "0" << false;
    QTest::newRow("scale negative") << "scale_factor" << "-1.5" << false;
    QTest::newRow("scale small") << "scale_factor" << "0.5" << true;
    QTest::newRow("width zero") << "width" << "0" << true;
}

void TestWindowsDisplayInfo::fromJson_numbersBeyondAnyDesktop() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    const QByteArray name = key.toLatin1();
    const QString failure = failureOf(displayWith(name.constData(), value));
    // The expected message is built from the row's key, so the refusal also has to name the right
    // member.
    QCOMPARE(failure, accepted ? QString() : QStringLiteral("Windows display field \"%1\" is invalid.").arg(key));
}

// An odd or missing flag means "not primary" and doesn't refuse the record. The number 1 counts as
// true in either notation, but the text "1" does not: of the texts tried, only the word true is
// accepted, whatever its case.
void TestWindowsDisplayInfo::fromJson_readsPrimaryFlag_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("primary");

    QTest::newRow("true") << "true" << true;
    QTest::newRow("upper-case text") << R"("TRUE")" << true;
    QTest::newRow("number 1") << "1" << true;
    QTest::newRow("number 1.0") << "1.0" << true;
    QTest::newRow("text yes") << R"("yes")" << false;
    QTest::newRow("number 0") << "0" << false;
    QTest::newRow("number 2") << "2" << false;
    QTest::newRow("text 1") << R"("1")" << false;
    QTest::newRow("null") << "null" << false;
    QTest::newRow("absent") << "-" << false;
}

void TestWindowsDisplayInfo::fromJson_readsPrimaryFlag() {
    QFETCH(QString, value);
    QFETCH(bool, primary);
    QCOMPARE(WindowsDisplayInfo::fromJson(displayWith("is_primary", value)).isPrimary(), primary);
}

// A numeric id becomes text, and numbers may come as text with blanks around them, so " 1080.5 "
// reads as 1080.5. Unknown members are ignored. The missing scale stays empty instead of becoming
// 1, and the missing flag reads as false.
void TestWindowsDisplayInfo::fromJson_readsTolerantValues() {
    const auto display = WindowsDisplayInfo::fromJson(parse(
        R"({"id": 65537, "name": "  DELL U2720Q ", "width": "1920", "height": " 1080.5 ", "work_area_x": -1920,
            "work_area_y": 0, "work_area_width": 1920, "work_area_height": 1040, "unknown": {}})"));
    QCOMPARE(display.id(), QStringLiteral("65537"));
    // The blanks stay in the stored name. They are trimmed only when effectiveName() is asked for.
    QCOMPARE(display.name(), std::optional<QString>(QStringLiteral("  DELL U2720Q ")));
    QCOMPARE(display.width(), 1920.0);
    QCOMPARE(display.height(), 1080.5);
    QCOMPARE(display.workAreaX(), -1920.0);
    QVERIFY(!display.scaleFactor().has_value());
    QVERIFY(!display.isPrimary());

    QCOMPARE(WindowsDisplayInfo::fromJson(displayWith("scale_factor", R"("1.5")")).scaleFactor(),
             std::optional<double>(1.5));
    QVERIFY(!WindowsDisplayInfo::fromJson(displayWith("name", "null")).name().has_value());
}

// A name that is blank after trimming is treated like no name at all, and both get the fixed
// fallback text.
void TestWindowsDisplayInfo::effectiveName_data() {
    QTest::addColumn<QString>("name"); // "-" for none
    QTest::addColumn<QString>("effective");

    QTest::newRow("trimmed") << " Wall " << "Wall";
    QTest::newRow("blank") << "   " << "Windows Display";
    QTest::newRow("none") << "-" << "Windows Display";
}

void TestWindowsDisplayInfo::effectiveName() {
    QFETCH(QString, name);
    QFETCH(QString, effective);
    const WindowsDisplayInfo info(QStringLiteral("1"), name == QLatin1String("-") ? std::nullopt : std::optional(name),
                                  1, 1, 0, 0, 1, 1, std::nullopt, false);
    QCOMPARE(info.effectiveName(), effective);
}

void TestWindowsDisplayInfo::toJson_keepsKeyOrder() {
    const WindowsDisplayInfo info(QStringLiteral("2"), QStringLiteral("Wall"), 2560, 1440, 1920, 0, 2560, 1400, 1.5,
                                  false);
    // The comparison is on the dumped text, so a change in member order fails it even when the
    // values agree. Whole numbers appear as 2560.0 because the sizes are held as doubles.
    QCOMPARE(jsonDump(info.toJson()),
             QStringLiteral(R"({"id":"2","name":"Wall","width":2560.0,"height":1440.0,"work_area_x":1920.0,)"
                            R"("work_area_y":0.0,"work_area_width":2560.0,"work_area_height":1400.0,)"
                            R"("scale_factor":1.5,"is_primary":false})"));
}

void TestWindowsDisplayInfo::toJsonThenFromJson_roundTrip() {
    // The first record has a name with outer blanks, which must come back untouched. The second
    // has neither name nor scale, and a negative and a fractional position, so empty members must
    // survive the trip as well.
    const QList<WindowsDisplayInfo> displays{
        WindowsDisplayInfo(QStringLiteral("1"), QStringLiteral(" Main "), 1920, 1080, 0, 0, 1920, 1040, 1.25, true),
        WindowsDisplayInfo(QStringLiteral("2"), std::nullopt, 1280, 720, -1280, 100.5, 1280, 680, std::nullopt, false),
    };
    for (const auto &info : displays) QCOMPARE(WindowsDisplayInfo::fromJson(info.toJson()), info);
}

void TestWindowsDisplayInfo::sortedForListing_data() {
    QTest::addColumn<QList<WindowsDisplayInfo>>("displays");
    QTest::addColumn<QStringList>("order");

    // The primary display "a" at 0 comes before "b" at -1920, although "b" lies further left. The
    // position only orders the others, so "c" at 3840 is last.
    QTest::newRow("primary first, then left to right")
        << QList<WindowsDisplayInfo>{display("c", 3840, 0, false), display("b", -1920, 0, false),
                                     display("a", 0, 0, true)}
        << QStringList{"a", "b", "c"};
    // The left edges are equal, so the top decides, and -1080 comes before 1080.
    QTest::newRow("same column, top first")
        << QList<WindowsDisplayInfo>{display("x", 0, 1080, false), display("y", 0, -1080, false)}
        << QStringList{"y", "x"};
    // Ids are compared as text and not as numbers, which puts "10" before "2".
    QTest::newRow("same origin, by id")
        << QList<WindowsDisplayInfo>{display("10", 1920, 0, false), display("2", 1920, 0, false),
                                     display("1", 1920, 0, false)}
        << QStringList{"1", "10", "2"};
}

void TestWindowsDisplayInfo::sortedForListing() {
    QFETCH(QList<WindowsDisplayInfo>, displays);
    QFETCH(QStringList, order);
    QCOMPARE(ids(WindowsDisplayInfo::sortedForListing(displays)), order);
}

// Only plain values are tested, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestWindowsDisplayInfo)
#include "tst_windows_display_info.moc"
