#pragma once

#include <QString>

#include <any>
#include <optional>

namespace tovran {

// Work a screen could not save before its session ended (it expired, or the
// backend refused it), held so that the same user finds it again after
// signing in again. It is kept in this process's memory only, never on disk,
// and never handed to anyone else: work kept for one user is dropped as soon
// as another signs in or asks for it.
class KeptWork {
public:
    // Replaces whatever was kept under `key`.
    static void keep(const QString &key, qint64 userId, std::any work);
    // The work kept under `key` for `userId`, taken out of the keep; work kept
    // there for another user is dropped and none is returned.
    static std::optional<std::any> take(const QString &key, qint64 userId);
    // A session of `userId` began: whatever others left is dropped.
    static void keepOnlyFor(qint64 userId);
    static bool holds(const QString &key);
    static void clear();
};

} // namespace tovran
