/*
 * Keeps unsaved work in one hash shared by the whole process, each entry tagged with the user it
 * belongs to.
 */
#include "core/auth/kept_work.h"

#include <QHash>

namespace tovran {

namespace {
struct Kept {
    qint64 userId = 0;
    std::any work;
};

QHash<QString, Kept> &store() {
    static QHash<QString, Kept> kept;
    return kept;
}
} // namespace

void KeptWork::keep(const QString &key, qint64 userId, std::any work) {
    store().insert(key, Kept{userId, std::move(work)});
}

std::optional<std::any> KeptWork::take(const QString &key, qint64 userId) {
    auto &kept = store();
    const auto found = kept.find(key);
    if (found == kept.end()) return std::nullopt;
    // The work is moved out first because erasing invalidates `found`. The entry is gone before
    // the users are compared, so a mismatch drops it too.
    Kept taken = std::move(*found);
    kept.erase(found);
    if (taken.userId != userId) return std::nullopt;
    return std::move(taken.work);
}

void KeptWork::keepOnlyFor(qint64 userId) {
    auto &kept = store();
    for (auto it = kept.begin(); it != kept.end();) {
        // `erase` returns the next entry, so only a kept one is stepped over.
        if (it->userId == userId) ++it;
        else it = kept.erase(it);
    }
}

bool KeptWork::holds(const QString &key) { return store().contains(key); }

void KeptWork::clear() { store().clear(); }

} // namespace tovran
