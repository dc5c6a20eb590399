#pragma once

#include "core/auth/auth_session.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovran {

// One switch of the profile's notification card.
struct ProfilePreferenceRow {
    QString key;
    QString title;
    QString subtitle;
};

// What the profile page decides without pixels: its field rules (checked only
// when saving), the password change's own checks (at least 8 characters, no
// rule on the kinds of characters; the server decides the rest) and the texts
// it derives from the session.
class MyProfileRules {
public:
    static constexpr int wideMinWidth = 1150;
    static constexpr int overviewRowMinWidth = 650;

    static bool isWide(int availableWidth) { return availableWidth >= wideMinWidth; }

    static const QList<ProfilePreferenceRow> &preferenceRows();

    static std::optional<QString> nameError(const QString &text);
    static std::optional<QString> emailError(const QString &text);
    // Spaces count: only an empty text is missing.
    static std::optional<QString> currentPasswordError(const QString &text);
    // The first failing check of a password change, taken as typed.
    static std::optional<QString> passwordChangeError(const QString &currentPassword, const QString &newPassword,
                                                      const QString &confirmation);

    static QString displayName(const AuthSession &session);
    static QString roleText(const AuthSession &session);
    static QString barangayText(const AuthSession &session);
    // The contact number, or `blankText` when it is blank.
    static QString contactText(const AuthSession &session, const QString &blankText);
    static QString statusText(const AuthSession &session);
};

} // namespace tovran
