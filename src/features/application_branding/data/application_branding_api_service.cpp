/*
 * Fetches and updates the branding over HTTP and turns the JSON answers into models. Reading uses
 * a plain client and a public path; the three kinds of update post to one admin path through the
 * authenticated client and share one parser. Failures leave the awaited tasks as exceptions, for
 * the caller to catch.
 */
#include "features/application_branding/data/application_branding_api_service.h"

#include "core/config/api_config.h"
#include "core/network/api_exception.h"

namespace tovran {

namespace {
// One path serves all three updates; the body or form tells them apart.
const QString adminPath = QStringLiteral("/admin/application-branding");
} // namespace

ApplicationBrandingApiService::ApplicationBrandingApiService(QObject *parent)
    : QObject(parent), client_(new ApiClient(this)) {}

ApplicationBrandingApiService::~ApplicationBrandingApiService() { dispose(); }

// Only closes the client, which stays allocated as a child, so the destructor's further call still
// has an object to work on.
void ApplicationBrandingApiService::dispose() { client_->close(); }

QCoro::Task<ApplicationBrandingModel> ApplicationBrandingApiService::fetchCurrentBranding() {
    auto task = client_->getJson(ApiConfig::apiUri(QStringLiteral("/public/application-branding")));
    const Json reply = co_await std::move(task);
    const Json &data = jsonMember(reply, "data");
    // Without an object under "data" there is nothing to build a model from, so the reply is
    // refused before fromJson() sees it.
    if (!data.is_object()) throw ApiException(QStringLiteral("The application branding response is invalid."));
    co_return ApplicationBrandingModel::fromJson(data);
}

ApplicationBrandingAdminApiService::ApplicationBrandingAdminApiService(QObject *parent)
    : QObject(parent), client_(new AuthenticatedApiClient(this)) {}

ApplicationBrandingAdminApiService::~ApplicationBrandingAdminApiService() { dispose(); }

void ApplicationBrandingAdminApiService::dispose() { client_->close(); }

// The names are trimmed but not refused when blank; a caller that needs them filled has to check
// first.
Json ApplicationBrandingAdminApiService::textBody(const QString &appName, const QString &shortName,
                                                  const QString &subtitle) {
    Json body = Json::object();
    body["app_name"] = ss(appName.trimmed());
    body["short_name"] = ss(shortName.trimmed());
    // A blank subtitle goes out as an explicit null, not as an empty string or a missing key,
    // while " Portal " becomes "Portal".
    body["subtitle"] = subtitle.trimmed().isEmpty() ? Json(nullptr) : Json(ss(subtitle.trimmed()));
    return body;
}

QCoro::Task<ApplicationBrandingModel> ApplicationBrandingAdminApiService::updateTextBranding(QString appName,
                                                                                            QString shortName,
                                                                                            QString subtitle) {
    auto task = client_->postJson(ApiConfig::apiUri(adminPath), textBody(appName, shortName, subtitle));
    const Json reply = co_await std::move(task);
    co_return parseBrandingResponse(reply);
}

QCoro::Task<ApplicationBrandingModel> ApplicationBrandingAdminApiService::removeLogo(QString appName,
                                                                                    QString shortName,
                                                                                    QString subtitle) {
    Json body = textBody(appName, shortName, subtitle);
    // The flag is added to the full text body, so a removal sends the names and subtitle in the
    // same request.
    body["remove_logo"] = true;
    auto task = client_->postJson(ApiConfig::apiUri(adminPath), std::move(body));
    const Json reply = co_await std::move(task);
    co_return parseBrandingResponse(reply);
}

QCoro::Task<ApplicationBrandingModel> ApplicationBrandingAdminApiService::updateBrandingWithLogo(
    QString appName, QByteArray logoBytes, QString logoFileName, QString shortName, QString subtitle) {
    // Form fields carry strings, so a blank subtitle is sent here as an empty string, unlike the
    // null from textBody().
    FormFields fields{{QStringLiteral("app_name"), appName.trimmed()},
                      {QStringLiteral("short_name"), shortName.trimmed()},
                      {QStringLiteral("subtitle"), subtitle.trimmed()}};
    auto task = client_->postMultipart(ApiConfig::apiUri(adminPath), std::move(fields), std::move(logoBytes),
                                       logoFileName.trimmed());
    const Json reply = co_await std::move(task);
    co_return parseBrandingResponse(reply);
}

ApplicationBrandingModel ApplicationBrandingAdminApiService::parseBrandingResponse(const Json &reply) {
    const Json &data = jsonMember(reply, "data");
    if (!data.is_object()) throw ApiException(QStringLiteral("The updated application branding response is invalid."));
    // Two shapes are accepted: {"data": {"branding": {...}}} reads the inner object, and when
    // "branding" is not an object, "data" itself is taken as the model.
    const Json &inner = jsonMember(data, "branding");
    try {
        return ApplicationBrandingModel::fromJson(inner.is_object() ? inner : data);
    } catch (const std::exception &error) {
        // A standard exception from the model is turned into an ApiException, so callers get a
        // readable sentence, with the original text kept as the last argument.
        throw ApiException(QStringLiteral("The updated application branding could not be interpreted."), std::nullopt,
                           QString::fromUtf8(error.what()));
    }
}

} // namespace tovran
