#include "core/map/tile_fetcher.h"

#include "core/map/tile_disk_cache.h"

#include "build_settings.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrentRun>

namespace tovran {

namespace {
// Set on a reply that we aborted because it broke a limit, so that it fails
// rather than counting as a cancelled request.
constexpr const char *brokeLimitProperty = "tovranBrokeLimit";

// Hands `done` the result of `future` on the owner's thread, unless the owner
// has gone by then: `done` may use the owner freely. A watcher owned by the
// owner leaves with it, safely while the work still runs; a continuation tied
// to the owner would reach for it from the worker as it finishes, however far
// its teardown had got.
template <typename T, typename Done>
void whenDone(QObject *owner, QFuture<T> future, Done done) {
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(std::move(future));
}

std::shared_ptr<const void> readSafely(const TileFetcher::Reader &reader, const QByteArray &bytes) {
    try {
        return reader(bytes);
    } catch (const std::exception &) {
        return nullptr;
    }
}
} // namespace

TileFetcher::TileFetcher(std::shared_ptr<TileDiskCache> cache, int maxConcurrent, QObject *parent)
    : QObject(parent), cache_(std::move(cache)), maxConcurrent_(std::max(1, maxConcurrent)),
      manager_(new QNetworkAccessManager(this)) {}

TileFetcher::~TileFetcher() {
    // Owners are going away: no callback may run into them now.
    waiting_.clear();
    cancelAll();
}

QByteArray TileFetcher::userAgent() {
    return QByteArrayLiteral("TOVRAN-AWS/" TOVRAN_APP_VERSION " (com.tovran.aws; Valmorant City weather monitoring)");
}

void TileFetcher::fetch(const QUrl &url, Reader reader, Callback callback) {
    auto it = waiting_.find(url);
    if (it != waiting_.end()) {
        it->callbacks.append(std::move(callback));
        // Asked again: move it to the front of the queue.
        if (queue_.removeOne(url)) queue_.append(url);
        return;
    }
    waiting_.insert(url, {reader, {std::move(callback)}});
    if (!cache_) {
        afterDiskRead(url, std::nullopt);
        return;
    }
    const auto cache = cache_;
    const QString key = url.toString();
    readingDisk_.insert(url);
    whenDone(this, QtConcurrent::run([cache, reader, key]() -> std::optional<std::shared_ptr<const void>> {
        const auto bytes = cache->read(key);
        if (!bytes) return std::nullopt;
        auto value = readSafely(reader, *bytes);
        if (value) return value;
        // Stored before it could be read (or damaged since): fetch it afresh.
        cache->remove(key);
        return std::nullopt;
    }), [this, url](std::optional<std::shared_ptr<const void>> value) { afterDiskRead(url, std::move(value)); });
}

void TileFetcher::afterDiskRead(const QUrl &url, std::optional<std::shared_ptr<const void>> value) {
    readingDisk_.remove(url);
    if (!waiting_.contains(url)) return;
    if (value) {
        finish(url, Status::ok, *value);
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
        const auto breakOff = [reply] {
            reply->setProperty(brokeLimitProperty, true);
            reply->abort();
        };
        QTimer::singleShot(limits_.deadline, reply, breakOff);
        const qint64 maxBytes = limits_.maxBytes;
        connect(reply, &QNetworkReply::downloadProgress, reply, [breakOff, reply, maxBytes](qint64 received, qint64 total) {
            if ((received > maxBytes || total > maxBytes) && !reply->property(brokeLimitProperty).toBool()) breakOff();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, url] { onFinished(reply, url); });
    }
}

void TileFetcher::onFinished(QNetworkReply *reply, const QUrl &url) {
    reply->deleteLater();
    if (running_.value(url) != reply) return;
    running_.remove(url);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Progress reports are throttled: a fast server may deliver the whole body before one arrives.
    if (reply->property(brokeLimitProperty).toBool() || reply->bytesAvailable() > limits_.maxBytes) {
        finish(url, Status::failed, nullptr);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        finish(url, Status::cancelled, nullptr);
    } else if (status == 404 || status == 204) {
        finish(url, Status::ok, nullptr);
    } else if (reply->error() != QNetworkReply::NoError || status != 200) {
        finish(url, Status::failed, nullptr);
    } else {
        const QByteArray bytes = reply->readAll();
        const auto waiting = waiting_.constFind(url);
        if (bytes.isEmpty() || waiting == waiting_.constEnd()) {
            finish(url, Status::ok, nullptr);
        } else {
            const auto cache = cache_;
            whenDone(this, QtConcurrent::run([cache, reader = waiting->reader, key = url.toString(), bytes] {
                auto value = readSafely(reader, bytes);
                // Only what could be read is kept: an error page answered with
                // 200 would otherwise stand in for the tile for weeks.
                if (value && cache) cache->write(key, bytes);
                return value;
            }), [this, url](std::shared_ptr<const void> value) {
                finish(url, value ? Status::ok : Status::failed, value);
            });
        }
    }
    startNext();
}

void TileFetcher::finish(const QUrl &url, Status status, const std::shared_ptr<const void> &value) {
    const auto waiting = waiting_.take(url);
    for (const auto &callback : waiting.callbacks) callback(status, value);
}

void TileFetcher::keepOnly(const QSet<QUrl> &wanted) {
    // Both those waiting for a connection and those still being looked up on
    // disk: the latter would otherwise join the queue right after this.
    QList<QUrl> dropped;
    for (const auto &url : std::as_const(queue_))
        if (!wanted.contains(url)) dropped << url;
    for (const auto &url : std::as_const(readingDisk_))
        if (!wanted.contains(url)) dropped << url;
    for (const auto &url : dropped) {
        queue_.removeOne(url);
        readingDisk_.remove(url);
        finish(url, Status::cancelled, nullptr);
    }
}

void TileFetcher::cancelAll() {
    queue_.clear();
    readingDisk_.clear();
    const auto running = running_;
    running_.clear();
    for (const auto &reply : running)
        if (reply) reply->abort();
    const auto urls = waiting_.keys();
    for (const auto &url : urls) finish(url, Status::cancelled, nullptr);
}

} // namespace tovran
