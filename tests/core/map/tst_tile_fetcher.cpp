/*
 * Drives a tile fetcher and a vector tile layer against a scripted server and checks what ends up
 * in the disk cache, in memory and on the wire. The fetcher tests go through one helper that spins
 * the event loop until the callback arrives; the basemap tests paint into an image, since painting
 * is what asks for tiles. A test sets the server's handler first, then fetches or paints, and
 * drains the global thread pool before it reads the cache back. The server lives for the whole
 * run, while the cache and its folder are made anew for each test.
 */
#include "core/map/tile_disk_cache.h"
#include "core/map/tile_fetcher.h"
#include "core/map/vector/vector_tile_layer.h"

#include "support/scripted_server.h"
#include "support/test_vector_tile.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace tovran;
using namespace tovran::test;

namespace {
// Reads bytes that start with "tile" and refuses anything else.
std::shared_ptr<const void> readTile(const QByteArray &bytes) {
    // A null result tells the fetcher that the bytes are no tile: the fetch then ends as failed
    // and nothing is cached.
    if (!bytes.startsWith("tile")) return nullptr;
    return std::make_shared<const QByteArray>(bytes);
}

struct Outcome {
    TileFetcher::Status status = TileFetcher::Status::cancelled;
    QByteArray bytes;
    // Status alone cannot tell a cancelled fetch from one whose callback never came, as both read
    // cancelled; this flag tells them apart.
    bool done = false;
};

Outcome fetchOnce(TileFetcher &fetcher, const QUrl &url, int timeoutMs = 5000) {
    Outcome outcome;
    fetcher.fetch(url, readTile, [&outcome](TileFetcher::Status status, const std::shared_ptr<const void> &value) {
        // The value may be null, so it is tested before it is read, and bytes then stay empty. The
        // cast back to QByteArray holds only because readTile made the value as one.
        outcome = {status, value ? *std::static_pointer_cast<const QByteArray>(value) : QByteArray(), true};
    });
    if (!QTest::qWaitFor([&outcome] { return outcome.done; }, timeoutMs)) outcome.done = false;
    return outcome;
}
} // namespace

class TestTileFetcher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(server_.listen()); }
    void init() {
        // Replacing the QTemporaryDir deletes the former test's folder, so no cached tile passes
        // from one test to the next, even under the same URL.
        cacheDir_ = std::make_unique<QTemporaryDir>();
        cache_ = std::make_shared<TileDiskCache>(cacheDir_->path(), 1 << 20, std::chrono::hours(1));
        server_.clearRequests();
    }

    // An error page answered with 200 must not stand in for the tile for weeks.
    void unreadableReply_failsAndIsNotCached() {
        server_.handler = [](const RecordedRequest &) { return ScriptedResponse{200, "<html>Gateway</html>", {}}; };
        const QUrl url(server_.baseUrl() + QStringLiteral("/t/1/0/0.pbf"));
        {
            // This fetcher ends with the block. The one further down shares only the cache with
            // it, so its answer shows what the cache kept.
            TileFetcher fetcher(cache_);
            QCOMPARE(fetchOnce(fetcher, url).status, TileFetcher::Status::failed);
        }
        // Cache writes may still be running on the global pool; without this wait an empty read
        // could just mean that a write had not landed yet.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(cache_->read(url.toString()), std::nullopt);

        server_.handler = [](const RecordedRequest &) { return ScriptedResponse{200, "tile-1", {}}; };
        TileFetcher fetcher(cache_);
        const Outcome outcome = fetchOnce(fetcher, url);
        QCOMPARE(outcome.status, TileFetcher::Status::ok);
        QCOMPARE(outcome.bytes, QByteArray("tile-1"));
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(cache_->read(url.toString()), std::optional<QByteArray>("tile-1"));
    }

    void unreadableCacheEntry_isDroppedAndFetchedAgain() {
        const QUrl url(server_.baseUrl() + QStringLiteral("/t/1/0/0.pbf"));
        cache_->write(url.toString(), "<html>Captive portal</html>");
        server_.handler = [](const RecordedRequest &) { return ScriptedResponse{200, "tile-fresh", {}}; };
        TileFetcher fetcher(cache_);
        const Outcome outcome = fetchOnce(fetcher, url);
        QCOMPARE(outcome.bytes, QByteArray("tile-fresh"));
        // One request shows that the planted entry was turned down and the tile asked for once; an
        // entry taken as it stood would leave the count at 0.
        QCOMPARE(server_.requests().size(), 1);
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(cache_->read(url.toString()), std::optional<QByteArray>("tile-fresh"));
    }

    void limits_failTheTile_data() {
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<int>("bodyBytes");
        // Each row breaks one limit: this one sends 104 bytes, far below 65,536, but stalls for
        // 5000 ms against a deadline of 300; the next sends 200,004 bytes without a stall.
        QTest::newRow("slower than the deadline") << 5000 << 100;
        QTest::newRow("larger than the limit") << 0 << 200000;
    }
    void limits_failTheTile() {
        QFETCH(int, stallMs);
        QFETCH(int, bodyBytes);
        server_.handler = [stallMs, bodyBytes](const RecordedRequest &) {
            ScriptedResponse response{200, "tile" + QByteArray(bodyBytes, 'x'), {}};
            // Headers at once keep Qt's inactivity timer quiet; only a total deadline ends it.
            if (stallMs > 0) response.headersThenStallMs = stallMs;
            return response;
        };
        TileFetcher fetcher(cache_);
        fetcher.setLimits({64 * 1024, std::chrono::milliseconds(300)});
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = fetchOnce(fetcher, QUrl(server_.baseUrl() + QStringLiteral("/t/1/0/0.pbf")));
        QVERIFY(outcome.done);
        QCOMPARE(outcome.status, TileFetcher::Status::failed);
        // 3000 ms lies between the 300 ms deadline and the 5000 ms stall, so a fetch that sat out
        // the stall fails here.
        QVERIFY(timer.elapsed() < 3000);
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(cache_->read(QUrl(server_.baseUrl() + QStringLiteral("/t/1/0/0.pbf")).toString()), std::nullopt);
    }

    // A jump to another region on a slow server: the tiles of the view left
    // behind that have not gone out yet never do.
    void basemap_dropsQueuedFetchesOfViewsLeft() {
        const QByteArray tile = encodeTestTile({{"water", {{3, {{0, 0}, {4096, 0}, {4096, 4096}, {0, 4096}}, {}}}}});
        server_.handler = [tile](const RecordedRequest &) {
            ScriptedResponse response{200, tile, {{"Content-Type", "application/x-protobuf"}}};
            response.delayMs = 300;
            return response;
        };
        const QString style = QStringLiteral(
            "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"],\"maxzoom\":14}},"
            "\"layers\":[{\"id\":\"water\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"water\"}]}")
                                  .arg(server_.baseUrl());
        VectorTileLayer layer(VectorStyle::fromJson(Json::parse(style.toStdString())), VectorTileLayerSettings{}, cache_);
        // At least 4 x 3 tiles of 512 pixels: more than the six downloads at a time.
        QImage image(2048, 1536, QImage::Format_ARGB32_Premultiplied);
        const auto paintAt = [&](const LatLng &centre) {
            QPainter painter(&image);
            layer.paint(painter, MapViewport({centre, 13, 0}, QSizeF(image.size())));
        };
        paintAt({14.6, 121.0});
        // Fetches have to be queued before the jump, or there would be nothing to drop.
        QTRY_VERIFY(layer.queuedFetches() > 0);
        paintAt({10.3, 123.9});
        QVERIFY(QTest::qWaitFor([&] { return layer.isIdle(); }, 10000));
        // The first region lies west of x = 3440 at zoom 12, the second east of it.
        int left = 0;
        // A path such as /t/12/3424/1880.pbf splits into an empty part, t, 12, 3424 and the file
        // name, so index 3 is x. Longitude 121.0 falls at 301 / 360 * 4096, about 3424.7, and
        // 123.9 at about 3457.7; the view reaches two tiles to either side, so 3440 parts them.
        for (const auto &request : server_.requests())
            if (request.path.split('/').value(3).toInt() < 3440) ++left;
        // Up to six downloads were already out when the view moved, and those may still be
        // counted.
        QVERIFY2(left <= 6, qPrintable(QString::number(left)));
    }

    // Drawn tiles at pixel ratio 2 weigh four times as much; the memory stays
    // within the budget (or what one view needs) however many views are shown.
    void basemap_drawnTilesCappedByBytes() {
        server_.handler = [](const RecordedRequest &) { return ScriptedResponse{204, {}, {}}; };
        const QString style = QStringLiteral(
            "{\"version\":8,\"sources\":{\"city\":{\"type\":\"vector\",\"tiles\":[\"%1/t/{z}/{x}/{y}.pbf\"],\"maxzoom\":14}},"
            "\"layers\":[{\"id\":\"bg\",\"type\":\"background\",\"paint\":{\"background-color\":\"#ffffff\"}},"
            "{\"id\":\"water\",\"type\":\"fill\",\"source\":\"city\",\"source-layer\":\"water\"}]}")
                                  .arg(server_.baseUrl());
        VectorTileLayerSettings settings;
        // Room for 16 pictures of 1024 by 1024 pixels at 4 bytes each. A view across tile edges
        // needs four, so twelve views would come to 192 MiB if none were let go.
        settings.drawnTileBytes = 64LL * 1024 * 1024;
        VectorTileLayer layer(VectorStyle::fromJson(Json::parse(style.toStdString())), settings, cache_);
        QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        for (int view = 0; view < 12; ++view) {
            const LatLng centre{14.0 + view * 0.2, 121.0};
            // Each poll paints again, because tiles arrive between polls and lastPaintComplete
            // speaks only of the last paint.
            QVERIFY(QTest::qWaitFor([&] {
                QPainter painter(&image);
                layer.paint(painter, MapViewport({centre, 13, 0}, QSizeF(512, 512)));
                return layer.lastPaintComplete();
            }, 8000));
            QVERIFY2(layer.drawnBytes() <= settings.drawnTileBytes, qPrintable(QString::number(layer.drawnBytes())));
        }
        // Keeps the cap from passing merely because nothing was counted.
        QVERIFY(layer.drawnBytes() > 0);
    }

private:
    ScriptedServer server_;
    std::unique_ptr<QTemporaryDir> cacheDir_;
    std::shared_ptr<TileDiskCache> cache_;
};

QTEST_MAIN(TestTileFetcher)
#include "tst_tile_fetcher.moc"
