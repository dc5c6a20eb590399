#include "core/map/vector/feature_selection_cache.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"

#include <QPolygon>
#include <QTest>

#include "support/test_vector_tile.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

using namespace tovran;

namespace {

// One layer "osm" of points whose "kind" tags are given.
std::shared_ptr<const MvtTile> tileOf(const std::vector<std::string> &kinds) {
    test::TestLayer layer{"osm", {}};
    int x = 10;
    for (const auto &kind : kinds) layer.features.push_back({1, {{x += 10, 20}}, {{"kind", kind}}});
    return std::make_shared<const MvtTile>(decodeMvt(test::encodeTestTile({layer})));
}

StyleLayer styleWithFilter(const char *filter) {
    StyleLayer layer;
    layer.sourceLayer = QStringLiteral("osm");
    if (filter) layer.filter = StyleExpression::parseFilter(Json::parse(filter));
    return layer;
}

// The "kind" of every feature a selection holds, in order.
QStringList kindsIn(const FeatureSelection &selection, const MvtLayer &layer) {
    QStringList kinds;
    for (const MvtFeature &feature : selection) kinds << layer.property(feature, QStringLiteral("kind"))->toText();
    return kinds;
}

// Points that have or lack "kind", "name" and "levels" tags, in a layer whose
// key table holds "name" twice, as a tile made by another writer may; then a
// line and an area of the kind "road".
std::shared_ptr<const MvtTile> mixedTile() {
    MvtLayer layer;
    layer.name = QStringLiteral("osm");
    layer.keys = {QStringLiteral("kind"), QStringLiteral("name"), QStringLiteral("levels"), QStringLiteral("name"),
                  QStringLiteral("other")};
    layer.values = {StyleValue("road"), StyleValue("school"), StyleValue(5), StyleValue(2), StyleValue("Rizal"),
                    StyleValue("park"), StyleValue("5")};
    const std::vector<std::vector<MvtTag>> features{
        {{0, 0}},          // kind road
        {{0, 1}, {1, 4}},  // kind school, name
        {{2, 2}},          // levels 5
        {{2, 3}, {0, 0}},  // levels 2, kind road
        {{3, 4}},          // name, under the key's second entry
        {{4, 0}},          // other road, no kind
        {},                // nothing
        {{0, 5}, {2, 6}},  // kind park, levels "5"
    };
    for (const auto &tags : features) layer.addFeature(MvtGeometryType::point, std::nullopt, tags, {QPolygon({QPoint(1, 1)})});
    const std::vector<MvtTag> road{{0, 0}};
    layer.addFeature(MvtGeometryType::lineString, std::nullopt, road, {QPolygon({QPoint(1, 1), QPoint(9, 9)})});
    layer.addFeature(MvtGeometryType::polygon, 7, road,
                     {QPolygon({QPoint(0, 0), QPoint(8, 0), QPoint(8, 8), QPoint(0, 8), QPoint(0, 0)})});
    std::vector<MvtLayer> layers;
    layers.push_back(std::move(layer));
    return std::make_shared<const MvtTile>(std::move(layers));
}

// Features of every combination of "kind" (texts, a truth value or none),
// "levels" (numbers, a number as text or none) and "surface" (or none), each
// twice with its tags in turned order and of another geometry type; every
// third has a "name", under either of the two entries the key table holds.
std::shared_ptr<const MvtTile> combinationsTile() {
    MvtLayer layer;
    layer.name = QStringLiteral("osm");
    layer.keys = {QStringLiteral("kind"), QStringLiteral("levels"), QStringLiteral("surface"), QStringLiteral("name"),
                  QStringLiteral("name")};
    layer.values = {StyleValue("road"), StyleValue("school"), StyleValue("park"), StyleValue(true),
                    StyleValue(5),      StyleValue(2),        StyleValue("5"),    StyleValue("paved"),
                    StyleValue("unpaved"), StyleValue("Rizal")};
    const std::vector<int> kinds{0, 1, 2, 3, -1}, levels{4, 5, 6, -1}, surfaces{7, 8, -1};
    const QList<QPolygon> shapes[] = {{QPolygon({QPoint(1, 1)})},
                                      {QPolygon({QPoint(1, 1), QPoint(9, 9)})},
                                      {QPolygon({QPoint(0, 0), QPoint(8, 0), QPoint(8, 8), QPoint(0, 8), QPoint(0, 0)})}};
    const MvtGeometryType types[] = {MvtGeometryType::point, MvtGeometryType::lineString, MvtGeometryType::polygon};
    int made = 0;
    for (int turned = 0; turned < 2; ++turned) {
        for (const int kind : kinds) {
            for (const int level : levels) {
                for (const int surface : surfaces) {
                    std::vector<MvtTag> tags;
                    if (kind >= 0) tags.push_back({0, quint32(kind)});
                    if (level >= 0) tags.push_back({1, quint32(level)});
                    if (surface >= 0) tags.push_back({2, quint32(surface)});
                    if (made % 3 == 0) tags.push_back({quint32(3 + made / 3 % 2), 9});
                    if (turned) std::reverse(tags.begin(), tags.end());
                    layer.addFeature(types[(made + turned) % 3], std::nullopt, tags, shapes[(made + turned) % 3]);
                    ++made;
                }
            }
        }
    }
    std::vector<MvtLayer> layers;
    layers.push_back(std::move(layer));
    return std::make_shared<const MvtTile>(std::move(layers));
}

} // namespace

class TestFeatureSelectionCache : public QObject {
    Q_OBJECT

private slots:
    // Asked again, the cache answers as the filter does, at each zoom.
    void select_keptAnswersAreTheFiltersAtEachZoom_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("atZoom12");
        QTest::addColumn<QStringList>("atZoom14");
        const QStringList every{"road", "school", "road", "park"};
        QTest::newRow("no filter") << QString() << every << every;
        QTest::newRow("legacy") << "[\"==\", \"kind\", \"road\"]" << QStringList{"road", "road"} << QStringList{"road", "road"};
        QTest::newRow("none passes") << "[\"has\", \"name\"]" << QStringList() << QStringList();
        QTest::newRow("reads the zoom")
            << "[\"any\", [\"==\", [\"get\", \"kind\"], \"school\"], [\">=\", [\"zoom\"], 14]]" << QStringList{"school"} << every;
        QTest::newRow("reads the zoom in a match")
            << "[\"match\", [\"get\", \"kind\"], \"park\", [\"<\", [\"zoom\"], 13], false]" << QStringList{"park"} << QStringList();
    }
    void select_keptAnswersAreTheFiltersAtEachZoom() {
        QFETCH(QString, filter);
        QFETCH(QStringList, atZoom12);
        QFETCH(QStringList, atZoom14);
        FeatureSelectionCache cache;
        const auto tile = tileOf({"road", "school", "road", "park"});
        const MvtLayer &layer = tile->layers.front();
        const std::string text = filter.toStdString();
        const StyleLayer style = styleWithFilter(filter.isEmpty() ? nullptr : text.c_str());
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(kindsIn(cache.select(tile, layer, style, 12), layer), atZoom12);
            QCOMPARE(kindsIn(cache.select(tile, layer, style, 14), layer), atZoom14);
        }
    }

    // A filter's answer is the same whether a feature is read through, passed
    // over for lacking a tag that every feature it lets through has, or given
    // the answer of another feature with the same value of the one tag the
    // filter, or a part of it under all, any or a negation, reads: null
    // compared, matched or listed, fallbacks, keys the layer names twice or
    // not at all, values of another type, the zoom, type and id read with a
    // tag, and combinations of them.
    void select_sameAsReadingEveryFeature_data() {
        QTest::addColumn<QString>("filter");
        QTest::newRow("legacy equal") << "[\"==\", \"kind\", \"road\"]";
        QTest::newRow("equal") << "[\"==\", [\"get\", \"kind\"], \"school\"]";
        QTest::newRow("equal, reversed") << "[\"==\", \"school\", [\"get\", \"kind\"]]";
        QTest::newRow("equal to null") << "[\"==\", \"kind\", null]";
        QTest::newRow("not equal") << "[\"!=\", \"kind\", \"road\"]";
        QTest::newRow("in") << "[\"in\", \"kind\", \"road\", \"park\"]";
        QTest::newRow("in, with null") << "[\"in\", \"kind\", \"road\", null]";
        QTest::newRow("not in") << "[\"!in\", \"kind\", \"road\"]";
        QTest::newRow("ordered") << "[\">=\", [\"get\", \"levels\"], 3]";
        QTest::newRow("ordered, reversed") << "[\"<\", 3, [\"get\", \"levels\"]]";
        QTest::newRow("match, false fallback") << "[\"match\", [\"get\", \"kind\"], [\"road\", \"park\"], true, false]";
        QTest::newRow("match, true fallback") << "[\"match\", [\"get\", \"kind\"], \"road\", false, true]";
        QTest::newRow("has") << "[\"has\", \"levels\"]";
        QTest::newRow("has a key named twice") << "[\"has\", \"name\"]";
        QTest::newRow("has a key named nowhere") << "[\"has\", \"colour\"]";
        QTest::newRow("not has") << "[\"!has\", \"kind\"]";
        QTest::newRow("a value") << "[\"get\", \"levels\"]";
        QTest::newRow("all") << "[\"all\", [\">=\", [\"zoom\"], 10], [\"==\", \"kind\", \"road\"], [\"has\", \"levels\"]]";
        QTest::newRow("any of one key") << "[\"any\", [\"==\", \"kind\", \"school\"], [\"==\", \"kind\", \"park\"]]";
        QTest::newRow("any of two keys") << "[\"any\", [\"==\", \"kind\", \"school\"], [\"has\", \"levels\"]]";
        QTest::newRow("none") << "[\"none\", [\"==\", \"kind\", \"road\"]]";
        QTest::newRow("a value made a number") << "[\">=\", [\"to-number\", [\"get\", \"levels\"]], 3]";
        QTest::newRow("a key and the type") << "[\"all\", [\"==\", \"$type\", \"LineString\"], [\"==\", \"kind\", \"road\"]]";
        QTest::newRow("a key and the id") << "[\"all\", [\"==\", [\"id\"], 7], [\"==\", \"kind\", \"road\"]]";
        QTest::newRow("a key by expression") << "[\"==\", [\"get\", [\"concat\", \"ki\", \"nd\"]], \"road\"]";
        // Parts that read a tag each, or more.
        QTest::newRow("all of two keys") << "[\"all\", [\"==\", \"kind\", \"road\"], [\"==\", \"surface\", \"unpaved\"]]";
        QTest::newRow("all of in and not equal")
            << "[\"all\", [\"in\", \"kind\", \"road\", \"park\"], [\"!=\", \"surface\", \"paved\"]]";
        QTest::newRow("all of not in and not has") << "[\"all\", [\"!in\", \"kind\", \"road\"], [\"!has\", \"levels\"]]";
        QTest::newRow("all of has, not has and a key named twice")
            << "[\"all\", [\"has\", \"kind\"], [\"!has\", \"surface\"], [\"has\", \"name\"]]";
        QTest::newRow("any of a text and a number")
            << "[\"any\", [\"==\", \"kind\", \"school\"], [\">=\", [\"get\", \"levels\"], 3]]";
        QTest::newRow("none of two keys") << "[\"none\", [\"==\", \"kind\", \"road\"], [\"has\", \"surface\"]]";
        QTest::newRow("numbers between, and a text")
            << "[\"all\", [\">\", \"levels\", 2], [\"<=\", [\"get\", \"levels\"], 5], [\"!=\", \"kind\", \"park\"]]";
        QTest::newRow("a number compared as text") << "[\"all\", [\"==\", \"levels\", \"5\"], [\"has\", \"kind\"]]";
        QTest::newRow("a truth value") << "[\"all\", [\"==\", [\"get\", \"kind\"], true], [\"<\", [\"get\", \"levels\"], 9]]";
        QTest::newRow("not a truth value") << "[\"all\", [\"!=\", \"kind\", true], [\"==\", [\"get\", \"levels\"], 5]]";
        QTest::newRow("all with a key named nowhere")
            << "[\"all\", [\"==\", \"kind\", \"road\"], [\"!=\", \"colour\", \"red\"]]";
        QTest::newRow("any with a key named nowhere") << "[\"any\", [\"has\", \"colour\"], [\"==\", \"surface\", \"paved\"]]";
        QTest::newRow("all with the zoom")
            << "[\"all\", [\">=\", [\"zoom\"], 10], [\"==\", \"kind\", \"road\"], [\"has\", \"surface\"]]";
        QTest::newRow("all with the zoom, never") << "[\"all\", [\">=\", [\"zoom\"], 13], [\"has\", \"kind\"]]";
        QTest::newRow("any with the zoom, always") << "[\"any\", [\"<\", [\"zoom\"], 13], [\"has\", \"kind\"]]";
        QTest::newRow("nested") << "[\"any\", [\"all\", [\"==\", \"kind\", \"road\"], [\"has\", \"surface\"]], "
                                   "[\"all\", [\"==\", \"kind\", \"park\"], [\"!has\", \"levels\"]]]";
        QTest::newRow("negated expression")
            << "[\"!\", [\"any\", [\"==\", [\"get\", \"kind\"], \"road\"], [\"==\", [\"get\", \"surface\"], \"paved\"]]]";
        QTest::newRow("a part of two keys") << "[\"all\", [\"has\", \"kind\"], [\"!=\", [\"get\", \"kind\"], [\"get\", \"surface\"]]]";
        QTest::newRow("a match of two keys")
            << "[\"match\", [\"get\", \"kind\"], \"road\", [\"==\", [\"get\", \"surface\"], \"paved\"], \"park\", true, false]";
        QTest::newRow("a case of two keys")
            << "[\"all\", [\"case\", [\"has\", \"levels\"], [\">\", [\"get\", \"levels\"], 3], false], [\"==\", \"kind\", \"road\"]]";
        QTest::newRow("the type and two keys")
            << "[\"all\", [\"==\", \"$type\", \"Point\"], [\"==\", \"kind\", \"road\"], [\"has\", \"levels\"]]";
        QTest::newRow("keys named nowhere and the zoom, never")
            << "[\"any\", [\"==\", \"leisure\", \"park\"], [\"<\", [\"zoom\"], 10]]";
        QTest::newRow("keys named nowhere and the zoom, always")
            << "[\"all\", [\"!has\", \"colour\"], [\">=\", [\"zoom\"], 10]]";
        QTest::newRow("empty all") << "[\"all\"]";
        QTest::newRow("empty any") << "[\"any\"]";
        QTest::newRow("empty none") << "[\"none\"]";
    }
    void select_sameAsReadingEveryFeature() {
        QFETCH(QString, filter);
        const std::string text = filter.toStdString();
        // Layers of each type in turn, which draw features of different
        // types, through one cache, after a layer whose filter requires
        // another tag: the later ones find the features with the tag the
        // filter requires as the first one found them.
        const std::vector<MvtGeometryType> polygons{MvtGeometryType::polygon};
        const std::tuple<std::string, StyleLayer::Type, std::vector<MvtGeometryType>> drawing[] = {
            {"[\"has\", \"surface\"]", StyleLayer::Type::fill, polygons},
            {text, StyleLayer::Type::fill, polygons},
            {text, StyleLayer::Type::line, {MvtGeometryType::lineString, MvtGeometryType::polygon}},
            {text, StyleLayer::Type::circle, {MvtGeometryType::point, MvtGeometryType::lineString, MvtGeometryType::polygon}},
        };
        for (const auto &tile : {mixedTile(), combinationsTile()}) {
            const MvtLayer &layer = tile->layers.front();
            FeatureSelectionCache cache;
            for (const auto &[filterText, type, drawn] : drawing) {
                StyleLayer style = styleWithFilter(filterText.c_str());
                style.type = type;
                std::vector<std::size_t> expected;
                for (std::size_t i = 0; i < layer.features.size(); ++i) {
                    const MvtFeature &feature = layer.features[i];
                    if (std::find(drawn.begin(), drawn.end(), feature.type) != drawn.end() &&
                        style.passes({12, &feature, &layer}))
                        expected.push_back(i);
                }
                std::vector<std::size_t> chosen;
                for (const MvtFeature &feature : cache.select(tile, layer, style, 12))
                    chosen.push_back(std::size_t(&feature - layer.features.data()));
                QCOMPARE(chosen, expected);
            }
        }
    }

    // A tile freed and another decoded at the same addresses (its layer's
    // too, as an allocator hands a block just freed to the next request of its
    // size) is never given the first one's answer.
    void select_anotherTileGetsItsOwnAnswer() {
        FeatureSelectionCache cache;
        const StyleLayer style = styleWithFilter("[\"==\", \"kind\", \"road\"]");
        alignas(MvtTile) unsigned char storage[sizeof(MvtTile)];
        std::shared_ptr<const MvtTile> tile;
        for (int i = 0; i < 6; ++i) {
            const std::string kind = i % 2 ? "road" : "park";
            MvtTile decoded = *tileOf({kind, kind});
            tile.reset();
            std::vector<MvtLayer> layers;
            layers.reserve(1);
            layers.push_back(std::move(decoded.layers.front()));
            auto *made = new (storage) MvtTile{std::move(layers)};
            tile = std::shared_ptr<const MvtTile>(made, [](const MvtTile *freed) { freed->~MvtTile(); });
            const QStringList expected = i % 2 ? QStringList{"road", "road"} : QStringList();
            QCOMPARE(kindsIn(cache.select(tile, tile->layers.front(), style, 12), tile->layers.front()), expected);
        }
        tile.reset();
    }

    // A layer built by hand and grown after a draw is read again.
    void select_grownLayerIsReadAgain() {
        FeatureSelectionCache cache;
        const StyleLayer style = styleWithFilter("[\"==\", \"kind\", \"road\"]");
        auto built = std::make_shared<MvtTile>(*tileOf({"road", "park"}));
        const std::shared_ptr<const MvtTile> tile = built;
        MvtLayer &layer = built->layers.front();
        QCOMPARE(kindsIn(cache.select(tile, layer, style, 12), layer), QStringList{"road"});
        const MvtTags roadTags = layer.features.front().tags();
        const std::vector<MvtTag> tags(roadTags.begin(), roadTags.end());
        layer.addFeature(MvtGeometryType::point, std::nullopt, tags, {QPolygon({QPoint(5, 6)})});
        QCOMPARE(kindsIn(cache.select(tile, layer, style, 12), layer), (QStringList{"road", "road"}));
    }

    // Many tiles kept alive, answers of a few thousand features each: the
    // cache holds no more than its bytes, and what it forgot it works out again.
    void select_staysWithinItsBytes() {
        constexpr qint64 capacity = 16 * 1024;
        FeatureSelectionCache cache(capacity);
        const StyleLayer style = styleWithFilter("[\"!=\", \"kind\", \"park\"]");
        std::vector<std::string> kinds(3000, "road");
        kinds[1] = "park";
        std::vector<std::shared_ptr<const MvtTile>> tiles;
        for (int i = 0; i < 12; ++i) {
            tiles.push_back(tileOf(kinds));
            QCOMPARE(cache.select(tiles.back(), tiles.back()->layers.front(), style, 12).size(), size_t(2999));
            QVERIFY(cache.bytes() <= capacity);
        }
        for (const auto &tile : tiles) QCOMPARE(cache.select(tile, tile->layers.front(), style, 12).size(), size_t(2999));
    }

    // A tile's bytes count the answers kept for it, as long as they are kept:
    // a cache of tiles that weighs them by their bytes then holds no more
    // than it means to.
    void select_keptAnswersCountWithTheirTile() {
        FeatureSelectionCache cache(40 * 1024);
        const StyleLayer style = styleWithFilter("[\"!=\", \"kind\", \"park\"]");
        std::vector<std::string> kinds(3000, "road");
        kinds[1] = "park";
        std::vector<std::shared_ptr<const MvtTile>> tiles;
        std::vector<qint64> alone;
        const auto keptForAll = [&] {
            qint64 total = 0;
            for (size_t i = 0; i < tiles.size(); ++i) total += tiles[i]->approximateBytes() - alone[i];
            return total;
        };
        for (int i = 0; i < 6; ++i) {
            tiles.push_back(tileOf(kinds));
            alone.push_back(tiles.back()->approximateBytes());
            cache.select(tiles.back(), tiles.back()->layers.front(), style, 12);
            QVERIFY(tiles.back()->approximateBytes() > alone.back() + 3000 * qint64(sizeof(quint32)));
            QCOMPARE(keptForAll(), cache.bytes());
        }
        cache.clear();
        QCOMPARE(keptForAll(), 0);
    }
};

QTEST_APPLESS_MAIN(TestFeatureSelectionCache)
#include "tst_feature_selection_cache.moc"
