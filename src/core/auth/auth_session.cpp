/*
 * Turns the backend's JSON into an AuthSession and a session back into the JSON kept in storage. A
 * sign-in reply enters at fromAuthResponse, which insists on a token and a user object, then
 * passes to fromUserJson, which reads the fields leniently and falls back to defaults. Permissions
 * are normalised in the constructor, so two sessions with the same rights hold equal lists however
 * they were built. The barangay stays raw JSON until barangayScope interprets it.
 * AccountIconMapper stands apart and uses just the icon table.
 */
#include "core/auth/auth_session.h"

#include <algorithm>
#include <array>

namespace tovran {

namespace {
// An id that does not convert to an integer becomes 0, which tryParse then treats as no id.
qint64 readId(const Json &value) { return jsonToInteger(value).value_or(0); }

// Trims, drops blanks and repeats, then sorts: {" b", "a", "b", ""} becomes {"a", "b"}. Trimming
// comes before the duplicate test, otherwise " b" and "b" would both stay.
QStringList cleanPermissions(const QStringList &permissions) {
    QStringList out;
    for (const QString &permission : permissions) {
        const QString trimmed = permission.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed)) out << trimmed;
    }
    // Compares by character code and not by locale, so the order is the same on every machine and
    // capitals sort before small letters.
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return out;
}

struct IconEntry {
    const char *key;
    const char *icon;
};
// The order here is the order keys() returns. The size is part of the type, so it has to change
// with the rows: a larger count would leave null pointers at the end.
constexpr std::array<IconEntry, 12> icons{{
    {"person", "person"},
    {"admin", "admin_panel_settings"},
    {"shield", "shield"},
    {"emergency", "emergency"},
    {"safety", "health_and_safety"},
    {"cloud", "cloud"},
    {"storm", "thunderstorm"},
    {"rain", "water_drop"},
    {"sensors", "sensors"},
    {"city", "location_city"},
    {"badge", "badge"},
    {"account", "account_circle"},
}};
} // namespace

// One usable part is enough: id 0 with a blank code and the name "Centro" still gives a barangay,
// while id 0 with both texts blank gives none.
std::optional<SessionBarangay> SessionBarangay::tryParse(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    SessionBarangay barangay{readId(jsonMember(value, "id")), jsonToText(jsonMember(value, "code")).trimmed(),
                             jsonToText(jsonMember(value, "name")).trimmed()};
    if (barangay.id > 0 || !barangay.code.isEmpty() || !barangay.name.isEmpty()) return barangay;
    return std::nullopt;
}

Json SessionBarangay::toJson() const { return Json{{"id", id}, {"code", ss(code)}, {"name", ss(name)}}; }

// Cleans the permissions whatever their source, so callers need not. The other values are stored
// as given, without trimming.
AuthSession::AuthSession(QString token, qint64 id, QString name, QString email, QString contactNumber, QString role,
                         QString roleLabel, QStringList permissions, bool isActive, QString profileIcon,
                         NotificationPreferences notificationPreferences, std::optional<Json> barangay)
    : token_(std::move(token)), id_(id), name_(std::move(name)), email_(std::move(email)),
      contactNumber_(std::move(contactNumber)), role_(std::move(role)), roleLabel_(std::move(roleLabel)),
      permissions_(cleanPermissions(permissions)), isActive_(isActive), profileIcon_(std::move(profileIcon)),
      notificationPreferences_(std::move(notificationPreferences)), barangay_(std::move(barangay)) {}

// Checks from the outside in and throws AuthResponseFormatError at the first part that does not
// fit. Of the user it checks just that it is an object; missing or odd fields are left to
// fromUserJson.
AuthSession AuthSession::fromAuthResponse(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw AuthResponseFormatError("Authentication response does not contain valid data.");
    const Json &token = jsonMember(data, "token");
    // The type test must come first, since get<std::string>() on another type throws the JSON
    // library's own error. Blankness is judged on a trimmed copy, but the token is passed on as
    // received; AuthTokenStorage::readToken trims it when reading it back.
    if (!token.is_string() || qs(token.get<std::string>()).trimmed().isEmpty()) {
        throw AuthResponseFormatError("Authentication response does not contain a token.");
    }
    const Json &user = jsonMember(data, "user");
    if (!user.is_object()) {
        throw AuthResponseFormatError("Authentication response does not contain valid user information.");
    }
    return fromUserJson(qs(token.get<std::string>()), user);
}

// The token comes separately because the user object does not carry it. Just a literal true makes
// the user active, so 1 or "true" counts as inactive. A null icon becomes "person", and a barangay
// that is not an object is dropped.
AuthSession AuthSession::fromUserJson(const QString &token, const Json &user) {
    const Json &icon = jsonMember(user, "profile_icon");
    const Json &barangay = jsonMember(user, "barangay");
    return AuthSession(token, readId(jsonMember(user, "id")), jsonToText(jsonMember(user, "name")),
                       jsonToText(jsonMember(user, "email")), jsonToText(jsonMember(user, "contact_number")),
                       jsonToText(jsonMember(user, "role")), jsonToText(jsonMember(user, "role_label")),
                       parsePermissions(jsonMember(user, "permissions")),
                       jsonMember(user, "is_active").is_boolean() && jsonMember(user, "is_active").get<bool>(),
                       icon.is_null() ? QStringLiteral("person") : jsonToText(icon),
                       parseNotificationPreferences(jsonMember(user, "notification_preferences")),
                       barangay.is_object() ? std::optional<Json>(barangay) : std::nullopt);
}

// Anything but an array grants nothing. Elements are turned to text one by one, and those that
// come out blank are dropped by cleanPermissions.
QStringList AuthSession::parsePermissions(const Json &value) {
    if (!value.is_array()) return {};
    QStringList texts;
    for (const auto &element : value) texts << jsonToText(element);
    return cleanPermissions(texts);
}

NotificationPreferences AuthSession::defaultNotificationPreferences() {
    return {{QStringLiteral("push_alerts"), true},
            {QStringLiteral("email_alerts"), false},
            {QStringLiteral("severe_weather_only"), false},
            {QStringLiteral("station_offline_alerts"), true},
            {QStringLiteral("sound_enabled"), true}};
}

// Lays the given switches over the defaults. Walking the defaults and not the input keeps the
// order fixed and ignores unknown keys: {"push_alerts": false, "other": true} turns off
// push_alerts and leaves the remaining four as they were.
NotificationPreferences AuthSession::parseNotificationPreferences(const Json &value) {
    NotificationPreferences preferences = defaultNotificationPreferences();
    if (!value.is_object()) return preferences;
    for (auto &[key, enabled] : preferences) {
        const Json &given = jsonMember(value, key.toUtf8().constData());
        // A value of another type, such as "no" or 0, leaves the default standing.
        if (given.is_boolean()) enabled = given.get<bool>();
    }
    return preferences;
}

// An unknown key reads as false, the same as a switch that is off.
bool AuthSession::notificationPreference(const QString &key) const {
    for (const auto &[name, enabled] : notificationPreferences_) {
        if (name == key) return enabled;
    }
    return false;
}

// Uses the same key names as fromUserJson, so a stored record can be read back by it; a key
// renamed on one side alone would fall back to its default. The token is left out, as
// AuthTokenStorage saves it under a key of its own.
Json AuthSession::toStorageJson() const {
    // Starts as an array so that a user without permissions is written as [] and not as null.
    Json permissions = Json::array();
    for (const QString &permission : permissions_) permissions.push_back(ss(permission));
    Json preferences = Json::object();
    for (const auto &[key, enabled] : notificationPreferences_) preferences[ss(key)] = enabled;
    Json object = Json::object();
    object["id"] = id_;
    object["name"] = ss(name_);
    object["email"] = ss(email_);
    object["contact_number"] = ss(contactNumber_);
    object["role"] = ss(role_);
    object["role_label"] = ss(roleLabel_);
    object["permissions"] = permissions;
    object["is_active"] = isActive_;
    object["profile_icon"] = ss(profileIcon_);
    object["notification_preferences"] = preferences;
    // Writes the raw object, which keeps members that SessionBarangay does not know. The null for
    // no barangay reads back as none.
    object["barangay"] = barangay_ ? *barangay_ : Json(nullptr);
    return object;
}

std::optional<SessionBarangay> AuthSession::barangayScope() const {
    return barangay_ ? SessionBarangay::tryParse(*barangay_) : std::nullopt;
}

// Absent means no scope at all; a scope known just by id or code gives an empty name instead.
std::optional<QString> AuthSession::barangayName() const {
    const auto scope = barangayScope();
    if (!scope) return std::nullopt;
    return scope->name;
}

// The match is exact and case-sensitive. An unknown or empty key falls back to "person", so the
// caller has an icon to draw in every case.
QString AccountIconMapper::iconFor(const QString &key) {
    for (const auto &entry : icons) {
        if (key == QLatin1String(entry.key)) return QString::fromLatin1(entry.icon);
    }
    return QStringLiteral("person");
}

QStringList AccountIconMapper::keys() {
    QStringList out;
    for (const auto &entry : icons) out << QString::fromLatin1(entry.key);
    return out;
}

} // namespace tovran
