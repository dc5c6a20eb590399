#include "core/map/vector/vector_style_loader.h"

#include "core/map/tile_disk_cache.h"
#include "core/map/tile_fetcher.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroNetworkReply>

namespace tovran {

VectorStyleLoader::VectorStyleLoader(QObject *parent)
    : VectorStyleLoader(Options{},
                        std::make_shared<TileDiskCache>(TileDiskCache::defaultDirectory(QStringLiteral("styles")),
                                                        8LL * 1024 * 1024, Options{}.styleCacheLifetime),
                        parent) {}

VectorStyleLoader::VectorStyleLoader(Options options, std::shared_ptr<TileDiskCache> cache, QObject *parent)
    : QObject(parent), options_(std::move(options)), cache_(std::move(cache)),
      manager_(new QNetworkAccessManager(this)) {}

VectorStyleLoader::~VectorStyleLoader() { dispose(); }

void VectorStyleLoader::dispose() {
    if (disposed_) return;
    disposed_ = true;
    const auto replies = std::move(inFlight_);
    for (const auto &reply : replies)
        if (reply) reply->abort();
}

QCoro::Task<QByteArray> VectorStyleLoader::fetch(QUrl url, bool useCache) {
    if (disposed_) throw StyleLoadError("The style loader is closed.");
    QPointer<VectorStyleLoader> self(this);
    const QString key = url.toString();
    // Style documents are small and read once per layer: the cache is read in place.
    if (useCache && cache_) {
        if (const auto cached = cache_->read(key)) co_return *cached;
    }
    if (!self || disposed_) throw StyleLoadError("The style loader is closed.");
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, TileFetcher::userAgent());
    for (const auto &[name, value] : options_.headers) request.setRawHeader(name, value);
    QNetworkReply *reply = manager_->get(request);
    inFlight_.emplace_back(reply);
    // Our own deadline: Qt's transfer timeout only measures inactivity.
    QTimer::singleShot(options_.deadline, reply, [reply] { reply->abort(); });
    co_await reply;
    reply->deleteLater();
    if (!self || self->disposed_) throw StyleLoadError("The style loader is closed.");
    std::erase_if(inFlight_, [reply](const QPointer<QNetworkReply> &p) { return !p || p == reply; });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200)
        throw StyleLoadError("Unable to fetch " + key.toStdString() + ": " + reply->errorString().toStdString());
    const QByteArray body = reply->readAll();
    if (useCache && cache_) cache_->write(key, body);
    co_return body;
}

QCoro::Task<std::shared_ptr<VectorStyle>> VectorStyleLoader::load(QUrl styleUrl) {
    QPointer<VectorStyleLoader> self(this);
    const QByteArray text = co_await fetch(styleUrl, true);
    if (!self || self->disposed_) throw StyleLoadError("The style loader is closed.");
    std::shared_ptr<VectorStyle> style;
    try {
        style = VectorStyle::fromJson(Json::parse(text.constData(), text.constData() + text.size()), styleUrl);
    } catch (const std::exception &error) {
        throw StyleLoadError(std::string("The style document cannot be read: ") + error.what());
    }
    co_await resolveResources(style);
    co_return style;
}

QCoro::Task<void> VectorStyleLoader::resolveResources(std::shared_ptr<VectorStyle> style) {
    QPointer<VectorStyleLoader> self(this);
    for (auto &source : style->sources) {
        if (source.type == StyleSource::Type::unsupported || !source.tiles.isEmpty() || source.url.isEmpty()) continue;
        try {
            const QUrl tileJsonUrl = source.url;
            const QByteArray text = co_await fetch(tileJsonUrl, true);
            if (!self || self->disposed_) co_return;
            const Json tileJson = Json::parse(text.constData(), text.constData() + text.size());
            for (const auto &tile : jsonMember(tileJson, "tiles")) {
                if (!tile.is_string()) continue;
                const QString address = qs(tile.get<std::string>());
                source.tiles << (QUrl(address).isRelative()
                                     ? QUrl::fromPercentEncoding(source.url.resolved(QUrl(address)).toEncoded())
                                     : address);
            }
            if (const auto value = jsonNumber(jsonMember(tileJson, "minzoom"))) source.minZoom = int(*value);
            if (const auto value = jsonNumber(jsonMember(tileJson, "maxzoom"))) source.maxZoom = int(*value);
            source.tms = jsonToText(jsonMember(tileJson, "scheme")) == QLatin1String("tms");
        } catch (const std::exception &error) {
            if (!self || self->disposed_) co_return;
            style->warnings << QStringLiteral("Source %1 unavailable: %2").arg(source.id, QString::fromUtf8(error.what()));
        }
    }
    for (const QString &sprite : QStringList(style->spriteUrls)) {
        try {
            // Named addresses: temporaries passed into a coroutine inside co_await are
            // destroyed twice by GCC 12.
            const QUrl indexUrl(sprite + QStringLiteral(".json"));
            const QUrl sheetUrl(sprite + QStringLiteral(".png"));
            const QByteArray index = co_await fetch(indexUrl, true);
            if (!self || self->disposed_) co_return;
            const QByteArray sheet = co_await fetch(sheetUrl, true);
            if (!self || self->disposed_) co_return;
            const auto icons = parseSprite(Json::parse(index.constData(), index.constData() + index.size()),
                                           QImage::fromData(sheet));
            for (auto it = icons.begin(); it != icons.end(); ++it) style->sprites.insert(it.key(), it.value());
        } catch (const std::exception &error) {
            if (!self || self->disposed_) co_return;
            // Icons are skipped; labels and shapes still draw.
            style->warnings << QStringLiteral("Sprite %1 unavailable: %2").arg(sprite, QString::fromUtf8(error.what()));
        }
    }
}

} // namespace tovran
