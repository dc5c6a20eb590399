#pragma once

#include <QString>

#include <optional>

namespace tovran {

// The citizen registration form's rules; each gives the message to show, or
// nothing when the field passes. The server checks again: these only catch
// what a citizen can fix before sending.
class RegisterFieldRules {
public:
    static constexpr int nameMaxLength = 255;
    static constexpr int emailMaxLength = 255;
    static constexpr int mobileMaxLength = 30;
    static constexpr int passwordMinLength = 8;

    static std::optional<QString> nameError(const QString &text);
    static std::optional<QString> emailError(const QString &text);
    static std::optional<QString> mobileError(const QString &text);
    static std::optional<QString> barangayError(bool selected);
    static std::optional<QString> passwordError(const QString &text);
    static std::optional<QString> confirmationError(const QString &confirmation, const QString &password);
};

} // namespace tovran
