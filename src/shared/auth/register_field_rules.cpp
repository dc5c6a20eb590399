/*
 * Judges raw field texts for the registration form, holding no state and touching no widget.
 * Within a field the checks run in a fixed order and the first failure decides, so a field gets
 * one message at a time.
 */
#include "shared/auth/register_field_rules.h"

namespace tovran {

namespace {

// Both bounds are inclusive and compared per UTF-16 unit, so É (U+00C9) lies outside A to Z. Empty
// text gives false.
bool hasCharIn(const QString &text, QChar first, QChar last) {
    for (const QChar c : text) {
        if (c >= first && c <= last) return true;
    }
    return false;
}

} // namespace

std::optional<QString> RegisterFieldRules::nameError(const QString &text) {
    const QString name = text.trimmed();
    if (name.isEmpty()) return QStringLiteral("Full name is required.");
    // The length is taken after trimming: 255 units pass, 256 fail.
    if (name.length() > nameMaxLength) return QStringLiteral("Full name is too long.");
    return std::nullopt;
}

std::optional<QString> RegisterFieldRules::emailError(const QString &text) {
    const QString email = text.trimmed();
    if (email.isEmpty()) return QStringLiteral("Email address is required.");
    // Only the presence of both characters counts, not their order: "a.b@c" passes, "ana@site"
    // does not.
    if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.')))
        return QStringLiteral("Enter a valid email address.");
    if (email.length() > emailMaxLength) return QStringLiteral("Email address is too long.");
    return std::nullopt;
}

std::optional<QString> RegisterFieldRules::mobileError(const QString &text) {
    // Blank text trims to length 0 and passes, which keeps the number optional.
    if (text.trimmed().length() > mobileMaxLength) return QStringLiteral("Mobile number is too long.");
    return std::nullopt;
}

std::optional<QString> RegisterFieldRules::barangayError(bool selected) {
    if (!selected) return QStringLiteral("Select your barangay in Valmorant City.");
    return std::nullopt;
}

std::optional<QString> RegisterFieldRules::passwordError(const QString &text) {
    // Not trimmed: blanks at the ends are part of the password.
    if (text.isEmpty()) return QStringLiteral("Password is required.");
    // Only the plain Latin letters count as upper or lower case.
    if (text.length() < passwordMinLength || !hasCharIn(text, u'A', u'Z') || !hasCharIn(text, u'a', u'z') ||
        !hasCharIn(text, u'0', u'9'))
        return QStringLiteral("Use 8+ characters with uppercase, lowercase, and a number.");
    return std::nullopt;
}

std::optional<QString> RegisterFieldRules::confirmationError(const QString &confirmation, const QString &password) {
    // Compared exactly, case and blanks included. Two empty texts match, so an empty password is
    // reported only by passwordError.
    if (confirmation != password) return QStringLiteral("Passwords do not match.");
    return std::nullopt;
}

} // namespace tovran
