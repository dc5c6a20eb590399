/*
 * Holds the page's decisions apart from its widgets: the notification rows and their starting
 * values, the password checks and the spacing. The functions keep no state besides one constant
 * table, so their results depend only on their arguments. A password check returns the message to
 * display, or nothing when the text passes.
 */
#include "features/account/pages/account_settings_rules.h"

#include "core/utils/character_ranges.h"

namespace tovran {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const QList<NotificationPreferenceRow> &AccountSettingsRules::preferenceRows() {
    static const QList<NotificationPreferenceRow> rows = {
        {QStringLiteral("push_alerts"), QStringLiteral("Push Alerts"),
         QStringLiteral("Receive alerts through the application."), true},
        {QStringLiteral("email_alerts"), QStringLiteral("Email Alerts"),
         QStringLiteral("Receive important notices by email."), false},
        {QStringLiteral("severe_weather_only"), QStringLiteral("Severe Weather Only"),
         QStringLiteral("Suppress routine notices and show severe events only."), false},
        {QStringLiteral("station_offline_alerts"), QStringLiteral("Station Offline Alerts"),
         QStringLiteral("Notify when a station stops transmitting."), true},
        {QStringLiteral("sound_enabled"), QStringLiteral("Notification Sound"),
         QStringLiteral("Play a sound for supported alerts."), true},
    };
    return rows;
}

// The result has exactly the known rows, in their order. A session value replaces the default, the
// last one winning if a key repeats, and unknown keys are dropped. A session with only
// sound_enabled off still gives push_alerts on.
NotificationPreferences AccountSettingsRules::initialPreferences(const std::optional<AuthSession> &session) {
    NotificationPreferences values;
    for (const auto &row : preferenceRows()) {
        bool value = row.defaultValue;
        if (session) {
            for (const auto &[key, enabled] : session->notificationPreferences()) {
                if (key == row.key) value = enabled;
            }
        }
        values.emplace_back(row.key, value);
    }
    return values;
}

std::optional<QString> AccountSettingsRules::currentPasswordError(const QString &text) {
    if (text.isEmpty()) return QStringLiteral("Current Password is required.");
    return std::nullopt;
}

// Reports the first rule that fails: "abcdefghij" passes the length test and stops at the
// uppercase one. The length counts UTF-16 units, so an emoji can count as two.
std::optional<QString> AccountSettingsRules::newPasswordError(const QString &text) {
    if (text.isEmpty()) return QStringLiteral("New Password is required.");
    if (text.size() < 10) return QStringLiteral("Use at least 10 characters.");
    if (!containsCharacterIn(text, u'A', u'Z')) return QStringLiteral("Include at least one uppercase letter.");
    if (!containsCharacterIn(text, u'a', u'z')) return QStringLiteral("Include at least one lowercase letter.");
    if (!containsCharacterIn(text, u'0', u'9')) return QStringLiteral("Include at least one number.");
    return std::nullopt;
}

std::optional<QString> AccountSettingsRules::confirmationError(const QString &newPassword,
                                                               const QString &confirmation) {
    if (confirmation != newPassword) return QStringLiteral("Passwords do not match.");
    return std::nullopt;
}

int AccountSettingsRules::panelGap(int availableWidth, std::optional<int> availableHeight) {
    // Width decides first, so height matters only from 1000 up. An absent height counts as 760 and
    // gives 14.
    if (availableWidth < 1000) return 10;
    return availableHeight.value_or(760) >= 720 ? 14 : 12;
}

} // namespace tovran
