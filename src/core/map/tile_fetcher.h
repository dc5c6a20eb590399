#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tovran {

class TileDiskCache;

// Fetches tile and style resources over HTTP with the application's
// User-Agent, through an optional disk cache, a few at a time, newest first.
// Bytes are read (decoded) off the UI thread before anything is cached: what
// cannot be read is never stored, and a stored entry that no longer reads is
// dropped and fetched again.
class TileFetcher : public QObject {
    Q_OBJECT
public:
    enum class Status { ok, failed, cancelled };
    // Turns bytes into what the owner draws; null (or a throw) when they cannot be read.
    // Runs on worker threads: it must not touch its owner.
    using Reader = std::function<std::shared_ptr<const void>(const QByteArray &bytes)>;
    // Called on the fetcher's thread; `value` is null for "no tile here" (404, 204, empty).
    using Callback = std::function<void(Status status, const std::shared_ptr<const void> &value)>;

    struct Limits {
        // A tile larger than this is refused while it arrives.
        qint64 maxBytes = 8LL * 1024 * 1024;
        // Total time for one download: Qt's transfer timeout only measures silence,
        // and a server sending a byte a second would hold a tile for minutes.
        std::chrono::milliseconds deadline{30000};
    };

    explicit TileFetcher(std::shared_ptr<TileDiskCache> cache, int maxConcurrent = 6, QObject *parent = nullptr);
    ~TileFetcher() override;

    void setLimits(const Limits &limits) { limits_ = limits; }
    const Limits &limits() const { return limits_; }

    // Requests for an address already on its way share its download and its reader.
    void fetch(const QUrl &url, Reader reader, Callback callback);
    // Queued requests for other addresses are dropped (their callbacks see cancelled).
    void keepOnly(const QSet<QUrl> &wanted);
    void cancelAll();
    int inFlight() const { return int(running_.size()); }
    int queued() const { return int(queue_.size()); }

    static QByteArray userAgent();

private:
    void afterDiskRead(const QUrl &url, std::optional<std::shared_ptr<const void>> value);
    void startNext();
    void onFinished(QNetworkReply *reply, const QUrl &url);
    void finish(const QUrl &url, Status status, const std::shared_ptr<const void> &value);

    std::shared_ptr<TileDiskCache> cache_;
    int maxConcurrent_;
    Limits limits_;
    QNetworkAccessManager *manager_;
    struct Waiting {
        Reader reader;
        QList<Callback> callbacks;
    };
    QHash<QUrl, Waiting> waiting_;
    QList<QUrl> queue_;
    QSet<QUrl> readingDisk_;
    QHash<QUrl, QPointer<QNetworkReply>> running_;
};

} // namespace tovran
