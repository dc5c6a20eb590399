#pragma once

#include "core/map/marker_layer.h"
#include "core/services/barangay_geo_json_service.h"
#include "core/services/map_station_model.h"

#include <QColor>

#include <functional>

namespace tovran {

// The live map's marker lists. Each marker paints into its own box once per
// list; boxes of markers that float above their station are tall enough to
// hold the lifted content, centred on the station.
namespace MonitoringMapMarkers {

// Each station's dot with its halo.
QList<MapMarker> stations(const QList<MapStationModel> &stations, std::function<void(const MapStationModel &)> onTap);
// Each station's name card, below its point; a map moves each beside its dot
// where it fits.
QList<MapMarker> stationCards(const QList<MapStationModel> &stations, bool heatIndexOn);
// Where a station card lies from its point before it is moved, and its size.
QRectF stationCardBox(const MapMarker &card);
QList<MapMarker> windDirections(const QList<MapStationModel> &stations, const QColor &background,
                                const QColor &text);
QList<MapMarker> weatherValues(const QString &valueLayerKey, const QList<MapStationModel> &stations,
                               const QColor &background);
QList<MapMarker> barangayLabels(const QList<BarangayMapPolygon> &boundaries, const QString &normalizedSelection);
// With `values`, each label's heat index in the same order.
QList<MapMarker> heatIndexLabels(const QList<BarangayMapPolygon> &boundaries,
                                 const QList<MapStationModel> &stations, QList<double> *values = nullptr);

// The same marker drawn `by` pixels away from its point, with the same picture.
MapMarker shifted(const MapMarker &marker, const QPointF &by);
// Where a marker's lifted chip lies from its point, and its size.
QRectF liftedChipBox(const MapMarker &marker);

// Lifted content sits this far above its station.
constexpr qreal liftedBy = 36;

} // namespace MonitoringMapMarkers

} // namespace tovran
