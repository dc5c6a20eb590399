/*
 * Tests how ReportFileSaver cleans a file name, picks a folder and writes a report there. The name
 * tables come first and call sanitizeFilename directly; the later tests run saveFile to its end
 * through runTask and then look at the disk. The target folder follows from USERPROFILE, HOME and
 * TMPDIR, so init points these at fresh folders before each test, and a test that needs Downloads
 * has to create it. The original values of the variables are kept for the whole run and put back
 * at the end.
 */
#include "core/utils/report_file_saver.h"
#include "support/test_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace tovran;
using tovran::test::runTask;

namespace {

// A file that can't be opened reads as empty, so a missing file fails the comparisons below only
// because they expect content.
QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

} // namespace

// Every test runs with a fresh HOME and TMPDIR inside one temporary folder, so
// nothing reaches the user's own folders.
class TestReportFileSaver : public QObject {
    Q_OBJECT

private:
    // Parent of the two folders below, which are made anew for each test.
    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> temp_;
    QByteArray savedHome_;
    QByteArray savedTmp_;
    QByteArray savedProfile_;
    // Tells a USERPROFILE that was unset from one set to an empty value, which qgetenv alone does
    // not.
    bool hadProfile_ = false;

    // Only builds the path; the folder does not exist until a test calls mkpath on it.
    QString downloads() const { return QDir(home_->path()).filePath(QStringLiteral("Downloads")); }
    static QString native(const QString &path) { return QDir::toNativeSeparators(path); }

private slots:
    void initTestCase() {
        savedHome_ = qgetenv("HOME");
        savedTmp_ = qgetenv("TMPDIR");
        hadProfile_ = qEnvironmentVariableIsSet("USERPROFILE");
        savedProfile_ = qgetenv("USERPROFILE");
        root_ = std::make_unique<QTemporaryDir>();
        QVERIFY(root_->isValid());
    }

    void init() {
        // Assigning a new QTemporaryDir destroys the one before it and removes its folder, so
        // files of an earlier test can't take a name in this one.
        home_ = std::make_unique<QTemporaryDir>(root_->filePath(QStringLiteral("home-XXXXXX")));
        temp_ = std::make_unique<QTemporaryDir>(root_->filePath(QStringLiteral("temp-XXXXXX")));
        QVERIFY(home_->isValid() && temp_->isValid());
        qputenv("HOME", home_->path().toUtf8());
        qputenv("TMPDIR", temp_->path().toUtf8());
        // USERPROFILE wins over HOME, so if it stayed set, the files would go to the real profile
        // instead of the temporary home.
        qunsetenv("USERPROFILE");
    }

    void cleanupTestCase() {
        qputenv("HOME", savedHome_);
        qputenv("TMPDIR", savedTmp_);
        if (hadProfile_) qputenv("USERPROFILE", savedProfile_);
        // The inner folders go before the root that contains them.
        home_.reset();
        temp_.reset();
        root_.reset();
    }

    void sanitizeFilename_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("plain") << "rainfall-2026.pdf" << "rainfall-2026.pdf";
        // Each forbidden character and each run of white space gives its own underscore: the colon
        // and the blank after it give two, and " / " gives three.
        QTest::newRow("colon slash question")
            << "Report: Rainfall / May 2026?.pdf" << "Report__Rainfall___May_2026_.pdf";
        QTest::newRow("all nine") << "a<b>c:d\"e/f\\g|h?i*j.csv" << "a_b_c_d_e_f_g_h_i_j.csv";
        QTest::newRow("white space runs") << "a \t b\r\n\nc.csv" << "a_b_c.csv";
        QTest::newRow("leading and trailing blanks") << "  report.pdf " << "_report.pdf_";
        // Control characters become underscores, unlike the invisible formatting characters
        // further down, which vanish without a trace.
        QTest::newRow("control characters") << QStringLiteral("a\u0001b\u007F.pdf") << "a_b_.pdf";
        // Dots alone show no name: the caller's own name takes their place.
        QTest::newRow("parent folder") << ".." << "";
        QTest::newRow("current folder") << "." << "";
        // Each ".." turns into "_." and each slash into "_", so no separator or parent step is
        // left in the name.
        QTest::newRow("climbing path") << "../../etc/passwd" << "_.__._etc_passwd";
        QTest::newRow("windows climbing path") << "..\\..\\Windows\\win.ini" << "_.__._Windows_win.ini";
        QTest::newRow("doubled dot keeps the extension") << "report..pdf" << "report_.pdf";
        QTest::newRow("leading dot is not hidden") << ".env" << "_.env";
        QTest::newRow("empty") << "" << "";
        // Windows reserves these names in any case and with any extension. The part before the
        // first dot decides, so Com1.report.pdf gets the underscore and console.csv does not.
        QTest::newRow("device name") << "CON" << "_CON";
        QTest::newRow("device name with extension") << "nul.csv" << "_nul.csv";
        QTest::newRow("numbered device name") << "Com1.report.pdf" << "_Com1.report.pdf";
        QTest::newRow("device name inside a word") << "console.csv" << "console.csv";
        QTest::newRow("trailing dot") << "report.csv." << "report.csv";
        // The blanks become underscores, giving "report_._.", and then only the last dot is
        // dropped.
        QTest::newRow("trailing blanks and dots") << "report . ." << "report_._";
        // U+202E makes the text after it display backwards, so this name would look as if it ended
        // in "exe.jpg".
        QTest::newRow("right-to-left override") << QStringLiteral("report\u202Egpj.exe") << "reportgpj.exe";
        QTest::newRow("isolates and zero widths") << QStringLiteral("\u2066a\u200Bb\uFEFF\u2069.pdf") << "ab.pdf";
        QTest::newRow("only invisible") << QStringLiteral("\u202E\u200B") << "";
        // The cleaned name is held to 248 bytes with its extension: 243 + 5 here. The cut is taken
        // from the stem, so the file type survives.
        QTest::newRow("long ascii keeps its extension")
            << QString(300, QLatin1Char('r')) + ".xlsx" << QString(243, QLatin1Char('r')) + ".xlsx";
        // Three UTF-8 bytes each: 81 fit in 244 bytes, and none is split.
        QTest::newRow("long wide characters")
            << QString(200, QChar(0x65E5)) + ".pdf" << QString(81, QChar(0x65E5)) + ".pdf";
        // A surrogate pair is kept or cut whole.
        QTest::newRow("long surrogate pairs")
            << QString::fromUcs4(std::u32string(100, U'\U0001F327').c_str()) + ".csv"
            << QString::fromUcs4(std::u32string(61, U'\U0001F327').c_str()) + ".csv";
    }

    void sanitizeFilename() {
        QFETCH(QString, name);
        QFETCH(QString, cleaned);
        const QString result = ReportFileSaver::sanitizeFilename(name);
        QCOMPARE(result, cleaned);
        QVERIFY(!result.contains(QLatin1Char('/')) && !result.contains(QLatin1Char('\\')));
        QVERIFY(!result.contains(QLatin1String("..")));
        // 255 bytes is the usual limit for one file name on common file systems; it counts UTF-8
        // bytes, not characters.
        QVERIFY(result.toUtf8().size() <= 255);
    }

    // A name that shows nothing is no name, and the type asked for is the
    // saved file's whatever the name says.
    void sanitizeFilename_visibleNameOfTheTypeAskedFor_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("override hiding a program") << QStringLiteral("\u202Egpj.exe") << "csv" << "gpj.csv";
        // Only the last extension is replaced, so ".exe" becomes ".csv" and the earlier ".csv"
        // stays as part of the stem.
        QTest::newRow("second extension") << "report.csv.exe" << "csv" << "report.csv.csv";
        // The extension is compared without regard to case, and a match keeps the spelling it came
        // with.
        QTest::newRow("the type asked for") << "May.XLSX" << "xlsx" << "May.XLSX";
        QTest::newRow("another type asked for") << "May.xlsx" << "pdf" << "May.pdf";
        QTest::newRow("no extension") << "notes" << "pdf" << "notes.pdf";
        // ".2" is not taken for an extension, so ".csv" is added after it instead of replacing it.
        QTest::newRow("a version is no type") << "rain v1.2" << "csv" << "rain_v1.2.csv";
        QTest::newRow("trailing dot") << "report.csv." << "csv" << "report.csv";
        QTest::newRow("long name") << QString(300, QLatin1Char('r')) + ".exe" << "xlsx"
                                   << QString(243, QLatin1Char('r')) + ".xlsx";
        // An empty extension asks for no type. The filler counts as a letter in Unicode but draws
        // nothing, so a test for letters alone would let it through.
        QTest::newRow("Hangul filler") << QStringLiteral("\u3164") << "" << "";
        QTest::newRow("Braille blanks before the extension") << QStringLiteral("\u2800\u2800.csv") << "" << "";
        QTest::newRow("Hangul fillers and a halfwidth one")
            << QStringLiteral("\u115F\u1160 \uFFA0.pdf") << "pdf" << "";
        QTest::newRow("separators") << QStringLiteral("\u3000\u2028\u00A0.csv") << "csv" << "";
        QTest::newRow("blanks only") << "   " << "csv" << "";
        // Blank-looking characters are not removed when something visible stands beside them; they
        // only fail to make a name on their own.
        QTest::newRow("a filler beside a letter") << QStringLiteral("\u3164a.csv") << "csv" << QStringLiteral("\u3164a.csv");
        // Only a character that draws by itself makes a name: a mark draws on
        // the one before it, a variation selector not at all.
        QTest::newRow("variation selectors") << QStringLiteral("\uFE0F\uFE0F.csv") << "csv" << "";
        QTest::newRow("a supplementary variation selector") << QStringLiteral("\U000E0100.pdf") << "pdf" << "";
        QTest::newRow("a lone combining mark") << QStringLiteral("\u0300.csv") << "csv" << "";
        QTest::newRow("an enclosing mark") << QStringLiteral("\u20DD") << "pdf" << "";
        QTest::newRow("a spacing mark") << QStringLiteral("\u0903.csv") << "csv" << "";
        QTest::newRow("private use") << QStringLiteral("\uE000.csv") << "csv" << "";
        QTest::newRow("supplementary private use") << QStringLiteral("\U000F0000\U0010FFFD.csv") << "csv" << "";
        QTest::newRow("unassigned") << QStringLiteral("\u0378.csv") << "csv" << "";
        QTest::newRow("fillers around dots") << QStringLiteral("\u3164.\u3164.csv") << "csv" << "";
        QTest::newRow("blanks around dots") << QStringLiteral(" . .csv") << "csv" << "";
        // Half of a surrogate pair is no character and has no valid UTF-8 form.
        QTest::newRow("a lone surrogate") << QString(QChar(0xD800)) + QStringLiteral(".csv") << "csv" << "";
        QTest::newRow("a letter with its mark") << QStringLiteral("e\u0301.csv") << "csv" << QStringLiteral("e\u0301.csv");
        QTest::newRow("a symbol with its variation selector")
            << QStringLiteral("\u2614\uFE0F.csv") << "csv" << QStringLiteral("\u2614\uFE0F.csv");
        QTest::newRow("a dash") << QStringLiteral("\u2014.csv") << "csv" << QStringLiteral("\u2014.csv");
    }
    void sanitizeFilename_visibleNameOfTheTypeAskedFor() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, cleaned);
        QCOMPARE(ReportFileSaver::sanitizeFilename(name, extension), cleaned);
    }

    void saveFile_writesIntoDownloadsAndReturnsThePath() {
        QVERIFY(QDir().mkpath(downloads()));
        // The name is cleaned on the way to disk: the colon and the blank become the two
        // underscores in the expected path.
        const QString path = runTask(ReportFileSaver::saveFile("%PDF-1.7 report", QStringLiteral("May: report.pdf")));
        QCOMPARE(path, native(downloads() + QStringLiteral("/May__report.pdf")));
        QCOMPARE(readAll(path), QByteArray("%PDF-1.7 report"));
    }

    // An earlier download of the same report is the user's file: a second
    // one takes the first free numbered name and leaves it as it was.
    void saveFile_takenName_choosesTheNextFreeName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("free") << "report.pdf" << QStringList() << "report.pdf";
        QTest::newRow("taken once") << "report.pdf" << QStringList{"report.pdf"} << "report (2).pdf";
        // The search counts up from 2 and stops at the first free number, so a file numbered 3
        // does not push the new one to 4.
        QTest::newRow("gap is reused") << "report.pdf" << QStringList{"report.pdf", "report (3).pdf"}
                                       << "report (2).pdf";
        QTest::newRow("numbered ones taken") << "report.pdf" << QStringList{"report.pdf", "report (2).pdf"}
                                             << "report (3).pdf";
        QTest::newRow("no extension") << "README" << QStringList{"README"} << "README (2)";
        // Cleaning comes before numbering: ".env" is first "_.env", and the number then goes
        // between the stem "_" and the extension.
        QTest::newRow("hidden file") << ".env" << QStringList{"_.env"} << "_ (2).env";
        // The number needs room within the same 248 bytes: the stem shrinks from 244 to 240 to fit
        // the four bytes of " (2)" before ".pdf".
        QTest::newRow("longest name numbered stays in the limit")
            << QString(244, QLatin1Char('n')) + ".pdf" << QStringList{QString(244, QLatin1Char('n')) + ".pdf"}
            << QString(240, QLatin1Char('n')) + " (2).pdf";
        QTest::newRow("double extension numbers the last") << "data.tar.gz" << QStringList{"data.tar.gz"}
                                                           << "data.tar (2).gz";
        // The trailing slash is a mark for the test below, which creates a folder instead of a
        // file. A folder blocks the name just as a file does.
        QTest::newRow("a folder holds the name") << "taken" << QStringList{"taken/"} << "taken (2)";
    }

    void saveFile_takenName_choosesTheNextFreeName() {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, chosen);
        QVERIFY(QDir().mkpath(downloads()));
        for (const QString &existing : taken) {
            if (existing.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(downloads()).mkdir(existing.chopped(1)));
                continue;
            }
            QFile file(QDir(downloads()).filePath(existing));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Each earlier file holds its own name, so an overwritten or swapped file shows up in
            // the check after the save.
            file.write("earlier " + existing.toUtf8());
        }

        const QString path = runTask(ReportFileSaver::saveFile("new content", name));

        QCOMPARE(path, native(downloads() + QLatin1Char('/') + chosen));
        QCOMPARE(readAll(path), QByteArray("new content"));
        for (const QString &existing : taken) {
            if (!existing.endsWith(QLatin1Char('/')))
                QCOMPARE(readAll(QDir(downloads()).filePath(existing)), "earlier " + existing.toUtf8());
        }
    }

    void saveFile_sameNameTwice_keepsBothFiles() {
        QVERIFY(QDir().mkpath(downloads()));
        // The first content is the longer one, so writing the second into the same file would
        // change what the first path reads, even if the tail were left over.
        const QString first = runTask(ReportFileSaver::saveFile("first, longer content", QStringLiteral("r.csv")));
        const QString second = runTask(ReportFileSaver::saveFile("second", QStringLiteral("r.csv")));
        QCOMPARE(readAll(first), QByteArray("first, longer content"));
        QCOMPARE(readAll(second), QByteArray("second"));
        // The numbered file sorts first because a blank comes before a dot.
        QCOMPARE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("r (2).csv"), QStringLiteral("r.csv")}));
    }

    void saveFile_climbingName_staysInTheFolder() {
        QVERIFY(QDir().mkpath(downloads()));
        const QString path = runTask(ReportFileSaver::saveFile("x", QStringLiteral("../../escape.txt")));
        // The steps upwards have become part of the file name, so the folder that holds the result
        // must be Downloads itself.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(downloads()).absoluteFilePath());
        QVERIFY(!QFileInfo::exists(QDir(home_->path()).filePath(QStringLiteral("escape.txt"))));
    }

    void targetDirectory_fallsBackToTemporaryFolder_data() {
        QTest::addColumn<QString>("home");
        QTest::addColumn<bool>("makeDownloads");
        QTest::newRow("no Downloads folder") << "<temp home>" << false;
        // In the rows with true, Downloads does exist under the temporary home, but a blank or
        // missing HOME gives no way to it.
        QTest::newRow("blank HOME") << "   " << true;
        QTest::newRow("empty HOME") << "" << true;
        QTest::newRow("no HOME") << "<unset>" << true;
    }

    void targetDirectory_fallsBackToTemporaryFolder() {
        QFETCH(QString, home);
        QFETCH(bool, makeDownloads);
        if (makeDownloads) QVERIFY(QDir().mkpath(downloads()));
        // "<temp home>" leaves HOME as init set it; "<unset>" removes the variable, which is a
        // different case from setting it to an empty text.
        if (home == QLatin1String("<unset>"))
            qunsetenv("HOME");
        else if (home != QLatin1String("<temp home>"))
            qputenv("HOME", home.toUtf8());

        const QString path = runTask(ReportFileSaver::saveFile("data", QStringLiteral("report.csv")));

        QCOMPARE(path, native(temp_->path() + QStringLiteral("/report.csv")));
        QCOMPARE(readAll(path), QByteArray("data"));
        // The Downloads folder is never created.
        QCOMPARE(QFileInfo::exists(downloads()), makeDownloads);
    }

    void targetDirectory_prefersUserProfileOverHome() {
        QTemporaryDir profile;
        QVERIFY(QDir().mkpath(QDir(profile.path()).filePath(QStringLiteral("Downloads"))));
        // Both candidates have a Downloads folder, so only the order of preference can decide the
        // result.
        QVERIFY(QDir().mkpath(downloads()));
        qputenv("USERPROFILE", profile.path().toUtf8());
        QCOMPARE(ReportFileSaver::targetDirectory(), QDir(profile.path()).filePath(QStringLiteral("Downloads")));

        // A set but blank profile does not fall through to HOME.
        qputenv("USERPROFILE", "");
        QCOMPARE(ReportFileSaver::targetDirectory(), QDir::tempPath());
        // Confirms that Qt's temporary folder is the one made by init, so the line above really
        // compares with the test's own folder.
        QCOMPARE(QDir::tempPath(), temp_->path());
    }

    void saveFile_missingTemporaryFolder_failsInsteadOfWritingElsewhere() {
        // No Downloads exists here, so the saver falls back to TMPDIR, which names a folder that
        // was never created.
        qputenv("TMPDIR", temp_->filePath(QStringLiteral("gone")).toUtf8());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(ReportFileSaver::saveFile("data", QStringLiteral("report.csv"))));
        // The listing includes folders, so it also proves that "gone" was not created to make the
        // save succeed.
        QCOMPARE(QDir(temp_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void saveFile_emptyName_failsAndWritesNothing() {
        // With Downloads in place the folder can't be the cause of the failure; only the name,
        // which is empty after cleaning, is left.
        QVERIFY(QDir().mkpath(downloads()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(ReportFileSaver::saveFile("data", QString())));
        // Hidden files are listed too, so a leftover whose name starts with a dot would also be
        // found.
        QCOMPARE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(temp_->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestReportFileSaver)
#include "tst_report_file_saver.moc"
