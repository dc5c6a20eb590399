/*
 * Turns the backend's branding object into a value the interface can use and supplies the built-in
 * texts. Each text passes through one helper that treats blank as absent, so that fromJson() can
 * then choose, field by field, between a default and leaving the value unset.
 */
#include "features/application_branding/models/application_branding_model.h"

#include "core/json/lenient_json_reader.h"


namespace tovran {

const QString ApplicationBrandingModel::defaultAppName = QStringLiteral("TOVRAN Weather Station Monitoring System");
const QString ApplicationBrandingModel::defaultShortName = QStringLiteral("TOVRAN AWS");
const QString ApplicationBrandingModel::defaultSubtitle = QStringLiteral("Admin Control Panel");

namespace {
// Text made only of spaces counts as missing, so "  " and an empty string both give nullopt.
std::optional<QString> optionalText(const Json &value) {
    const QString text = jsonToText(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Accepts a boolean, a number or a word: true, 1 and " Yes " all give true. Other words, such as
// "on", give nullopt and leave the decision to the caller.
std::optional<bool> flag(const Json &value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const QString text = qs(value.get<std::string>()).trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")) return true;
        if (text == QLatin1String("false") || text == QLatin1String("0") || text == QLatin1String("no")) return false;
    }
    return std::nullopt;
}
} // namespace

ApplicationBrandingModel ApplicationBrandingModel::builtIn() {
    ApplicationBrandingModel model;
    model.appName = defaultAppName;
    model.shortName = defaultShortName;
    model.subtitle = defaultSubtitle;
    return model;
}

ApplicationBrandingModel ApplicationBrandingModel::fromJson(const Json &object) {
    ApplicationBrandingModel model;
    model.appName = optionalText(jsonMember(object, "app_name")).value_or(defaultAppName);
    model.shortName = optionalText(jsonMember(object, "short_name")).value_or(defaultShortName);
    model.subtitle = optionalText(jsonMember(object, "subtitle"));
    model.logoUrl = optionalText(jsonMember(object, "logo_url"));
    model.logoOriginalName = optionalText(jsonMember(object, "logo_original_name"));
    model.logoMimeType = optionalText(jsonMember(object, "logo_mime_type"));
    model.logoSizeBytes = lenient::wholeNumber(jsonMember(object, "logo_size_bytes"));
    // Without a readable flag, the presence of a logo address decides.
    model.hasCustomLogo = flag(jsonMember(object, "has_custom_logo")).value_or(model.logoUrl.has_value());
    if (const auto updated = optionalText(jsonMember(object, "updated_at"))) {
        const QDateTime parsed = QDateTime::fromString(*updated, Qt::ISODateWithMs);
        // A time that cannot be parsed leaves updatedAt unset, so a set value is a valid one.
        if (parsed.isValid()) model.updatedAt = parsed;
    }
    return model;
}

// Trims again because the public field can also be filled without going through fromJson().
QString ApplicationBrandingModel::effectiveSubtitle() const {
    const QString trimmed = subtitle.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? defaultSubtitle : trimmed;
}

} // namespace tovran
