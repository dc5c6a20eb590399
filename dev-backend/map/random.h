#pragma once

#include <QtGlobal>

namespace devbackend {

// Deterministic jitter so made-up map data is the same on every run.
class Random {
public:
    explicit Random(quint32 seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return double(state_ >> 8) / double(1u << 24);
    }
    double between(double a, double b) { return a + (b - a) * next(); }

private:
    quint32 state_;
};

} // namespace devbackend
