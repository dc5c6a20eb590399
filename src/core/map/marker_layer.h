#pragma once

#include "core/map/map_layer.h"

#include <QBitArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QString>

#include <functional>

namespace tovran {

// A fixed-size box centred on a position, drawn by its own painter function.
// The drawing depends only on the box: it is made once per marker list and
// reused while the map moves.
struct MapMarker {
    LatLng point;
    QSizeF size{24, 24};
    std::function<void(QPainter &, const QRectF &)> paint;
    // Only interactive markers take taps; the others let them through.
    bool interactive = false;
    std::function<void()> onTap;
    QString key;
    // Markers that paint the same picture share a non-zero content key; a new
    // list reuses the pictures of recent ones with equal keys instead of
    // painting them again.
    quint64 contentKey = 0;
};

class MarkerLayer : public MapLayer {
    Q_OBJECT
public:
    explicit MarkerLayer(QObject *parent = nullptr);

    void setMarkers(QList<MapMarker> markers);
    const QList<MapMarker> &markers() const { return markers_; }
    // Paints the pictures of a list likely to come next (the same stations
    // with another layer on) a few at a time while the event loop is idle, so
    // that switching to it paints nothing. A new call replaces the old list.
    void prepare(QList<MapMarker> markers);
    // Whether a frame showing this list would find every keyed picture drawn
    // already. False until the first frame has told the layer its pixel ratio.
    bool hasPicturesFor(const QList<MapMarker> &markers) const;
    // Pictures can be painted ahead once a frame has told the pixel ratio.
    bool canPrepare() const { return imageRatio_ > 0; }
    // How long one idle turn of prepare() paints; 0 paints nothing ahead,
    // leaving every picture to the frame.
    void setPrepareSlice(int milliseconds) { prepareSliceMs_ = milliseconds; }

    void paint(QPainter &painter, const MapViewport &viewport) override;
    bool tapAt(const QPointF &screen, const MapViewport &viewport) override;
    bool hitsInteractive(const QPointF &screen, const MapViewport &viewport) const override;

signals:
    void markerTapped(const QString &key);
    // After each idle turn of prepare().
    void prepareProgressed();

private:
    // Index of the top-most interactive marker under the point, or -1.
    qsizetype interactiveMarkerAt(const QPointF &screen, const MapViewport &viewport) const;

    // A marker's drawing, cropped to what it painted, and where that crop sits
    // in the marker's box: most of a box is often empty, and blending empty
    // pixels costs as much as painted ones.
    struct Picture {
        QImage image;
        QPointF offset;
    };
    static Picture paintPicture(const MapMarker &marker, qreal ratio);
    // The marker's picture, painted or taken from the kept ones on first use.
    const Picture &pictureAt(qsizetype index);

    QList<MapMarker> markers_;
    QList<Picture> pictures_;
    QBitArray painted_;
    QHash<quint64, Picture> outgoing_;
    // Recent pictures by content key, across lists: switching back to an
    // earlier list (a weather layer turned off and on) paints nothing again.
    QCache<quint64, Picture> recent_;
    qreal imageRatio_ = 0;
    QList<MapMarker> prepared_;
    bool preparing_ = false;
    int prepareSliceMs_ = 4;
    void prepareSome();
};

} // namespace tovran
