/*
 * Turns the backend's JSON for an integration into value records, with two reading rules of its
 * own: one for dates, one for texts that have a default. The integration's fromJson reads its
 * members one by one and hands a nested last_test object to the test record's fromJson. Both
 * records compare by value, so a refreshed list can be checked against an earlier one.
 */
#include "features/integrations/models/third_party_integration_status.h"

#include "core/json/lenient_json_reader.h"
#include "core/utils/app_time_formatter.h"

#include <QRegularExpression>

namespace tovran {

namespace integration_json {

std::optional<QDateTime> dateValue(const Json &object, const char *key) {
    const auto text = lenient::trimmedText(object, key);
    if (!text) return std::nullopt;
    const auto parsed = AppTimeFormatter::parseApiDateTime(*text);
    if (!parsed) return std::nullopt;
    static const QRegularExpression zone(QStringLiteral("(?:[zZ]|[-+]\\d{2}(?::?\\d{2})?)$"));
    // The zone pattern alone would take a bare date for one with an offset: in "2026-01-05" it
    // matches "-05". It counts only when a time is present, so "2026-01-05T15:07:00+08:00" becomes
    // 07:07 UTC, while the bare date is returned as parsed.
    const bool hasTime = text->contains(QLatin1Char('T')) || text->contains(QLatin1Char(' '));
    if (hasTime && zone.match(*text).hasMatch()) return parsed->toUTC();
    return parsed;
}

QString plainText(const Json &object, const char *key, const QString &fallback) {
    const Json &value = jsonMember(object, key);
    if (value.is_null()) return fallback;
    return jsonToText(value).trimmed();
}

} // namespace integration_json

using namespace integration_json;

ThirdPartyIntegrationTestStatus ThirdPartyIntegrationTestStatus::fromJson(const Json &object) {
    ThirdPartyIntegrationTestStatus test;
    test.status = lenient::trimmedText(object, "status");
    test.httpStatus = jsonToInteger(jsonMember(object, "http_status"));
    test.responseMs = jsonToInteger(jsonMember(object, "response_ms"));
    test.message = lenient::trimmedText(object, "message");
    test.testedAt = dateValue(object, "tested_at");
    return test;
}

const ThirdPartyIntegrationTestStatus &ThirdPartyIntegrationTestStatus::empty() {
    static const ThirdPartyIntegrationTestStatus none;
    return none;
}

bool ThirdPartyIntegrationTestStatus::isSuccessful() const {
    // Letter case does not matter, so "SUCCESS" counts too; an absent status is not a success.
    return status && status->toLower() == QLatin1String("success");
}

bool ThirdPartyIntegrationTestStatus::isEmpty() const {
    return !status && !httpStatus && !responseMs && !message && !testedAt;
}

ThirdPartyIntegrationStatus ThirdPartyIntegrationStatus::fromJson(const Json &object) {
    ThirdPartyIntegrationStatus row;
    row.provider = plainText(object, "provider", QString());
    row.displayName = plainText(object, "display_name", QStringLiteral("Third-Party Integration"));
    row.purpose = lenient::trimmedText(object, "purpose");
    row.configured = lenient::flag(object, "configured");
    row.credentialSource = plainText(object, "credential_source", QStringLiteral("none"));
    row.maskedCredential = lenient::trimmedText(object, "masked_credential");
    row.credentialVersion = jsonToInteger(jsonMember(object, "credential_version")).value_or(0);
    row.credentialUpdatedAt = dateValue(object, "credential_updated_at");
    const Json &updatedBy = jsonMember(object, "updated_by");
    // Only an object can give a name; a plain string under updated_by leaves it absent.
    if (updatedBy.is_object()) row.updatedByName = lenient::trimmedText(updatedBy, "name");
    const Json &lastTest = jsonMember(object, "last_test");
    row.lastTest = lastTest.is_object() ? ThirdPartyIntegrationTestStatus::fromJson(lastTest)
                                        : ThirdPartyIntegrationTestStatus::empty();
    return row;
}

} // namespace tovran
