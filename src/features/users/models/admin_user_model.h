#pragma once

#include "core/json/json.h"
#include "core/rbac/app_role.h"

#include <QString>

#include <optional>

namespace tovran {

// Declaration order is the index; the approval badge's colours follow it.
enum class UserApprovalStatus { pending, approved, rejected, unknown };

// Trimmed and lower-cased. An account without an approval state counts as
// approved; an unmatched value is unknown.
UserApprovalStatus userApprovalStatusFromBackendValue(const QString &value);
QString userApprovalStatusBackendValue(UserApprovalStatus status);
QString userApprovalStatusLabel(UserApprovalStatus status);

struct AdminUserBarangay {
    qint64 id = 0;
    QString code;
    QString name;

    static AdminUserBarangay fromJson(const Json &object);
    Json toJson() const;
    bool operator==(const AdminUserBarangay &) const = default;
};

// The account that created a user; only its name is shown.
struct AdminUserCompactUser {
    QString name;

    static AdminUserCompactUser fromJson(const Json &object);
    bool operator==(const AdminUserCompactUser &) const = default;
};

// One account as the backend describes it. Reading is tolerant: a missing or
// oddly typed key never fails a row.
struct AdminUserModel {
    qint64 id = 0;
    QString name;
    QString email;
    QString contactNumber;
    AppRole role = AppRole::unknown;
    QString roleLabel;
    bool isActive = false;
    std::optional<AdminUserBarangay> barangay;
    std::optional<QString> lastLoginAt;
    std::optional<AdminUserCompactUser> createdByUser;
    std::optional<QString> createdAt;
    UserApprovalStatus approvalStatus = UserApprovalStatus::approved;
    QString approvalStatusLabel;
    std::optional<QString> approvalRequestedAt;

    static AdminUserModel fromJson(const Json &object);

    QString displayRoleLabel() const;
    QString displayApprovalStatusLabel() const;
    bool isApprovalPending() const { return approvalStatus == UserApprovalStatus::pending; }
    // Office staff and barangay responders need an administrator's approval.
    bool requiresApproval() const { return role == AppRole::tovranStaff || role == AppRole::bdrrm; }
    bool canReviewApproval() const { return requiresApproval() && isApprovalPending(); }

    static bool parseBool(const Json &value);
    static std::optional<QString> nullableString(const Json &value);

    bool operator==(const AdminUserModel &) const = default;
};

} // namespace tovran
