#include "core/map/vector/feature_selection_cache.h"

#include <algorithm>

namespace tovran {

namespace {

// What an entry takes besides its indexes: the key, the entry, the cache's node.
constexpr qint64 kEntryBytes = 160;

// The geometry types a style layer of `type` draws, one bit each: the others
// are never read.
unsigned drawnTypes(StyleLayer::Type type) {
    const auto bit = [](MvtGeometryType geometry) { return 1u << unsigned(geometry); };
    switch (type) {
    case StyleLayer::Type::fill: return bit(MvtGeometryType::polygon);
    case StyleLayer::Type::line: return bit(MvtGeometryType::lineString) | bit(MvtGeometryType::polygon);
    default: return ~0u;
    }
}

// A filter taken apart at its all, any and negation joins, each part below
// them answered once per value of the one property it reads, or once where it
// reads none or one the layer lacks. Filters of a style whose one source layer
// holds everything often read two tags or more ("highway" and "surface"): read
// through, each feature with the tag they require cost its texts compared,
// where the few values those tags take answer them all.
class PartAnswers {
public:
    PartAnswers(const StyleExpression &filter, const MvtLayer &layer, double zoom)
        : layer_(layer), valueCount_(layer.values.size()), zoom_(zoom) {
        add(filter);
    }

    // `known` is the value of the key at index `keyIndex` for the feature,
    // where the caller looked it up already (-1: it has none).
    bool passes(const MvtFeature &feature, qint32 keyIndex, qint64 known) {
        keyIndex_ = keyIndex;
        known_ = known;
        return answer(0, feature);
    }

    // Whether every feature gets the same answer: no part reads a tag the
    // layer has ("leisure" or "landuse" of a layer without either).
    bool sameForEvery() const {
        return std::all_of(parts_.begin(), parts_.end(), [](const Part &part) { return part.key == once; });
    }

private:
    using Join = StyleExpression::Join;
    // Where a part's answer is looked for besides a key's index (see Part).
    static constexpr qint32 once = -1;
    static constexpr qint32 each = -2;

    struct Node {
        Join join;
        // Joins: where their operands' nodes start in operands_, and how
        // many; a leaf: its part.
        quint32 first = 0;
        quint32 count = 0;
    };
    struct Part {
        const StyleExpression *expression;
        // The index in the layer's keys of the one property the part reads;
        // `once` where every feature gets the same answer; `each` where only
        // reading the part through tells (it reads more, or a key the layer
        // names twice).
        qint32 key;
        // Per value index, then one for features without the property: -1
        // until worked out. Made when first asked: a part that joins cut
        // short may never be.
        std::vector<signed char> answers;
    };

    quint32 add(const StyleExpression &expression) {
        const quint32 at = quint32(nodes_.size());
        Join join = expression.join();
        const auto &operands = expression.operands();
        if (join == Join::negation && operands.size() != 1) join = Join::leaf;
        if (join != Join::leaf && std::any_of(operands.begin(), operands.end(), [](const auto &e) { return !e; }))
            join = Join::leaf;
        nodes_.push_back({join});
        if (join == Join::leaf) {
            nodes_[at].first = quint32(parts_.size());
            parts_.push_back({&expression, keyOf(expression), {}});
            return at;
        }
        std::vector<quint32> children;
        children.reserve(operands.size());
        for (const auto &operand : operands) children.push_back(add(*operand));
        nodes_[at].first = quint32(operands_.size());
        nodes_[at].count = quint32(children.size());
        operands_.insert(operands_.end(), children.begin(), children.end());
        return at;
    }

    qint32 keyOf(const StyleExpression &expression) const {
        // The zoom is the same for every feature of one selection.
        if (!expression.dependsOnFeature()) return once;
        const quint32 sole = expression.soleKey();
        if (sole == PropertyKeys::unnumbered) return each;
        const qint32 index = layer_.keyIndex.find(sole, layer_.keys);
        if (index == MvtKeyIndex::absent) return once;
        return index < 0 ? each : index;
    }

    bool answer(quint32 at, const MvtFeature &feature) {
        const Node &node = nodes_[at];
        switch (node.join) {
        case Join::all:
            for (quint32 i = 0; i < node.count; ++i)
                if (!answer(operands_[node.first + i], feature)) return false;
            return true;
        case Join::any:
            for (quint32 i = 0; i < node.count; ++i)
                if (answer(operands_[node.first + i], feature)) return true;
            return false;
        case Join::negation: return !answer(operands_[node.first], feature);
        case Join::leaf: break;
        }
        Part &part = parts_[node.first];
        if (part.key == each) return part.expression->isTruthy({zoom_, &feature, &layer_});
        std::size_t slot = 0;
        if (part.key >= 0) {
            const qint64 value =
                part.key == keyIndex_ ? known_ : feature.tags().valueOf(quint32(part.key), valueCount_);
            slot = value < 0 ? valueCount_ : std::size_t(value);
        }
        if (part.answers.empty()) part.answers.assign(part.key >= 0 ? valueCount_ + 1 : 1, -1);
        signed char &worked = part.answers[slot];
        if (worked < 0) worked = part.expression->isTruthy({zoom_, &feature, &layer_}) ? 1 : 0;
        return worked == 1;
    }

    const MvtLayer &layer_;
    const std::size_t valueCount_;
    const double zoom_;
    qint32 keyIndex_ = each;
    qint64 known_ = -1;
    std::vector<Node> nodes_;
    std::vector<quint32> operands_;
    std::vector<Part> parts_;
};

bool sameTile(const std::weak_ptr<const MvtTile> &held, const std::shared_ptr<const MvtTile> &tile) {
    return !held.expired() && !held.owner_before(tile) && !tile.owner_before(held);
}

} // namespace

FeatureSelectionCache::Entry::~Entry() {
    if (const auto held = tile.lock()) held->kept.add(-cost);
}

FeatureSelectionCache::FeatureSelectionCache(qint64 maxBytes) {
    entries_.setMaxCost(qsizetype(std::max<qint64>(1, maxBytes)));
}

FeatureSelectionCache &FeatureSelectionCache::shared() {
    static FeatureSelectionCache cache;
    return cache;
}

FeatureSelection FeatureSelectionCache::select(const std::shared_ptr<const MvtTile> &tile, const MvtLayer &layer,
                                               const StyleLayer &style, double zoom) {
    if (!style.filter) return FeatureSelection(layer, nullptr);
    const unsigned types = drawnTypes(style.type);
    const Key key{tile.get(), &layer, style.filter.get(), style.filter->dependsOnZoom() ? zoom : -1, types};
    if (tile) {
        QMutexLocker lock(&mutex_);
        if (const Entry *entry = entries_.object(key);
            entry && sameTile(entry->tile, tile) && entry->featureCount == layer.features.size())
            return FeatureSelection(layer, entry->chosen);
    }
    auto chosen = std::make_shared<std::vector<quint32>>();
    const std::size_t count = layer.features.size();
    // Most filters of a style whose one source layer holds everything let
    // through only features with some tag ("highway", "building"): only the
    // features with it are read, found once for all such filters.
    const quint32 required = style.filter->requiredKey();
    const qint32 requiredIndex =
        required == PropertyKeys::unnumbered ? MvtKeyIndex::repeated : layer.keyIndex.find(required, layer.keys);
    const std::size_t valueCount = layer.values.size();
    PartAnswers answers(*style.filter, layer, zoom);
    const auto consider = [&](quint32 i, qint64 required) {
        const MvtFeature &feature = layer.features[i];
        if (types >> unsigned(feature.type) & 1u && answers.passes(feature, requiredIndex, required))
            chosen->push_back(i);
    };
    const bool nonePass =
        answers.sameForEvery() && count > 0 && !answers.passes(layer.features.front(), requiredIndex, -1);
    if (requiredIndex >= 0 && !nonePass) {
        Holders holders = holdersOf(tile, layer, requiredIndex);
        if (!holders.features) {
            auto features = std::make_shared<std::vector<quint32>>();
            auto values = std::make_shared<std::vector<quint32>>();
            for (std::size_t i = 0; i < count; ++i) {
                const qint64 value = layer.features[i].tags().valueOf(quint32(requiredIndex), valueCount);
                if (value < 0) continue;
                features->push_back(quint32(i));
                values->push_back(quint32(value));
            }
            features->shrink_to_fit();
            values->shrink_to_fit();
            holders = {features, values};
            if (tile) keep(tile, layer, Key{tile.get(), &layer, nullptr, -1, 0, requiredIndex}, nullptr, features, values);
        }
        for (std::size_t at = 0; at < holders.features->size(); ++at)
            consider((*holders.features)[at], (*holders.values)[at]);
    } else if (requiredIndex == MvtKeyIndex::repeated && !nonePass) {
        for (std::size_t i = 0; i < count; ++i) consider(quint32(i), 0);
    }
    std::shared_ptr<const std::vector<quint32>> kept;
    if (chosen->size() != count) {
        chosen->shrink_to_fit();
        kept = std::move(chosen);
    }
    if (tile) keep(tile, layer, key, style.filter, kept, nullptr);
    return FeatureSelection(layer, kept);
}

FeatureSelectionCache::Holders FeatureSelectionCache::holdersOf(const std::shared_ptr<const MvtTile> &tile,
                                                                const MvtLayer &layer, qint32 tag) {
    if (!tile) return {};
    QMutexLocker lock(&mutex_);
    const Entry *entry = entries_.object(Key{tile.get(), &layer, nullptr, -1, 0, tag});
    if (!entry || !sameTile(entry->tile, tile) || entry->featureCount != layer.features.size()) return {};
    return {entry->chosen, entry->values};
}

void FeatureSelectionCache::keep(const std::shared_ptr<const MvtTile> &tile, const MvtLayer &layer, const Key &key,
                                 StyleExpressionPtr filter, std::shared_ptr<const std::vector<quint32>> chosen,
                                 std::shared_ptr<const std::vector<quint32>> values) {
    const auto sizeOf = [](const auto &list) { return list ? qint64(list->size() * sizeof(quint32)) : 0; };
    const qint64 cost = kEntryBytes + sizeOf(chosen) + sizeOf(values);
    // Counted before the insert: an entry the cache turns away is freed at once.
    tile->kept.add(cost);
    QMutexLocker lock(&mutex_);
    entries_.insert(key, new Entry{tile, std::move(filter), std::move(chosen), std::move(values),
                                   layer.features.size(), cost},
                    qsizetype(cost));
}

void FeatureSelectionCache::clear() {
    QMutexLocker lock(&mutex_);
    entries_.clear();
}

qint64 FeatureSelectionCache::bytes() const {
    QMutexLocker lock(&mutex_);
    return qint64(entries_.totalCost());
}

} // namespace tovran
