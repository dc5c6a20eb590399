/*
 * Lists the states before, during and after a release check.
 */
#pragma once

namespace tovran {

enum class AppUpdateStatus { idle, checking, current, updateAvailable, updateRequired, unavailable };

} // namespace tovran
