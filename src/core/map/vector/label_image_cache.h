#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QSize>
#include <QString>

#include <optional>

namespace tovran {

// Drawn label pictures shared by every tile worker. Drawing a label's glyphs
// and halo costs more than the rest of its share of a dense tile, and
// neighbouring tiles and redraws show the same street and place names again
// and again, so each picture is drawn once. The key names everything the picture depends on
// (text, font, colours, halo, spacing, wrapping, pixel ratio): a style or
// theme change then simply misses instead of showing stale colours.
class LabelImageCache {
public:
    explicit LabelImageCache(qint64 maxBytes = 16LL * 1024 * 1024);

    // The cache the tile renderer uses.
    static LabelImageCache &shared();

    // A null image when absent.
    QImage find(const QString &key) const;
    void insert(const QString &key, const QImage &image);
    // A label measured but not drawn (a road name longer than its road
    // within the tile) would be measured again by every redraw and
    // neighbouring tile: its size in pixels is kept under the same key.
    std::optional<QSize> findSize(const QString &key) const;
    void insertSize(const QString &key, QSize pixels);
    void clear();
    qint64 bytes() const;

private:
    mutable QMutex mutex_;
    QCache<QString, QImage> images_;  // cost in KiB
    QCache<QString, QSize> sizes_;
};

} // namespace tovran
