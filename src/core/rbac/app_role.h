#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace tovran {

// Declaration order is the index; the role chip's colours follow it.
enum class AppRole { tovranAdmin, tovranStaff, bdrrm, citizen, unknown };

// Trimmed and compared case-sensitively; blank or unmatched gives unknown.
AppRole appRoleFromBackendKey(const QString &key);
QString appRoleBackendKey(AppRole role);
QString appRoleLabel(AppRole role);
bool appRoleIsTovranUser(AppRole role);

// Role and permission questions. The backend stays the authority: the answers
// only shape what the program offers.
class RbacPolicy {
public:
    explicit RbacPolicy(AppRole role, const QStringList &permissions = {});
    static RbacPolicy guest();

    AppRole role() const { return role_; }
    const QSet<QString> &permissions() const { return permissions_; }

    // "<area>:<action>", also granted by "<area>:*".
    bool hasPermission(const QString &permission) const;
    bool isTovranAdmin() const { return role_ == AppRole::tovranAdmin; }
    bool isTovranUser() const { return appRoleIsTovranUser(role_); }
    bool isBdrrm() const { return role_ == AppRole::bdrrm; }
    bool isCitizen() const { return role_ == AppRole::citizen; }
    bool canManageUsers() const;

private:
    AppRole role_;
    QSet<QString> permissions_;
};

} // namespace tovran
