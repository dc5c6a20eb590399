// How long the UI thread is held while the operations center reads its two
// large replies: the saved layouts and the configuration catalog, each about
// 7.5 MB, served by a plain HTTP server on a thread of its own. A timer on
// the UI thread ticking every millisecond records the longest stretch between
// two ticks (in the thread's processor time and on the wall clock) while the
// service fetches and reads the reply, as the page and the Configure dialog
// call it.
// Usage: operations_center_reply_block_bench [--rounds N] [--megabytes M] [--each]
//   --each  prints every round's longest block too
#include "core/platform/freed_memory.h"
#include "core/config/app_config.h"
#include "core/platform/secure_store.h"
#include "features/operations_center/data/operations_center_configuration_catalog_api_service.h"
#include "features/operations_center/data/operations_center_layout_api_service.h"

#include "path_reply_server.h"
#include "ui_block_probe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using namespace tovran;
using bench_probe::BlockProbe;

namespace {

class TokenStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return QStringLiteral("bench"); }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// A layout list of about `bytes`: workspaces of twelve tiles each, every tile
// with its station and a trend window, as a busy office would keep them.
QByteArray layoutsReply(qsizetype bytes) {
    Json layouts = Json::array();
    std::size_t size = 0;
    for (int id = 1; size < std::size_t(bytes); ++id) {
        Json items = Json::array();
        for (int i = 0; i < 12; ++i) {
            Json item{{"id", "c3f1a7e2-5b1d-4c1e-9a3b-" + std::to_string(100000000000 + id * 12 + i)},
                      {"widget_type", "temperature"},
                      {"x", (i % 4) * 3},
                      {"y", (i / 4) * 3},
                      {"width", 3},
                      {"height", 3},
                      {"is_pinned", false},
                      {"is_locked", i == 0},
                      {"config", {{"station_id", "IVALMO" + std::to_string(i)}, {"options", {{"trend_window", "6h"}}}}}};
            items.push_back(std::move(item));
        }
        Json layout{{"id", id},
                    {"name", "Workspace " + std::to_string(id)},
                    {"description", "Night shift wall"},
                    {"version", 3},
                    {"items", std::move(items)}};
        size += layout.dump().size() + 1;
        layouts.push_back(std::move(layout));
    }
    return QByteArray::fromStdString(Json{{"data", std::move(layouts)}}.dump());
}

// A catalog of about `bytes`, nearly all of it stations.
QByteArray catalogReply(qsizetype bytes) {
    Json stations = Json::array();
    std::size_t size = 0;
    for (int id = 1; size < std::size_t(bytes); ++id) {
        Json station{{"station_id", "IVALMO" + std::to_string(id)},
                     {"station_name", "Station " + std::to_string(id)},
                     {"neighborhood", "Poblacion"},
                     {"is_active", id % 7 != 0}};
        size += station.dump().size() + 1;
        stations.push_back(std::move(station));
    }
    Json barangays = Json::array();
    for (int id = 1; id <= 80; ++id)
        barangays.push_back(Json{{"id", id}, {"code", "VLM-" + std::to_string(id)}, {"name", "Barangay"}});
    Json data{{"stations", std::move(stations)},
              {"barangays", std::move(barangays)},
              {"map_layers", Json::array({Json{{"value", "rainfall"}, {"label", "Rainfall"}}})},
              {"alert_types", Json::array({Json{{"value", "wind"}, {"label", "Wind"}}})},
              {"trend_windows", Json::array({Json{{"value", "6h"}, {"label", "Last 6 hours"}}})}};
    return QByteArray::fromStdString(Json{{"data", std::move(data)}}.dump());
}

// Runs one fetch to its end, its failure included, with the event loop turning.
template <typename Fetch>
bool fetched(Fetch fetch) {
    bool done = false;
    bool ok = false;
    [](Fetch fetch, bool &done, bool &ok) -> QCoro::Task<void> {
        try {
            auto task = fetch();
            co_await std::move(task);
            ok = true;
        } catch (const std::exception &failure) {
            std::fprintf(stderr, "The fetch failed: %s\n", failure.what());
        }
        done = true;
    }(std::move(fetch), done, ok);
    QEventLoop loop;
    while (!done) loop.processEvents(QEventLoop::WaitForMoreEvents);
    return ok;
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 5;
    double megabytes = 7.5;
    const bool each = app.arguments().contains(QStringLiteral("--each"));
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds") rounds = QByteArray(argv[i + 1]).toInt();
        if (QByteArray(argv[i]) == "--megabytes") megabytes = QByteArray(argv[i + 1]).toDouble();
    }
    const auto bytes = qsizetype(megabytes * 1024 * 1024);
    const QByteArray layoutsBody = layoutsReply(bytes);
    const QByteArray catalogBody = catalogReply(bytes);
    PathReplyServer server([&](const QByteArray &head) { return head.contains("/options") ? catalogBody : layoutsBody; });
    AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:%1").arg(server.startServing()));
    SecureStore::setShared(std::make_shared<TokenStore>());

    std::printf("Longest UI-thread block while a %.1f MB reply is fetched and read (1 ms ticks), %d rounds\n",
                megabytes, rounds);
    std::printf("  %-26s %12s %12s %12s %8s\n", "reply", "worst cpu", "median cpu", "worst wall", ">50 ms");
    const auto measure = [&](const char *name, const auto &fetch) {
        std::vector<double> cpu;
        double wall = 0;
        int over = 0;
        for (int round = 0; round < rounds; ++round) {
            BlockProbe probe(1, 50);
            probe.start();
            if (!fetched(fetch)) return;
            // The probe notes a block at its next tick: one must come after the reading.
            QEventLoop settle;
            QTimer::singleShot(20, &settle, &QEventLoop::quit);
            settle.exec();
            probe.stop();
            cpu.push_back(probe.longestCpu());
            if (each) std::printf("    round %d: %.1f ms\n", round, probe.longestCpu());
            wall = std::max(wall, probe.longestWall());
            over += probe.overLimit();
        }
        std::sort(cpu.begin(), cpu.end());
        std::printf("  %-26s %9.1f ms %9.1f ms %9.1f ms %8d\n", name, cpu.back(), cpu[cpu.size() / 2], wall, over);
        std::fflush(stdout);
    };
    OperationsCenterLayoutApiService layouts;
    measure("layouts", [&] { return layouts.fetchLayouts(); });
    OperationsCenterConfigurationCatalogApiService catalog;
    measure("configuration catalog", [&] { return catalog.fetchCatalog(); });
    layouts.dispose();
    catalog.dispose();
    server.quit();
    server.wait();
    return 0;
}
