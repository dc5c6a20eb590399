/*
 * Hands out consecutive numbers from 0 to property names, in the order they are first asked for,
 * from one table shared by the process behind a read-write lock. Entries are neither removed nor
 * renumbered, so a number stays valid once given.
 */
#include "core/map/vector/property_keys.h"

#include <QHash>
#include <QReadWriteLock>

namespace tovran {

namespace {

// Far beyond the few hundred names of the styles in use; an index of this
// many slots would still be small.
constexpr quint32 kMostNames = 1u << 14;

struct Registry {
    QReadWriteLock lock;
    QHash<QString, quint32> numbers;
};

Registry &registry() {
    static Registry instance;
    return instance;
}

} // namespace

quint32 PropertyKeys::number(const QString &name) {
    Registry &r = registry();
    {
        QReadLocker read(&r.lock);
        if (const auto found = r.numbers.constFind(name); found != r.numbers.constEnd()) return *found;
    }
    QWriteLocker write(&r.lock);
    // Looked up again because another thread may have added the name between the two locks.
    if (const auto found = r.numbers.constFind(name); found != r.numbers.constEnd()) return *found;
    if (quint32(r.numbers.size()) >= kMostNames) return unnumbered;
    const quint32 next = quint32(r.numbers.size());
    r.numbers.insert(name, next);
    return next;
}

quint32 PropertyKeys::count() {
    Registry &r = registry();
    QReadLocker read(&r.lock);
    return quint32(r.numbers.size());
}

std::vector<quint32> PropertyKeys::numbersOf(const std::vector<QString> &keys, quint32 *count) {
    Registry &r = registry();
    std::vector<quint32> out;
    out.reserve(keys.size());
    QReadLocker read(&r.lock);
    for (const QString &key : keys) out.push_back(r.numbers.value(key, unnumbered));
    // Taken under the same lock as the lookups, so the numbers returned are all below it.
    if (count) *count = quint32(r.numbers.size());
    return out;
}

} // namespace tovran
