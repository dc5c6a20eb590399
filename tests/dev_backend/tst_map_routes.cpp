/*
 * Fetches styles, vector tiles and raster tiles from a server in this process and decodes them, so
 * the routes are checked by what a client can make of the bytes. initTestCase() registers the
 * routes and opens the port once; the tests only read, so they share that server.
 */
#include "map/map_routes.h"

#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"

#include <QHttpServer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace tovran;

namespace {
struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// Column of the tile that holds a longitude, counted from 180 degrees west. At zoom 14 there are 1
// << 14 = 16384 columns, and 121.15 gives 301.15 / 360 * 16384 = 13705.67, so column 13705.
int tileX(double lon, int z) { return int((lon + 180) / 360 * double(1 << z)); }
// Row of the tile in Web Mercator, counted from the north. Latitude 0 gives log(1) = 0 and so half
// the rows: 8192 at zoom 14.
int tileY(double lat, int z) {
    const double r = lat * M_PI / 180;
    return int((1 - std::log(std::tan(r) + 1 / std::cos(r)) / M_PI) / 2 * double(1 << z));
}
} // namespace

class TestMapRoutes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        devbackend::registerMapRoutes(server_);
        port_ = server_.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port_ != 0);
    }

    void styles_areStyleDocumentsPointingHere() {
        for (const char *id : {"bright", "liberty", "dark", "positron"}) {
            const Reply reply = get(QStringLiteral("/styles/") + QString::fromLatin1(id));
            QCOMPARE(reply.status, 200);
            const Json document = Json::parse(reply.body.constData(), reply.body.constData() + reply.body.size());
            const auto style = VectorStyle::fromJson(document);
            QVERIFY2(style->warnings.isEmpty(), qPrintable(style->warnings.join(QLatin1Char('\n'))));
            // The style must send the client back to this very server, whose port may differ from
            // run to run.
            QCOMPARE(style->source(QStringLiteral("openmaptiles"))->url.toString(), base() + QStringLiteral("/map/tiles.json"));
            QVERIFY(style->layers.size() > 20);
        }
        QCOMPARE(get(QStringLiteral("/styles/satellite")).status, 404);
        const Reply tileJson = get(QStringLiteral("/map/tiles.json"));
        QCOMPARE(tileJson.status, 200);
        QVERIFY(tileJson.body.contains((base() + QStringLiteral("/map/tiles/{z}/{x}/{y}.pbf")).toUtf8()));
    }

    void vectorTiles_holdTheCityInTheOpenMapTilesSchema() {
        const int z = 14;
        const Reply reply = get(QStringLiteral("/map/tiles/%1/%2/%3.pbf").arg(z).arg(tileX(121.15, z)).arg(tileY(14.2, z)));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, QByteArray("application/x-protobuf"));
        const MvtTile tile = decodeMvt(reply.body);
        for (const char *name : {"landuse", "transportation", "transportation_name", "building"})
            QVERIFY2(tile.layer(QString::fromLatin1(name)), name);
        const MvtLayer *roads = tile.layer(QStringLiteral("transportation"));
        bool primary = false;
        // One primary road is enough, but the points of all roads are checked: they may reach 64
        // units past a 4096-unit tile, so from -64 to 4160.
        for (const auto &feature : roads->features) {
            const auto *cls = roads->property(feature, QStringLiteral("class"));
            primary |= cls && cls->string() == QLatin1String("primary");
            for (const auto &part : feature.parts())
                for (const auto &p : part) QVERIFY(p.x() >= -64 && p.x() <= 4160 && p.y() >= -64 && p.y() <= 4160);
        }
        QVERIFY(primary);

        // At zoom 12 a row spans at most 360 / 4096 = 0.088 degrees, so latitudes 14.3 and 14.2
        // fall into different tiles.
        const MvtTile lake = decodeMvt(get(QStringLiteral("/map/tiles/12/%1/%2.pbf").arg(tileX(121.15, 12)).arg(tileY(14.3, 12))).body);
        QVERIFY(lake.layer(QStringLiteral("water")));
        const MvtTile city = decodeMvt(get(QStringLiteral("/map/tiles/12/%1/%2.pbf").arg(tileX(121.15, 12)).arg(tileY(14.2, 12))).body);
        for (const char *name : {"landcover", "waterway", "boundary", "place"}) QVERIFY2(city.layer(QString::fromLatin1(name)), name);
        QCOMPARE(lake.layer(QStringLiteral("water"))->features.front().type, MvtGeometryType::polygon);

        // A tile inside the grid but without content is 204. Zoom 3 has columns 0 to 7, so 9 is
        // 404, and zoom 15 is 404 although that column and row exist.
        QCOMPARE(get(QStringLiteral("/map/tiles/14/0/0.pbf")).status, 204);
        QCOMPARE(get(QStringLiteral("/map/tiles/3/9/1.pbf")).status, 404);
        QCOMPARE(get(QStringLiteral("/map/tiles/15/1/1.pbf")).status, 404);
    }

    void rasterTiles_arePng() {
        const Reply reply = get(QStringLiteral("/map/raster/13/%1/%2.png").arg(tileX(121.15, 13)).arg(tileY(14.2, 13)));
        QCOMPARE(reply.status, 200);
        const QImage image = QImage::fromData(reply.body, "PNG");
        // Bytes that do not decode give a null image of size 0 by 0, so this check covers decoding
        // too.
        QCOMPARE(image.size(), QSize(256, 256));
    }

private:
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    // Blocks until the reply or for five seconds; without an answer the status is 0. The wait runs
    // the event loop that the server answers on.
    Reply get(const QString &path) {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(base() + path)));
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(5000);
        Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                  reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
        delete reply;
        return out;
    }

    QHttpServer server_;
    quint16 port_ = 0;
};

QTEST_GUILESS_MAIN(TestMapRoutes)
#include "tst_map_routes.moc"
