#pragma once

#include "core/json/json.h"

#include <cstddef>

namespace tovran {

// Reads a whole JSON document as parseJson does, keeping only the first
// `maxArrayElements` elements of every list. The elements past that are
// parsed for validity but never built, so a reply of a million small entries
// costs memory for the ones kept only.
Json parseJsonKeepingFirst(const char *begin, const char *end, std::size_t maxArrayElements);

} // namespace tovran
