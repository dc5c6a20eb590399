#pragma once
// The live refresh as the user meets it: how long the UI thread is held while
// the page takes a new network, at a given size, and how long reading a large
// reply takes. Included by monitoring_map_bench.cpp.
#include "core/config/app_config.h"
#include "shared/map/map_view.h"
#include "core/platform/secure_store.h"
#include "core/services/map_station_model.h"
#include "features/monitoring_map/controllers/monitoring_map_controller.h"
#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "features/monitoring_map/widgets/monitoring_map_live_card.h"
#include "shared/map/open_free_map_basemap_layer.h"
#include "core/map/vector/vector_tile_layer.h"
#include "core/services/station_map_reply_reader.h"

#include "ui_block_probe.h"
#include "spread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace refresh_bench {

using namespace tovran;
using bench_probe::BlockProbe;
using bench_probe::threadCpuMs;

class TokenStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return QStringLiteral("bench-token"); }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// Answers every request with the current body, on a thread of its own so
// that serving a large reply never counts as work of the UI thread.
class ReplyServer : public QThread {
public:
    ~ReplyServer() override {
        quit();
        wait();
    }
    void setBody(QByteArray body) {
        QMutexLocker lock(&mutex_);
        body_ = std::move(body);
    }
    quint16 startServing() {
        start();
        while (port_.loadAcquire() == 0) QThread::msleep(1);
        return quint16(port_.loadAcquire());
    }

protected:
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n")) return;
                    socket->readAll();
                    QByteArray body;
                    {
                        QMutexLocker lock(&mutex_);
                        body = body_;
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        port_.storeRelease(server.serverPort());
        exec();
    }

private:
    QMutex mutex_;
    QByteArray body_;
    QAtomicInt port_{0};
};


inline void runEventsFor(int milliseconds, const std::function<bool()> &until = {}) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds && !(until && until())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// Points the application at the server, with a token to send.
inline void serveTo(ReplyServer &server) {
    SecureStore::setShared(std::make_shared<TokenStore>());
    AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:%1").arg(server.startServing()));
}

inline Json networkReply(const std::function<Json(int)> &makeStation, int count) {
    Json reply{{"data", Json::array()}};
    for (int i = 0; i < count; ++i) reply["data"].push_back(makeStation(i));
    return reply;
}

// The live page at 1920x1080, shown once the server's network and the
// boundaries are loaded; no refresh of its own during the bench.
inline std::unique_ptr<MonitoringMapPage> openLoadedPage(ReplyServer &server, const Json &reply, int count) {
    server.setBody(QByteArray::fromStdString(reply.dump()));
    MonitoringMapPage::Options options;
    options.liveRefreshMs = 3600 * 1000;
    auto page = std::make_unique<MonitoringMapPage>(options);
    page->resize(1920, 1080);
    page->show();
    MonitoringMapController *controller = page->controller();
    runEventsFor(60000, [&] {
        return controller->stations().size() == count && !controller->isLoading() &&
               !page->liveCard()->isLoadingBoundaries();
    });
    return page;
}

// Whether the card's marker layers still make a handed-over list ready
// (layers that show every list at once never do).
template <typename Layer> bool preparingList(const Layer *layer) {
    if constexpr (requires { layer->isPreparingList(); }) return layer->isPreparingList();
    else return false;
}

inline bool cardPreparing(MonitoringMapLiveCard *card) {
    for (const auto *layer : {card->stationLayer(), card->windArrowLayer(), card->valueMarkerLayer(), card->heatLabelLayer()})
        if (preparingList(layer)) return true;
    return card->isBuildingLayers() || card->isRefreshPending();
}

inline QString layerNameIn(MonitoringMapLiveCard *card, MapLayer *layer) {
    if (layer == card->boundaryLayer()) return QStringLiteral("boundaries");
    if (layer == card->maskLayer()) return QStringLiteral("mask");
    if (layer == card->stationLayer()) return QStringLiteral("stations");
    if (layer == card->windArrowLayer()) return QStringLiteral("wind");
    if (layer == card->valueMarkerLayer()) return QStringLiteral("values");
    if (layer == card->heatLabelLayer()) return QStringLiteral("heat");
    if (layer == card->barangayLabelLayer()) return QStringLiteral("barangays");
    if (layer == card->basemapLayer()) return QStringLiteral("basemap");
    return QString::fromLatin1(layer->metaObject()->className());
}

// A 30-second refresh of the live page (rainfall layer on, so colouring,
// coverage and the legend all follow the new network): the longest time the
// UI thread was held from asking until the new network is painted.
inline void benchRefreshBlocking(const std::function<Json(int)> &makeStation, const QList<int> &sizes, int rounds) {
    ReplyServer server;
    serveTo(server);
    for (const int count : sizes) {
        const Json reply = networkReply(makeStation, count);
        const auto shown = openLoadedPage(server, reply, count);
        MonitoringMapPage &page = *shown;
        MonitoringMapController *controller = page.controller();
        controller->toggleWeatherLayer(QStringLiteral("rainfall"));
        runEventsFor(1500);

        // The same wait with no refresh: what the loop and the machine add,
        // and the processor time the waiting loop itself takes a millisecond.
        std::vector<double> idle, idleRates;
        for (int round = 0; round < 3; ++round) {
            BlockProbe probe;
            probe.start();
            const double cpu = threadCpuMs();
            runEventsFor(300);
            idleRates.push_back((threadCpuMs() - cpu) / 300);
            probe.stop();
            idle.push_back(probe.longestCpu());
        }
        const double idleRate = spreadOf(idleRates).median;
        std::vector<double> blocks, wallBlocks, totals, firstFrames, frames, shares;
        std::map<QString, std::vector<double>> firstByLayer;
        QImage frame(page.liveCard()->mapView()->size(), QImage::Format_ARGB32_Premultiplied);
        for (int round = 0; round < rounds; ++round) {
            Json next = reply;
            for (int i = round % 10; i < count; i += 10)
                next["data"][i]["latest_reading"]["precip_rate"] = double((round * 7 + i) % 40) + 0.5;
            server.setBody(QByteArray::fromStdString(next.dump()));
            // Frames are left out here: painting one is the same work whether
            // a refresh or a pan asked for it, and is measured on its own.
            page.liveCard()->mapView()->setUpdatesEnabled(false);
            BlockProbe probe;
            QElapsedTimer total;
            total.start();
            probe.start();
            const double cpuAtAsk = threadCpuMs();
            bool done = false;
            [](MonitoringMapController *c, bool &flag) -> QCoro::Task<void> {
                auto task = c->loadStations({false, std::nullopt, true});
                co_await std::move(task);
                flag = true;
            }(controller, done);
            runEventsFor(30000, [&] { return done && !cardPreparing(page.liveCard()); });
            totals.push_back(double(total.nsecsElapsed()) / 1e6);
            const double refreshCpu = threadCpuMs() - cpuAtAsk - idleRate * totals.back();
            runEventsFor(100);
            probe.stop();
            blocks.push_back(probe.longestCpu());
            wallBlocks.push_back(probe.longestWall());
            page.liveCard()->mapView()->setUpdatesEnabled(true);
            // The first frame of the new network, painted layer by layer as
            // the view does (the view's own fill is negligible), then an
            // ordinary one.
            QElapsedTimer paint;
            paint.start();
            {
                MapView *view = page.liveCard()->mapView();
                QPainter painter(&frame);
                const MapViewport viewport = view->viewport();
                for (MapLayer *layer : view->layers()) {
                    if (!layer->isVisible()) continue;
                    QElapsedTimer one;
                    one.start();
                    painter.save();
                    layer->paint(painter, viewport);
                    painter.restore();
                    firstByLayer[layerNameIn(page.liveCard(), layer)].push_back(double(one.nsecsElapsed()) / 1e6);
                }
            }
            firstFrames.push_back(double(paint.nsecsElapsed()) / 1e6);
            shares.push_back(std::max(0.0, refreshCpu) + firstFrames.back());
            paint.restart();
            page.liveCard()->mapView()->render(&frame);
            frames.push_back(double(paint.nsecsElapsed()) / 1e6);
        }
        const Spread block = spreadOf(blocks), wall = spreadOf(wallBlocks), rest = spreadOf(idle),
                     total = spreadOf(totals), first = spreadOf(firstFrames), again = spreadOf(frames);
        std::printf("  refresh of %d stations (rainfall on), %d rounds, frames aside: longest UI-thread block "
                    "%.1f ms (%.1f-%.1f) of thread time, %.1f ms (%.1f-%.1f) of wall time (idle: %.1f ms); asked to "
                    "shown %.1f ms (%.1f-%.1f)\n",
                    count, rounds, block.median, block.low, block.high, wall.median, wall.low, wall.high, rest.median,
                    total.median, total.low, total.high);
        std::printf("    first frame of the new network %.1f ms (%.1f-%.1f), next frame %.1f ms (%.1f-%.1f)\n",
                    first.median, first.low, first.high, again.median, again.low, again.high);
        QString layerTimes;
        for (const auto &[name, times] : firstByLayer)
            if (spreadOf(times).median >= 0.05) layerTimes += QStringLiteral(" %1 %2").arg(name).arg(spreadOf(times).median, 0, 'f', 1);
        std::printf("    the first frame by layer (medians):%s\n", qPrintable(layerTimes));
        const Spread share = spreadOf(shares);
        std::printf("    the refresh's whole UI-thread share (its processor time beyond the waiting loop's, and its "
                    "first frame) %.1f ms (%.1f-%.1f)\n",
                    share.median, share.low, share.high);
    }
}

// Panning the live page as the user sees it: the map and the controls
// floating over it repainted for each frame, at the camera the page opens
// with (between whole zoom levels) and at zoom 13, with a layer or the city
// focus on.
inline void benchPagePan(const std::function<Json(int)> &makeStation, int count, int frames) {
    ReplyServer server;
    serveTo(server);
    const auto shown = openLoadedPage(server, networkReply(makeStation, count), count);
    MonitoringMapPage &page = *shown;
    MonitoringMapController *controller = page.controller();
    MapView *view = page.liveCard()->mapView();
    const auto basemapReady = [&] {
        const auto *basemap = qobject_cast<const OpenFreeMapBasemapLayer *>(page.liveCard()->basemapLayer());
        return basemap && basemap->tileLayer() && basemap->tileLayer()->isIdle() &&
               basemap->tileLayer()->lastPaintComplete();
    };
    runEventsFor(20000, basemapReady);
    const MapCamera opened = view->camera();
    std::printf("Live page 1920x1080, %d stations, the map repainted with its floating controls, %d panned frames:\n",
                count, frames);
    struct Setup {
        const char *name;
        const char *layer;
        bool cityFocus;
    };
    for (const double zoom : {opened.zoom, 13.0}) {
        for (const Setup &setup : {Setup{"no layer", nullptr, false}, Setup{"rainfall", "rainfall", false},
                                   Setup{"heat index", "heat_index", false}, Setup{"city focus", nullptr, true}}) {
            for (const auto &layer : controller->layers())
                if (layer.enabled != (setup.layer && layer.id == QLatin1String(setup.layer)))
                    controller->toggleWeatherLayer(layer.id);
            controller->setCityFocus(setup.cityFocus);
            runEventsFor(400);
            view->setCamera({opened.center, zoom, 0});
            const MapCamera start = view->camera();
            // Settle: the pictures a pan reuses are drawn once the view stays put.
            for (int i = 0; i < 3; ++i) {
                view->repaint();
                runEventsFor(20000, basemapReady);
            }
            const auto pan = [&] {
                std::vector<double> times;
                for (int i = 0; i < frames; ++i) {
                    const double step = (i / 40) % 2 == 0 ? 6 : -6;
                    view->setCamera({view->viewport().toLatLng(QPointF(960 + step, 540 + step / 2)), start.zoom, 0});
                    QCoreApplication::processEvents();
                    QElapsedTimer timer;
                    timer.start();
                    view->repaint();
                    times.push_back(double(timer.nsecsElapsed()) / 1e6);
                }
                view->setCamera(start);
                return spreadOf(times);
            };
            const Spread frame = pan();
            // The same frames with nothing floating over the map: what the controls add.
            QList<QWidget *> floating;
            for (QWidget *parent : {static_cast<QWidget *>(&page), static_cast<QWidget *>(page.liveCard())})
                for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    if (child->isVisible() && child != view && child != page.liveCard()) floating << child;
            for (QWidget *child : floating) child->hide();
            const Spread alone = pan();
            for (QWidget *child : floating) child->show();
            std::printf("  zoom %.2f, %-10s median %.2f ms (%.2f-%.2f), the map alone %.2f ms\n", zoom, setup.name,
                        frame.median, frame.low, frame.high, alone.median);
        }
    }
}

// Reading a 10,000-station reply into stations: the document rules, and the
// direct read the service uses.
inline void benchReplyRead(const std::function<Json(int)> &makeStation, int rounds) {
    Json large{{"data", Json::array()}};
    for (int i = 0; i < 10000; ++i) large["data"].push_back(makeStation(i));
    const QByteArray body = QByteArray::fromStdString(large.dump());
    const QByteArray type("application/json");
    std::vector<double> documentTimes, directTimes;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto document = StationMapReplyReader::readDocument(body, type);
        documentTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const auto direct = StationMapReplyReader::read(body, type);
        directTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (direct != document) std::printf("  the two readers disagree!\n");
    }
    const Spread document = spreadOf(documentTimes), direct = spreadOf(directTimes);
    std::printf("10,000-station reply (%.1f MB) into MapStationModel: document rules %.1f ms (%.1f-%.1f), "
                "direct read %.1f ms (%.1f-%.1f), medians of %d\n",
                double(body.size()) / 1e6, document.median, document.low, document.high, direct.median, direct.low,
                direct.high, rounds);
}

} // namespace refresh_bench
