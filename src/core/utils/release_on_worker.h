#pragma once

#include <QtConcurrentRun>

#include <utility>

namespace tovran {

// Hands the last hold on `value` to a worker thread. Letting go of megabytes
// (a picture of the whole view, a list of thousands of stations) returns
// their pages to the system, which takes milliseconds of the thread that
// does it; the UI thread has frames to draw.
template <typename Value>
void releaseOnWorker(Value &&value) {
    auto release = QtConcurrent::run([held = std::forward<Value>(value)]() mutable { Value(std::move(held)); });
    Q_UNUSED(release);
}

} // namespace tovran
