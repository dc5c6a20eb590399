#pragma once
// The UI-thread block probe the benches share.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace bench_probe {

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
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double longestCpu() const { return longestCpu_; }
    double longestWall() const { return longestWall_; }
    int overLimit() const { return overLimit_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    int tickMs_;
    double limitMs_;
    double last_ = 0;
    double lastCpu_ = 0;
    double longestWall_ = 0;
    double longestCpu_ = 0;
    int overLimit_ = 0;
};

} // namespace bench_probe
