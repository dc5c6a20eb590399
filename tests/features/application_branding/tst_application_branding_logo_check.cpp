/*
 * Pins down when a chosen logo file is accepted or refused, and with which sentence. The
 * table-driven test writes real bytes to a temporary folder, opens them through LocalChosenFile
 * and compares the outcome with its row. The later tests use FakeChosenFile, which can report a
 * size of its own and records reads, to show what is decided before loading. Together they fix the
 * order: name, extension and reported size before reading, then signature, dimensions and
 * decoding.
 */
#include "features/application_branding/models/application_branding_logo_check.h"
#include "support/fake_file_open_dialog.h"
#include "support/logo_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::encodedImage;
using tovran::test::FakeChosenFile;
using tovran::test::paddedTo;
using tovran::test::pngClaimingSize;
using tovran::test::writeFixture;

namespace {
const QString tooSmall = QStringLiteral("The logo must be at least 32×32 pixels.");
const QString tooLarge = QStringLiteral("The logo may not exceed 2048×2048 pixels.");
const QString overLimit = QStringLiteral("The selected logo exceeds the 2 MB limit.");
const QString wrongType = QStringLiteral("Choose a PNG, JPEG, or WebP image.");
const QString badSignature = QStringLiteral(
    "The selected file is not a valid PNG, JPEG, or WebP image. It may have been renamed or exported in another format.");
// Differs from badSignature: the leading bytes match the extension, but the picture data behind
// them cannot be decoded.
const QString undecodable =
    QStringLiteral("The application could not decode this image. Please re-export it as PNG, JPEG, or WebP.");
} // namespace

class TstApplicationBrandingLogoCheck : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // Each row is a real file written at test time and read through the local file.
    void check_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::addColumn<QSize>("pixels");

        const QByteArray png32 = encodedImage("PNG", {32, 32});
        // Both limits are inclusive: one side is exactly 32 and the other exactly 2048.
        QTest::newRow("png 32x2048 passes") << "logo.png" << encodedImage("PNG", {32, 2048}) << "" << QSize(32, 2048);
        QTest::newRow("png 2048x2048 passes") << "big.png" << encodedImage("PNG", {2048, 2048}) << ""
                                              << QSize(2048, 2048);
        QTest::newRow("png 31 wide") << "narrow.png" << encodedImage("PNG", {31, 100}) << tooSmall << QSize();
        QTest::newRow("png 31 high") << "flat.png" << encodedImage("PNG", {100, 31}) << tooSmall << QSize();
        QTest::newRow("png 2049 wide") << "wide.png" << encodedImage("PNG", {2049, 100}) << tooLarge << QSize();
        // Judged by the header before anything is decoded, so a huge picture is named as such.
        QTest::newRow("header claims 8000x8000") << "vast.png" << pngClaimingSize({8000, 8000}) << tooLarge << QSize();
        // Breaks both limits, with 20 below the minimum and 4000 above the maximum. The minimum
        // wins, so it has to be judged first.
        QTest::newRow("header claims 20x4000") << "thin.png" << pngClaimingSize({20, 4000}) << tooSmall << QSize();
        QTest::newRow("jpeg passes") << "photo.jpeg" << encodedImage("JPEG", {64, 48}) << "" << QSize(64, 48);
        QTest::newRow("webp passes") << "mark.webp" << encodedImage("WEBP", {40, 40}) << "" << QSize(40, 40);
        QTest::newRow("capital extension passes") << "LOGO.PNG" << png32 << "" << QSize(32, 32);
        // The bytes are a valid PNG, but the signature must match the format that the extension
        // names.
        QTest::newRow("png named jpg") << "logo.jpg" << png32 << badSignature << QSize();
        QTest::newRow("jpeg named png") << "logo.png" << encodedImage("JPEG", {64, 64}) << badSignature << QSize();
        // A WebP signature takes 12 bytes (RIFF, a four-byte size, WEBP), so 11 end one short. The
        // explicit length is needed because the literal contains zero bytes and would otherwise
        // stop after RIFF.
        QTest::newRow("webp of 11 bytes") << "tiny.webp" << QByteArray("RIFF\0\0\0\0WEB", 11) << badSignature
                                          << QSize();
        // Forty bytes keep the 8-byte PNG signature and the 25-byte header chunk, 33 together, so
        // type and dimensions pass and the decoder is what fails.
        QTest::newRow("truncated png") << "cut.png" << png32.left(40) << undecodable << QSize();
        QTest::newRow("no extension") << "logo" << png32 << wrongType << QSize();
        QTest::newRow("ends in a dot") << "logo." << png32 << wrongType << QSize();
        // PNG bytes under a foreign extension get wrongType rather than badSignature, because the
        // extension is judged first.
        QTest::newRow("gif") << "logo.gif" << png32 << wrongType << QSize();
        QTest::newRow("empty file") << "empty.png" << QByteArray() << "The selected logo file is empty." << QSize();
        // 2097152 is 2 × 1024 × 1024 and still accepted; the next row is a single byte longer and
        // refused.
        QTest::newRow("exactly 2 MiB") << "limit.png" << paddedTo(png32, 2097152) << "" << QSize(32, 32);
        QTest::newRow("one byte over 2 MiB") << "over.png" << paddedTo(png32, 2097153) << overLimit << QSize();
    }
    void check() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(QSize, pixels);
        // One folder per row keeps each file's own name.
        const QString folder = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        // Rows share file names such as logo.png, so they must not share a folder. The row "png 31
        // wide" gets png_31_wide.
        QVERIFY(QDir().mkpath(dir_.filePath(folder)));
        const QString path = writeFixture(dir_, folder + QLatin1Char('/') + fileName, bytes);
        LocalChosenFile file(path);

        const auto outcome = ApplicationBrandingLogoCheck::check(file);
        QCOMPARE(outcome.errorMessage, message);
        // Error and selection exclude each other: a selection exists exactly when the message is
        // empty.
        QCOMPARE(outcome.selection.has_value(), message.isEmpty());
        // Refused rows carry an invalid QSize() as a filler, which is not compared.
        if (outcome.selection) {
            QCOMPARE(outcome.selection->name, fileName);
            QCOMPARE(outcome.selection->bytes, bytes);
            QCOMPARE(QSize(outcome.selection->width, outcome.selection->height), pixels);
        }
    }

    // The extension is judged before a single byte is read.
    void wrongExtension_readsNothing() {
        FakeChosenFile file(QStringLiteral("report.pdf"), QByteArray("%PDF"));
        QCOMPARE(ApplicationBrandingLogoCheck::check(file).errorMessage, wrongType);
        QCOMPARE(file.reads, 0);
    }

    // A huge file is refused by the size the file system reports, without loading it.
    void oversizeFile_isRefusedBeforeReading() {
        FakeChosenFile file(QStringLiteral("huge.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
        // 6 GiB does not fit in 32 bits, so the first factor is a qint64 and the whole product is
        // computed in 64 bits.
        file.reportedSize = qint64(6) * 1024 * 1024 * 1024;
        QCOMPARE(ApplicationBrandingLogoCheck::check(file).errorMessage, overLimit);
        QCOMPARE(file.reads, 0);
    }

    // Without a reported size (or when the file grew since), no more than one byte past the limit is read.
    void unknownSize_readsAtMostOneBytePastTheLimit() {
        FakeChosenFile file(QStringLiteral("stream.png"), paddedTo(encodedImage("PNG", {32, 32}), 3 * 1024 * 1024));
        file.reportedSize.reset();
        QCOMPARE(ApplicationBrandingLogoCheck::check(file).errorMessage, overLimit);
        // One byte past the limit is enough to tell a file of exactly the limit from a longer one,
        // although 3 MiB are on offer here.
        QCOMPARE(file.lastReadLimit, ApplicationBrandingLogoCheck::maxBytes + 1);
    }

    void unreadableOrNamelessFile_isReported() {
        FakeChosenFile unreadable(QStringLiteral("locked.png"), encodedImage("PNG", {32, 32}));
        unreadable.failRead = true;
        QCOMPARE(ApplicationBrandingLogoCheck::check(unreadable).errorMessage,
                 QStringLiteral("The selected file could not be read. Try copying it to a local folder and selecting "
                                "it again."));
        // A name made of spaces counts as missing, and that is reported ahead of its lacking
        // extension.
        FakeChosenFile nameless(QStringLiteral("   "), encodedImage("PNG", {32, 32}));
        QCOMPARE(ApplicationBrandingLogoCheck::check(nameless).errorMessage,
                 QStringLiteral("The selected logo does not have a valid filename."));
    }

    void formatFileSize_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(500) << "500 B";
        QTest::newRow("last byte count") << qint64(1023) << "1023 B";
        QTest::newRow("first kilobyte") << qint64(1024) << "1.0 KB";
        QTest::newRow("kilobytes") << qint64(1536) << "1.5 KB";
        // Megabytes get two decimals and kilobytes one: 2097152 / 1048576 gives 2.00, while 1536 /
        // 1024 gives 1.5.
        QTest::newRow("megabytes") << qint64(2097152) << "2.00 MB";
    }
    void formatFileSize() {
        QFETCH(qint64, bytes);
        QTEST(ApplicationBrandingLogoCheck::formatFileSize(bytes), "text");
    }
};

// Runs on a QCoreApplication, so the check has to work without a GUI application.
QTEST_GUILESS_MAIN(TstApplicationBrandingLogoCheck)
#include "tst_application_branding_logo_check.moc"
