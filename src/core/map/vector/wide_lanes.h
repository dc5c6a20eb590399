#pragma once

namespace tovran {

// Whether the processor has 256-bit integer vector lanes: pixel loops built
// for them too pick their path once, at run time, as the build targets every
// x86-64 processor.
inline bool hasWideLanes() {
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    }();
    return wide;
#else
    return false;
#endif
}

} // namespace tovran
