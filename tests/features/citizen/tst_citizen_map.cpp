/*
 * Tests the citizen map from its pure parts up to the page in a window: colours and value texts,
 * name matching, labels and polygons, overlay geometry, then loading, keyboard and mouse use,
 * refresh and failure. The early tests build rows and scenes in memory. The later ones host a
 * CitizenMapPage, which draws its layers from its own controller and the forecast from a
 * CitizenHomeController. To stage a failure or a fixed reply they point the process-wide base URL
 * at a scripted server. Loading is asynchronous, so page checks wait for their condition before
 * they compare.
 */
#include "features/account/account_page_fixture.h"

#include "shared/auth/auth_screen_fixture.h"

#include "core/config/map_config.h"
#include "core/map/marker_layer.h"
#include "core/map/polygon_layer.h"
#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/citizen_mobile_app.h"
#include "features/citizen/controllers/citizen_map_controller.h"
#include "features/citizen/pages/citizen_map_page.h"
#include "features/citizen/widgets/citizen_bottom_navigation_bar.h"
#include "features/citizen/widgets/citizen_map_control_button.h"
#include "features/citizen/widgets/citizen_map_layer_info_panel.h"
#include "features/citizen/widgets/citizen_map_top_info_card.h"
#include "features/citizen/widgets/citizen_weather_maps_panel.h"
#include "shared/map/map_view.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/state_view.h"
#include "support/scripted_server.h"

#include "backend_state.h"
#include "core/auth/session_refusal.h"
#include "core/network/api_exception.h"
#include "features/citizen/data/citizen_map_api_service.h"
#include "features/citizen/models/citizen_map_choropleth.h"
#include "features/citizen/models/citizen_map_layer_type.h"
#include "features/citizen/models/citizen_map_summary_model.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

using namespace tovran;
using tovran::test::AccountPageWindow;
using Layer = CitizenMapLayerType;

namespace {

using Value = std::optional<double>;

// A row with one value set for the layer (rainfall: the rate unless `total` is given).
CitizenBarangayWeatherLayer rowWith(Layer layer, Value value, Value total = std::nullopt, QString name = {},
                                    qint64 id = 1) {
    // The other values stay unset, so code that reads the wrong layer's field finds nothing and
    // fails its test. total is used for rainfall alone; the other cases ignore it.
    CitizenBarangayWeatherLayer row;
    row.barangay = {id, std::move(name)};
    auto &v = row.values;
    switch (layer) {
    case Layer::rainfall: v.rainfallRateMmHr = value; v.rainfallTotalMm = total; break;
    case Layer::heatIndex: v.heatIndexC = value; break;
    case Layer::temperature: v.temperatureC = value; break;
    case Layer::humidity: v.humidityPercent = value; break;
    case Layer::wind: v.windSpeedKph = value; break;
    }
    return row;
}

// A small square boundary around a point, named.
BarangayMapPolygon square(const QString &name, double latitude, double longitude) {
    MapPolygon polygon;
    // Half the side: the square reaches 0.005 degrees each way from its centre and is 0.01 degrees
    // wide.
    const double d = 0.005;
    polygon.points = {{latitude - d, longitude - d},
                      {latitude - d, longitude + d},
                      {latitude + d, longitude + d},
                      {latitude + d, longitude - d}};
    return {name, {polygon}};
}

// A row of count barangays going north, named by letter, with ids from 1 and temperatures from 20
// upward. For i = 2 that is Barangay C at latitude 14.17, id 3, reading 22. The last row is the
// warmest, so a ranking by reading is the reverse of the list order. The names stay within the
// alphabet up to a count of 26.
CitizenMapChoropleth::Scene cityOf(int count, QString ownName) {
    CitizenMapChoropleth::Scene scene;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Barangay %1").arg(QChar('A' + i));
        scene.boundaries << square(name, 14.15 + i * 0.01, 121.1);
        scene.rows << rowWith(Layer::temperature, 20.0 + i, std::nullopt, name, i + 1);
    }
    scene.layer = Layer::temperature;
    scene.sessionBarangayName = std::move(ownName);
    return scene;
}

// This account belongs to San Isidro, which the page tests count on when they check the own label
// and the camera.
bool signInCitizen(AccountPageWindow &w) {
    return w.signIn(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025"));
}

// A label's box on the screen as the map draws it.
QRectF screenBox(const MapViewport &view, const MapMarker &marker) {
    // The offset is added after the projection, so it is in screen pixels and does not grow with
    // the zoom. A 124 by 42 label centred on (200, 100) covers x from 138 to 262 and y from 79 to
    // 121.
    const QPointF centre = view.toScreen(marker.point) + marker.offset;
    return {centre - QPointF(marker.size.width() / 2, marker.size.height() / 2), marker.size};
}

// Tiny square barangays whose centres lie at these pixels from the city
// centre at city zoom, the first named after the citizen's own barangay, and
// a rainfall reading for each, lower down the list: the list is then the
// labels' order.
struct LabelFixture {
    // Removes the asset file when the fixture goes, so the fixture has to live until the page has
    // read its boundaries.
    QTemporaryDir dir;
    QString asset;
    // Holds comma-separated rows while the constructor loops and is then wrapped into the complete
    // body of the layers reply.
    QByteArray rows;

    explicit LabelFixture(const QList<QPointF> &centres) {
        // The given pixel distances hold at cityZoom. Each zoom level further in doubles them and
        // each level out halves them, which is how one set of centres can overlap at one zoom and
        // not at another.
        const QPointF middle = WebMercator::project(
            {MapConfig::cityCenterLatitude(), MapConfig::cityCenterLongitude()}, CitizenMapChoropleth::cityZoom);
        QByteArray features;
        for (qsizetype i = 0; i < centres.size(); ++i) {
            // The first name is the signed-in citizen's barangay, so the page treats that one as
            // its own. The name goes into the boundary and into the row alike, since the two are
            // matched by name.
            const QByteArray name = i == 0 ? QByteArray("San Isidro") : "Fixture " + QByteArray::number(i);
            const LatLng at = WebMercator::unproject(middle + centres[i], CitizenMapChoropleth::cityZoom);
            // So small a square makes the first framing of the own barangay zoom in far. The label
            // test depends on that: it waits until the camera is past the zoom it will set itself.
            const double d = 0.0002;
            QByteArray ring;
            // Longitude is written before latitude, the order GeoJSON uses. Eight decimals keep
            // the position far finer than a pixel at these zooms.
            for (const QPointF corner : {QPointF(-d, -d), QPointF(-d, d), QPointF(d, d), QPointF(d, -d)})
                ring += (ring.isEmpty() ? "[" : ",[") + QByteArray::number(at.longitude + corner.x(), 'f', 8) + ',' +
                        QByteArray::number(at.latitude + corner.y(), 'f', 8) + ']';
            features += (features.isEmpty() ? "" : ",") +
                        QByteArray("{\"type\":\"Feature\",\"properties\":{\"name\":\"") + name +
                        "\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[" + ring + "]]}}";
            // The rates start at 9.0 and fall by 0.5 a row, so no two are equal and the ranking is
            // fixed by the table: the third row reads 8.0.
            rows += (rows.isEmpty() ? "" : ",") + QByteArray("{\"barangay\":{\"id\":") + QByteArray::number(i + 1) +
                    ",\"name\":\"" + name + "\"},\"values\":{\"rainfall_rate_mm_hr\":" +
                    QByteArray::number(9.0 - 0.5 * double(i)) + "}}";
        }
        asset = dir.filePath(QStringLiteral("barangays.geojson"));
        QFile file(asset);
        // The QFile closes at the end of the constructor, so the text is on disk before a page can
        // open it.
        if (file.open(QIODevice::WriteOnly))
            file.write("{\"type\":\"FeatureCollection\",\"features\":[" + features + "]}");
        rows = "{\"data\":{\"layers\":[" + rows + "]}}";
    }
};

// The pointer is checked first, so a control that is not found becomes a test failure and not a
// null dereference in mouseClick. The check returns from this helper, not from the calling slot.
void click(QAbstractButton *button) {
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TstCitizenMap : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Test mode moves Qt's standard locations away from the user's own files, so it has to
        // come before anything asks for such a path.
        QStandardPaths::setTestModeEnabled(true);
        MaterialIcon::loadFont();
        // No street tiles: the choropleth must read on its own, and tests reach no outside server.
        MapConfig::overrideRasterTileUrlTemplate(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
    }

    // The readings lie on the band edges or just beside them, where swapping < and <= changes the
    // colour. Wind at 88 still has 0xFFF97316 and at 88.5 has 0xFFDC2626. The colours are ARGB,
    // with FF for full opacity.
    void colorFor_bands_data() {
        QTest::addColumn<Layer>("layer");
        QTest::addColumn<double>("reading");
        QTest::addColumn<uint>("color");
        // Zero rain has a colour of its own, different from the 0xFF94A3B8 that the next table
        // expects for a missing value.
        QTest::newRow("rain 0") << Layer::rainfall << 0.0 << 0xFFCBD5E1u;
        QTest::newRow("rain 2.5") << Layer::rainfall << 2.5 << 0xFF16A34Au;
        QTest::newRow("rain 7.4") << Layer::rainfall << 7.4 << 0xFF0EA5E9u;
        QTest::newRow("rain 14.9") << Layer::rainfall << 14.9 << 0xFFF59E0Bu;
        QTest::newRow("rain 30") << Layer::rainfall << 30.0 << 0xFFF97316u;
        QTest::newRow("rain 30.01") << Layer::rainfall << 30.01 << 0xFFDC2626u;
        QTest::newRow("heat 26.9") << Layer::heatIndex << 26.9 << 0xFF0EA5E9u;
        QTest::newRow("heat 27") << Layer::heatIndex << 27.0 << 0xFFEAB308u;
        QTest::newRow("heat 32") << Layer::heatIndex << 32.0 << 0xFFEAB308u;
        QTest::newRow("heat 41") << Layer::heatIndex << 41.0 << 0xFFF97316u;
        QTest::newRow("heat 51") << Layer::heatIndex << 51.0 << 0xFFDC2626u;
        QTest::newRow("heat 51.5") << Layer::heatIndex << 51.5 << 0xFF7F1D1Du;
        QTest::newRow("temperature 23.9") << Layer::temperature << 23.9 << 0xFF38BDF8u;
        QTest::newRow("temperature 24") << Layer::temperature << 24.0 << 0xFF16A34Au;
        QTest::newRow("temperature 32") << Layer::temperature << 32.0 << 0xFFF97316u;
        QTest::newRow("temperature 37") << Layer::temperature << 37.0 << 0xFFDC2626u;
        QTest::newRow("humidity 39") << Layer::humidity << 39.0 << 0xFF38BDF8u;
        QTest::newRow("humidity 40") << Layer::humidity << 40.0 << 0xFF16A34Au;
        QTest::newRow("humidity 60") << Layer::humidity << 60.0 << 0xFF16A34Au;
        QTest::newRow("humidity 84.9") << Layer::humidity << 84.9 << 0xFFF59E0Bu;
        QTest::newRow("humidity 85") << Layer::humidity << 85.0 << 0xFFF97316u;
        QTest::newRow("wind 19") << Layer::wind << 19.0 << 0xFF38BDF8u;
        QTest::newRow("wind 20") << Layer::wind << 20.0 << 0xFF16A34Au;
        QTest::newRow("wind 38") << Layer::wind << 38.0 << 0xFF16A34Au;
        QTest::newRow("wind 61") << Layer::wind << 61.0 << 0xFFFACC15u;
        QTest::newRow("wind 88") << Layer::wind << 88.0 << 0xFFF97316u;
        QTest::newRow("wind 88.5") << Layer::wind << 88.5 << 0xFFDC2626u;
        // A reading that passes no test is never shown as calm weather.
        QTest::newRow("not a number") << Layer::rainfall << qQNaN() << 0xFFDC2626u;
    }
    void colorFor_bands() {
        QFETCH(Layer, layer);
        QFETCH(double, reading);
        QFETCH(uint, color);
        // rgba() includes the opacity, so a colour of the right hue that is partly transparent
        // fails too.
        QCOMPARE(CitizenMapLayerTypeX::colorFor(layer, rowWith(layer, reading)).rgba(), color);
    }

    // Text, unit and colour have to agree on which value they use. The unit therefore depends on
    // the row as well as the layer: rainfall shows mm/hr for a rate and mm for a total.
    void compactValue_andUnit_data() {
        QTest::addColumn<Layer>("layer");
        QTest::addColumn<Value>("value");
        QTest::addColumn<Value>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<uint>("color");
        QTest::newRow("humidity rounds") << Layer::humidity << Value(67.4) << Value() << "67" << "%" << 0xFFF59E0Bu;
        QTest::newRow("wind rounds") << Layer::wind << Value(12.4) << Value() << "12" << "kph" << 0xFF38BDF8u;
        QTest::newRow("temperature one decimal")
            << Layer::temperature << Value(31.0) << Value() << "31.0" << "°C" << 0xFF16A34Au;
        // An absent value keeps its unit but shows dashes and the colour for missing data.
        QTest::newRow("absent") << Layer::heatIndex << Value() << Value() << "--" << "°C" << 0xFF94A3B8u;
        // With no rate the total stands in for the text and also picks the colour: 3.0 falls into
        // the same band as the rate of 7.4 in the table above.
        QTest::newRow("rain total without rate") << Layer::rainfall << Value() << Value(3.0) << "3.0" << "mm"
                                                 << 0xFF0EA5E9u;
        // A zero rate still wins over a large total.
        QTest::newRow("zero rate beats total") << Layer::rainfall << Value(0.0) << Value(40.0) << "0.0" << "mm/hr"
                                               << 0xFFCBD5E1u;
        QTest::newRow("no rain value at all") << Layer::rainfall << Value() << Value() << "--" << "mm" << 0xFF94A3B8u;
        // -0.3 rounds to negative zero, which would be printed as "-0" if the sign were left on.
        QTest::newRow("no signed zero") << Layer::wind << Value(-0.3) << Value() << "0" << "kph" << 0xFF38BDF8u;
    }
    void compactValue_andUnit() {
        QFETCH(Layer, layer);
        QFETCH(Value, value);
        QFETCH(Value, total);
        const auto row = rowWith(layer, value, total);
        QTEST(CitizenMapLayerTypeX::compactValue(layer, row), "text");
        QTEST(CitizenMapLayerTypeX::compactUnitFor(layer, row), "unit");
        QTEST(CitizenMapLayerTypeX::colorFor(layer, row).rgba(), "color");
    }

    // Malformed parts degrade instead of failing the whole map.
    void reply_readsWhatItCanAndDropsTheRest() {
        Json row = Json::object();
        // The id given as a string is read as 12. The name keeps its outer blanks, since the
        // reader does not trim; blanks are dropped by normalizeKey when names are compared.
        row["barangay"] = Json{{"id", "12"}, {"name", " San Isidro "}};
        // "3.0" can be read and is kept. "hot" and null leave their fields unset, as does the
        // rate, which is not there at all; none of them becomes 0.
        row["values"] = Json{{"rainfall_total_mm", "3.0"}, {"temperature_c", "hot"}, {"humidity_percent", nullptr}};
        Json other = Json::object();
        // The real number 7.0 is not taken as an id and gives 0, and the missing name gives an
        // empty one. The row is still kept, with its list of values read as no values.
        other["barangay"] = Json{{"id", 7.0}};
        other["values"] = Json::array();
        Json reply = Json::object();
        // Of the four entries 5 and "row" are not objects and are dropped, which leaves two.
        reply["data"] = Json{{"city", "Valmorant"}, {"layers", Json::array({5, "row", row, other})}};
        const auto summary = CitizenMapApiService::parseReply(reply);
        QCOMPARE(summary.layers.size(), 2);
        const auto &first = summary.layers[0];
        QCOMPARE(first.barangay.id, 12);
        QCOMPARE(first.barangay.name, QStringLiteral(" San Isidro "));
        QCOMPARE(first.values.rainfallTotalMm, Value(3.0));
        QVERIFY(!first.values.temperatureC && !first.values.humidityPercent && !first.values.rainfallRateMmHr);
        QCOMPARE(summary.layers[1].barangay.id, 0);
        QCOMPARE(summary.layers[1].barangay.name, QString());

        // A data object without layers is an empty map, but data that is not an object is refused.
        // That is where the tolerance ends.
        reply["data"] = Json::object();
        QVERIFY(CitizenMapApiService::parseReply(reply).layers.isEmpty());
        reply["data"] = Json::array();
        try {
            CitizenMapApiService::parseReply(reply);
            QFAIL("a reply without a data object was read");
        } catch (const ApiException &error) {
            QCOMPARE(error.message(), QStringLiteral("The citizen map layer response is invalid."));
            // The fault was found in the body and not reported by the server, so the exception
            // carries no status code.
            QVERIFY(!error.statusCode());
        }
    }

    // The five spellings have to give one key: case, blanks, the hyphen and the full stop vanish,
    // and a leading "Brgy" or "Barangay" is dropped. The scene tests below depend on this where
    // the session writes a name unlike the row does.
    void normalizeKey_matchesNamesHoweverWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("bare") << "San Isidro";
        QTest::newRow("capitals") << "SAN ISIDRO";
        QTest::newRow("abbreviation with stop") << "Brgy. San Isidro";
        QTest::newRow("abbreviation") << "brgy San-Isidro";
        QTest::newRow("word") << "Barangay San Isidro";
    }
    void normalizeKey_matchesNamesHoweverWritten() {
        QFETCH(QString, name);
        QCOMPARE(CitizenMapChoropleth::normalizeKey(name), QStringLiteral("sanisidro"));
    }

    // Six labels by reading, then the citizen's own barangay in front even without a reading.
    void labels_topSixPlusOwnBarangay() {
        // The row is called "Barangay I", so it is found only if both names are reduced to the
        // same key.
        auto scene = cityOf(9, QStringLiteral("brgy. BARANGAY I"));
        scene.rows[8].values.temperatureC.reset();  // the own barangay, last in the list
        auto labels = CitizenMapChoropleth::buildCompactReadingLabels(scene);
        QCOMPARE(labels.size(), 7);
        QVERIFY(labels[0].own);
        QCOMPARE(labels[0].row.barangay.name, QStringLiteral("Barangay I"));
        QCOMPARE(CitizenMapLayerTypeX::compactValue(scene.layer, labels[0].row), QStringLiteral("--"));
        QStringList ranked;
        // Starts at 1 to pass over the own label, and keeps the last letter of each name, which is
        // what tells the barangays apart.
        for (qsizetype i = 1; i < labels.size(); ++i) ranked << labels[i].row.barangay.name.right(1);
        QCOMPARE(ranked, (QStringList{"H", "G", "F", "E", "D", "C"}));

        // Among the top six it is first, and not added twice.
        scene.rows[8].values.temperatureC = 10;
        scene.sessionBarangayName = QStringLiteral("Barangay E");
        labels = CitizenMapChoropleth::buildCompactReadingLabels(scene);
        QCOMPARE(labels.size(), 6);
        QCOMPARE(labels[0].row.barangay.name, QStringLiteral("Barangay E"));
        QCOMPARE(std::count_if(labels.begin(), labels.end(), [](const auto &l) { return l.own; }), 1);

        // With the layers hidden no label is left, not even the own one.
        scene.layersShown = false;
        QVERIFY(CitizenMapChoropleth::buildCompactReadingLabels(scene).isEmpty());
    }

    // Rain is multiplied by ten before it is rounded: 0.4 becomes 4, where rounding it directly
    // would give 0 and put light rain level with none. Ties go up, so 0.25 gives 2.5 and then 3.
    // The other layer tried here, wind, is rounded as it stands: 12.5 gives 13.
    void labelPriority_countsRainInTenths() {
        QCOMPARE(CitizenMapChoropleth::labelPriority(Layer::rainfall, 0.4), 4.0);
        QCOMPARE(CitizenMapChoropleth::labelPriority(Layer::rainfall, 3.0), 30.0);
        QCOMPARE(CitizenMapChoropleth::labelPriority(Layer::rainfall, 0.25), 3.0);
        QCOMPARE(CitizenMapChoropleth::labelPriority(Layer::wind, 12.5), 13.0);
    }

    void polygons_outlineSelectedAndOwnOnly() {
        // Each kind of boundary occurs once: A is the citizen's own, B is selected through id 2, C
        // is neither, and Nowhere has a boundary but no row.
        auto scene = cityOf(3, QStringLiteral("Barangay A"));
        scene.boundaries << square(QStringLiteral("Nowhere"), 14.3, 121.1);
        scene.selectedId = 2;
        const auto polygons = CitizenMapChoropleth::buildLayerPolygons(scene);
        QCOMPARE(polygons.size(), 4);
        const QColor blue = QColor::fromRgba(0xFF1D4ED8);
        // Own (A) and selected (B) carry the blue 2.4-pixel border; C a thin one of its colour.
        QCOMPARE(polygons[0].borderColor, blue);
        QCOMPARE(polygons[0].borderWidth, 2.4);
        QCOMPARE(polygons[1].borderColor, blue);
        // The selected barangay is filled more strongly, 0.38 against 0.28. The comparison allows
        // a margin because QColor stores the opacity as an integer.
        QVERIFY(qAbs(polygons[1].fillColor.alphaF() - 0.38f) < 0.01f);
        QCOMPARE(polygons[2].borderWidth, 1.0);
        // C reads 22, below the edge at 24, so it has the lowest temperature colour.
        QCOMPARE(polygons[2].fillColor.rgb(), QColor::fromRgba(0xFF38BDF8).rgb());
        QVERIFY(qAbs(polygons[2].fillColor.alphaF() - 0.28f) < 0.01f);
        // A boundary without a row: light slate, almost transparent, thin border.
        QCOMPARE(polygons[3].fillColor.rgb(), QColor::fromRgba(0xFFCBD5E1).rgb());
        QVERIFY(qAbs(polygons[3].fillColor.alphaF() - 0.06f) < 0.01f);
        QCOMPARE(polygons[3].borderWidth, 1.0);

        // Hidden layers leave only the own barangay outlined.
        scene.layersShown = false;
        const auto hidden = CitizenMapChoropleth::buildLayerPolygons(scene);
        QCOMPARE(hidden.size(), 1);
        // The points show that the polygon left is A's; B loses its outline although it is still
        // selected. The border is 2.3 here and 2.4 with the layers shown, so the two cases have
        // separate widths.
        QCOMPARE(hidden[0].points, scene.boundaries[0].polygons[0].points);
        QCOMPARE(hidden[0].borderColor, blue);
        QCOMPARE(hidden[0].borderWidth, 2.3);
    }

    void ownFocus_fitsTheBarangayElseTheCity() {
        const LatLng centre{14.196, 121.143};
        // The name differs in case from "Barangay B" and has to lead to the second boundary.
        auto scene = cityOf(3, QStringLiteral("BARANGAY b"));
        auto target = CitizenMapChoropleth::ownBarangayFocus(scene, centre);
        QCOMPARE(target.kind, CitizenMapCameraTarget::Kind::fitBounds);
        QCOMPARE(target.bounds, *scene.boundaries[1].bounds());
        // The margins are left, top, right and bottom. With 190 below and 132 above, the barangay
        // is framed a little above the middle of the map.
        QCOMPARE(target.padding, QMarginsF(42, 132, 42, 190));

        // A null session gives a name that matches no boundary, so there is nothing to fit and the
        // camera goes to the given centre. With no own and no selected barangay the borders
        // checked below are all thin.
        scene.sessionBarangayName = CitizenMapChoropleth::sessionBarangayName(nullptr);
        target = CitizenMapChoropleth::ownBarangayFocus(scene, centre);
        QCOMPARE(target.kind, CitizenMapCameraTarget::Kind::moveTo);
        QCOMPARE(target.center, centre);
        QCOMPARE(target.zoom, 12.2);
        for (const auto &polygon : CitizenMapChoropleth::buildLayerPolygons(scene)) QCOMPARE(polygon.borderWidth, 1.0);
    }

    // The controls stand in one column where it fits between the top band
    // (the card, and the strip under it) and the floating bar, else in rows
    // there; never over the band or the bar, nor over each other. Panels open
    // beside the column or above the rows.
    void overlayLayout_keepsTheControlsClearOfTheBandAndTheBar_data() {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<int>("bandBottom");
        QTest::addColumn<bool>("column");
        QTest::addColumn<int>("rows");
        QTest::newRow("laptop") << QSize(1366, 768) << 110 << true << 5;
        QTest::newRow("phone") << QSize(420, 860) << 150 << true << 5;
        // 555 and 554 are the two sides of one threshold for this band: a single pixel less and
        // the column breaks into three rows.
        QTest::newRow("just tall enough for the column") << QSize(640, 555) << 110 << true << 5;
        QTest::newRow("a little lower") << QSize(640, 554) << 110 << false << 3;
        QTest::newRow("smallest window") << QSize(520, 340) << 110 << false << 1;
        QTest::newRow("smallest window, not current") << QSize(520, 340) << 152 << false << 1;
        QTest::newRow("smallest window, band too low for the usual gap") << QSize(520, 340) << 175 << false << 1;
    }
    void overlayLayout_keepsTheControlsClearOfTheBandAndTheBar() {
        QFETCH(QSize, page);
        QFETCH(int, bandBottom);
        QFETCH(bool, column);
        QFETCH(int, rows);
        // The heights in the table hold for this button size. A change to it moves the edge
        // between 555 and 554.
        const QSize button = CitizenMapControlButton::fixedSize();
        const auto layout = CitizenMapPage::overlayLayout(page, bandBottom, 5, button);
        QCOMPARE(layout.column, column);
        QCOMPARE(layout.buttons.size(), 5);
        QSet<int> tops;
        QList<QRect> placed;
        for (const QRect &cell : layout.buttons) {
            // The cells are relative to the controls' rectangle and have to be moved into page
            // coordinates before they are compared with the band and the bar.
            const QRect box = cell.translated(layout.controls.topLeft());
            QCOMPARE(box.size(), button);
            QVERIFY(layout.controls.contains(box));
            QVERIFY(box.top() > bandBottom);
            // QRect's bottom() is the last pixel inside the box, so < keeps the whole box above
            // the strip reserved for the bar.
            QVERIFY(box.bottom() < page.height() - CitizenBottomNavigationBar::clearance);
            QVERIFY(box.right() < page.width());
            // Each box is compared with those placed before it, which covers each pair once.
            for (const QRect &other : placed) QVERIFY(!box.intersects(other));
            placed << box;
            tops << box.top();
        }
        // The number of different top edges is the number of rows: five buttons in a column give
        // 5, and all in one line give 1.
        QCOMPARE(int(tops.size()), rows);
        if (column) {
            QVERIFY(layout.panelRight < layout.controls.left());
        } else {
            QVERIFY(layout.panelBottom < layout.controls.top());
            QVERIFY(layout.panelRight <= page.width());
        }
    }

    // The citizen's token reads one row per barangay; the map opens on the own barangay.
    void page_loadsLayersAndFocusesTheOwnBarangay() {
        AccountPageWindow w(QSize(420, 860));
        QVERIFY(signInCitizen(w));
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        QVERIFY(w.host(page));
        // The rows and the boundaries load separately. Labels, polygons and camera need both, so
        // neither alone is enough to begin checking.
        QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading());
        QCOMPARE(page->controller()->summary()->layers.size(), 30);
        QVERIFY(!page->controller()->errorMessage());
        QVERIFY(page->errorCard()->isHidden());
        QCOMPARE(page->badgeTexts(), QStringList());
        QCOMPARE(page->topCard()->barangayText(), QStringLiteral("San Isidro"));
        // The temperature comes with the forecast, a request of its own, and may arrive after the
        // map is complete.
        QTRY_VERIFY(page->topCard()->temperatureShown() != QStringLiteral("--°C"));

        const auto &labels = page->shownLabels();
        // Six labels if the own barangay ranks among the six highest readings, seven if it had to
        // be added.
        QVERIFY(labels.size() >= 6 && labels.size() <= 7);
        QVERIFY(labels[0].own);
        QCOMPARE(labels[0].row.barangay.name, QStringLiteral("San Isidro"));
        QCOMPARE(page->labelLayer()->markers().size(), labels.size());
        // A lower bound, because one barangay's boundary can consist of several polygons.
        QVERIFY(page->polygonLayer()->polygons().size() >= 30);

        // The camera went to San Isidro.
        const auto boundaries = tovran::test::runTask(BarangayGeoJsonService::loadFromAsset());
        // The boundary is looked up in a second reading of the asset, independent of what the page
        // holds.
        const auto own = CitizenMapChoropleth::boundaryForName(QStringLiteral("San Isidro"), boundaries);
        QVERIFY(own);
        // The centre is only required to lie inside the barangay's bounds: the margins above and
        // below differ, so the camera does not sit exactly in the middle of them.
        QTRY_VERIFY(boundaries[*own].bounds()->contains(page->mapView()->camera().center));
        QVERIFY(page->mapView()->camera().zoom > CitizenMapChoropleth::cityZoom);
    }

    // With the map focused, Tab reaches the barangays' labels in view, the
    // one reached ringed, and Enter picks it as a tap would.
    void keyboard_reachesABarangayAndPicksIt() {
        AccountPageWindow w(QSize(1366, 768));
        QVERIFY(signInCitizen(w));
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        QVERIFY(w.host(page));
        w.window->activateWindow();
        // Keyboard focus needs an active window; without this wait the key presses could depend on
        // the window system's timing.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading());
        page->focusValmorant();
        page->mapView()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->mapView(), Qt::Key_Tab);
        const auto first = page->mapView()->reachedKey();
        QVERIFY(first.has_value());
        QTest::keyClick(page->mapView(), Qt::Key_Tab);
        const auto second = page->mapView()->reachedKey();
        QVERIFY(second.has_value() && second != first);
        // Tab moved a mark inside the map and not the focus. Had the map lost the focus, a user's
        // Enter would go to another widget.
        QVERIFY(page->mapView()->hasFocus());
        QTest::keyClick(page->mapView(), Qt::Key_Return);
        // A key begins with the barangay's id and a colon, so the part before the first colon is
        // the id: "12:..." gives 12.
        QCOMPARE(page->selectedBarangayId(), std::optional<qint64>(second->section(QLatin1Char(':'), 0, 0).toLongLong()));
    }

    void page_controlsSwitchPanelsAndLayers() {
        AccountPageWindow w(QSize(1366, 768));
        QVERIFY(signInCitizen(w));
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        QVERIFY(w.host(page));
        QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading());
        // rgb() leaves the opacity out, so two of these lists differ when band colours differ and
        // not because a barangay was selected.
        const auto fills = [page] {
            QList<QRgb> colors;
            for (const auto &polygon : page->polygonLayer()->polygons()) colors << polygon.fillColor.rgb();
            return colors;
        };
        // The page starts on rainfall; this is the baseline that the humidity colours have to
        // differ from.
        const QList<QRgb> rainfall = fills();

        // "Layer" hides the colours and labels; only the own barangay stays outlined.
        click(page->controlButton(QStringLiteral("Layer")));
        QVERIFY(!page->areLayersShown());
        QCOMPARE(page->controlButton(QStringLiteral("Layer"))->iconName(), QStringLiteral("layers_clear"));
        QVERIFY(page->labelLayer()->markers().isEmpty());
        // The emptiness check comes first, because the loop after it would pass on an empty list.
        QVERIFY(!page->polygonLayer()->polygons().isEmpty());
        for (const auto &polygon : page->polygonLayer()->polygons())
            QCOMPARE(polygon.borderColor, QColor::fromRgba(0xFF1D4ED8));

        // "Info" opens the guide; "Weather" replaces it; choosing Humidity shows the layers again.
        click(page->controlButton(QStringLiteral("Info")));
        QVERIFY(page->isGuideOpen() && page->guidePanel()->isVisible());
        QCOMPARE(page->guidePanel()->title(), QStringLiteral("Rainfall Guide"));
        click(page->controlButton(QStringLiteral("Weather")));
        QVERIFY(page->isWeatherPanelOpen() && !page->isGuideOpen());
        click(page->weatherPanel()->rowFor(Layer::humidity));
        QCOMPARE(page->chosenLayer(), Layer::humidity);
        QVERIFY(page->areLayersShown() && !page->isWeatherPanelOpen() && page->weatherPanel()->isHidden());
        QVERIFY(fills() != rainfall);
        const auto &rows = page->controller()->summary()->layers;
        const auto &boundaries = page->polygonLayer()->polygons();
        QVERIFY(!boundaries.isEmpty());
        QVERIFY(!page->shownLabels().isEmpty());
        for (const auto &label : page->shownLabels()) {
            // The label is traced back to its row by name. It must have a humidity reading, unless
            // it is the own barangay's, which is shown without one too.
            const auto row = CitizenMapChoropleth::rowForName(label.row.barangay.name, rows);
            QVERIFY(row);
            QVERIFY(rows[*row].values.humidityPercent || label.own);
        }

        // Tapping a label selects its barangay and leaves the guide open; "City" closes it and clears the choice.
        click(page->controlButton(QStringLiteral("Info")));
        // A label in sight: one cut by a card or the window's edge is not drawn and takes no tap.
        const QRegion open = QRegion(page->mapView()->rect()).subtracted(page->mapView()->coveredRegion());
        // The marker's box, widened to whole pixels, minus the open region must leave nothing. A
        // label that is partly covered therefore does not count.
        const auto inSight = [&](const MapMarker &marker) {
            return QRegion(screenBox(page->mapView()->viewport(), marker).toAlignedRect()).subtracted(open).isEmpty();
        };
        // Held by value, so the iterator found in it stays valid whatever the page does with its
        // own markers after the click.
        const auto drawn = page->labelLayer()->markers();
        const auto found = std::find_if(drawn.cbegin(), drawn.cend(), inSight);
        QVERIFY(found != drawn.cend());
        const auto shown = page->shownLabels();
        // Markers and labels are separate lists joined by the id at the start of the key. The
        // colon matters: without it id 1 would also match a key that begins with 12.
        const auto label = std::find_if(shown.cbegin(), shown.cend(), [&](const CitizenMapLabel &l) {
            return found->key.startsWith(QString::number(l.row.barangay.id) + QLatin1Char(':'));
        });
        QVERIFY(label != shown.cend());
        const CitizenMapLabel target = *label;
        // The click goes to the middle of the box with its offset counted in, which is where the
        // label is drawn, and not to the barangay's centre.
        const QPointF at = screenBox(page->mapView()->viewport(), *found).center();
        QTest::mouseClick(page->mapView(), Qt::LeftButton, {}, at.toPoint());
        QTRY_COMPARE(page->selectedBarangayId(), std::optional<qint64>(target.row.barangay.id));
        QVERIFY(page->isGuideOpen());
        click(page->controlButton(QStringLiteral("City")));
        QVERIFY(!page->isGuideOpen() && !page->selectedBarangayId());
        QCOMPARE(page->mapView()->camera().zoom, CitizenMapChoropleth::cityZoom);
    }

    // The shell builds the Map tab hidden, before it has a size: the map still opens on the
    // citizen's barangay the first time it is shown.
    void inTheShell_mapOpensOnTheOwnBarangay() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        tovran::test::AuthScreenWindow w(backend.baseUrl(), QSize(420, 860));
        // The login comes before the app is built, so the shell finds a session when it creates
        // its tabs.
        QVERIFY(tovran::test::runTask(
            w.auth->login(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025"))));
        auto *app = new CitizenMobileApp;
        w.navigator->push(app);
        QVERIFY(w.show());
        auto *page = qobject_cast<CitizenMapPage *>(app->page(CitizenMobileApp::mapTab));
        QVERIFY(page);
        QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading());
        // Both loads have ended while the tab is hidden. A few more turns of the event loop give a
        // camera move made too early its chance to happen before the page gets its size.
        QTest::qWait(20);
        QVERIFY(!page->isVisible());

        QTest::mouseClick(app->navigationBar()->button(CitizenMobileApp::mapTab), Qt::LeftButton);
        QTRY_VERIFY(page->isVisible());
        const auto boundaries = tovran::test::runTask(BarangayGeoJsonService::loadFromAsset());
        const auto own = CitizenMapChoropleth::boundaryForName(QStringLiteral("San Isidro"), boundaries);
        QVERIFY(own);
        // The expected camera is worked out from the map's size after it was shown. A page that
        // had fitted the barangay while hidden, for another size, would arrive at a different
        // zoom.
        const auto framed = cameraFittingBounds(*boundaries[*own].bounds(), QSizeF(page->mapView()->size()),
                                                CitizenMapChoropleth::boundaryPadding, 0, page->mapView()->maxZoom());
        QVERIFY(framed);
        // The zoom is waited for and compared with a tolerance, since it is a computed fraction;
        // once it fits, the centre has to agree as well.
        QTRY_VERIFY(qAbs(page->mapView()->camera().zoom - framed->zoom) < 1e-6);
        QCOMPARE(page->mapView()->camera().center, framed->center);
    }

    // The refresh button stays busy until both the layers and the forecast have ended.
    void page_refreshRunsLayersAndForecastTogether() {
        AccountPageWindow w;
        QVERIFY(signInCitizen(w));
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        QVERIFY(w.host(page));
        // The first loads must be over, so that the click starts a refresh of both and the flags
        // below belong to it.
        QTRY_VERIFY(page->controller()->summary() && weather.forecast());
        click(page->topCard()->refreshButton());
        // There is no waiting here: both refreshes and the busy button have to be in place by the
        // time the click returns.
        QVERIFY(page->controller()->isRefreshing() && weather.isRefreshing());
        QVERIFY(!page->topCard()->refreshButton()->isEnabled() && page->topCard()->isRefreshShowingProgress());
        QTRY_VERIFY(!page->controller()->isRefreshing() && !weather.isRefreshing());
        QVERIFY(page->topCard()->refreshButton()->isEnabled() && !page->topCard()->isRefreshShowingProgress());
    }

    // Both replies of the citizen app that can grow large are read on a
    // worker: with every worker held, an answer that has arrived waits, and
    // the window goes on meanwhile.
    void replies_areReadOnAWorker_data() {
        QTest::addColumn<bool>("forecast");
        QTest::newRow("forecast") << true;
        QTest::newRow("map layers") << false;
    }
    void replies_areReadOnAWorker() {
        QFETCH(bool, forecast);
        tovran::test::ScriptedServer server;
        QVERIFY(server.listen());
        server.route("GET", "/api/public/weather/valmorant/forecast",
                     tovran::test::ScriptedResponse::json(200, "{\"data\":{\"current\":{\"temperature_c\":29.5}}}"));
        server.route("GET", "/api/citizen/map/layers",
                     tovran::test::ScriptedResponse::json(200, "{\"data\":{\"layers\":[{\"barangay\":{\"id\":3}}]}}"));
        AppConfig::overrideCurrent(server.baseUrl());
        // Every worker held until the end of the test, whatever it finds.
        struct HeldWorkers {
            // pool has to stand before threads, which is initialised from it. threads keeps the
            // old limit so that the destructor can restore it.
            QThreadPool *pool = QThreadPool::globalInstance();
            int threads = pool->maxThreadCount();
            QSemaphore gate;
            HeldWorkers() {
                // With a limit of one thread and that thread blocked on the gate, a job started
                // later stays in the queue.
                pool->setMaxThreadCount(1);
                pool->start([this] { gate.acquire(); });
            }
            // The gate opens first, or waitForDone would not return when a check has ended the
            // test early. Waiting before the members are destroyed keeps the worker from using a
            // gate that is gone. If the test has already released it, the second release merely
            // leaves a spare permit.
            ~HeldWorkers() {
                gate.release();
                pool->waitForDone();
                pool->setMaxThreadCount(threads);
            }
        } held;
        CitizenHomeController weather;
        CitizenMapController map;
        auto reading = forecast ? weather.loadForecast() : map.loadLayers(QStringLiteral("token"));
        QTRY_COMPARE(server.requests().size(), 1);
        QVERIFY(server.settle());
        // The reply is in by now. Had it been parsed on the main thread, the loading flag would
        // already be down.
        QVERIFY(forecast ? weather.isLoading() : map.isLoading());
        held.gate.release();
        QTRY_VERIFY(forecast ? !weather.isLoading() : !map.isLoading());
        QVERIFY(forecast ? weather.forecast().has_value() : map.summary().has_value());
        if (forecast) QCOMPARE(weather.forecast()->current.temperature, std::optional<double>(29.5));
        else QCOMPARE(map.summary()->layers.first().barangay.id, 3);
        AppConfig::resetCurrent();
    }

    // The backend forgot the session: the map's refresh keeps the rows, says
    // they are not current since when, and offers "Sign in again" in the one
    // sentence for a refused session; F5 refreshes as the button does.
    void page_refusedRefresh_keepsRows_saysNotCurrent_andOffersSignInAgain() {
        AccountPageWindow w(QSize(420, 860));
        QVERIFY(signInCitizen(w));
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        // A fixed time makes the strip's text predictable. The date is today's, and the text
        // expected below gives the time alone.
        page->controller()->setClock([] { return QDateTime(QDate::currentDate(), QTime(9, 5)); });
        QVERIFY(w.host(page));
        QTRY_VERIFY(page->controller()->summary() && weather.forecast());
        QVERIFY(page->notCurrentStrip()->isHidden());
        // A copy from before the refresh, to compare with what the controller holds afterwards.
        const auto rows = page->controller()->summary()->layers;

        // The tokens are revoked at the backend alone. The app still holds its own and learns of
        // the change from the refused request.
        w.backend->state().revokeTokensOf(w.account(QStringLiteral("citizen@tovran.demo")).id);
        page->mapView()->setFocus();
        // The key goes to the map, which has the focus, so the page has to react to F5 although it
        // is not the focused widget itself.
        QTest::keyClick(page->mapView(), Qt::Key_F5);
        QVERIFY(page->controller()->isRefreshing());
        QTRY_VERIFY(!page->controller()->isRefreshing() && !weather.isRefreshing());
        QCOMPARE(page->controller()->summary()->layers, rows);
        QVERIFY(page->errorCard()->isHidden());
        QVERIFY(page->notCurrentStrip()->isVisible());
        QCOMPARE(page->notCurrentStrip()->message(),
                 QStringLiteral("Not current (last updated 9:05 AM): Your session has expired. Please sign in again."));
        QVERIFY(page->notCurrentStrip()->offersSignInAgain());
        QCOMPARE(page->notCurrentStrip()->actionButton()->text(), QStringLiteral("Sign in again"));
        QVERIFY(SessionRefusal::isRefused());
        // The refusal is shared by the whole process and would carry over into the slots that
        // follow.
        SessionRefusal::clear();
    }

    // The backend is down: the held rows stay, "Not current" with the time
    // of the last update and "Try again", which clears it once it is back.
    void page_refreshWithBackendDown_saysNotCurrent_andTryAgainRecovers_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(420, 860);
        QTest::newRow("smallest window") << QSize(520, 340);
    }
    void page_refreshWithBackendDown_saysNotCurrent_andTryAgainRecovers() {
        QFETCH(QSize, size);
        AccountPageWindow w(size);
        QVERIFY(signInCitizen(w));
        CitizenHomeController weather;
        // The two controllers get clocks one minute apart, so the time in the strip shows which of
        // them it was taken from.
        weather.setClock([] { return QDateTime(QDate::currentDate(), QTime(14, 40)); });
        auto *page = new CitizenMapPage(&weather);
        page->controller()->setClock([] { return QDateTime(QDate::currentDate(), QTime(14, 41)); });
        QVERIFY(w.host(page));
        QTRY_VERIFY(page->controller()->summary() && weather.forecast());
        // Kept from before the failure, to show that the card goes on displaying the last known
        // temperature.
        const QString temperature = page->topCard()->temperatureShown();

        tovran::test::ScriptedServer down;
        QVERIFY(down.listen());
        // Answers each request with 503 and a body without a message, so the sentence expected in
        // the strip comes from the app and not from the server.
        down.handler = [](const tovran::test::RecordedRequest &) {
            return tovran::test::ScriptedResponse::json(503, "{}");
        };
        AppConfig::overrideCurrent(down.baseUrl());
        click(page->topCard()->refreshButton());
        QTRY_VERIFY(!page->controller()->isRefreshing() && !weather.isRefreshing());
        QCOMPARE(page->topCard()->temperatureShown(), temperature);
        QVERIFY(page->notCurrentStrip()->isVisible());
        // The older of the two updates: the forecast's.
        QCOMPARE(page->notCurrentStrip()->message(),
                 QStringLiteral("Not current (last updated 2:40 PM): The server is temporarily unavailable."));
        QCOMPARE(page->notCurrentStrip()->actionButton()->text(), QStringLiteral("Try again"));
        // The strip pushes the controls down, never under them.
        const QRect strip = page->notCurrentStrip()->geometry();
        for (const QString &label : {QStringLiteral("Brgy"), QStringLiteral("City"), QStringLiteral("Weather"),
                                     QStringLiteral("Info"), QStringLiteral("Layer")}) {
            const QWidget *control = page->controlButton(label);
            // mapTo gives the button's place in page coordinates however deeply it is nested, so
            // that it can be compared with the strip.
            QVERIFY(!QRect(control->mapTo(page, QPoint(0, 0)), control->size()).intersects(strip));
        }

        // The address must be back on the working backend before "Try again" is clicked, since
        // that click sends the requests.
        AppConfig::overrideCurrent(w.backend->baseUrl());
        click(page->notCurrentStrip()->actionButton());
        QTRY_VERIFY(!page->controller()->isRefreshing() && !weather.isRefreshing());
        QVERIFY(page->notCurrentStrip()->isHidden());
    }

    // Takes one page through four stages: no session, a server that fails, recovery, and a failed
    // refresh with rows held. Each stage starts from the state the one before it left, so their
    // order matters.
    void page_failureShowsTheErrorCardWithRetry() {
        AccountPageWindow w;
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        QVERIFY(w.host(page));
        // Without a session nothing is sent.
        QTRY_VERIFY(!page->errorCard()->isHidden());
        QCOMPARE(page->errorView()->text(), QStringLiteral("Authentication is required. Please sign in again."));

        // The sign-in needs the real backend and therefore comes before the address is turned to
        // the failing server. The page was built without a session, so its retry has to pick up
        // the new one.
        QVERIFY(signInCitizen(w));
        tovran::test::ScriptedServer failing;
        QVERIFY(failing.listen());
        failing.handler = [](const tovran::test::RecordedRequest &) {
            return tovran::test::ScriptedResponse::json(500, "{\"message\":\"Server Error\"}");
        };
        AppConfig::overrideCurrent(failing.baseUrl());
        click(page->errorView()->actionButton());
        // This time the text is the message from the server's body, and waiting for it also shows
        // that the earlier sentence was replaced.
        QTRY_COMPARE(page->errorView()->text(), QStringLiteral("Server Error"));
        QVERIFY(!page->errorCard()->isHidden() && !page->controller()->isLoading());
        QCOMPARE(page->errorView()->actionButton()->text(), QStringLiteral("Retry"));

        AppConfig::overrideCurrent(w.backend->baseUrl());
        click(page->errorView()->actionButton());
        QTRY_VERIFY(page->controller()->summary());
        QVERIFY(page->errorCard()->isHidden());

        // A failed refresh keeps the rows on the map and shows no card.
        AppConfig::overrideCurrent(failing.baseUrl());
        // Taken before the failing refresh, so the comparison shows that the drawn polygons did
        // not change.
        const auto polygons = page->polygonLayer()->polygons();
        click(page->topCard()->refreshButton());
        // The error is recorded in the controller all the same; with rows held it just must not
        // bring the card back.
        QTRY_VERIFY(!page->controller()->isRefreshing() && page->controller()->errorMessage());
        QVERIFY(page->errorCard()->isHidden());
        QCOMPARE(page->polygonLayer()->polygons(), polygons);
        AppConfig::overrideCurrent(w.backend->baseUrl());
    }
    // In the smallest window the failure card with nothing behind it keeps its
    // whole sentence and its Retry in sight, clear of the controls and the bar.
    void page_smallestWindow_failureCardKeepsItsRetryInReach() {
        AccountPageWindow w(QSize(520, 340));
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        QVERIFY(w.host(page));
        // Nobody is signed in, so the card appears without a server having to fail.
        QTRY_VERIFY(!page->errorCard()->isHidden());
        // The geometry below means something only if the page really got the size asked for.
        QCOMPARE(page->size(), QSize(520, 340));
        // Brings widgets with different parents into the page's coordinates, where their
        // rectangles can be compared.
        const auto inPage = [page](const QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
        const QRect card = inPage(page->errorCard());
        QVERIFY(card.bottom() < page->height() - CitizenBottomNavigationBar::clearance);
        QVERIFY(card.contains(inPage(page->errorView()->actionButton())));
        QVERIFY(page->errorView()->actionButton()->isVisible());
        // Whole: not squeezed below the height its texts need.
        QVERIFY(card.height() >= page->errorCard()->heightForWidth(card.width()));
        // Two of the map's controls are tried, each by its place on the page.
        for (const QString &label : {QStringLiteral("Brgy"), QStringLiteral("Layer")})
            QVERIFY(!card.intersects(inPage(page->controlButton(label))));
    }

    // At the desktop's usual sizes the failure card with nothing behind it
    // leaves every control of the map in sight and in reach: the column of
    // map buttons beside it, the top card above it.
    void page_desktopSizes_failureCardCoversNoControl_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void page_desktopSizes_failureCardCoversNoControl() {
        QFETCH(QSize, size);
        AccountPageWindow w(size);
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        QVERIFY(w.host(page));
        QTRY_VERIFY(!page->errorCard()->isHidden());
        QCOMPARE(page->size(), size);
        const auto inPage = [page](const QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
        const QRect card = inPage(page->errorCard());
        QVERIFY(page->errorView()->actionButton()->isVisible());
        QVERIFY(card.contains(inPage(page->errorView()->actionButton())));
        // Counts the buttons really compared; without it the loop would also pass if it had
        // skipped them all.
        int controls = 0;
        // The search goes through all levels below the page, so a button added later is checked
        // without being listed here.
        for (const QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            // A hidden button takes no room, and the card's own Retry has to lie inside the card,
            // so neither is compared.
            if (!button->isVisible() || page->errorCard()->isAncestorOf(button)) continue;
            ++controls;
            QVERIFY2(!card.intersects(inPage(button)),
                     qPrintable(button->objectName() + QLatin1Char(' ') + button->accessibleName()));
        }
        // The five map buttons and the top card's refresh at least.
        QVERIFY(controls >= 6);
    }

    // Value labels whose boxes would meet: the earlier one (the own barangay,
    // then the higher reading) keeps its centre, the other moves beside it or
    // is not drawn at that zoom; a label that meets none stays exactly on its
    // centre. Centres are pixels from the city centre at city zoom.
    void labels_neverCoverEachOther_data() {
        QTest::addColumn<QList<QPointF>>("centres");
        QTest::addColumn<double>("zoom");
        // A label is 124 pixels wide, so centres 115 apart overlap by 9. The own barangay at -300
        // is well clear of both.
        QTest::newRow("two readings 9 px into each other")
            << QList<QPointF>{{-300, 0}, {0, 0}, {115, 0}} << CitizenMapChoropleth::cityZoom;
        // Labels are 42 high, so neighbours 30 apart overlap by 12. The outer two are 60 apart and
        // would not meet each other.
        QTest::newRow("a column of three")
            << QList<QPointF>{{-300, 0}, {0, -30}, {0, 0}, {0, 30}} << CitizenMapChoropleth::cityZoom;
        // The second label has the higher rank in no respect that counts here: the own one at (0,
        // 0) stays although another box covers its corner.
        QTest::newRow("a higher reading on the own barangay's corner")
            << QList<QPointF>{{0, 0}, {40, 15}, {300, 0}} << CitizenMapChoropleth::cityZoom;
        // The centres span 60 by 20 pixels, less than one label of 124 by 42, so each box meets
        // every other.
        QTest::newRow("a crowd: some find no room")
            << QList<QPointF>{{0, 0}, {30, 0}, {60, 0}, {0, 20}, {30, 20}, {60, 20}}
            << CitizenMapChoropleth::cityZoom;
        // These four centres are used at two zooms: further out they crowd together, further in
        // the same places lie far enough apart.
        QTest::newRow("met when zoomed out") << QList<QPointF>{{-100, 0}, {0, 0}, {115, 0}, {0, 25}} << 11.0;
        QTest::newRow("apart when zoomed in") << QList<QPointF>{{-100, 0}, {0, 0}, {115, 0}, {0, 25}} << 14.0;
    }
    void labels_neverCoverEachOther() {
        QFETCH(QList<QPointF>, centres);
        QFETCH(double, zoom);
        AccountPageWindow w(QSize(1366, 768));
        QVERIFY(signInCitizen(w));
        const LabelFixture fixture(centres);
        // The override is static and is read while the page is built and hosted, so it has to be
        // set before both.
        CitizenMapPage::setBoundaryAssetForTesting(fixture.asset);
        tovran::test::ScriptedServer server;
        QVERIFY(server.listen());
        server.route("GET", "/api/citizen/map/layers", tovran::test::ScriptedResponse::json(200, fixture.rows));
        server.route("GET", "/api/public/weather/valmorant/forecast",
                     tovran::test::ScriptedResponse::json(200, "{\"data\":{}}"));
        AppConfig::overrideCurrent(server.baseUrl());
        CitizenHomeController weather;
        auto *page = new CitizenMapPage(&weather);
        // The result is kept in a variable so that the override is undone before QVERIFY can leave
        // the slot; otherwise the next page would look for this fixture's file.
        const bool hosted = w.host(page);
        CitizenMapPage::setBoundaryAssetForTesting(QString());
        QVERIFY(hosted);
        QTRY_VERIFY(page->controller()->summary() && !page->areBoundariesLoading());
        // Each centre of the table must have its label. This works for up to seven centres: the
        // six highest readings and the own barangay.
        QCOMPARE(page->shownLabels().size(), centres.size());
        // The map first frames the own barangay; the labels are set apart again for the new zoom.
        QTRY_VERIFY(page->mapView()->camera().zoom > zoom + 0.5);
        const LatLng centre{MapConfig::cityCenterLatitude(), MapConfig::cityCenterLongitude()};
        // The wait above comes first, because the page's own framing, if it came later, would undo
        // the camera set here.
        page->mapView()->setCamera({centre, zoom, 0});
        QCOMPARE(page->mapView()->camera().zoom, zoom);

        const MapViewport view = page->mapView()->viewport();
        const QList<MapMarker> drawn = page->labelLayer()->markers();
        // There may be fewer markers than labels, since one without room is left out, but never
        // none: an empty list would pass the overlap check unseen.
        QVERIFY(!drawn.isEmpty());
        // j starts after i, so each pair is compared once and no label with itself.
        for (qsizetype i = 0; i < drawn.size(); ++i)
            for (qsizetype j = i + 1; j < drawn.size(); ++j)
                QVERIFY2(!screenBox(view, drawn[i]).intersects(screenBox(view, drawn[j])),
                         qPrintable(drawn[i].key + QStringLiteral(" covers ") + drawn[j].key));
        // A label moved aside would sit over a neighbour and read as its value.
        for (const MapMarker &marker : drawn) QCOMPARE(marker.offset.x(), 0.0);

        const QList<CitizenMapLabel> &labels = page->shownLabels();
        // The box a label would have if it were not moved: 62 and 21 are half of 124 and 42. These
        // numbers have to follow the size the page gives its markers.
        const auto centredBox = [&](const CitizenMapLabel &label) {
            return QRectF(view.toScreen(label.place) - QPointF(62, 21), QSizeF(124, 42));
        };
        // Finds a label's marker by the id and colon at the start of its key. Null means that the
        // label was not drawn, which is allowed for one that meets another.
        const auto drawnFor = [&](const CitizenMapLabel &label) -> const MapMarker * {
            for (const MapMarker &marker : drawn)
                if (marker.key.startsWith(QString::number(label.row.barangay.id) + QLatin1Char(':'))) return &marker;
            return nullptr;
        };
        for (qsizetype i = 0; i < labels.size(); ++i) {
            // alone is judged by the unmoved boxes, drawn or not. A label that meets just one that
            // was left out is therefore not alone, and its place is not checked.
            bool alone = true;
            for (qsizetype j = 0; j < labels.size(); ++j)
                alone = alone && (i == j || !centredBox(labels[i]).intersects(centredBox(labels[j])));
            const MapMarker *marker = drawnFor(labels[i]);
            // The own barangay's label is never the one that gives way.
            if (!alone && !labels[i].own) continue;
            // What gets this far is alone or the own barangay's label: it has to be drawn, unmoved
            // and anchored on its barangay.
            QVERIFY2(marker, qPrintable(labels[i].row.barangay.name));
            QCOMPARE(marker->offset, QPointF(0, 0));
            QCOMPARE(marker->point, labels[i].place);
        }

        // A pan moves every label alike: none moves apart from the map, none comes or goes.
        const auto placement = [page] {
            // Keys and offsets in drawing order. Screen positions change with a pan, but these
            // must not.
            QList<QPair<QString, QPointF>> where;
            for (const MapMarker &marker : page->labelLayer()->markers()) where.append({marker.key, marker.offset});
            return where;
        };
        const auto before = placement();
        // The zoom stays the same, so the pixel distances between the places stay too and no two
        // boxes can newly meet or part.
        MapCamera panned = page->mapView()->camera();
        panned.center.longitude += 0.0137;
        panned.center.latitude -= 0.0061;
        page->mapView()->setCamera(panned);
        QCOMPARE(placement(), before);
        AppConfig::overrideCurrent(w.backend->baseUrl());
    }
};

QTEST_MAIN(TstCitizenMap)
#include "tst_citizen_map.moc"
