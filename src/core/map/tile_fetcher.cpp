#include "core/map/tile_fetcher.h"

#include "core/map/tile_disk_cache.h"

#include "build_settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QtConcurrent>

namespace tovran {

TileFetcher::TileFetcher(std::shared_ptr<TileDiskCache> cache, int maxConcurrent, QObject *parent)
    : QObject(parent), cache_(std::move(cache)), maxConcurrent_(std::max(1, maxConcurrent)),
      manager_(new QNetworkAccessManager(this)) {}

TileFetcher::~TileFetcher() {
    // Owners are going away: no callback may run into them now.
    *alive_ = false;
    waiting_.clear();
    cancelAll();
}

QByteArray TileFetcher::userAgent() {
    return QByteArrayLiteral("TOVRAN-AWS/" TOVRAN_APP_VERSION " (Valmorant City weather monitoring)");
}

void TileFetcher::fetch(const QUrl &url, Callback callback) {
    auto it = waiting_.find(url);
    if (it != waiting_.end()) {
        it->append(std::move(callback));
        // Asked again: move it to the front of the queue.
        if (queue_.removeOne(url)) queue_.append(url);
        return;
    }
    waiting_.insert(url, {std::move(callback)});
    if (!cache_) {
        afterDiskRead(url, std::nullopt);
        return;
    }
    const auto cache = cache_;
    const auto alive = alive_;
    const QString key = url.toString();
    QtConcurrent::run([cache, key] { return cache->read(key); })
        .then(this, [this, url, alive](std::optional<QByteArray> bytes) {
            if (*alive) afterDiskRead(url, std::move(bytes));
        });
}

void TileFetcher::afterDiskRead(const QUrl &url, std::optional<QByteArray> bytes) {
    if (!waiting_.contains(url)) return;
    if (bytes) {
        finish(url, Status::ok, *bytes);
        return;
    }
    queue_.append(url);
    startNext();
}

void TileFetcher::startNext() {
    while (running_.size() < maxConcurrent_ && !queue_.isEmpty()) {
        const QUrl url = queue_.takeLast();
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        request.setTransferTimeout(20000);
        QNetworkReply *reply = manager_->get(request);
        running_.insert(url, reply);
        connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
            reply->deleteLater();
            if (running_.value(url) != reply) return;
            running_.remove(url);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::OperationCanceledError) {
                finish(url, Status::cancelled, {});
            } else if (status == 404 || status == 204) {
                finish(url, Status::ok, {});
            } else if (reply->error() != QNetworkReply::NoError || status != 200) {
                finish(url, Status::failed, {});
            } else {
                const QByteArray bytes = reply->readAll();
                if (cache_ && !bytes.isEmpty()) {
                    const auto cache = cache_;
                    QThreadPool::globalInstance()->start([cache, key = url.toString(), bytes] { cache->write(key, bytes); });
                }
                finish(url, Status::ok, bytes);
            }
            startNext();
        });
    }
}

void TileFetcher::finish(const QUrl &url, Status status, const QByteArray &bytes) {
    const auto callbacks = waiting_.take(url);
    for (const auto &callback : callbacks) callback(status, bytes);
}

void TileFetcher::keepOnly(const QSet<QUrl> &wanted) {
    QList<QUrl> dropped;
    for (const auto &url : std::as_const(queue_))
        if (!wanted.contains(url)) dropped << url;
    for (const auto &url : dropped) {
        queue_.removeOne(url);
        finish(url, Status::cancelled, {});
    }
}

void TileFetcher::cancelAll() {
    queue_.clear();
    const auto running = running_;
    running_.clear();
    for (const auto &reply : running)
        if (reply) reply->abort();
    const auto urls = waiting_.keys();
    for (const auto &url : urls) finish(url, Status::cancelled, {});
}

} // namespace tovran
