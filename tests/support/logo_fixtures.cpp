/*
 * Builds image files in memory for logo tests, sound ones as well as ones with a false size or
 * extra length, and can write them to disk. The false PNG starts as a real one whose header is
 * patched and given a new checksum.
 */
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

namespace {
quint32 crc32Of(const QByteArray &bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // The bracket is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
void putBigEndian(QByteArray &bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (24 - 8 * i)) & 0xff);
}
} // namespace

QByteArray pngClaimingSize(QSize claimed) {
    QByteArray bytes = encodedImage("PNG", {32, 32});
    // Signature (8), then the IHDR chunk: length (4), type (4), width, height, ... and its CRC.
    putBigEndian(bytes, 16, quint32(claimed.width()));
    putBigEndian(bytes, 20, quint32(claimed.height()));
    // The CRC covers the type and 13 data bytes, offsets 12 to 28. Left stale, it would expose the
    // patch before the size mattered.
    putBigEndian(bytes, 29, crc32Of(bytes.mid(12, 17)));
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
