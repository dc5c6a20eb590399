#include "core/utils/parallel_for.h"

#include <QFuture>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using namespace tovran;

class TestParallelFor : public QObject {
    Q_OBJECT

private slots:
    // Every thread of the shared pool runs a job that itself splits work
    // over the pool: each job still ends, and every item runs exactly once.
    // A job that queued its items behind the others would wait forever.
    void jobsHoldingEveryThread_eachFinishTheirItems() {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int jobs = pool->maxThreadCount();
        constexpr qsizetype items = 2000;
        auto counts = std::make_shared<std::vector<std::atomic_int>>(size_t(jobs) * items);
        std::atomic_int started = 0;
        QList<QFuture<void>> running;
        for (int job = 0; job < jobs; ++job) {
            running << QtConcurrent::run([counts, job, &started, jobs] {
                // Every job holds its thread before any splits its work.
                ++started;
                while (started.load() < jobs) QThread::yieldCurrentThread();
                parallelFor(items, [&](qsizetype k) { ++(*counts)[size_t(job) * items + size_t(k)]; });
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(running.cbegin(), running.cend(), [](const QFuture<void> &f) { return f.isFinished(); }),
                                 20000);
        for (const auto &count : *counts) QCOMPARE(count.load(), 1);
    }

    void noItems_runsNothing() {
        std::atomic_int ran = 0;
        parallelFor(0, [&](qsizetype) { ++ran; });
        parallelFor(-3, [&](qsizetype) { ++ran; });
        QCOMPARE(ran.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestParallelFor)
#include "tst_parallel_for.moc"
