#pragma once

namespace tovran {

// Has memory blocks of pictures' size go back to the system as soon as they
// are freed, as the Windows heap does with its large blocks. Called once, at
// the start of a run, before any worker starts.
void returnLargeBlocksOnFree();

} // namespace tovran
