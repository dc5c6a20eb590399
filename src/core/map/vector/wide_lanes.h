#pragma once

#include <cstdlib>

namespace tovran {

// Whether the processor has 256-bit integer vector lanes: pixel loops built
// for them too pick their path once, at run time, as the build targets every
// x86-64 processor.
inline bool hasWideLanes() {
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool wide = [] {
        // TOVRAN_NARROW_LANES=1 takes the other loops on any processor, so
        // that the tests can show they draw the same pixels.
        const char *narrow = std::getenv("TOVRAN_NARROW_LANES");
        if (narrow && *narrow && *narrow != '0') return false;
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
#else
    return false;
#endif
}

} // namespace tovran

// The pixel loop built for wide lanes where the processor has them, the
// other one where not; only GCC on x86-64 builds the wide ones at all.
#if defined(__GNUC__) && defined(__x86_64__)
#define TOVRAN_WIDE_OR(wide, other) (::tovran::hasWideLanes() ? &(wide) : &(other))
#else
#define TOVRAN_WIDE_OR(wide, other) (&(other))
#endif
