/*
 * Checks the password and profile fields one at a time and returns the first message that applies,
 * so the order of the tests decides what the citizen sees. The functions are independent and keep
 * no state apart from two patterns, each built once on first use.
 */
#include "features/citizen/models/citizen_sheet_field_rules.h"

#include "core/utils/character_ranges.h"

#include <QRegularExpression>

namespace tovran {

std::optional<QString> CitizenSheetFieldRules::currentPasswordError(const QString &text) {
    if (text.isEmpty()) return QStringLiteral("Current password is required.");
    return std::nullopt;
}

std::optional<QString> CitizenSheetFieldRules::newPasswordError(const QString &text) {
    // Length comes first: "abc" is told about the ten characters, not about the missing capital.
    // QString counts UTF-16 units, so an emoji can count as two.
    if (text.size() < passwordMinLength) return QStringLiteral("Password must contain at least 10 characters.");
    if (!containsCharacterIn(text, u'A', u'Z')) return QStringLiteral("Password must contain an uppercase letter.");
    if (!containsCharacterIn(text, u'a', u'z')) return QStringLiteral("Password must contain a lowercase letter.");
    if (!containsCharacterIn(text, u'0', u'9')) return QStringLiteral("Password must contain a number.");
    return std::nullopt;
}

std::optional<QString> CitizenSheetFieldRules::confirmationError(const QString &newPassword,
                                                                 const QString &confirmation) {
    // Two empty fields match and pass here; newPasswordError is what rejects an empty password.
    if (confirmation != newPassword) return QStringLiteral("Password confirmation does not match.");
    return std::nullopt;
}

std::optional<QString> CitizenSheetFieldRules::nameError(const QString &text) {
    // The limit applies to the trimmed text, so a caller that sends the name should trim it too.
    const QString name = text.trimmed();
    if (name.isEmpty()) return QStringLiteral("Full name is required.");
    if (name.size() > nameMaxLength) return QStringLiteral("Full name is too long.");
    return std::nullopt;
}

std::optional<QString> CitizenSheetFieldRules::emailError(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString email = text.trimmed();
    if (email.isEmpty()) return QStringLiteral("Email address is required.");
    if (!pattern.match(email).hasMatch()) return QStringLiteral("Enter a valid email address.");
    return std::nullopt;
}

std::optional<QString> CitizenSheetFieldRules::contactNumberError(const QString &text) {
    // The star lets an empty text match, which makes the contact number optional; blanks alone are
    // trimmed to empty and pass too.
    static const QRegularExpression pattern(QStringLiteral("^[0-9+\\-\\s()]*$"));
    const QString number = text.trimmed();
    if (number.size() > contactNumberMaxLength) return QStringLiteral("Contact number is too long.");
    if (!pattern.match(number).hasMatch()) return QStringLiteral("Use only valid phone number characters.");
    return std::nullopt;
}

} // namespace tovran
