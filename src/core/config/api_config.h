#pragma once

#include <QString>
#include <QUrl>

#include <utility>
#include <vector>

namespace tovran {

// Query parameters in the order they are written.
using QueryParameters = std::vector<std::pair<QString, QString>>;

class AppConfig;

class ApiConfig {
public:
    // Absolute address of a backend path under "<base>/api".
    static QUrl apiUri(const QString &path);
    static QUrl apiUri(const QString &path, const QueryParameters &queryParameters);
    static QUrl apiUri(const AppConfig &config, const QString &path, const QueryParameters *queryParameters);

    // HTML form encoding: a blank becomes "+", an empty value is written as its key alone.
    static QString formEncode(const QueryParameters &queryParameters);
};

} // namespace tovran
