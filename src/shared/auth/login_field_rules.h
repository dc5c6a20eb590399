#pragma once

#include <QString>

#include <optional>

namespace tovran {

// The sign-in form's two rules; each gives the message to show, or nothing
// when the text passes.
class LoginFieldRules {
public:
    static std::optional<QString> emailError(const QString &text);
    static std::optional<QString> passwordError(const QString &text);
};

} // namespace tovran
