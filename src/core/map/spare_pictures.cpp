/*
 * Keeps a bounded stock of used images under a mutex, so that take() can hand out old memory in
 * place of a new allocation. Nothing is kept until setWanted() raises the limit from zero.
 */
#include "core/map/spare_pictures.h"

#include <algorithm>

namespace tovran {

QImage SparePictures::take(const QSize &size, QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    QImage picture;
    {
        QMutexLocker lock(&mutex_);
        const auto fits = std::find_if(kept_.begin(), kept_.end(), [&](const QImage &kept) {
            // Depth, not format, has to match: the pixels are only reinterpreted below, which
            // needs equally wide ones.
            return kept.size() == size && kept.depth() == depth;
        });
        if (fits != kept_.end()) {
            picture = std::move(*fits);
            kept_.erase(fits);
        }
    }
    if (picture.isNull()) return QImage(size, format);
    picture.reinterpretAsFormat(format);
    // The last user may have set another ratio, which would scale the next drawing.
    picture.setDevicePixelRatio(1);
    return picture;
}

void SparePictures::giveBack(QImage &&picture) {
    if (picture.isNull() || !picture.isDetached()) return;
    // Let go of outside the lock when not kept.
    QImage given = std::move(picture);
    QMutexLocker lock(&mutex_);
    if (int(kept_.size()) < wanted_) kept_.push_back(std::move(given));
}

void SparePictures::setWanted(int count) {
    // Declared before the lock, so destroyed after it: the memory is freed with the mutex
    // released.
    std::vector<QImage> dropped;
    QMutexLocker lock(&mutex_);
    wanted_ = count;
    while (int(kept_.size()) > wanted_) {
        dropped.push_back(std::move(kept_.back()));
        kept_.pop_back();
    }
}

qint64 SparePictures::bytes() const {
    QMutexLocker lock(&mutex_);
    qint64 total = 0;
    for (const QImage &picture : kept_) total += picture.sizeInBytes();
    return total;
}

} // namespace tovran
