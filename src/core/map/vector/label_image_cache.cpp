#include "core/map/vector/label_image_cache.h"

#include <algorithm>

namespace tovran {

// Sizes kept: a dense city tile measures a few hundred names.
constexpr qsizetype kKeptSizes = 8192;

LabelImageCache::LabelImageCache(qint64 maxBytes) {
    images_.setMaxCost(qsizetype(std::max<qint64>(1, maxBytes / 1024)));
    sizes_.setMaxCost(kKeptSizes);
}

LabelImageCache &LabelImageCache::shared() {
    static LabelImageCache cache;
    return cache;
}

QImage LabelImageCache::find(const QString &key) const {
    QMutexLocker lock(&mutex_);
    const QImage *image = images_.object(key);
    return image ? *image : QImage();
}

void LabelImageCache::insert(const QString &key, const QImage &image) {
    QMutexLocker lock(&mutex_);
    images_.insert(key, new QImage(image), qsizetype(std::max<qint64>(1, image.sizeInBytes() / 1024)));
}

std::optional<QSize> LabelImageCache::findSize(const QString &key) const {
    QMutexLocker lock(&mutex_);
    const QSize *pixels = sizes_.object(key);
    return pixels ? std::optional<QSize>(*pixels) : std::nullopt;
}

void LabelImageCache::insertSize(const QString &key, QSize pixels) {
    QMutexLocker lock(&mutex_);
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
