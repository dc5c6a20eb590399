/*
 * Models the signed-in user as a value that has getters but no setters, so a changed user means a
 * newly built session. The static parsers build it from backend JSON and toStorageJson writes it
 * out again. Role and permissions are kept as the backend's texts, and appRole and rbac derive the
 * program's view from them at each call, so there is no second copy to keep in step.
 */
#pragma once

#include "core/json/json.h"
#include "core/rbac/app_role.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tovran {

// The barangay a session is scoped to.
struct SessionBarangay {
    // 0 stands for no known id; tryParse counts just positive ids.
    qint64 id = 0;
    QString code;
    QString name;

    static std::optional<SessionBarangay> tryParse(const Json &value);
    Json toJson() const;
    // Compares all three fields, so the same id with a changed name is unequal.
    bool operator==(const SessionBarangay &) const = default;
};

// Notification switches in their fixed order.
using NotificationPreferences = std::vector<std::pair<QString, bool>>;

// A sign-in or registration reply that cannot be read as a session.
class AuthResponseFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The signed-in user as the whole program sees it.
class AuthSession {
public:
    // Gives an inactive user with an empty token and id 0, but with the default icon and switches
    // from the member initialisers below.
    AuthSession() = default;
    AuthSession(QString token, qint64 id, QString name, QString email, QString contactNumber, QString role,
                QString roleLabel, QStringList permissions, bool isActive, QString profileIcon,
                NotificationPreferences notificationPreferences, std::optional<Json> barangay);

    // Throws AuthResponseFormatError when the data, the token or the user object is missing.
    static AuthSession fromAuthResponse(const Json &reply);
    // Does not check the token; a blank one is accepted here.
    static AuthSession fromUserJson(const QString &token, const Json &user);
    Json toStorageJson() const;

    static QStringList parsePermissions(const Json &value);
    static NotificationPreferences parseNotificationPreferences(const Json &value);
    static NotificationPreferences defaultNotificationPreferences();

    const QString &token() const { return token_; }
    qint64 id() const { return id_; }
    const QString &name() const { return name_; }
    const QString &email() const { return email_; }
    const QString &contactNumber() const { return contactNumber_; }
    const QString &role() const { return role_; }
    const QString &roleLabel() const { return roleLabel_; }
    const QStringList &permissions() const { return permissions_; }
    bool isActive() const { return isActive_; }
    const QString &profileIcon() const { return profileIcon_; }
    const NotificationPreferences &notificationPreferences() const { return notificationPreferences_; }
    bool notificationPreference(const QString &key) const;
    // The object as received. It can be present while barangayScope() is absent, namely when it
    // holds no positive id, code or name.
    const std::optional<Json> &barangay() const { return barangay_; }

    std::optional<SessionBarangay> barangayScope() const;
    std::optional<QString> barangayName() const;
    AppRole appRole() const { return appRoleFromBackendKey(role_); }
    RbacPolicy rbac() const { return RbacPolicy(appRole(), permissions_); }

private:
    QString token_;
    qint64 id_ = 0;
    QString name_;
    QString email_;
    QString contactNumber_;
    QString role_;
    QString roleLabel_;
    // Trimmed, sorted and free of repeats; the constructor sees to it.
    QStringList permissions_;
    // Stays false unless the user JSON says true outright.
    bool isActive_ = false;
    QString profileIcon_ = QStringLiteral("person");
    NotificationPreferences notificationPreferences_ = defaultNotificationPreferences();
    // Kept unparsed so that storing the session loses none of its members.
    std::optional<Json> barangay_;
};

// Profile-icon keys to Material icon names (the rounded set's ligatures).
class AccountIconMapper {
public:
    // Gives "person" for a key that is not in keys().
    static QString iconFor(const QString &key);
    static QStringList keys();
};

} // namespace tovran
