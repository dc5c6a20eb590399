#include "core/map/vector/label_image_cache.h"

#include <algorithm>

namespace tovran {

LabelImageCache::LabelImageCache(qint64 maxBytes) { images_.setMaxCost(qsizetype(std::max<qint64>(1, maxBytes / 1024))); }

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

void LabelImageCache::clear() {
    QMutexLocker lock(&mutex_);
    images_.clear();
}

qint64 LabelImageCache::bytes() const {
    QMutexLocker lock(&mutex_);
    return qint64(images_.totalCost()) * 1024;
}

} // namespace tovran
