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
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include "ui_block_probe.h"
#include "spread.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include <malloc.h>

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
    qsizetype bodySize() {
        QMutexLocker lock(&mutex_);
        return body_.size();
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
inline std::unique_ptr<MonitoringMapPage> openLoadedPage(ReplyServer &server, const Json &reply, int count,
                                                         QWidget *window = nullptr) {
    if (!reply.is_null()) server.setBody(QByteArray::fromStdString(reply.dump()));
    MonitoringMapPage::Options options;
    options.liveRefreshMs = 3600 * 1000;
    auto page = std::make_unique<MonitoringMapPage>(options, window);
    page->resize(1920, 1080);
    page->show();
    MonitoringMapController *controller = page->controller();
    runEventsFor(120000, [&] {
        return (controller->errorText() || controller->stations().size() == count) && !controller->isLoading() &&
               !page->liveCard()->isLoadingBoundaries();
    });
    if (controller->errorText()) std::printf("  the page's load failed: %s\n", qPrintable(*controller->errorText()));
    return page;
}

// Whether the card's marker layers still make a handed-over list ready
// (layers that show every list at once never do).
template <typename Layer> bool preparingList(const Layer *layer) {
    if constexpr (requires { layer->isPreparingList(); }) return layer->isPreparingList();
    else return false;
}

inline bool cardPreparing(MonitoringMapLiveCard *card) {
    for (const auto *layer : {card->stationLayer(), card->stationCardLayer(), card->windArrowLayer(),
                              card->valueMarkerLayer(), card->heatLabelLayer()})
        if (preparingList(layer)) return true;
    return card->isBuildingLayers() || card->isRefreshPending() || card->isPlacingLabels();
}

inline QString layerNameIn(MonitoringMapLiveCard *card, MapLayer *layer) {
    if (layer == card->boundaryLayer()) return QStringLiteral("boundaries");
    if (layer == card->maskLayer()) return QStringLiteral("mask");
    if (layer == card->stationLayer()) return QStringLiteral("stations");
    if (layer == card->stationCardLayer()) return QStringLiteral("cards");
    if (layer == card->windArrowLayer()) return QStringLiteral("wind");
    if (layer == card->valueMarkerLayer()) return QStringLiteral("values");
    if (layer == card->heatLabelLayer()) return QStringLiteral("heat");
    if (layer == card->barangayLabelLayer()) return QStringLiteral("barangays");
    if (layer == card->basemapLayer()) return QStringLiteral("basemap");
    return QString::fromLatin1(layer->metaObject()->className());
}

// Runs the UI thread's event loop, asleep until `asked` calls back, then until
// `until` holds, checked whenever one of `layers` changes and, in case none
// does, every 20 ms (and never longer than `limitMs` in all). Returns the
// timed checks made: apart from them the loop adds no work of its own.
inline int waitInLoop(const std::function<void(std::function<void()>)> &asked, const std::function<bool()> &until,
                      const QList<MapLayer *> &layers = {}, int limitMs = 30000) {
    QEventLoop loop;
    QTimer check, limit;
    int ticks = 0;
    bool answered = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        ++ticks;
        if (until()) loop.quit();
    });
    for (MapLayer *layer : layers)
        QObject::connect(layer, &MapLayer::changed, &loop, [&] {
            if (answered && until()) loop.quit();
        });
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    asked([&] {
        answered = true;
        if (until()) loop.quit();
        else check.start(20);
    });
    if (!answered || !until()) loop.exec();
    return ticks;
}

// A 30-second refresh of the live page (rainfall layer on, so colouring,
// coverage and the legend all follow the new network).
//
// The refresh's UI-thread share is the UI thread's own processor time
// (CLOCK_THREAD_CPUTIME_ID, read on that thread) from asking for the new
// network until it is taken, plus what it spends in the 150 ms after (work
// the page puts off counts too), plus the first frame of the new network as
// the view paints it into an image like the window's. The thread waits asleep in its event loop, woken
// only by the refresh's own events; once the network is taken, a change of a
// map layer, or else a check every 20 ms, looks whether the marker layers are
// ready. What those checks cost, and what this machine charges a sleeping
// thread, are measured with no refresh and taken off; the amount is printed.
// Each wake-up of the UI thread is part of the share: on a loaded virtual
// machine one costs about 0.2 ms. Nothing else runs on the UI thread in
// the window: the map's repaints are held back during it and done before the
// next one starts. A figure below zero would mean the waiting cost more
// during a refresh than without one, and is printed as it is.
//
// The longest block is measured in separate refreshes with a 1 ms probe, whose
// own ticks would otherwise weigh on the share. Those refreshes also give the
// earlier estimate of the share (processor time less the waiting's average
// rate times the window's length), kept for comparison.
inline void benchRefreshBlocking(const std::function<Json(int)> &makeStation, const QList<int> &sizes, int rounds) {
    ReplyServer server;
    serveTo(server);
    for (const int count : sizes) {
        const Json reply = networkReply(makeStation, count);
        const auto shown = openLoadedPage(server, reply, count);
        MonitoringMapPage &page = *shown;
        MonitoringMapController *controller = page.controller();
        MapView *view = page.liveCard()->mapView();
        controller->toggleWeatherLayer(QStringLiteral("rainfall"));
        runEventsFor(1500);

        // What the UI thread is charged while it sleeps in its loop (this
        // machine charges a little even then), and what one check costs.
        // Taken in turns, so that a passing load weighs on both alike.
        std::vector<double> sleepRates, checkRates, checkCounts, idle, idleRates;
        for (int round = 0; round < 9; ++round) {
            QElapsedTimer wall;
            wall.start();
            double cpu = threadCpuMs();
            waitInLoop([](std::function<void()> answer) { QTimer::singleShot(200, answer); }, [] { return true; });
            sleepRates.push_back((threadCpuMs() - cpu) / (double(wall.nsecsElapsed()) / 1e6));
            wall.restart();
            cpu = threadCpuMs();
            const int ticks = waitInLoop([](std::function<void()> answer) { answer(); },
                                         [&wall] { return wall.elapsed() >= 200; });
            checkRates.push_back((threadCpuMs() - cpu) / (double(wall.nsecsElapsed()) / 1e6));
            checkCounts.push_back(ticks / (double(wall.nsecsElapsed()) / 1e6));
        }
        const double sleepRate = spreadOf(sleepRates).median;
        const double tickCost = (spreadOf(checkRates).median - sleepRate) / spreadOf(checkCounts).median;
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

        int version = 0;
        const auto serveNext = [&] {
            Json next = reply;
            ++version;
            for (int i = version % 10; i < count; i += 10)
                next["data"][i]["latest_reading"]["precip_rate"] = double((version * 7 + i) % 40) + 0.5;
            server.setBody(QByteArray::fromStdString(next.dump()));
        };
        const auto ask = [controller](bool &flag, std::function<void()> answer = {}) {
            [](MonitoringMapController *c, bool &done, std::function<void()> then) -> QCoro::Task<void> {
                co_await c->loadStations({false, std::nullopt, true});
                done = true;
                if (then) then();
            }(controller, flag, std::move(answer));
        };
        // Lets the map repaint what the last refresh changed, outside any window.
        const auto catchUp = [&] {
            view->setUpdatesEnabled(true);
            runEventsFor(300);
        };

        std::vector<double> blocks, wallBlocks, totals, firstFrames, frames, shares, waiting, afterwards, oldShares;
        std::map<QString, std::vector<double>> firstByLayer;
        // Frames are painted into an image like the window's own, as the
        // view shows a kept picture only on a surface of its format.
        QImage::Format surface = QImage::Format_ARGB32_Premultiplied;
        if (QBackingStore *store = view->backingStore();
            store && store->paintDevice() && store->paintDevice()->devType() == QInternal::Image)
            surface = static_cast<const QImage *>(store->paintDevice())->format();
        QImage frame(view->size(), surface);
        // A window's surface has been drawn on before: untouched, the first
        // round's frame would pay for mapping 8 MB of fresh pages (25 ms
        // here), which no refresh in the window pays.
        frame.fill(Qt::transparent);
        for (int round = 0; round < rounds; ++round) {
            // The share.
            serveNext();
            view->setUpdatesEnabled(false);
            bool done = false;
            QElapsedTimer total;
            total.start();
            const double cpuAtAsk = threadCpuMs();
            const int ticks = waitInLoop([&](std::function<void()> answer) { ask(done, std::move(answer)); },
                                         [&] { return done && !cardPreparing(page.liveCard()); }, view->layers());
            const double windowCpu = threadCpuMs() - cpuAtAsk;
            totals.push_back(double(total.nsecsElapsed()) / 1e6);
            // Work the page put off until after the refresh counts too.
            QElapsedTimer trailing;
            trailing.start();
            const double cpuAfter = threadCpuMs();
            waitInLoop([](std::function<void()> answer) { QTimer::singleShot(150, answer); }, [] { return true; });
            const double trailingMs = double(trailing.nsecsElapsed()) / 1e6;
            afterwards.push_back(threadCpuMs() - cpuAfter - sleepRate * trailingMs);
            waiting.push_back(ticks * tickCost + sleepRate * totals.back());
            // The first frame of the new network, painted as the view paints
            // it (the controls floating over it aside), then an ordinary one.
            QElapsedTimer paint;
            paint.start();
            view->render(&frame, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            firstFrames.push_back(double(paint.nsecsElapsed()) / 1e6);
            shares.push_back(windowCpu - waiting.back() + afterwards.back() + firstFrames.back());
            paint.restart();
            view->render(&frame);
            frames.push_back(double(paint.nsecsElapsed()) / 1e6);
            // What each layer costs painted on its own, outside the share.
            {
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
            catchUp();

            // The longest block, and the earlier estimate of the share.
            serveNext();
            view->setUpdatesEnabled(false);
            bool probed = false;
            BlockProbe probe;
            QElapsedTimer wall;
            wall.start();
            probe.start();
            const double cpuAtProbedAsk = threadCpuMs();
            ask(probed);
            runEventsFor(30000, [&] { return probed && !cardPreparing(page.liveCard()); });
            const double estimate = threadCpuMs() - cpuAtProbedAsk - idleRate * double(wall.nsecsElapsed()) / 1e6;
            runEventsFor(100);
            probe.stop();
            blocks.push_back(probe.longestCpu());
            wallBlocks.push_back(probe.longestWall());
            oldShares.push_back(estimate + firstFrames.back());
            catchUp();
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
        std::printf("    each layer painted on its own (medians):%s\n", qPrintable(layerTimes));
        const Spread share = spreadOf(shares), checks = spreadOf(waiting), after = spreadOf(afterwards),
                     estimated = spreadOf(oldShares);
        std::printf("    the refresh's whole UI-thread share %.1f ms (%.1f-%.1f): its thread time until shown, less "
                    "%.2f ms (%.2f-%.2f) of waiting (%.4f ms a ms asleep, %.3f ms a check), with %.2f ms (%.2f-%.2f) "
                    "put off until after, and its first frame\n",
                    share.median, share.low, share.high, checks.median, checks.low, checks.high, sleepRate, tickCost,
                    after.median, after.low, after.high);
        std::printf("    the earlier estimate (thread time less the waiting's average rate %.3f ms/ms times the "
                    "window) %.1f ms (%.1f-%.1f)\n",
                    idleRate, estimated.median, estimated.low, estimated.high);
    }
}

// Panning the live page as the user sees it: the map and the controls
// floating over it repainted for each frame, at the camera the page opens
// with (between whole zoom levels) and at zoom 13, with a layer or the city
// focus on.
// The process's resident memory now and at its highest, in megabytes.
inline std::pair<double, double> residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return {0, 0};
    double now = 0, peak = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const auto kilobytes = [&line] { return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024; };
        if (line.startsWith("VmRSS:")) now = kilobytes();
        if (line.startsWith("VmHWM:")) peak = kilobytes();
    }
    return {now, peak};
}

inline void benchPagePan(const std::function<Json(int)> &makeStation, int count, int frames, bool cold) {
    ReplyServer server;
    serveTo(server);
    // The application has shown its splash, landing and sign-in screens in
    // its window before the console opens the map there: the icon and text
    // fonts are loaded and the window's surface painted by then, which are
    // not the page's work (as in ui_block_bench). "cold" charges them to the
    // page all the same.
    QWidget window;
    window.resize(1920, 1080);
    if (!cold) {
        MaterialIcon::pixmap(QStringLiteral("cloud"), 24, Qt::black);
        QImage text(200, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&text);
        for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
            painter.setFont(uiFont(12, weight));
            painter.drawText(0, 20, QStringLiteral("Weather Stations 0123"));
        }
        painter.end();
        window.show();
        runEventsFor(300);
    }
    // Served as text: the bench's own document of a large network would
    // weigh on the memory measured.
    server.setBody(QByteArray::fromStdString(networkReply(makeStation, count).dump()));
    // The document's heap, freed, goes back to the system before the count.
    malloc_trim(0);
    const auto [before, beforePeak] = residentMegabytes();
    QElapsedTimer opening;
    opening.start();
    BlockProbe probe;
    if (qEnvironmentVariableIsSet("TOVRAN_BENCH_STRETCHES"))
        probe.reportOver(qEnvironmentVariable("TOVRAN_BENCH_STRETCHES").toDouble());
    probe.start();
    const auto shown = openLoadedPage(server, Json(), count, cold ? nullptr : &window);
    MonitoringMapPage &page = *shown;
    MonitoringMapController *controller = page.controller();
    MapView *view = page.liveCard()->mapView();
    const auto basemapReady = [&] {
        const auto *basemap = qobject_cast<const OpenFreeMapBasemapLayer *>(page.liveCard()->basemapLayer());
        return basemap && basemap->tileLayer() && basemap->tileLayer()->isIdle() &&
               basemap->tileLayer()->lastPaintComplete();
    };
    // The page fits the city into view with an animated move that starts
    // once the boundaries are in: the opening camera is the one it comes to
    // rest at, not wherever the move happens to be when the basemap is ready.
    MapCamera last{};
    for (int check = 0; check < 20; ++check) {
        runEventsFor(120000, [&] { return !view->isInteracting() && basemapReady() && !cardPreparing(page.liveCard()); });
        runEventsFor(300, [&] { return view->isInteracting(); });
        if (!view->isInteracting() && view->camera() == last) break;
        last = view->camera();
    }
    const MapCamera opened = view->camera();
    probe.stop();
    const auto [open, openPeak] = residentMegabytes();
    std::printf("Live page 1920x1080, %d stations (reply %.1f MB), %s: opened and settled in %.1f s, longest "
                "UI-thread block %.1f ms (%d over 50 ms); resident memory %.0f MB with the map open (%.0f MB before "
                "the page, peak %.0f MB)\n",
                count, double(server.bodySize()) / 1e6, cold ? "fresh process" : "in a window that has shown text and icons",
                double(opening.elapsed()) / 1000, probe.longestCpu(), probe.overLimit(), open, before, openPeak);
    probe.printStretches();
    if (frames <= 0) return;
    std::printf("  the map repainted with its floating controls, %d panned frames:\n", frames);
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
            // Settle: the pictures a pan reuses are drawn once the view stays
            // put, the markers' tiles too where a network is too large to
            // keep a picture for each of its markers.
            const auto markersSettled = [&] {
                view->repaint();
                MonitoringMapLiveCard *card = page.liveCard();
                for (const MarkerLayer *layer : {card->stationLayer(), card->stationCardLayer(), card->windArrowLayer(),
                                                 card->valueMarkerLayer(), card->heatLabelLayer(), card->barangayLabelLayer()})
                    if (layer->isVisible() && (layer->isStandingIn() || layer->isPreparingList())) return false;
                return !card->isPlacingLabels();
            };
            for (int i = 0; i < 3; ++i) {
                view->repaint();
                runEventsFor(20000, basemapReady);
            }
            QElapsedTimer settling;
            settling.start();
            runEventsFor(120000, markersSettled);
            const double settledMs = double(settling.elapsed());
            const auto pan = [&] {
                std::vector<double> times;
                for (int i = 0; i < frames; ++i) {
                    const double step = (i / 40) % 2 == 0 ? 6 : -6;
                    view->setCamera({view->viewport().toLatLng(QPointF(960 + step, 540 + step / 2)), start.zoom, 0});
                    // The frame the move calls for, as a drag paints it. Events
                    // handled first would paint it unmeasured, and what was
                    // timed would be a second frame at the same camera: the
                    // one that keeps a picture of a view holding still.
                    QElapsedTimer timer;
                    timer.start();
                    view->repaint();
                    times.push_back(double(timer.nsecsElapsed()) / 1e6);
                    QCoreApplication::processEvents();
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
            std::printf("  zoom %.2f, %-10s median %.2f ms (%.2f-%.2f), the map alone %.2f ms (markers' tiles in after "
                        "%.0f ms)\n",
                        zoom, setup.name, frame.median, frame.low, frame.high, alone.median, settledMs);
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
