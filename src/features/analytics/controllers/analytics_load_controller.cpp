/*
 * Tracks a load from its numbered start to its end, emitting changed() at both.
 */
#include "features/analytics/controllers/analytics_load_controller.h"

namespace tovran {

quint64 AnalyticsLoadController::beginLoad(bool holdsDocument, bool preserveExistingData) {
    const quint64 number = ++generation_;
    if (!holdsDocument || !preserveExistingData) isLoading_ = true;
    else isRefreshing_ = true;
    errorMessage_.reset();
    notify();
    return number;
}

// Does not check the load number, so the caller must pass isCurrent() first; otherwise an older
// load would end a newer one's busy state.
void AnalyticsLoadController::finishLoad(std::optional<QString> error) {
    if (error) errorMessage_ = std::move(error);
    else ++documentNumber_;
    // Both flags are cleared because a superseded load may have set the other one.
    isLoading_ = false;
    isRefreshing_ = false;
    notify();
}

bool AnalyticsLoadController::markDisposed() {
    if (disposed_) return false;
    disposed_ = true;
    ++generation_;
    return true;
}

void AnalyticsLoadController::notify() {
    if (!disposed_) emit changed();
}

} // namespace tovran
