/*
 * Declares one class that reads the branding and one that changes it, each owning the client it
 * creates as a child. Their requests are coroutines that yield a parsed model or throw, and
 * dispose() closes the client.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/auth/authenticated_api_client.h"
#include "features/application_branding/models/application_branding_model.h"

#include <QObject>

namespace tovran {

// Reads the public branding without a token.
class ApplicationBrandingApiService : public QObject {
    Q_OBJECT
public:
    explicit ApplicationBrandingApiService(QObject *parent = nullptr);
    ~ApplicationBrandingApiService() override;

    QCoro::Task<ApplicationBrandingModel> fetchCurrentBranding();
    void dispose();

private:
    ApiClient *client_;
};

// Writes the branding: text only, text with logo removal, or text with a new logo.
class ApplicationBrandingAdminApiService : public QObject {
    Q_OBJECT
public:
    explicit ApplicationBrandingAdminApiService(QObject *parent = nullptr);
    ~ApplicationBrandingAdminApiService() override;

    // The strings are taken by value so that they live in the coroutine while the request is
    // pending.
    QCoro::Task<ApplicationBrandingModel> updateTextBranding(QString appName, QString shortName, QString subtitle);
    QCoro::Task<ApplicationBrandingModel> removeLogo(QString appName, QString shortName, QString subtitle);
    QCoro::Task<ApplicationBrandingModel> updateBrandingWithLogo(QString appName, QByteArray logoBytes,
                                                                 QString logoFileName, QString shortName,
                                                                 QString subtitle);
    void dispose();

    // Static and independent of the client, so it can be run on a reply without sending a request.
    static ApplicationBrandingModel parseBrandingResponse(const Json &reply);

private:
    // Shared by updateTextBranding() and removeLogo(); the logo upload builds form fields instead.
    static Json textBody(const QString &appName, const QString &shortName, const QString &subtitle);
    AuthenticatedApiClient *client_;
};

} // namespace tovran
