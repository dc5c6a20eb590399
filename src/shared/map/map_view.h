#pragma once

#include "core/map/map_camera.h"
#include "core/map/map_layer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QTransform>
#include <QWidget>

#include <optional>
#include <utility>

class QVariantAnimation;

namespace tovran {

class MarkerLayer;

// The tiled map view: a Web Mercator camera with fractional zoom and rotation,
// layers drawn in order under widget overlays, and mouse, wheel, gesture and
// keyboard input (with the focus, the arrows pan and + and - zoom, and Tab
// steps through the places of the stepped layer that lie in view).
class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    MapCamera camera() const { return camera_; }
    MapViewport viewport() const;
    // Jumps to a camera (after the constraints); stops any animation.
    void setCamera(const MapCamera &camera);
    // Moves to a camera over a duration; 0 jumps.
    void moveCamera(const MapCamera &camera, int durationMs = 300);
    // Shows the bounds inside the view less the padding. Returns false and does
    // nothing before the view has been laid out.
    bool fitBounds(const LatLngBounds &bounds, const QMarginsF &padding = {}, int durationMs = 0);

    double minZoom() const { return minZoom_; }
    double maxZoom() const { return maxZoom_; }
    void setMinZoom(double zoom);
    void setMaxZoom(double zoom);
    // Keeps the map centre inside these bounds; none lifts the constraint.
    void setCenterBounds(std::optional<LatLngBounds> bounds);
    void setRotationEnabled(bool enabled) { rotationEnabled_ = enabled; }
    // Off: a released drag stops where it is, with no glide after it.
    void setFlingEnabled(bool enabled) { flingEnabled_ = enabled; }
    // Off: the wheel passes on to the widgets below, so a map inside a
    // scrolling view never takes the scroll for itself.
    // Ctrl with the wheel zooms all the same.
    void setWheelZoomEnabled(bool enabled) { wheelZoomEnabled_ = enabled; }
    bool isWheelZoomEnabled() const { return wheelZoomEnabled_; }
    void setBackgroundColor(const QColor &color);

    // The layer whose interactive markers the keyboard reaches: with the
    // focus in the view, Tab and Shift+Tab step through those that lie in
    // view, in reading order (past the last one the focus moves on), the one
    // reached is ringed, Enter or Space runs its tap and Escape lets it go.
    // The layer is one of the view's; none turns stepping off.
    void setSteppedLayer(MarkerLayer *layer);
    // The key of the marker reached, while it lies in view.
    std::optional<QString> reachedKey() const;

    // The view takes ownership of its layers.
    void addLayer(MapLayer *layer);
    void removeLayer(MapLayer *layer);
    QList<MapLayer *> layers() const { return layers_; }

    // A widget kept above the map at an edge or corner.
    void addOverlay(QWidget *overlay, Qt::Alignment alignment, const QMargins &margins = {});

    // Where controls float over the map, in the view's pixels: markers are
    // not drawn there, so none shows over or through a control.
    void setCoveredRegion(const QRegion &region);
    const QRegion &coveredRegion() const { return covered_; }
    // The covered region with the view's own corner and edge overlays (the
    // credit chip and the like): where nothing the map shows can be read.
    QRegion occupiedRegion() const;

    // True while a drag, fling, gesture or animation moves the camera.
    bool isInteracting() const;

    MapCamera constrained(MapCamera camera) const;

signals:
    void cameraChanged(const tovran::MapCamera &camera);
    // A tap on the map that no interactive layer took.
    void tapped(const tovran::LatLng &position);
    void interactionFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Overlay {
        QPointer<QWidget> widget;
        Qt::Alignment alignment;
        QMargins margins;
    };

    struct Reachable {
        QString key;
        QRectF box;
    };
    // The stepped layer's interactive markers whose boxes lie in the open
    // part of the view (whole, where the layer draws only whole ones), in
    // reading order.
    QList<Reachable> reachable() const;
    std::optional<Reachable> reached() const;
    void reach(const std::optional<QString> &key);

    void applyCamera(const MapCamera &camera);
    void stopAnimation();
    void zoomAround(const QPointF &anchor, double zoom, double bearing);
    // The camera that keeps the point under the anchor at this zoom and bearing.
    MapCamera zoomedAround(const QPointF &anchor, double zoom, double bearing) const;
    // Tells the layers where an animation ends, so they can get ready for it.
    void prepareLayersFor(const MapCamera &goal);
    void animateZoomAround(const QPointF &anchor, double zoom);
    void panBy(const QPointF &screenDelta);
    void startFling(QPointF velocity);
    void placeOverlays();
    QPointF velocity() const;
    void layerChanged(const MapLayer *layer);
    void dropKeptLayers(qsizetype changedFrom = 0);
    // How many of the lowest layers this frame may show from a kept picture,
    // painting them and keeping their pixels as the picture when there is
    // none, or when layers above it have settled since it was kept.
    qsizetype paintKeptLayers(QPainter &painter, const QPaintEvent &event, const MapViewport &viewport);
    // Has a worker make the kept picture's image for this view, unless it has one.
    void prepareKeptImage(const QSize &pixels, QImage::Format format);

    MapCamera camera_{{14.2, 121.15}, 12, 0};
    double minZoom_ = 1;
    double maxZoom_ = 20;
    std::optional<LatLngBounds> centerBounds_;
    bool rotationEnabled_ = true;
    bool flingEnabled_ = true;
    bool wheelZoomEnabled_ = true;
    QColor background_{0xE5, 0xE7, 0xEB};
    QRegion covered_;
    QList<MapLayer *> layers_;
    QList<Overlay> overlays_;
    QVariantAnimation *animation_ = nullptr;
    // Where the running zoom animation ends: a key pressed again meanwhile
    // steps on from there, not from a level passed on the way.
    std::optional<double> zoomGoal_;
    // The focus came from the keyboard (or was placed by the program), so
    // the view shows it with a ring; a click does not.
    bool showsFocus_ = false;
    QPointer<MarkerLayer> steppedLayer_;
    std::optional<QString> reachedKey_;

    // The lowest layers (under the markers) as last painted, in the device's
    // pixels, kept while the camera, the size, the place on the device, the
    // background and those layers stay as they are: a frame that only the
    // markers changed (a refresh) shows the picture instead of painting them
    // again.
    QImage keptImage_;
    qsizetype keptLayers_ = 0;
    bool makingKeptImage_ = false;
    MapCamera keptCamera_;
    QTransform keptDevice_;
    qreal keptRatio_ = 0;
    // The picture's size on the device the last frame painted: an image made
    // ahead for another is not taken.
    QSize keptSizeWanted_;
    // The picture as it was before the layers last taken in joined it (the
    // basemap before the boundaries): a change of those layers alone, as a
    // refresh recolouring the boundaries, falls back to it rather than
    // painting the basemap again.
    QImage baseImage_;
    qsizetype baseLayers_ = 0;
    // The lowest layers that did not change since the last frame, and that
    // frame's camera and size: a picture is drawn only once those hold still.
    qsizetype unchangedLayers_ = 0;
    std::optional<std::pair<MapCamera, QSize>> lastFrame_;

    bool pressed_ = false;
    bool dragging_ = false;
    bool gesturing_ = false;
    QPointF pressPosition_;
    QPointF lastPosition_;
    QElapsedTimer moveClock_;
    QList<std::pair<qint64, QPointF>> recentMoves_;
};

} // namespace tovran
