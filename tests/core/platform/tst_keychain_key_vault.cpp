/*
 * Runs the encrypted store and its keychain-backed vault against a live keyring daemon. One-time
 * setup starts a private bus and the daemon in a child process, reads the bus address from the
 * child's output and puts it in this process's environment, so it has to finish before a vault is
 * used. Each test then has a fresh folder and service name. What the store did is checked from
 * outside, by looking for files on disk and by reading the key through a second vault object of
 * the same name.
 */
#include "core/platform/encrypted_file_store.h"
#include "core/platform/keychain_key_vault.h"
#include "support/test_helpers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::runTask;

namespace {

// A file that can't be opened gives the same empty array as an empty file, so a caller has to
// check the size before relying on the content.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

constexpr auto kVaultTimeout = std::chrono::seconds(10);

} // namespace

// The store against a real secret service: a GNOME Keyring of the test's own on
// a private session bus, unlocked with a password nobody has to type. The bus
// lives as long as this process holds its input open, so a test that dies
// takes its service with it.
class KeychainKeyVaultTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QProcess session_;
    // Replaced before each test. Dropping the old object deletes the previous test's folder.
    std::unique_ptr<QTemporaryDir> dir_;
    // Raised once per test and not per vault, so two calls to vault() within one test name the
    // same service and see the same key.
    int serviceCount_ = 0;

    // A service name of each test's own, so no test reads another's key.
    std::shared_ptr<KeychainKeyVault> vault() const {
        return std::make_shared<KeychainKeyVault>(QStringLiteral("TOVRAN AWS test %1").arg(serviceCount_),
                                                  QStringLiteral("secure_store key"), kVaultTimeout);
    }

private slots:
    // A failed check here makes Qt Test skip the test functions, so none of them runs without the
    // private bus.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(home_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The keyring's files and sockets stay in the test's folder.
        for (const auto &[name, sub] : {std::pair("HOME", ""), std::pair("XDG_DATA_HOME", "/data"),
                                        std::pair("XDG_CONFIG_HOME", "/config"), std::pair("XDG_CACHE_HOME", "/cache"),
                                        std::pair("XDG_RUNTIME_DIR", "/run")}) {
            // HOME has an empty suffix and becomes the temporary folder itself. The XDG variables
            // are set too because an inherited value would win over HOME.
            const QString path = home_.path() + QLatin1String(sub);
            QVERIFY(QDir().mkpath(path));
            environment.insert(QString::fromLatin1(name), path);
        }
        // The runtime directory is expected to be open to its owner alone, hence mode 0700.
        QFile::setPermissions(home_.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Without the inherited address nothing in the child can reach the user's own bus.
        // dbus-run-session sets a new address for the shell it starts.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.remove(QStringLiteral("DISPLAY"));
        session_.setProcessEnvironment(environment);
        session_.setProcessChannelMode(QProcess::SeparateChannels);
        // The daemon's own output is discarded, so the first line on the pipe is the bus address,
        // printed only once the daemon command has succeeded. The final cat then waits on its
        // input and keeps the bus running until that input closes.
        session_.start(QStringLiteral("dbus-run-session"),
                       {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null "
                                       "&& echo \"$DBUS_SESSION_BUS_ADDRESS\" && exec cat")});
        QVERIFY2(session_.waitForStarted(5000), "dbus-run-session is missing (scripts/setup installs it)");
        QDeadlineTimer deadline(15000);
        // Data may arrive in pieces, so the loop waits for a whole line. It also ends on the
        // deadline or when the child exits. The address check below then fails and shows the
        // child's error output.
        while (!session_.canReadLine() && !deadline.hasExpired() && session_.state() == QProcess::Running)
            session_.waitForReadyRead(int(deadline.remainingTime()));
        const QByteArray address = session_.readLine().trimmed();
        QVERIFY2(address.startsWith("unix:"), session_.readAllStandardError().constData());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    void cleanupTestCase() {
        // End of input lets cat exit, which ends the bus session. Killing is the fallback after
        // five seconds.
        session_.closeWriteChannel();
        if (!session_.waitForFinished(5000)) session_.kill();
    }
    void init() {
        ++serviceCount_;
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void store_keepsItsKeyInTheSecretService() {
        const auto service = vault();
        QVERIFY(service->available());
        {
            EncryptedFileStore store(dir_->path(), std::chrono::seconds(5), service);
            runTask(store.write(QStringLiteral("tovran_auth_token"), QStringLiteral("12|secret")), 30000);
            QVERIFY(QFileInfo::exists(store.dataFilePath()));
            QVERIFY(!QFileInfo::exists(store.keyFilePath()));
        }
        // A new vault object with the same service name: finding the key through it shows that the
        // key is held outside the first object.
        const auto held = runTask(vault()->read(), 30000);
        QCOMPARE(held.outcome, SecretKeyVault::Outcome::found);
        QCOMPARE(held.secret.size(), 32);
        // A later start finds it there.
        EncryptedFileStore restarted(dir_->path(), std::chrono::seconds(5), vault());
        QCOMPARE(runTask(restarted.read(QStringLiteral("tovran_auth_token")), 30000),
                 std::optional<QString>(QStringLiteral("12|secret")));
    }

    // The first start after an update: the key file beside the data moves into
    // the secret service, and the session stays signed in.
    void oldStore_keyMovesIntoTheSecretService() {
        QByteArray oldKey;
        {
            // Built without a vault, this store leaves its key in a file, which is the starting
            // state the move needs.
            EncryptedFileStore old(dir_->path());
            runTask(old.write(QStringLiteral("tovran_auth_token"), QStringLiteral("12|secret")));
            // Read now, because the file is gone once the second store has done its work.
            oldKey = fileBytes(old.keyFilePath());
        }
        QCOMPARE(oldKey.size(), 32);
        EncryptedFileStore store(dir_->path(), std::chrono::seconds(5), vault());
        QCOMPARE(runTask(store.read(QStringLiteral("tovran_auth_token")), 30000),
                 std::optional<QString>(QStringLiteral("12|secret")));
        QVERIFY(!QFileInfo::exists(store.keyFilePath()));
        const auto held = runTask(vault()->read(), 30000);
        QCOMPARE(held.outcome, SecretKeyVault::Outcome::found);
        // Equal bytes show that the old key was moved and not replaced by a new one, which could
        // not decrypt the existing data.
        QCOMPARE(held.secret, oldKey);
    }

    void missingEntry_isNotFoundRatherThanAFailure() {
        // Nothing has been written under this test's service name, so the daemon answers but has
        // no entry.
        const auto held = runTask(vault()->read(), 30000);
        QCOMPARE(held.outcome, SecretKeyVault::Outcome::notFound);
    }
};

QTEST_GUILESS_MAIN(KeychainKeyVaultTest)
#include "tst_keychain_key_vault.moc"
