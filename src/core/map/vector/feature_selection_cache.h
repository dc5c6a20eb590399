#pragma once

#include "core/map/vector/mvt_tile.h"
#include "core/map/vector/vector_style.h"

#include <QCache>
#include <QMutex>

#include <cstddef>
#include <memory>
#include <vector>

namespace tovran {

// The features of one tile layer that a style layer's filter lets through,
// in their order in the layer.
class FeatureSelection {
public:
    class Iterator {
    public:
        Iterator(const MvtFeature *features, const quint32 *chosen, std::size_t at)
            : features_(features), chosen_(chosen), at_(at) {}
        const MvtFeature &operator*() const { return features_[chosen_ ? chosen_[at_] : at_]; }
        Iterator &operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const Iterator &other) const { return at_ == other.at_; }

    private:
        const MvtFeature *features_;
        const quint32 *chosen_;
        std::size_t at_;
    };

    // Every feature of `layer`, or those at the indexes `chosen` names.
    FeatureSelection(const MvtLayer &layer, std::shared_ptr<const std::vector<quint32>> chosen)
        : layer_(&layer), chosen_(std::move(chosen)) {}

    std::size_t size() const { return chosen_ ? chosen_->size() : layer_->features.size(); }
    Iterator begin() const { return Iterator(layer_->features.data(), chosen_ ? chosen_->data() : nullptr, 0); }
    Iterator end() const { return Iterator(layer_->features.data(), chosen_ ? chosen_->data() : nullptr, size()); }

private:
    const MvtLayer *layer_;
    std::shared_ptr<const std::vector<quint32>> chosen_;
};

// Which features each style layer's filter lets through, per tile and zoom,
// shared by every tile worker. A filter's answer for a feature does not change
// between draws of a tile, yet reading a feature's tags for every filter of a
// style on every draw was most of a warm draw of a tile that holds everything
// in one source layer. A filter that reads the zoom is kept per zoom.
class FeatureSelectionCache {
public:
    explicit FeatureSelectionCache(qint64 maxBytes = 8LL * 1024 * 1024);

    // The cache the tile renderer uses.
    static FeatureSelectionCache &shared();

    // The features of `layer`, a layer of `tile`, that `style` lets through at
    // `zoom`; with a filter, only those of the geometry types it draws.
    FeatureSelection select(const std::shared_ptr<const MvtTile> &tile, const MvtLayer &layer, const StyleLayer &style,
                            double zoom);
    void clear();
    qint64 bytes() const;

private:
    struct Holders {
        std::shared_ptr<const std::vector<quint32>> features, values;
    };
    struct Key {
        const void *tile;
        const MvtLayer *layer;
        const StyleExpression *filter;
        double zoom;
        unsigned types;
        // The index of the tag whose holders an entry lists (see Entry), or
        // -1 for an entry of a filter's answers.
        qint32 tag = -1;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0) {
            return qHashMulti(seed, key.tile, key.layer, key.filter, key.zoom, key.types, key.tag);
        }
    };
    struct Entry {
        // Held so that neither the tile's nor the filter's address can name
        // another one while the entry lives.
        std::weak_ptr<const MvtTile> tile;
        StyleExpressionPtr filter;
        // The features the filter lets through, null for every one; in an
        // entry of a tag's holders, the features that have the tag.
        std::shared_ptr<const std::vector<quint32>> chosen;
        // An entry of a tag's holders: the value index of each one's tag.
        // Filters that require the same tag ("highway") are many in a style
        // whose one source layer holds everything: the features that have it
        // are found once, not by each filter reading every feature's tags.
        std::shared_ptr<const std::vector<quint32>> values;
        // A layer grown or cut since (a tile built by hand) is read again.
        std::size_t featureCount = 0;
        // What the entry takes, counted with its tile while both live.
        qint64 cost = 0;
        ~Entry();
    };

    // The features of `layer` that have the tag at index `tag`, if kept.
    Holders holdersOf(const std::shared_ptr<const MvtTile> &tile, const MvtLayer &layer, qint32 tag);
    void keep(const std::shared_ptr<const MvtTile> &tile, const MvtLayer &layer, const Key &key, StyleExpressionPtr filter,
              std::shared_ptr<const std::vector<quint32>> chosen, std::shared_ptr<const std::vector<quint32>> values);

    mutable QMutex mutex_;
    QCache<Key, Entry> entries_;  // cost in bytes
};

} // namespace tovran
