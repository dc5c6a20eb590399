// Measures the live monitoring map: frame times while panning over every
// weather layer at 1920x1080 with 200 stations, the time from a layer switch to
// the next painted frame, where a frame's time goes layer by layer, and
// reading a 10,000-station map reply.
// Also draws dense real-world tiles (Mapbox Streets schema, with a small style
// of our own for it) as a tile worker does.
// The page's opening is measured in a window that has shown text and icons
// and, in processes of their own, in a fresh process.
// Usage: monitoring_map_bench [stations] [frames] [mvt fixtures folder] [page|refresh|still] [cold]
//   page cold with 0 frames only opens the page in this fresh process
#include "core/platform/freed_memory.h"
#include "core/config/map_config.h"
#include "shared/map/map_view.h"
#include "core/map/marker_layer.h"
#include "core/map/polygon_layer.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"
#include "core/map/vector/vector_tile_layer.h"
#include "core/map/vector/vector_tile_renderer.h"
#include "features/monitoring_map/widgets/monitoring_map_live_card.h"
#include "shared/map/open_free_map_basemap_layer.h"
#include "core/services/map_station_model.h"
#include "features/monitoring_map/models/weather_layer_option_model.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/window_surface_warmer.h"

#include "map/map_routes.h"
#include "bench_scratch_folders.h"
#include "monitoring_map_refresh_bench.h"

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHttpServer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

using namespace tovran;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
}

Json stationJson(int index, std::mt19937 &random) {
    std::uniform_real_distribution<double> lat(14.12, 14.28), lon(121.05, 121.24), unit(0, 1);
    const char *statuses[] = {"online", "online", "online", "warning", "offline"};
    return Json{{"id", index + 1},
                {"station_id", "IBENCH" + std::to_string(index)},
                {"station_name", "Bench Station " + std::to_string(index)},
                {"neighborhood", "Barangay " + std::to_string(index % 30)},
                {"latitude", lat(random)},
                {"longitude", lon(random)},
                {"status", statuses[index % 5]},
                {"minutes_since_last_reading", index % 90},
                {"last_obs_time_utc", "2026-03-11T08:40:00Z"},
                {"latest_reading",
                 {{"obs_time_utc", "2026-03-11T08:40:00Z"},
                  {"precip_rate", unit(random) * 40},
                  {"precip_total", unit(random) * 80},
                  {"temp", 24 + unit(random) * 12},
                  {"heat_index", 26 + unit(random) * 24},
                  {"dew_point", 18 + unit(random) * 8},
                  {"humidity", 50 + unit(random) * 45},
                  {"wind_speed", unit(random) * 70},
                  {"wind_gust", unit(random) * 100},
                  {"wind_direction", unit(random) * 360},
                  {"pressure", 998 + unit(random) * 30},
                  {"uv", unit(random) * 12},
                  {"qc_status", index % 3 - 1}}}};
}

QList<MapStationModel> readStations(const std::string &text) {
    const Json body = Json::parse(text);
    QList<MapStationModel> stations;
    for (const auto &element : body["data"]) stations.append(MapStationModel::fromJson(element));
    return stations;
}

// Whether a marker layer still makes a handed-over list ready (layers that
// show every list at once never do).
template <typename Layer> bool stillPreparing(const Layer *layer) {
    if constexpr (requires { layer->isPreparingList(); }) return layer->isPreparingList();
    else return false;
}

bool markersPreparing(MonitoringMapLiveCard &card) {
    for (const MarkerLayer *layer : {card.stationLayer(), card.stationCardLayer(), card.windArrowLayer(),
                                     card.valueMarkerLayer(), card.heatLabelLayer(), card.barangayLabelLayer()})
        if (stillPreparing(layer)) return true;
    return card.isPlacingLabels();
}

void waitForBasemap(MonitoringMapLiveCard &card, QImage &frame) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 60000) {
        card.mapView()->render(&frame);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        OpenFreeMapBasemapLayer *basemap = card.basemapLayer();
        if (basemap->state() == OpenFreeMapBasemapLayer::State::failed) return;
        VectorTileLayer *tiles = basemap->tileLayer();
        if (tiles && tiles->isIdle() && tiles->lastPaintComplete() && !card.isLoadingBoundaries() &&
            !card.isBuildingLayers() && !markersPreparing(card))
            return;
    }
}

// A plain style for the Mapbox Streets schema: land use, water, buildings,
// roads by class and the road, place and point labels.
std::shared_ptr<VectorStyle> streetsStyle() {
    const Json style = Json::parse(R"JSON({
      "version": 8,
      "sources": {"streets": {"type": "vector", "tiles": ["http://127.0.0.1/{z}/{x}/{y}.mvt"], "maxzoom": 16}},
      "layers": [
        {"id": "background", "type": "background", "paint": {"background-color": "#f4f1ea"}},
        {"id": "landuse", "type": "fill", "source": "streets", "source-layer": "landuse",
         "paint": {"fill-color": "#d8e8c8", "fill-opacity": 0.7}},
        {"id": "water", "type": "fill", "source": "streets", "source-layer": "water", "paint": {"fill-color": "#a8c8e8"}},
        {"id": "building", "type": "fill", "source": "streets", "source-layer": "building",
         "paint": {"fill-color": "#dcd6cc", "fill-outline-color": "#c8c0b4"}},
        {"id": "road-minor", "type": "line", "source": "streets", "source-layer": "road",
         "filter": ["!in", "class", "motorway", "trunk", "primary"],
         "paint": {"line-color": "#ffffff", "line-width": 2}},
        {"id": "road-major", "type": "line", "source": "streets", "source-layer": "road",
         "filter": ["in", "class", "motorway", "trunk", "primary"],
         "paint": {"line-color": "#f6c87a", "line-width": 4}},
        {"id": "road-label", "type": "symbol", "source": "streets", "source-layer": "road_label",
         "layout": {"text-field": "{name}", "symbol-placement": "line", "text-size": 11},
         "paint": {"text-color": "#555555", "text-halo-color": "#ffffff", "text-halo-width": 1.5}},
        {"id": "poi-label", "type": "symbol", "source": "streets", "source-layer": "poi_label",
         "layout": {"text-field": "{name}", "text-size": 10},
         "paint": {"text-color": "#666666", "text-halo-color": "#ffffff", "text-halo-width": 1}},
        {"id": "place-label", "type": "symbol", "source": "streets", "source-layer": "place_label",
         "layout": {"text-field": "{name}", "text-size": 13},
         "paint": {"text-color": "#333333", "text-halo-color": "#ffffff", "text-halo-width": 2}}
      ]})JSON");
    return VectorStyle::fromJson(style);
}

void benchDenseTiles(const QString &fixtures) {
    const auto style = streetsStyle();
    for (const char *city : {"sanfrancisco", "bangkok"}) {
        const QDir folder(fixtures + QStringLiteral("/real-world/") + QString::fromLatin1(city));
        if (!folder.exists()) {
            std::printf("No real-world tiles in %s; skipped.\n", qPrintable(folder.path()));
            continue;
        }
        QString densest;
        qint64 densestBytes = 0;
        for (const QFileInfo &info : folder.entryInfoList(QDir::Files))
            if (info.size() > densestBytes) {
                densest = info.filePath();
                densestBytes = info.size();
            }
        QFile file(densest);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        const QStringList parts = QFileInfo(densest).completeBaseName().split(QLatin1Char('-'));
        const TileId id{parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt()};
        const auto tile = std::make_shared<MvtTile>(decodeMvt(bytes));
        std::size_t features = 0;
        for (const auto &layer : tile->layers) features += layer.features.size();
        std::vector<double> decodeTimes, drawTimes;
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer timer;
            timer.start();
            const MvtTile again = decodeMvt(bytes);
            decodeTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
            TileRenderRequest request;
            request.style = style;
            request.tile = id;
            request.vectors.insert(QStringLiteral("streets"), {tile, id});
            timer.restart();
            const RenderedTile rendered = renderVectorTile(request);
            drawTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("dense tile %s %s (%zu features, %lld bytes): decode %.2f ms, draw %.2f ms (medians)\n", city,
                    qPrintable(QFileInfo(densest).fileName()), features, qlonglong(bytes.size()), median(decodeTimes),
                    median(drawTimes));
    }
}

// Where a frame's time goes, layer by layer, as the view paints them: its own
// background, then each visible layer on the same painter. The first frame
// after a layer switch, then the median of a slow pan.
namespace breakdown {

QString layerName(MonitoringMapLiveCard &card, MapLayer *layer) {
    if (layer == card.boundaryLayer()) return QStringLiteral("boundaries");
    if (layer == card.maskLayer()) return QStringLiteral("mask");
    if (layer == card.stationLayer()) return QStringLiteral("stations");
    if (layer == card.barangayLabelLayer()) return QStringLiteral("barangay labels");
    if (layer == card.windArrowLayer()) return QStringLiteral("wind arrows");
    if (layer == card.valueMarkerLayer()) return QStringLiteral("values");
    if (layer == card.heatLabelLayer()) return QStringLiteral("heat labels");
    if (layer == card.basemapLayer()) return QStringLiteral("basemap");
    return QString::fromLatin1(layer->metaObject()->className());
}

// One frame painted as MapView::paintEvent does, timed per layer (-1 for hidden ones).
std::vector<double> paintFrame(MapView *view, QImage &frame, double &background) {
    const MapViewport viewport = view->viewport();
    const QList<MapLayer *> layers = view->layers();
    std::vector<double> times(layers.size(), -1);
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&frame);
    const auto lowest = std::find_if(layers.cbegin(), layers.cend(), [](const MapLayer *layer) { return layer->isVisible(); });
    if (lowest == layers.cend() || !(*lowest)->coversViewport(viewport)) painter.fillRect(frame.rect(), QColor(0xE5, 0xE7, 0xEB));
    background = double(timer.nsecsElapsed()) / 1e6;
    for (qsizetype k = 0; k < layers.size(); ++k) {
        if (!layers[k]->isVisible()) continue;
        timer.restart();
        painter.save();
        layers[k]->paint(painter, viewport);
        painter.restore();
        times[k] = double(timer.nsecsElapsed()) / 1e6;
    }
    return times;
}

QString describe(MonitoringMapLiveCard &card, const std::vector<double> &times, double background) {
    const QList<MapLayer *> layers = card.mapView()->layers();
    double total = background;
    QString parts;
    for (qsizetype k = 0; k < layers.size(); ++k) {
        if (times[k] < 0) continue;
        total += times[k];
        if (times[k] >= 0.05) parts += QStringLiteral(", %1 %2").arg(layerName(card, layers[k])).arg(times[k], 0, 'f', 2);
    }
    return QStringLiteral("%1 ms (background %2%3)").arg(total, 0, 'f', 2).arg(background, 0, 'f', 2).arg(parts);
}

void run(MonitoringMapLiveCard &card, MonitoringMapLiveCardInputs inputs, QImage &frame, int frames) {
    struct Setup {
        const char *layer;
        bool cityFocus;
    };
    const Setup setups[] = {{"none", false},           {"rainfall", false},   {"heat_index", false},
                            {"temperature", false},    {"wind_direction", false}, {"station_quality", false},
                            {"heat_index", true},      {"none", true}};
    std::printf("  layer by layer, zoom 13 (layers taking 0.05 ms or more):\n");
    MapView *view = card.mapView();
    view->setCamera({{14.196, 121.143}, 13, 0});
    waitForBasemap(card, frame);
    for (const auto &setup : setups) {
        auto layers = WeatherLayerOptionModel::defaultLayers();
        for (auto &layer : layers) layer = layer.copyWith(layer.id == QLatin1String(setup.layer));
        inputs.layers = MapLayerFlags::fromLayers(layers);
        inputs.cityFocus = setup.cityFocus;
        QElapsedTimer switchTimer;
        switchTimer.start();
        card.setInputs(inputs);
        const double inputsMs = double(switchTimer.nsecsElapsed()) / 1e6;
        double background = 0;
        const std::vector<double> first = paintFrame(view, frame, background);
        std::printf("    %s%s\n      switch: inputs %.2f ms, first frame %s\n", setup.layer,
                    setup.cityFocus ? " + city focus" : "", inputsMs, qPrintable(describe(card, first, background)));
        waitForBasemap(card, frame);
        const QList<MapLayer *> mapLayers = view->layers();
        std::vector<std::vector<double>> perLayer(mapLayers.size());
        std::vector<double> backgrounds;
        const MapCamera start = view->camera();
        for (int i = 0; i < frames; ++i) {
            const double step = (i / 40) % 2 == 0 ? 6 : -6;
            view->setCamera({view->viewport().toLatLng(QPointF(960 + step, 540 + step / 2)), start.zoom, 0});
            double fill = 0;
            const auto times = paintFrame(view, frame, fill);
            backgrounds.push_back(fill);
            for (size_t k = 0; k < times.size(); ++k) perLayer[k].push_back(times[k]);
        }
        view->setCamera(start);
        std::vector<double> medians;
        for (const auto &times : perLayer) medians.push_back(median(times));
        std::printf("      panned: %s\n", qPrintable(describe(card, medians, median(backgrounds))));
    }
}

// A slow pan at zoom 13 (the stations as named cards) and at zoom 11 (the
// whole network in view as dots), no weather layer on: the whole frame and
// the station markers' share of it.
void zooms(MonitoringMapLiveCard &card, MonitoringMapLiveCardInputs inputs, QImage &frame, int frames) {
    inputs.layers = MapLayerFlags::fromLayers(WeatherLayerOptionModel::defaultLayers());
    inputs.cityFocus = false;
    card.setInputs(inputs);
    MapView *view = card.mapView();
    const QList<MapLayer *> mapLayers = view->layers();
    const qsizetype stations = mapLayers.indexOf(card.stationLayer());
    for (const double zoom : {13.0, 11.0}) {
        view->setCamera({{14.196, 121.143}, zoom, 0});
        waitForBasemap(card, frame);
        std::vector<double> totals, markers;
        const MapCamera start = view->camera();
        for (int i = 0; i < frames; ++i) {
            const double step = (i / 40) % 2 == 0 ? 6 : -6;
            view->setCamera({view->viewport().toLatLng(QPointF(960 + step, 540 + step / 2)), start.zoom, 0});
            double background = 0;
            const auto times = paintFrame(view, frame, background);
            double total = background;
            for (const double time : times) total += std::max(0.0, time);
            totals.push_back(total);
            markers.push_back(times[size_t(stations)]);
            QCoreApplication::processEvents();
        }
        view->setCamera(start);
        std::printf("  zoom %.0f, no layer, panned: frame median %.2f ms (p90 %.2f), station markers median %.2f ms (p90 %.2f)\n",
                    zoom, median(totals), percentile(totals, 0.9), median(markers), percentile(markers, 0.9));
    }
    view->setCamera({{14.196, 121.143}, 13, 0});
    waitForBasemap(card, frame);
}

} // namespace breakdown

// Frames of a still view, each kind apart so that an instruction count can
// be taken of it alone (valgrind --tool=callgrind --toggle-collect=*paintMarkerFrame*).
double timedRender(MapView *view, QImage &frame) {
    QElapsedTimer timer;
    timer.start();
    view->render(&frame);
    return double(timer.nsecsElapsed()) / 1e6;
}
[[gnu::noipa]] double paintRefreshFrame(MapView *view, QImage &frame) { return timedRender(view, frame); }
[[gnu::noipa]] double paintMarkerFrame(MapView *view, QImage &frame) { return timedRender(view, frame); }

// The live card at 1920x1080 on the heat index, the view still: a refresh in
// which a tenth of the readings changed (the barangays recoloured) and its
// first frame; once the boundaries' picture has settled, a frame in which
// only the station markers changed.
void stillRefreshFrames(const Json &reply, int rounds) {
    MonitoringMapLiveCard card;
    card.resize(1920, 1080);
    // Only the frames rendered here paint the view: a window's own frame
    // between them would take the refresh's first.
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.show();
    MonitoringMapLiveCardInputs inputs;
    inputs.stations = readStations(reply.dump());
    auto layers = WeatherLayerOptionModel::defaultLayers();
    for (auto &layer : layers) layer = layer.copyWith(layer.id == QLatin1String("heat_index"));
    inputs.layers = MapLayerFlags::fromLayers(layers);
    card.setInputs(inputs);
    // Of the window's own format: the frames the window paints between
    // those rendered here then find the view's kept picture fit for them.
    QImage frame(1920, 1080, card.mapView()->grab(QRect(0, 0, 1, 1)).toImage().format());
    card.mapView()->setCamera({{14.196, 121.143}, 13, 0});
    waitForBasemap(card, frame);
    // The card fits the view to the network once it is loaded: the rounds
    // start once that move has ended and its last picture is drawn.
    // Generous waits: under valgrind the workers take a hundred times longer.
    const PolygonLayer *boundaries = card.boundaryLayer();
    const auto settle = [&] {
        QElapsedTimer wait;
        wait.start();
        while ((card.mapView()->isInteracting() || !boundaries->isPictureSteady() || boundaries->isDrawingPicture()) &&
               wait.elapsed() < 120000) {
            card.mapView()->render(&frame);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    };
    settle();
    waitForBasemap(card, frame);
    const auto waitForLayers = [&] {
        QElapsedTimer wait;
        wait.start();
        while ((card.isRefreshPending() || card.isBuildingLayers() || markersPreparing(card) ||
                boundaries->isDrawingPicture()) &&
               wait.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    std::vector<double> refreshed, following, markersOnly;
    const int stationCount = int(reply["data"].size());
    for (int round = 0; round < rounds; ++round) {
        Json next = reply;
        for (int i = round % 10; i < stationCount; i += 10)
            next["data"][i]["latest_reading"]["heat_index"] = 26 + std::fmod(round * 7.3 + i * 3.1, 25);
        inputs.stations = readStations(next.dump());
        card.setInputs(inputs);
        waitForLayers();
        refreshed.push_back(paintRefreshFrame(card.mapView(), frame));
        settle();
        following.push_back(timedRender(card.mapView(), frame));
        QCoreApplication::processEvents();
        emit card.stationLayer()->changed();
        markersOnly.push_back(paintMarkerFrame(card.mapView(), frame));
        QCoreApplication::processEvents();
    }
    std::printf("Still live map 1920x1080, %d stations, heat index, %d rounds: refresh frame median %.2f ms (min %.2f), "
                "the one after it %.2f ms (min %.2f), markers-only frame median %.2f ms (min %.2f)\n",
                stationCount, rounds, median(refreshed), *std::min_element(refreshed.begin(), refreshed.end()),
                median(following), *std::min_element(following.begin(), following.end()), median(markersOnly),
                *std::min_element(markersOnly.begin(), markersOnly.end()));
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each figure as it comes, also into a pipe: a long run can be followed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    BenchScratchFolders scratch;
    QApplication app(argc, argv);
    MaterialIcon::loadFont();
    // As the application does: a fresh process opens its windows so.
    WindowSurfaceWarmer::install();
    const int stationCount = argc > 1 ? std::atoi(argv[1]) : 200;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 120;
    const QString fixtures = argc > 3 ? QString::fromLocal8Bit(argv[3])
                                      : QStringLiteral(TOVRAN_SOURCE_DIR "/../shared/fixtures/mvt");

    QHttpServer server;
    devbackend::registerMapRoutes(server);
    const quint16 port = server.listen(QHostAddress::LocalHost, 0);
    MapConfig::overrideStyleBaseUrl(QStringLiteral("http://127.0.0.1:%1/styles").arg(port));

    std::mt19937 random(17);
    // "page" as a fourth argument measures only the panned live page.
    if (argc > 4 && QByteArray(argv[4]) == "page") {
        refresh_bench::benchPagePan([&random](int index) { return stationJson(index, random); }, stationCount, frames,
                                    argc > 5 && QByteArray(argv[5]) == "cold");
        return 0;
    }
    // "refresh" measures only the live page's refresh of this many stations.
    if (argc > 4 && QByteArray(argv[4]) == "refresh") {
        refresh_bench::benchRefreshBlocking([&random](int index) { return stationJson(index, random); }, {stationCount}, 7);
        return 0;
    }
    Json reply{{"data", Json::array()}};
    for (int i = 0; i < stationCount; ++i) reply["data"].push_back(stationJson(i, random));
    const auto stations = readStations(reply.dump());
    // "still" measures only the frames of a view that holds still: a refresh's
    // first, and one in which only markers changed.
    if (argc > 4 && QByteArray(argv[4]) == "still") {
        stillRefreshFrames(reply, frames);
        return 0;
    }

    MonitoringMapLiveCard card;
    card.resize(1920, 1080);
    card.show();
    MonitoringMapLiveCardInputs inputs;
    inputs.stations = stations;
    card.setInputs(inputs);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    waitForBasemap(card, frame);
    card.mapView()->setCamera({{14.196, 121.143}, 13, 0});
    waitForBasemap(card, frame);

    std::printf("Live map 1920x1080, %d stations, zoom 13, %d panned frames per layer\n", stationCount, frames);
    const QStringList layerIds = [] {
        QStringList ids{QStringLiteral("none")};
        for (const auto &layer : WeatherLayerOptionModel::defaultLayers()) ids << layer.id;
        return ids;
    }();
    for (const QString &id : layerIds) {
        auto layers = WeatherLayerOptionModel::defaultLayers();
        for (auto &layer : layers) layer = layer.copyWith(layer.id == id);
        inputs.layers = MapLayerFlags::fromLayers(layers);
        // A switch: new inputs, then the next frame.
        QElapsedTimer switchTimer;
        switchTimer.start();
        card.setInputs(inputs);
        card.mapView()->render(&frame);
        const double switchMs = double(switchTimer.nsecsElapsed()) / 1e6;
        waitForBasemap(card, frame);

        std::vector<double> times;
        const MapCamera start = card.mapView()->camera();
        for (int i = 0; i < frames; ++i) {
            // A slow drag: a few pixels a frame, back and forth.
            const MapViewport viewport = card.mapView()->viewport();
            const double step = (i / 40) % 2 == 0 ? 6 : -6;
            const LatLng next = viewport.toLatLng(QPointF(960 + step, 540 + step / 2));
            card.mapView()->setCamera({next, start.zoom, 0});
            QElapsedTimer timer;
            timer.start();
            card.mapView()->render(&frame);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents();
        }
        card.mapView()->setCamera(start);
        std::printf("  %-16s median %.2f ms, p90 %.2f ms, max %.2f ms; switch to first frame %.1f ms\n", qPrintable(id),
                    median(times), percentile(times, 0.9), *std::max_element(times.begin(), times.end()), switchMs);
    }

    // A 30-second refresh: a new list in which a tenth of the stations changed,
    // to the first painted frame; on the rainfall layer the barangays take new
    // colours too.
    struct RefreshCase {
        const char *layer;
        const char *field;
        double low, span;
    };
    for (const RefreshCase &refresh : {RefreshCase{"heat_index", "heat_index", 26, 25},
                                       RefreshCase{"rainfall", "precip_rate", 0, 40}}) {
        auto layers = WeatherLayerOptionModel::defaultLayers();
        for (auto &layer : layers) layer = layer.copyWith(layer.id == QLatin1String(refresh.layer));
        inputs.layers = MapLayerFlags::fromLayers(layers);
        card.setInputs(inputs);
        card.mapView()->render(&frame);
        std::vector<double> times, frames;
        for (int round = 0; round < 9; ++round) {
            Json next = reply;
            for (int i = round % 10; i < stationCount; i += 10)
                next["data"][i]["latest_reading"][refresh.field] =
                    refresh.low + std::fmod(round * 7.3 + i * 3.1, refresh.span);
            const std::string text = next.dump();
            QElapsedTimer timer;
            timer.start();
            inputs.stations = readStations(text);
            card.setInputs(inputs);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The new network shows once its pictures are drawn ahead.
            QElapsedTimer wait;
            wait.start();
            while ((card.isRefreshPending() || card.isBuildingLayers() || markersPreparing(card)) && wait.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            timer.restart();
            card.mapView()->render(&frame);
            frames.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("  refresh (read %d stations, a tenth changed, %s on): read and hand over median %.1f ms, "
                    "first frame once shown median %.1f ms, max %.1f ms\n",
                    stationCount, refresh.layer, median(times), median(frames),
                    *std::max_element(frames.begin(), frames.end()));
    }

    // Where a panned frame's time goes, with no weather layer on.
    {
        auto layers = WeatherLayerOptionModel::defaultLayers();
        inputs.layers = MapLayerFlags::fromLayers(layers);
        card.setInputs(inputs);
        waitForBasemap(card, frame);
        const auto panned = [&] {
            std::vector<double> times;
            const MapCamera start = card.mapView()->camera();
            for (int i = 0; i < frames; ++i) {
                const MapViewport viewport = card.mapView()->viewport();
                const double step = (i / 40) % 2 == 0 ? 6 : -6;
                card.mapView()->setCamera({viewport.toLatLng(QPointF(960 + step, 540 + step / 2)), start.zoom, 0});
                QElapsedTimer timer;
                timer.start();
                card.mapView()->render(&frame);
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            card.mapView()->setCamera(start);
            return median(times);
        };
        const auto layersOf = card.mapView()->layers();
        for (MapLayer *layer : layersOf) layer->setVisible(layer == card.basemapLayer());
        const double basemap = panned();
        card.boundaryLayer()->setVisible(true);
        const double boundaries = panned();
        card.stationLayer()->setVisible(true);
        const double stationsToo = panned();
        for (MapLayer *layer : layersOf) layer->setVisible(true);
        std::printf("  breakdown: basemap alone %.2f ms, + boundaries %.2f ms, + station markers %.2f ms\n", basemap,
                    boundaries, stationsToo);
    }

    breakdown::run(card, inputs, frame, frames);
    breakdown::zooms(card, inputs, frame, frames);

    // Reading a large station map reply, as the service does today.
    Json large{{"data", Json::array()}};
    for (int i = 0; i < 10000; ++i) large["data"].push_back(stationJson(i, random));
    const std::string text = large.dump();
    std::vector<double> parseTimes, readTimes;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer timer;
        timer.start();
        const Json body = Json::parse(text);
        parseTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const auto list = readStations(text);
        readTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("10,000-station reply (%.1f MB): document %.1f ms, whole read into MapStationModel %.1f ms (medians)\n",
                double(text.size()) / 1e6, median(parseTimes), median(readTimes));
    const auto benchStation = [&random](int index) { return stationJson(index, random); };
    refresh_bench::benchPagePan(benchStation, stationCount, frames, false);
    // The same page opened in processes of its own: the fonts, the window's
    // surface and everything else a process does once are the page's work there.
    for (int run = 0; run < 3; ++run) {
        QProcess fresh;
        fresh.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fresh.start(QCoreApplication::applicationFilePath(),
                    {QString::number(stationCount), QStringLiteral("0"), fixtures, QStringLiteral("page"), QStringLiteral("cold")});
        if (!fresh.waitForFinished(300000)) fresh.kill();
        std::printf("%s", fresh.readAllStandardOutput().constData());
    }
    refresh_bench::benchReplyRead(benchStation, 9);
    refresh_bench::benchRefreshBlocking(benchStation, {200, 10000}, 7);
    benchDenseTiles(fixtures);
    return 0;
}
