#pragma once
// The UI-thread block probe the benches share.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace bench_probe {

// The number after an option on the command line, or `fallback`.
inline double argNumber(const QStringList &args, const QString &name, double fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toDouble() : fallback;
}

// Runs the UI thread's event loop for this long.
inline void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest stretch in which a short timer on the UI thread could not fire:
// what a click or a frame would have waited for. Counted in the thread's own
// processor time, so that a machine busy with other work does not pass for a
// busy UI thread; the wall-clock gap is kept too, and the stretches whose
// processor time passed `limitMs` are counted.
class BlockProbe {
public:
    explicit BlockProbe(int tickMs = 1, double limitMs = 50) : tickMs_(tickMs), limitMs_(limitMs) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(tickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = double(clock_.nsecsElapsed()) / 1e6;
            const double cpu = threadCpuMs();
            longestWall_ = std::max(longestWall_, now - last_ - tickMs_);
            longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
            if (cpu - lastCpu_ > limitMs_) ++overLimit_;
            // Where a long stretch lay on the system's monotonic clock, so
            // that a profiler's samples of it can be picked out afterwards.
            if (cpu - lastCpu_ > reportMs_) stretches_.push_back({lastMono_, monotonicMs(), cpu - lastCpu_});
            lastMono_ = monotonicMs();
            last_ = now;
            lastCpu_ = cpu;
        });
    }
    // Starts afresh, also while running.
    void start() {
        longestWall_ = longestCpu_ = 0;
        overLimit_ = 0;
        clock_.start();
        last_ = 0;
        lastCpu_ = threadCpuMs();
        lastMono_ = monotonicMs();
        stretches_.clear();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    // Stretches longer than this are kept with their place on the clock.
    void reportOver(double ms) { reportMs_ = ms; }
    void printStretches() const {
        for (const Stretch &s : stretches_)
            std::printf("  stretch %.1f ms (cpu) at monotonic %.3f-%.3f s\n", s.cpuMs, s.startMs / 1e3, s.endMs / 1e3);
    }
    double longestCpu() const { return longestCpu_; }
    double longestWall() const { return longestWall_; }
    int overLimit() const { return overLimit_; }

private:
    struct Stretch {
        double startMs, endMs, cpuMs;
    };
    static double monotonicMs() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    QTimer timer_;
    std::vector<Stretch> stretches_;
    double reportMs_ = 1e9;
    double lastMono_ = 0;
    QElapsedTimer clock_;
    int tickMs_;
    double limitMs_;
    double last_ = 0;
    double lastCpu_ = 0;
    double longestWall_ = 0;
    double longestCpu_ = 0;
    int overLimit_ = 0;
};

// Times every event delivered on the UI thread while tracing, so a block can
// be traced to the receiver that held it: on the wall clock and in the
// thread's own processor time (which a busy machine does not inflate).
class ProbeApplication : public QApplication {
public:
    using QApplication::QApplication;

    struct Delivery {
        double ms;
        double cpuMs;
        int depth;
        QString what;
    };
    bool tracing = false;
    QList<Delivery> slow;

    bool notify(QObject *receiver, QEvent *event) override {
        if (!tracing || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        // Named before delivery: the receiver may be gone after it.
        const QString what = QStringLiteral("event %1 to %2").arg(int(event->type())).arg(describe(receiver));
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        ++depth_;
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (ms > 15) slow.append({ms, threadCpuMs() - cpu, depth_, what});
        return result;
    }

    void clear() { slow.clear(); }

private:
    static QString describe(QObject *object) {
        QString text = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty()) text += QLatin1Char('(') + object->objectName() + QLatin1Char(')');
        return text;
    }
    int depth_ = 0;
};

} // namespace bench_probe
