/*
 * Keeps label pictures and sizes in two QCaches behind one mutex, so that threads can share them.
 * The picture limit is worked out anew whenever a view changes the room it asks for.
 */
#include "core/map/vector/label_image_cache.h"

#include <algorithm>

namespace tovran {

// Sizes kept: a dense city tile measures a few hundred names.
constexpr qsizetype kKeptSizes = 8192;

LabelImageCache::LabelImageCache(qint64 leastBytes) : leastBytes_(std::max<qint64>(1024, leastBytes)) {
    resize();
    sizes_.setMaxCost(kKeptSizes);
}

LabelImageCache &LabelImageCache::shared() {
    static LabelImageCache cache;
    return cache;
}

void LabelImageCache::setViewRoom(const void *view, qint64 bytes) {
    QMutexLocker lock(&mutex_);
    if (bytes > 0) viewRooms_.insert(view, bytes);
    else viewRooms_.remove(view);
    resize();
}

// Takes no lock: setViewRoom already holds the non-recursive mutex_.
void LabelImageCache::resize() {
    qint64 asked = 0;
    for (const qint64 room : std::as_const(viewRooms_)) asked += room;
    // Requests of 10 and 20 MiB give 30720 KiB; a lowered limit evicts at once.
    images_.setMaxCost(qsizetype(std::max(leastBytes_, asked) / 1024));
}

qint64 LabelImageCache::capacity() const {
    QMutexLocker lock(&mutex_);
    return qint64(images_.maxCost()) * 1024;
}

QImage LabelImageCache::find(const QString &key) const {
    QMutexLocker lock(&mutex_);
    const QImage *image = images_.object(key);
    // Copied under the lock, as a later insert may delete the cached object.
    return image ? *image : QImage();
}

void LabelImageCache::insert(const QString &key, const QImage &image) {
    QMutexLocker lock(&mutex_);
    // At least 1, or pictures under 1 KiB would never count towards the limit.
    images_.insert(key, new QImage(image), qsizetype(std::max<qint64>(1, image.sizeInBytes() / 1024)));
}

std::optional<QSize> LabelImageCache::findSize(const QString &key) const {
    QMutexLocker lock(&mutex_);
    const QSize *pixels = sizes_.object(key);
    return pixels ? std::optional<QSize>(*pixels) : std::nullopt;
}

void LabelImageCache::insertSize(const QString &key, QSize pixels) {
    QMutexLocker lock(&mutex_);
    // Each entry has the default cost of 1, so kKeptSizes counts entries.
    sizes_.insert(key, new QSize(pixels));
}

void LabelImageCache::clear() {
    QMutexLocker lock(&mutex_);
    images_.clear();
    sizes_.clear();
}

qint64 LabelImageCache::bytes() const {
    QMutexLocker lock(&mutex_);
    return qint64(images_.totalCost()) * 1024;
}

} // namespace tovran
