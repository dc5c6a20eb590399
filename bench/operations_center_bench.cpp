// The operations center's workspace at 1920x1080 with twelve tiles (four
// live station tiles, five trend tiles over 24 hours of five-minute points,
// the live map and two alert tiles) fed by the stand-in backend in-process:
// the median full repaint, every frame of a tile drag, how many tiles a
// poller tick repaints, and the paints and timer wake-ups of the page at rest.
//
// Usage: operations_center_bench [--runs N] [--idle-seconds S]
#include "core/platform/freed_memory.h"
#include "core/config/app_config.h"
#include "core/platform/secure_store.h"
#include "features/alerts/data/alert_center_api_service.h"
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_live_data_controller.h"
#include "features/operations_center/controllers/operations_center_trend_controller.h"
#include "features/operations_center/data/operations_center_live_data_api_service.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/widgets/operations_center_static_workspace.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"

#include "backend_state.h"
#include "dev_backend.h"
#include "spread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tovran;
using Type = OperationsCenterWidgetType;

namespace {

// Answers each read with the same token whatever key is asked for, and drops writes and removals,
// so nothing the controllers store can change the session during a run.
class TokenStore : public SecureStore {
public:
    explicit TokenStore(QString token) : token_(std::move(token)) {}
    QCoro::Task<std::optional<QString>> read(QString) override { co_return token_; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }

private:
    QString token_;
};

// Turns the event loop until the time is up or `until` holds; an empty `until` means the whole
// time. The condition is tested before each round and a timeout is not reported, so callers go on
// with whatever has arrived. The 200 microsecond sleep keeps the wait from spinning a core.
void runEventsFor(int milliseconds, const std::function<bool()> &until = {}) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds && !(until && until())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

// Counts paints per widget and timer wake-ups anywhere in the application.
class EventCounter : public QObject {
public:
    QHash<QObject *, int> paints;
    int timers = 0;
    int allPaints = 0;

protected:
    // Installed on the application object, this sees events before their receivers do. It returns
    // false so that they still reach their widgets; true would swallow the very paints being
    // counted.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            ++allPaints;
        } else if (event->type() == QEvent::Timer) {
            ++timers;
        }
        return false;
    }
};

QList<OperationsCenterLayoutItem> twelveTiles(const QStringList &stations) {
    // Stations are dealt out in turn: with three of them, live tiles 0 to 3 get stations 0, 1, 2
    // and 0. An empty list gives tiles with no station instead of a modulo by zero.
    const auto station = [&](int i) { return stations.isEmpty() ? QString() : stations.at(i % stations.size()); };
    const auto config = [&](int i, bool trend) {
        Json options = Json::object();
        if (trend) options["trend_window"] = "24h";
        return OperationsCenterWidgetConfig(station(i), options);
    };
    QList<OperationsCenterLayoutItem> items;
    // Row band 0: four live tiles, 3 wide.
    for (int i = 0; i < 4; ++i)
        items << OperationsCenterLayoutItem(QStringLiteral("live-%1").arg(i), Type::stationStatus, i * 3, 0, 3, 2,
                                            false, false, config(i, false));
    // The map and two alert tiles.
    items << OperationsCenterLayoutItem(QStringLiteral("map"), Type::liveMonitoringMap, 0, 2, 6, 6);
    items << OperationsCenterLayoutItem(QStringLiteral("alerts-0"), Type::activeAlerts, 6, 2, 3, 6);
    items << OperationsCenterLayoutItem(QStringLiteral("alerts-1"), Type::activeAlerts, 9, 2, 3, 6);
    // Five trend tiles below.
    const QList<Type> trends{Type::temperature, Type::humidity, Type::wind, Type::pressure, Type::rainfall};
    int x = 0;
    for (int i = 0; i < trends.size(); ++i) {
        // Widths 2, 2, 3, 2 and 3 put the tiles at x = 0, 2, 4, 7 and 9 and end at column 12, like
        // the rows above. They start at row 8 because the map and alert tiles take rows 2 to 7.
        const int width = (trends.at(i) == Type::wind || trends.at(i) == Type::rainfall) ? 3 : 2;
        items << OperationsCenterLayoutItem(QStringLiteral("trend-%1").arg(i), trends.at(i), x, 8, width, 3, false,
                                            false, config(i, true));
        x += width;
    }
    return items;
}

} // namespace

int main(int argc, char **argv) {
    tovran::returnLargeBlocksOnFree();
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 40;
    int idleSeconds = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs") runs = QByteArray(argv[i + 1]).toInt();
        if (QByteArray(argv[i]) == "--idle-seconds") idleSeconds = QByteArray(argv[i + 1]).toInt();
    }
    AppTheme::prepareApplication();
    MaterialIcon::loadFont();

    devbackend::DevBackend backend;
    if (!backend.listen()) {
        std::fprintf(stderr, "The stand-in backend could not listen.\n");
        return 1;
    }
    auto &state = backend.state();
    const QString token = state.issueToken(state.accountByEmail(QStringLiteral("admin@tovran.demo"))->id,
                                           QStringLiteral("bench"));
    // Store and address are set before the services are built and the controllers started, so the
    // first requests already find them.
    SecureStore::setShared(std::make_shared<TokenStore>(token));
    AppConfig::overrideCurrent(backend.baseUrl());

    auto *live = new OperationsCenterLiveDataController(new OperationsCenterLiveDataApiService);
    auto *trends = new OperationsCenterTrendController(new OperationsCenterTrendDataApiService);
    auto *alerts = new OperationsCenterAlertDataController(new AlertCenterApiService);
    live->start();
    trends->start();
    alerts->start();
    // Trends are left out of this wait because their tiles do not exist yet. The stations have to
    // come first, since the tiles are built from their ids.
    runEventsFor(20000, [&] { return live->hasLoaded() && alerts->hasLoaded(); });
    QStringList stations;
    for (const auto &station : live->stations()) stations << station.stationId;

    QWidget window;
    AppTheme::apply(&window, AppTheme::lightTheme());
    window.resize(1920, 1080);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(12, 12, 12, 12);
    auto *canvas = new OperationsCenterStaticWorkspace(OperationsCenterTileSources{live, trends, alerts});
    column->addWidget(canvas, 0, Qt::AlignTop | Qt::AlignLeft);
    OperationsCenterWorkspaceActions actions;
    // The gesture callbacks do nothing, so nothing outside the canvas answers the drag below.
    actions.move = [](const QString &, int, int) {};
    actions.resize = [](const QString &, int, int, int, int) {};
    actions.select = [](const QString &) {};
    canvas->setInputs({twelveTiles(stations), true, std::nullopt, actions});
    canvas->setAvailableSize(1920 - 24, 1080 - 24);
    window.show();
    // The trend tiles hold their queries now; wait for their first answers.
    runEventsFor(20000, [&] { return !trends->isPassRunning(); });
    // Half a second more lets queued layout and paint events drain before anything is timed.
    runEventsFor(500);

    std::vector<double> full;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // repaint() paints before it returns, where update() would only queue a paint, so the
        // timer covers the whole frame.
        window.repaint();
        full.push_back(timer.nsecsElapsed() / 1e6);
    }

    // A drag of a trend tile across the canvas, one frame per pointer step.
    std::vector<double> frames;
    const QString dragged = QStringLiteral("trend-0");
    canvas->beginDrag(dragged);
    window.repaint();
    for (int step = 0; step < 120; ++step) {
        QElapsedTimer timer;
        timer.start();
        // The x steps are 60 of +9 and then 60 of -9, so they cancel out; y alternates -3 and +4,
        // which adds up to 60 over the 120 steps. The move and its paint are timed together as one
        // frame.
        canvas->dragBy(dragged, QPointF(step < 60 ? 9 : -9, step % 2 ? 4 : -3));
        window.repaint();
        frames.push_back(timer.nsecsElapsed() / 1e6);
    }
    canvas->cancelGesture();
    // Paints the end of the gesture now, so that it is not counted as part of the tick that
    // follows.
    window.repaint();

    // A live poller tick: which tiles paint again.
    EventCounter counter;
    app.installEventFilter(&counter);
    QList<QWidget *> tiles;
    for (const auto &item : canvas->inputs().items) tiles << canvas->tileWidget(item.id());
    auto tick = live->refresh();
    runEventsFor(10000, [&] { return !live->isRefreshing(); });
    // Widgets that called update() paint from the event loop, so it turns a little longer before
    // the counts are read.
    runEventsFor(300);
    int repaintedTiles = 0;
    for (QWidget *tile : tiles) {
        bool painted = counter.paints.value(tile) > 0;
        // findChildren() descends through all levels, and a tile counts once however many of its
        // widgets painted.
        for (QWidget *child : tile->findChildren<QWidget *>()) painted |= counter.paints.value(child) > 0;
        repaintedTiles += painted ? 1 : 0;
    }

    // At rest: nothing should paint or wake up between ticks.
    counter.paints.clear();
    counter.allPaints = 0;
    counter.timers = 0;
    runEventsFor(idleSeconds * 1000);
    const int idlePaints = counter.allPaints;
    const int idleTimers = counter.timers;
    app.removeEventFilter(&counter);

    const Spread fullSpread = spreadOf(full);
    const Spread frameSpread = spreadOf(frames);
    std::printf("operations center workspace, 12 tiles at 1920x1080 (%lld stations from the stand-in backend)\n",
                static_cast<long long>(stations.size()));
    std::printf("  full repaint      median %.2f ms  (min %.2f, max %.2f, %d runs)\n", fullSpread.median,
                fullSpread.low, fullSpread.high, runs);
    std::printf("  drag frames       median %.2f ms  (min %.2f, max %.2f, %zu frames, %zu over 8 ms)\n",
                frameSpread.median, frameSpread.low, frameSpread.high, frames.size(),
                static_cast<size_t>(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 8; })));
    std::printf("  live poller tick  %d of %lld tiles repainted\n", repaintedTiles, static_cast<long long>(tiles.size()));
    std::printf("  at rest (%d s)     %d paints, %d timer wake-ups\n", idleSeconds, idlePaints, idleTimers);

    // The canvas was handed the three controllers, so it goes before them. Deleting it also takes
    // it out of the window's children, so the window's destructor does not delete it again.
    delete canvas;
    alerts->dispose();
    trends->dispose();
    live->dispose();
    delete alerts;
    delete trends;
    delete live;
    return 0;
}
