/*
 * Reads a display record from JSON, writes it back under the same keys and sorts lists of records.
 * Every number read passes through requiredReal, so a record built by fromJson holds only finite
 * values within largestExtent; the constructor itself checks nothing. A null name or scale stays
 * unset on reading and is written as null again, which keeps "not known" apart from an empty text
 * or a number.
 */
#include "core/platform/windows/windows_display_info.h"

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {
enum class Range { anySign, notNegative, positive };

double requiredReal(const Json &object, const char *key, Range range = Range::anySign) {
    // Non-finite texts ("inf", "nan") and numbers beyond any desktop are
    // refused with the rest: no window can be placed from them, and turning
    // them into window coordinates would overflow. Sizes below nothing and a
    // scale of nothing describe no display ("0%" in the topology panel).
    const auto number = jsonToNumber(jsonMember(object, key));
    // An unreadable value leaves number empty, and inRange is then false before *number is ever
    // evaluated.
    const bool inRange = number && (range == Range::anySign || (range == Range::notNegative && *number >= 0) ||
                                    (range == Range::positive && *number > 0));
    // NaN is stopped here because any comparison with it is false. The limit itself passes: a
    // work-area x of -16777215 is accepted, -16777216 throws.
    if (inRange && std::abs(*number) <= WindowsDisplayInfo::largestExtent) return *number;
    throw WindowsDisplayFormatException(
        QStringLiteral("Windows display field \"%1\" is invalid.").arg(QLatin1String(key)));
}

// Unlike the numeric fields, an odd value does not refuse the record but counts as not primary.
// The number 1 and the text "TRUE" give true; the number 2 and null give false.
bool readPrimary(const Json &value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() == 1.0;
    return !value.is_null() && jsonToText(value).toLower() == QLatin1String("true");
}

Json realOrNull(const std::optional<double> &value) { return value ? Json(*value) : Json(nullptr); }
} // namespace

WindowsDisplayInfo::WindowsDisplayInfo(QString id, std::optional<QString> name, double width, double height,
                                       double workAreaX, double workAreaY, double workAreaWidth,
                                       double workAreaHeight, std::optional<double> scaleFactor, bool isPrimary)
    : id_(std::move(id)), name_(std::move(name)), width_(width), height_(height), workAreaX_(workAreaX),
      workAreaY_(workAreaY), workAreaWidth_(workAreaWidth), workAreaHeight_(workAreaHeight),
      scaleFactor_(scaleFactor), isPrimary_(isPrimary) {}

WindowsDisplayInfo WindowsDisplayInfo::fromJson(const Json &object) {
    // The trimmed id is the one stored, so later comparisons of ids do not depend on surrounding
    // blanks in the record.
    const QString id = jsonToText(jsonMember(object, "id")).trimmed();
    if (id.isEmpty()) throw WindowsDisplayFormatException(QStringLiteral("Windows display ID is required."));

    std::optional<double> scaleFactor;
    // Null leaves the scale unset, but a scale that is present must be valid: 0 or a negative
    // number refuses the whole record.
    if (!jsonMember(object, "scale_factor").is_null())
        scaleFactor = requiredReal(object, "scale_factor", Range::positive);

    std::optional<QString> name;
    if (const Json &value = jsonMember(object, "name"); !value.is_null()) name = jsonToText(value);

    const double width = requiredReal(object, "width", Range::notNegative);
    const double height = requiredReal(object, "height", Range::notNegative);
    const double workAreaX = requiredReal(object, "work_area_x");
    const double workAreaY = requiredReal(object, "work_area_y");
    const double workAreaWidth = requiredReal(object, "work_area_width", Range::notNegative);
    const double workAreaHeight = requiredReal(object, "work_area_height", Range::notNegative);
    const bool isPrimary = readPrimary(jsonMember(object, "is_primary"));
    return WindowsDisplayInfo(id, name, width, height, workAreaX, workAreaY, workAreaWidth, workAreaHeight,
                              scaleFactor, isPrimary);
}

Json WindowsDisplayInfo::toJson() const {
    Json json = Json::object();
    json["id"] = ss(id_);
    json["name"] = name_ ? Json(ss(*name_)) : Json(nullptr);
    json["width"] = width_;
    json["height"] = height_;
    json["work_area_x"] = workAreaX_;
    json["work_area_y"] = workAreaY_;
    json["work_area_width"] = workAreaWidth_;
    json["work_area_height"] = workAreaHeight_;
    json["scale_factor"] = realOrNull(scaleFactor_);
    json["is_primary"] = isPrimary_;
    return json;
}

QString WindowsDisplayInfo::effectiveName() const {
    // A name made of blanks trims to empty and gets the same fallback as an absent one. name_
    // keeps its original text.
    const QString trimmed = name_ ? name_->trimmed() : QString();
    return trimmed.isEmpty() ? QStringLiteral("Windows Display") : trimmed;
}

QList<WindowsDisplayInfo> WindowsDisplayInfo::sortedForListing(QList<WindowsDisplayInfo> displays) {
    // Each key decides only when the ones before it tie. A secondary display at x -1920 therefore
    // follows a primary one at 0, yet precedes another secondary one at 1920.
    std::stable_sort(displays.begin(), displays.end(), [](const WindowsDisplayInfo &a, const WindowsDisplayInfo &b) {
        if (a.isPrimary_ != b.isPrimary_) return a.isPrimary_;
        if (a.workAreaX_ != b.workAreaX_) return a.workAreaX_ < b.workAreaX_;
        if (a.workAreaY_ != b.workAreaY_) return a.workAreaY_ < b.workAreaY_;
        return a.id_ < b.id_;
    });
    return displays;
}

} // namespace tovran
