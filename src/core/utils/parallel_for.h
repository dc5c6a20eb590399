#pragma once

#include <QtGlobal>

#include <functional>

namespace tovran {

// Runs `work(k)` for every k in [0, count) and returns once all have run.
//
// The calling thread takes items itself, and only threads of the shared pool
// that are idle at the moment join it: nothing is queued behind other work.
// So a job that already runs on the shared pool may call this without
// waiting for a thread that every other job holds too: on a two-core machine
// the pool has two threads, and two jobs each waiting for the pool would
// never move again.
void parallelFor(qsizetype count, const std::function<void(qsizetype)> &work);

} // namespace tovran
