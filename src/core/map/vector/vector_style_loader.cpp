/*
 * Fetches a style document and the resources it names, with an optional disk cache in front, and
 * hands back a filled VectorStyle. load() reads the document, then resolveResources() completes
 * sources from their TileJSON and adds sprite icons, one address after another. Downloads go
 * through fetch(), whose caller passes a check that parses the body into the caller's locals and
 * throws to reject it. A failed document or TileJSON fails the load; a failed sprite adds a
 * warning. The loader can be closed or destroyed during a wait, so a QPointer and the disposed
 * flag are tested before its members are used again.
 */
#include "core/map/vector/vector_style_loader.h"

#include "core/map/tile_disk_cache.h"
#include "core/map/tile_fetcher.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroNetworkReply>

namespace tovran {

namespace {
// Style documents, TileJSON and sprite sheets are far smaller than this.
constexpr qint64 maxDocumentBytes = 16LL * 1024 * 1024;
} // namespace

VectorStyleLoader::VectorStyleLoader(QObject *parent)
    : VectorStyleLoader(Options{},
                        std::make_shared<TileDiskCache>(TileDiskCache::defaultDirectory(QStringLiteral("styles")),
                                                        8LL * 1024 * 1024, Options{}.styleCacheLifetime),
                        parent) {}

// `cache` may be null, and then each address is downloaded anew. The network manager is a child of
// the loader and goes away with it.
VectorStyleLoader::VectorStyleLoader(Options options, std::shared_ptr<TileDiskCache> cache, QObject *parent)
    : QObject(parent), options_(std::move(options)), cache_(std::move(cache)),
      manager_(new QNetworkAccessManager(this)) {}

VectorStyleLoader::~VectorStyleLoader() { dispose(); }

void VectorStyleLoader::dispose() {
    if (disposed_) return;
    // Set before the aborts, because abort() emits finished() and can resume a waiting fetch(),
    // which has to see the flag. During the destructor the QPointer is still set, so the flag
    // alone tells it to stop.
    disposed_ = true;
    // Moved out first, so that code resumed by an abort cannot change the list being walked.
    const auto replies = std::move(inFlight_);
    for (const auto &reply : replies)
        if (reply) reply->abort();
}

QCoro::Task<QByteArray> VectorStyleLoader::fetch(QUrl url, Check check) {
    if (disposed_) throw StyleLoadError("The style loader is closed.");
    QPointer<VectorStyleLoader> self(this);
    const QString key = url.toString();
    // Style documents are small and read once per layer: the cache is read in place.
    if (cache_) {
        if (const auto cached = cache_->read(key)) {
            try {
                // A cached body has to pass the same check as a downloaded one. If it fails, the
                // entry is removed and the address is fetched from the network, so the check may
                // run twice in one call.
                check(*cached);
                co_return *cached;
            } catch (const std::exception &) {
                cache_->remove(key);
            }
        }
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, TileFetcher::userAgent());
    for (const auto &[name, value] : options_.headers) request.setRawHeader(name, value);
    QNetworkReply *reply = manager_->get(request);
    inFlight_.emplace_back(reply);
    // Our own deadline: Qt's transfer timeout only measures inactivity.
    QTimer::singleShot(options_.deadline, reply, [reply] { reply->abort(); });
    // Stops an oversized body while it arrives instead of holding all of it. The total is -1 when
    // the server names no length, so the received count is tested as well. The abort then shows up
    // as a reply error below.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxDocumentBytes || total > maxDocumentBytes) reply->abort();
    });
    co_await reply;
    // Placed before the throws so that the reply is freed on those paths too. Deletion waits for
    // the event loop, so the reads below still find it alive.
    reply->deleteLater();
    if (!self || self->disposed_) throw StyleLoadError("The style loader is closed.");
    std::erase_if(inFlight_, [reply](const QPointer<QNetworkReply> &p) { return !p || p == reply; });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Just 200 counts as success. A reply without an HTTP status gives 0 here and fails as well.
    if (reply->error() != QNetworkReply::NoError || status != 200)
        throw StyleLoadError("Unable to fetch " + key.toStdString() + ": " + reply->errorString().toStdString());
    const QByteArray body = reply->readAll();
    try {
        // Runs before the write below, so a body that cannot be read does not reach the cache. Its
        // error is rethrown as StyleLoadError, the one type that load() and the TileJSON step
        // catch.
        check(body);
    } catch (const std::exception &error) {
        throw StyleLoadError("Unable to read " + key.toStdString() + ": " + error.what());
    }
    // Writing scans the cache's folder the first time and waits for the disk
    // to take the file: on the UI thread that held the map's first frame.
    if (cache_) {
        // The task holds its own reference to the cache, so the write can finish after the loader
        // is gone. Its outcome is not awaited: the body is returned either way.
        auto writing = QtConcurrent::run([cache = cache_, key, body] { cache->write(key, body); });
        Q_UNUSED(writing);
    }
    co_return body;
}

QCoro::Task<std::shared_ptr<VectorStyle>> VectorStyleLoader::load(QUrl styleUrl) {
    QPointer<VectorStyleLoader> self(this);
    std::shared_ptr<VectorStyle> style;
    // Named checks and tasks: GCC 12 destroys temporaries inside a co_await expression twice.
    const Check readStyle = [&style, styleUrl](const QByteArray &text) {
        // Fills the local of load() by reference, which is sound because the fetch is awaited
        // within that frame.
        style = VectorStyle::fromJson(parseJson(text), styleUrl);
    };
    try {
        auto task = fetch(styleUrl, readStyle);
        co_await std::move(task);
    } catch (const StyleLoadError &error) {
        throw StyleLoadError(std::string("The style document cannot be read: ") + error.what());
    }
    if (!self || self->disposed_) throw StyleLoadError("The style loader is closed.");
    co_await resolveResources(style);
    co_return style;
}

// Takes the style by shared pointer, so it stays alive across the waits even if the loader does
// not.
QCoro::Task<void> VectorStyleLoader::resolveResources(std::shared_ptr<VectorStyle> style) {
    QPointer<VectorStyleLoader> self(this);
    for (auto &source : style->sources) {
        // A source with its own tiles needs no TileJSON, and one with no address has nothing to
        // fetch.
        if (source.type == StyleSource::Type::unsupported || !source.tiles.isEmpty() || source.url.isEmpty()) continue;
        // Without its tile addresses the source would draw nothing, and a map
        // showing only its background would look loaded: the style fails instead.
        QStringList tiles;
        std::optional<int> minZoom, maxZoom;
        bool tms = false;
        const Check readTileJson = [&](const QByteArray &text) {
            const Json tileJson = parseJson(text);
            if (!tileJson.is_object()) throw StyleLoadError("The TileJSON is no object.");
            // Drops what an earlier run on a rejected cached body left behind; otherwise its tiles
            // would be mixed with the downloaded ones.
            tiles.clear();
            for (const auto &tile : jsonMember(tileJson, "tiles")) {
                if (!tile.is_string()) continue;
                const QString address = qs(tile.get<std::string>());
                // Relative templates belong to the TileJSON's address, not to that of the style
                // document.
                tiles << (QUrl(address).isRelative()
                              ? QUrl::fromPercentEncoding(source.url.resolved(QUrl(address)).toEncoded())
                              : address);
            }
            if (tiles.isEmpty()) throw StyleLoadError("The TileJSON names no tiles.");
            minZoom = jsonIntInRange(jsonMember(tileJson, "minzoom"), 0, 30);
            maxZoom = jsonIntInRange(jsonMember(tileJson, "maxzoom"), 0, 30);
            tms = jsonToText(jsonMember(tileJson, "scheme")) == QLatin1String("tms");
        };
        const QUrl tileJsonUrl = source.url;
        try {
            auto task = fetch(tileJsonUrl, readTileJson);
            co_await std::move(task);
        } catch (const StyleLoadError &error) {
            throw StyleLoadError(QStringLiteral("Source %1 unavailable: %2")
                                     .arg(source.id, QString::fromUtf8(error.what()))
                                     .toStdString());
        }
        if (!self || self->disposed_) co_return;
        source.tiles = tiles;
        // A zoom the TileJSON states within range replaces the style's value; otherwise that value
        // stays. The scheme is taken from the TileJSON in either case.
        if (minZoom) source.minZoom = *minZoom;
        if (maxZoom) source.maxZoom = *maxZoom;
        source.tms = tms;
    }
    // Walks a copy, so the loop does not depend on the style's list staying unchanged while the
    // coroutine is suspended.
    for (const QString &sprite : QStringList(style->spriteUrls)) {
        try {
            // Named addresses: temporaries passed into a coroutine inside co_await are
            // destroyed twice by GCC 12.
            const QUrl indexUrl(sprite + QStringLiteral(".json"));
            const QUrl sheetUrl(sprite + QStringLiteral(".png"));
            Json indexJson;
            const Check readIndex = [&indexJson](const QByteArray &text) {
                indexJson = parseJson(text);
                if (!indexJson.is_object()) throw StyleLoadError("The sprite index is no object.");
            };
            // The index comes first, so a broken one saves the download of the sheet.
            auto indexTask = fetch(indexUrl, readIndex);
            co_await std::move(indexTask);
            if (!self || self->disposed_) co_return;
            QImage sheetImage;
            const Check readSheet = [&sheetImage](const QByteArray &bytes) {
                sheetImage = QImage::fromData(bytes);
                if (sheetImage.isNull()) throw StyleLoadError("The sprite sheet is no image.");
            };
            auto sheetTask = fetch(sheetUrl, readSheet);
            co_await std::move(sheetTask);
            if (!self || self->disposed_) co_return;
            const auto icons = parseSprite(indexJson, sheetImage);
            for (auto it = icons.begin(); it != icons.end(); ++it) style->sprites.insert(it.key(), it.value());
        } catch (const std::exception &error) {
            // Closing the loader makes fetch() throw, and that error lands here too. It must not
            // be recorded as a sprite fault.
            if (!self || self->disposed_) co_return;
            // Icons are skipped; labels and shapes still draw.
            style->warnings << QStringLiteral("Sprite %1 unavailable: %2").arg(sprite, QString::fromUtf8(error.what()));
        }
    }
}

} // namespace tovran
