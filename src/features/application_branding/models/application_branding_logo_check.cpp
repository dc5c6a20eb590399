/*
 * Decides whether a chosen file may become the logo, and returns either the accepted bytes with
 * name and dimensions or a sentence saying why not. The checks go from cheap to costly: name,
 * extension, reported size, a bounded read, leading bytes, dimensions in the header and at last a
 * real decode. The first failure ends the run. check() is the way in and turns exceptions into a
 * refusal as well.
 */
#include "features/application_branding/models/application_branding_logo_check.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>

#include <exception>

namespace tovran {

namespace {

// A refusal is an outcome without a selection; an accepted file has a selection and an empty
// message.
ApplicationBrandingLogoCheck::Outcome failed(const QString &message) { return {std::nullopt, message}; }

bool startsWith(const QByteArray &bytes, qsizetype offset, const QByteArray &expected) {
    // Input shorter than the offset plus the pattern counts as no match.
    return bytes.size() >= offset + expected.size() && bytes.mid(offset, expected.size()) == expected;
}

// Gives the refusal text, or nothing if both sides fit. Sides equal to a limit pass, and one side
// out of range is enough to refuse. The lower limit is tested first, so a 10×5000 picture is
// called too small.
std::optional<QString> sideRefusal(QSize pixels) {
    using Check = ApplicationBrandingLogoCheck;
    if (pixels.width() < Check::minSide || pixels.height() < Check::minSide)
        return QStringLiteral("The logo must be at least 32×32 pixels.");
    if (pixels.width() > Check::maxSide || pixels.height() > Check::maxSide)
        return QStringLiteral("The logo may not exceed 2048×2048 pixels.");
    return std::nullopt;
}

ApplicationBrandingLogoCheck::Outcome runChecks(ChosenFile &file) {
    using Check = ApplicationBrandingLogoCheck;
    const QString name = file.name().trimmed();
    if (name.isEmpty()) return failed(QStringLiteral("The selected logo does not have a valid filename."));
    const QString extension = Check::fileExtension(name);
    if (!Check::isSupportedExtension(extension)) return failed(QStringLiteral("Choose a PNG, JPEG, or WebP image."));

    const QString tooLarge = QStringLiteral("The selected logo exceeds the 2 MB limit.");
    const auto reportedSize = file.size();
    // The size may be absent, and then the bounded read below decides alone. When it is known, a
    // file over the limit is refused without being read.
    if (reportedSize && *reportedSize > Check::maxBytes) return failed(tooLarge);

    QByteArray bytes;
    try {
        // One byte more than allowed tells a file that grew since it was measured.
        bytes = file.read(Check::maxBytes + 1);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Application branding logo read failed for \"%1\": %2\n")
                                  .arg(name, QString::fromUtf8(error.what()));
        return failed(QStringLiteral("The selected file could not be read. Try copying it to a local folder and "
                                     "selecting it again."));
    }
    if (bytes.isEmpty()) return failed(QStringLiteral("The selected logo file is empty."));
    if (bytes.size() > Check::maxBytes) return failed(tooLarge);
    // The leading bytes must fit this very extension, not just some supported format: a JPEG
    // renamed to .png is refused here.
    if (!Check::hasSupportedImageSignature(bytes, extension)) {
        return failed(QStringLiteral("The selected file is not a valid PNG, JPEG, or WebP image. It may have been "
                                     "renamed or exported in another format."));
    }
    // The header's size is judged before decoding: a small file can describe a
    // picture of hundreds of megabytes, and it would only be refused afterwards.
    if (const auto declared = Check::declaredSize(bytes)) {
        // A header that yields no size is no reason to refuse; the decode below then settles it.
        if (const auto refusal = sideRefusal(*declared)) return failed(*refusal);
    }
    QString decodeError;
    const auto frame = Check::decodeFirstFrame(bytes, &decodeError);
    if (!frame) {
        qDebug().noquote() << QStringLiteral("Application branding image decoding failed for \"%1\": %2\n")
                                  .arg(name, decodeError);
        return failed(QStringLiteral("The application could not decode this image. Please re-export it as PNG, "
                                     "JPEG, or WebP."));
    }
    // The decoded size is judged again because the header may have given none or a different one.
    // These are the figures stored in the selection, next to the file's bytes as they were read.
    if (const auto refusal = sideRefusal(*frame)) return failed(*refusal);
    return {ApplicationBrandingLogoSelection{bytes, name, frame->width(), frame->height()}, QString()};
}

} // namespace

const FileTypeGroup &ApplicationBrandingLogoCheck::fileTypeGroup() {
    // Built once, on first use. isSupportedExtension() reads the same list, so an extension added
    // here also needs a branch in hasSupportedImageSignature(), which otherwise refuses it.
    static const FileTypeGroup group{QStringLiteral("Application logo"),
                                     {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("webp")}};
    return group;
}

QString ApplicationBrandingLogoCheck::formatFileSize(qint64 bytes) {
    if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
    const double kilobytes = bytes / 1024.0;
    if (kilobytes < 1024) return QStringLiteral("%1 KB").arg(kilobytes, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(kilobytes / 1024.0, 0, 'f', 2);
}

QString ApplicationBrandingLogoCheck::fileExtension(const QString &name) {
    const QString lowered = name.trimmed().toLower();
    const qsizetype dot = lowered.lastIndexOf(QLatin1Char('.'));
    // "Logo.final.PNG" gives "png", while "logo" and "logo." give an empty string, which the
    // supported list doesn't contain.
    if (dot < 0 || dot == lowered.size() - 1) return QString();
    return lowered.mid(dot + 1);
}

bool ApplicationBrandingLogoCheck::isSupportedExtension(const QString &extension) {
    return fileTypeGroup().extensions.contains(extension);
}

bool ApplicationBrandingLogoCheck::hasSupportedImageSignature(const QByteArray &bytes, const QString &extension) {
    if (extension == QLatin1String("png")) return startsWith(bytes, 0, QByteArray("\x89PNG\r\n\x1a\n", 8));
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return startsWith(bytes, 0, QByteArray("\xff\xd8\xff", 3));
    // A WebP file is a RIFF container whose bytes 4 to 7 hold a length that differs per file, so
    // they are skipped and the second mark is sought at offset 8.
    if (extension == QLatin1String("webp"))
        return bytes.size() >= 12 && startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WEBP");
    return false;
}

std::optional<QSize> ApplicationBrandingLogoCheck::declaredSize(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Asks for the dimensions without decoding the picture; an invalid size means the reader could
    // not tell.
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    return size;
}

// The decode serves to prove that the bytes form a picture, so only the dimensions are returned
// and the pixels are dropped. The error pointer may be null and is written only on failure.
std::optional<QSize> ApplicationBrandingLogoCheck::decodeFirstFrame(const QByteArray &bytes, QString *error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QImage frame = reader.read();
    if (frame.isNull()) {
        if (error) *error = reader.errorString();
        return std::nullopt;
    }
    return frame.size();
}

// Standard exceptions from reading the file are answered inside runChecks(). Others end here: the
// detail goes to the debug log, and the user gets a general sentence.
ApplicationBrandingLogoCheck::Outcome ApplicationBrandingLogoCheck::check(ChosenFile &file) {
    try {
        return runChecks(file);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Unexpected application branding logo error: %1\n")
                                  .arg(QString::fromUtf8(error.what()));
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Unexpected application branding logo error: unknown failure\n");
    }
    return failed(QStringLiteral("An unexpected error occurred while processing the logo."));
}

} // namespace tovran
