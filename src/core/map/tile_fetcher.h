#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace tovran {

class TileDiskCache;

// Fetches tile and style resources over HTTP with the application's
// User-Agent, through an optional disk cache, a few at a time, newest first.
class TileFetcher : public QObject {
    Q_OBJECT
public:
    enum class Status { ok, failed, cancelled };
    // Called on the fetcher's thread; `bytes` is empty for "no tile here" (404, 204).
    using Callback = std::function<void(Status status, const QByteArray &bytes)>;

    explicit TileFetcher(std::shared_ptr<TileDiskCache> cache, int maxConcurrent = 6, QObject *parent = nullptr);
    ~TileFetcher() override;

    void fetch(const QUrl &url, Callback callback);
    // Queued requests for other addresses are dropped (their callbacks see cancelled).
    void keepOnly(const QSet<QUrl> &wanted);
    void cancelAll();
    int inFlight() const { return int(running_.size()); }

    static QByteArray userAgent();

private:
    struct Request {
        QUrl url;
        QList<Callback> callbacks;
    };
    void afterDiskRead(const QUrl &url, std::optional<QByteArray> bytes);
    void startNext();
    void finish(const QUrl &url, Status status, const QByteArray &bytes);

    std::shared_ptr<TileDiskCache> cache_;
    int maxConcurrent_;
    QNetworkAccessManager *manager_;
    QHash<QUrl, QList<Callback>> waiting_;
    QList<QUrl> queue_;
    QHash<QUrl, QPointer<QNetworkReply>> running_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tovran
