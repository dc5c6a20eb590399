/*
 * Checks the map style language from JSON text to result: an expression is parsed, run against a
 * feature built in memory, and its value compared with the expected one. Feature supplies a layer
 * with a single feature for the tables of expressions and legacy functions. TwoLayers supplies a
 * tile whose layers hold the same key at different indices, to show that reading a property by a
 * numbered key agrees with reading it by name. The order of numbering a key and building a layer's
 * index matters there, so two tests make fresh key names. The last tests cover CSS colours and
 * what a whole style does with parts it does not know.
 */
#include "core/map/vector/style_expression.h"
#include "core/map/vector/vector_style.h"

#include <QTest>

using namespace tovran;

namespace {

// Turns parsed JSON into a style value, for feature properties and expected results alike.
// Integers become doubles, so 3 and 3.0 give the same value, and arrays are converted element by
// element, to any depth.
StyleValue valueOf(const Json &json) {
    if (json.is_boolean()) return json.get<bool>();
    if (json.is_number()) return json.get<double>();
    if (json.is_string()) return qs(json.get<std::string>());
    if (json.is_array()) {
        StyleArray array;
        for (const auto &element : json) array.push_back(valueOf(element));
        return array;
    }
    // Null ends up here, and so does an object: both give the empty value. That is how the
    // expected text "null" stands for a missing property.
    return {};
}

// A layer holding one feature, made from a JSON object of properties. The number of parts sets how
// many identical rings the geometry gets.
struct Feature {
    MvtLayer layer;
    Feature(const Json &properties, MvtGeometryType type, int parts) {
        std::vector<MvtTag> tags;
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            // A tag is a pair of indices into the layer's key and value tables. The sizes are
            // taken before the two pushes below, so they are the indices the new entries are about
            // to get; the first property gets {0, 0}, the second {1, 1}.
            tags.push_back({quint32(layer.keys.size()), quint32(layer.values.size())});
            layer.keys.push_back(qs(it.key()));
            layer.values.push_back(valueOf(it.value()));
        }
        // Rings that all wind the outer way.
        layer.addFeature(type, 42, tags, QList<QPolygon>(parts, QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(10, 10)})));
    }
    // The context holds pointers into this object, so the Feature has to outlive it.
    StyleContext context(double zoom) const { return {zoom, &layer.features.front(), &layer}; }
};

// The one feature the expression and function tables run against. The null "name_en" is there for
// coalesce to pass over, and "ref", "intermittent" and "name:nonlatin" are absent on purpose,
// since some rows ask for them.
const char *const properties =
    R"({"class":"primary","rank":3,"name":"Rizal Avenue","name_en":null,"oneway":1,"brunnel":"bridge","ratio":0.5})";

// One table row, used for expressions and for legacy functions.
struct ExpressionCase {
    const char *name;
    const char *expression;
    double zoom;
    // JSON text as well, so a text result carries its own quotes: "3" in quotes is text, a bare 3
    // is a number.
    const char *expected;
};

// Linear interpolation at zoom 12 lies halfway from 10 to 14, so 2 to 10 gives 6; past the last
// stop the value stays at 10. With base 2, zoom 1 between 0 and 2 gives (2^1 - 1) / (2^2 - 1) =
// 1/3 of the way, and a third of 3 is 1. A step takes its new value at the stop itself. Comparing
// text with a number is false, not converted. The legacy rows name the property as plain text
// where the newer form writes ["get", ...].
const ExpressionCase expressionCases[] = {
    {"get", R"(["get","class"])", 10, R"("primary")"},
    {"get missing", R"(["get","nothing"])", 10, "null"},
    {"has", R"(["has","rank"])", 10, "true"},
    {"not has", R"(["!",["has","ref"]])", 10, "true"},
    {"== string", R"(["==",["get","class"],"primary"])", 10, "true"},
    {"== number vs text", R"(["==",["get","rank"],"3"])", 10, "false"},
    {"!= missing", R"(["!=",["get","intermittent"],1])", 10, "true"},
    {"< numbers", R"(["<",["get","rank"],4])", 10, "true"},
    {"<= numbers", R"(["<=",["get","rank"],3])", 10, "true"},
    {"> mixed kinds", R"([">",["get","class"],1])", 10, "false"},
    {">= zoom", R"([">=",["zoom"],12])", 12, "true"},
    {"all", R"(["all",["==",["get","oneway"],1],["has","name"]])", 10, "true"},
    {"any", R"(["any",false,["==",["get","rank"],9]])", 10, "false"},
    {"in literal", R"(["in",["get","class"],["literal",["motorway","primary"]]])", 10, "true"},
    {"in text", R"(["in","Ave",["get","name"]])", 10, "true"},
    {"match list label", R"(["match",["get","class"],["motorway","primary"],"big","small"])", 10, R"("big")"},
    {"match fallback", R"(["match",["get","brunnel"],"tunnel",1,0])", 10, "0"},
    {"match geometry", R"(["match",["geometry-type"],["MultiPolygon","Polygon"],true,false])", 10, "true"},
    {"case", R"(["case",["has","name:nonlatin"],"a",["has","name"],"b","c"])", 10, R"("b")"},
    {"coalesce", R"(["coalesce",["get","name_en"],["get","name"]])", 10, R"("Rizal Avenue")"},
    {"step below", R"(["step",["zoom"],"a",10,"b",14,"c"])", 9, R"("a")"},
    {"step at stop", R"(["step",["zoom"],"a",10,"b",14,"c"])", 14, R"("c")"},
    {"interpolate linear", R"(["interpolate",["linear"],["zoom"],10,2,14,10])", 12, "6"},
    {"interpolate clamps", R"(["interpolate",["linear"],["zoom"],10,2,14,10])", 20, "10"},
    {"interpolate exponential", R"(["interpolate",["exponential",2],["zoom"],0,0,2,3])", 1, "1"},
    {"interpolate data", R"(["interpolate",["linear"],["get","ratio"],0,0,1,100])", 0, "50"},
    {"concat", R"(["concat",["get","class"],"_",["get","rank"]])", 10, R"("primary_3")"},
    {"to-string number", R"(["to-string",["get","rank"]])", 10, R"("3")"},
    {"to-number", R"(["to-number","2.5"])", 10, "2.5"},
    {"typeof", R"(["typeof",["get","rank"]])", 10, R"("number")"},
    {"literal array", R"(["literal",[1,2]])", 10, "[1,2]"},
    {"geometry-type multi", R"(["geometry-type"])", 10, R"("MultiPolygon")"},
    {"format sections", R"(["format",["get","class"],{"font-scale":1.2}," ",["get","rank"],{}])", 10, R"("primary 3")"},
    {"image", R"(["image","pin"])", 10, R"("pin")"},
    {"arithmetic", R"(["+",["*",["get","rank"],2],1])", 10, "7"},
    {"legacy ==", R"(["==","class","primary"])", 10, "true"},
    {"legacy in", R"(["in","class","motorway","trunk"])", 10, "false"},
    {"legacy !in", R"(["!in","class","motorway","trunk"])", 10, "true"},
    {"legacy $type", R"(["==","$type","Polygon"])", 10, "true"},
    {"legacy !has", R"(["!has","ref"])", 10, "true"},
    {"legacy none", R"(["none",["==","class","primary"]])", 10, "false"},
    {"legacy nested in all", R"(["all",["==","class","primary"],[">=",["get","rank"],3]])", 10, "true"},
};

// Functions are the older way to vary a value: an object with stops instead of an operator array.
// Without "property" the input is the zoom, otherwise the feature's value. Zoom 11 is halfway from
// 10 to 12, so 1 to 3 gives 2. Texts cannot be blended, so zoom 13 keeps the value of the stop at
// 10. Categorical stops must match exactly: rank 3 finds no stop among 2 and 4 and takes the
// default.
const ExpressionCase functionCases[] = {
    {"exponential", R"({"base":1,"stops":[[10,1],[12,3]]})", 11, "2"},
    {"below first", R"({"stops":[[10,1],[12,3]]})", 5, "1"},
    {"interval texts", R"({"stops":[[10,"butt"],[14,"round"]]})", 13, R"("butt")"},
    {"categorical", R"({"property":"class","type":"categorical","stops":[["primary",5]],"default":1})", 10, "5"},
    {"identity", R"({"property":"rank","type":"identity"})", 10, "3"},
    {"categorical numbers", R"({"property":"rank","type":"categorical","stops":[[2,"two"],[3,"three"]],"default":"none"})", 10, R"("three")"},
    {"categorical number missing", R"({"property":"rank","type":"categorical","stops":[[2,"two"],[4,"four"]],"default":"none"})", 10, R"("none")"},
    {"categorical zoom", R"({"type":"categorical","stops":[[9,"nine"],[10,"ten"]],"default":"none"})", 10, R"("ten")"},
};

// Holds five layers: one sound background, two with operators that do not exist, one of a type
// that is loaded as another, and one of a type that is left out. The test reads the layers by
// position, so their order matters.
const char *const fallbackStyle = R"({"version":8,"sources":{},"layers":[
            {"id":"bg","type":"background","paint":{"background-color":["interpolate",["linear"],["zoom"],0,"#000000",10,"#ffffff"]}},
            {"id":"roads","type":"line","source":"s","source-layer":"l","paint":{"line-width":["frobnicate",3],"line-color":["unknown-op"]}},
            {"id":"weird","type":"line","source":"s","source-layer":"l","filter":["frobnicate"]},
            {"id":"3d","type":"fill-extrusion","source":"s","source-layer":"building","paint":{"fill-extrusion-color":"#abc"}},
            {"id":"heat","type":"heatmap","source":"s"}]})";

// Two layers built by hand, as no encoder writes them: "a" names "class" twice
// in its key table, and one of its features names it twice in its tags; "b"
// holds a key "a" lacks and "class" at another index. `late` is a key of "a"
// that no style has read yet.
struct TwoLayers {
    MvtTile tile;
    explicit TwoLayers(const QString &late = QStringLiteral("late")) {
        // Adds a point feature without an id; only its tags matter to these tests.
        const auto point = [](MvtLayer &layer, std::vector<MvtTag> tags) {
            layer.addFeature(MvtGeometryType::point, std::nullopt, tags, {QPolygon({QPoint(1, 1)})});
        };
        MvtLayer a;
        a.name = QStringLiteral("a");
        a.keys = {"class", "rank", "name", "class", late};
        // The number 3.0 and the text "3" are both here so that rank can be either. Tags are {key
        // index, value index}: {3, 4} below joins keys[3], the second "class", to values[4],
        // "secondary".
        a.values = {"primary", 3.0, "3", "Rizal", "secondary", "late value"};
        point(a, {{0, 0}, {1, 1}});          // class primary, rank 3
        point(a, {{3, 4}, {1, 2}});          // class secondary under the second "class", rank "3"
        point(a, {{2, 3}, {0, 0}, {0, 4}});  // name; class primary, then secondary
        point(a, {{4, 5}});                  // only the late key
        MvtLayer b;
        b.name = QStringLiteral("b");
        b.keys = {"only_b", "class"};
        b.values = {"x", "primary"};
        point(b, {{0, 0}, {1, 1}});
        tile.layers.push_back(std::move(a));
        tile.layers.push_back(std::move(b));
    }
    // Every feature of both layers, "a" first.
    std::vector<StyleContext> contexts() const {
        std::vector<StyleContext> out;
        // The contexts point into `tile`, so this object must outlive them. The zoom is fixed at
        // 14, as no expression run over these layers reads it.
        for (const MvtLayer &layer : tile.layers)
            for (const MvtFeature &feature : layer.features) out.push_back({14, &feature, &layer});
        return out;
    }
};

} // namespace

// Qt Test calls a slot named with `_data` first and then runs the slot of the same name once for
// each row. QFETCH looks columns up by name, so names and types must agree between the two.
class TestStyleExpression : public QObject {
    Q_OBJECT

private slots:
    void evaluate_data() {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QByteArray>("expected");
        const auto row = [](const char *name, const char *expression, double zoom, const char *expected) {
            QTest::newRow(name) << QByteArray(expression) << zoom << QByteArray(expected);
        };
        for (const auto &c : expressionCases) row(c.name, c.expression, c.zoom, c.expected);
    }
    void evaluate() {
        QFETCH(QByteArray, expression);
        QFETCH(double, zoom);
        QFETCH(QByteArray, expected);
        // Two rings that both wind the outer way make two polygons, which is why the geometry type
        // is expected to be "MultiPolygon".
        const Feature feature(Json::parse(properties), MvtGeometryType::polygon, 2);
        // Parsed as a filter because that entry point takes the legacy forms, such as
        // ["==","class","primary"], along with the newer ones. The rows that give numbers or text
        // go through it too.
        const auto compiled = StyleExpression::parseFilter(Json::parse(expression.constData()));
        const StyleValue value = compiled->evaluate(feature.context(zoom));
        const StyleValue wanted = valueOf(Json::parse(expected.constData()));
        QVERIFY2(value == wanted, qPrintable(value.toText() + QStringLiteral(" != ") + wanted.toText()));
        // Filters test the value without making it; the answer is the same.
        QCOMPARE(compiled->isTruthy(feature.context(zoom)), wanted.truthy());
    }

    void legacyFunctions_data() {
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QByteArray>("expected");
        for (const auto &c : functionCases)
            QTest::newRow(c.name) << QByteArray(c.expression) << c.zoom << QByteArray(c.expected);
    }
    void legacyFunctions() {
        QFETCH(QByteArray, function);
        QFETCH(double, zoom);
        QFETCH(QByteArray, expected);
        const Feature feature(Json::parse(properties), MvtGeometryType::lineString, 1);
        // Function objects occur as property values, so they go through the property parser, not
        // the filter one.
        const auto compiled = StyleExpression::parseProperty(Json::parse(function.constData()));
        // Both sides are compared as text, so a number and a text that read the same would both
        // pass here.
        QCOMPARE(compiled->evaluate(feature.context(zoom)).toText(), valueOf(Json::parse(expected.constData())).toText());
    }

    // Properties are read by their key's index in each layer; the answers
    // are those of reading them by their text.
    void properties_byIndexAsByText_data() {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<bool>("filter");
        QTest::addColumn<QStringList>("expected");  // features a0..a3, then b0
        const auto row = [](const char *name, const char *expression, bool filter, const QStringList &expected) {
            QTest::newRow(name) << QByteArray(expression) << filter << expected;
        };
        // A missing value reads as empty text, so a3, which has no class, expects "".
        row("get", R"(["get","class"])", false, {"primary", "secondary", "primary", "", "primary"});
        row("get, key only in another layer", R"(["get","only_b"])", false, {"", "", "", "", "x"});
        row("get, key in no layer", R"(["get","nothing"])", false, {"", "", "", "", ""});
        // The key is put together by another expression, so it is not written out for the parser
        // to see.
        row("get, key by an expression", R"(["==",["get",["concat","cla","ss"]],"primary"])", true,
            {"true", "false", "true", "false", "true"});
        row("has", R"(["has","class"])", true, {"true", "true", "true", "false", "true"});
        row("legacy has, key only in another layer", R"(["has","only_b"])", true, {"false", "false", "false", "false", "true"});
        row("legacy !has", R"(["!has","only_b"])", true, {"true", "true", "true", "true", "false"});
        row("== number", R"(["==",["get","rank"],3])", true, {"true", "false", "false", "false", "false"});
        row("== text", R"(["==",["get","rank"],"3"])", true, {"false", "true", "false", "false", "false"});
        row("legacy == text", R"(["==","rank","3"])", true, {"false", "true", "false", "false", "false"});
        row("< text against number", R"(["<",["get","rank"],5])", true, {"true", "false", "false", "false", "false"});
        // a2 is tagged primary and then secondary. The first tag wins, so only a1 is true.
        row("repeated tag: the first counts", R"(["==",["get","class"],"secondary"])", true,
            {"false", "true", "false", "false", "false"});
        row("legacy in", R"(["in","class","primary","secondary"])", true, {"true", "true", "true", "false", "true"});
        row("legacy !in", R"(["!in","class","primary"])", true, {"false", "true", "false", "true", "false"});
        row("in literal", R"(["in",["get","class"],["literal",["secondary","tertiary"]]])", true,
            {"false", "true", "false", "false", "false"});
        // a0 has neither a name nor the class secondary, so it passes; a1 fails on its class and
        // a2 on its name.
        row("legacy none", R"(["none",["has","name"],["==","class","secondary"]])", true, {"true", "false", "false", "true", "true"});
        row("match in paint", R"(["match",["get","class"],"primary",1,"secondary",2,0])", false, {"1", "2", "1", "0", "1"});
        // Each feature takes the first value it has: a2 its name, b0 its only_b, and the others
        // the closing "none".
        row("coalesce in paint", R"(["coalesce",["get","name"],["get","only_b"],"none"])", false,
            {"none", "none", "Rizal", "none", "x"});
        // The stop is the number 3, so a0 matches, while the text "3" of a1 falls to the default.
        row("legacy function, number against text", R"({"property":"rank","type":"categorical","stops":[[3,"three"]],"default":"other"})",
            false, {"three", "other", "other", "other", "other"});
        row("legacy identity function", R"({"property":"name","type":"identity"})", false, {"", "", "Rizal", "", ""});
    }
    void properties_byIndexAsByText() {
        QFETCH(QByteArray, expression);
        QFETCH(bool, filter);
        QFETCH(QStringList, expected);
        const TwoLayers layers;
        const Json json = Json::parse(expression.constData());
        const auto compiled = filter ? StyleExpression::parseFilter(json) : StyleExpression::parseProperty(json);
        QStringList results;
        // The same compiled expression runs over both layers in turn. "class" is at index 0 and 3
        // in "a" but at index 1 in "b", so an index found in one layer must not be carried over to
        // the next.
        for (const StyleContext &context : layers.contexts()) {
            results << compiled->evaluate(context).toText();
            // Text other than "true" has to go with a false answer here, so a filter row must
            // expect "true" or "false" for each feature.
            if (filter) QCOMPARE(compiled->isTruthy(context), results.last() == QLatin1String("true"));
        }
        QCOMPARE(results, expected);
    }

    // Also for a key first read by a style after the layer's index was
    // worked out, as when a style is loaded over tiles already decoded.
    void properties_keyReadAfterTheIndexWasMade() {
        // The counter gives a name this process has not used before, so no earlier call can have
        // numbered it. A fixed name would lose that on a second run of the test in one process.
        static int made = 0;
        const QString late = QStringLiteral("late key %1").arg(++made);
        const TwoLayers layers(late);
        // The index has to be built before the expression below is parsed; the other way round,
        // the key would already be known and the case would not arise.
        for (const MvtLayer &layer : layers.tile.layers) layer.keyIndex.build(layer.keys);
        // The name holds only letters, digits and spaces, so it can go into the JSON text without
        // escaping.
        const auto compiled = StyleExpression::parse(Json::parse("[\"get\", \"" + late.toStdString() + "\"]"));
        QStringList results;
        for (const StyleContext &context : layers.contexts()) results << compiled->evaluate(context).toText();
        // Only a3 carries the late key, through its tag {4, 5}.
        QCOMPARE(results, (QStringList{"", "", "", "late value", ""}));
        for (const QString &key : {QStringLiteral("class"), QStringLiteral("rank"), QStringLiteral("only_b"), late}) {
            // Looks up each key in each feature by number and by name, and wants the same answer.
            // This includes keys the layer lacks, such as "only_b" in "a", where both must find
            // nothing.
            const quint32 number = PropertyKeys::number(key);
            for (const StyleContext &context : layers.contexts())
                QCOMPARE(context.layer->property(*context.feature, number, key), context.layer->property(*context.feature, key));
        }
    }

    // Names that later styles number and a layer lacks leave its index as it
    // is: a tile kept while styles come and go does not grow.
    void properties_indexStaysForNamesTheLayerLacks() {
        // As above, fresh names, so that each one gets its number only after the index was built.
        static int made = 0;
        const TwoLayers layers;
        const MvtLayer &layer = layers.tile.layers.front();
        layer.keyIndex.build(layer.keys);
        // Measured after the build, so any growth seen later comes from the lookups alone.
        const std::size_t bytes = layer.keyIndex.bytes();
        for (int i = 0; i < 50; ++i) {
            const QString name = QStringLiteral("absent key %1").arg(++made);
            // Asking for the number registers the name, and the lookup then has to find nothing
            // without adding an entry to the index.
            QVERIFY(!layer.property(layer.features.front(), PropertyKeys::number(name), name));
        }
        QCOMPARE(layer.keyIndex.bytes(), bytes);
        // The index must also still find a key the layer does have after all those misses.
        QCOMPARE(layer.property(layer.features.front(), PropertyKeys::number(QStringLiteral("class")), QStringLiteral("class"))->toText(),
                 QStringLiteral("primary"));
    }

    void colors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        // Each short digit is doubled: f, e, a become ff, ee, aa.
        QTest::newRow("#rgb") << "#fea" << QColor(0xff, 0xee, 0xaa);
        QTest::newRow("#rrggbb") << "#AECFE2" << QColor(0xae, 0xcf, 0xe2);
        // The last pair is the alpha, after the colour; 0x80 is 128 of 255, about half.
        QTest::newRow("#rrggbbaa") << "#11223380" << QColor(0x11, 0x22, 0x33, 0x80);
        QTest::newRow("rgb") << "rgb(10, 20, 30)" << QColor(10, 20, 30);
        QTest::newRow("rgba") << "rgba(255,255,255,0.5)" << QColor::fromRgbF(1, 1, 1, 0.5f);
        QTest::newRow("hsl") << "hsl(0, 100%, 50%)" << QColor(255, 0, 0);
        // Qt takes the hue as a fraction of the circle, so 120 degrees is 1/3.
        QTest::newRow("hsla") << "hsla(120,100%,25%,0.4)" << QColor::fromHslF(1.0f / 3, 1, 0.25f, 0.4f);
        QTest::newRow("name") << "white" << QColor(Qt::white);
    }
    void colors() {
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        const auto color = parseCssColor(text);
        // Must come before the comparison, which reads through the result; unreadable text gives
        // an empty one.
        QVERIFY(color);
        // Channels run from 0 to 1, so 0.01 is about two and a half steps of 255. That leaves room
        // for rounding, as when an alpha of 0.5 becomes 127 or 128.
        QVERIFY2(std::abs(color->redF() - expected.redF()) < 0.01 && std::abs(color->greenF() - expected.greenF()) < 0.01 &&
                     std::abs(color->blueF() - expected.blueF()) < 0.01 && std::abs(color->alphaF() - expected.alphaF()) < 0.01,
                 qPrintable(color->name(QColor::HexArgb)));
        // A hex colour of two digits and an rgb() with two channels must both be refused rather
        // than filled up.
        QVERIFY(!parseCssColor(QStringLiteral("#12")));
        QVERIFY(!parseCssColor(QStringLiteral("rgb(1,2)")));
    }

    void colorInterpolation_andUnknownExpressionFallsBack() {
        const Json document = Json::parse(fallbackStyle);
        const auto style = VectorStyle::fromJson(document);
        // Zoom 5 is halfway from black at 0 to white at 10: 127.5, rounded to 128.
        QCOMPARE(style->backgroundColor(5).red(), 128);
        // No feature and no layer: the values read with this context are constants or fallbacks,
        // so none of them needs a property.
        const StyleContext context{10, nullptr, nullptr};
        // The last argument is the fallback. The operator is unknown, so the width is the 1 passed
        // here, not the 3 inside the expression; the colour below falls back to black in the same
        // way.
        QCOMPARE(style->layers[1].number(QStringLiteral("line-width"), context, 1), 1.0);
        QCOMPARE(style->layers[1].color(QStringLiteral("line-color"), context, Qt::black), QColor(Qt::black));
        // A filter that cannot be understood hides its layer; it does not let every feature
        // through.
        QVERIFY(!style->layers[2].showsAt(10));
        QCOMPARE(style->layers[3].type, StyleLayer::Type::fill);
        // The extrusion was loaded as a plain fill, and its colour is found under the fill's own
        // name, with #abc widened to aa, bb, cc.
        QCOMPARE(style->layers[3].color(QStringLiteral("fill-color"), context, Qt::black), QColor(0xaa, 0xbb, 0xcc));
        // Five layers went in; the heatmap is the one dropped.
        QCOMPARE(style->layers.size(), 4);
        QVERIFY(!style->warnings.isEmpty());
    }
};

// Colours and polygons are plain values in Qt, so these tests run without a GUI application.
QTEST_GUILESS_MAIN(TestStyleExpression)
#include "tst_style_expression.moc"
