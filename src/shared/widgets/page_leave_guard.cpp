#include "shared/widgets/page_leave_guard.h"

namespace tovran {

// Out of line, so that one type identity serves every library that asks a page for it.
PageLeaveGuard::~PageLeaveGuard() = default;

} // namespace tovran
