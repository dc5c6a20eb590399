/*
 * Shows a station's place on a small map with one pin, or a placeholder text when its coordinates
 * can't be used. setCoordinates() drives it all: it checks the values with positionOf(), then
 * either removes the map or creates it on first use and renews its pin and camera. MapFrame lies
 * over the map and draws its rounded border and the tile credit, while paintEvent() draws the
 * panel behind the placeholder.
 */
#include "features/stations/widgets/station_location_map.h"

#include "core/map/map_camera.h"
#include "shared/map/map_view.h"
#include "core/map/marker_layer.h"
#include "core/map/raster_tile_layer.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace tovran {

namespace {

// Shared by the map's frame and the placeholder's panel, so the outline stays the same when one
// replaces the other.
constexpr qreal cornerRadius = 6;
const QColor pinRed = QColor::fromRgba(0xFFDC2626);

// Rounds the map's corners and credits the tiles: drawn over the map, never
// in the way of a drag.
class MapFrame : public QWidget {
public:
    explicit MapFrame(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-pixel border on whole pixels: at a width of 200 the
        // box runs from 0.5 to 199.5, and its left line covers 0 to 1.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outside;
        // One pixel larger than the widget on each side, so antialiasing leaves no strip of map
        // along the edges.
        outside.addRect(QRectF(rect()).adjusted(-1, -1, 1, 1));
        QPainterPath inside;
        inside.addRoundedRect(box, cornerRadius, cornerRadius);
        // The corners are painted over in the panel colour, not clipped, so they look cut away
        // only on a background of that colour.
        painter.fillPath(outside.subtracted(inside), ui.panel);
        painter.setPen(QPen(ui.border, 1));
        painter.drawRoundedRect(box, cornerRadius, cornerRadius);

        // The tile service's licence asks for its credit on the map.
        const QString credit = QStringLiteral("\u00A9 OpenStreetMap contributors");
        const QFont font = uiFont(10, QFont::Medium);
        const qreal textWidth = QFontMetricsF(font).horizontalAdvance(credit);
        // Sits 4 pixels from the right and bottom edges with 6 pixels beside the text. For a text
        // 150 wide on a 400 by 180 map, it starts at x 234, y 158 and ends at 396, 176.
        const QRectF badge(width() - textWidth - 12 - 4, height() - 18 - 4, textWidth + 12, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 220));
        painter.drawRoundedRect(badge, 4, 4);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(0xFF374151));
        painter.drawText(badge, Qt::AlignCenter, credit);
    }
};

} // namespace

StationLocationMap::StationLocationMap(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("stationLocationMap"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new ToneLabel(QStringLiteral("No map coordinates available."), uiFont(13, QFont::DemiBold),
                                 [](const AppUiTheme &ui) { return ui.textMuted; }, this);
    placeholder_->setObjectName(QStringLiteral("stationMapPlaceholder"));
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    column->addWidget(placeholder_);
}

std::optional<LatLng> StationLocationMap::positionOf(const Json &latitude, const Json &longitude) {
    const auto lat = jsonToNumber(latitude);
    const auto lng = jsonToNumber(longitude);
    // Web Mercator stretches without limit towards the poles, so latitudes past its cut-off have
    // no place on the map. A longitude of 180 passes and 181 does not. Zero is a valid coordinate,
    // as the first two tests ask only whether a number is there.
    if (!lat || !lng || std::abs(*lat) > WebMercator::maxLatitude || std::abs(*lng) > 180) return std::nullopt;
    return LatLng{*lat, *lng};
}

// May be called again with new values; an existing map is then reused with its tile layer.
void StationLocationMap::setCoordinates(const Json &latitude, const Json &longitude) {
    position_ = positionOf(latitude, longitude);
    placeholder_->setVisible(!position_);
    if (!position_) {
        delete map_;
        map_ = nullptr;
        // The layer was handed to the map just deleted, so the pointer must not outlive it.
        tiles_ = nullptr;
        // With the map gone, paintEvent() has the panel to draw.
        update();
        return;
    }
    if (!map_) {
        map_ = new MapView(this);
        map_->setObjectName(QStringLiteral("stationMiniMapView"));
        map_->setRotationEnabled(false);
        map_->setFlingEnabled(false);
        map_->setWheelZoomEnabled(false);
        // The wheel scrolls the dialog, so the map takes no focus from it.
        map_->setFocusPolicy(Qt::StrongFocus);
        map_->setMaxZoom(19);
        tiles_ = new RasterTileLayer;
        map_->addLayer(tiles_);
        map_->addOverlay(new MapFrame(map_), Qt::Alignment());
        layout()->addWidget(map_);
    }
    auto *pins = new MarkerLayer;
    MapMarker pin;
    pin.point = *position_;
    pin.size = QSizeF(44, 44);
    pin.key = QStringLiteral("station");
    pin.paint = [](QPainter &painter, const QRectF &box) {
        // Centres a 40-pixel icon in the 44-pixel marker box, leaving 2 pixels on each side.
        const QRectF icon(box.center().x() - 20, box.center().y() - 20, 40, 40);
        MaterialIcon::paint(&painter, icon, QStringLiteral("location_on"), pinRed);
    };
    pins->setMarkers({pin});
    for (MapLayer *layer : map_->layers())
        if (layer->kind() == MapLayer::Kind::markers) map_->removeLayer(layer);
    // Added after the loop above, which takes out marker layers and would take this one too.
    map_->addLayer(pins);
    // Each call returns the view to the station at the initial zoom, dropping any panning done
    // since.
    map_->setCamera({*position_, initialZoom, 0});
    map_->show();
}

void StationLocationMap::paintEvent(QPaintEvent *) {
    // The layout has no margins, so the map covers the whole widget and needs no panel behind it.
    if (map_) return;
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, ui.panelStrong);
}

} // namespace tovran
