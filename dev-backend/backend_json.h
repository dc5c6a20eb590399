#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace devbackend {

// Wire JSON keeps key order, like the real server's replies.
using Json = nlohmann::ordered_json;

inline std::string toStd(const QString &text) { return text.toStdString(); }
inline QString fromStd(const std::string &text) { return QString::fromStdString(text); }

} // namespace devbackend
