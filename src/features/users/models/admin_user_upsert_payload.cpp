#include "features/users/models/admin_user_upsert_payload.h"

namespace tovran {

namespace {
Json nullableTrimmed(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json() : Json(ss(trimmed));
}

// The identity, role and scope keys both bodies begin with.
Json commonBody(const AdminUserUpsertPayload &payload) {
    Json body = Json::object();
    body["name"] = ss(payload.name.trimmed());
    body["email"] = ss(payload.email.trimmed());
    body["contact_number"] = nullableTrimmed(payload.contactNumber);
    body["role"] = ss(appRoleBackendKey(payload.role));
    // Only office roles are city-wide whatever was chosen; a responder's
    // barangay is their scope and a citizen's is their home.
    const bool scoped = payload.role == AppRole::bdrrm || payload.role == AppRole::citizen;
    body["barangay_id"] = scoped && payload.barangayId ? Json(*payload.barangayId) : Json();
    body["is_active"] = payload.isActive;
    return body;
}
} // namespace

Json AdminUserUpsertPayload::toCreateJson() const {
    Json body = commonBody(*this);
    // Passwords go out exactly as typed: a blank inside one is part of it.
    body["password"] = ss(password.value_or(QString()));
    body["password_confirmation"] = ss(passwordConfirmation.value_or(QString()));
    return body;
}

Json AdminUserUpsertPayload::toUpdateJson() const {
    Json body = commonBody(*this);
    const QString newPassword = password.value_or(QString());
    const QString confirmation = passwordConfirmation.value_or(QString());
    if (!newPassword.isEmpty() || !confirmation.isEmpty()) {
        body["password"] = ss(newPassword);
        body["password_confirmation"] = ss(confirmation);
    }
    return body;
}

Json UserApprovalActionPayload::toJson() const {
    Json body = Json::object();
    const QString reason = rejectionReason.value_or(QString()).trimmed();
    if (!reason.isEmpty()) body["rejection_reason"] = ss(reason);
    return body;
}

} // namespace tovran
