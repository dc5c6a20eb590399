/*
 * Translates roles to and from backend keys through one table and answers permission questions.
 * Lookups that find nothing end at the unknown role instead of failing. RbacPolicy trims its
 * permissions once, on construction, and hasPermission trims the question the same way, so both
 * sides compare alike.
 */
#include "core/rbac/app_role.h"

#include <array>

namespace tovran {

namespace {
struct RoleEntry {
    AppRole role;
    const char *key;
    const char *label;
};
// The unknown row must stay last, since entryFor returns the last row for a role it does not find.
constexpr std::array<RoleEntry, 5> roles{{
    {AppRole::tovranAdmin, "tovran_admin", "TOVRAN Administrator"},
    {AppRole::tovranStaff, "tovran_staff", "TOVRAN Staff"},
    {AppRole::bdrrm, "bdrrm", "BDRRM User"},
    {AppRole::citizen, "citizen", "Citizen"},
    {AppRole::unknown, "unknown", "Unknown User"},
}};

const RoleEntry &entryFor(AppRole role) {
    for (const auto &entry : roles) {
        if (entry.role == role) return entry;
    }
    return roles.back();
}
} // namespace

AppRole appRoleFromBackendKey(const QString &key) {
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) return AppRole::unknown;
    for (const auto &entry : roles) {
        if (trimmed == QLatin1String(entry.key)) return entry.role;
    }
    return AppRole::unknown;
}

QString appRoleBackendKey(AppRole role) { return QString::fromLatin1(entryFor(role).key); }
QString appRoleLabel(AppRole role) { return QString::fromLatin1(entryFor(role).label); }
bool appRoleIsTovranUser(AppRole role) { return role == AppRole::tovranAdmin || role == AppRole::tovranStaff; }

RbacPolicy::RbacPolicy(AppRole role, const QStringList &permissions) : role_(role) {
    for (const QString &permission : permissions) {
        const QString trimmed = permission.trimmed();
        if (!trimmed.isEmpty()) permissions_.insert(trimmed);
    }
}

RbacPolicy RbacPolicy::guest() { return RbacPolicy(AppRole::unknown); }

bool RbacPolicy::hasPermission(const QString &permission) const {
    const QString trimmed = permission.trimmed();
    if (trimmed.isEmpty()) return false;
    if (permissions_.contains(trimmed)) return true;
    // The area is the text before the first colon, so "users:manage" is also granted by "users:*".
    // Text without a colon is its own area: "users" is granted by "users:*" too.
    const QString area = trimmed.section(QLatin1Char(':'), 0, 0);
    return permissions_.contains(area + QStringLiteral(":*"));
}

bool RbacPolicy::canManageUsers() const {
    return role_ == AppRole::tovranAdmin && hasPermission(QStringLiteral("users:manage"));
}

} // namespace tovran
