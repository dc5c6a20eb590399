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
    // through only features with some tag ("highway", "building"): a feature
    // without it is passed over on a look at its tags, where reading the
    // filter through was most of the selection's time.
    const quint32 required = style.filter->requiredKey();
    const qint32 requiredIndex =
        required == PropertyKeys::unnumbered ? MvtKeyIndex::repeated : layer.keyIndex.find(required, layer.keys);
    // A filter that reads one property and nothing else of a feature gives
    // every feature with the same value of it the same answer: each value's
    // answer is worked out once (the last slot for features without it).
    const quint32 sole = style.filter->soleKey();
    const qint32 soleIndex =
        sole == PropertyKeys::unnumbered ? MvtKeyIndex::repeated : layer.keyIndex.find(sole, layer.keys);
    const std::size_t valueCount = layer.values.size();
    std::vector<signed char> answers(soleIndex >= 0 ? valueCount + 1 : 0, -1);
    if (requiredIndex != MvtKeyIndex::absent) {
        for (std::size_t i = 0; i < count; ++i) {
            const MvtFeature &feature = layer.features[i];
            if (!(types >> unsigned(feature.type) & 1u)) continue;
            const qint64 required = requiredIndex >= 0 ? feature.tags().valueOf(quint32(requiredIndex), valueCount) : 0;
            if (required < 0) continue;
            bool passes;
            if (soleIndex >= 0) {
                const qint64 value =
                    soleIndex == requiredIndex ? required : feature.tags().valueOf(quint32(soleIndex), valueCount);
                signed char &answer = answers[value < 0 ? valueCount : std::size_t(value)];
                if (answer < 0) answer = style.passes({zoom, &feature, &layer}) ? 1 : 0;
                passes = answer == 1;
            } else {
                passes = style.passes({zoom, &feature, &layer});
            }
            if (passes) chosen->push_back(quint32(i));
        }
    }
    std::shared_ptr<const std::vector<quint32>> kept;
    if (chosen->size() != count) {
        chosen->shrink_to_fit();
        kept = std::move(chosen);
    }
    if (tile) {
        const qint64 cost = kEntryBytes + (kept ? qint64(kept->size() * sizeof(quint32)) : 0);
        // Counted before the insert: an entry the cache turns away is freed at once.
        tile->kept.add(cost);
        QMutexLocker lock(&mutex_);
        entries_.insert(key, new Entry{tile, style.filter, kept, count, cost}, qsizetype(cost));
    }
    return FeatureSelection(layer, kept);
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
