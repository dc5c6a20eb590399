/*
 * Checks the plain rules behind the map layers, with no window shown: which layers exist, how zoom
 * falls into tiers, which station speaks for a barangay, and what colours, masks, labels and
 * marker texts follow. Small builders make stations, square barangays and label candidates, and
 * the slots pass these straight to the rule functions and compare the results. Most colour and
 * coverage checks rest on the nearest-station rule, so a change there shows up in several slots at
 * once. Slots with a matching "_data" slot run once for each row that slot adds.
 */
#include "core/map/map_label_placement.h"
#include "features/monitoring_map/models/monitoring_map_layer_rules.h"
#include "features/monitoring_map/models/weather_layer_option_model.h"
#include "features/monitoring_map/models/weather_layer_severity_level.h"

#include <QTest>

using namespace tovran;

namespace {
// Readings are left unset, so a test gives a station only the values it is about. Latitude and
// longitude must both be non-zero for the station to count as placed.
MapStationModel station(const char *id, double lat, double lng) {
    MapStationModel s;
    s.stationId = QString::fromLatin1(id);
    s.stationName = s.stationId;
    s.latitude = lat;
    s.longitude = lng;
    s.status = QStringLiteral("online");
    return s;
}

// A square barangay around a centre (the closing point repeats the first, as in the asset).
BarangayMapPolygon square(const char *name, double lat, double lng, double half = 0.01) {
    // The default half of 0.01 degrees gives a side of 0.02. Barangays built at centres 0.02 or
    // more apart therefore do not overlap unless a test passes a larger half.
    MapPolygon part;
    part.points = {{lat - half, lng - half}, {lat - half, lng + half}, {lat + half, lng + half},
                   {lat + half, lng - half}, {lat - half, lng - half}};
    return {QString::fromLatin1(name), {part}};
}

// The empty last field means the label brings no spots of its own, so it is tried on its point and
// then at the standard offsets.
MapLabelCandidate label(const char *key, QPointF anchor, double priority = 0) {
    return {QString::fromLatin1(key), anchor, QSizeF(60, 20), priority, {}};
}

// Labels of 60 by 20: below is 22 down, above 22 up, right and left 62 across.
struct PlacementCase {
    const char *name;
    QList<MapLabelCandidate> labels;
    QList<QRectF> obstacles;
    QList<MapLabelPlacement> expected;  // in the order they were placed
};

// The expected offsets fix both the order of placing and the order of trying. Higher priority goes
// first and ties keep list order; each label then tries its point, below, above, right and left.
// With six labels on one point, p5 to p1 take those five spots and p0 has none left, so it is
// missing from the result. Offsets count from the label's own anchor: "b" at x 10 overlaps "a",
// which is 60 wide, and moves to {0, 22}, not to a spot measured from "a".
QList<PlacementCase> placementCases() {
    const QPointF o(0, 0);
    return {
        {"apart, each stays on its point",
         {label("a", o), label("b", {200, 0})}, {}, {{"a", {0, 0}}, {"b", {0, 0}}}},
        {"a name and its value on one point are set apart, the value first",
         {label("name", o), label("value", o, 130)}, {}, {{"value", {0, 0}}, {"name", {0, 22}}}},
        {"the selected first though listed last",
         {label("n1", o), label("n2", o), label("selected", o, 1000)}, {},
         {{"selected", {0, 0}}, {"n1", {0, 22}}, {"n2", {0, -22}}}},
        {"equal ones keep their order", {label("a", o), label("b", {10, 0})}, {}, {{"a", {0, 0}}, {"b", {0, 22}}}},
        {"a station dot pushes the label off it", {label("a", o)}, {QRectF(-10, -10, 20, 20)}, {{"a", {0, 22}}}},
        {"with nowhere left the least important is dropped",
         {label("p0", o, 0), label("p1", o, 1), label("p2", o, 2), label("p3", o, 3), label("p4", o, 4),
          label("p5", o, 5)},
         {},
         {{"p5", {0, 0}}, {"p4", {0, 22}}, {"p3", {0, -22}}, {"p2", {62, 0}}, {"p1", {-62, 0}}}},
        {"a chip with its own spots takes the first free one",
         {{QStringLiteral("wind"), o, QSizeF(110, 24), 500, {{0, -36}, {0, 36}}}},
         {QRectF(-75, -50, 150, 22)},
         {{"wind", {0, 36}}}},
    };
}

// Rewrites the flag of every default layer, so exactly the named one ends up on. A misspelt id
// matches nothing and gives flags with all layers off, which would make a colour test compare
// against the plain boundary style.
MapLayerFlags only(const char *id) {
    auto layers = WeatherLayerOptionModel::defaultLayers();
    for (auto &layer : layers) layer = layer.copyWith(layer.id == QLatin1String(id));
    return MapLayerFlags::fromLayers(layers);
}
} // namespace

class TestMonitoringMapLayerRules : public QObject {
    Q_OBJECT

private slots:
    // The order matters beyond this list: the checks below pick layers by position, and a
    // reordering would make them test another layer.
    void layerList_tenDisabledInOrder() {
        const auto layers = WeatherLayerOptionModel::defaultLayers();
        QStringList ids;
        for (const auto &layer : layers) {
            QVERIFY(!layer.enabled);
            ids << layer.id;
        }
        QCOMPARE(ids, (QStringList{"rainfall", "heat_index", "wind_direction", "temperature", "humidity",
                                   "dew_point", "wind_gust", "pressure", "uv", "station_quality"}));
        QCOMPARE(layers[1].label, QStringLiteral("Heat Index"));
        // The rgba value reads as alpha, red, green, blue, so the leading FF means fully opaque.
        // The other colour checks in this class use the same form.
        QCOMPARE(layers[9].color.rgba(), 0xFF16A34Au);
        const auto enabled = layers[3].copyWith(true);
        QVERIFY(enabled.enabled);
        // Switching on and off again must give back an equal layer, which shows that copyWith
        // changes nothing but the flag among the compared fields.
        QCOMPARE(enabled.copyWith(false), layers[3]);
    }

    // Both limits belong to the higher tier: 11.2 is already tier 1 and 11.75 already tier 2. The
    // rows just under them catch a comparison that excludes the limit.
    void zoomTiers_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("tier");
        QTest::newRow("11.19") << 11.19 << 0;
        QTest::newRow("11.2") << 11.2 << 1;
        QTest::newRow("11.749") << 11.749 << 1;
        QTest::newRow("11.75") << 11.75 << 2;
        QTest::newRow("18") << 18.0 << 2;
    }
    void zoomTiers() {
        QFETCH(double, zoom);
        QFETCH(int, tier);
        QCOMPARE(zoomTierFor(zoom), tier);
    }

    // The result is an index into the list passed in, or -1 when no station can be used, so
    // callers must check it before indexing.
    void nearestStation_skipsUnplacedAndKeepsTheFirstOnATie() {
        const QList<MapStationModel> stations{station("ZERO", 0, 121.0),   station("EAST", 14.0, 121.02),
                                              station("WEST", 14.0, 120.98), station("FAR", 14.5, 121.0)};
        // EAST and WEST are equally far: the earlier one wins.
        QCOMPARE(findNearestStation(stations, {14.0, 121.0}), 1);
        // WEST is 0.01 degrees away and EAST 0.05, so the later entry wins here: list order
        // decides ties only.
        QCOMPARE(findNearestStation(stations, {14.0, 120.97}), 2);
        // A zero in just one coordinate is enough to rule a station out, even though this one lies
        // only 0.001 degrees from the point asked for.
        QCOMPARE(findNearestStation({station("ZERO", 14.0, 0)}, {14.0, 0.001}), -1);
        QCOMPARE(findNearestStation({}, {14.0, 121.0}), -1);
    }

    // Each barangay takes the colour of the station nearest its centre, for every layer.
    void barangayColours_byNearestStation() {
        // Each barangay centre lies 0.005 degrees from its own station and far from the other, so
        // polygon 0 must follow WET and polygon 1 DRY. The polygons come back in the order of the
        // boundaries.
        auto wet = station("WET", 14.0, 121.0);
        wet.precipRate = 20;
        wet.temp = 38;
        wet.heatIndex = std::nullopt;
        auto dry = station("DRY", 14.1, 121.1);
        dry.precipRate = 0;
        dry.temp = 22;
        dry.heatIndex = 45;
        const QList<MapStationModel> stations{wet, dry};
        const QList<BarangayMapPolygon> boundaries{square("Near Wet", 14.005, 121.0), square("Near Dry", 14.1, 121.095)};

        auto polygons = buildBoundaryPolygons(boundaries, stations, only("rainfall"), QString());
        QCOMPARE(polygons[0].fillColor.rgba(), 0x99F97316u);  // intense
        QCOMPARE(polygons[1].fillColor.rgba(), 0x1A94A3B8u);  // no rain
        QCOMPARE(polygons[0].borderWidth, 1.5);

        // Heat index falls back to the temperature where it is absent.
        polygons = buildBoundaryPolygons(boundaries, stations, only("heat_index"), QString());
        QCOMPARE(polygons[0].borderColor.rgba(), HeatIndexSeverityHelper::mapBorderColor(38).rgba());
        // DRY has a temperature of 22 and a heat index of 45, so this line shows that a heat
        // index, when present, wins over the temperature.
        QCOMPARE(polygons[1].borderColor.rgba(), HeatIndexSeverityHelper::mapBorderColor(45).rgba());

        polygons = buildBoundaryPolygons(boundaries, stations, only("temperature"), QString());
        QCOMPARE(polygons[1].fillColor.rgba(), TemperatureSeverityHelper::mapFillColor(22).rgba());
        // An absent reading gives the scale's no-data colours.
        polygons = buildBoundaryPolygons(boundaries, stations, only("uv"), QString());
        QCOMPARE(polygons[0].fillColor.rgba(), UvIndexSeverityHelper::mapFillColor(std::nullopt).rgba());

        // With no layer on, the stations have no say: fill and border share one blue, the fill at
        // alpha 0x33 and the border opaque.
        polygons = buildBoundaryPolygons(boundaries, stations, MapLayerFlags(), QString());
        QCOMPARE(polygons[0].fillColor.rgba(), 0x331565C0u);
        QCOMPARE(polygons[0].borderColor.rgba(), 0xFF1565C0u);
    }

    // The name handed in must already be normalised. The doubled space in "San  Jose" and the odd
    // case and padding in the wanted name come out equal only because both sides go through the
    // same normalising.
    void selection_matchesNormalisedNames_andStylesTheOthers() {
        const QList<BarangayMapPolygon> boundaries{square("San  Jose", 14.0, 121.0), square("Poblacion", 14.1, 121.1)};
        const QList<MapStationModel> stations{station("A", 14.0, 121.0)};
        const QString wanted = BarangayGeoJsonService::normalizeName(QStringLiteral("  SAN jose "));
        auto polygons = buildBoundaryPolygons(boundaries, stations, MapLayerFlags(), wanted);
        QCOMPARE(polygons[0].fillColor.rgba(), 0x551D4ED8u);
        QCOMPARE(polygons[0].borderWidth, 4.0);
        QCOMPARE(polygons[1].borderColor.rgba(), 0xFF94A3B8u);
        QCOMPARE(polygons[1].fillColor.rgba(), 0x111565C0u);
        QCOMPARE(polygons[1].borderWidth, 1.0);
        // With a layer on the selected barangay keeps the layer's fill.
        polygons = buildBoundaryPolygons(boundaries, stations, only("station_quality"), wanted);
        QCOMPARE(polygons[0].fillColor.rgba(), StationQualitySeverityHelper::mapFillColor(stations[0]).rgba());
        // A name that matches nothing styles nothing.
        polygons = buildBoundaryPolygons(boundaries, stations, MapLayerFlags(), QStringLiteral("nowhere"));
        // Width tells the three states apart: 4 for the selected barangay, 1 for the others beside
        // it, and 1.5 when nothing is selected. An unmatched name must give the last, or the whole
        // map would fade with nothing picked out.
        QCOMPARE(polygons[0].borderWidth, 1.5);
        QCOMPARE(polygons[1].fillColor.rgba(), 0x331565C0u);
    }

    // "a" and "b" fall to the light station, "c" to the heavy one and "d" to the silent one, which
    // counts as no rain. The boundary without points has no centre to measure from, yet it too is
    // counted as no rain, so 2 + 1 + 2 makes the total of 5.
    void coverage_countsEveryBarangayOnce() {
        auto light = station("L", 14.0, 121.0);
        light.precipRate = 1.2;
        auto heavy = station("H", 14.2, 121.2);
        heavy.precipRate = 9;
        auto silent = station("S", 14.4, 121.4);  // no rate
        const QList<MapStationModel> stations{light, heavy, silent};
        QList<BarangayMapPolygon> boundaries{square("a", 14.0, 121.0), square("b", 14.01, 121.0),
                                             square("c", 14.2, 121.2), square("d", 14.4, 121.4)};
        boundaries.append({QStringLiteral("no points"), {}});
        const RainfallCoverage coverage = buildRainfallCoverageSummary(boundaries, stations);
        QCOMPARE(coverage.total, 5);
        QCOMPARE(coverage.light, 2);
        QCOMPARE(coverage.heavy, 1);
        QCOMPARE(coverage.noRain, 2);
        QCOMPARE(coverage.light + coverage.heavy + coverage.noRain + coverage.moderate + coverage.intense +
                     coverage.torrential,
                 coverage.total);
        // Without stations every barangay still counts, so the total never shrinks with the
        // network.
        QCOMPARE(buildRainfallCoverageSummary(boundaries, {}).noRain, 5);
    }

    void cityMask_isOnePolygonWithTheBarangaysAsHoles() {
        QList<BarangayMapPolygon> boundaries{square("a", 14.0, 121.0), square("b", 14.2, 121.2)};
        MapPolygon sliver;
        sliver.points = {{14.3, 121.3}, {14.31, 121.3}};
        boundaries.append({QStringLiteral("sliver"), {sliver}});
        const auto mask = buildCityFocusMask(boundaries, QColor(0xF4, 0xF7, 0xFB));
        QVERIFY(mask);
        // The sliver has two points and encloses no area, so it makes no hole; only the two
        // squares do.
        QCOMPARE(mask->holes.size(), 2);
        // The outer ring starts at the north-west corner, 20 degrees beyond the bounds. The sliver
        // still widens those bounds: its 14.31 is the northern edge, not the 14.21 of square "b",
        // which gives 34.31.
        QCOMPARE(mask->points.first(), (LatLng{14.31 + 20, (121.0 - 0.01) - 20}));
        // The colour passed in is opaque, so the alpha of 230 is set by the mask itself.
        QCOMPARE(mask->fillColor.alpha(), 230);
        QCOMPARE(mask->borderWidth, 0.0);
        QVERIFY(!buildCityFocusMask({}, Qt::white));
        // An enclave inside a barangay stays uncovered: it is not a hole within a hole.
        const auto enclave = buildCityFocusMask({square("ring", 14.0, 121.0, 0.05), square("enclave", 14.0, 121.0, 0.01),
                                                 square("neighbour", 14.0, 121.1, 0.05)},
                                                Qt::white);
        // The two holes left are the ring and its neighbour. They meet near longitude 121.05, and
        // touching must not make either count as lying inside the other.
        QCOMPARE(enclave->holes.size(), 2);
        // The outer ring stays on the map near the poles and the date line.
        const auto edge = buildCityFocusMask({square("north", 80, 175)}, Qt::white);
        // North would be 80.01 + 20 = 100.01 and is held at 85; east would be 195.01 and is held
        // at 180. West, at 154.99, needs no limit.
        QCOMPARE(edge->points.first(), (LatLng{85, (175 - 0.01) - 20}));
        QCOMPARE(edge->points[1].longitude, 180.0);
    }

    // A row carries only the index of its case, so placementCases must return the same list in the
    // same order on each call.
    void labelPlacement_data() {
        QTest::addColumn<int>("index");
        const auto cases = placementCases();
        for (int i = 0; i < cases.size(); ++i) QTest::newRow(cases[i].name) << i;
    }
    // Both sides are turned into "key@x,y" strings in placing order, so a wrong offset, a wrong
    // order and a dropped label all fail the one comparison, with readable text.
    void labelPlacement() {
        QFETCH(int, index);
        const PlacementCase c = placementCases().at(index);
        const auto placed = placeMapLabels(c.labels, c.obstacles);
        QStringList shown;
        for (const auto &p : placed) shown << QStringLiteral("%1@%2,%3").arg(p.key).arg(p.offset.x()).arg(p.offset.y());
        QStringList wanted;
        for (const auto &p : c.expected) wanted << QStringLiteral("%1@%2,%3").arg(p.key).arg(p.offset.x()).arg(p.offset.y());
        QCOMPARE(shown, wanted);
    }

    void heatLabel_yieldsToAStationAtTheCentre() {
        const QList<MapStationModel> stations{station("A", 14.0, 121.0)};
        // The figures beside these lines are squared distances in degrees: 0.004 squared is
        // 0.000016 and 0.005 squared is 0.000025, with the limit between near and not near falling
        // in that gap.
        QVERIFY(hasNearbyStationMarker(stations, {14.004, 121.0}));   // 0.000016
        QVERIFY(!hasNearbyStationMarker(stations, {14.005, 121.0}));  // 0.000025
        // The station is exactly on the point, but its zero latitude makes it unplaced, so it
        // holds no label back.
        QVERIFY(!hasNearbyStationMarker({station("Z", 0, 121.0)}, {0, 121.0}));
    }

    void valueMarkers_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("temperature") << "temperature" << QStringLiteral("31.3°C");
        QTest::newRow("humidity") << "humidity" << "78%";
        QTest::newRow("dew point") << "dew_point" << QStringLiteral("Dew 24.1°C");
        QTest::newRow("gust") << "wind_gust" << "Gust 43 kph";
        QTest::newRow("pressure") << "pressure" << "1009 mb";
        QTest::newRow("uv") << "uv" << "UV 0.5";
        QTest::newRow("quality") << "station_quality" << "Online / QC Passed";
    }
    void valueMarkers() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        auto s = station("A", 14.0, 121.0);
        s.temp = 31.25;  // an exact half rounds away from zero
        // Also an exact half, but 78 is the even neighbour as well. Only 31.25 tells rounding away
        // from zero from rounding to even, which would give 31.2.
        s.humidity = 77.5;
        s.dewPoint = 24.05;
        s.windGust = 42.6;
        s.pressure = 1008.7;
        s.uv = 0.45;
        s.qcStatus = 1;
        const auto data = weatherMarkerData(key, s);
        // A failed QVERIFY leaves the slot here, so the empty optional is not read on the next
        // line.
        QVERIFY(data);
        QCOMPARE(data->text(), text);
        MapStationModel bare = station("B", 14.0, 121.0);
        // A station without readings gets no marker for any of the value layers. Quality is the
        // exception, as it can be told from the status alone.
        QCOMPARE(weatherMarkerData(key, bare).has_value(), key == QLatin1String("station_quality"));
    }

    // Wind direction is a thematic layer with a legend but has no value key, so the three
    // questions cannot stand in for one another.
    void layerKeys_followTheLayerOrder() {
        QCOMPARE(only("wind_direction").activeValueLayerKey(), std::nullopt);
        QVERIFY(only("wind_direction").hasActiveThematicLayer());
        QCOMPARE(only("wind_direction").legendLayerKey(), QStringLiteral("wind_direction"));
        QCOMPARE(only("station_quality").activeValueLayerKey(), QStringLiteral("station_quality"));
        QVERIFY(!MapLayerFlags().hasActiveThematicLayer());
        QVERIFY(!MapLayerFlags().legendLayerKey());
    }

    // The mixed case in "Stale" and "WARNING" shows that the status is matched whatever its case.
    // Those two share one blue, while "delayed" gets red.
    void stationMarkerColours_differFromTheTiles() {
        QCOMPARE(stationMarkerStatusColor(QStringLiteral("Stale")).rgba(), 0xFF2563EBu);
        QCOMPARE(stationMarkerStatusColor(QStringLiteral("WARNING")).rgba(), 0xFF2563EBu);
        QCOMPARE(stationMarkerStatusColor(QStringLiteral("delayed")).rgba(), 0xFFDC2626u);
        QCOMPARE(stationMarkerStatusColor(QStringLiteral("online")).rgba(), 0xFF16A34Au);
    }
};

// Runs the slots without creating an application object, so a test added here cannot rely on
// widgets or an event loop. The .moc include below is needed because the Q_OBJECT class is defined
// in a source file.
QTEST_APPLESS_MAIN(TestMonitoringMapLayerRules)
#include "tst_monitoring_map_layer_rules.moc"
