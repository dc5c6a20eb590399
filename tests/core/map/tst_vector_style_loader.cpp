/*
 * Loads map styles from a scripted server and checks the finished style, the failures and what the
 * disk cache keeps. A load starts from the style document, follows its source to a TileJSON
 * document and its sprite address to an index and a sheet; the constants below are these
 * documents. The style and its TileJSON are required, so a bad one ends in StyleLoadError, while a
 * sprite index answered with 404 only leaves the style without sprites. Tests set their routes
 * before loading, and wait for the global thread pool before they read the cache back.
 */
#include "core/map/tile_disk_cache.h"
#include "core/map/vector/vector_style_loader.h"

#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QBuffer>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTest>

using namespace tovran;
using namespace tovran::test;

namespace {
// The sprite and TileJSON addresses carry no host, so the loader has to resolve them against the
// address the style came from.
const QByteArray styleText =
    "{\"version\":8,\"sprite\":\"/sprites/city\",\"sources\":{\"omt\":{\"type\":\"vector\",\"url\":\"/tiles.json\"}},"
    "\"layers\":[{\"id\":\"bg\",\"type\":\"background\",\"paint\":{\"background-color\":\"#123456\"}}]}";
// The zoom range stands only here, so 2 and 13 in the loaded source prove that this document was
// merged into it.
const QByteArray tileJson = "{\"tiles\":[\"/t/{z}/{x}/{y}.pbf\"],\"minzoom\":2,\"maxzoom\":13}";
// The sheet is 16 by 8 pixels: "pin" covers x 0 to 7 and fits, while "outside" starts at x = 60,
// past the right edge, and has to be left out. That is why one sprite is expected, not two.
const QByteArray spriteIndex = "{\"pin\":{\"x\":0,\"y\":0,\"width\":8,\"height\":8,\"pixelRatio\":1},"
                               "\"outside\":{\"x\":60,\"y\":0,\"width\":8,\"height\":8}}";

QByteArray spriteSheet() {
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestVectorStyleLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(server_.listen()); }
    // Only the folder is renewed. Routes and recorded requests belong to the server that all tests
    // share, so a test sets the routes its result rests on and clears the requests before counting
    // them.
    void init() { cacheDir_ = std::make_unique<QTemporaryDir>(); }

    void load_resolvesTileJsonAndSprites() {
        server_.route("GET", "/styles/bright", ScriptedResponse::json(200, styleText));
        server_.route("GET", "/tiles.json", ScriptedResponse::json(200, tileJson));
        server_.route("GET", "/sprites/city.json", ScriptedResponse::json(200, spriteIndex));
        server_.route("GET", "/sprites/city.png", {200, spriteSheet(), {{"Content-Type", "image/png"}}});
        VectorStyleLoader loader(VectorStyleLoader::Options{}, cache());
        const auto style = runTask(loader.load(QUrl(server_.baseUrl() + QStringLiteral("/styles/bright"))));
        const StyleSource *source = style->source(QStringLiteral("omt"));
        QCOMPARE(source->tiles, QStringList{server_.baseUrl() + QStringLiteral("/t/{z}/{x}/{y}.pbf")});
        QCOMPARE(source->minZoom, 2);
        QCOMPARE(source->maxZoom, 13);
        QCOMPARE(style->sprites.size(), 1);
        QCOMPARE(style->sprites.value(QStringLiteral("pin")).image.size(), QSize(8, 8));
        QCOMPARE(style->backgroundColor(10), QColor(0x12, 0x34, 0x56));

        // Within its lifetime the style comes from the cache.
        QThreadPool::globalInstance()->waitForDone();
        server_.clearRequests();
        // This loader gets a cache object of its own and shares only the folder with the first, so
        // what it finds was read from disk.
        VectorStyleLoader again(VectorStyleLoader::Options{}, cache());
        runTask(again.load(QUrl(server_.baseUrl() + QStringLiteral("/styles/bright"))));
        // The count covers every address, so the TileJSON and the sprites must have come without
        // the network too, not just the style.
        QCOMPARE(server_.requests().size(), 0);
    }

    void load_withoutSpritesStillLoads() {
        server_.route("GET", "/styles/bright", ScriptedResponse::json(200, styleText));
        server_.route("GET", "/tiles.json", ScriptedResponse::json(200, tileJson));
        server_.route("GET", "/sprites/city.json", ScriptedResponse::json(404, "{}"));
        VectorStyleLoader loader(VectorStyleLoader::Options{}, cache());
        const auto style = runTask(loader.load(QUrl(server_.baseUrl() + QStringLiteral("/styles/bright"))));
        QVERIFY(style->sprites.isEmpty());
        QCOMPARE(style->layers.size(), 1);
    }

    void load_failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray("{}");
        QTest::newRow("not found") << 404 << QByteArray("{}");
        QTest::newRow("not json") << 200 << QByteArray("<html>");
        QTest::newRow("no layers") << 200 << QByteArray("{\"version\":8}");
        // The brackets balance, 20,000 opened and 20,000 closed, so the text is well-formed JSON;
        // the depth must end in StyleLoadError, not in an exhausted stack.
        QTest::newRow("filter nested 20,000 deep")
            << 200 << "{\"version\":8,\"layers\":[{\"id\":\"a\",\"type\":\"fill\",\"filter\":" +
                          QByteArray("[\"all\",").repeated(20000) + "true" + QByteArray(20000, ']') + "}]}";
    }
    void load_failures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        server_.route("GET", "/styles/dark", ScriptedResponse::json(status, body));
        VectorStyleLoader loader(VectorStyleLoader::Options{}, cache());
        // Passes only on StyleLoadError or a type derived from it; a load that returns, or throws
        // something else, fails the row.
        QVERIFY_THROWS_EXCEPTION(StyleLoadError, runTask(loader.load(QUrl(server_.baseUrl() + QStringLiteral("/styles/dark")))));
    }

    // A captive portal's page answered with 200 is no style: nothing of it is
    // kept, and the real document loads once the network is back.
    void unreadableReply_isNotCached() {
        server_.route("GET", "/styles/bright", {200, "<html>Sign in to the hotel Wi-Fi</html>", {{"Content-Type", "text/html"}}});
        server_.route("GET", "/tiles.json", {200, "<html>Sign in to the hotel Wi-Fi</html>", {{"Content-Type", "text/html"}}});
        // One loader and one cache serve all three loads, so a page kept from an earlier load, in
        // memory or on disk, would spoil the last one.
        VectorStyleLoader loader(VectorStyleLoader::Options{}, cache());
        const QUrl url(server_.baseUrl() + QStringLiteral("/styles/bright"));
        QVERIFY_THROWS_EXCEPTION(StyleLoadError, runTask(loader.load(url)));
        server_.route("GET", "/styles/bright", ScriptedResponse::json(200, styleText));
        // The style can be read now, but the TileJSON address still answers with the page, so the
        // load must fail on that document instead.
        QVERIFY_THROWS_EXCEPTION(StyleLoadError, runTask(loader.load(url)));
        server_.route("GET", "/tiles.json", ScriptedResponse::json(200, tileJson));
        const auto style = runTask(loader.load(url));
        QCOMPARE(style->source(QStringLiteral("omt"))->tiles.size(), 1);
    }

    // An entry stored before this rule (or damaged since) is dropped and fetched again.
    void unreadableCacheEntry_isFetchedAgain() {
        const QUrl url(server_.baseUrl() + QStringLiteral("/styles/bright"));
        const QUrl tileJsonUrl(server_.baseUrl() + QStringLiteral("/tiles.json"));
        auto stored = cache();
        // The keys are the full URLs as strings. They have to match the ones the loader uses, or
        // the planted pages would never be looked at.
        stored->write(url.toString(), "<html>Proxy error</html>");
        stored->write(tileJsonUrl.toString(), "<html>Proxy error</html>");
        server_.route("GET", "/styles/bright", ScriptedResponse::json(200, styleText));
        server_.route("GET", "/tiles.json", ScriptedResponse::json(200, tileJson));
        server_.clearRequests();
        VectorStyleLoader loader(VectorStyleLoader::Options{}, stored);
        const auto style = runTask(loader.load(url));
        QCOMPARE(style->source(QStringLiteral("omt"))->tiles.size(), 1);
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(stored->read(url.toString()), std::optional<QByteArray>(styleText));
        QCOMPARE(stored->read(tileJsonUrl.toString()), std::optional<QByteArray>(tileJson));
    }

    // A source without its tile addresses would leave a background-only map that looks loaded.
    void unreachableTileJson_failsTheStyle_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 503 << QByteArray("{}");
        QTest::newRow("no tiles") << 200 << QByteArray("{\"minzoom\":0}");
        // 100,000 opening brackets and none closed: a parser that recurses without a limit would
        // run out of stack before it found the end missing.
        QTest::newRow("nested too deeply") << 200 << QByteArray(100000, '[');
    }
    void unreachableTileJson_failsTheStyle() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The style itself is good in every row, so the failure can only come from the TileJSON.
        server_.route("GET", "/styles/bright", ScriptedResponse::json(200, styleText));
        server_.route("GET", "/tiles.json", ScriptedResponse::json(status, body));
        VectorStyleLoader loader(VectorStyleLoader::Options{}, cache());
        QVERIFY_THROWS_EXCEPTION(StyleLoadError, runTask(loader.load(QUrl(server_.baseUrl() + QStringLiteral("/styles/bright")))));
    }

    // The first write scans the cache's whole folder and each one waits for
    // the disk: the map's first frame waited for them.
    void fetchedDocuments_areWrittenOffTheUiThread() {
        // Notes which thread calls each write and then passes the write on, so the cache still
        // works and the document can be read back at the end.
        struct ThreadNotingCache : TileDiskCache {
            using TileDiskCache::TileDiskCache;
            void write(const QString &key, const QByteArray &bytes) override {
                {
                    // Writes may come from several pool threads at once, so the list is guarded.
                    // The inner block frees the lock before the disk write, which would otherwise
                    // hold up the other writers.
                    QMutexLocker lock(&mutex);
                    threads << QThread::currentThread();
                }
                TileDiskCache::write(key, bytes);
            }
            QMutex mutex;
            // The pointers are only compared, never followed, so it does not matter if a pool
            // thread has ended since.
            QList<QThread *> threads;
        };
        server_.route("GET", "/styles/bright", ScriptedResponse::json(200, styleText));
        server_.route("GET", "/tiles.json", ScriptedResponse::json(200, tileJson));
        // Without a sprite index there is nothing more to store, which fixes the number of writes
        // at two: the style and the TileJSON.
        server_.route("GET", "/sprites/city.json", ScriptedResponse::json(404, "{}"));
        auto stored = std::make_shared<ThreadNotingCache>(cacheDir_->path(), 1 << 20, std::chrono::seconds(43200));
        VectorStyleLoader loader(VectorStyleLoader::Options{}, stored);
        const QUrl url(server_.baseUrl() + QStringLiteral("/styles/bright"));
        runTask(loader.load(url));
        QThreadPool::globalInstance()->waitForDone();
        // Held to the end of the test. QMutex is not recursive, so a write from this thread below
        // this line would block forever.
        QMutexLocker lock(&stored->mutex);
        QCOMPARE(stored->threads.size(), 2);
        // The test body runs on the main thread, which stands for the UI thread here.
        QVERIFY(!stored->threads.contains(QThread::currentThread()));
        QCOMPARE(stored->read(url.toString()), std::optional<QByteArray>(styleText));
    }

private:
    // Each call makes a new cache object over the current test's folder, so two of them share
    // files but no memory. Entries live for 43,200 seconds, 12 hours, far longer than a test runs.
    std::shared_ptr<TileDiskCache> cache() {
        return std::make_shared<TileDiskCache>(cacheDir_->path(), 1 << 20, std::chrono::seconds(43200));
    }

    ScriptedServer server_;
    std::unique_ptr<QTemporaryDir> cacheDir_;
};

// Creates the application object whose event loop the loads need. The .moc include has to follow,
// as the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestVectorStyleLoader)
#include "tst_vector_style_loader.moc"
