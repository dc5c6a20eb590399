/*
 * Fetches the published release of one platform and returns it as a checked model. A 404 becomes
 * an empty result and other ApiExceptions pass through, while a reply without a data object, or
 * with fields the model refuses, is reported as an ApiException too. The caller can thus treat an
 * unusable reply like a failed request.
 */
#include "features/app_update/data/app_update_api_service.h"

#include "core/config/api_config.h"
#include "core/config/api_routes.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"

#include <stdexcept>

namespace tovran {

AppUpdateApiService::AppUpdateApiService(QObject *parent) : QObject(parent), client_(new ApiClient(this)) {}

AppUpdateApiService::~AppUpdateApiService() { dispose(); }

void AppUpdateApiService::dispose() {
    if (disposed_) return;
    disposed_ = true;
    client_->close();
}

QCoro::Task<std::optional<AppReleaseModel>> AppUpdateApiService::fetchRelease(QString platform) {
    // " Windows " becomes "windows", so the test and the route see one spelling.
    const QString normalized = platform.trimmed().toLower();
    if (normalized != QLatin1String("windows") && normalized != QLatin1String("android")) {
        // In a coroutine this is stored in the task and reaches the caller when the task is
        // awaited.
        throw std::invalid_argument("Supported platforms are windows and android.");
    }
    // Declared outside the try block so that it is still alive when its data member is read below.
    Json body;
    try {
        // Awaited from a named task: GCC 12 mishandles temporaries inside a co_await expression.
        auto request = client_->getJson(ApiConfig::apiUri(ApiRoutes::publicAppRelease(normalized)));
        body = co_await std::move(request);
    } catch (const ApiException &error) {
        if (error.statusCode() == 404) co_return std::nullopt;
        throw;
    }
    const Json &data = jsonMember(body, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The application release response is invalid."));
    try {
        co_return AppReleaseModel::fromJson(data);
    } catch (const ResponseDecodingError &error) {
        // Passes on the model's own sentence, such as "Invalid release SHA256.".
        throw ApiException(error.text(), std::nullopt, error.text());
    }
}

} // namespace tovran
