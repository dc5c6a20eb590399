#pragma once

#include "core/json/json.h"

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tovran {

// Reads the entries of a reply's "data" list straight from its bytes, each
// entry as a small object holding only the members a reader looks at, so a
// list of hundreds of rows costs no whole document. The entries are handed to
// the same readers as the document's, so the reading rules are kept in one
// place. Gives none wherever the document rules must decide (a reply that is
// not UTF-8 JSON, malformed or too deep, no list under "data", an entry that
// is not an object, a number beyond 64 bits): the caller then decodes the
// reply as a document, which also yields the right failure. At most
// `maxEntries` entries are read, as the document keeps at most so many.
// `listed`, when given, receives how many entries the list held in all.
// With `onlyWhereTrue` naming a member, only the entries whose member is
// true are read and counted: a few such entries among thousands of others
// are all kept, wherever they stand in the list.
std::optional<std::vector<Json>> readReplyListEntries(const QByteArray &body, const QByteArray &contentType,
                                                      std::span<const std::string_view> members,
                                                      std::size_t maxEntries, std::size_t *listed = nullptr,
                                                      std::string_view onlyWhereTrue = {});

} // namespace tovran
