#include "support/logo_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace tovran::test {

QByteArray encodedImage(const char *format, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0x1d, 0x4e, 0xd8));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray paddedTo(QByteArray bytes, qsizetype total) {
    if (bytes.size() < total) bytes.append(QByteArray(total - bytes.size(), '\0'));
    return bytes;
}

QString writeFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

} // namespace tovran::test
