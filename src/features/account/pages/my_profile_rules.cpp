/*
 * Holds the profile page's decisions as stateless functions, so they can run without a widget. The
 * error functions return the sentence to show, or nullopt when the input passes. The text
 * functions read an AuthSession and put a fallback in place of blank values, testing a trimmed
 * copy.
 */
#include "features/account/pages/my_profile_rules.h"

namespace tovran {

const QList<ProfilePreferenceRow> &MyProfileRules::preferenceRows() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<ProfilePreferenceRow> rows = {
        {QStringLiteral("push_alerts"), QStringLiteral("Push Alerts"), QStringLiteral("Receive alerts on supported devices.")},
        {QStringLiteral("email_alerts"), QStringLiteral("Email Alerts"), QStringLiteral("Receive alerts through email.")},
        {QStringLiteral("severe_weather_only"), QStringLiteral("Severe Weather Only"),
         QStringLiteral("Only receive high-priority alerts.")},
        {QStringLiteral("station_offline_alerts"), QStringLiteral("Station Offline Alerts"),
         QStringLiteral("Notify when a station stops reporting.")},
        {QStringLiteral("sound_enabled"), QStringLiteral("Alert Sounds"), QStringLiteral("Play sounds for supported alerts.")},
    };
    return rows;
}

std::optional<QString> MyProfileRules::nameError(const QString &text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("Full name is required.");
    return std::nullopt;
}

std::optional<QString> MyProfileRules::emailError(const QString &text) {
    if (text.trimmed().isEmpty()) return QStringLiteral("Email is required.");
    // Only the presence of "@" is tested: "a@b" passes, "office" does not.
    if (!text.contains(QLatin1Char('@'))) return QStringLiteral("Enter a valid email.");
    return std::nullopt;
}

std::optional<QString> MyProfileRules::currentPasswordError(const QString &text) {
    if (text.isEmpty()) return QStringLiteral("Current password is required.");
    return std::nullopt;
}

std::optional<QString> MyProfileRules::passwordChangeError(const QString &currentPassword,
                                                           const QString &newPassword, const QString &confirmation) {
    // The order decides which sentence appears: a 7-character password that also differs from its
    // confirmation reports the length.
    if (currentPassword.isEmpty()) return QStringLiteral("Enter your current password.");
    // size() counts UTF-16 units, spaces included, so a character outside the basic plane counts
    // as two.
    if (newPassword.size() < 8) return QStringLiteral("The new password must contain at least 8 characters.");
    if (newPassword != confirmation) return QStringLiteral("The new password and confirmation do not match.");
    return std::nullopt;
}

QString MyProfileRules::displayName(const AuthSession &session) {
    // Trimming serves the test only; a name that is not blank is returned with its outer spaces.
    return session.name().trimmed().isEmpty() ? QStringLiteral("Authenticated User") : session.name();
}

QString MyProfileRules::roleText(const AuthSession &session) {
    // The raw role is the last resort and is returned even when it is blank too.
    return session.roleLabel().trimmed().isEmpty() ? session.role() : session.roleLabel();
}

QString MyProfileRules::barangayText(const AuthSession &session) {
    if (session.barangay()) {
        // "name" wins; a missing or blank one falls through to "barangay_name", and if both are
        // blank the text below is used.
        for (const char *key : {"name", "barangay_name"}) {
            const QString text = jsonToText(jsonMember(*session.barangay(), key)).trimmed();
            if (!text.isEmpty()) return text;
        }
    }
    return QStringLiteral("Not assigned");
}

QString MyProfileRules::contactText(const AuthSession &session, const QString &blankText) {
    return session.contactNumber().trimmed().isEmpty() ? blankText : session.contactNumber();
}

QString MyProfileRules::statusText(const AuthSession &session) {
    return session.isActive() ? QStringLiteral("Active") : QStringLiteral("Inactive");
}

} // namespace tovran
