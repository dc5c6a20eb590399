/*
 * Checks that GeoJSON text becomes a sorted list of named barangays with map polygons, and that
 * names, centers, bounds and file loading follow fixed rules. Parsing tests assemble small feature
 * collections from the two helpers below and call parse directly, with no file involved. The
 * loading test goes through temporary files and depends on results being kept per path for the
 * life of the process, so its steps must stay in order. One test reads the boundaries shipped with
 * the program.
 */
#include "core/services/barangay_geo_json_service.h"

#include "support/test_helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::runTask;

namespace {
// Takes the features as ready JSON text separated by commas; an empty argument gives a valid
// collection with no features.
QByteArray collection(const QByteArray &features) { return "{\"type\":\"FeatureCollection\",\"features\":[" + features + "]}"; }

// Positions are longitude first, as GeoJSON has them. The ring has three distinct corners and
// repeats the first to close, so it counts as four points.
const QByteArray square = "[[[121.0,14.0],[121.1,14.0],[121.1,14.1],[121.0,14.0]]]";
} // namespace

class TestBarangayGeoJsonService : public QObject {
    Q_OBJECT

private slots:
    void parse_namesFromFirstUsableKey_data() {
        QTest::addColumn<QByteArray>("properties");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name") << QByteArray(R"({"name":"Poblacion"})") << "Poblacion";
        // A blank value does not end the search: the name is passed over, the next key is tried,
        // and its value is trimmed. Null is skipped the same way in the row below.
        QTest::newRow("blank name falls to Barangay, trimmed")
            << QByteArray(R"({"name":"  ","Barangay":"  San Isidro "})") << "San Isidro";
        QTest::newRow("null skipped") << QByteArray(R"({"NAME":null,"brgy_name":"Mabini"})") << "Mabini";
        // A number is accepted as a name and turned into text.
        QTest::newRow("number as text") << QByteArray(R"({"adm4_ref":12})") << "12";
        QTest::newRow("last key") << QByteArray(R"({"BRGY_NAME":"Last"})") << "Last";
        // With no known key, or with null in place of the properties, the feature is kept under a
        // placeholder name instead of being rejected.
        QTest::newRow("no key") << QByteArray(R"({"label":"x"})") << "Unnamed Barangay";
        QTest::newRow("properties null") << QByteArray("null") << "Unnamed Barangay";
    }
    void parse_namesFromFirstUsableKey() {
        QFETCH(QByteArray, properties);
        QFETCH(QString, expected);
        const auto result = BarangayGeoJsonService::parse(collection(
            R"({"type":"Feature","properties":)" + properties + R"(,"geometry":{"type":"Polygon","coordinates":)" +
            square + "}}"));
        QCOMPARE(result.size(), 1);
        QCOMPARE(result.first().name, expected);
    }

    void parse_multiPolygonPartsHolesDroppedOtherTypesSkipped() {
        // Two rings in one polygon: the outer boundary, then a hole. Only the outer ring may reach
        // the result.
        const QByteArray withHole = "[[[121.0,14.0],[121.2,14.0],[121.2,14.2],[121.0,14.0]],"
                                    "[[121.05,14.05],[121.06,14.05],[121.06,14.06],[121.05,14.05]]]";
        // Three features go in and two come out, because the Point is skipped without an error.
        // The three parts of \"b\" stay together under one barangay, and \"C\" is given last but
        // sorts first.
        const auto result = BarangayGeoJsonService::parse(collection(
            R"({"type":"Feature","properties":{"name":"b"},"geometry":{"type":"MultiPolygon","coordinates":[)" +
            withHole + "," + square + "," + square + R"(]}},)"
            R"({"type":"Feature","properties":{"name":"a"},"geometry":{"type":"Point","coordinates":[121,14]}},)"
            R"({"type":"Feature","properties":{"name":"C"},"geometry":{"type":"Polygon","coordinates":[[[121,14,5],[122,15,6]]]}})"));
        QCOMPARE(result.size(), 2);
        // Character-code order: upper case first.
        QCOMPARE(result[0].name, QStringLiteral("C"));
        // Input is longitude, latitude and altitude; the stored point is latitude first and the
        // altitude is dropped, so [121,14,5] becomes {14, 121}.
        QCOMPARE(result[0].polygons.first().points, (QList<LatLng>{{14, 121}, {15, 122}}));
        QCOMPARE(result[1].polygons.size(), 3);
        for (const auto &polygon : result[1].polygons) QVERIFY(polygon.holes.isEmpty());
        QCOMPARE(result[1].polygons[0].points.size(), 4);
        // Colors are alpha first: fill and border share one blue, the fill with alpha 0x33, which
        // is 51 of 255 or 20 percent, and the border opaque.
        QCOMPARE(result[1].polygons[0].fillColor.rgba(), 0x331565C0u);
        QCOMPARE(result[1].polygons[0].borderColor.rgba(), 0xFF1565C0u);
        QCOMPARE(result[1].polygons[0].borderWidth, 1.5);
    }

    void parse_rejectsBrokenShapes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not json") << QByteArray("{");
        QTest::newRow("top level list") << QByteArray("[]");
        QTest::newRow("features object") << QByteArray(R"({"features":{}})");
        // From here on the collection itself is sound and one level further in is broken. A single
        // bad feature fails the whole parse; unlike a Point, it is not skipped.
        QTest::newRow("feature text") << collection(R"("x")");
        QTest::newRow("geometry list") << collection(R"({"geometry":[]})");
        QTest::newRow("polygon without coordinates") << collection(R"({"geometry":{"type":"Polygon"}})");
        QTest::newRow("polygon empty") << collection(R"({"geometry":{"type":"Polygon","coordinates":[]}})");
        QTest::newRow("ring not list") << collection(R"({"geometry":{"type":"Polygon","coordinates":[5]}})");
        QTest::newRow("text latitude")
            << collection(R"({"geometry":{"type":"Polygon","coordinates":[[[121,"14"]]]}})");
        QTest::newRow("empty part in multipolygon")
            << collection(R"({"geometry":{"type":"MultiPolygon","coordinates":[[]]}})");
        // Read as text, a name nested this deep would exhaust the stack.
        QTest::newRow("name nested 100,000 deep")
            << collection("{\"properties\":{\"name\":" + QByteArray(100000, '[') + QByteArray(100000, ']') +
                          "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":" + square + "}}");
    }
    void parse_rejectsBrokenShapes() {
        QFETCH(QByteArray, text);
        // Any std::exception will do, since bad JSON and a wrong shape need not raise the same
        // type.
        QVERIFY_THROWS_EXCEPTION(std::exception, BarangayGeoJsonService::parse(text));
    }

    void derivedValues() {
        // One polygon without points: there is nothing to average or enclose, so center and bounds
        // are empty optionals rather than zeros, which would be a real place.
        BarangayMapPolygon empty{QStringLiteral("x"), {MapPolygon{}}};
        QVERIFY(!empty.center());
        QVERIFY(!empty.bounds());
        const auto result = BarangayGeoJsonService::parse(collection(
            R"({"geometry":{"type":"MultiPolygon","coordinates":[)" + square + R"(,[[[122,16]]]]}})"));
        const auto &barangay = result.first();
        // Four points of the square and the single point of the second part, gathered across
        // polygons.
        QCOMPARE(barangay.allPoints().size(), 5);
        // Mean over every stored point, the closing point counted again.
        QCOMPARE(barangay.center()->latitude, (14.0 + 14.0 + 14.1 + 14.0 + 16.0) / 5);
        QCOMPARE(barangay.center()->longitude, (121.0 + 121.1 + 121.1 + 121.0 + 122.0) / 5);
        // The corners combine extremes of separate points: 14.0 and 121.0 come from the square,
        // 16.0 and 122.0 from the lone point.
        QCOMPARE(barangay.bounds()->southWest, (LatLng{14.0, 121.0}));
        QCOMPARE(barangay.bounds()->northEast, (LatLng{16.0, 122.0}));
    }

    void load_readsFileOnceAndKeepsFailure() {
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.geojson"));
        const QString bad = dir.filePath(QStringLiteral("bad.geojson"));
        // The file object closes when the lambda returns, so the text is on disk before a load
        // starts.
        const auto write = [](const QString &path, const QByteArray &text) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write(good, collection(R"({"properties":{"name":"A"},"geometry":{"type":"Polygon","coordinates":)" + square + "}}"));
        write(bad, "not json");

        // Two calls before the first finishes share one load.
        auto first = BarangayGeoJsonService::load(good);
        auto second = BarangayGeoJsonService::load(good);
        QCOMPARE(runTask(std::move(first)).size(), 1);
        QCOMPARE(runTask(std::move(second)).size(), 1);
        // With the file gone, the next load can succeed only from the kept result.
        QFile::remove(good);
        QCOMPARE(runTask(BarangayGeoJsonService::load(good)).first().name, QStringLiteral("A"));

        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(BarangayGeoJsonService::load(bad)));
        // The file now holds a valid, empty collection, so a second read would succeed. The load
        // must still throw, which shows that a failure is kept for the path just like a result.
        write(bad, collection(""));
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(BarangayGeoJsonService::load(bad)));
    }

    void loadFromAsset_shippedBoundaries() {
        const auto barangays = runTask(BarangayGeoJsonService::loadFromAsset());
        QVERIFY(barangays.size() > 10);
        // Checks neighbouring pairs, which is enough to prove the whole list is in order.
        for (qsizetype i = 1; i < barangays.size(); ++i) QVERIFY(barangays[i - 1].name <= barangays[i].name);
        for (const auto &barangay : barangays) {
            // The placeholder name here would mean that a shipped feature has none of the name
            // keys the parser knows; a missing center would mean that it has no points.
            QVERIFY(barangay.name != QStringLiteral("Unnamed Barangay"));
            QVERIFY(barangay.center());
        }
    }

    void normalizeName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Poblacion" << "poblacion";
        // Lower-cases, trims and shrinks each run of whitespace to one plain space, tabs included.
        QTest::newRow("spaces") << "  San   Jose\t Norte " << "san jose norte";
        QTest::newRow("empty") << "" << "";
        // Unicode spaces must be treated like plain ones, or two spellings that look the same on
        // screen would not match. Letters such as the n with tilde are kept, not reduced to plain
        // ones.
        QTest::newRow("no-break and em spaces") << QStringLiteral("San\u00A0Jose\u2003\u2003Norte\u00A0") << "san jose norte";
        QTest::newRow("ideographic space and line separator") << QStringLiteral("\u3000Santo\u2028Ni\u00F1o") << QStringLiteral("santo ni\u00F1o");
    }
    void normalizeName() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(BarangayGeoJsonService::normalizeName(name), expected);
    }
};

QTEST_GUILESS_MAIN(TestBarangayGeoJsonService)
#include "tst_barangay_geo_json_service.moc"
