#include "core/utils/parallel_for.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <memory>

namespace tovran {

namespace {
// What the caller and its helpers share. A helper the pool starts only after
// the caller has finished must find the work gone without touching it: the
// state outlives the call, the work it points to does not.
struct Shared {
    std::atomic<qsizetype> next{0};
    qsizetype count = 0;
    const std::function<void(qsizetype)> *work = nullptr;
    QMutex mutex;
    QWaitCondition idle;
    int working = 0;
    bool closed = false;

    void drain() {
        for (qsizetype k = next.fetch_add(1); k < count; k = next.fetch_add(1)) (*work)(k);
    }
};
} // namespace

void parallelFor(qsizetype count, const std::function<void(qsizetype)> &work) {
    if (count <= 0) return;
    if (count == 1) {
        work(0);
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->work = &work;
    QThreadPool *pool = QThreadPool::globalInstance();
    const qsizetype helpers = qMin<qsizetype>(count - 1, pool->maxThreadCount());
    for (qsizetype h = 0; h < helpers; ++h) {
        const bool started = pool->tryStart([shared] {
            {
                QMutexLocker lock(&shared->mutex);
                if (shared->closed) return;
                ++shared->working;
            }
            shared->drain();
            QMutexLocker lock(&shared->mutex);
            if (--shared->working == 0) shared->idle.wakeAll();
        });
        if (!started) break;
    }
    shared->drain();
    // Only helpers that began are waited for; one the pool has yet to run
    // finds the call closed and leaves.
    QMutexLocker lock(&shared->mutex);
    shared->closed = true;
    while (shared->working > 0) shared->idle.wait(&shared->mutex);
}

} // namespace tovran
