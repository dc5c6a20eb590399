/*
 * Turns the live stations that pass the tile's filters into markers on a map that is made with the
 * first non-empty list and kept from then on. rebuild() runs at construction, on a changed item
 * and on each notice from the data source; it chooses the frame's state and, if there are stations
 * to show, passes their markers to showStations(). From there applyMarkers() sets the dots and
 * placeCards() the cards beside them, which are placed again after a zoom, a pan or a resize.
 * cardOffsets_ refers to stations by their index in shown_, so a new list must be followed by a
 * new placement.
 */
#include "features/operations_center/widgets/operations_center_live_monitoring_map_widget.h"

#include "core/map/map_label_placement.h"
#include "core/map/marker_layer.h"
#include "core/map/raster_tile_layer.h"
#include "features/operations_center/controllers/operations_center_data_sources.h"
#include "features/operations_center/widgets/operations_center_alerts_tile_rules.h"
#include "features/operations_center/widgets/operations_center_map_tile_rules.h"
#include "shared/map/map_view.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/ui_font.h"

#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace tovran {

namespace {

// What one station shows, already resolved to texts and a colour. The comparison covers each
// field, so a change in the tooltip alone also counts as a new marker.
struct StationMarker {
    QString stationId;
    LatLng position;
    QString metric;
    QString tooltip;
    QColor status;

    bool operator==(const StationMarker &) const = default;
};

// The theme colours of a card, copied into each card's paint function so that painting needs no
// access to the widget.
struct MarkerColors {
    QColor card;
    QColor border;
    QColor text;
    QColor muted;
};

// Paints one card into `box`, which has the size of markerSize. The 1.5 px inset leaves room for
// the border and for the shadow, which is the same shape moved down by 1 px.
void paintMarker(QPainter &p, const QRectF &box, const StationMarker &marker, const MarkerColors &colors) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = box.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(card.translated(0, 1), 6, 6);
    p.setPen(QPen(colors.border, 1));
    p.setBrush(colors.card);
    p.drawRoundedRect(card, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(marker.status);
    p.drawEllipse(QRectF(card.left() + 9, card.top() + 11, 9, 9));
    const qreal left = card.left() + 24;
    // In a box 124 px wide the card is 121 px wide, from 1.5 to 122.5. The ID starts at 25.5,
    // right of the status dot, and has 122.5 - 8 - 25.5 = 89 px before it is elided.
    const qreal room = card.right() - 8 - left;
    const QFont idFont = uiFont(12, QFont::Bold);
    const QFont metricFont = uiFont(12);
    p.setFont(idFont);
    p.setPen(colors.text);
    p.drawText(QRectF(left, card.top() + 5, room, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(idFont).elidedText(marker.stationId, Qt::ElideRight, room));
    p.setFont(metricFont);
    p.setPen(colors.muted);
    // The metric starts below the status dot instead of below the ID, which gives it 121 - 17 =
    // 104 px.
    p.drawText(QRectF(card.left() + 9, card.top() + 25, card.right() - 8 - card.left() - 9, 18),
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(metricFont).elidedText(marker.metric, Qt::ElideRight, card.width() - 17));
}

} // namespace

// The map, made on the first station list and kept; markers are replaced only
// when what they show changes.
class OperationsCenterStationMapContent : public QWidget {
public:
    explicit OperationsCenterStationMapContent(QWidget *parent) : QWidget(parent) {}

    MapView *map() const { return map_; }
    MarkerLayer *markers() const { return markerLayer_; }
    const QList<StationMarker> &shown() const { return shown_; }
    // Worked out from the present camera at each call, since only the offsets from the dots are
    // stored. The order is that of the hash, not that of the stations, and the list is empty
    // before the map is made.
    QList<QRectF> cardRects() const {
        QList<QRectF> rects;
        if (!map_) return rects;
        const QSizeF size = OperationsCenterLiveMonitoringMapWidget::markerSize;
        const MapViewport viewport = map_->viewport();
        for (auto it = cardOffsets_.cbegin(); it != cardOffsets_.cend(); ++it) {
            const QPointF centre = viewport.toScreen(shown_[it.key()].position) + it.value();
            rects << QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
        }
        return rects;
    }

    // Makes the map on the first call. `center` and `zoom` count for that call alone; later ones
    // leave the camera where the operator put it.
    void showStations(const QList<StationMarker> &markers, const LatLng &center, double zoom) {
        if (!map_) {
            map_ = new MapView(this);
            map_->setRotationEnabled(false);
            // Reached with Tab only: a click on the map focuses the tile, whose
            // arrow keys move it on the canvas.
            map_->setFocusPolicy(Qt::TabFocus);
            map_->setGeometry(rect());
            map_->addLayer(new RasterTileLayer);
            // Dots and cards have a layer each, so placing the cards again after a pan or zoom
            // leaves the dots as they are.
            dotLayer_ = new MarkerLayer;
            map_->addLayer(dotLayer_);
            markerLayer_ = new MarkerLayer;
            map_->addLayer(markerLayer_);
            // Cards that fit apart at one zoom meet at a lower one; after a
            // pan, cards that the tile's edge would cut find another side.
            settle_.setSingleShot(true);
            settle_.setInterval(cardSettleMs);
            connect(&settle_, &QTimer::timeout, this, [this] { placeCards(); });
            // The zoom is compared with that of the last placement, not of the last event, so many
            // small steps add up until they pass 0.01. Going from 10.000 to 10.005 takes the pan's
            // path: it restarts the timer, and the cards are placed once the camera has rested for
            // 120 ms.
            connect(map_, &MapView::cameraChanged, this, [this](const MapCamera &camera) {
                if (std::abs(camera.zoom - placedZoom_) > 0.01) placeCards();
                else settle_.start();
            });
            auto *attribution = new QLabel(QStringLiteral("© OpenStreetMap contributors"), map_);
            attribution->setTextFormat(Qt::PlainText);
            // A drag or wheel turn that starts on this label reaches the map below it.
            attribution->setAttribute(Qt::WA_TransparentForMouseEvents);
            attribution->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,235); color: #334155;"
                                                      " font-size: 10px; padding: 1px 5px; border-radius: 3px; }"));
            map_->addOverlay(attribution, Qt::AlignRight | Qt::AlignBottom, QMargins(0, 0, 6, 6));
            // Dots and cards are painted, not widgets, so their tooltips are answered in
            // eventFilter().
            map_->installEventFilter(this);
            // Both marker layers must exist by now, because a camera change can already call
            // placeCards(), which writes to one of them. shown_ is still empty on this first pass,
            // so no card comes of it.
            map_->setCamera(MapCamera{center, zoom, 0});
            map_->show();
            applyMask();
        }
        // A refresh that brings the same markers ends here, and the cards keep their places.
        if (markers == shown_) return;
        shown_ = markers;
        applyMarkers();
    }

protected:
    // applyMarkers() needs the layers, which come with the map, so changes before that are passed
    // over. It also compares the theme's key, so a palette event that leaves the theme as it was
    // builds nothing new.
    void changeEvent(QEvent *event) override {
        // The cards follow the theme of the window the tile sits in.
        if (map_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) applyMarkers();
        QWidget::changeEvent(event);
    }

    // A new size changes which cards fit whole: some must move to another side of their dot and
    // others may find room again. The mask follows the widget's rectangle and has to be cut anew
    // as well.
    void resizeEvent(QResizeEvent *) override {
        if (!map_) return;
        map_->setGeometry(rect());
        applyMask();
        placeCards();
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == map_ && event->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            const MapViewport viewport = map_->viewport();
            const QSizeF size = OperationsCenterLiveMonitoringMapWidget::markerSize;
            // The top-most card or dot under the pointer: the last drawn.
            for (qsizetype i = shown_.size() - 1; i >= 0; --i) {
                const QPointF dot = viewport.toScreen(shown_[i].position);
                QRectF box(dot - QPointF(dotSize / 2, dotSize / 2), QSizeF(dotSize, dotSize));
                // A dot and its card answer as one rectangle around both. This takes in the 3 px
                // gap between them, so the tooltip does not vanish on the way from one to the
                // other.
                if (const auto card = cardOffsets_.constFind(i); card != cardOffsets_.cend())
                    box = box.united(QRectF(dot + *card - QPointF(size.width() / 2, size.height() / 2), size));
                if (box.contains(help->pos())) {
                    showPlainToolTip(help->globalPos(), shown_[i].tooltip, map_);
                    return true;
                }
            }
            // Over bare map the tooltip of the last marker is taken away, and the event still
            // counts as handled.
            QToolTip::hideText();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Builds the dots anew and then the cards, unless both the list and the theme are those of the
    // last run. It serves new stations and theme changes alike, hence the two conditions.
    void applyMarkers() {
        const AppUiTheme theme = AppUiTheme::of(this);
        if (theme.key() == themeKey_ && paintedShown_ == shown_) return;
        themeKey_ = theme.key();
        paintedShown_ = shown_;
        QList<MapMarker> dots;
        dots.reserve(shown_.size());
        for (const StationMarker &marker : shown_) {
            MapMarker dot;
            dot.point = marker.position;
            dot.size = QSizeF(dotSize, dotSize);
            dot.key = marker.stationId;
            // Colours are captured by value, because the layer calls this at later paints, when
            // `marker` and `theme` no longer exist. The 1 px inset keeps the 2 px ring inside the
            // 12 px box.
            dot.paint = [status = marker.status, ring = theme.panel](QPainter &p, const QRectF &box) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(ring, 2));
                p.setBrush(status);
                p.drawEllipse(box.adjusted(1, 1, -1, -1));
            };
            dots << dot;
        }
        dotLayer_->setMarkers(std::move(dots));
        // Set before placeCards(), which copies these colours into the cards' paint functions.
        cardColors_ = {theme.panel, theme.borderStrong, theme.text, theme.textMuted};
        placeCards();
    }

    // Every station keeps its dot; its card goes beside the dot where it
    // covers no other card or dot and shows whole inside the tile, and is
    // left out where it fits nowhere.
    void placeCards() {
        // This placement already uses the newest camera, so one still waiting on the timer would
        // merely repeat it.
        settle_.stop();
        const double zoom = map_->camera().zoom;
        placedZoom_ = zoom;
        const QSizeF size = OperationsCenterLiveMonitoringMapWidget::markerSize;
        // Distances from the centre of a dot to the centre of its card, with a 3 px gap: 62 + 6 +
        // 3 = 71 px sideways and 26 + 6 + 3 = 35 px up or down.
        const qreal across = size.width() / 2 + dotSize / 2 + 3;
        const qreal down = size.height() / 2 + dotSize / 2 + 3;
        // Placement works in world pixels at the present zoom, the space the stations are
        // projected into below. As the map's rotation is switched off, an offset found here can be
        // added to a screen position unchanged, as cardRects() and the tooltips do.
        const QRectF view = map_->viewport().visibleWorldRect().adjusted(cardInset, cardInset, -cardInset, -cardInset);
        QList<QRectF> dots;
        QList<MapLabelCandidate> candidates;
        for (qsizetype i = 0; i < shown_.size(); ++i) {
            const QPointF at = WebMercator::project(shown_[i].position, zoom);
            // Each station's dot is an obstacle for the cards, also where the station itself gets
            // no card.
            dots << QRectF(at - QPointF(dotSize / 2, dotSize / 2), QSizeF(dotSize, dotSize));
            QList<QPointF> spots;
            // The spots are above, below, right and left, and those that would cross the inset
            // edge are dropped. For a dot 20 px below the top of the view the upper card would
            // span -41 to 11 and is out, while the lower one spans 29 to 81 and stays if the tile
            // is high enough.
            for (const QPointF spot : {QPointF(0, -down), QPointF(0, down), QPointF(across, 0), QPointF(-across, 0)}) {
                if (view.contains(QRectF(at + spot - QPointF(size.width() / 2, size.height() / 2), size))) spots << spot;
            }
            // No spot at all would mean the placement's own defaults.
            if (!spots.isEmpty()) candidates.append({QString::number(i), at, size, 0, spots});
        }
        cardOffsets_.clear();
        QList<MapMarker> cards;
        for (const MapLabelPlacement &spot : placeMapLabels(candidates, dots)) {
            // The key is the index written as text when the candidate was made, so it leads back
            // to the station even if some candidates got no place.
            const qsizetype i = spot.key.toLongLong();
            cardOffsets_.insert(i, spot.offset);
            const QPointF by = spot.offset;
            MapMarker card;
            card.point = shown_[i].position;
            // Centred on the station and as large as the card's reach from it.
            card.size = QSizeF(size.width() + 2 * std::abs(by.x()), size.height() + 2 * std::abs(by.y()));
            card.key = shown_[i].stationId;
            // For a card above its dot `by` is (0, -35): the marker is 124 by 52 + 70 = 122 px
            // around the station, and the card fills its top 52 px. The captures are copies, as
            // the layer paints long after this loop has ended.
            card.paint = [marker = shown_[i], colors = cardColors_, size, by](QPainter &p, const QRectF &box) {
                const QPointF centre = box.center() + by;
                paintMarker(p, QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), marker, colors);
            };
            cards << card;
        }
        markerLayer_->setMarkers(std::move(cards));
    }

    // The card's lower corners are round: the map must not paint past them.
    void applyMask() {
        // The rectangle begins 8 px above the widget, so its upper corners, with a radius of 5,
        // lie outside and only the lower two are cut. The mask does not follow the widget's size
        // by itself.
        QPainterPath shape;
        const QRectF box(rect());
        shape.addRoundedRect(box.adjusted(0, -8, 0, 0), 5, 5);
        map_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

    static constexpr qreal dotSize = 12;
    // A card keeps this far from the tile's edges.
    static constexpr qreal cardInset = 4;
    // How long a pan must rest before the cards are placed again: not on
    // every frame of a drag.
    static constexpr int cardSettleMs = 120;

    // The map and both layers are null until the first showStations() and are set together, so a
    // check of map_ covers all three.
    MapView *map_ = nullptr;
    MarkerLayer *dotLayer_ = nullptr;
    MarkerLayer *markerLayer_ = nullptr;
    QList<StationMarker> shown_;
    // Where each shown card sits from its station's dot, by index in `shown_`.
    QHash<qsizetype, QPointF> cardOffsets_;
    MarkerColors cardColors_;
    // The start value lies away from any zoom of 0 or more, so the first camera change places the
    // cards at once.
    double placedZoom_ = -1;
    QTimer settle_;
    // What the marker layer was last given, and in which theme.
    QList<StationMarker> paintedShown_;
    QString themeKey_;
};

OperationsCenterLiveMonitoringMapWidget::OperationsCenterLiveMonitoringMapWidget(OperationsCenterLayoutItem item,
                                                                                 OperationsCenterLiveDataSource *liveData,
                                                                                 QWidget *parent)
    : OperationsCenterWidgetFrame(parent), item_(std::move(item)), liveData_(liveData),
      content_(new OperationsCenterStationMapContent(this)) {
    setContent(content_);
    // The source's notice, not this request, brings the new data to the tile through rebuild().
    connect(this, &OperationsCenterWidgetFrame::retryRequested, this, [this] {
        if (liveData_) liveData_->requestRefresh();
    });
    if (liveData_) subscription_ = liveData_->subscribe(this, [this] { rebuild(); });
    rebuild();
}

// Changed filters are applied on the same map, so the camera stays put even if other stations now
// match.
void OperationsCenterLiveMonitoringMapWidget::setItem(const OperationsCenterLayoutItem &item) {
    if (item == item_) return;
    item_ = item;
    rebuild();
}

MapView *OperationsCenterLiveMonitoringMapWidget::mapView() const { return content_->map(); }

MarkerLayer *OperationsCenterLiveMonitoringMapWidget::markerLayer() const { return content_->markers(); }

QList<QRectF> OperationsCenterLiveMonitoringMapWidget::cardRects() const { return content_->cardRects(); }

QStringList OperationsCenterLiveMonitoringMapWidget::markerTexts() const {
    QStringList texts;
    for (const auto &marker : content_->shown()) texts << marker.stationId + QLatin1Char(' ') + marker.metric;
    return texts;
}

void OperationsCenterLiveMonitoringMapWidget::rebuild() {
    const QString title = QStringLiteral("Live Monitoring Map");
    // Before the first load there are no stations to judge, so an empty list must not be reported
    // as a filter without matches. Without a source there is no error to pass on either.
    if (!liveData_ || !liveData_->hasLoaded()) {
        setDescription(operationsCenterFirstLoadFrame(
            title, liveData_ ? liveData_->error() : std::nullopt, QStringLiteral("Loading live station positions"),
            QStringLiteral("Loading live operational station data."), QStringLiteral("Live station map unavailable")));
        return;
    }
    OperationsCenterWidgetFrameDescription frame;
    frame.title = title;
    const Json &options = item_.config().options();
    const auto stationId = configuredOperationsCenterMapStationId(item_);
    const auto barangayId = configuredOperationsCenterAlertBarangayId(options);
    const auto layer = configuredOperationsCenterMapLayer(options);
    const auto filtered = filterOperationsCenterMapStations(barangayId, stationId, liveData_->stations());
    QList<OperationsCenterLiveStation> mappable;
    for (const auto &station : filtered)
        if (operationsCenterMapStationHasCoordinates(station)) mappable << station;
    // The subtitle is given the filtered list, including stations without coordinates, which get
    // no marker.
    frame.subtitle = operationsCenterMapSubtitle(barangayId, layer, stationId, filtered);
    frame.notice = operationsCenterNotCurrentNotice(QStringLiteral("station"), liveData_->dataAge());
    // showStations() is not called with an empty list: a map already made keeps its camera and its
    // last markers until stations match again.
    if (mappable.isEmpty()) {
        frame.state = OperationsCenterWidgetState::empty;
        frame.message = stationId ? QStringLiteral("The configured station is not currently mappable. "
                                                   "Its saved configuration remains valid.")
                                  : QStringLiteral("No live stations match the configured map filters.");
        setDescription(frame);
        return;
    }
    frame.state = OperationsCenterWidgetState::ready;
    QList<StationMarker> markers;
    markers.reserve(mappable.size());
    for (const auto &station : mappable) {
        // Latitude and longitude are optional; dereferencing them relies on the coordinate check
        // that filled `mappable`.
        markers << StationMarker{station.stationId, LatLng{*station.latitude, *station.longitude},
                                 operationsCenterMapMetricText(station, layer),
                                 operationsCenterMapTooltipText(station, layer),
                                 operationsCenterMapStatusColor(station.status)};
    }
    // The centre exists because `mappable` is not empty here. The content is filled before the
    // frame turns ready.
    content_->showStations(markers, *operationsCenterMapCenter(mappable), operationsCenterMapInitialZoom(mappable.size()));
    setDescription(frame);
}

} // namespace tovran
