/*
 * Turns the backend's JSON into an immutable release, or refuses it as a whole. fromJson() reads
 * field by field through small helpers that return no value for unsuitable input, and the first
 * bad field ends the reading through refuse(). The constructor is reached only when every check
 * has passed, so a parsed release has positive builds, a minimum no higher than the latest, a
 * download address with a host and a well-formed hash.
 */
#include "features/app_update/models/app_release_model.h"

#include "core/network/api_exception.h"

#include <QDateTime>
#include <QRegularExpression>

#include <limits>

namespace tovran {

namespace {

// Since this never returns, code after a refused check may dereference the optional it tested.
[[noreturn]] void refuse(const char *sentence) { throw ResponseDecodingError(QString::fromLatin1(sentence)); }

std::optional<QString> nonBlankText(const Json &value) {
    if (!value.is_string()) return std::nullopt;
    const QString text = qs(value.get<std::string>()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Only a JSON integer counts: 3.0 and "3" are refused, and so is an unsigned
// value that does not fit.
std::optional<qint64> strictInteger(const Json &value) {
    // Tested first because is_number_integer() is also true for unsigned values, and reading a
    // huge one as signed would turn it negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(number);
    }
    // Negative numbers arrive here; the callers refuse them by range.
    if (value.is_number_integer()) return value.get<qint64>();
    return std::nullopt;
}

// ISO-8601 date or date-time, with "T" or a blank between them, an optional
// fraction and an optional "Z" or offset.
bool isDateTimeText(const QString &text) {
    // The pattern checks only the shape. "2024-02-30" matches it and is turned down by the Qt
    // parse at the end.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:[.,]\d{1,9})?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text);
    if (!match.hasMatch()) return false;
    QString normalized = text;
    // Index 10 is the separator after the ten characters of the date; a blank or a lower-case t
    // there becomes T.
    if (normalized.size() > 10) normalized[10] = QLatin1Char('T');
    // Qt reads at most milliseconds; finer digits do not change validity.
    static const QRegularExpression fraction(QStringLiteral(R"(([.,]\d{3})\d+)"));
    // "10:20:30.123456Z" becomes "10:20:30.123Z"; fractions of up to three digits stay as they
    // are.
    normalized.replace(fraction, QStringLiteral("\\1"));
    if (normalized.size() == 10) return QDate::fromString(normalized, Qt::ISODate).isValid();
    // The pattern ignores case, so a lower-case z can get this far and is raised to the standard
    // form.
    return QDateTime::fromString(normalized.toUpper(), Qt::ISODateWithMs).isValid();
}

} // namespace

bool isSha256Hex(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return pattern.match(text).hasMatch();
}

// Stores the values as given. The checks and the case folding are in fromJson(), so code that
// calls this directly must supply valid values itself.
AppReleaseModel::AppReleaseModel(QString platform, QString latestVersion, qint64 latestBuild,
                                 qint64 minimumSupportedBuild, QUrl downloadUri, QString sha256,
                                 std::optional<qint64> fileSizeBytes, std::optional<QString> releaseNotes)
    : platform_(std::move(platform)), latestVersion_(std::move(latestVersion)), latestBuild_(latestBuild),
      minimumSupportedBuild_(minimumSupportedBuild), downloadUri_(std::move(downloadUri)), sha256_(std::move(sha256)),
      fileSizeBytes_(fileSizeBytes), releaseNotes_(std::move(releaseNotes)) {}

// Size, notes and publication time may be null, but a value of the wrong type is refused even
// there.
AppReleaseModel AppReleaseModel::fromJson(const Json &object) {
    const auto platform = nonBlankText(jsonMember(object, "platform"));
    if (!platform) refuse("Invalid release platform.");

    const auto latestVersion = nonBlankText(jsonMember(object, "latest_version"));
    if (!latestVersion) refuse("Invalid release version.");

    const auto latestBuild = strictInteger(jsonMember(object, "latest_build"));
    if (!latestBuild || *latestBuild <= 0) refuse("Invalid latest release build.");

    const auto minimumBuild = strictInteger(jsonMember(object, "minimum_supported_build"));
    // With a latest build of 45, a minimum of 45 is accepted and 46 refused: no published release
    // could satisfy it.
    if (!minimumBuild || *minimumBuild <= 0 || *minimumBuild > *latestBuild) {
        refuse("Invalid minimum supported build.");
    }

    const auto downloadText = nonBlankText(jsonMember(object, "download_url"));
    // Missing or blank text gives a default QUrl, which is invalid, so the test below covers that
    // case as well.
    const QUrl downloadUri = downloadText ? QUrl(*downloadText) : QUrl();
    if (!downloadUri.isValid() || downloadUri.scheme().isEmpty() || downloadUri.host().isEmpty()) {
        refuse("Invalid release download URL.");
    }

    const Json &shaValue = jsonMember(object, "sha256");
    // A value that is not a string becomes empty text and fails the 64-digit test.
    const QString sha256 = shaValue.is_string() ? qs(shaValue.get<std::string>()).trimmed() : QString();
    if (!isSha256Hex(sha256)) refuse("Invalid release SHA256.");

    std::optional<qint64> fileSize;
    const Json &sizeValue = jsonMember(object, "file_size_bytes");
    if (!sizeValue.is_null()) {
        fileSize = strictInteger(sizeValue);
        // Zero is accepted; only negative or non-integer sizes are refused.
        if (!fileSize || *fileSize < 0) refuse("Invalid release file size.");
    }

    std::optional<QString> releaseNotes;
    const Json &notesValue = jsonMember(object, "release_notes");
    if (!notesValue.is_null()) {
        if (!notesValue.is_string()) refuse("Invalid release notes.");
        const QString notes = qs(notesValue.get<std::string>()).trimmed();
        // Blank notes count as no notes, so readers need only test has_value().
        if (!notes.isEmpty()) releaseNotes = notes;
    }

    // The time is checked but not stored in the model.
    const Json &publishedValue = jsonMember(object, "published_at");
    if (!publishedValue.is_null()) {
        if (!publishedValue.is_string() || !isDateTimeText(qs(publishedValue.get<std::string>()))) {
            refuse("Invalid release publication time.");
        }
    }

    // Fixed letter case keeps two releases equal under operator== when the backend differs only in
    // the case of the platform or hash.
    return AppReleaseModel(platform->toLower(), *latestVersion, *latestBuild, *minimumBuild, downloadUri,
                           sha256.toUpper(), fileSize, releaseNotes);
}

} // namespace tovran
