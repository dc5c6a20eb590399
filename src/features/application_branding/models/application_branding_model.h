/*
 * Holds the branding as plain comparable data, in which an empty optional means that the backend
 * gave no usable value.
 */
#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tovran {

// The application's identity as the backend keeps it.
struct ApplicationBrandingModel {
    QString appName;
    QString shortName;
    // Stays unset instead of taking the default, so an editor can show an empty field;
    // effectiveSubtitle() fills the gap.
    std::optional<QString> subtitle;
    std::optional<QString> logoUrl;
    std::optional<QString> logoOriginalName;
    std::optional<QString> logoMimeType;
    std::optional<qint64> logoSizeBytes;
    bool hasCustomLogo = false;
    std::optional<QDateTime> updatedAt;

    static const QString defaultAppName;
    static const QString defaultShortName;
    static const QString defaultSubtitle;

    static ApplicationBrandingModel builtIn();
    static ApplicationBrandingModel fromJson(const Json &object);

    QString effectiveSubtitle() const;
    // The flag alone is not enough, as a logo without an address cannot be loaded.
    bool hasUsableLogo() const { return hasCustomLogo && logoUrl && !logoUrl->isEmpty(); }
    bool operator==(const ApplicationBrandingModel &) const = default;
};

} // namespace tovran
