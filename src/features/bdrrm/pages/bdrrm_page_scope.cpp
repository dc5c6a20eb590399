/*
 * Reads the barangay name from the session, trimmed, and gives no value when the controller,
 * session, scope or name is missing or blank.
 */
#include "features/bdrrm/pages/bdrrm_page_scope.h"

#include "core/auth/auth_controller.h"

namespace tovran {

std::optional<QString> bdrrmBarangayName(const AuthController *auth) {
    if (!auth || !auth->session()) return std::nullopt;
    const auto scope = auth->session()->barangayScope();
    if (!scope || scope->name.trimmed().isEmpty()) return std::nullopt;
    return scope->name.trimmed();
}

} // namespace tovran
