/*
 * Runs the download, verification and launch of a Windows installer against a local HTTPS server
 * and checks what remains on disk afterwards. Each test serves bytes or a scripted failure,
 * describes them in a release record, and runs the service's task to its end through runTask. A
 * success is judged by what the fake launcher recorded, a refusal by the sentence shown to users
 * and by an empty temporary root. Server, root and launcher are made anew for every test and every
 * data row, so request counts and leftovers belong to one attempt.
 */
#include "features/app_update/services/windows_update_install_exception.h"
#include "features/app_update/services/windows_update_installer_service.h"

#include "support/fake_update_installer.h"
#include "support/https_test_server.h"
#include "support/test_helpers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tovran;
using namespace tovran::test;

namespace {

// Path under which tests that serve a single answer publish it; the redirect test uses its own
// /hop/ paths instead.
const QByteArray installerPath = "/files/setup.exe";

// Produces the same bytes for the same size on every call, so a data function and its test can
// each build the content and agree on its hash. The pattern starts 7, 38, 69 and repeats after 251
// bytes. The product is computed as int, which holds for sizes up to about 69 million.
QByteArray installerBytes(int size) {
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i) bytes.append(char((i * 31 + 7) % 251));
    return bytes;
}

// Gives 64 lower-case hex digits; tests that need upper case convert the result themselves.
QString sha256Of(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The published hash is computed from the bytes passed here, not from what the server sends, so
// passing other bytes is how a test gets a hash mismatch. An empty size stands for a release that
// publishes none.
AppReleaseModel releaseFor(const QUrl &uri, const QByteArray &bytes, std::optional<qint64> size,
                           const QString &platform = QStringLiteral("windows")) {
    return AppReleaseModel(platform, QStringLiteral("1.0.2"), 3, 1, uri, sha256Of(bytes), size, std::nullopt);
}

// What a failed attempt leaves: its sentence as users would see it.
QString failureOf(const std::function<void()> &attempt) {
    // Catches every exception type, because the sentence has to be right for whatever the attempt
    // throws. An attempt that succeeds yields the marker at the end, which matches none of the
    // expected sentences, so a missing failure shows up as a failed comparison.
    try {
        attempt();
    } catch (...) {
        return updateInstallFailureSentence(std::current_exception());
    }
    return QStringLiteral("<no failure>");
}

} // namespace

// Holds the fixture. The certificate lasts for the whole run, while the three pointers are
// refilled by init() before each test, so makeService() and leftovers() may only be used from
// inside a test.
class TstWindowsUpdateInstallerService : public QObject {
    Q_OBJECT

    TestCertificate certificate_;
    std::unique_ptr<HttpsTestServer> server_;
    std::unique_ptr<QTemporaryDir> temporaryRoot_;
    // Shared with the services under test, so a test can set failLaunch beforehand and read the
    // recorded launches afterwards.
    std::shared_ptr<FakeInstallerLauncher> launcher_;

    // Builds a service that trusts the test certificate and works inside the test's own root,
    // where leftovers() can see what it does. By default the file is really hashed; a test may
    // pass a fake reader to choose the answer. Two calls in one test give separate services with
    // the same root and launcher.
    std::unique_ptr<WindowsUpdateInstallerService> makeService(
        std::shared_ptr<InstallerSha256Reader> reader = std::make_shared<FileSha256Reader>()) {
        auto service = std::make_unique<WindowsUpdateInstallerService>(std::move(reader), launcher_);
        service->setSslConfiguration(certificate_.trustingClientConfiguration());
        service->setTemporaryRoot(temporaryRoot_->path());
        return service;
    }

    // Lists hidden entries too, so a hidden partial file would also count as left behind. Only the
    // top level is read: an update folder appears as one name, whatever it contains.
    QStringList leftovers() const {
        return QDir(temporaryRoot_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

private slots:
    // Made once for all tests; the server presents it, and makeService() derives the trusting
    // client configuration from it.
    void initTestCase() { certificate_ = TestCertificate::generate(); }

    // Qt Test calls this before every test and every data row. A failed check here makes it skip
    // that test, so test bodies can rely on a listening server and a valid root.
    void init() {
        server_ = std::make_unique<HttpsTestServer>(certificate_);
        QVERIFY(server_->listen());
        temporaryRoot_ = std::make_unique<QTemporaryDir>();
        QVERIFY(temporaryRoot_->isValid());
        launcher_ = std::make_shared<FakeInstallerLauncher>();
    }

    // Destroying the QTemporaryDir deletes the root with its contents, so each test has to check
    // leftovers() before it ends.
    void cleanup() {
        server_.reset();
        temporaryRoot_.reset();
    }

    void verifiedInstaller_isStartedFromItsOwnFolder() {
        // 3 MiB plus 17 gives 3145745 bytes, an odd size that does not end on a round block
        // boundary, so the last piece of the body is a short one.
        const QByteArray bytes = installerBytes(3 * 1024 * 1024 + 17);
        server_->route(installerPath, HttpsResponse::file(bytes));
        auto service = makeService();
        QList<std::optional<double>> progress;
        const QString path = runTask(service->downloadVerifyAndLaunch(
            releaseFor(server_->url(installerPath), bytes, bytes.size()),
            [&](std::optional<double> fraction) { progress << fraction; }));

        QCOMPARE(launcher_->launched, QStringList{path});
        // Compares the content the launcher recorded, which shows that the file was complete at
        // the moment it was started.
        QCOMPARE(launcher_->launchedContents.first(), bytes);
        QCOMPARE(launcher_->exitCalls, 0);
        const QFileInfo file(path);
        QCOMPARE(file.fileName(), QStringLiteral("TOVRAN-Weather-Monitoring-System-Update.exe"));
        QVERIFY(file.dir().dirName().startsWith(QStringLiteral("tovran_aws_update_")));
        // The update folder must sit directly in the configured root, not deeper and not in the
        // system's temporary folder.
        QCOMPARE(file.dir().absolutePath(), QDir(temporaryRoot_->path()).filePath(file.dir().dirName()));
        QCOMPARE(server_->requests().first().headers.value("accept"), QByteArray("application/octet-stream"));

        QVERIFY(progress.size() >= 2);
        // Fractions may repeat but never fall. The loop starts at 1 because each report is
        // compared with the one before it.
        for (qsizetype i = 1; i < progress.size(); ++i) QVERIFY(*progress.at(i) >= *progress.at(i - 1));
        QCOMPARE(*progress.last(), 1.0);
    }

    // Without a published size there is no total to divide by, so every report except the last
    // must be empty. The closing 1.0 still has to arrive, and at least two reports are required so
    // that the loop has something to check.
    void unknownSize_reportsNoFractionUntilVerified() {
        const QByteArray bytes = installerBytes(64 * 1024);
        server_->route(installerPath, HttpsResponse::file(bytes));
        auto service = makeService();
        QList<std::optional<double>> progress;
        runTask(service->downloadVerifyAndLaunch(releaseFor(server_->url(installerPath), bytes, std::nullopt),
                                                 [&](std::optional<double> fraction) { progress << fraction; }));
        QVERIFY(progress.size() >= 2);
        QCOMPARE(progress.last(), std::optional<double>(1.0));
        for (qsizetype i = 0; i + 1 < progress.size(); ++i) QVERIFY(!progress.at(i).has_value());
        QCOMPARE(launcher_->launched.size(), 1);
    }

    // The cap is inclusive: 4096 published and 4096 received bytes pass a limit of 4096. The
    // refusal rows further down cover the other side, with 5000 bytes against 4999.
    void bodyOfExactlyTheCap_isAccepted() {
        const QByteArray bytes = installerBytes(4096);
        server_->route(installerPath, HttpsResponse::file(bytes));
        auto service = makeService();
        service->setLimits({.maxInstallerBytes = 4096});
        runTask(service->downloadVerifyAndLaunch(releaseFor(server_->url(installerPath), bytes, 4096)));
        QCOMPARE(launcher_->launched.size(), 1);
    }

    void redirects_areFollowedUpToFive_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("one relative hop") << 1 << QString();
        QTest::newRow("five hops") << 5 << QString();
        // The sixth redirect is not followed but reported as an ordinary failed status. It is a
        // 307 because it comes from /hop/5, and odd hops answer 307.
        QTest::newRow("six hops") << 6 << QStringLiteral("Installer download failed with HTTP 307.");
    }
    void redirects_areFollowedUpToFive() {
        QFETCH(int, hops);
        QFETCH(QString, sentence);
        const QByteArray bytes = installerBytes(2048);
        // Reads the hop number from the path and redirects to the next one until the row's count
        // is reached, then serves the file. With hops = 1, /hop/0 answers 302 to /hop/1, which
        // delivers the bytes. Even hops send 302 and odd ones 307, so a longer chain covers both
        // codes.
        server_->handler = [&](const RecordedRequest &request) {
            const int hop = request.path.mid(QByteArray("/hop/").size()).toInt();
            if (request.path.startsWith("/hop/") && hop < hops) {
                return HttpsResponse::redirect("/hop/" + QByteArray::number(hop + 1), hop % 2 ? 307 : 302);
            }
            return HttpsResponse::file(bytes);
        };
        auto service = makeService();
        const auto release = releaseFor(server_->url("/hop/0"), bytes, bytes.size());
        if (sentence.isEmpty()) {
            runTask(service->downloadVerifyAndLaunch(release));
            // Each redirect costs one request and the file one more, so five hops make six
            // requests.
            QCOMPARE(server_->requests().size(), hops + 1);
            QCOMPARE(launcher_->launched.size(), 1);
        } else {
            QCOMPARE(failureOf([&] { runTask(service->downloadVerifyAndLaunch(release)); }), sentence);
            // The first request plus five followed redirects; a seventh request would mean the
            // limit had been passed.
            QCOMPARE(server_->requests().size(), 6);
            QVERIFY(launcher_->launched.isEmpty());
            QCOMPARE(leftovers(), QStringList());
        }
    }

    // Each row combines a server answer with a published size, hash and cap so that one particular
    // check has to refuse it. The expected sentence tells the checks apart, since several rows
    // differ only in which limit is hit first.
    void refusedDownload_leavesNothingBehind_data() {
        QTest::addColumn<HttpsResponse>("response");
        QTest::addColumn<qint64>("publishedSizeDelta");  // added to the true size; LLONG_MIN: no size
        QTest::addColumn<bool>("wrongHash");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("sentence");
        const QByteArray bytes = installerBytes(5000);
        const qint64 noSize = std::numeric_limits<qint64>::min();
        // Read from the defaults, so rows that are not about the cap follow any change to it.
        const qint64 defaultCap = WindowsUpdateDownloadLimits().maxInstallerBytes;
        const QString general = QStringLiteral("Unable to prepare the application update.");

        QTest::newRow("wrong hash") << HttpsResponse::file(bytes) << qint64(0) << true << defaultCap
                                    << QStringLiteral("Installer SHA-256 verification failed. The downloaded file will not be opened.");
        // The delta of 10 turns the true 5000 bytes into a published 5010.
        QTest::newRow("fewer bytes than published")
            << HttpsResponse::file(bytes) << qint64(10) << false << defaultCap
            << QStringLiteral("Installer size verification failed. Expected 5010 bytes but received 5000 bytes.");
        QTest::newRow("more bytes than the cap, size unknown")
            << HttpsResponse::file(bytes) << noSize << false << qint64(4999)
            << QStringLiteral("The downloaded installer exceeded the allowed size.");
        // The published size is 5000 - 1000 = 4000, which passes the cap of 4096. The refusal
        // therefore has to come from the body itself, which has 5000 bytes.
        QTest::newRow("more bytes than the cap, size understated")
            << HttpsResponse::file(bytes) << qint64(-1000) << false << qint64(4096)
            << QStringLiteral("The downloaded installer exceeded the allowed size.");
        // Here the published size of 5000 is already above 4999, which has its own sentence,
        // distinct from the one for a body that grows too large.
        QTest::newRow("published size above the cap")
            << HttpsResponse::file(bytes) << qint64(0) << false << qint64(4999)
            << QStringLiteral("The published installer exceeds the allowed size.");
        // The body is whole and its hash matches, yet a success code other than 200 is still
        // refused.
        QTest::newRow("partial content") << HttpsResponse{206, {}, bytes} << qint64(0) << false << defaultCap
                                         << QStringLiteral("Installer download failed with HTTP 206.");
        QTest::newRow("not found") << HttpsResponse{404, {}, "gone"} << qint64(0) << false << defaultCap
                                   << QStringLiteral("Installer download failed with HTTP 404.");
        // Expects the HTTPS sentence and not the general one, so the target must be refused for
        // its scheme rather than for a failed connection.
        QTest::newRow("redirect to plain http")
            << HttpsResponse::redirect("http://127.0.0.1:9/setup.exe") << qint64(0) << false << defaultCap
            << QStringLiteral("The Windows installer must use HTTPS.");
        HttpsResponse cut = HttpsResponse::file(bytes);
        cut.cutAfterBytes = 1200;
        QTest::newRow("server stops mid-body") << cut << qint64(0) << false << defaultCap << general;
        // Without an announced length the early end looks like a normal end of the body. Only the
        // published size reveals that 1200 of 5000 bytes came, hence the size sentence instead of
        // the general one.
        HttpsResponse cutUnannounced = cut;
        cutUnannounced.announceLength = false;
        QTest::newRow("server stops mid-body, no length")
            << cutUnannounced << qint64(0) << false << defaultCap
            << QStringLiteral("Installer size verification failed. Expected 5000 bytes but received 1200 bytes.");
        HttpsResponse stalled = HttpsResponse::file(bytes);
        stalled.stallAfterHeadersMs = 3000;
        QTest::newRow("body stalls") << stalled << qint64(0) << false << defaultCap << general;
        HttpsResponse silent;
        silent.silent = true;
        QTest::newRow("no answer") << silent << qint64(0) << false << defaultCap << general;
    }
    void refusedDownload_leavesNothingBehind() {
        QFETCH(HttpsResponse, response);
        QFETCH(qint64, publishedSizeDelta);
        QFETCH(bool, wrongHash);
        QFETCH(qint64, cap);
        QFETCH(QString, sentence);
        // Has to match the bytes built in the data function, otherwise every row would fail on its
        // hash or size.
        const QByteArray bytes = installerBytes(5000);
        server_->route(installerPath, response);
        auto service = makeService();
        // Both timeouts are far below the 3000 ms stall, so the stalled and silent rows end
        // through the service's own limits and the test stays short.
        service->setLimits({.maxInstallerBytes = cap,
                            .headersTimeout = std::chrono::milliseconds(300),
                            .chunkTimeout = std::chrono::milliseconds(300)});
        // The marker value has to be recognised before the addition; otherwise it would become a
        // huge negative size instead of no size.
        const std::optional<qint64> size = publishedSizeDelta == std::numeric_limits<qint64>::min()
                                               ? std::nullopt
                                               : std::optional<qint64>(bytes.size() + publishedSizeDelta);
        // One extra byte changes the digest, while the published size still comes from the real
        // bytes, so only the hash check can refuse the row.
        const auto release = releaseFor(server_->url(installerPath), wrongHash ? bytes + "x" : bytes, size);

        QCOMPARE(failureOf([&] { runTask(service->downloadVerifyAndLaunch(release)); }), sentence);
        QVERIFY(launcher_->launched.isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }

    void refusedBeforeDownloading_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("android release") << "android" << "https"
                                         << QStringLiteral("The selected release is not a Windows release.");
        QTest::newRow("plain http") << "windows" << "http" << QStringLiteral("The Windows installer must use HTTPS.");
    }
    // Platform and scheme are judged from the release alone: the server must see no request and
    // the root must stay empty. The content and size given to the release are placeholders that
    // are never reached.
    void refusedBeforeDownloading() {
        QFETCH(QString, platform);
        QFETCH(QString, scheme);
        QFETCH(QString, sentence);
        QUrl uri = server_->url(installerPath);
        uri.setScheme(scheme);
        auto service = makeService();
        const auto release = releaseFor(uri, "x", 1, platform);
        QCOMPARE(failureOf([&] { runTask(service->downloadVerifyAndLaunch(release)); }), sentence);
        QVERIFY(server_->requests().isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }

    void untrustedCertificate_isRefused() {
        const QByteArray bytes = installerBytes(1000);
        server_->route(installerPath, HttpsResponse::file(bytes));
        auto service = makeService();
        // Replaces the trusting configuration that makeService() had set. Size and hash are
        // correct, so the unknown certificate is the only reason left for a refusal.
        service->setSslConfiguration(QSslConfiguration::defaultConfiguration());
        QCOMPARE(failureOf([&] {
                     runTask(service->downloadVerifyAndLaunch(releaseFor(server_->url(installerPath), bytes, 1000)));
                 }),
                 QStringLiteral("Unable to prepare the application update."));
        QVERIFY(launcher_->launched.isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }

    // The flag describes the published hash, not the reader's answer. The first row also wraps the
    // answer in blanks and a line break, which must be ignored. An answer that is not 64 hex
    // digits gets a different sentence from a real mismatch.
    void hashToolAnswer_isComparedCaseInsensitively_data() {
        QTest::addColumn<bool>("lowerCase");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("sentence");
        const QByteArray bytes = installerBytes(1000);
        QTest::newRow("upper-case answer, lower-case release") << true << "  " + sha256Of(bytes).toUpper() + "\n"
                                                               << QString();
        QTest::newRow("lower-case answer, upper-case release") << false << sha256Of(bytes) << QString();
        QTest::newRow("answer not a digest") << false << QStringLiteral("no digest")
                                             << QStringLiteral("Unable to verify the installer SHA-256 checksum.");
        QTest::newRow("answer one digit short") << false << sha256Of(bytes).left(63)
                                                << QStringLiteral("Unable to verify the installer SHA-256 checksum.");
    }
    void hashToolAnswer_isComparedCaseInsensitively() {
        QFETCH(bool, lowerCase);
        QFETCH(QString, answer);
        QFETCH(QString, sentence);
        const QByteArray bytes = installerBytes(1000);
        server_->route(installerPath, HttpsResponse::file(bytes));
        auto reader = std::make_shared<FakeSha256Reader>(answer);
        auto service = makeService(reader);
        const QString published = lowerCase ? sha256Of(bytes) : sha256Of(bytes).toUpper();
        // Built by hand because releaseFor() always publishes a lower-case digest.
        const AppReleaseModel release(QStringLiteral("windows"), QStringLiteral("1.0.2"), 3, 1,
                                      server_->url(installerPath), published, 1000, std::nullopt);
        if (sentence.isEmpty()) {
            const QString path = runTask(service->downloadVerifyAndLaunch(release));
            // The reader must be asked exactly once, and for the same file that is then started.
            QCOMPARE(reader->readPaths, QStringList{path});
            QCOMPARE(launcher_->launched, QStringList{path});
        } else {
            QCOMPARE(failureOf([&] { runTask(service->downloadVerifyAndLaunch(release)); }), sentence);
            QVERIFY(launcher_->launched.isEmpty());
            QCOMPARE(leftovers(), QStringList());
        }
    }

    void installerThatCannotStart_isRemoved() {
        const QByteArray bytes = installerBytes(1000);
        server_->route(installerPath, HttpsResponse::file(bytes));
        launcher_->failLaunch = true;
        auto service = makeService();
        QCOMPARE(failureOf([&] {
                     runTask(service->downloadVerifyAndLaunch(releaseFor(server_->url(installerPath), bytes, 1000)));
                 }),
                 QStringLiteral("Unable to prepare the application update."));
        // The fake records the attempt even when it fails, which proves that the refusal came from
        // the launch and not from an earlier check. The verified file must still be removed.
        QCOMPARE(launcher_->launched.size(), 1);
        QCOMPARE(leftovers(), QStringList());
    }

    void disposeDuringDownload_cancelsAndCleansUp() {
        const QByteArray bytes = installerBytes(5000);
        HttpsResponse stalled = HttpsResponse::file(bytes);
        stalled.stallAfterHeadersMs = 5000;
        server_->route(installerPath, stalled);
        auto service = makeService();
        // Disposes 50 ms after the request arrives, while the body is held back for 5000 ms, so
        // the cancellation always meets a download under way. The service is the context object,
        // so the timer cannot fire once it is gone.
        connect(server_.get(), &HttpsTestServer::requestReceived, service.get(),
                [&service] { QTimer::singleShot(50, service.get(), [&service] { service->dispose(); }); });
        QList<std::optional<double>> progress;
        QCOMPARE(failureOf([&] {
                     runTask(service->downloadVerifyAndLaunch(releaseFor(server_->url(installerPath), bytes, 5000),
                                                              [&](auto fraction) { progress << fraction; }));
                 }),
                 QStringLiteral("Unable to prepare the application update."));
        // No body byte had arrived, so neither the download nor its cancellation may report
        // progress.
        QVERIFY(progress.isEmpty());
        QVERIFY(launcher_->launched.isEmpty());
        QCOMPARE(leftovers(), QStringList());
    }

    // Earlier runs' folders go at start-up; the download under way, folders of
    // other programs and anything reached through a planted link stay.
    void startUpCleanUp_removesOnlyEarlierUpdateFolders() {
        QDir root(temporaryRoot_->path());
        // The nested level makes sure that the clean-up removes a folder with its whole content
        // and not only an empty one.
        QVERIFY(root.mkpath(QStringLiteral("tovran_aws_update_Ab12Cd/nested")));
        QFile old(root.filePath(QStringLiteral("tovran_aws_update_Ab12Cd/nested/TOVRAN-Weather-Monitoring-System-Update.exe")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(installerBytes(1000));
        old.close();
        QVERIFY(root.mkpath(QStringLiteral("other_program_update")));
        QTemporaryDir outside;
        QFile precious(QDir(outside.path()).filePath(QStringLiteral("keep.txt")));
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.close();
        // The link carries the update prefix but points outside the root, so a clean-up that goes
        // by name alone would follow it and delete keep.txt.
        QVERIFY(QFile::link(outside.path(), root.filePath(QStringLiteral("tovran_aws_update_link"))));

        const QByteArray bytes = installerBytes(5000);
        HttpsResponse stalled = HttpsResponse::file(bytes);
        stalled.stallAfterHeadersMs = 5000;
        server_->route(installerPath, stalled);
        auto downloading = makeService();
        // A second service on the same root does the clean-up, so the running download must be
        // spared by an object that did not start it.
        auto starting = makeService();
        QStringList duringDownload;
        connect(server_.get(), &HttpsTestServer::requestReceived, downloading.get(), [&] {
            QTimer::singleShot(50, downloading.get(), [&] {
                starting->removeEarlierUpdateFolders();
                // The listing has to be taken before dispose(), because the cancelled download
                // then removes its own folder.
                duringDownload = leftovers();
                downloading->dispose();
            });
        });
        // The attempt is bound to fail through dispose(); failureOf() is used only to absorb the
        // exception, and its sentence is ignored.
        failureOf([&] {
            runTask(downloading->downloadVerifyAndLaunch(releaseFor(server_->url(installerPath), bytes, 5000)));
        });

        // Three entries remain: the other program's folder, the link and the folder of the running
        // download.
        QCOMPARE(duringDownload.size(), 3);
        QVERIFY(duringDownload.contains(QStringLiteral("other_program_update")));
        QVERIFY(duringDownload.contains(QStringLiteral("tovran_aws_update_link")));
        QVERIFY(!duringDownload.contains(QStringLiteral("tovran_aws_update_Ab12Cd")));
        QVERIFY(precious.exists());
        // The download's own folder survived the clean-up and went with its failure.
        QCOMPARE(leftovers().size(), 2);
    }
};

// Supplies main() with an application object but no GUI, which is enough for the timers and
// network events used here. The generated .moc file is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TstWindowsUpdateInstallerService)
#include "tst_windows_update_installer_service.moc"
