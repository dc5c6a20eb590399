#include "core/network/reply_list_reader.h"

#include "core/network/api_client.h"
#include "core/network/reply_data_list.h"

#include <simdjson.h>

#include <algorithm>

namespace tovran {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// A value as the document parser would have made it.
Json toJson(const element &value) {
    switch (value.type()) {
    case element_type::ARRAY: {
        // Handles are copied out of their results: a range over a result's
        // value would outlive the result.
        const simdjson::dom::array entries = value.get_array().value_unsafe();
        Json list = Json::array();
        for (const element entry : entries) list.push_back(toJson(entry));
        return list;
    }
    case element_type::OBJECT: {
        const simdjson::dom::object fields = value.get_object().value_unsafe();
        Json object = Json::object();
        // A repeated key's last value wins, as in the document.
        for (const auto field : fields) object[std::string(field.key)] = toJson(field.value);
        return object;
    }
    case element_type::INT64: return Json(value.get_int64().value_unsafe());
    case element_type::UINT64: return Json(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: return Json(value.get_double().value_unsafe());
    case element_type::STRING: return Json(std::string(value.get_string().value_unsafe()));
    case element_type::BOOL: return Json(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE: return Json(nullptr);
    }
    return Json(nullptr);
}

} // namespace

std::optional<simdjson::dom::array> replyDataList(simdjson::dom::parser &parser, const QByteArray &body,
                                                  const QByteArray &contentType) {
    if (!ApiClient::isUtf8Json(contentType)) return std::nullopt;
    // Decoding the text drops one leading byte-order mark.
    std::string_view text(body.constData(), std::size_t(body.size()));
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.empty()) return std::nullopt;

    // The same depth limit as every document: deeper replies are refused by both.
    if (parser.allocate(text.size(), std::size_t(maxJsonDepth)) != simdjson::SUCCESS) return std::nullopt;
    element root;
    if (parser.parse(text.data(), text.size(), true).get(root) != simdjson::SUCCESS) return std::nullopt;
    if (!root.is_object()) return std::nullopt;

    std::optional<element> data;
    // Handles are copied out of their results: a range over a result's value
    // would outlive the result.
    const simdjson::dom::object fields = root.get_object().value_unsafe();
    for (const auto field : fields)
        if (field.key == "data") data = field.value;
    if (!data || !data->is_array()) return std::nullopt;
    return data->get_array().value_unsafe();
}

std::optional<std::vector<Json>> readReplyListEntries(const QByteArray &body, const QByteArray &contentType,
                                                      std::span<const std::string_view> members,
                                                      std::size_t maxEntries, std::size_t *listed,
                                                      std::string_view onlyWhereTrue) {
    simdjson::dom::parser parser;
    const auto data = replyDataList(parser, body, contentType);
    if (!data) return std::nullopt;
    const simdjson::dom::array list = *data;
    std::size_t matching = 0;
    std::vector<Json> entries;
    entries.reserve(std::min(list.size(), maxEntries));
    for (const element entry : list) {
        // Without a filter the list's size is the count: nothing further is looked at.
        if (onlyWhereTrue.empty() && entries.size() == maxEntries) break;
        if (!entry.is_object()) return std::nullopt;
        const simdjson::dom::object fields = entry.get_object().value_unsafe();
        if (!onlyWhereTrue.empty()) {
            // A repeated key's last value decides, as in the document.
            bool chosen = false;
            for (const auto field : fields)
                if (field.key == onlyWhereTrue) chosen = field.value.is_bool() && field.value.get_bool().value_unsafe();
            if (!chosen) continue;
        }
        ++matching;
        if (entries.size() == maxEntries) continue;
        Json kept = Json::object();
        for (const auto field : fields) {
            if (std::find(members.begin(), members.end(), field.key) != members.end())
                kept[std::string(field.key)] = toJson(field.value);
        }
        entries.push_back(std::move(kept));
    }
    if (listed) *listed = onlyWhereTrue.empty() ? list.size() : matching;
    return entries;
}

} // namespace tovran
