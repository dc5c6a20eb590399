#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace devbackend {

// Wire JSON keeps key order, like the real server's replies.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString &text) { return text.toStdString(); }
inline QString fromStd(const std::string &text) { return QString::fromStdString(text); }

// The text of an object's member, or an empty text.
inline QString textOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

} // namespace devbackend
