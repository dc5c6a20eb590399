#pragma once

#include "core/auth/auth_session.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// One switch of the account settings' notification preferences.
struct NotificationPreferenceRow {
    QString key;
    QString label;
    QString description;
    bool defaultValue = false;
};

// What the account settings page decides without pixels: its switches, its
// password rules (at least 10 characters with an upper-case letter, a
// lower-case letter and a digit) and the gap between its panels.
class AccountSettingsRules {
public:
    static const QList<NotificationPreferenceRow> &preferenceRows();
    // The five switches as the page opens: the session's value per key, or the row's default.
    static NotificationPreferences initialPreferences(const std::optional<AuthSession> &session);

    // Passwords are taken as typed: nothing is trimmed.
    static std::optional<QString> currentPasswordError(const QString &text);
    static std::optional<QString> newPasswordError(const QString &text);
    static std::optional<QString> confirmationError(const QString &newPassword, const QString &confirmation);

    // An unbounded height is passed as nothing.
    static int panelGap(int availableWidth, std::optional<int> availableHeight);
};

} // namespace tovran
