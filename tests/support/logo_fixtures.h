#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QTemporaryDir;

namespace tovran::test {

// A plain image of the given size encoded as "PNG", "JPEG" or "WEBP".
QByteArray encodedImage(const char *format, QSize size);
// A small PNG whose header claims `claimed` pixels (its pixel data stays that of a
// tiny image, so decoding it fails), the way a hostile or damaged file looks.
QByteArray pngClaimingSize(QSize claimed);
// `bytes` padded with zero bytes (after the image's end, where decoders stop) to `total` bytes.
QByteArray paddedTo(QByteArray bytes, qsizetype total);
// Writes a fixture file into `dir` and returns its path.
QString writeFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

} // namespace tovran::test
