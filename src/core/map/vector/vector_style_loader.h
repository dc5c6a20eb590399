#pragma once

#include "core/map/vector/vector_style.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace tovran {

class TileDiskCache;

class StyleLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a style document and what it points at: the TileJSON of its sources
// (a source that cannot be resolved fails the whole style) and its sprite
// sheet (skipped when it cannot be reached). Only what was read is cached.
class VectorStyleLoader : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::chrono::seconds styleCacheLifetime{43200};
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        std::chrono::milliseconds deadline{20000};
    };

    explicit VectorStyleLoader(QObject *parent = nullptr);
    VectorStyleLoader(Options options, std::shared_ptr<TileDiskCache> cache, QObject *parent = nullptr);
    ~VectorStyleLoader() override;

    // Throws StyleLoadError when the document cannot be fetched or is no style.
    QCoro::Task<std::shared_ptr<VectorStyle>> load(QUrl styleUrl);
    // Fetches the TileJSON of sources that name one, and the sprites.
    // Throws StyleLoadError when a source's TileJSON cannot be read.
    QCoro::Task<void> resolveResources(std::shared_ptr<VectorStyle> style);

    void dispose();
    bool isDisposed() const { return disposed_; }

private:
    // Throws when bytes cannot be read as what they should be.
    using Check = std::function<void(const QByteArray &bytes)>;
    // The body of a 200 reply that passes `check`, through the cache: a cached
    // body that fails it is dropped and fetched again, and a fetched one is
    // stored only once it passed. Throws StyleLoadError.
    QCoro::Task<QByteArray> fetch(QUrl url, Check check);

    Options options_;
    std::shared_ptr<TileDiskCache> cache_;
    QNetworkAccessManager *manager_;
    std::vector<QPointer<QNetworkReply>> inFlight_;
    bool disposed_ = false;
};

} // namespace tovran
