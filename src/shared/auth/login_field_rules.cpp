#include "shared/auth/login_field_rules.h"

namespace tovran {

std::optional<QString> LoginFieldRules::emailError(const QString &text) {
    const QString email = text.trimmed();
    if (email.isEmpty()) return QStringLiteral("Enter your email address.");
    // Only a rough shape check: the server decides what a real address is.
    if (email.contains(QLatin1Char('@')) && email.contains(QLatin1Char('.'))) return std::nullopt;
    return QStringLiteral("Enter a valid email address.");
}

std::optional<QString> LoginFieldRules::passwordError(const QString &text) {
    // Not trimmed: blanks may be part of a password.
    if (text.isEmpty()) return QStringLiteral("Enter your password.");
    return std::nullopt;
}

} // namespace tovran
