#pragma once

#include "core/json/json.h"
#include "core/platform/secure_store.h"

#include <QString>

#include <QCoroTask>

#include <memory>

namespace tovran {

// A citizen's barangay choice, made before registering or signing in.
struct CitizenOnboardingSelection {
    qint64 barangayId = 0;
    QString barangayCode;
    QString barangayName;
    bool confirmedValmorantResident = false;

    bool isValid() const;
    Json toJson() const;
};

// Saves the choice in the encrypted store; nothing in the program reads it back.
class CitizenOnboardingStorage {
public:
    static const QString selectionKey;

    explicit CitizenOnboardingStorage(std::shared_ptr<SecureStore> store = SecureStore::shared());
    QCoro::Task<void> saveSelection(CitizenOnboardingSelection selection);

private:
    std::shared_ptr<SecureStore> store_;
};

} // namespace tovran
