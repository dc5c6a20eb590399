#pragma once

#include "shared/platform/file_open_dialog.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace tovran {

// A logo file that passed every check and waits to be uploaded.
struct ApplicationBrandingLogoSelection {
    QByteArray bytes;
    QString name;
    int width = 0;
    int height = 0;
};

// Everything a chosen logo must pass before it may be sent: the name and
// extension, the size (looked at before the file is read, so a huge file is
// never loaded), the signature bytes matching the extension, a decodable first
// frame and its pixel size.
class ApplicationBrandingLogoCheck {
public:
    static constexpr qint64 maxBytes = 2097152;
    static constexpr int minSide = 32;
    static constexpr int maxSide = 2048;

    struct Outcome {
        std::optional<ApplicationBrandingLogoSelection> selection;
        QString errorMessage;
    };

    // The one filter group of the file-open dialog.
    static const FileTypeGroup &fileTypeGroup();

    // "500 B", "1.5 KB", "2.00 MB".
    static QString formatFileSize(qint64 bytes);
    // The lower-cased text after the last dot of the trimmed name; "" without one.
    static QString fileExtension(const QString &name);
    static bool isSupportedExtension(const QString &extension);
    static bool hasSupportedImageSignature(const QByteArray &bytes, const QString &extension);
    // The pixel size the image's header states, read without decoding; none when
    // the format does not tell it up front.
    static std::optional<QSize> declaredSize(const QByteArray &bytes);
    // The first frame's pixel size; absent (with the decoder's reason) when it does not decode.
    static std::optional<QSize> decodeFirstFrame(const QByteArray &bytes, QString *error = nullptr);

    static Outcome check(ChosenFile &file);
};

} // namespace tovran
