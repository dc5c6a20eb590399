#pragma once

#include "core/map/map_layer.h"
#include "core/map/vector/vector_tile_layer.h"

#include <QPointer>
#include <QRegion>
#include <QString>

#include <QCoroTask>

#include <memory>

class QTimer;

namespace tovran {

class VectorStyle;
class VectorStyleLoader;

// The vector basemap under every station map: reads the basemap's style once,
// shows a placeholder while that is pending or has failed, then draws the
// style's tiles. It never takes pointer input.
class OpenFreeMapBasemapLayer : public MapLayer {
    Q_OBJECT
public:
    enum class State { notStarted, pending, loaded, failed };

    explicit OpenFreeMapBasemapLayer(QString basemap, QObject *parent = nullptr);
    ~OpenFreeMapBasemapLayer() override;

    QString basemap() const { return basemap_; }
    // Keeps the name; the style already loading or loaded stays (a new name
    // needs a new layer).
    void setBasemap(const QString &basemap) { basemap_ = basemap; }
    State state() const { return state_; }
    // Off: the style's names of places below a town (barangays, villages,
    // neighbourhoods) are not drawn, for a map that labels them itself.
    void setPlaceNamesShown(bool shown);
    bool arePlaceNamesShown() const { return placeNamesShown_; }
    VectorTileLayer *tileLayer() const { return tiles_; }

    void paint(QPainter &painter, const MapViewport &viewport) override;
    // The unavailable banner, over every marker and label: it must stay readable.
    void paintAbove(QPainter &painter, const MapViewport &viewport) override;
    bool coversViewport(const MapViewport &viewport) const override;
    bool isPictureSteady() const override;

    static const QColor placeholderColor;
    static const QString unavailableText;
    // Where the unavailable banner goes in a view: along the top edge of the
    // map, else along the bottom, as near the middle as is clear of the
    // occupied region (the controls over the map) and of every marker's box;
    // failing that, the clear spot nearest either edge; with none clear, the
    // spot that hides the least of the markers.
    static QRectF unavailableBannerRect(const QSizeF &view, const QSizeF &banner, const QList<QRectF> &markers,
                                        const QRegion &occupied);

signals:
    void stateChanged(tovran::OpenFreeMapBasemapLayer::State state);

private:
    QCoro::Task<void> loadStyle();
    void setState(State state);
    void paintPlaceholder(QPainter &painter, const MapViewport &viewport);

    QString basemap_;
    State state_ = State::notStarted;
    VectorStyleLoader *loader_;
    QPointer<VectorTileLayer> tiles_;
    QTimer *spinnerTimer_;
    int spinnerAngle_ = 0;
    bool disposed_ = false;
    bool placeNamesShown_ = true;
    void applyPlaceNames();
};

} // namespace tovran
