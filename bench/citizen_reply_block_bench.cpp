// How long the citizen app's UI thread is held while its two largest replies
// are read: the city forecast (public) and the map's barangay layers. A server
// on a thread of its own answers each with a reply of about 7.5 MB (just under
// the client's reply limit): the forecast carries a long hourly series beside
// its days, the layers a long run of recent readings in every row, as a
// richer backend would send. The same probe as the UI-block bench's records
// the longest stretch the UI thread could not run a short timer.
// Usage: citizen_reply_block_bench [rounds]
#include "core/platform/freed_memory.h"
#include "core/config/app_config.h"
#include "core/json/json.h"
#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/controllers/citizen_map_controller.h"

#include "path_reply_server.h"
#include "ui_block_probe.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace tovran;
using bench_probe::BlockProbe;

namespace {

// Only forecastReply() counts up to this. layersReply() comes to about the same size through its
// fixed counts, so a change here has to be carried over there by hand.
constexpr qsizetype targetBytes = 7'500'000;

QByteArray forecastReply() {
    Json data = Json::object();
    data["location"] = Json{{"name", "Valmorant City"}, {"province", "Ardelune"}, {"country", "Philippines"}};
    data["current"] = Json{{"temperature_c", 29.4}, {"humidity_percent", 78}, {"apparent_temperature_c", 33.1},
                           {"precipitation_mm", 0.4}, {"rain_mm", 0.4}, {"weather_code", 61},
                           {"cloud_cover_percent", 80}, {"wind_speed_kph", 12.5}};
    Json daily = Json::array();
    // The day is appended to "2026-06-1", giving 2026-06-10 to 2026-06-16; from the eleventh day
    // on the text would no longer be a date.
    for (int day = 0; day < 7; ++day)
        daily.push_back(Json{{"date", "2026-06-1" + std::to_string(day)}, {"weather_code", 61},
                             {"temperature_2m_max", 32.1}, {"temperature_2m_min", 24.3},
                             {"precipitation_sum_mm", 6.2}, {"precipitation_probability_max", 55},
                             {"wind_speed_10m_max", 18.4}});
    data["daily"] = daily;
    Json hourly = Json::object();
    for (const char *key : {"time", "temperature_2m", "relative_humidity_2m", "precipitation", "wind_speed_10m"})
        hourly[key] = Json::array();
    std::size_t size = 0;
    // The five lists run in parallel: entry n of each belongs to the same hour, so every pass
    // appends one value to all of them. At 36 bytes a pass the loop ends after 208,334 hours.
    for (int hour = 0; size < std::size_t(targetBytes); ++hour) {
        hourly["time"].push_back("2026-06-10T" + std::to_string(hour % 24) + ":00");
        hourly["temperature_2m"].push_back(24.0 + (hour % 90) / 10.0);
        hourly["relative_humidity_2m"].push_back(60 + hour % 35);
        hourly["precipitation"].push_back((hour % 13) / 10.0);
        hourly["wind_speed_10m"].push_back(8.5 + (hour % 40) / 4.0);
        // An estimate of the text one hour adds, which spares dumping the document to measure it:
        // the quoted time takes 18 or 19 bytes with its comma, the four numbers about 17 together.
        // Values of another length need another figure here.
        size += 36;
    }
    data["hourly"] = hourly;
    return QByteArray::fromStdString(Json{{"data", data}}.dump());
}

QByteArray layersReply() {
    Json rows = Json::array();
    for (int id = 1; id <= 42; ++id) {
        Json recent = Json::array();
        // One reading is about 40 bytes of text, so 42 rows of 4450 readings (186,900) come to
        // about 7.5 MB. Adding a field or a row moves the total, and this count has to make up for
        // it.
        for (int step = 0; step < 4450; ++step)
            recent.push_back(Json{{"t", 1781000000 + step * 300}, {"rain", (step % 17) / 10.0},
                                  {"temp", 24.0 + (step % 80) / 10.0}});
        rows.push_back(Json{{"barangay", {{"id", id}, {"code", "B" + std::to_string(id)},
                                          {"name", "Barangay " + std::to_string(id)}}},
                            {"status", "online"}, {"status_label", "Online"}, {"observed_at", "2026-06-10T08:00:00Z"},
                            {"values", {{"temperature_c", 29.1}, {"heat_index_c", 33.4}, {"humidity_percent", 74},
                                        {"rainfall_rate_mm_hr", 1.2}, {"rainfall_total_mm", 8.4},
                                        {"wind_speed_kph", 11}}},
                            {"recent", recent}});
    }
    return QByteArray::fromStdString(Json{{"data", {{"as_of_utc", "2026-06-10T08:00:00Z"}, {"layers", rows}}}}.dump());
}

// One entry per round in each list, in milliseconds. report() sorts the two apart, after which
// equal positions no longer mean the same round.
struct Figures {
    std::vector<double> cpu;
    std::vector<double> wall;
};

// Runs one load per round and notes that round's longest block. `start` must leave `done` false
// until the load has ended, and `done` must turn true after a failure too, as no time limit ends
// the wait.
template <typename Start, typename Done>
Figures measure(int rounds, Start start, Done done) {
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        // A new probe each round keeps one round's longest block out of the next. It starts before
        // start() so that the part of the load running before its first suspension is counted as
        // well.
        BlockProbe probe(3, 50);
        probe.start();
        start();
        QEventLoop loop;
        QTimer poll;
        // The check runs on the very thread being measured, so it can only see the end of a load
        // once that thread is free again.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        poll.start(5);
        loop.exec();
        // A few more ticks, so that what follows the answer counts too.
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
        probe.stop();
        figures.cpu.push_back(probe.longestCpu());
        figures.wall.push_back(probe.longestWall());
    }
    return figures;
}

// Takes the figures by value because it sorts them, and needs at least one round. The median is
// the entry at size / 2: the fourth smallest of 7, or the upper of the middle two for an even
// count.
void report(const char *name, qsizetype bytes, Figures figures) {
    std::sort(figures.cpu.begin(), figures.cpu.end());
    std::sort(figures.wall.begin(), figures.wall.end());
    std::printf("%-16s %5.2f MB  longest block: median %6.1f ms, max %6.1f ms (processor time); wall max %6.1f ms\n",
                name, double(bytes) / 1e6, figures.cpu[figures.cpu.size() / 2], figures.cpu.back(),
                figures.wall.back());
}

} // namespace

int main(int argc, char **argv) {
    tovran::returnLargeBlocksOnFree();
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, as are 0 and negative counts, so
    // report() has an entry to show.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QByteArray forecast = forecastReply();
    const QByteArray layers = layersReply();
    // The handler holds both replies by reference, so they must outlive the server's thread. A
    // request for any path other than the layers gets the forecast.
    PathReplyServer server(
        [&](const QByteArray &head) { return head.contains("/citizen/map/layers") ? layers : forecast; });
    const quint16 port = server.startServing();
    // The port is known only once the server has started, and the address has to be in place
    // before the controllers below send their requests.
    AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:%1").arg(port));

    {
        // Each round loads into a new controller, so none starts with an earlier answer. The old
        // ones stay until the block ends, which keeps their destruction out of the measured
        // rounds.
        std::vector<std::unique_ptr<CitizenHomeController>> controllers;
        report("forecast", forecast.size(), measure(rounds, [&] {
                   controllers.push_back(std::make_unique<CitizenHomeController>());
                   // QCoro runs the coroutine on after its task object is dropped at the end of
                   // this lambda. The controller must therefore stay alive, and the end of the
                   // load is read from isLoading().
                   auto task = controllers.back()->loadForecast();
                   Q_UNUSED(task);
               }, [&] { return !controllers.back()->isLoading(); }));
        // A load that failed also ends the wait, and its short block would pass for a good result.
        // Only the last round's controller is looked at.
        if (!controllers.back()->forecast()) std::printf("  (the forecast was not read: %s)\n",
                                                         qPrintable(controllers.back()->errorText().value_or(QString())));
    }
    {
        std::vector<std::unique_ptr<CitizenMapController>> controllers;
        report("map layers", layers.size(), measure(rounds, [&] {
                   controllers.push_back(std::make_unique<CitizenMapController>());
                   auto task = controllers.back()->loadLayers(QStringLiteral("bench-token"));
                   Q_UNUSED(task);
               }, [&] { return !controllers.back()->isLoading(); }));
        if (!controllers.back()->summary()) std::printf("  (the layers were not read: %s)\n",
                                                        qPrintable(controllers.back()->errorMessage().value_or(QString())));
    }
    // The thread is stopped and waited for while the replies its handler refers to still exist.
    server.quit();
    server.wait();
    return 0;
}
