/*
 * Loads map tiles through a raster layer in a real map view, with a scripted server in place of a
 * tile service, and exercises the disk cache on its own in a temporary directory. The first test
 * builds two views over one shared cache: the first has to fetch its four tiles, the second must
 * get by without a single request. Cache writes run in the background, so they must finish before
 * the second view starts. The second test calls the cache directly to check its size budget and
 * its age limit.
 */
#include "shared/map/map_view.h"
#include "core/map/raster_tile_layer.h"
#include "core/map/tile_disk_cache.h"

#include "support/scripted_server.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace tovran;
using namespace tovran::test;

namespace {
// The image is one solid colour, so any pixel of a drawn tile has a known value.
QByteArray redPng() {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedResponse png() { return {200, redPng(), {{"Content-Type", "image/png"}}}; }
} // namespace

class TestRasterTileLayer : public QObject {
    Q_OBJECT

private slots:
    void tiles_fetchedWithUserAgentThenServedFromDisk() {
        QTemporaryDir cacheDir;
        ScriptedServer server;
        QVERIFY(server.listen());
        server.handler = [](const RecordedRequest &) { return png(); };
        const QString url = server.baseUrl() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
        RasterTileLayer::Settings settings;
        const auto cache = std::make_shared<TileDiskCache>(cacheDir.path(), settings.diskCacheBytes, settings.diskCacheAge);

        MapView view;
        view.resize(256, 256);
        // At zoom 2 the world is 4 by 4 tiles, so (0, 0) is the corner where columns 1 and 2 meet
        // rows 1 and 2. The view touches just those four tiles.
        view.setCamera({{0, 0}, 2, 0});
        auto *layer = new RasterTileLayer(url, settings, cache);
        view.addLayer(layer);
        QVERIFY(QTest::qWaitFor([&] {
            // The view is never shown, so grabbing it is what makes it paint; each poll paints
            // again.
            view.grab();
            // Every visible tile, so that all of them have reached the disk cache.
            return layer->hasTile({2, 1, 1}) && layer->hasTile({2, 2, 1}) && layer->hasTile({2, 1, 2}) &&
                   layer->hasTile({2, 2, 2});
        }, 5000));
        QCOMPARE(view.grab().toImage().pixelColor(128, 128), QColor(Qt::red));
        // One request for each tile: the repeated paints above must not ask again for a tile
        // already on its way.
        QCOMPARE(server.requests().size(), 4);
        const QByteArray agent = server.requests().first().headers.value("user-agent");
        QVERIFY(agent.startsWith("TOVRAN-AWS/"));
        // Tile services ask to be told which application is calling.
        QVERIFY(agent.contains("com.tovran.aws"));

        // A new layer over the same cache needs no network (once the cache writes,
        // which run off the UI thread, are done).
        QThreadPool::globalInstance()->waitForDone();
        // From here a request would only bring an error, so a tile that appears must come from the
        // cache.
        server.handler = [](const RecordedRequest &) { return ScriptedResponse::json(500, "{}"); };
        server.clearRequests();
        MapView again;
        again.resize(256, 256);
        again.setCamera({{0, 0}, 2, 0});
        auto *cached = new RasterTileLayer(url, settings, cache);
        again.addLayer(cached);
        QVERIFY(QTest::qWaitFor([&] {
            again.grab();
            return cached->hasTile({2, 1, 1});
        }, 5000));
        QCOMPARE(server.requests().size(), 0);
    }

    void diskCache_budgetAndAge() {
        QTemporaryDir dir;
        // Three entries of 400 bytes make 1200, over the budget of 1000; dropping the oldest
        // leaves 800.
        TileDiskCache cache(dir.path(), 1000, std::chrono::seconds(3600));
        cache.write(QStringLiteral("a"), QByteArray(400, 'a'));
        // The pauses keep the files' times apart, so that "a" is clearly the oldest.
        QTest::qWait(20);
        cache.write(QStringLiteral("b"), QByteArray(400, 'b'));
        QTest::qWait(20);
        cache.write(QStringLiteral("c"), QByteArray(400, 'c'));
        QVERIFY(!cache.read(QStringLiteral("a")));
        QCOMPARE(*cache.read(QStringLiteral("c")), QByteArray(400, 'c'));
        qint64 total = 0;
        for (const auto &entry : QDir(dir.path()).entryInfoList(QDir::Files)) total += entry.size();
        QVERIFY(total <= 1000);

        // Entries older than the age limit are gone.
        for (const auto &entry : QDir(dir.path()).entryInfoList(QDir::Files)) {
            // Qt sets a file time only on an open file. Two hours back is past the limit of 3600
            // seconds.
            QFile file(entry.filePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
        }
        QVERIFY(!cache.read(QStringLiteral("c")));
    }
};

QTEST_MAIN(TestRasterTileLayer)
#include "tst_raster_tile_layer.moc"
