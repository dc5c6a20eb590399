#pragma once

#include "features/integrations/models/integration_credential_test_result.h"
#include "features/integrations/models/third_party_integration_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tovran {

// What the API management page decides without pixels.
namespace ApiManagementPageRules {

// The width of a card body (inside its padding) from which details and
// actions stand side by side.
constexpr int sideBySideMinBodyWidth = 760;
bool actionsBesideDetails(int bodyWidth);

enum class Content { loadFailure, loading, integrations, empty };
// A load failure or the loading box shows only while there are no rows.
Content contentFor(bool hasRows, bool isLoading, bool hasError);

// "database" and the other authority words of the backend, in words.
QString credentialSourceLabel(const QString &source);
// "Jan 5, 2026 · 3:07 PM" in local time, or "Not recorded".
QString dateTimeText(const std::optional<QDateTime> &time);
// Status, HTTP status, response time and test time of the last provider
// test; its message is never shown.
QString lastTestLabel(const ThirdPartyIntegrationStatus &integration);
// What a passed test announces, expiry in whole minutes included.
QString successfulTestMessage(const PendingIntegrationActivation &pending);

} // namespace ApiManagementPageRules

} // namespace tovran
