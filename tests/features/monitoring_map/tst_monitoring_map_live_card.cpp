#include "features/monitoring_map/widgets/monitoring_map_live_card.h"
#include "features/monitoring_map/widgets/monitoring_map_markers.h"
#include "shared/map/open_free_map_basemap_layer.h"

#include "shared/map/map_view.h"
#include "core/map/polygon_layer.h"
#include "core/map/vector/vector_tile_layer.h"
#include "support/image_difference.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <random>

using namespace tovran;
using tovran::test::largestChannelDifference;

namespace {
QImage frameOf(MonitoringMapLiveCard &card) {
    QImage image(card.mapView()->size(), QImage::Format_ARGB32_Premultiplied);
    card.mapView()->render(&image);
    return image;
}

// Whether the boundaries show from the pictures drawn for this view, not
// drawn directly or scaled from another zoom's.
bool boundariesSteady(MonitoringMapLiveCard &card) {
    return card.boundaryLayer()->isPictureSteady() && card.maskLayer()->isPictureSteady();
}

// Darker colours give smaller sums.
int brightness(const QColor &color) { return color.red() + color.green() + color.blue(); }

// A small network whose station names carry the round, so every refresh
// brings pictures never painted before.
QList<MapStationModel> network(const QString &round) {
    QList<MapStationModel> stations;
    for (int i = 0; i < 6; ++i) {
        MapStationModel station;
        station.id = i + 1;
        station.stationId = QStringLiteral("%1-%2").arg(round).arg(i);
        station.stationName = QStringLiteral("Station %1 %2").arg(round).arg(i);
        station.status = QStringLiteral("online");
        station.latitude = 14.18 + 0.01 * i;
        station.longitude = 121.13 + 0.005 * i;
        station.temp = 26.5 + i;
        stations << station;
    }
    return stations;
}

// The stand-in backend's stations, crowded round the city centre.
QList<MapStationModel> standInNetwork() {
    QFile file(QStringLiteral(TOVRAN_SOURCE_DIR "/dev-backend/seed/stations.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<MapStationModel> stations;
    for (const Json &object : Json::parse(file.readAll().toStdString())) {
        MapStationModel station = MapStationModel::fromJson(object);
        station.status = QStringLiteral("online");
        stations << station;
    }
    return stations;
}

// Stations strewn over the city, as close as a network of thousands puts them.
QList<MapStationModel> generatedNetwork(int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> latitude(14.12, 14.28), longitude(121.05, 121.24);
    QList<MapStationModel> stations;
    for (int i = 0; i < count; ++i) {
        MapStationModel station;
        station.stationId = QStringLiteral("GEN%1").arg(i);
        station.stationName = QStringLiteral("Generated Station %1").arg(i);
        station.status = i % 4 == 0 ? QStringLiteral("offline") : QStringLiteral("online");
        station.latitude = latitude(random);
        station.longitude = longitude(random);
        stations << station;
    }
    return stations;
}

QString shownRound(const MonitoringMapLiveCard &card) {
    const auto &markers = card.stationLayer()->markers();
    return markers.isEmpty() ? QString() : markers.first().key.section(QLatin1Char('-'), 0, 0);
}

// A card showing the first network, painted once so that its layers know
// their pixel density.
struct ShownCard {
    MonitoringMapLiveCard card;
    MonitoringMapLiveCardInputs inputs;
    QStringList applied;  // the network of every station list the layer was handed

    ShownCard() {
        card.basemapLayer()->setVisible(false);
        card.resize(640, 480);
        card.show();
        QTRY_VERIFY(!card.isLoadingBoundaries());
        inputs.stations = network(QStringLiteral("a"));
        card.setInputs(inputs);
        QTRY_VERIFY(!card.isRefreshPending());
        // Settled: the city framed and its boundaries shown from their
        // pictures, which on a busy machine come some frames later.
        QTRY_VERIFY((frameOf(card), boundariesSteady(card)));
        QObject::connect(card.stationLayer(), &MapLayer::changed, &card, [this] {
            const QString round = shownRound(card);
            if (applied.isEmpty() || applied.last() != round) applied << round;
        });
    }
    void refresh(const QString &round) {
        inputs.stations = network(round);
        card.setInputs(inputs);
    }
};
// Whether the shown card paints what a card handed its inputs at once paints.
bool showsAsAnImmediateHandOver(ShownCard &shown) {
    const QImage waited = frameOf(shown.card);
    MonitoringMapLiveCard direct;
    direct.basemapLayer()->setVisible(false);
    direct.resize(640, 480);
    direct.show();
    if (!QTest::qWaitFor([&] { return !direct.isLoadingBoundaries(); })) return false;
    direct.setInputs(shown.inputs);
    // The card handed its inputs at once paints its markers and boundaries
    // on workers, and frames the city on its own once they are in: on a busy
    // machine its first frames may still lack them, or stand elsewhere.
    const MapCamera camera = shown.card.mapView()->camera();
    int difference = 0;
    const bool same = QTest::qWaitFor(
        [&] {
            direct.mapView()->setCamera(camera);
            difference = largestChannelDifference(frameOf(direct), waited);
            return difference <= 3;
        },
        5000);
    if (!same) qWarning("The pictures differ by %d.", difference);
    return same;
}
} // namespace

class TestMonitoringMapLiveCard : public QObject {
    Q_OBJECT

private slots:
    // A network's dots paint one picture per status, whatever the stations
    // are called; their name cards, each its own.
    void stationDots_sharePicturesByLook() {
        QList<MapStationModel> stations;
        for (const auto &[name, status] : {std::pair{"Alpha", "online"}, {"Beta", "online"}, {"Gamma", "offline"}}) {
            MapStationModel station;
            station.stationName = QString::fromLatin1(name);
            station.status = QString::fromLatin1(status);
            station.latitude = 14.2;
            station.longitude = 121.1;
            stations << station;
        }
        const auto dots = MonitoringMapMarkers::stations(stations, {});
        QCOMPARE(dots[0].contentKey, dots[1].contentKey);
        QVERIFY(dots[0].contentKey != dots[2].contentKey);
        const auto cards = MonitoringMapMarkers::stationCards(stations, false);
        QVERIFY(cards[0].contentKey != cards[1].contentKey);
    }

    // Every station keeps its dot; the name cards go beside their dots or are
    // left out, and none covers another card or a dot, at a zoom reached
    // from a closer one as well as at the first.
    void stationCards_neverCoverEachOtherOrADot_data() {
        QTest::addColumn<int>("generated");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("fewestShown");
        QTest::newRow("stand-in, tier's edge") << 0 << 11.8 << 10;
        QTest::newRow("stand-in, city") << 0 << 12.5 << 10;
        QTest::newRow("stand-in, close") << 0 << 14.0 << 10;
        // Placed on a worker, and drawn from tiles of markers.
        QTest::newRow("thousands, city") << 1500 << 12.5 << 10;
        QTest::newRow("thousands, close") << 1500 << 16.0 << 100;
    }
    void stationCards_neverCoverEachOtherOrADot() {
        QFETCH(int, generated);
        QFETCH(double, zoom);
        QFETCH(int, fewestShown);
        const QList<MapStationModel> stations = generated ? generatedNetwork(generated) : standInNetwork();
        QVERIFY(!stations.isEmpty());
        MonitoringMapLiveCard card;
        card.basemapLayer()->setVisible(false);
        card.resize(1366, 680);
        card.show();
        QTRY_VERIFY(!card.isLoadingBoundaries());
        MonitoringMapLiveCardInputs inputs;
        inputs.stations = stations;
        card.setInputs(inputs);
        QTRY_VERIFY(!card.isRefreshPending() && !card.isBuildingLayers());
        const LatLng centre{14.196, 121.143};
        QHash<QString, QPointF> placedAt;  // each card's offset from its dot at `zoom`
        for (const double at : {15.0, zoom}) {
            card.mapView()->setCamera({centre, at, 0});
            QCOMPARE(card.zoomTier(), 2);
            placedAt.clear();
            // Until the cards are placed for this zoom, none shows.
            if (card.isPlacingLabels()) QVERIFY(card.stationCardLayer()->markers().isEmpty());
            QTRY_VERIFY(!card.isPlacingLabels());
            QCOMPARE(card.stationLayer()->markers().size(), stations.size());
            const QList<QRectF> cards = card.stationCardRects();
            QCOMPARE(card.stationCardLayer()->markers().size(), cards.size());
            QVERIFY2(cards.size() >= fewestShown, qPrintable(QString::number(cards.size())));
            const MapViewport viewport = card.mapView()->viewport();
            QList<QRectF> dots;
            for (const MapStationModel &station : stations)
                dots << QRectF(viewport.toScreen({station.latitude, station.longitude}) - QPointF(10, 10), QSizeF(20, 20));
            for (qsizetype i = 0; i < cards.size(); ++i) {
                for (qsizetype j = i + 1; j < cards.size(); ++j)
                    if (cards[i].intersects(cards[j]))
                        QFAIL(qPrintable(QStringLiteral("cards %1 and %2 at zoom %3").arg(i).arg(j).arg(at)));
                for (qsizetype d = 0; d < dots.size(); ++d)
                    if (cards[i].intersects(dots[d])) QFAIL(qPrintable(stations[d].stationName));
            }
            for (const MapMarker &shown : card.stationCardLayer()->markers())
                placedAt.insert(shown.key, shown.offset);
        }
        // Where a card goes does not depend on the part of the map in view,
        // so it never jumps as a pan crosses from one part to the next.
        card.mapView()->setCamera({{14.25, 121.2}, 13.5, 0});
        QTRY_VERIFY(!card.isPlacingLabels());
        card.mapView()->setCamera({{14.15, 121.08}, zoom, 0});
        QTRY_VERIFY(!card.isPlacingLabels());
        QHash<QString, QPointF> again;
        for (const MapMarker &shown : card.stationCardLayer()->markers()) again.insert(shown.key, shown.offset);
        QCOMPARE(again, placedAt);

        // A refresh keeps the cards on screen until the new ones are placed,
        // rather than blink every half minute.
        for (MapStationModel &station : inputs.stations) station.status = QStringLiteral("warning");
        const quint64 look = card.stationCardLayer()->markers().first().contentKey;
        card.setInputs(inputs);
        bool blinked = false;
        QVERIFY(QTest::qWaitFor([&] {
            blinked |= card.stationCardLayer()->markers().isEmpty();
            return !card.isBuildingLayers() && !card.isRefreshPending() && !card.isPlacingLabels() &&
                   card.stationCardLayer()->markers().first().contentKey != look;
        }, 10000));
        QVERIFY(!blinked);
    }

    // The city mask is kept as a picture between frames; a theme change, a
    // resize or a pan must never show the picture of before.
    void cityMask_followsTheme_resize_andPan() {
        MonitoringMapLiveCard card;
        // Without a basemap the test needs no style server.
        card.basemapLayer()->setVisible(false);
        card.resize(640, 480);
        card.show();
        QTRY_VERIFY(!card.isLoadingBoundaries());
        MonitoringMapLiveCardInputs inputs;
        inputs.cityFocus = true;
        card.setInputs(inputs);
        card.mapView()->setCamera({{14.196, 121.143}, 12, 0});
        QVERIFY(!card.maskLayer()->polygons().isEmpty());
        frameOf(card);
        const QColor lightCorner = frameOf(card).pixelColor(8, 8);

        QPalette dark = card.palette();
        dark.setColor(QPalette::Window, QColor(0x11, 0x18, 0x27));
        card.setPalette(dark);
        frameOf(card);
        const QColor darkCorner = frameOf(card).pixelColor(8, 8);
        QVERIFY2(brightness(darkCorner) < brightness(lightCorner) - 200,
                 qPrintable(darkCorner.name() + QLatin1Char(' ') + lightCorner.name()));

        // A pan reuses the picture: the corner keeps the new colour.
        const MapViewport view = card.mapView()->viewport();
        card.mapView()->setCamera({view.toLatLng(QPointF(320 + 25, 240 + 10)), 12, 0});
        QCOMPARE(frameOf(card).pixelColor(8, 8), darkCorner);

        // A larger card: the newly shown corners are masked too.
        card.resize(900, 700);
        frameOf(card);
        const QImage larger = frameOf(card);
        QCOMPARE(larger.size(), QSize(900, 700));
        QCOMPARE(larger.pixelColor(890, 8), darkCorner);
        QCOMPARE(larger.pixelColor(8, 690), darkCorner);
    }

    // A new network leaves the city mask and the barangay names as they are;
    // they still follow the focus and the labels switch, whatever networks
    // came between.
    void cityMaskAndNames_followTheirOwnChangesAcrossRefreshes() {
        MonitoringMapLiveCard card;
        card.basemapLayer()->setVisible(false);
        card.resize(640, 480);
        card.show();
        MonitoringMapLiveCardInputs inputs;
        inputs.cityFocus = true;
        inputs.showBarangayLabels = true;
        inputs.stations = network(QStringLiteral("a"));
        QTRY_VERIFY(!card.isLoadingBoundaries());
        card.setInputs(inputs);
        frameOf(card);
        inputs.stations = network(QStringLiteral("b"));
        card.setInputs(inputs);
        QTRY_VERIFY(!card.isRefreshPending());
        QVERIFY(!card.maskLayer()->polygons().isEmpty());
        QVERIFY(!card.barangayLabelLayer()->markers().isEmpty());
        const QList<MapPolygon> mask = card.maskLayer()->polygons();

        inputs.stations = network(QStringLiteral("c"));
        card.setInputs(inputs);
        QTRY_VERIFY(!card.isRefreshPending());
        QCOMPARE(shownRound(card), QStringLiteral("c"));
        QCOMPARE(card.maskLayer()->polygons(), mask);
        QVERIFY(!card.barangayLabelLayer()->markers().isEmpty());

        inputs.cityFocus = false;
        inputs.showBarangayLabels = false;
        card.setInputs(inputs);
        QVERIFY(card.maskLayer()->polygons().isEmpty());
        QVERIFY(card.barangayLabelLayer()->markers().isEmpty());
        inputs.stations = network(QStringLiteral("d"));
        card.setInputs(inputs);
        QTRY_VERIFY(!card.isRefreshPending());
        inputs.cityFocus = true;
        inputs.showBarangayLabels = true;
        card.setInputs(inputs);
        QCOMPARE(card.maskLayer()->polygons(), mask);
        QVERIFY(!card.barangayLabelLayer()->markers().isEmpty());
    }

    // A refresh shows its markers only once their pictures are painted, so
    // its first frame paints none; a newer refresh replaces a waiting one.
    void refresh_waitsForPictures_newestWins() {
        ShownCard shown;
        shown.card.setRefreshHoldLimit(60000);
        shown.refresh(QStringLiteral("b"));
        QVERIFY(shown.card.isRefreshPending());
        QCOMPARE(shownRound(shown.card), QStringLiteral("a"));
        shown.refresh(QStringLiteral("c"));
        QTRY_VERIFY(!shown.card.isRefreshPending());
        QCOMPARE(shown.applied, QStringList{QStringLiteral("c")});
        QVERIFY(shown.card.stationLayer()->hasPicturesFor(shown.card.stationLayer()->markers()));
        QVERIFY(showsAsAnImmediateHandOver(shown));
    }

    // What the user does while a refresh waits shows at once, with the
    // newest network; a closed card takes nothing.
    void userChange_appliesWaitingRefreshAtOnce() {
        ShownCard shown;
        shown.card.setRefreshHoldLimit(60000);
        shown.refresh(QStringLiteral("b"));
        QVERIFY(shown.card.isRefreshPending());
        shown.inputs.layers.temperature = true;
        shown.card.setInputs(shown.inputs);
        QVERIFY(!shown.card.isRefreshPending());
        QCOMPARE(shownRound(shown.card), QStringLiteral("b"));
        QVERIFY(!shown.card.valueMarkerLayer()->markers().isEmpty());

        auto closing = std::make_unique<ShownCard>();
        closing->card.setRefreshHoldLimit(10);
        closing->refresh(QStringLiteral("b"));
        QVERIFY(closing->card.isRefreshPending());
        closing.reset();
        // The pictures drawn for the waiting refresh end on their workers and
        // are delivered to nothing; the shown card keeps what it shows.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shownRound(shown.card), QStringLiteral("b"));
        QVERIFY(!shown.card.isRefreshPending());
    }

    // New rain recolours the barangays: the old colours stay on screen while
    // their picture is drawn, then barangays and stations change together.
    void refresh_recolouringBarangays_waitsForTheirPicture() {
        ShownCard shown;
        shown.inputs.layers.rainfall = true;
        shown.card.setInputs(shown.inputs);
        frameOf(shown.card);
        frameOf(shown.card);
        const QList<MapPolygon> dry = shown.card.boundaryLayer()->polygons();
        shown.card.setRefreshHoldLimit(60000);
        QList<MapStationModel> rainy = network(QStringLiteral("b"));
        for (auto &station : rainy) station.precipRate = 40;
        shown.inputs.stations = rainy;
        shown.card.setInputs(shown.inputs);
        QVERIFY(shown.card.isRefreshPending());
        QCOMPARE(shown.card.boundaryLayer()->polygons(), dry);
        QTRY_VERIFY(!shown.card.isRefreshPending());
        QCOMPARE(shownRound(shown.card), QStringLiteral("b"));
        QVERIFY(shown.card.boundaryLayer()->polygons() != dry);
        QVERIFY(showsAsAnImmediateHandOver(shown));
    }

    // With no idle turn to paint in, the refresh still shows after the limit.
    void refresh_showsAfterLimit_withoutIdleTurns() {
        ShownCard shown;
        shown.card.stationLayer()->setPrepareSlice(0);
        shown.card.stationCardLayer()->setPrepareSlice(0);
        shown.card.setRefreshHoldLimit(40);
        QElapsedTimer clock;
        clock.start();
        shown.refresh(QStringLiteral("b"));
        QVERIFY(shown.card.isRefreshPending());
        QTRY_VERIFY(!shown.card.isRefreshPending());
        QVERIFY(clock.elapsed() >= 35);
        QCOMPARE(shownRound(shown.card), QStringLiteral("b"));
    }
};

QTEST_MAIN(TestMonitoringMapLiveCard)
#include "tst_monitoring_map_live_card.moc"
