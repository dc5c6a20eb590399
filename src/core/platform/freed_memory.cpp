#include "core/platform/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tovran {

void returnLargeBlocksOnFree() {
#if defined(__GLIBC__)
    // Left to itself, glibc raises the size from which it maps a block on its
    // own to the largest block freed so far, up to 32 MB: after the first
    // picture is let go, every tile, marker tile and scaled copy of one comes
    // from its heaps instead, and once freed stays with the process. The
    // monitoring map over 50,000 stations held 70 MB more that way once open,
    // and 290 MB more at its peak over a few minutes of panning. Fixing the
    // size stops the rise; tile pictures are reused on purpose instead.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

} // namespace tovran
