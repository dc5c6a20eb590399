#include "features/integrations/models/third_party_integration_status.h"

#include "core/utils/app_time_formatter.h"

#include <QRegularExpression>

namespace tovran {

namespace integration_json {

std::optional<QString> optionalString(const Json &value) {
    if (value.is_null() || value.is_discarded()) return std::nullopt;
    const QString text = jsonToText(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<qint64> intValue(const Json &value) { return jsonToInteger(value); }

std::optional<QDateTime> dateValue(const Json &value) {
    const auto text = optionalString(value);
    if (!text) return std::nullopt;
    const auto parsed = AppTimeFormatter::parseApiDateTime(*text);
    if (!parsed) return std::nullopt;
    static const QRegularExpression zone(QStringLiteral("(?:[zZ]|[-+]\\d{2}(?::?\\d{2})?)$"));
    const bool hasTime = text->contains(QLatin1Char('T')) || text->contains(QLatin1Char(' '));
    if (hasTime && zone.match(*text).hasMatch()) return parsed->toUTC();
    return parsed;
}

QString plainText(const Json &object, const char *key, const QString &fallback) {
    const Json &value = jsonMember(object, key);
    if (value.is_null()) return fallback;
    return jsonToText(value).trimmed();
}

bool literalTrue(const Json &value) { return value.is_boolean() && value.get<bool>(); }

} // namespace integration_json

using namespace integration_json;

ThirdPartyIntegrationTestStatus ThirdPartyIntegrationTestStatus::fromJson(const Json &object) {
    ThirdPartyIntegrationTestStatus test;
    test.status = optionalString(jsonMember(object, "status"));
    test.httpStatus = intValue(jsonMember(object, "http_status"));
    test.responseMs = intValue(jsonMember(object, "response_ms"));
    test.message = optionalString(jsonMember(object, "message"));
    test.testedAt = dateValue(jsonMember(object, "tested_at"));
    return test;
}

const ThirdPartyIntegrationTestStatus &ThirdPartyIntegrationTestStatus::empty() {
    static const ThirdPartyIntegrationTestStatus none;
    return none;
}

bool ThirdPartyIntegrationTestStatus::isSuccessful() const {
    return status && status->toLower() == QLatin1String("success");
}

bool ThirdPartyIntegrationTestStatus::isEmpty() const {
    return !status && !httpStatus && !responseMs && !message && !testedAt;
}

ThirdPartyIntegrationStatus ThirdPartyIntegrationStatus::fromJson(const Json &object) {
    ThirdPartyIntegrationStatus row;
    row.provider = plainText(object, "provider", QString());
    row.displayName = plainText(object, "display_name", QStringLiteral("Third-Party Integration"));
    row.purpose = optionalString(jsonMember(object, "purpose"));
    row.configured = literalTrue(jsonMember(object, "configured"));
    row.credentialSource = plainText(object, "credential_source", QStringLiteral("none"));
    row.maskedCredential = optionalString(jsonMember(object, "masked_credential"));
    row.credentialVersion = intValue(jsonMember(object, "credential_version")).value_or(0);
    row.credentialUpdatedAt = dateValue(jsonMember(object, "credential_updated_at"));
    const Json &updatedBy = jsonMember(object, "updated_by");
    if (updatedBy.is_object()) row.updatedByName = optionalString(jsonMember(updatedBy, "name"));
    const Json &lastTest = jsonMember(object, "last_test");
    row.lastTest = lastTest.is_object() ? ThirdPartyIntegrationTestStatus::fromJson(lastTest)
                                        : ThirdPartyIntegrationTestStatus::empty();
    return row;
}

} // namespace tovran
