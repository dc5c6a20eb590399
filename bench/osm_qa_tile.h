/*
 * Encodes a synthetic vector tile in memory from a fixed-seed generator, so the same feature count
 * gives the same bytes on each call. Type, tags and geometry draw from one random sequence, so
 * adding, dropping or reordering a draw changes everything after it. Tags are pairs of indexes
 * into a key list and a pool of shared values; both are written after the features, when the pool
 * is complete. Each nested message is built in its own string and then copied into its parent.
 */
#pragma once

// A generated tile of the size and make of an OpenStreetMap "QA" tile: one
// layer "osm" of every feature of a city tile with all its tags and edit
// history. 80,605 features make about 7 MB; about 11,500 make 1 MB.
#include <protozero/pbf_writer.hpp>

#include <QByteArray>

#include <map>
#include <string>
#include <vector>

namespace tovran::bench {

class QaRandom {
public:
    quint32 next() {
        // Unsigned overflow does the modulo 2^32. The low bits of such a generator repeat after
        // short periods, so next() drops eight of them. From 4242 the first state is 3779851977
        // and next() returns 14765046, so the first below(100) is 46 and the first feature a
        // polygon.
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Gives 0 to n - 1; n must be above zero.
    int below(int n) { return int(next() % quint32(n)); }

private:
    quint32 state_ = 4242;
};

// Maps signed to unsigned so that small negative numbers stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3, and -20 becomes 39.
inline quint32 qaZigzag(qint32 v) { return quint32((v << 1) ^ (v >> 31)); }

// One layer "osm" holding every feature with its tags and edit history, as
// OpenStreetMap QA tiles do: buildings, roads and points of interest, each
// with a unique id, changeset and timestamp and a user from a few thousand.
inline QByteArray osmQaTile(int featureCount = 80605) {
    QaRandom random;
    std::vector<std::string> keys{"@id", "@type", "@version", "@changeset", "@uid", "@user", "@timestamp",
                                  "building", "highway", "name", "amenity", "addr:street", "addr:housenumber",
                                  "oneway", "surface", "shop", "building:levels"};
    // The enumerators are positions in `keys`, so both lists must keep the same order and length;
    // highway, for example, is 8 in both.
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
    // The candidate index is the pool's size before the insert, which is where a new value will
    // land. For a known string emplace() changes nothing and the earlier index is returned.
    const auto text = [&](const std::string &s) {
        const auto [it, added] = textIndex.emplace(s, quint32(values.size()));
        if (added) values.push_back({true, s, 0});
        return it->second;
    };
    // Numbers have their own map but share the pool, so 5 and "5" get separate entries with
    // different indexes.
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
        // Drawn once and used for both tags, so an id and a name always belong together: person 2
        // is uid 10026 and "mapper_2".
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
        // A command packs its code in the low three bits and its repeat count above them. This is
        // one move, 9; four corners make three line steps below, 2 | (3 << 3) = 26. Coordinates
        // after the move are offsets from the previous point.
        geometry.push_back(1 | (1 << 3));
        geometry.push_back(qaZigzag(x));
        geometry.push_back(qaZigzag(y));
        if (geometryType == 3) {
            const int corners = 4 + random.below(6);
            geometry.push_back(2 | quint32((corners - 1) << 3));
            for (int c = 1; c < corners; ++c) {
                const int dx = random.below(41) - 20, dy = random.below(41) - 20;
                geometry.push_back(qaZigzag(dx));
                geometry.push_back(qaZigzag(dy));
            }
            // Closes the ring back to its first corner, which is therefore not written a second
            // time.
            geometry.push_back(7 | (1 << 3));
        } else if (geometryType == 2) {
            const int points = 3 + random.below(30);
            geometry.push_back(2 | quint32((points - 1) << 3));
            for (int c = 1; c < points; ++c) {
                geometry.push_back(qaZigzag(random.below(61) - 30));
                geometry.push_back(qaZigzag(random.below(61) - 30));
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
    // Readers find keys and values by position, so both must go out in the order in which their
    // indexes were given.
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

} // namespace tovran::bench
