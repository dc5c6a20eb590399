#pragma once

#include <QString>

#include <optional>

namespace tovran {

class AuthController;

// The name of the barangay the signed-in account is scoped to, when it has one.
std::optional<QString> bdrrmBarangayName(const AuthController *auth);

} // namespace tovran
