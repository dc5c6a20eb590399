#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tovran {

// The last provider test the backend recorded for an integration. Read
// tolerantly: a value of the wrong kind becomes absent, never a failure.
struct ThirdPartyIntegrationTestStatus {
    std::optional<QString> status;
    std::optional<qint64> httpStatus;
    std::optional<qint64> responseMs;
    std::optional<QString> message;
    std::optional<QDateTime> testedAt;

    static ThirdPartyIntegrationTestStatus fromJson(const Json &object);
    // Every field absent: an integration never tested.
    static const ThirdPartyIntegrationTestStatus &empty();

    bool isSuccessful() const;
    bool isEmpty() const;
    bool operator==(const ThirdPartyIntegrationTestStatus &) const = default;
};

// One outside provider whose credential the backend keeps. The application
// only ever receives the credential's masked form.
struct ThirdPartyIntegrationStatus {
    QString provider;  // the key that names the integration in paths
    QString displayName = QStringLiteral("Third-Party Integration");
    std::optional<QString> purpose;
    bool configured = false;
    QString credentialSource = QStringLiteral("none");
    std::optional<QString> maskedCredential;
    qint64 credentialVersion = 0;
    std::optional<QDateTime> credentialUpdatedAt;
    std::optional<QString> updatedByName;
    ThirdPartyIntegrationTestStatus lastTest;

    static ThirdPartyIntegrationStatus fromJson(const Json &object);
    bool operator==(const ThirdPartyIntegrationStatus &) const = default;
};

// The integration records' own reading rules; everything else they read
// with the tolerant readers of core/json.
namespace integration_json {
// An ISO-8601 date-time: with "Z" or an offset it is a UTC time, without one
// a local time. Absent, empty or unreadable is absent.
std::optional<QDateTime> dateValue(const Json &object, const char *key);
// The member as trimmed text, `fallback` only when it is absent or null: unlike
// lenient::trimmedText, a blank text stays blank.
QString plainText(const Json &object, const char *key, const QString &fallback);
} // namespace integration_json

} // namespace tovran
