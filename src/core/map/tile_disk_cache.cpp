/*
 * Stores tiles as one file per key, named by the key's hash, and keeps a running total of their
 * sizes. The first write scans the folder to learn that total; later writes adjust it and prune
 * the oldest files once it exceeds the budget. The mutex guards the total and the changes to the
 * folder, while reading a file's bytes goes without it.
 */
#include "core/map/tile_disk_cache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace tovran {

TileDiskCache::TileDiskCache(QString directory, qint64 maxBytes, std::chrono::seconds maxAge)
    : directory_(std::move(directory)), maxBytes_(maxBytes), maxAge_(maxAge) {}

QString TileDiskCache::defaultDirectory(const QString &name) {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/map-tiles/") + name;
}

QString TileDiskCache::pathOf(const QString &key) const {
    // Hashed names keep outside text (addresses) out of file paths.
    return directory_ + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
}

std::optional<QByteArray> TileDiskCache::read(const QString &key) {
    const QString path = pathOf(key);
    QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    // Age counts from the last write; reading a tile does not renew it.
    if (info.lastModified().secsTo(QDateTime::currentDateTime()) > maxAge_.count()) {
        QMutexLocker lock(&mutex_);
        totalBytes_ -= info.size();
        QFile::remove(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

void TileDiskCache::write(const QString &key, const QByteArray &bytes) {
    if (bytes.size() > maxBytes_) return;
    QMutexLocker lock(&mutex_);
    // Has to come before the new file is stored, or the scan would count it and the addition below
    // would count it again.
    scanLocked();
    QDir().mkpath(directory_);
    const QString path = pathOf(key);
    // A replaced file gives its size back: 30 KB over 20 KB adds 10 KB to the total.
    const qint64 previous = QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
    // Written aside and renamed on commit, so a read() without the lock finds the old file or the
    // new one, not half of one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(bytes);
    if (!file.commit()) return;
    totalBytes_ += bytes.size() - previous;
    if (totalBytes_ > maxBytes_) pruneLocked();
}

void TileDiskCache::remove(const QString &key) {
    QMutexLocker lock(&mutex_);
    const QFileInfo info(pathOf(key));
    if (info.exists() && QFile::remove(info.filePath())) totalBytes_ -= info.size();
}

void TileDiskCache::scanLocked() {
    if (scanned_) return;
    scanned_ = true;
    // Drops what read() or remove() subtracted before the first scan; the listing no longer holds
    // those files.
    totalBytes_ = 0;
    const auto entries = QDir(directory_).entryInfoList(QDir::Files);
    for (const auto &entry : entries) totalBytes_ += entry.size();
    if (totalBytes_ > maxBytes_) pruneLocked();
}

// Call with the mutex held. Summing the listing afresh also corrects a total that has drifted from
// the folder.
void TileDiskCache::pruneLocked() {
    auto entries = QDir(directory_).entryInfoList(QDir::Files);
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    qint64 total = 0;
    for (const auto &entry : entries) total += entry.size();
    // Oldest first, down to nine tenths of the budget so writes do not prune each time.
    const qint64 target = maxBytes_ / 10 * 9;
    for (const auto &entry : entries) {
        if (total <= target) break;
        // A file that cannot be deleted still counts, and the loop goes on to the next oldest.
        if (QFile::remove(entry.filePath())) total -= entry.size();
    }
    totalBytes_ = total;
}

} // namespace tovran
