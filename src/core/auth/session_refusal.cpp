#include "core/auth/session_refusal.h"

namespace tovran {

SessionRefusal &SessionRefusal::instance() {
    static SessionRefusal refusal;
    return refusal;
}

void SessionRefusal::set(bool refused) {
    if (refused_ == refused) return;
    refused_ = refused;
    emit changed();
}

} // namespace tovran
