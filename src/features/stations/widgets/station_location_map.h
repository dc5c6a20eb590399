#pragma once

#include "core/json/json.h"
#include "core/map/lat_lng.h"

#include <QWidget>

#include <optional>

namespace tovran {

class MapView;
class RasterTileLayer;
class ToneLabel;

// The small map of a station's position: raster tiles at street level with a
// red pin on the station. It moves only by dragging, pinching and double
// clicking: no glide, no wheel zoom (the wheel scrolls what holds it), no
// rotation and no keyboard. Without usable coordinates it says so instead.
class StationLocationMap : public QWidget {
    Q_OBJECT
public:
    static constexpr double initialZoom = 13;

    explicit StationLocationMap(QWidget *parent = nullptr);

    // JSON numbers, or texts holding one; anything else leaves no map.
    void setCoordinates(const Json &latitude, const Json &longitude);
    std::optional<LatLng> position() const { return position_; }

    MapView *mapView() const { return map_; }
    RasterTileLayer *tileLayer() const { return tiles_; }
    ToneLabel *placeholder() const { return placeholder_; }

    QSize sizeHint() const override { return {380, 170}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

    static std::optional<LatLng> positionOf(const Json &latitude, const Json &longitude);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<LatLng> position_;
    MapView *map_ = nullptr;
    RasterTileLayer *tiles_ = nullptr;
    ToneLabel *placeholder_;
};

} // namespace tovran
