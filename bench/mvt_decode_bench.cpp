// Decodes vector tiles as a tile worker does and reports the times: a
// generated tile of the size and make of an OpenStreetMap "QA" tile (one layer
// of every feature of a z12 city tile with all its tags and edit history:
// 80,605 features in about 7 MB), then every real-world tile of the shared
// fixtures.
//
// Usage: mvt_decode_bench [--fixtures DIR] [--runs N]
//   --fixtures  the shared fixtures folder (holding mvt/real-world) or its mvt folder
#include "core/map/vector/mvt_tile.h"
#include "spread.h"

#include <protozero/pbf_writer.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <string>
#include <vector>

using namespace tovran;

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Pages this thread touched for the first time.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

class Lcg {
public:
    quint32 next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int below(int n) { return int(next() % quint32(n)); }

private:
    quint32 state_ = 4242;
};

quint32 zigzag(qint32 v) { return quint32((v << 1) ^ (v >> 31)); }

// One layer "osm" holding every feature with its tags and edit history, as
// OpenStreetMap QA tiles do: buildings, roads and points of interest, each
// with a unique id, changeset and timestamp and a user from a few thousand.
QByteArray osmQaTile() {
    constexpr int featureCount = 80605;
    Lcg random;
    std::vector<std::string> keys{"@id", "@type", "@version", "@changeset", "@uid", "@user", "@timestamp",
                                  "building", "highway", "name", "amenity", "addr:street", "addr:housenumber",
                                  "oneway", "surface", "shop", "building:levels"};
    enum Key { id, type, version, changeset, uid, user, timestamp, building, highway, name, amenity, street,
               housenumber, oneway, surface, shop, levels };
    // Values are written once and referred to by index, as encoders do.
    struct Value {
        bool text;
        std::string s;
        qint64 i;
    };
    std::vector<Value> values;
    std::map<std::string, quint32> textIndex;
    std::map<qint64, quint32> intIndex;
    const auto text = [&](const std::string &s) {
        const auto [it, added] = textIndex.emplace(s, quint32(values.size()));
        if (added) values.push_back({true, s, 0});
        return it->second;
    };
    const auto integer = [&](qint64 i) {
        const auto [it, added] = intIndex.emplace(i, quint32(values.size()));
        if (added) values.push_back({false, {}, i});
        return it->second;
    };
    static const char *const kinds[] = {"residential", "service", "footway", "tertiary", "secondary", "primary", "track"};
    static const char *const amenities[] = {"restaurant", "cafe", "school", "bank", "pharmacy", "place_of_worship"};

    std::string layer;
    protozero::pbf_writer layerWriter(layer);
    layerWriter.add_uint32(15, 2);
    layerWriter.add_string(1, "osm");
    for (int f = 0; f < featureCount; ++f) {
        const int roll = random.below(100);
        const int geometryType = roll < 60 ? 3 : roll < 85 ? 2 : 1;
        std::vector<quint32> tags;
        const auto tag = [&tags](int key, quint32 value) {
            tags.push_back(quint32(key));
            tags.push_back(value);
        };
        tag(id, integer(100000000 + qint64(f) * 7));
        tag(type, text(geometryType == 1 ? "node" : "way"));
        tag(version, integer(1 + random.below(12)));
        tag(changeset, integer(30000000 + random.below(4000000)));
        const int person = random.below(3000);
        tag(uid, integer(10000 + person * 13));
        tag(user, text("mapper_" + std::to_string(person)));
        tag(timestamp, integer(1300000000 + random.below(400000000)));
        if (geometryType == 3) {
            tag(building, text(random.below(10) < 8 ? "yes" : "house"));
            if (random.below(4) == 0) {
                tag(street, text("Street " + std::to_string(random.below(900))));
                tag(housenumber, text(std::to_string(1 + random.below(300))));
            }
            if (random.below(5) == 0) tag(levels, integer(1 + random.below(6)));
        } else if (geometryType == 2) {
            tag(highway, text(kinds[random.below(7)]));
            if (random.below(2) == 0) tag(name, text("Road " + std::to_string(random.below(2500))));
            if (random.below(6) == 0) tag(oneway, text("yes"));
            if (random.below(3) == 0) tag(surface, text(random.below(2) ? "asphalt" : "unpaved"));
        } else {
            tag(amenity, text(amenities[random.below(6)]));
            tag(name, text("Place " + std::to_string(random.below(20000))));
            if (random.below(4) == 0) tag(shop, text("convenience"));
        }

        std::vector<quint32> geometry;
        int x = 64 + random.below(3968), y = 64 + random.below(3968);
        geometry.push_back(1 | (1 << 3));
        geometry.push_back(zigzag(x));
        geometry.push_back(zigzag(y));
        if (geometryType == 3) {
            const int corners = 4 + random.below(6);
            geometry.push_back(2 | quint32((corners - 1) << 3));
            for (int c = 1; c < corners; ++c) {
                const int dx = random.below(41) - 20, dy = random.below(41) - 20;
                geometry.push_back(zigzag(dx));
                geometry.push_back(zigzag(dy));
            }
            geometry.push_back(7 | (1 << 3));
        } else if (geometryType == 2) {
            const int points = 3 + random.below(30);
            geometry.push_back(2 | quint32((points - 1) << 3));
            for (int c = 1; c < points; ++c) {
                geometry.push_back(zigzag(random.below(61) - 30));
                geometry.push_back(zigzag(random.below(61) - 30));
            }
        }
        std::string feature;
        protozero::pbf_writer featureWriter(feature);
        featureWriter.add_uint64(1, quint64(f + 1));
        featureWriter.add_packed_uint32(2, tags.begin(), tags.end());
        featureWriter.add_enum(3, geometryType);
        featureWriter.add_packed_uint32(4, geometry.begin(), geometry.end());
        layerWriter.add_message(2, feature);
    }
    for (const auto &key : keys) layerWriter.add_string(3, key);
    for (const Value &value : values) {
        std::string encoded;
        protozero::pbf_writer valueWriter(encoded);
        if (value.text) valueWriter.add_string(1, value.s);
        else valueWriter.add_int64(4, value.i);
        layerWriter.add_message(4, encoded);
    }
    layerWriter.add_uint32(5, 4096);
    std::string tile;
    protozero::pbf_writer(tile).add_message(3, layer);
    return QByteArray(tile.data(), qsizetype(tile.size()));
}

std::size_t featuresOf(const MvtTile &tile) {
    std::size_t count = 0;
    for (const auto &layer : tile.layers) count += layer.features.size();
    return count;
}

// Decoded again and again on this one thread; the thread's own processor
// time, so that a machine busy with other work does not count.
Spread decodeTimes(const QByteArray &bytes, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const double start = threadCpuMs();
        const MvtTile tile = decodeMvt(bytes);
        times.push_back(threadCpuMs() - start);
    }
    return spreadOf(times);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QString fixtures = QStringLiteral(TOVRAN_SOURCE_DIR "/../shared/fixtures");
    int runs = 15;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--fixtures") && i + 1 < args.size()) fixtures = args[++i];
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) runs = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "Unknown argument %s; see the head of bench/mvt_decode_bench.cpp.\n", qPrintable(args[i]));
            return 2;
        }
    }

    const QByteArray qa = osmQaTile();
    // The process's first decode pays for every page of memory the decoded
    // tile takes (costly where page faults trap to a hypervisor); later ones
    // reuse memory the allocator keeps.
    const double firstStart = threadCpuMs();
    const long faultsBefore = minorFaults();
    std::size_t features = 0;
    qint64 decodedBytes = 0;
    {
        const MvtTile decoded = decodeMvt(qa);
        features = featuresOf(decoded);
        decodedBytes = decoded.approximateBytes();
    }
    const double first = threadCpuMs() - firstStart;
    const long faults = minorFaults() - faultsBefore;
    const Spread big = decodeTimes(qa, runs);
    std::printf("generated QA tile (%zu features, %.1f MB): first decode %.1f ms (%ld page faults, about %.0f MB "
                "decoded), then median %.1f ms (%.1f-%.1f) of thread time, %d runs\n",
                features, double(qa.size()) / 1e6, first, faults, double(decodedBytes) / 1e6, big.median, big.low,
                big.high, runs);

    QString realWorld = fixtures + QStringLiteral("/mvt/real-world");
    if (!QDir(realWorld).exists()) realWorld = fixtures + QStringLiteral("/real-world");
    if (!QDir(realWorld).exists()) {
        std::printf("No real-world tiles under %s; skipped.\n", qPrintable(fixtures));
        return 0;
    }
    for (const QString &city : QDir(realWorld).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        std::vector<QByteArray> tiles;
        qint64 bytes = 0;
        for (const QFileInfo &info : QDir(realWorld + QLatin1Char('/') + city).entryInfoList(QDir::Files, QDir::Name)) {
            QFile file(info.filePath());
            if (!file.open(QIODevice::ReadOnly)) continue;
            tiles.push_back(file.readAll());
            bytes += tiles.back().size();
        }
        if (tiles.empty()) continue;
        std::vector<double> medians;
        double slowest = 0;
        for (const QByteArray &tile : tiles) {
            const Spread spread = decodeTimes(tile, std::max(3, runs / 3));
            medians.push_back(spread.median);
            slowest = std::max(slowest, spread.median);
        }
        const Spread each = spreadOf(medians);
        std::printf("%s: %zu tiles, %.1f MB: decode median %.2f ms a tile, slowest %.2f ms\n", qPrintable(city),
                    tiles.size(), double(bytes) / 1e6, each.median, slowest);
    }
    return 0;
}
