#pragma once

#include "core/json/json.h"
#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/property_keys.h"
#include "core/map/vector/style_value.h"

#include <memory>
#include <vector>

namespace tovran {

// What an expression reads: the zoom and, for data expressions, one feature.
struct StyleContext {
    double zoom = 0;
    const MvtFeature *feature = nullptr;
    const MvtLayer *layer = nullptr;
};

class StyleExpression;
using StyleExpressionPtr = std::shared_ptr<const StyleExpression>;

// A compiled expression of the style language, also built from the legacy
// filter and function forms. Evaluation never throws.
class StyleExpression {
public:
    enum class Op {
        literal, get, has, notOp, eq, ne, lt, le, gt, ge, all, any, in, match, caseOp, coalesce, step,
        interpolate, zoom, geometryType, id, concat, toString, toNumber, toBoolean, toColor, typeOf, assertType,
        upcase, downcase, length, add, sub, mul, div, mod, pow, min, max, abs, rgb, rgba, at,
        // legacy forms
        legacyType, legacyId, legacyFunction,
    };

    StyleValue evaluate(const StyleContext &context) const;
    // evaluate(context).truthy(), without making the values a filter only tests.
    bool isTruthy(const StyleContext &context) const;
    bool dependsOnFeature() const { return featureDependent_; }
    // As a filter: the number of a property (see PropertyKeys) that every
    // feature it lets through has, or PropertyKeys::unnumbered where it
    // cannot tell. A feature without it need not be read any further.
    quint32 requiredKey() const;
    // As a filter: the number of the one property it reads, where it reads
    // nothing else of a feature, so that its answer hangs on that property's
    // value alone; PropertyKeys::unnumbered otherwise.
    quint32 soleKey() const;
    bool dependsOnZoom() const { return zoomDependent_; }

    // As a filter: how its answer is made of its operands' answers (each read
    // as a filter too), where it joins them with all, any or a negation; a
    // leaf is answered only as a whole. Lets a filter that reads several
    // properties be answered part by part, each part by the one it reads.
    enum class Join { leaf, all, any, negation };
    Join join() const;
    const std::vector<StyleExpressionPtr> &operands() const { return args_; }

    // Throw StyleExpressionError on anything unknown or malformed.
    static StyleExpressionPtr parse(const Json &json);
    // A filter in either form (legacy or expression).
    static StyleExpressionPtr parseFilter(const Json &json);
    // A property value: a constant, a legacy function ({"stops": ...}) or an expression.
    static StyleExpressionPtr parseProperty(const Json &json);
    static StyleExpressionPtr constant(StyleValue value);

    // Turns texts in output positions into colours, for colour properties.
    static StyleExpressionPtr withColorOutputs(const StyleExpressionPtr &expression);

private:
    friend struct ExpressionParser;
    StyleValue evaluateInterpolate(const StyleContext &context) const;
    StyleValue evaluateFunction(const StyleContext &context) const;
    // The feature's value of key_, or null.
    const StyleValue *property(const StyleContext &context) const;
    // The value where it is held already (a literal, a feature's property),
    // else evaluated into `held`: filters compare far more values than they
    // keep.
    const StyleValue &valueRef(const StyleContext &context, StyleValue &held) const;
    bool argsEqual(const StyleContext &context) const;
    // soleKey() of this node: readsNothing, a number, or readsMore.
    quint32 keysRead() const;

    Op op_ = Op::literal;
    StyleValue value_;
    QString key_;
    // get, has and property functions: the number of key_ (see PropertyKeys).
    quint32 keyNumber_ = PropertyKeys::unnumbered;
    std::vector<StyleExpressionPtr> args_;
    // match: labels per branch; in (legacy): the haystack
    std::vector<std::vector<StyleValue>> labels_;
    // step/interpolate/legacy functions: stop inputs
    std::vector<double> stops_;
    double base_ = 1;
    int functionKind_ = 0;
    bool featureDependent_ = false;
    bool zoomDependent_ = false;
};

class StyleExpressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tovran
