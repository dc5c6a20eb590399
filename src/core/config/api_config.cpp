/*
 * Builds the absolute address of a backend call from the configured API base, the path and the
 * form-encoded query. The short overloads read the current configuration on each call, so an
 * override shows in the next address built.
 */
#include "core/config/api_config.h"

#include "core/config/app_config.h"

namespace tovran {

namespace {
// application/x-www-form-urlencoded: unreserved characters stay, a blank is "+".
QString formComponent(const QString &text) {
    static const QByteArray keep = QByteArrayLiteral("*-._");
    QString out;
    for (const char ch : text.toUtf8()) {
        // Unsigned, so that a byte above 127 is written as two hex digits and not as a negative
        // number.
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            keep.contains(ch)) {
            out += QLatin1Char(ch);
        } else if (byte == ' ') {
            out += QLatin1Char('+');
        } else {
            // Works on UTF-8 bytes, so "é" becomes "%C3%A9"; the first "%" stays and "%1" is
            // filled in.
            out += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}
} // namespace

QString ApiConfig::formEncode(const QueryParameters &queryParameters) {
    QStringList parts;
    for (const auto &[key, value] : queryParameters) {
        // The pairs ("q", "a b") and ("all", "") give "q=a+b&all".
        parts << (value.isEmpty() ? formComponent(key) : formComponent(key) + QLatin1Char('=') + formComponent(value));
    }
    return parts.join(QLatin1Char('&'));
}

QUrl ApiConfig::apiUri(const QString &path) { return apiUri(AppConfig::current(), path, nullptr); }

QUrl ApiConfig::apiUri(const QString &path, const QueryParameters &queryParameters) {
    return apiUri(AppConfig::current(), path, &queryParameters);
}

QUrl ApiConfig::apiUri(const AppConfig &config, const QString &path, const QueryParameters *queryParameters) {
    const QString normalizedPath = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    QUrl url(config.apiBaseUrl() + normalizedPath, QUrl::StrictMode);
    if (queryParameters) url.setQuery(formEncode(*queryParameters), QUrl::StrictMode);
    return url;
}

} // namespace tovran
