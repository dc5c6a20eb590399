/*
 * Holds the display decisions of the API management page as free functions without state: which
 * content to show, and how credential sources, times and test results read. Absent optional values
 * are either left out or replaced by a fixed phrase.
 */
#include "features/integrations/models/api_management_page_rules.h"

#include "core/utils/app_time_formatter.h"

#include <QLocale>
#include <QStringList>

namespace tovran::ApiManagementPageRules {

bool actionsBesideDetails(int bodyWidth) { return bodyWidth >= sideBySideMinBodyWidth; }

// Rows win over everything, so a failed or running refresh leaves the known integrations on
// screen. Without rows an error comes before loading: no rows with both flags set gives
// loadFailure.
Content contentFor(bool hasRows, bool isLoading, bool hasError) {
    if (hasError && !hasRows) return Content::loadFailure;
    if (isLoading && !hasRows) return Content::loading;
    if (hasRows) return Content::integrations;
    return Content::empty;
}

// Case and surrounding spaces are ignored, so " Database " matches; an empty or unknown source
// reads "Not configured".
QString credentialSourceLabel(const QString &source) {
    const QString key = source.trimmed().toLower();
    if (key == QLatin1String("database")) return QStringLiteral("Encrypted server credential");
    if (key == QLatin1String("environment")) return QStringLiteral("Server environment fallback");
    if (key == QLatin1String("disabled")) return QStringLiteral("Disabled");
    return QStringLiteral("Not configured");
}

QString dateTimeText(const std::optional<QDateTime> &time) {
    if (!time || !time->isValid()) return QStringLiteral("Not recorded");
    return AppTimeFormatter::format(*time, QStringLiteral("MMM d, yyyy \u00B7 h:mm AP"));
}

// Absent values take their separator with them: a successful test with status 200 and 120 ms but
// no time gives "Successful · HTTP 200 · 120 ms".
QString lastTestLabel(const ThirdPartyIntegrationStatus &integration) {
    const ThirdPartyIntegrationTestStatus &test = integration.lastTest;
    if (test.isEmpty()) return QStringLiteral("Not yet tested through Manage APIs");
    QStringList parts;
    if (test.status) parts << (test.isSuccessful() ? QStringLiteral("Successful") : *test.status);
    if (test.httpStatus) parts << QStringLiteral("HTTP %1").arg(*test.httpStatus);
    if (test.responseMs) parts << QStringLiteral("%1 ms").arg(*test.responseMs);
    if (test.testedAt) parts << dateTimeText(test.testedAt);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString successfulTestMessage(const PendingIntegrationActivation &pending) {
    QStringList sentences{QStringLiteral("Credential accepted by the provider.")};
    if (pending.stationId) sentences << QStringLiteral("Test station: %1.").arg(*pending.stationId);
    if (pending.httpStatus) sentences << QStringLiteral("HTTP %1.").arg(*pending.httpStatus);
    if (pending.responseMs) sentences << QStringLiteral("%1 ms.").arg(*pending.responseMs);
    // The lifetime is held in seconds and shown in minutes, so 300 reads as 5.
    sentences << QStringLiteral("Activation authorization expires in approximately %1 minute(s).")
                     .arg(pending.expiresInSeconds / 60);
    return sentences.join(QLatin1Char(' '));
}

} // namespace tovran::ApiManagementPageRules
