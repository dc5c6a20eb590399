/*
 * Parses style JSON into trees of shared expression nodes and evaluates them against a zoom, a
 * layer and a feature. The input may be a modern expression, a legacy filter, or a legacy function
 * written as an object. Each operator has its own layout of args_, labels_ and stops_, which the
 * parser sets up and the evaluating methods index without checking again, so both sides must
 * change together. Children are built before their parent, because finish() derives a node's
 * dependencies from them. requiredKey() and keysRead() study a finished tree without needing a
 * feature.
 */
#include "core/map/vector/style_expression.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tovran {

using Op = StyleExpression::Op;

namespace {

// Several names may share one operator: the four type assertions are told apart later by the name
// kept in key_, "format" runs as concat and "image" as to-string. The legacy operators are missing
// on purpose of lookup: only filter() and function() build them, so no expression can name them.
const QHash<QString, Op> &operatorNames() {
    static const QHash<QString, Op> names{
        {QStringLiteral("literal"), Op::literal},     {QStringLiteral("get"), Op::get},
        {QStringLiteral("has"), Op::has},             {QStringLiteral("!"), Op::notOp},
        {QStringLiteral("=="), Op::eq},               {QStringLiteral("!="), Op::ne},
        {QStringLiteral("<"), Op::lt},                {QStringLiteral("<="), Op::le},
        {QStringLiteral(">"), Op::gt},                {QStringLiteral(">="), Op::ge},
        {QStringLiteral("all"), Op::all},             {QStringLiteral("any"), Op::any},
        {QStringLiteral("in"), Op::in},               {QStringLiteral("match"), Op::match},
        {QStringLiteral("case"), Op::caseOp},         {QStringLiteral("coalesce"), Op::coalesce},
        {QStringLiteral("step"), Op::step},           {QStringLiteral("interpolate"), Op::interpolate},
        {QStringLiteral("zoom"), Op::zoom},           {QStringLiteral("geometry-type"), Op::geometryType},
        {QStringLiteral("id"), Op::id},               {QStringLiteral("concat"), Op::concat},
        {QStringLiteral("to-string"), Op::toString},  {QStringLiteral("to-number"), Op::toNumber},
        {QStringLiteral("to-boolean"), Op::toBoolean}, {QStringLiteral("to-color"), Op::toColor},
        {QStringLiteral("typeof"), Op::typeOf},       {QStringLiteral("string"), Op::assertType},
        {QStringLiteral("number"), Op::assertType},   {QStringLiteral("boolean"), Op::assertType},
        {QStringLiteral("array"), Op::assertType},    {QStringLiteral("upcase"), Op::upcase},
        {QStringLiteral("downcase"), Op::downcase},   {QStringLiteral("length"), Op::length},
        {QStringLiteral("+"), Op::add},               {QStringLiteral("-"), Op::sub},
        {QStringLiteral("*"), Op::mul},               {QStringLiteral("/"), Op::div},
        {QStringLiteral("%"), Op::mod},               {QStringLiteral("^"), Op::pow},
        {QStringLiteral("min"), Op::min},             {QStringLiteral("max"), Op::max},
        {QStringLiteral("abs"), Op::abs},             {QStringLiteral("rgb"), Op::rgb},
        {QStringLiteral("rgba"), Op::rgba},           {QStringLiteral("at"), Op::at},
        {QStringLiteral("format"), Op::concat},       {QStringLiteral("image"), Op::toString},
    };
    return names;
}

// Marked as not returning, so callers can end a branch with it and need no value to return
// afterwards.
[[noreturn]] void fail(const QString &message) { throw StyleExpressionError(message.toStdString()); }

// Converts recursively, so nested arrays keep their shape. Integers become doubles like other
// numbers, which makes 1 and 1.0 the same value but rounds integers beyond 2^53.
StyleValue valueFromJson(const Json &json) {
    switch (json.type()) {
    case Json::value_t::boolean: return json.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return json.get<double>();
    case Json::value_t::string: return qs(json.get<std::string>());
    case Json::value_t::array: {
        StyleArray array;
        for (const auto &element : json) array.push_back(valueFromJson(element));
        return array;
    }
    case Json::value_t::null: return {};
    default: fail(QStringLiteral("Objects are not supported as values."));
    }
}

// Points and lines are multiple when they have more than one part. A polygon's holes are no sign
// of that, so polygons go by their outer rings: one ring with two holes is still "Polygon".
QString geometryTypeName(const MvtFeature &feature, bool distinguishMulti) {
    switch (feature.type) {
    case MvtGeometryType::point:
        return distinguishMulti && feature.parts().size() > 1 ? QStringLiteral("MultiPoint") : QStringLiteral("Point");
    case MvtGeometryType::lineString:
        return distinguishMulti && feature.parts().size() > 1 ? QStringLiteral("MultiLineString")
                                                              : QStringLiteral("LineString");
    case MvtGeometryType::polygon:
        return distinguishMulti && feature.outerRings > 1 ? QStringLiteral("MultiPolygon") : QStringLiteral("Polygon");
    default: return QStringLiteral("Unknown");
    }
}

// Gives -1, 0 or 1, or nothing where the two values have no order, as with the text "10" and the
// number 9. Nothing is converted to make a pair comparable.
std::optional<int> compare(const StyleValue &a, const StyleValue &b) {
    if (a.isNumber() && b.isNumber()) {
        const double x = a.toNumber(), y = b.toNumber();
        // NaN is neither below nor above a number, so without this test it would come out as equal
        // and satisfy <= and >=.
        if (std::isnan(x) || std::isnan(y)) return std::nullopt;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isString() && b.isString()) {
        const int result = QString::compare(a.string(), b.string());
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    // As integers, false (0) sorts before true (1).
    if (a.isBool() && b.isBool()) return int(a.toBool()) - int(b.toBool());
    return std::nullopt;
}

// Tries numbers first, then colours, then arrays of equal length element by element. Pairs that
// cannot be blended, such as two words, switch from the first to the second at t = 0.5.
StyleValue interpolateValues(const StyleValue &a, const StyleValue &b, double t) {
    if (a.isNumber() && b.isNumber()) return a.toNumber() + (b.toNumber() - a.toNumber()) * t;
    const auto ca = a.toColor(), cb = b.toColor();
    // An array is held back from the colour branch so that it is blended by its elements below.
    if (ca && cb && !a.isArray()) {
        const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
        return QColor::fromRgbF(lerp(ca->redF(), cb->redF()), lerp(ca->greenF(), cb->greenF()),
                                lerp(ca->blueF(), cb->blueF()), lerp(ca->alphaF(), cb->alphaF()));
    }
    if (a.isArray() && b.isArray() && a.array().size() == b.array().size()) {
        StyleArray out;
        for (size_t i = 0; i < a.array().size(); ++i) out.push_back(interpolateValues(a.array()[i], b.array()[i], t));
        return out;
    }
    return t < 0.5 ? a : b;
}

// How far input lies between the two stops, 0 to 1. With base 2 and stops 10 and 12, an input of
// 11 gives (2 - 1) / (4 - 1), a third, where a linear ramp gives a half.
double interpolationFactor(double input, double lower, double upper, double base) {
    const double span = upper - lower;
    // Two stops at the same place would otherwise divide by zero.
    if (span <= 0) return 0;
    const double progress = input - lower;
    // At base 1 the formula below becomes 0 / 0, and very near it loses its precision, so the
    // linear ratio is used.
    if (std::abs(base - 1) < 1e-9) return progress / span;
    return (std::pow(base, progress) - 1) / (std::pow(base, span) - 1);
}

} // namespace

// Builds the nodes. A new node goes through make(), gets its key and arguments, and then passes
// finish(); literal() skips that last step because a constant has no arguments and depends on
// nothing.
struct ExpressionParser {
    static std::shared_ptr<StyleExpression> make(Op op) {
        auto node = std::make_shared<StyleExpression>();
        node->op_ = op;
        return node;
    }

    // Must run after the key and arguments are in place, since both are read here. The flags of
    // finished arguments already cover their own subtrees, so looking one level down is enough.
    static StyleExpressionPtr finish(const std::shared_ptr<StyleExpression> &node) {
        for (const auto &arg : node->args_) {
            if (!arg) continue;
            node->featureDependent_ |= arg->featureDependent_;
            node->zoomDependent_ |= arg->zoomDependent_;
        }
        // The operator is tested because key_ also holds the type name of an assertion, which is
        // no property. An empty key means a name computed at evaluation, or a function of the
        // zoom, and takes no number.
        if ((node->op_ == Op::get || node->op_ == Op::has || node->op_ == Op::legacyFunction) && !node->key_.isEmpty())
            node->keyNumber_ = PropertyKeys::number(node->key_);
        switch (node->op_) {
        case Op::get:
        case Op::has:
        case Op::geometryType:
        case Op::id:
        case Op::legacyType:
        case Op::legacyId: node->featureDependent_ = true; break;
        case Op::zoom: node->zoomDependent_ = true; break;
        // Without a property name a function takes the zoom as its input; with one it reads the
        // feature.
        case Op::legacyFunction:
            if (node->key_.isEmpty()) node->zoomDependent_ = true;
            else node->featureDependent_ = true;
            break;
        default: break;
        }
        return node;
    }

    static StyleExpressionPtr literal(StyleValue value) {
        auto node = make(Op::literal);
        node->value_ = std::move(value);
        return node;
    }

    // Anything but an array is a constant, so a bare text in argument position stands for itself.
    // An array is always taken as an operator call here, and a list meant as a value has to be
    // wrapped in "literal".
    static StyleExpressionPtr parse(const Json &json) {
        if (!json.is_array()) return literal(valueFromJson(json));
        if (json.empty() || !json[0].is_string()) fail(QStringLiteral("An expression must start with its operator."));
        const QString name = qs(json[0].get<std::string>());
        const auto it = operatorNames().constFind(name);
        if (it == operatorNames().constEnd()) fail(QStringLiteral("Unknown expression \"%1\".").arg(name));
        const Op op = *it;
        // The operator's own name is not counted.
        const size_t count = json.size() - 1;
        auto node = make(op);
        const auto argsFrom = [&](size_t first) {
            for (size_t i = first; i < json.size(); ++i) node->args_.push_back(parse(json[i]));
        };
        const auto need = [&](bool ok) {
            if (!ok) fail(QStringLiteral("\"%1\" has the wrong number of arguments.").arg(name));
        };
        switch (op) {
        case Op::literal:
            need(count == 1);
            node->value_ = valueFromJson(json[1]);
            break;
        case Op::get:
        case Op::has:
            need(count == 1);
            // A fixed name goes to key_ and leaves args_ empty. That emptiness is how the rest of
            // the code tells a read by fixed name, which has a number, from one whose name is
            // computed.
            if (json[1].is_string()) node->key_ = qs(json[1].get<std::string>());
            else node->args_.push_back(parse(json[1]));
            break;
        case Op::notOp:
        case Op::toBoolean:
        case Op::typeOf:
        case Op::upcase:
        case Op::downcase:
        case Op::length:
        case Op::abs:
            need(count == 1);
            argsFrom(1);
            break;
        case Op::eq:
        case Op::ne:
        case Op::lt:
        case Op::le:
        case Op::gt:
        case Op::ge:
            // A third argument is accepted, but only the two operands are parsed and compared.
            need(count == 2 || count == 3);
            node->args_.push_back(parse(json[1]));
            node->args_.push_back(parse(json[2]));
            break;
        case Op::in:
        case Op::at:
        case Op::sub:
        case Op::div:
        case Op::mod:
        case Op::pow:
            // Minus with a single argument is a negation: ["-", 3] gives -3.
            need(count == 2 || (op == Op::sub && count == 1));
            argsFrom(1);
            break;
        case Op::zoom:
        case Op::geometryType:
        case Op::id: need(count == 0); break;
        case Op::match: {
            // args_ holds the input, one output per branch, then the fallback, so labels_[i]
            // belongs to args_[i + 1]. For ["match", x, "a", 1, ["b", "c"], 2, 0] the count is 6,
            // labels_ is {a}, {b, c} and args_ is x, 1, 2, 0.
            need(count >= 4 && count % 2 == 0);
            node->args_.push_back(parse(json[1]));
            for (size_t i = 2; i + 1 < json.size(); i += 2) {
                std::vector<StyleValue> labels;
                // A branch may list several labels for one output. They are constants, so the
                // elements are read as values and not as an expression.
                if (json[i].is_array()) {
                    for (const auto &label : json[i]) labels.push_back(valueFromJson(label));
                } else {
                    labels.push_back(valueFromJson(json[i]));
                }
                node->labels_.push_back(std::move(labels));
                node->args_.push_back(parse(json[i + 1]));
            }
            node->args_.push_back(parse(json.back()));
            break;
        }
        case Op::caseOp:
            // Pairs of condition and output followed by a fallback make the count odd. The
            // arguments keep that order, with conditions at even indices and outputs at odd ones.
            need(count >= 3 && count % 2 == 1);
            argsFrom(1);
            break;
        case Op::step: {
            // args_ holds the input, the output below the first stop, then one output per stop, so
            // stops_[i] belongs to args_[i + 2]. The scan in evaluate() relies on the stops
            // ascending.
            need(count >= 2 && count % 2 == 0);
            node->args_.push_back(parse(json[1]));
            node->args_.push_back(parse(json[2]));
            for (size_t i = 3; i + 1 < json.size(); i += 2) {
                if (!json[i].is_number()) fail(QStringLiteral("Step stops must be numbers."));
                node->stops_.push_back(json[i].get<double>());
                node->args_.push_back(parse(json[i + 1]));
            }
            break;
        }
        case Op::interpolate: {
            // The count takes in the kind and the input, then pairs of stop and output. At least
            // one pair is required, so args_.back() is an output and not the input.
            need(count >= 4 && count % 2 == 0);
            const Json &kind = json[1];
            if (!kind.is_array() || kind.empty() || !kind[0].is_string())
                fail(QStringLiteral("Unknown interpolation."));
            const std::string kindName = kind[0].get<std::string>();
            if (kindName == "linear") {
                node->base_ = 1;
            } else if (kindName == "exponential" && kind.size() == 2 && kind[1].is_number()) {
                node->base_ = kind[1].get<double>();
            } else if (kindName == "cubic-bezier") {
                // Drawn as linear: close enough for zoom ramps of widths and colours.
                node->base_ = 1;
            } else {
                fail(QStringLiteral("Unknown interpolation."));
            }
            // The kind is not kept as an argument: args_[0] is the input and args_[i + 1] the
            // output at stops_[i]. There is no output before the first stop, unlike "step".
            node->args_.push_back(parse(json[2]));
            for (size_t i = 3; i + 1 < json.size(); i += 2) {
                if (!json[i].is_number()) fail(QStringLiteral("Interpolation stops must be numbers."));
                node->stops_.push_back(json[i].get<double>());
                node->args_.push_back(parse(json[i + 1]));
            }
            break;
        }
        case Op::concat:
            // "format" sections may carry option objects; only their texts are drawn.
            for (size_t i = 1; i < json.size(); ++i)
                if (!json[i].is_object()) node->args_.push_back(parse(json[i]));
            break;
        case Op::assertType:
            need(count >= 1);
            // evaluate() compares this with typeName(), so the operator's name serves as the type
            // expected.
            node->key_ = name;
            // "array" may name an item type and a length before its value. Only the last argument
            // is parsed, so in ["array", "number", 2, x] that is x, and the other two are not
            // checked.
            argsFrom(name == QLatin1String("array") ? json.size() - 1 : 1);
            break;
        case Op::rgb:
            need(count == 3);
            argsFrom(1);
            break;
        case Op::rgba:
            need(count == 4);
            argsFrom(1);
            break;
        // Covers the operators that take one argument or more, such as "all", "coalesce", "+" and
        // "min". An empty ["all"] is therefore refused here, though filter() accepts one.
        default:
            need(count >= 1);
            argsFrom(1);
            break;
        }
        return finish(node);
    }

    // Legacy filters: ["==", key, value], ["in", key, values...], ["has", key]...
    static bool isLegacyFilter(const Json &json) {
        // Decides by shape alone, since both forms share operator names.
        if (!json.is_array() || json.empty() || !json[0].is_string()) return false;
        const std::string op = json[0].get<std::string>();
        // These names are not in operatorNames(), so they can only be legacy.
        if (op == "!in" || op == "!has" || op == "none") return true;
        // A legacy comparison has a bare key and a plain value: ["==", "class", "park"] reads the
        // property "class". With an array on either side, as in ["==", ["get", "class"], "park"],
        // it is an expression.
        if (op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=")
            return json.size() == 3 && json[1].is_string() && !json[2].is_array();
        // A single array after the key is the haystack of an expression, as in ["in", "a",
        // ["literal", ["a", "b"]]]. Plain values after the key are the legacy list.
        if (op == "in") return json.size() >= 2 && json[1].is_string() && (json.size() != 3 || !json[2].is_array());
        // With an ordinary key, "has" means the same in both forms and parse() can take it. Only
        // the two special keys need the legacy path, as they are not looked up among the
        // properties.
        if (op == "has") return json.size() == 2 && json[1].is_string() &&
                                (json[1] == "$type" || json[1] == "$id");
        return false;
    }

    // "$type" and "$id" stand for the feature's geometry type and id. The legacy type does not
    // tell multiple geometries apart, so "Polygon" also matches a feature with several outer
    // rings.
    static StyleExpressionPtr legacyKey(const std::string &key) {
        if (key == "$type") return finish(make(Op::legacyType));
        if (key == "$id") return finish(make(Op::legacyId));
        auto node = make(Op::get);
        node->key_ = qs(key);
        return finish(node);
    }

    // The new node passes finish() so that it takes over the dependency flags of the expression it
    // negates.
    static StyleExpressionPtr negate(StyleExpressionPtr inner) {
        auto node = make(Op::notOp);
        node->args_.push_back(std::move(inner));
        return finish(node);
    }

    // The combinators and "!" are handled before the legacy test so that their operands come back
    // through here and may be legacy themselves. Once parse() takes over, everything below is read
    // as an expression.
    static StyleExpressionPtr filter(const Json &json) {
        if (json.is_boolean()) return literal(json.get<bool>());
        // No filter lets all features through.
        if (json.is_null()) return literal(true);
        if (!json.is_array() || json.empty() || !json[0].is_string()) fail(QStringLiteral("A filter must be a list."));
        const std::string op = json[0].get<std::string>();
        if (op == "all" || op == "any" || op == "none") {
            // Combinators may mix both forms; each operand is read on its own.
            auto node = make(op == "all" ? Op::all : Op::any);
            // "none" is built as the negation of "any". Without operands "any" is false, so an
            // empty "none" holds, as does an empty "all".
            for (size_t i = 1; i < json.size(); ++i) node->args_.push_back(filter(json[i]));
            auto combined = finish(node);
            return op == "none" ? negate(combined) : combined;
        }
        if (op == "!" && json.size() == 2) return negate(filter(json[1]));
        if (!isLegacyFilter(json)) return parse(json);

        const std::string key = json.size() > 1 && json[1].is_string() ? json[1].get<std::string>() : std::string();
        if (op == "has" || op == "!has") {
            auto node = make(Op::has);
            node->key_ = qs(key);
            // Type and id count as present without a look at the feature, so "has" on them is the
            // constant true and "!has" its negation.
            auto has = key == "$type" || key == "$id" ? literal(true) : finish(node);
            return op == "has" ? has : negate(has);
        }
        // The values go into labels_ as one list, and there is no second argument. The list is
        // added even when it is empty, because a non-empty labels_ is what marks this form for
        // evaluate(); ["in", "a"] is thus false.
        if (op == "in" || op == "!in") {
            auto node = make(Op::in);
            node->args_.push_back(legacyKey(key));
            std::vector<StyleValue> haystack;
            for (size_t i = 2; i < json.size(); ++i) haystack.push_back(valueFromJson(json[i]));
            node->labels_.push_back(std::move(haystack));
            auto in = finish(node);
            return op == "in" ? in : negate(in);
        }
        // isLegacyFilter() lets only these six operators get this far, and with exactly three
        // elements, so the lookup finds its entry and json[2] exists.
        static const QHash<QString, Op> comparisons{{QStringLiteral("=="), Op::eq}, {QStringLiteral("!="), Op::ne},
                                                    {QStringLiteral("<"), Op::lt},  {QStringLiteral("<="), Op::le},
                                                    {QStringLiteral(">"), Op::gt},  {QStringLiteral(">="), Op::ge}};
        auto node = make(comparisons.value(qs(op)));
        node->args_.push_back(legacyKey(key));
        node->args_.push_back(literal(valueFromJson(json[2])));
        return finish(node);
    }

    // Unlike "step" and "interpolate", a function has no argument for its input: args_[i] is the
    // output of the i-th stop. The outputs are literals, which lets evaluateFunction() read their
    // value_ directly. value_ of the function itself is its default, null if none is given.
    static StyleExpressionPtr function(const Json &json) {
        auto node = make(Op::legacyFunction);
        node->key_ = qs(json.value("property", std::string()));
        node->base_ = json.contains("base") && json["base"].is_number() ? json["base"].get<double>() : 1.0;
        if (json.contains("default")) node->value_ = valueFromJson(json["default"]);
        const Json &stops = json.contains("stops") ? json["stops"] : Json();
        const std::string type = json.value("type", std::string());
        bool interpolatable = true;
        // Categories are looked up by equality whatever their kind, numbers included.
        const bool categorical = type == "categorical";
        if (stops.is_array()) {
            for (const auto &stop : stops) {
                if (!stop.is_array() || stop.size() != 2) fail(QStringLiteral("A function stop must be a pair."));
                if (stop[0].is_object()) fail(QStringLiteral("Zoom-and-property functions are not supported."));
                const StyleValue output = valueFromJson(stop[1]);
                // One output that is no number, colour or array is enough to rule out blending for
                // the whole function.
                if (!output.isNumber() && !(output.isString() && parseCssColor(output.string())) && !output.isArray())
                    interpolatable = false;
                if (stop[0].is_number() && !categorical) node->stops_.push_back(stop[0].get<double>());
                else node->labels_.push_back({valueFromJson(stop[0])});
                // Colour texts are parsed once here instead of at each evaluation. This stops
                // after an output that cannot be blended, since the texts may then be plain words.
                node->args_.push_back(literal(output.isString() && interpolatable && parseCssColor(output.string())
                                                  ? StyleValue(*parseCssColor(output.string()))
                                                  : output));
            }
        }
        // The kinds are 3 for passing the input through, 2 for lookup by equality, 1 for holding
        // the last stop reached and 0 for blending. Without a type, stops keyed by text give 2,
        // and number stops with outputs such as "round" give 1.
        if (type == "identity") node->functionKind_ = 3;
        else if (categorical || !node->labels_.empty()) node->functionKind_ = 2;
        else if (type == "interval" || (type.empty() && !interpolatable)) node->functionKind_ = 1;
        else node->functionKind_ = 0;
        // evaluateFunction() takes the first and last output without testing for an empty list.
        // Identity is exempt because it uses no stops.
        if (node->functionKind_ != 3 && node->args_.empty()) fail(QStringLiteral("A function has no stops."));
        if (node->functionKind_ != 2 && !node->labels_.empty()) fail(QStringLiteral("Mixed function stops."));
        return finish(node);
    }

    // Returns a tree whose constant output texts are colours already where they parse as such,
    // leaving the given tree untouched. Only output positions are converted: the input and labels
    // of a match on "red" must stay text to go on comparing equal.
    static StyleExpressionPtr colorOutputs(const StyleExpressionPtr &expression) {
        if (!expression) return expression;
        if (expression->op_ == Op::literal) {
            if (expression->value_.isString()) {
                if (const auto color = parseCssColor(expression->value_.string())) return literal(*color);
            }
            return expression;
        }
        // A shallow copy, which shares the arguments until one is replaced. The dependency flags
        // and key number stay right because only constants are exchanged for constants.
        auto copy = std::make_shared<StyleExpression>(*expression);
        const auto convert = [&copy](size_t index) {
            if (index < copy->args_.size()) copy->args_[index] = colorOutputs(copy->args_[index]);
        };
        switch (expression->op_) {
        case Op::match:
        case Op::step:
        case Op::interpolate:
            // Index 0 is the input; the outputs start at 1 in all three layouts.
            for (size_t i = 1; i < copy->args_.size(); ++i) convert(i);
            break;
        case Op::caseOp:
            // Outputs sit at odd indices, and the fallback, last and at an even index, needs its
            // own call. With two conditions the five arguments are converted at 1, 3 and 4.
            for (size_t i = 1; i < copy->args_.size(); i += 2) convert(i);
            convert(copy->args_.size() - 1);
            break;
        case Op::coalesce:
        case Op::legacyFunction:
            for (size_t i = 0; i < copy->args_.size(); ++i) convert(i);
            // This is a function's default; "coalesce" leaves it null and is not affected.
            if (copy->value_.isString()) {
                if (const auto color = parseCssColor(copy->value_.string())) copy->value_ = *color;
            }
            break;
        default: break;
        }
        return copy;
    }
};

StyleExpressionPtr StyleExpression::parse(const Json &json) { return ExpressionParser::parse(json); }

StyleExpressionPtr StyleExpression::parseFilter(const Json &json) { return ExpressionParser::filter(json); }

// Reads more loosely than parse(): an array that does not start with text, such as an offset [0,
// 1], is a constant. So is a list whose first text is no operator, which means that an unknown
// name at this level yields a list and not an error; nested deeper, it still throws.
StyleExpressionPtr StyleExpression::parseProperty(const Json &json) {
    if (json.is_object()) return ExpressionParser::function(json);
    if (json.is_array() && (json.empty() || !json[0].is_string())) return ExpressionParser::literal(valueFromJson(json));
    // A list of texts that is no expression (a font stack) is a constant.
    if (json.is_array() && !operatorNames().contains(qs(json[0].get<std::string>())))
        return ExpressionParser::literal(valueFromJson(json));
    return ExpressionParser::parse(json);
}

StyleExpressionPtr StyleExpression::constant(StyleValue value) { return ExpressionParser::literal(std::move(value)); }

StyleExpressionPtr StyleExpression::withColorOutputs(const StyleExpressionPtr &expression) {
    return ExpressionParser::colorOutputs(expression);
}

// Outside the stops the nearest output holds, with no extrapolation. Only the outputs needed are
// evaluated.
StyleValue StyleExpression::evaluateInterpolate(const StyleContext &context) const {
    const double input = args_[0]->evaluate(context).toNumber(std::nan(""));
    // An input that is no number takes the first output.
    if (std::isnan(input) || stops_.empty()) return args_[1]->evaluate(context);
    if (input <= stops_.front()) return args_[1]->evaluate(context);
    if (input >= stops_.back()) return args_.back()->evaluate(context);
    const auto upper = std::upper_bound(stops_.begin(), stops_.end(), input);
    // The two returns above leave input strictly between the first and last stop, so index is at
    // least 1 and within stops_. With stops 5, 10, 15 and input 12 it is 2: args_[2], the output
    // at 10, is blended with args_[3] by t = 0.4.
    const size_t index = size_t(upper - stops_.begin());
    const double t = interpolationFactor(input, stops_[index - 1], stops_[index], base_);
    return interpolateValues(args_[index]->evaluate(context), args_[index + 1]->evaluate(context), t);
}

// A property that the feature lacks leaves the input null, and each kind then decides what that
// means.
StyleValue StyleExpression::evaluateFunction(const StyleContext &context) const {
    StyleValue input;
    if (key_.isEmpty()) {
        input = context.zoom;
    } else if (const StyleValue *value = property(context)) {
        input = *value;
    }
    switch (functionKind_) {
    // The default stands in only for a missing input; a value of an unexpected type is passed on
    // as it is.
    case 3: return input.isNull() ? value_ : input;
    case 2:
        // Each categorical stop has its own list of one label, hence front(). The first equal
        // label wins, and without a match the default is returned, which may be null.
        for (size_t i = 0; i < labels_.size(); ++i)
            if (labels_[i].front() == input) return args_[i]->value_;
        return value_;
    default: break;
    }
    // Blending and intervals need a number. Anything else gives the default or, where there is
    // none, the first output.
    if (!input.isNumber()) return value_.isNull() ? args_.front()->value_ : value_;
    const double x = input.toNumber();
    // The parser lets neither of the two remaining kinds through without a numeric stop, so
    // front() and back() exist.
    if (x <= stops_.front()) return args_.front()->value_;
    if (x >= stops_.back()) return args_.back()->value_;
    // There is no input among the arguments, so the outputs are one place lower than in
    // evaluateInterpolate(). With stops 5, 10, 15 and x = 12 the index is 2, and an interval
    // function returns args_[1], the output at 10.
    const size_t index = size_t(std::upper_bound(stops_.begin(), stops_.end(), x) - stops_.begin());
    if (functionKind_ == 1) return args_[index - 1]->value_;
    return interpolateValues(args_[index - 1]->value_, args_[index]->value_,
                             interpolationFactor(x, stops_[index - 1], stops_[index], base_));
}

// Null means that the property is absent or that there is no feature to ask, as when a style is
// evaluated for the zoom alone. The text goes along with the number for names that have none.
const StyleValue *StyleExpression::property(const StyleContext &context) const {
    if (!context.layer || !context.feature) return nullptr;
    return context.layer->property(*context.feature, keyNumber_, key_);
}

// Lends a literal or a fixed-name property without copying it; any other result is stored in held.
// The reference may point into held, so held must outlive it and must not be shared by two
// operands that are in use together.
const StyleValue &StyleExpression::valueRef(const StyleContext &context, StyleValue &held) const {
    static const StyleValue null;
    if (op_ == Op::literal) return value_;
    if (op_ == Op::get && args_.empty()) {
        const StyleValue *value = property(context);
        return value ? *value : null;
    }
    held = evaluate(context);
    return held;
}

// A missing property reads as null here, so it equals a null literal and also another missing
// property.
bool StyleExpression::argsEqual(const StyleContext &context) const {
    StyleValue a, b;
    return args_[0]->valueRef(context, a) == args_[1]->valueRef(context, b);
}

// Finds a property without which this expression cannot be truthy, so that its absence alone
// settles the answer. unnumbered is always a correct reply and means that nothing is known; a key
// may be returned only where a missing value is sure to give a false result. "!=" is left out, for
// one, because a missing property differs from any text.
quint32 StyleExpression::requiredKey() const {
    constexpr quint32 none = PropertyKeys::unnumbered;
    // A property read by its fixed name: null where the feature lacks it.
    const auto readKey = [](const StyleExpression *e) {
        // A name that got no number yields unnumbered by itself, which equals none, so it drops
        // out without a special case.
        return e && e->op_ == Op::get && e->args_.empty() ? e->keyNumber_ : none;
    };
    const auto isNullLiteral = [](const StyleValue &value) { return value.isNull(); };
    switch (op_) {
    case Op::get: return readKey(this);
    case Op::has: return args_.empty() ? keyNumber_ : none;
    // Null compares as no number, text or truth value: never in order.
    case Op::lt:
    case Op::le:
    case Op::gt:
    case Op::ge:
        // One missing side is enough to leave the pair without an order, so the key of either
        // operand will do.
        if (const quint32 key = readKey(args_[0].get()); key != none) return key;
        return readKey(args_[1].get());
    // Null equals only null.
    case Op::eq:
        // The literal may stand on either side. Two property reads do not qualify, since both
        // could be missing and then be equal; nor does a null literal, which a missing property
        // matches.
        for (const size_t i : {size_t(0), size_t(1)}) {
            const auto &other = args_[1 - i];
            if (const quint32 key = readKey(args_[i].get());
                key != none && other->op_ == Op::literal && !other->value_.isNull())
                return key;
        }
        return none;
    case Op::in:
        // Without labels_ the haystack is an expression whose content is not known here. A null
        // among the listed values would match a missing property.
        if (labels_.empty() || std::any_of(labels_.front().begin(), labels_.front().end(), isNullLiteral)) return none;
        return readKey(args_[0].get());
    // A null input matches no label and takes the fallback.
    case Op::match: {
        // The fallback is what a missing property gets, so it has to be a constant that is not
        // truthy.
        const auto &fallback = args_.back();
        if (fallback->op_ != Op::literal || fallback->value_.truthy()) return none;
        for (const auto &labels : labels_)
            if (std::any_of(labels.begin(), labels.end(), isNullLiteral)) return none;
        return readKey(args_[0].get());
    }
    // One operand that must fail makes the whole fail, so the first key found is enough.
    case Op::all:
        for (const auto &a : args_)
            if (const quint32 key = a->requiredKey(); key != none) return key;
        return none;
    // All operands have to fail together, so they must need the same key: a == 1 or a == 2 needs
    // a, while a == 1 or b == 2 needs nothing.
    case Op::any: {
        if (args_.empty()) return none;
        const quint32 key = args_.front()->requiredKey();
        for (const auto &a : args_)
            if (a->requiredKey() != key) return none;
        return key;
    }
    default: return none;
    }
}

namespace {
// What keysRead() says besides a property's number; no name gets either.
constexpr quint32 readsNothing = PropertyKeys::unnumbered - 1;
// Equal to unnumbered, so soleKey() can hand it on as it is.
constexpr quint32 readsMore = PropertyKeys::unnumbered;
} // namespace

// Gives the one property that the tree reads from a feature, or one of the two markers above. The
// zoom is not counted, so a result tied to a single key can still change with the zoom.
quint32 StyleExpression::keysRead() const {
    switch (op_) {
    case Op::get:
    case Op::has:
        // A computed name could be any property, and one without a number cannot be reported.
        if (!args_.empty() || keyNumber_ == PropertyKeys::unnumbered) return readsMore;
        return keyNumber_;
    case Op::legacyFunction:
        // A function of the zoom reads no feature; its arguments are constants, so the loop below
        // finds nothing.
        if (key_.isEmpty()) break;
        return keyNumber_ == PropertyKeys::unnumbered ? readsMore : keyNumber_;
    // Geometry type and id are no properties, so no key can stand for what is read here.
    case Op::geometryType:
    case Op::id:
    case Op::legacyType:
    case Op::legacyId: return readsMore;
    default: break;
    }
    quint32 read = readsNothing;
    for (const auto &a : args_) {
        if (!a) continue;
        const quint32 key = a->keysRead();
        if (key == readsNothing) continue;
        // The same key may come up repeatedly: a > 1 and a < 5 still gives a. A second, different
        // key ends the search.
        if (key == readsMore || (read != readsNothing && read != key)) return readsMore;
        read = key;
    }
    return read;
}

// A tree that reads no property and one that reads too much both have no sole key, so the two
// cases become one answer.
quint32 StyleExpression::soleKey() const {
    const quint32 key = keysRead();
    return key == readsNothing ? PropertyKeys::unnumbered : key;
}

StyleExpression::Join StyleExpression::join() const {
    // As isTruthy() reads them: its answer must be the joined answers'.
    switch (op_) {
    case Op::all: return Join::all;
    case Op::any: return Join::any;
    case Op::notOp: return Join::negation;
    // "match" and "case" stay leaves too: their truth is that of the branch chosen, not a fixed
    // combination of their operands.
    default: return Join::leaf;
    }
}

// Must agree with evaluate().truthy() for each operator. The cases here only save building and
// copying values, and an operator without one falls through to evaluate(), so a change to an
// operator handled in both places has to be made in both.
bool StyleExpression::isTruthy(const StyleContext &context) const {
    switch (op_) {
    case Op::literal: return value_.truthy();
    case Op::has:
        if (args_.empty()) return property(context) != nullptr;
        break;
    case Op::notOp: return !args_[0]->isTruthy(context);
    case Op::eq: return argsEqual(context);
    case Op::ne: return !argsEqual(context);
    case Op::all:
        for (const auto &a : args_)
            if (!a->isTruthy(context)) return false;
        return true;
    case Op::any:
        for (const auto &a : args_)
            if (a->isTruthy(context)) return true;
        return false;
    case Op::match: {
        StyleValue held;
        const StyleValue &input = args_[0]->valueRef(context, held);
        for (size_t i = 0; i < labels_.size(); ++i) {
            // The branch chosen is itself asked only for its truth, which carries the shortcut
            // down through nested expressions.
            for (const auto &label : labels_[i])
                if (label == input) return args_[i + 1]->isTruthy(context);
        }
        return args_.back()->isTruthy(context);
    }
    case Op::caseOp:
        for (size_t i = 0; i + 1 < args_.size(); i += 2)
            if (args_[i]->isTruthy(context)) return args_[i + 1]->isTruthy(context);
        return args_.back()->isTruthy(context);
    default: break;
    }
    return evaluate(context).truthy();
}

StyleValue StyleExpression::evaluate(const StyleContext &context) const {
    // Evaluates on each call, so a branch that is not chosen costs nothing and a value needed
    // twice should be kept.
    const auto arg = [&](size_t index) { return args_[index]->evaluate(context); };
    // Compares the first two arguments in place.
    const auto compareArgs = [&] {
        StyleValue a, b;
        return compare(args_[0]->valueRef(context, a), args_[1]->valueRef(context, b));
    };
    // What is no number becomes NaN, which then runs through the arithmetic instead of counting as
    // 0.
    const auto numberArg = [&](size_t index) { return arg(index).toNumber(std::nan("")); };
    switch (op_) {
    case Op::literal: return value_;
    case Op::get: {
        if (args_.empty()) {
            const StyleValue *value = property(context);
            return value ? *value : StyleValue();
        }
        // The name is known only now, so the layer is asked by text and not by number.
        const QString key = arg(0).toText();
        if (!context.layer || !context.feature) return {};
        const StyleValue *value = context.layer->property(*context.feature, key);
        return value ? *value : StyleValue();
    }
    case Op::has: {
        if (args_.empty()) return property(context) != nullptr;
        const QString key = arg(0).toText();
        return context.layer && context.feature && context.layer->property(*context.feature, key) != nullptr;
    }
    case Op::notOp: return !arg(0).truthy();
    case Op::eq: return argsEqual(context);
    case Op::ne: return !argsEqual(context);
    // Values without an order make all four comparisons false, so "not less" does not imply
    // "greater or equal".
    case Op::lt: { const auto c = compareArgs(); return c && *c < 0; }
    case Op::le: { const auto c = compareArgs(); return c && *c <= 0; }
    case Op::gt: { const auto c = compareArgs(); return c && *c > 0; }
    case Op::ge: { const auto c = compareArgs(); return c && *c >= 0; }
    // Stops at the first operand that is not truthy; with no operands the result is true, and for
    // "any" below it is false.
    case Op::all:
        for (const auto &a : args_)
            if (!a->evaluate(context).truthy()) return false;
        return true;
    case Op::any:
        for (const auto &a : args_)
            if (a->evaluate(context).truthy()) return true;
        return false;
    case Op::in: {
        StyleValue held;
        const StyleValue &needle = args_[0]->valueRef(context, held);
        // The legacy form has its list in labels_ and no second argument, so it must return before
        // args_[1] is touched.
        if (!labels_.empty()) {
            for (const auto &candidate : labels_.front())
                if (candidate == needle) return true;
            return false;
        }
        StyleValue heldHaystack;
        const StyleValue &haystack = args_[1]->valueRef(context, heldHaystack);
        // In a text the search is for a part of it: "park" is found in "parking". A needle that is
        // not text is never found there.
        if (haystack.isString()) return needle.isString() && haystack.string().contains(needle.string());
        for (const auto &candidate : haystack.array())
            if (candidate == needle) return true;
        return false;
    }
    case Op::match: {
        StyleValue held;
        const StyleValue &input = args_[0]->valueRef(context, held);
        // Branches are tried in order and the first equal label wins. The output is at i + 1
        // because the input takes the first place.
        for (size_t i = 0; i < labels_.size(); ++i) {
            for (const auto &label : labels_[i])
                if (label == input) return arg(i + 1);
        }
        return args_.back()->evaluate(context);
    }
    case Op::caseOp:
        for (size_t i = 0; i + 1 < args_.size(); i += 2)
            if (arg(i).truthy()) return arg(i + 1);
        return args_.back()->evaluate(context);
    // Only null is passed over; 0, false and an empty text are results. Arguments after the first
    // result are not evaluated.
    case Op::coalesce:
        for (const auto &a : args_) {
            StyleValue value = a->evaluate(context);
            if (!value.isNull()) return value;
        }
        return {};
    case Op::step: {
        const double input = numberArg(0);
        // Index 1 is the output below the first stop. With stops 10 and 20 an input of 15 passes
        // only the first, so index becomes 2, the output at 10. An input equal to a stop has
        // reached it, and NaN reaches none and keeps index 1.
        size_t index = 1;
        for (size_t i = 0; i < stops_.size() && input >= stops_[i]; ++i) index = i + 2;
        return arg(index);
    }
    case Op::interpolate: return evaluateInterpolate(context);
    case Op::zoom: return context.zoom;
    case Op::geometryType:
        return context.feature ? geometryTypeName(*context.feature, true) : StyleValue();
    case Op::legacyType:
        return context.feature ? geometryTypeName(*context.feature, false) : StyleValue();
    case Op::id:
    case Op::legacyId:
        // As a double, an id beyond 2^53 is rounded.
        return context.feature && context.feature->id() ? StyleValue(double(*context.feature->id())) : StyleValue();
    case Op::concat: {
        QString text;
        for (const auto &a : args_) text += a->evaluate(context).toText();
        return text;
    }
    case Op::toString: return arg(0).toText();
    case Op::toNumber:
        // The first argument that converts wins. Null converts to 0 and so ends the search, while
        // text that does not read as a number passes it on to the next argument.
        for (const auto &a : args_) {
            const StyleValue value = a->evaluate(context);
            if (value.isNumber()) return value;
            if (value.isBool()) return value.toBool() ? 1.0 : 0.0;
            if (value.isNull()) return 0.0;
            bool ok = false;
            const double number = value.string().trimmed().toDouble(&ok);
            if (ok) return number;
        }
        return {};
    case Op::toBoolean: return arg(0).truthy();
    case Op::toColor:
        for (const auto &a : args_)
            if (const auto color = a->evaluate(context).toColor()) return *color;
        return {};
    case Op::typeOf: return arg(0).typeName();
    case Op::assertType:
        // A mismatch is no error: the next argument is tried, and if none has the type the result
        // is null.
        for (const auto &a : args_) {
            StyleValue value = a->evaluate(context);
            if (value.typeName() == key_) return value;
        }
        return {};
    case Op::upcase: return arg(0).toText().toUpper();
    case Op::downcase: return arg(0).toText().toLower();
    case Op::length: {
        const StyleValue value = arg(0);
        // Text is counted in UTF-16 units, so a character outside the basic plane counts as two.
        return value.isArray() ? double(value.array().size()) : double(value.toText().size());
    }
    case Op::add: { double sum = 0; for (const auto &a : args_) sum += a->evaluate(context).toNumber(std::nan("")); return sum; }
    case Op::mul: { double product = 1; for (const auto &a : args_) product *= a->evaluate(context).toNumber(std::nan("")); return product; }
    case Op::sub: return args_.size() == 1 ? -numberArg(0) : numberArg(0) - numberArg(1);
    case Op::div: return numberArg(0) / numberArg(1);
    // The result takes the sign of the first operand: -7 % 3 is -1.
    case Op::mod: return std::fmod(numberArg(0), numberArg(1));
    case Op::pow: return std::pow(numberArg(0), numberArg(1));
    case Op::abs: return std::abs(numberArg(0));
    // With m as the first operand, std::min keeps it when the other is NaN, so arguments that are
    // no numbers are skipped, unlike in a sum. If none is a number, the infinity it began with is
    // returned; "max" works the same way.
    case Op::min: { double m = INFINITY; for (const auto &a : args_) m = std::min(m, a->evaluate(context).toNumber(std::nan(""))); return m; }
    case Op::max: { double m = -INFINITY; for (const auto &a : args_) m = std::max(m, a->evaluate(context).toNumber(std::nan(""))); return m; }
    case Op::rgb:
    case Op::rgba: {
        // Clamped as reals: a style may hold any number, and only 0..255 fits a channel.
        const auto clamped = [&](size_t i, double top) {
            const double value = numberArg(i);
            // std::clamp would let NaN through, and rounding NaN to an integer has no defined
            // result.
            return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, top);
        };
        const auto channel = [&](size_t i) { return int(std::lround(clamped(i, 255))); };
        // Alpha is given from 0 to 1 and scaled only after clamping: 0.5 becomes 127.5 and rounds
        // to 128.
        const double alpha = op_ == Op::rgba ? clamped(3, 1) : 1.0;
        return QColor(channel(0), channel(1), channel(2), int(std::lround(alpha * 255)));
    }
    case Op::at: {
        const StyleValue array = arg(1);
        // The test below is written as a negation so that NaN also gives null. A fraction is cut
        // off, so 1.9 reads element 1.
        const double index = numberArg(0);
        // Compared as reals first: a huge index does not fit size_t.
        if (!(index >= 0) || index >= double(array.array().size())) return {};
        return array.array()[size_t(index)];
    }
    case Op::legacyFunction: return evaluateFunction(context);
    }
    return {};
}

} // namespace tovran
