/*
 * Turns station and barangay lists into map markers, each holding a map point, a box size, a
 * stable key, a content key and a closure that paints the box later. Entries that cannot be placed
 * or have nothing to show are skipped, so a result can be shorter than its input. The closures
 * hold their own values, because painting happens after the builder has returned. Two agreements
 * hold the code together: whatever varies in a picture must be part of its content key, and the
 * size computed at build time must match the geometry the paint helpers use.
 */
#include "features/monitoring_map/widgets/monitoring_map_markers.h"

#include "core/utils/decimal_text.h"
#include "features/monitoring_map/widgets/map_card_painting.h"
#include "features/monitoring_map/models/monitoring_map_layer_rules.h"
#include "features/monitoring_map/models/weather_layer_severity_level.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QFontMetricsF>
#include <cmath>
#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace tovran::MonitoringMapMarkers {

namespace {

// Markers with equal inputs paint equal pictures: the key lets a new list
// reuse them (a refresh mostly repeats the stations it had).
template <typename... Parts>
quint64 contentKey(const char *kind, const Parts &...parts) {
    // `kind` goes into the hash so that two marker families with the same values, such as the same
    // text and colour, still get different keys. A value that a paint closure starts to depend on
    // must be added to `parts`, or an outdated picture could be reused. A hash of 0 becomes 1, so
    // the result is never 0.
    const quint64 key = qHashMulti(0x5EED, QLatin1String(kind), parts...);
    return key == 0 ? 1 : key;
}

QColor alpha(QColor color, double fraction) {
    color.setAlphaF(float(fraction));
    return color;
}

// A box of `content` size whose centre lies `liftedBy` above the station: the
// marker box is centred on the station and tall enough to hold it.
QSizeF liftedBoxSize(const QSizeF &content) { return {content.width(), 2 * liftedBy + content.height()}; }
// Finds the content inside a box made by liftedBoxSize. For content 110 by 36 the box is 108 high
// with its centre at 54, so the content's top is 54 - 36 - 18 = 0: it fills the top 36 pixels, and
// the station's point stays at the box centre.
QRectF liftedContent(const QRectF &box, const QSizeF &content) {
    return {box.center().x() - content.width() / 2, box.center().y() - liftedBy - content.height() / 2,
            content.width(), content.height()};
}

// A chip of icon and text, fitted to its text and centred in `area`.
void paintChip(QPainter &painter, const QRectF &area, const QString &text, const QColor &accent,
               const QColor &background, const QColor &textColor, const std::function<void(QPainter &, const QRectF &)> &icon) {
    const QFont font = uiFont(10, QFont::ExtraBold);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text) + 1;
    // The sum is left padding, icon, gap, text and right padding, 34 pixels besides the text. A
    // text of 41 gives a chip of 75, and the text box below gets 75 - 34 = 41 back. A long text is
    // held to the area's width, which leaves it less room.
    const qreal width = std::min(area.width(), 8 + 14 + 4 + textWidth + 8);
    const qreal height = 24;
    const QRectF chip(area.center().x() - width / 2, area.center().y() - height / 2, width, height);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The outline is 1 wide and centred on the path, so the half pixel inset keeps it within the
    // chip.
    path.addRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, background);
    painter.setPen(QPen(alpha(accent, 0.45), 1));
    painter.drawPath(path);
    // The icon painter shares this painter with the text drawn next, so it must undo any transform
    // it makes.
    icon(painter, QRectF(chip.left() + 8, chip.center().y() - 7, 14, 14));
    MapCardPainting::paintLine(painter, QRectF(chip.left() + 26, chip.top(), chip.width() - 34, height), text, font,
                               textColor);
}

// Draws the text as a path, since an outline can be stroked for the glow and plain text cannot.
// The text is shortened to the box before it is measured for centring; measuring the full text
// would push a shortened one off centre.
void paintGlowText(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, const QColor &color) {
    QPainterPath path;
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    const qreal x = box.center().x() - metrics.horizontalAdvance(shown) / 2;
    // Gives the baseline, not the top. With an ascent of 10 and a descent of 3 it lies 3.5 below
    // the centre, so the line reaches 6.5 above and 6.5 below it.
    const qreal y = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    path.addText(QPointF(x, y), font, shown);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two white glows, wide and soft then tight, keep the text legible over any fill.
    painter.strokePath(path, QPen(QColor(255, 255, 255, 110), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.strokePath(path, QPen(QColor(255, 255, 255, 230), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The fill comes last because half of each stroke falls inside the letters and would otherwise
    // cover them.
    painter.fillPath(path, color);
}

// A name card's top lies this far below its station's point, clear of the dot.
constexpr qreal cardBelow = 7 + 6;
// Room around a card in its marker's box for its outline and its shadow.
constexpr qreal cardMargin = 2;

// Both the measuring and the painting of a card take their font from here, so the measured width
// fits the painted text.
QFont stationNameFont() { return uiFont(11, QFont::ExtraBold); }

// The 16 is 8 of padding on each side, and the 13 makes room for the divider between name and heat
// text. A name of 51 and a heat text of 31 give 16 + 51 + 44 = 111. Beyond 150 the card stops
// growing, and paintStationCard takes the shortage from the name.
QSizeF stationCardSize(const QString &name, const std::optional<QString> &heatText) {
    const QFontMetricsF metrics(stationNameFont());
    const qreal nameWidth = metrics.horizontalAdvance(name) + 1;
    const qreal heatWidth = heatText ? QFontMetricsF(stationNameFont()).horizontalAdvance(*heatText) + 1 + 13 : 0;
    return {std::min<qreal>(150, 16 + nameWidth + heatWidth), metrics.height() + 8};
}

void paintStationCard(QPainter &painter, const QRectF &card, const QColor &status, const QString &name,
                      const std::optional<QString> &heatText) {
    const QFont nameFont = stationNameFont();
    const QFont heatFont = stationNameFont();
    const qreal height = card.height();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, 4, 4);
    // drawPath strokes with the current pen, so the pen is cleared to give the shadow no outline.
    // The shadow goes first, one pixel lower, and the nearly opaque card then covers all but its
    // lower edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(15, 23, 42, 28));
    painter.drawPath(path.translated(0, 1));
    painter.fillPath(path, QColor(255, 255, 255, 245));
    // This path is not inset, so the outline reaches half a pixel outside the card; cardMargin
    // leaves room for that and for the shadow.
    painter.setPen(QPen(alpha(status, 0.35), 1));
    painter.drawPath(path);
    qreal nameRight = card.right() - 8;
    // The heat text is placed from the right edge at its full width, and the name gets what
    // remains. On a card 111 wide with a heat text of 31, the heat box starts at 72, the divider
    // is at 65.5 and the name may run from 8 to 59.5.
    if (heatText) {
        const qreal w = QFontMetricsF(heatFont).horizontalAdvance(*heatText) + 1;
        const QRectF heatBox(card.right() - 8 - w, card.top(), w, height);
        MapCardPainting::paintLine(painter, heatBox, *heatText, heatFont, QColor::fromRgba(0xFFC2410C));
        painter.setPen(QPen(QColor::fromRgba(0xFFE5E7EB), 1));
        const qreal x = heatBox.left() - 6.5;
        painter.drawLine(QPointF(x, card.top() + 4), QPointF(x, card.bottom() - 4));
        nameRight = x - 6;
    }
    MapCardPainting::paintLine(painter, QRectF(card.left() + 8, card.top(), nameRight - card.left() - 8, height), name,
                               nameFont, QColor::fromRgba(0xFF1F2937));
}

// Gives no value both when the layer is off and when the station has no reading. stationCards uses
// this one result for the size, the key and the picture, so the three cannot disagree.
std::optional<QString> stationHeatText(const MapStationModel &station, bool heatIndexOn) {
    if (!heatIndexOn) return std::nullopt;
    if (const auto value = heatReading(station)) return decimalText(*value, 1) + QStringLiteral("°C");
    return std::nullopt;
}

} // namespace

// The tap handler gets the station by its index in the full list, not by its place among the
// markers, because unplaced stations shift the two apart.
QList<MapMarker> stations(const QList<MapStationModel> &list, std::function<void(const MapStationModel &)> onTap) {
    QList<MapMarker> markers;
    markers.reserve(list.size());
    for (qsizetype index = 0; index < list.size(); ++index) {
        const MapStationModel &station = list[index];
        if (!isPlaced(station)) continue;
        const QColor status = stationMarkerStatusColor(station.status);
        MapMarker marker;
        marker.point = {station.latitude, station.longitude};
        marker.size = QSizeF(44, 44);
        marker.interactive = true;
        marker.key = station.stationId;
        // The list is shared, not copied: a large network's markers are built
        // and dropped on every refresh.
        marker.onTap = [onTap, list, index] {
            // Calling an empty std::function throws, so a caller that passes no handler gets a tap
            // that does nothing.
            if (onTap) onTap(list[index]);
        };
        // A dot's look is its status alone: a whole network of dots shares a
        // handful of pictures.
        marker.contentKey = contentKey("station", status.rgba());
        marker.paint = [status](QPainter &painter, const QRectF &box) {
            painter.setRenderHint(QPainter::Antialiasing);
            const QPointF c = box.center();
            painter.setPen(Qt::NoPen);
            // The halo is painted before the dot, which covers its middle. The dot's white pen is
            // centred on radius 6 and 2 wide, so the dot ends at radius 7, inside the halo's 10.
            painter.setBrush(alpha(status, 0.18));
            painter.drawEllipse(c, 10, 10);
            painter.setBrush(status);
            painter.setPen(QPen(Qt::white, 2));
            painter.drawEllipse(c, 6, 6);
        };
        markers.append(std::move(marker));
    }
    return markers;
}

QList<MapMarker> stationCards(const QList<MapStationModel> &list, bool heatIndexOn) {
    QList<MapMarker> markers;
    markers.reserve(list.size());
    for (const MapStationModel &station : list) {
        if (!isPlaced(station)) continue;
        const QColor status = stationMarkerStatusColor(station.status);
        const std::optional<QString> heatText = stationHeatText(station, heatIndexOn);
        const QString name = station.stationName;
        MapMarker marker;
        marker.point = {station.latitude, station.longitude};
        // The box is the card below the station with room for its outline
        // and shadow: nothing else to paint, crop or blend.
        const QSizeF card = stationCardSize(name, heatText);
        // paintStationCard gets the box with this margin taken off again, so both places must use
        // the same amount. A card of 111 by 24 gets a box of 115 by 28, whose centre is moved down
        // by 13 + 12 = 25; the card then covers 13 to 37 below the point.
        marker.size = card.grownBy(QMarginsF(cardMargin, cardMargin, cardMargin, cardMargin));
        marker.offset = QPointF(0, cardBelow + card.height() / 2);
        marker.key = station.stationId;
        marker.contentKey = contentKey("stationCard", name, status.rgba(), heatText.value_or(QString()));
        // The closure copies the few values it needs. A reference to `station` would dangle once
        // the caller's list is gone.
        marker.paint = [status, name, heatText](QPainter &painter, const QRectF &box) {
            paintStationCard(painter, box.adjusted(cardMargin, cardMargin, -cardMargin, -cardMargin), status, name,
                             heatText);
        };
        markers.append(std::move(marker));
    }
    return markers;
}

// Undoes the margin that stationCards added and gives the card relative to its point. Only the
// size is read, not the offset, so a marker that has been through `shifted` still reports its
// unmoved place.
QRectF stationCardBox(const MapMarker &card) {
    const QSizeF size = card.size.shrunkBy(QMarginsF(cardMargin, cardMargin, cardMargin, cardMargin));
    return {-size.width() / 2, cardBelow, size.width(), size.height()};
}

QList<MapMarker> windDirections(const QList<MapStationModel> &list, const QColor &background, const QColor &text) {
    QList<MapMarker> markers;
    const QSizeF content(110, 36);
    for (const auto &station : list) {
        if (!isPlaced(station) || !station.windDirection) continue;
        const double bearing = WindDirectionUtils::normalize(*station.windDirection);
        QString label = WindDirectionUtils::toCompass(*station.windDirection);
        // A station without a wind speed still gets a chip, showing the direction alone.
        if (station.windSpeed) label += QStringLiteral("  ") + decimalText(*station.windSpeed, 0) + QStringLiteral(" kph");
        const QColor accent = WindSpeedSeverityHelper::color(station.windSpeed);
        MapMarker marker;
        marker.point = {station.latitude, station.longitude};
        marker.size = liftedBoxSize(content);
        marker.key = station.stationId;
        QColor fill = background;
        // This replaces any alpha the caller's colour had. The key below is made from `fill`, the
        // colour really painted.
        fill.setAlphaF(0.96f);
        // The bearing is in the key beside the label because two bearings can share one compass
        // name yet turn the arrow differently.
        marker.contentKey = contentKey("wind", label, accent.rgba(), bearing, fill.rgba(), text.rgba());
        marker.paint = [=](QPainter &painter, const QRectF &box) {
            paintChip(painter, liftedContent(box, content), label, accent, fill, text,
                      [bearing, accent](QPainter &p, const QRectF &iconBox) {
                          p.save();
                          // Rotation is about the painter's origin, so the origin is moved to the
                          // icon's centre and back. Without the restore below, the chip's text
                          // would be drawn turned as well.
                          p.translate(iconBox.center());
                          p.rotate(bearing);
                          p.translate(-iconBox.center());
                          MaterialIcon::paint(&p, iconBox, QStringLiteral("navigation"), accent);
                          p.restore();
                      });
        };
        markers.append(std::move(marker));
    }
    return markers;
}

QList<MapMarker> weatherValues(const QString &key, const QList<MapStationModel> &list, const QColor &background) {
    QList<MapMarker> markers;
    const QSizeF content(120, 34);
    QColor fill = background;
    fill.setAlphaF(0.96f);
    for (const auto &station : list) {
        if (!isPlaced(station)) continue;
        const auto data = weatherMarkerData(key, station);
        // A station with no value for this layer gets no marker, not an empty chip.
        if (!data) continue;
        MapMarker marker;
        marker.point = {station.latitude, station.longitude};
        marker.size = liftedBoxSize(content);
        marker.key = station.stationId;
        const WeatherMarkerData shown = *data;
        marker.contentKey = contentKey("value", shown.text(), shown.icon, shown.color.rgba(), fill.rgba());
        marker.paint = [=](QPainter &painter, const QRectF &box) {
            paintChip(painter, liftedContent(box, content), shown.text(), shown.color, fill, shown.color,
                      [shown](QPainter &p, const QRectF &iconBox) {
                          MaterialIcon::paint(&p, iconBox, shown.icon, shown.color);
                      });
        };
        markers.append(std::move(marker));
    }
    return markers;
}

// `normalizedSelection` must already be in the form that normalizeName gives, since only the
// barangay's own name is normalized here. An empty selection highlights nothing, and polygons
// whose names normalize alike are highlighted together.
QList<MapMarker> barangayLabels(const QList<BarangayMapPolygon> &boundaries, const QString &normalizedSelection) {
    QList<MapMarker> markers;
    for (const auto &barangay : boundaries) {
        const auto center = barangay.center();
        if (!center) continue;
        const bool selected =
            !normalizedSelection.isEmpty() && BarangayGeoJsonService::normalizeName(barangay.name) == normalizedSelection;
        MapMarker marker;
        marker.point = *center;
        marker.size = selected ? QSizeF(112, 28) : QSizeF(82, 22);
        marker.key = barangay.name;
        const QString name = barangay.name;
        // `selected` is part of the key because it changes the fill, the outline, the font and the
        // text colour.
        marker.contentKey = contentKey("barangay", name, selected);
        marker.paint = [selected, name](QPainter &painter, const QRectF &box) {
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            painter.fillPath(path, QColor(255, 255, 255, selected ? 224 : 148));
            if (selected) {
                painter.setPen(QPen(QColor::fromRgba(0xFF2563EB), 1));
                painter.drawPath(path);
            }
            const QFont font = selected ? uiFont(11, QFont::Black) : uiFont(10, QFont::DemiBold);
            const QColor color = QColor::fromRgba(selected ? 0xFF1D4ED8 : 0xFF334155);
            const QRectF textBox = box.adjusted(4, 0, -4, 0);
            // A soft white shadow under the name.
            MapCardPainting::paintLine(painter, textBox.translated(0, 1), name, font, QColor(255, 255, 255, 200),
                                       Qt::AlignCenter);
            MapCardPainting::paintLine(painter, textBox, name, font, color, Qt::AlignCenter);
        };
        markers.append(std::move(marker));
    }
    return markers;
}

// Labels each barangay with the reading of the station nearest its centre. If that station has no
// reading the barangay stays unlabelled; the next nearest is not tried.
QList<MapMarker> heatIndexLabels(const QList<BarangayMapPolygon> &boundaries, const QList<MapStationModel> &list,
                                 QList<double> *values) {
    QList<MapMarker> markers;
    for (const auto &barangay : boundaries) {
        const auto center = barangay.center();
        if (!center) continue;
        const qsizetype nearest = findNearestStation(list, *center);
        // A negative index means no station was found, and it must be caught before it is used on
        // the list.
        if (nearest < 0) continue;
        const auto value = heatReading(list[nearest]);
        // A station right at the centre keeps its own marker readable.
        if (!value || hasNearbyStationMarker(list, *center)) continue;
        MapMarker marker;
        marker.point = *center;
        marker.size = QSizeF(56, 20);
        marker.key = barangay.name;
        const QString text = decimalText(*value, 1) + QStringLiteral("°C");
        const QColor color = HeatIndexSeverityHelper::mapBorderColor(value);
        marker.contentKey = contentKey("heat", text, color.rgba());
        marker.paint = [text, color](QPainter &painter, const QRectF &box) {
            paintGlowText(painter, box, text, uiFont(10, QFont::ExtraBold), color);
        };
        markers.append(std::move(marker));
        // Appended only once the label is certain, so the values stay in step with the markers.
        // The list is not cleared first, so a caller should pass an empty one for indexes to
        // match.
        if (values) values->append(*value);
    }
    return markers;
}

// Adds to the offset already there, so two shifts of 10 to the right move the marker by 20. The
// content key is kept, as the picture does not change.
MapMarker shifted(const MapMarker &marker, const QPointF &by) {
    MapMarker moved = marker;
    moved.offset += by;
    return moved;
}

QRectF liftedChipBox(const MapMarker &marker) {
    // The chip is at most the content's width and 24 high, `liftedBy` above the point.
    const qreal width = marker.size.width();
    // Follows from paintChip's height of 24 centred on the lifted content: 36 above the point
    // gives a span from 48 to 24 above it. The width is an upper limit, as a short text makes a
    // narrower chip.
    return {-width / 2, -liftedBy - 12, width, 24};
}

} // namespace tovran::MonitoringMapMarkers
