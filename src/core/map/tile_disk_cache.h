#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>

namespace tovran {

// Downloaded tiles kept on disk within a size budget and an age limit.
// Safe to use from several threads.
class TileDiskCache {
public:
    TileDiskCache(QString directory, qint64 maxBytes, std::chrono::seconds maxAge);
    virtual ~TileDiskCache() = default;

    // The stored bytes of a key; expired entries count as missing and go.
    std::optional<QByteArray> read(const QString &key);
    // Touches the disk (and the first time scans the whole folder): call it
    // from a worker, never from the UI thread.
    virtual void write(const QString &key, const QByteArray &bytes);
    void remove(const QString &key);

    const QString &directory() const { return directory_; }
    qint64 maxBytes() const { return maxBytes_; }
    std::chrono::seconds maxAge() const { return maxAge_; }

    // A folder under the user's cache location for one kind of tile.
    static QString defaultDirectory(const QString &name);

private:
    QString pathOf(const QString &key) const;
    void scanLocked();
    void pruneLocked();

    QString directory_;
    qint64 maxBytes_;
    std::chrono::seconds maxAge_;
    QMutex mutex_;
    bool scanned_ = false;
    qint64 totalBytes_ = 0;
};

} // namespace tovran
