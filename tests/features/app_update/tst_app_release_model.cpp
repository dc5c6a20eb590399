/*
 * Checks how AppReleaseModel::fromJson turns a decoded release object into a model, and which
 * input it refuses. Every case starts from one valid object, so a table row differs from the
 * accepted form only in what its edits change. The edits are small texts that edited() applies
 * before the result goes to fromJson. A refusal has to arrive as ResponseDecodingError carrying
 * the fixed sentence of the broken field, while a tolerated form has to come through with its
 * build number intact.
 */
#include "features/app_update/models/app_release_model.h"

#include "core/network/api_exception.h"

#include <QTest>

using namespace tovran;

namespace {

// Exactly 64 hex digits, in lower case, so that the comparison with the upper-cased text proves
// that the model changes the case. The rows for 65 digits and for upper case are built from it.
const char *const validSha = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// The outer blanks and the capital in " Windows " are there for the normalization test. Latest
// build 3 over minimum build 1 leaves room on both sides: an edit to minimum 3 meets the limit, an
// edit to 4 crosses it.
Json validRelease() {
    return Json{{"platform", " Windows "},
                {"latest_version", " 1.0.2 "},
                {"latest_build", 3},
                {"minimum_supported_build", 1},
                {"download_url", " https://downloads.example.test/tovran/setup.exe "},
                {"sha256", std::string(" ") + validSha + " "},
                {"file_size_bytes", 1048576},
                {"release_notes", "  Faster maps.  "},
                {"published_at", "2025-01-15T08:00:00+08:00"}};
}

// Applies "key=<json>" edits to the valid release; "key=" removes the key.
Json edited(const QStringList &edits) {
    // A new object on each call, so the edits of one row cannot leak into the next.
    Json release = validRelease();
    for (const QString &edit : edits) {
        // Only the first '=' splits the edit; a later one would belong to the JSON value. Each
        // edit therefore needs a '=', even when it only removes a key.
        const qsizetype equals = edit.indexOf(QLatin1Char('='));
        const std::string key = edit.left(equals).toStdString();
        const QString value = edit.mid(equals + 1);
        // Nothing after the '=' means removal. A null or an empty string has to be written out, as
        // "key=null" or "key=\"\"", which keeps absent, null and empty apart as three separate
        // cases.
        if (value.isEmpty()) {
            release.erase(key);
        } else {
            // The value is parsed as JSON, so text needs its quotes and 3 and 3.0 stay different
            // number types. Assigning through the key also adds one that the valid release lacks,
            // as the row with "channel" does.
            release[key] = Json::parse(value.toStdString());
        }
    }
    return release;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row.
class TstAppReleaseModel : public QObject {
    Q_OBJECT

private slots:
    // Platform and digest are trimmed and also change case: " Windows " becomes "windows" and the
    // digest becomes upper case. Version, URL and notes are only trimmed.
    void validRelease_isNormalized() {
        const auto release = AppReleaseModel::fromJson(validRelease());
        QCOMPARE(release.platform(), QStringLiteral("windows"));
        QCOMPARE(release.latestVersion(), QStringLiteral("1.0.2"));
        QCOMPARE(release.latestBuild(), qint64(3));
        QCOMPARE(release.minimumSupportedBuild(), qint64(1));
        QCOMPARE(release.downloadUri(), QUrl(QStringLiteral("https://downloads.example.test/tovran/setup.exe")));
        QCOMPARE(release.sha256(), QString::fromLatin1(validSha).toUpper());
        QCOMPARE(release.fileSizeBytes(), std::optional<qint64>(1048576));
        QCOMPARE(release.releaseNotes(), std::optional<QString>(QStringLiteral("Faster maps.")));
    }

    void brokenRule_isRefusedWithItsSentence_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("sentence");
        // One sentence per field, whatever is wrong with it. The test compares the text exactly,
        // so a new wording in the model has to be repeated here.
        const QString platform = QStringLiteral("Invalid release platform.");
        const QString version = QStringLiteral("Invalid release version.");
        const QString latest = QStringLiteral("Invalid latest release build.");
        const QString minimum = QStringLiteral("Invalid minimum supported build.");
        const QString url = QStringLiteral("Invalid release download URL.");
        const QString sha = QStringLiteral("Invalid release SHA256.");
        const QString size = QStringLiteral("Invalid release file size.");
        const QString notes = QStringLiteral("Invalid release notes.");
        const QString published = QStringLiteral("Invalid release publication time.");

        QTest::newRow("platform missing") << QStringList{"platform="} << platform;
        QTest::newRow("platform blank") << QStringList{R"(platform="   ")"} << platform;
        QTest::newRow("platform number") << QStringList{"platform=1"} << platform;
        QTest::newRow("version missing") << QStringList{"latest_version="} << version;
        QTest::newRow("version blank") << QStringList{R"(latest_version="")"} << version;
        QTest::newRow("version number") << QStringList{"latest_version=2"} << version;
        QTest::newRow("latest missing") << QStringList{"latest_build="} << latest;
        QTest::newRow("latest zero") << QStringList{"latest_build=0"} << latest;
        QTest::newRow("latest negative") << QStringList{"latest_build=-3"} << latest;
        // 3.0 equals 3 in value but is parsed as a floating-point number; the JSON type decides,
        // not the value.
        QTest::newRow("latest with fraction") << QStringList{"latest_build=3.0"} << latest;
        QTest::newRow("latest as text") << QStringList{R"(latest_build="3")"} << latest;
        QTest::newRow("latest boolean") << QStringList{"latest_build=true"} << latest;
        // This is 2^64 - 1. It fits an unsigned 64-bit integer but not qint64, where a plain
        // conversion would turn it into -1, so the range has to be checked before converting.
        QTest::newRow("latest beyond 64 bits") << QStringList{"latest_build=18446744073709551615"} << latest;
        QTest::newRow("minimum missing") << QStringList{"minimum_supported_build="} << minimum;
        QTest::newRow("minimum zero") << QStringList{"minimum_supported_build=0"} << minimum;
        QTest::newRow("minimum with fraction") << QStringList{"minimum_supported_build=1.0"} << minimum;
        QTest::newRow("minimum as text") << QStringList{R"(minimum_supported_build="1")"} << minimum;
        // Minimum 4 is a valid number by itself and fails only against latest build 3. The refusal
        // then names the minimum, not the latest build.
        QTest::newRow("minimum above latest") << QStringList{"minimum_supported_build=4"} << minimum;
        QTest::newRow("url missing") << QStringList{"download_url="} << url;
        QTest::newRow("url blank") << QStringList{R"(download_url="  ")"} << url;
        QTest::newRow("url without scheme") << QStringList{R"(download_url="/files/setup.exe")"} << url;
        // The three slashes leave the host empty although scheme and path are present, so testing
        // for a scheme alone would not refuse it.
        QTest::newRow("url without host") << QStringList{"download_url=\"https:///setup.exe\""} << url;
        QTest::newRow("url not text") << QStringList{"download_url=42"} << url;
        QTest::newRow("sha too short") << QStringList{R"(sha256="9f86d081")"} << sha;
        QTest::newRow("sha 65 digits") << QStringList{QStringLiteral("sha256=\"%1a\"").arg(validSha)} << sha;
        QTest::newRow("sha not hex") << QStringList{QStringLiteral("sha256=\"%1\"").arg(QString(64, 'g'))} << sha;
        // The same digest as 32 pairs with blanks between them. Trimming covers the outer blanks
        // only; inner ones are not removed to reach 64 digits.
        QTest::newRow("sha byte pairs")
            << QStringList{R"(sha256="9f 86 d0 81 88 4c 7d 65 9a 2f ea a0 c5 5a d0 15 a3 bf 4f 1b 2b 0b 82 2c d1 5d 6c 15 b0 f0 0a 08")"}
            << sha;
        QTest::newRow("sha missing") << QStringList{"sha256="} << sha;
        QTest::newRow("size negative") << QStringList{"file_size_bytes=-1"} << size;
        QTest::newRow("size with fraction") << QStringList{"file_size_bytes=10.0"} << size;
        QTest::newRow("size as text") << QStringList{R"(file_size_bytes="10")"} << size;
        QTest::newRow("notes number") << QStringList{"release_notes=5"} << notes;
        QTest::newRow("notes list") << QStringList{R"(release_notes=["a"])"} << notes;
        QTest::newRow("published not a date") << QStringList{R"(published_at="yesterday")"} << published;
        QTest::newRow("published impossible month") << QStringList{R"(published_at="2025-13-01T00:00:00Z")"}
                                                    << published;
        // An empty text is refused here, while null and a missing key are accepted in the table
        // further down.
        QTest::newRow("published empty") << QStringList{R"(published_at="")"} << published;
        QTest::newRow("published number") << QStringList{"published_at=1736899200"} << published;
        // Three fields are broken at once and the sentence for the latest build is expected, which
        // fixes the order: that build is checked before the digest and the notes.
        QTest::newRow("first broken rule wins")
            << QStringList{"latest_build=0", R"(sha256="x")", "release_notes=5"} << latest;
    }
    void brokenRule_isRefusedWithItsSentence() {
        QFETCH(QStringList, edits);
        QFETCH(QString, sentence);
        try {
            AppReleaseModel::fromJson(edited(edits));
            QFAIL("The release was accepted.");
        } catch (const ResponseDecodingError &error) {
            QCOMPARE(error.text(), sentence);
        }
    }

    void tolerableForm_isAccepted_data() {
        QTest::addColumn<QStringList>("edits");
        // The limit is inclusive: minimum 3 with latest 3 passes, whereas 4 is refused above.
        QTest::newRow("minimum equals latest") << QStringList{"minimum_supported_build=3"};
        QTest::newRow("plain http url, refused only when installing") << QStringList{"download_url=\"http://x.test/a\""};
        QTest::newRow("upper-case sha") << QStringList{QStringLiteral("sha256=\"%1\"").arg(QString::fromLatin1(validSha).toUpper())};
        QTest::newRow("size zero") << QStringList{"file_size_bytes=0"};
        QTest::newRow("size null") << QStringList{"file_size_bytes=null"};
        QTest::newRow("size absent") << QStringList{"file_size_bytes="};
        QTest::newRow("notes null") << QStringList{"release_notes=null"};
        QTest::newRow("published null") << QStringList{"published_at=null"};
        QTest::newRow("published absent") << QStringList{"published_at="};
        QTest::newRow("published utc") << QStringList{R"(published_at="2025-01-15T00:00:00Z")"};
        QTest::newRow("published microseconds") << QStringList{R"(published_at="2025-01-15T00:00:00.123456Z")"};
        QTest::newRow("published blank separator") << QStringList{R"(published_at="2025-01-15 08:30:00")"};
        QTest::newRow("published date only") << QStringList{R"(published_at="2025-01-15")"};
        // Keys the model does not know are ignored, so a server may add fields without breaking
        // installed clients.
        QTest::newRow("unknown keys") << QStringList{R"(channel="beta")"};
    }
    void tolerableForm_isAccepted() {
        QFETCH(QStringList, edits);
        const auto release = AppReleaseModel::fromJson(edited(edits));
        // No row edits latest_build, so 3 has to come out whichever optional field was changed.
        QCOMPARE(release.latestBuild(), qint64(3));
    }

    // Notes that are empty after trimming count as no notes, so callers need to test the optional
    // only and not the text as well.
    void blankNotesAndMissingSize_areAbsent() {
        const auto release = AppReleaseModel::fromJson(edited({R"(release_notes="   ")", "file_size_bytes=null"}));
        QVERIFY(!release.releaseNotes());
        QVERIFY(!release.fileSizeBytes());
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_GUILESS_MAIN(TstAppReleaseModel)
#include "tst_app_release_model.moc"
