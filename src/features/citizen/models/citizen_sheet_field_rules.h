#pragma once

#include <QString>

#include <optional>

namespace tovran {

// The rules of the citizen's password and profile sheets; each gives the
// message to show under its field, or nothing when the field passes. The
// server checks again: these catch what the citizen can fix before sending.
class CitizenSheetFieldRules {
public:
    static constexpr int nameMaxLength = 255;
    static constexpr int contactNumberMaxLength = 30;
    static constexpr int passwordMinLength = 10;

    // Passwords are taken as typed: nothing is trimmed.
    static std::optional<QString> currentPasswordError(const QString &text);
    static std::optional<QString> newPasswordError(const QString &text);
    static std::optional<QString> confirmationError(const QString &newPassword, const QString &confirmation);

    static std::optional<QString> nameError(const QString &text);
    static std::optional<QString> emailError(const QString &text);
    static std::optional<QString> contactNumberError(const QString &text);
};

} // namespace tovran
