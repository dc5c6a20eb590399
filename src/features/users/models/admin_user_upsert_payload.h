#pragma once

#include "features/users/models/admin_user_model.h"

#include <optional>

namespace tovran {

// What the account form hands over to create or update an account.
struct AdminUserUpsertPayload {
    QString name;
    QString email;
    QString contactNumber;
    AppRole role = AppRole::citizen;
    std::optional<qint64> barangayId;
    bool isActive = true;
    std::optional<QString> password;
    std::optional<QString> passwordConfirmation;

    Json toCreateJson() const;
    // Leaves the password keys out when both boxes were left empty, so the
    // current password is kept.
    Json toUpdateJson() const;
};

// The body of a rejection.
struct UserApprovalActionPayload {
    std::optional<QString> rejectionReason;

    Json toJson() const;
};

} // namespace tovran
