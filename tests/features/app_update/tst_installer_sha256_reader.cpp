/*
 * Checks two ways to the SHA-256 of an installer: FileSha256Reader hashes the file itself, and
 * certUtilSha256FromOutput picks the digest out of the text printed by certutil. The latter takes
 * just an exit code and a text, so its table covers good and bad output without starting the tool.
 * Both report failure by throwing.
 */
#include "features/app_update/services/installer_sha256_reader.h"
#include "features/app_update/services/windows_update_install_exception.h"

#include "support/test_helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::runTask;

namespace {
// The SHA-256 of the three bytes "abc", which the first test writes to its file.
const QString digest = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
const QString invalidSentence = QStringLiteral("Windows returned an invalid installer SHA-256 checksum.");
const QString toolFailedSentence = QStringLiteral("Windows could not calculate the installer SHA-256 checksum.");
} // namespace

class TstInstallerSha256Reader : public QObject {
    Q_OBJECT

private slots:
    void fileReader_hashesTheWholeFile() {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("setup.exe")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
        // Closing writes out what QFile still buffers; without it the reader could find an empty
        // file.
        file.close();
        FileSha256Reader reader;
        QCOMPARE(runTask(reader.readSha256(file.fileName())), digest);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(reader.readSha256(folder.filePath(QStringLiteral("missing.exe")))));
    }

    void certUtilOutput_givesTheDigestLine_data() {
        QTest::addColumn<int>("exitCode");  // -1: the tool did not run to its end
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected");  // the digest, or the refusal's sentence
        const QString header = QStringLiteral("SHA256 hash of C:\\Temp\\tovran_aws_update_a1\\setup.exe:");
        const QString footer = QStringLiteral("CertUtil: -hashfile command completed successfully.");
        QTest::newRow("windows line ends") << 0 << header + "\r\n" + digest + "\r\n" + footer + "\r\n" << digest;
        // Blanks around the digest are trimmed but its case is kept, so a caller comparing digests
        // has to allow for both cases.
        QTest::newRow("unix line ends, blanks, upper case")
            << 0 << "\n\n" + header + "\n   " + digest.toUpper() + "  \n" + footer << digest.toUpper();
        // The 64 zeros also have the form of a digest, so only the order of the lines decides.
        QTest::newRow("first digest line wins")
            << 0 << header + "\n" + digest + "\n" + QString(64, QLatin1Char('0')) << digest;
        // All 64 digits are there, but pairs split by blanks are not joined.
        QTest::newRow("byte pairs separated by blanks")
            << 0 << header + "\r\nba 78 16 bf 8f 01 cf ea 41 41 40 de 5d ae 22 23 b0 03 61 a3 96 17 7a 9c b4 10 ff 61 f2 00 15 ad\r\n" + footer
            << invalidSentence;
        QTest::newRow("digest with trailing text") << 0 << digest + " setup.exe" << invalidSentence;
        QTest::newRow("no output") << 0 << QString() << invalidSentence;
        // The text holds a valid digest and is still refused: the exit code is judged before the
        // output.
        QTest::newRow("tool failed") << 1 << digest << toolFailedSentence;
        QTest::newRow("tool did not finish") << -1 << digest << toolFailedSentence;
    }
    void certUtilOutput_givesTheDigestLine() {
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, expected);
        // The column is a plain int, so -1 stands in for the missing exit code.
        const std::optional<int> code = exitCode < 0 ? std::nullopt : std::optional<int>(exitCode);
        QString result;
        try {
            result = certUtilSha256FromOutput(code, output);
        } catch (const WindowsUpdateInstallException &error) {
            // Digest and refusal end up in the same variable, so one column can hold either
            // expected result.
            result = error.message();
        }
        QCOMPARE(result, expected);
    }
};

QTEST_GUILESS_MAIN(TstInstallerSha256Reader)
#include "tst_installer_sha256_reader.moc"
