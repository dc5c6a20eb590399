/*
 * Reads accounts from backend JSON tolerantly and maps approval states between backend text, enum
 * and label. One table serves these mappings: text is found by search, while the enum's number is
 * the index for the way back and for the label. Where a value cannot be used, fromJson() leaves a
 * default such as id 0 or an unset optional, and the display methods fall back to a standard label
 * when the stored one is blank.
 */
#include "features/users/models/admin_user_model.h"

#include <array>

namespace tovran {

namespace {
struct StatusEntry {
    UserApprovalStatus status;
    const char *value;
    const char *label;
};
// The rows must stand in the enum's declaration order, because two lookups index by its number:
// rejected is 2, and row 2 holds "rejected". A new state needs its row at the matching place.
constexpr std::array<StatusEntry, 4> statusEntries{{
    {UserApprovalStatus::pending, "pending", "Pending Approval"},
    {UserApprovalStatus::approved, "approved", "Approved"},
    {UserApprovalStatus::rejected, "rejected", "Rejected"},
    {UserApprovalStatus::unknown, "unknown", "Unknown"},
}};

// An id that cannot be read as an integer becomes 0 instead of failing the record.
qint64 readId(const Json &value) { return jsonToInteger(value).value_or(0); }

// Absent or null counts as absent.
bool isPresent(const Json &object, const char *key) { return !jsonMember(object, key).is_null(); }
} // namespace

// " Pending " matches the first row after trimming and lower-casing, "on hold" matches none and
// becomes unknown.
UserApprovalStatus userApprovalStatusFromBackendValue(const QString &value) {
    const QString normalized = value.trimmed().toLower();
    if (normalized.isEmpty()) return UserApprovalStatus::approved;
    for (const auto &entry : statusEntries) {
        if (normalized == QLatin1String(entry.value)) return entry.status;
    }
    return UserApprovalStatus::unknown;
}

// The cast is in range only for declared enumerators; a number cast into the enum from elsewhere
// could index past the table.
QString userApprovalStatusBackendValue(UserApprovalStatus status) {
    return QString::fromLatin1(statusEntries[static_cast<size_t>(status)].value);
}

QString userApprovalStatusLabel(UserApprovalStatus status) {
    return QString::fromLatin1(statusEntries[static_cast<size_t>(status)].label);
}

// The braces fill the fields by position, so the order must follow the struct: swapping code and
// name would still compile and mix up the two texts.
AdminUserBarangay AdminUserBarangay::fromJson(const Json &object) {
    return {readId(jsonMember(object, "id")), jsonToText(jsonMember(object, "code")),
            jsonToText(jsonMember(object, "name"))};
}

Json AdminUserBarangay::toJson() const {
    Json out = Json::object();
    out["id"] = id;
    out["code"] = ss(code);
    out["name"] = ss(name);
    return out;
}

AdminUserCompactUser AdminUserCompactUser::fromJson(const Json &object) {
    return {jsonToText(jsonMember(object, "name"))};
}

// Of the integers only 1 is true, so 2 and -1 are false. Other types are judged by their text: "
// Yes " is true, "on" is false.
bool AdminUserModel::parseBool(const Json &value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<qint64>() == 1;
    const QString text = jsonToText(value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

// Folds null and blank text into unset, so callers have one case of absence to test; other text is
// kept trimmed.
std::optional<QString> AdminUserModel::nullableString(const Json &value) {
    if (value.is_null()) return std::nullopt;
    const QString text = jsonToText(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

AdminUserModel AdminUserModel::fromJson(const Json &object) {
    AdminUserModel user;
    user.id = readId(jsonMember(object, "id"));
    user.name = jsonToText(jsonMember(object, "name"));
    user.email = jsonToText(jsonMember(object, "email"));
    user.contactNumber = jsonToText(jsonMember(object, "contact_number"));
    user.role = appRoleFromBackendKey(jsonToText(jsonMember(object, "role")));
    user.roleLabel = jsonToText(jsonMember(object, "role_label"));
    user.isActive = parseBool(jsonMember(object, "is_active"));
    const Json &barangay = jsonMember(object, "barangay");
    // Anything but an object, such as a bare id, leaves the barangay unset, and the users page
    // then shows the account as "City-wide".
    if (barangay.is_object()) user.barangay = AdminUserBarangay::fromJson(barangay);
    user.lastLoginAt = nullableString(jsonMember(object, "last_login_at"));
    const Json &creator = jsonMember(object, "created_by_user");
    if (creator.is_object()) user.createdByUser = AdminUserCompactUser::fromJson(creator);
    user.createdAt = nullableString(jsonMember(object, "created_at"));
    user.approvalStatus = userApprovalStatusFromBackendValue(jsonToText(jsonMember(object, "approval_status")));
    // Uses approvalStatus for the fallback, so it must come after the line that sets it. A label
    // that is present but blank is kept here and replaced only in displayApprovalStatusLabel().
    user.approvalStatusLabel = isPresent(object, "approval_status_label")
                                   ? jsonToText(jsonMember(object, "approval_status_label"))
                                   : userApprovalStatusLabel(user.approvalStatus);
    user.approvalRequestedAt = nullableString(jsonMember(object, "approval_requested_at"));
    return user;
}

// The backend's wording wins over the role's standard label unless it is blank.
QString AdminUserModel::displayRoleLabel() const {
    const QString trimmed = roleLabel.trimmed();
    return trimmed.isEmpty() ? appRoleLabel(role) : trimmed;
}

QString AdminUserModel::displayApprovalStatusLabel() const {
    const QString trimmed = approvalStatusLabel.trimmed();
    return trimmed.isEmpty() ? userApprovalStatusLabel(approvalStatus) : trimmed;
}

} // namespace tovran
