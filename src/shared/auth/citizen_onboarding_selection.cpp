/*
 * Turns a citizen's barangay choice into JSON and writes it to the secure store under one fixed
 * key.
 */
#include "shared/auth/citizen_onboarding_selection.h"

namespace tovran {

const QString CitizenOnboardingStorage::selectionKey = QStringLiteral("citizen_onboarding_selection");

bool CitizenOnboardingSelection::isValid() const {
    return barangayId > 0 && !barangayName.trimmed().isEmpty() && confirmedValmorantResident;
}

Json CitizenOnboardingSelection::toJson() const {
    Json object = Json::object();
    object["barangay_id"] = barangayId;
    object["barangay_code"] = ss(barangayCode);
    object["barangay_name"] = ss(barangayName);
    object["confirmed_valmorant_resident"] = confirmedValmorantResident;
    return object;
}

CitizenOnboardingStorage::CitizenOnboardingStorage(std::shared_ptr<SecureStore> store) : store_(std::move(store)) {}

QCoro::Task<void> CitizenOnboardingStorage::saveSelection(CitizenOnboardingSelection selection) {
    // The local copy keeps the store alive while the write is suspended, even if this object goes
    // first; `selection` is taken by value for the same reason.
    const auto store = store_;
    co_await store->write(selectionKey, jsonDump(selection.toJson()));
}

} // namespace tovran
