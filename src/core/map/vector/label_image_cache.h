#pragma once

#include <QCache>
#include <QHash>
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
//
// Its size follows the views shown: at least `leastBytes`, and at least the
// room every map asks for its view (see setViewRoom). A cache smaller than
// one view's labels gains nothing: each draw pushes out the pictures the next
// one needs, and a dense tile at pixel ratio 2 alone holds more than 16 MB.
class LabelImageCache {
public:
    explicit LabelImageCache(qint64 leastBytes = 16LL * 1024 * 1024);

    // The cache the tile renderer uses.
    static LabelImageCache &shared();

    // The room a view whose tiles' labels weigh `viewLabelBytes` (at the
    // pixel ratio they are drawn at) asks for: those, and half as much again
    // for the tiles just left, which a pan back or a zoom draws again.
    static qint64 roomForView(qint64 viewLabelBytes) { return viewLabelBytes * 3 / 2; }
    // The room `view` asks for, kept until it asks again; 0 forgets it.
    // The cache holds what all views ask for together.
    void setViewRoom(const void *view, qint64 bytes);
    qint64 capacity() const;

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
    void resize();

    mutable QMutex mutex_;
    qint64 leastBytes_;
    QHash<const void *, qint64> viewRooms_;
    QCache<QString, QImage> images_;  // cost in KiB
    QCache<QString, QSize> sizes_;
};

} // namespace tovran
