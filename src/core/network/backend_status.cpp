#include "core/network/backend_status.h"

namespace tovran {

BackendStatus &BackendStatus::instance() {
    static BackendStatus status;
    return status;
}

void BackendStatus::noteAnswered(int status) { instance().set(status >= 500 ? Reach::failing : Reach::answered); }

void BackendStatus::noteUnreachable() { instance().set(Reach::unreachable); }

void BackendStatus::set(Reach reach) {
    if (reach_ == reach) return;
    reach_ = reach;
    emit changed();
}

} // namespace tovran
