#include "shared/widgets/page_leave_guard.h"

namespace tovran {

// Out of line, so that one type identity serves every library that asks a page for it.
PageLeaveGuard::~PageLeaveGuard() = default;

QString PageLeaveGuard::workToLose() const {
    return QStringLiteral("This page has changes that are not saved; they will be discarded.");
}

void PageLeaveGuard::leavingAgreed() {}

} // namespace tovran
