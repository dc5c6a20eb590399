#pragma once

#include <QByteArray>

#include <simdjson.h>

#include <optional>

namespace tovran {

// For core's readers of large lists only: simdjson is core's own dependency.
// Parses a successful reply's bytes with `parser` and gives its "data" list,
// or none wherever the document rules must decide (not UTF-8 JSON, empty,
// malformed, deeper than any document may nest, no object, no list under
// "data"). The list lives as long as the parser.
std::optional<simdjson::dom::array> replyDataList(simdjson::dom::parser &parser, const QByteArray &body,
                                                  const QByteArray &contentType);

} // namespace tovran
