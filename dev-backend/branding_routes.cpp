/*
 * Serves the application's names, subtitle and logo to anyone and lets one admin role replace
 * them. All handlers share a single BrandingStore in memory, which starts from the defaults in its
 * struct. An update comes as a multipart form or as JSON; both become one object of fields, which
 * is validated as a whole before the store is touched. An uploaded logo is identified by its
 * bytes, decoded to check its dimensions, and then served from memory under a numbered name.
 */
#include "branding_routes.h"

#include "backend_state.h"
#include "http_reply.h"
#include "request_validator.h"

#include <QBuffer>
#include <QDateTime>
#include <QHttpServer>
#include <QImageReader>
#include <QUrl>

#include <memory>

namespace devbackend {
namespace {

constexpr int kAppNameMaxLength = 120;
constexpr int kShortNameMaxLength = 40;
constexpr int kSubtitleMaxLength = 160;
// 2048 * 1024 is 2,097,152 bytes. The failure message spells out 2048 kilobytes, so the two have
// to change together.
constexpr qint64 kLogoMaxBytes = 2048 * 1024;
// Both side limits are inclusive and hold for width and height alike: 32 by 32 passes, 31 by 500
// does not.
constexpr int kLogoMinSide = 32;
constexpr int kLogoMaxSide = 2048;
const char *const kAdminRole = "tovran_admin";
// Used for the logo's link as well as for the route that serves it, so the two stay in step. The
// closing slash is needed, as the file name is appended directly.
const QString kStoragePrefix = QStringLiteral("/storage/application-branding/");

// The media type comes from the bytes themselves and not from the type the client declared for the
// part.
struct StoredLogo {
    QString fileName;  // the name it is served under
    QString originalName;
    QByteArray mimeType;
    QByteArray bytes;
};

// logoVersion only goes up, also after a logo is removed, so no name is used twice while the store
// lives: upload logo-1, remove it, and the next upload is logo-2.
struct BrandingStore {
    QString appName = QStringLiteral("TOVRAN Weather Station Monitoring System");
    QString shortName = QStringLiteral("TOVRAN AWS");
    std::optional<QString> subtitle = QStringLiteral("Admin Control Panel");
    std::optional<StoredLogo> logo;
    QString updatedAt = QStringLiteral("2025-01-15T00:00:00.000000Z");
    int logoVersion = 0;
};

// HTTP header names ignore case, hence the comparison. The first match wins, and a missing header
// gives an empty value, which formBoundary treats as not multipart.
QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name) {
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

// The boundary of a multipart/form-data content type, or an empty text for any other type.
QByteArray formBoundary(const QByteArray &contentType) {
    const QList<QByteArray> pieces = contentType.split(';');
    if (pieces.isEmpty() || pieces.first().trimmed().toLower() != "multipart/form-data") return {};
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i).trimmed();
        if (!piece.toLower().startsWith("boundary=")) continue;
        // Cut from the original piece and not the lowered copy, because a boundary is
        // case-sensitive. The 9 is the length of "boundary=".
        QByteArray boundary = piece.mid(9).trimmed();
        // Turns "abc" in quotes into plain abc. The size test matters for a lone quote, which both
        // starts and ends with one.
        if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        return boundary;
    }
    return {};
}

// A parameter of a Content-Disposition header: name="logo"; filename="a.png".
std::optional<QString> dispositionParameter(const QByteArray &disposition, const QByteArray &parameter) {
    // Lowering bytes keeps their number, so a position found here is valid in the original, from
    // which the value is cut with its case intact.
    const QByteArray lowered = disposition.toLower();
    qsizetype at = 0;
    while ((at = lowered.indexOf(parameter + "=", at)) >= 0) {
        // Only a whole parameter name counts ("name" must not match inside "filename").
        const bool wholeName = at == 0 || lowered.at(at - 1) == ';' || lowered.at(at - 1) == ' ';
        // Moves on before the name is judged, so a rejected hit is not found again. Looking for
        // "name" in filename="a.png"; name="logo" first hits inside "filename", where an "e" comes
        // before it, and then goes on to the real one.
        at += parameter.size() + 1;
        if (!wholeName) continue;
        if (at < disposition.size() && disposition.at(at) == '"') {
            const qsizetype end = disposition.indexOf('"', at + 1);
            // A quote that is never closed makes the parameter count as absent.
            if (end < 0) return std::nullopt;
            return QString::fromUtf8(disposition.mid(at + 1, end - at - 1));
        }
        // An unquoted value runs to the next semicolon or to the end of the header.
        qsizetype end = disposition.indexOf(';', at);
        if (end < 0) end = disposition.size();
        return QString::fromUtf8(disposition.mid(at, end - at).trimmed());
    }
    return std::nullopt;
}

// The media type of an image by its first bytes; empty for anything but PNG, JPEG and WebP.
QByteArray imageMimeType(const QByteArray &bytes) {
    if (bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return "image/png";
    if (bytes.startsWith(QByteArray("\xff\xd8\xff", 3))) return "image/jpeg";
    // A WebP file is a RIFF container: bytes 0 to 3 say RIFF, 4 to 7 hold a length that is not
    // looked at, and 8 to 11 say WEBP. Testing for RIFF alone would let in other formats such as
    // WAV.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return "image/webp";
    return {};
}

// Expects a type that imageMimeType has accepted, so whatever is neither PNG nor JPEG can only be
// WebP.
QString extensionFor(const QByteArray &mimeType) {
    if (mimeType == "image/png") return QStringLiteral("png");
    if (mimeType == "image/jpeg") return QStringLiteral("jpg");
    return QStringLiteral("webp");
}

// Decodes the whole picture and not just its header, so data with a proper signature but an
// unreadable image gives no size. Qt reads WebP through an image format plugin; where that is not
// installed, a WebP logo is refused as not being an image.
std::optional<QSize> decodedSize(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image.size();
}

// Keeps only the part of the request's URL before the path, so the logo's link points to the same
// host and port the client called.
QString origin(const QHttpServerRequest &request) {
    QUrl url = request.url();
    url.setPath(QString());
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString(QUrl::StripTrailingSlash);
}

// Every key is present in each reply; without a logo its four details are null, so clients need
// not test whether a key exists.
Json brandingJson(const BrandingStore &store, const QString &baseUrl) {
    Json data = Json::object();
    data["app_name"] = toStd(store.appName);
    data["short_name"] = toStd(store.shortName);
    data["subtitle"] = store.subtitle ? Json(toStd(*store.subtitle)) : Json(nullptr);
    if (store.logo) {
        data["logo_url"] = toStd(baseUrl + kStoragePrefix + store.logo->fileName);
        data["logo_original_name"] = toStd(store.logo->originalName);
        data["logo_mime_type"] = store.logo->mimeType.toStdString();
        data["logo_size_bytes"] = store.logo->bytes.size();
    } else {
        data["logo_url"] = nullptr;
        data["logo_original_name"] = nullptr;
        data["logo_mime_type"] = nullptr;
        data["logo_size_bytes"] = nullptr;
    }
    data["has_custom_logo"] = store.logo.has_value();
    data["updated_at"] = toStd(store.updatedAt);
    return data;
}

// "remove_logo" as a JSON flag or as the text of a form field.
std::optional<bool> readFlag(const Json &value) {
    if (value.is_boolean()) return value.get<bool>();
    // Only the whole numbers 0 and 1 count. A 2 falls through to the empty result, which the
    // caller reports as a failure and not as false.
    if (value.is_number_integer() && (value.get<int>() == 0 || value.get<int>() == 1)) return value.get<int>() == 1;
    if (value.is_string()) {
        const QString text = fromStd(value.get<std::string>()).trimmed().toLower();
        if (text == QLatin1String("1") || text == QLatin1String("true")) return true;
        // A blank form field means false.
        if (text == QLatin1String("0") || text == QLatin1String("false") || text.isEmpty()) return false;
    }
    return std::nullopt;
}

// Checks the caller's token and role before reading the body, then validates everything, then
// writes.
QHttpServerResponse updateBranding(BrandingStore &store, BackendState &state, const QHttpServerRequest &request) {
    const auto caller = authenticate(request, state);
    if (!caller) return unauthorizedReply();
    if (caller->account->role != QLatin1String(kAdminRole))
        return messageReply(QStringLiteral("This action is unauthorized."), Status::Forbidden);

    Json fields = Json::object();
    std::optional<FormPart> logoPart;
    const QByteArray boundary = formBoundary(headerValue(request, "content-type"));
    // Without a boundary the body is read as JSON, which can change the texts and remove the logo
    // but cannot upload one, since a file arrives only as a form part.
    if (!boundary.isEmpty()) {
        const auto parts = parseMultipartForm(request.body(), boundary);
        if (!parts) return messageReply(QStringLiteral("The multipart form is malformed."), Status::BadRequest);
        for (const FormPart &part : *parts) {
            // A part with a file name is a file, even if that name is empty, and never becomes a
            // text field. Only the one called "logo" is kept, the last if there are several.
            if (part.fileName) {
                if (part.name == QLatin1String("logo")) logoPart = part;
                continue;
            }
            // A field name that is repeated keeps its last value.
            fields[toStd(part.name)] = part.body.toStdString();
        }
    } else {
        const auto body = requestBody(request);
        if (!body) return invalidBodyReply();
        fields = *body;
    }

    RequestValidator validator(fields);
    const auto appName = validator.requiredText("app_name", kAppNameMaxLength);
    const auto shortName = validator.requiredText("short_name", kShortNameMaxLength);
    const auto subtitle = validator.nullableText("subtitle", kSubtitleMaxLength);
    bool removeLogo = false;
    if (validator.has("remove_logo")) {
        const auto flag = readFlag(fields.at("remove_logo"));
        if (!flag) validator.fail("remove_logo", QStringLiteral("The remove logo field must be true or false."));
        // An unreadable flag counts as false just so the checks can go on; the failure added above
        // already refuses the request.
        removeLogo = flag.value_or(false);
    }
    QByteArray mimeType;
    if (logoPart) {
        // Refusing both at once means the write below never has to choose between a new logo and
        // none.
        if (removeLogo)
            validator.fail("remove_logo", QStringLiteral("The remove logo field is prohibited when logo is present."));
        const QByteArray &bytes = logoPart->body;
        mimeType = imageMimeType(bytes);
        // The order decides which message is given, as only the first that applies is added. Empty
        // data has no recognised type either, so it must be tested before the type. Decoding comes
        // last, so it runs only on data within the size limit and of a known type.
        if (bytes.isEmpty()) {
            validator.fail("logo", QStringLiteral("The logo failed to upload."));
        } else if (bytes.size() > kLogoMaxBytes) {
            validator.fail("logo", QStringLiteral("The logo field must not be greater than 2048 kilobytes."));
        } else if (mimeType.isEmpty()) {
            validator.fail("logo", QStringLiteral("The logo field must be a file of type: png, jpg, jpeg, webp."));
        } else if (const auto size = decodedSize(bytes); !size) {
            validator.fail("logo", QStringLiteral("The logo field must be an image."));
        } else if (size->width() < kLogoMinSide || size->height() < kLogoMinSide ||
                   size->width() > kLogoMaxSide || size->height() > kLogoMaxSide) {
            validator.fail("logo", QStringLiteral("The logo field has invalid image dimensions."));
        }
    }
    if (!validator.passes()) return validator.failureReply();

    // From here on the request is accepted. The three texts are replaced together, and a missing
    // subtitle clears the stored one.
    store.appName = *appName;
    store.shortName = *shortName;
    store.subtitle = subtitle;
    if (logoPart) {
        // A new number gives the logo a new link, so a browser's cached copy of the old one is not
        // shown in its place.
        ++store.logoVersion;
        QString original = logoPart->fileName->trimmed();
        // A blank file name is replaced by one made from the detected type, such as "logo.png".
        if (original.isEmpty()) original = QStringLiteral("logo.") + extensionFor(mimeType);
        store.logo = StoredLogo{QStringLiteral("logo-%1.%2").arg(store.logoVersion).arg(extensionFor(mimeType)),
                                original.left(255), mimeType, logoPart->body};
    } else if (removeLogo) {
        store.logo.reset();
    }
    // The clock gives milliseconds and the literal 000 fills them up to six digits: .123 becomes
    // .123000Z, the same form as the store's initial value.
    store.updatedAt = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z"));
    return jsonReply(Json{{"message", "Application branding updated successfully."},
                          {"data", Json{{"branding", brandingJson(store, origin(request))}}}});
}

} // namespace

// Splits a form body into its parts, or returns nothing as soon as one is malformed, so callers
// never see half a form. At the top of each round "at" stands on the first dash of a delimiter.
std::optional<QList<FormPart>> parseMultipartForm(const QByteArray &body, const QByteArray &boundary) {
    if (boundary.isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // Text before the first delimiter is skipped.
    qsizetype at = body.indexOf(delimiter);
    if (at < 0) return std::nullopt;
    QList<FormPart> parts;
    while (true) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--") return parts;  // the closing delimiter
        // After a delimiter only a line break may follow. This also refuses a longer line that
        // merely begins with the boundary.
        if (body.mid(at, 2) != "\r\n") return std::nullopt;
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0) return std::nullopt;
        FormPart part;
        bool named = false;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
        // off.
        for (const QByteArray &line : body.mid(at, headersEnd - at).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = header.left(colon).trimmed().toLower();
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                const auto fieldName = dispositionParameter(value, "name");
                if (fieldName) {
                    part.name = *fieldName;
                    named = true;
                }
                // Stays empty when the header has no file name, and that is how updateBranding
                // tells a text field from a file.
                part.fileName = dispositionParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype contentStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, not to the content, so a
        // file's bytes come out without two extra ones at the end.
        const qsizetype next = body.indexOf("\r\n" + delimiter, contentStart);
        // A part that is never closed or has no field name refuses the whole form.
        if (next < 0 || !named) return std::nullopt;
        part.body = body.mid(contentStart, next - contentStart);
        parts << part;
        // Steps over the line break to the dashes. With boundary abc the delimiter is 5 bytes: a
        // match at 100 gives 102 here and 107 after the next round's first step.
        at = next + 2;
    }
}

void registerBrandingRoutes(QHttpServer &server, BackendState &state) {
    using Method = QHttpServerRequest::Method;
    // Each handler holds its own shared pointer, so the store lives on after this function
    // returns. The state is held by reference and must outlive the routes.
    auto store = std::make_shared<BrandingStore>();
    server.route("/api/public/application-branding", Method::Get, [store](const QHttpServerRequest &request) {
        return dataReply(brandingJson(*store, origin(request)));
    });
    server.route("/api/admin/application-branding", Method::Post,
                 [store, &state](const QHttpServerRequest &request) { return updateBranding(*store, state, request); });
    server.route(kStoragePrefix + QStringLiteral("<arg>"), Method::Get, [store](const QString &fileName) {
        // The name is only compared with the current logo's, and no file is opened. After a
        // replacement or removal the old link therefore gets a not-found reply.
        if (!store->logo || store->logo->fileName != fileName) return notFoundReply();
        return QHttpServerResponse(store->logo->mimeType, store->logo->bytes);
    });
}

} // namespace devbackend
