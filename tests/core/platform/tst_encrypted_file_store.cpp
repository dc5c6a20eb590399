/*
 * Exercises an encrypted key-value store against real files, with a new temporary folder for each
 * test and data row. Calls on the store return tasks that runTask drives to their end, passing on
 * what they throw. A restart is played by building a second EncryptedFileStore on the same folder,
 * so what it reads must come from disk. The sealing key lives either in a file beside the data or
 * in a SecretKeyVault, played by FakeVault, whose flags and counters the tests set and inspect.
 * Throughout, the tests separate data that can never be opened, which is deleted, from files,
 * locks or services that fail for now, which must throw and leave the store intact.
 */
#include "core/platform/encrypted_file_store.h"
#include "core/platform/keychain_key_vault.h"
#include "support/test_helpers.h"

#include <QCoroTimer>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace tovran;
using tovran::test::runTask;

namespace {

// Gives an empty array when the file cannot be opened, so a check for 32 bytes also fails on a
// missing key file.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only: a failure is recorded, but the calling test
// runs on. The file is closed on return, so the bytes are on disk before a store looks at them.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A secret service in memory. Each answer comes from the event loop, as a real
// one's does, so that requests can overlap.
class FakeVault : public SecretKeyVault {
public:
    // What available() reports; the read and write below do not look at it themselves.
    bool running = true;
    // A null array means that no key is stored and makes read() answer notFound. It outlives the
    // stores that share this vault, as a real keyring would.
    QByteArray held;
    // Checked before held, so a failing service answers failed even when it holds nothing. Both
    // failure flags are looked at after the pause, so the value at the time of the answer counts.
    bool readFails = false;
    bool writeFails = false;
    // Counted when a request starts, so refused requests are included.
    int reads = 0;
    int writes = 0;

    bool available() override { return running; }
    QCoro::Task<Result> read() override {
        ++reads;
        // Suspends the caller, so other requests can start before this one is answered.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (readFails) co_return Result{Outcome::failed, {}, QStringLiteral("The keyring is locked.")};
        if (held.isNull()) co_return Result{Outcome::notFound, {}, {}};
        co_return Result{Outcome::found, held, {}};
    }
    // The secret is taken by value because the coroutine uses it after being suspended, when the
    // caller's own array may be gone. A refused write leaves held as it was.
    QCoro::Task<Result> write(QByteArray secret) override {
        ++writes;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (writeFails) co_return Result{Outcome::failed, {}, QStringLiteral("No keyring to keep it in.")};
        held = secret;
        co_return Result{Outcome::found, secret, {}};
    }
};

// Masks the six permission bits for group and others; an empty result means that only the owner
// has access.
constexpr auto othersMayAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                 QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

class EncryptedFileStoreTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path() const { return dir_->path(); }

private slots:
    // Runs once before the first test, so both settings are in place before any store or vault is
    // made.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // No session bus, as on a headless machine (and never the desktop's own keyring).
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovran-test-bus");
    }
    // Runs before each test and each data row. Replacing the pointer also deletes the previous
    // temporary folder, so no files pass from one row to the next.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void defaultDirectory_isUnderTestLocationInTestMode() {
        const QString directory = EncryptedFileStore::defaultDirectory();
        QVERIFY2(directory.contains(QLatin1String("qttest")), qPrintable(directory));
    }

    void saveThenLoad_roundTripAcrossInstances() {
        // Values that are easily altered on the way: outer blanks, quotes inside JSON, a null
        // string, line breaks, non-ASCII keys and text after an embedded NUL, which QStringLiteral
        // keeps because it takes its length from the literal.
        const QList<QPair<QString, QString>> values{
            {QStringLiteral("tovran_auth_token"), QStringLiteral("  12|token with blanks  ")},
            {QStringLiteral("tovran_auth_user"), QStringLiteral("{\"id\":1,\"name\":\"Ana \\\"Ann\\\" Reyes\"}")},
            {QStringLiteral("theme_mode"), QStringLiteral("dark")},
            {QStringLiteral("empty"), QString()},
            {QStringLiteral("non-ASCII ñ ☂"), QStringLiteral("line one\nline two\tñ ☂ \u0000 end")},
        };
        {
            EncryptedFileStore store(path());
            for (const auto &[key, value] : values) runTask(store.write(key, value));
            QCOMPARE(runTask(store.read(QStringLiteral("theme_mode"))), std::optional<QString>(QStringLiteral("dark")));
        }
        // The first store is gone by now, so these values can only come from the files.
        EncryptedFileStore restarted(path());
        for (const auto &[key, value] : values) {
            // The null string written under "empty" must come back as a present, empty value;
            // QString treats null and empty as equal. Only a key that was never written gives
            // nullopt.
            QCOMPARE(runTask(restarted.read(key)), std::optional<QString>(value));
        }
        QCOMPARE(runTask(restarted.read(QStringLiteral("missing"))), std::nullopt);
    }

    void write_replacesAndRemove_deletes() {
        EncryptedFileStore store(path());
        runTask(store.write(QStringLiteral("a"), QStringLiteral("first")));
        runTask(store.write(QStringLiteral("b"), QStringLiteral("kept")));
        runTask(store.write(QStringLiteral("a"), QStringLiteral("second")));
        QCOMPARE(runTask(store.read(QStringLiteral("a"))), std::optional<QString>(QStringLiteral("second")));
        runTask(store.remove(QStringLiteral("a")));
        // Removing an unknown key must complete without throwing and leave the other entries
        // alone.
        runTask(store.remove(QStringLiteral("never written")));

        EncryptedFileStore restarted(path());
        QCOMPARE(runTask(restarted.read(QStringLiteral("a"))), std::nullopt);
        QCOMPARE(runTask(restarted.read(QStringLiteral("b"))), std::optional<QString>(QStringLiteral("kept")));
    }

    void emptyFolder_readsAndRemovesWithoutCreatingFiles() {
        // Only the name is made here; the folder itself does not exist until the write further
        // down needs it.
        const QString folder = QDir(path()).filePath(QStringLiteral("not-yet"));
        EncryptedFileStore store(folder);
        QCOMPARE(runTask(store.read(QStringLiteral("a"))), std::nullopt);
        // Neither a read nor a remove has anything to save here, so they must not leave a data
        // file or a key behind.
        runTask(store.remove(QStringLiteral("a")));
        QVERIFY(!QFileInfo::exists(store.dataFilePath()));
        QVERIFY(!QFileInfo::exists(store.keyFilePath()));
        runTask(store.write(QStringLiteral("a"), QStringLiteral("1")));
        QVERIFY(QFileInfo::exists(store.dataFilePath()));
    }

    void dataFile_isUnreadableWithoutTheKey() {
        const QString secret = QStringLiteral("secret-bearer-token-4821");
        EncryptedFileStore store(path());
        runTask(store.write(QStringLiteral("tovran_auth_token"), secret));
        const QByteArray sealed = fileBytes(store.dataFilePath());
        QVERIFY(!sealed.isEmpty());
        // Neither the value nor its key name may show in the file, and the value may not show in
        // Base64 either, which would hide it from a plain search without protecting it.
        QVERIFY(!sealed.contains(secret.toUtf8()));
        QVERIFY(!sealed.contains("tovran_auth_token"));
        QVERIFY(!sealed.contains(secret.toUtf8().toBase64()));
        // The key sits in its own file that only the owner may open.
        QCOMPARE(fileBytes(store.keyFilePath()).size(), 32);
        // The key must not travel inside the data file either, or that file alone would be enough
        // to open itself.
        QVERIFY(!sealed.contains(fileBytes(store.keyFilePath())));
        QCOMPARE(QFile::permissions(store.keyFilePath()) & othersMayAccess, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(store.dataFilePath()) & othersMayAccess, QFileDevice::Permissions());
        // Sealing the same text twice gives different bytes (a fresh nonce each time).
        QVERIFY(store.seal("same text") != store.seal("same text"));
    }

    void foreignOrMissingKey_deletesDataFileAndReadsEmpty_data() {
        QTest::addColumn<QByteArray>("keyFile");  // null: the key file is removed
        // This key has the right length, so its mismatch shows only when the data is opened with
        // it. The 16-byte row below is wrong by its length already.
        QTest::newRow("another key") << QByteArray(32, '\x5a');
        QTest::newRow("key removed") << QByteArray();
        QTest::newRow("key cut short") << QByteArray(16, '\x01');
    }
    void foreignOrMissingKey_deletesDataFileAndReadsEmpty() {
        QFETCH(QByteArray, keyFile);
        {
            EncryptedFileStore store(path());
            runTask(store.write(QStringLiteral("tovran_auth_token"), QStringLiteral("abc")));
            // A null array asks for removal; an empty but non-null one would be written as an
            // empty file instead.
            if (keyFile.isNull()) {
                QVERIFY(QFile::remove(store.keyFilePath()));
            } else {
                writeBytes(store.keyFilePath(), keyFile);
            }
        }
        // A new instance has not seen the original key, so it must work with what the folder now
        // holds.
        EncryptedFileStore other(path());
        QCOMPARE(runTask(other.read(QStringLiteral("tovran_auth_token"))), std::nullopt);
        // Data that the present key cannot open is lost for good, so the read itself deletes the
        // file rather than failing again on each start.
        QVERIFY(!QFileInfo::exists(other.dataFilePath()));

        // The store is usable again afterwards, under a sound key.
        runTask(other.write(QStringLiteral("theme_mode"), QStringLiteral("light")));
        EncryptedFileStore restarted(path());
        QCOMPARE(runTask(restarted.read(QStringLiteral("theme_mode"))), std::optional<QString>(QStringLiteral("light")));
        // The old entry must stay gone: the new file starts from nothing and holds only what was
        // written after the loss.
        QCOMPARE(runTask(restarted.read(QStringLiteral("tovran_auth_token"))), std::nullopt);
        // Holds for the row with the 16-byte key too, so a key of the wrong length is replaced by
        // a full one.
        QCOMPARE(fileBytes(restarted.keyFilePath()).size(), 32);
    }

    void corruptFile_isDeleted_data() {
        QTest::addColumn<QByteArray>("plain");   // sealed under the store's own key when not null
        QTest::addColumn<QByteArray>("damage");  // written raw when plain is null; "flip" / "cut" damage a good seal
        QTest::newRow("garbage") << QByteArray() << QByteArray("not a sealed store at all");
        // An empty but non-null array: the data file exists with no bytes in it, which is a
        // different case from having no file.
        QTest::newRow("empty file") << QByteArray() << QByteArray("");
        QTest::newRow("tag damaged") << QByteArray(R"({"a":"1"})") << QByteArray("flip");
        QTest::newRow("cut short") << QByteArray(R"({"a":"1"})") << QByteArray("cut");
        // From here on the seal itself is good, so the file opens and has to be refused for the
        // text inside it.
        QTest::newRow("sealed text that is no JSON") << QByteArray("hello") << QByteArray();
        QTest::newRow("sealed JSON list") << QByteArray(R"(["a","1"])") << QByteArray();
        // Values must be strings; the number 1 is refused rather than turned into "1".
        QTest::newRow("sealed object with a number") << QByteArray(R"({"a":1})") << QByteArray();
        // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is no continuation byte, so the text is
        // invalid although the JSON around it is well formed.
        QTest::newRow("sealed bad UTF-8") << QByteArray("{\"a\":\"\xC3\x28\"}") << QByteArray();
    }
    void corruptFile_isDeleted() {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, damage);
        {
            EncryptedFileStore store(path());
            // This write puts a key in place first, so the later refusal is due to the bytes of
            // the data file and not to a missing key.
            runTask(store.write(QStringLiteral("a"), QStringLiteral("1")));
            QByteArray bytes = damage;
            // With a plain text given, damage is an instruction rather than content; when it is
            // null, neither comparison matches and the good seal is written as it is.
            if (!plain.isNull()) {
                bytes = store.seal(plain);
                // Changes one bit of the last byte and keeps the length, so only the check of the
                // seal can notice it.
                if (damage == "flip") bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x01);
                if (damage == "cut") bytes.chop(3);
            }
            writeBytes(store.dataFilePath(), bytes);
        }
        EncryptedFileStore store(path());
        QCOMPARE(runTask(store.read(QStringLiteral("a"))), std::nullopt);
        QVERIFY(!QFileInfo::exists(store.dataFilePath()));
        runTask(store.write(QStringLiteral("b"), QStringLiteral("2")));
        // The unnamed store lives until the end of the whole expression, so it is still there
        // while runTask waits for the read.
        QCOMPARE(runTask(EncryptedFileStore(path()).read(QStringLiteral("b"))), std::optional<QString>(QStringLiteral("2")));
    }

    // An instance reading again after another one changed the file sees the
    // change, whatever it read before.
    void readsFollowAnotherInstancesChanges() {
        EncryptedFileStore reader(path());
        EncryptedFileStore writer(path());
        const QString token = QStringLiteral("tovran_auth_token");
        const auto read = [&] { return runTask(reader.read(token)); };
        // Reading before there is a file matters: the reader must not hold on to this empty answer
        // once the writer has saved.
        QCOMPARE(read(), std::nullopt);
        runTask(writer.write(token, QStringLiteral("first")));
        QCOMPARE(read(), std::optional<QString>(QStringLiteral("first")));
        // Same length, written at once: only the file itself tells them apart.
        runTask(writer.write(token, QStringLiteral("other")));
        QCOMPARE(read(), std::optional<QString>(QStringLiteral("other")));
        runTask(writer.remove(token));
        QCOMPARE(read(), std::nullopt);
        runTask(writer.write(token, QStringLiteral("again")));
        QCOMPARE(read(), std::optional<QString>(QStringLiteral("again")));
        // Here the file goes without any store being told, and the reader must not answer "again"
        // from memory.
        QVERIFY(QFile::remove(reader.dataFilePath()));
        QCOMPARE(read(), std::nullopt);
    }

    // Every write is started before any is awaited; none may be lost.
    void concurrentWrites_areAllKept() {
        EncryptedFileStore first(path());
        EncryptedFileStore second(path());
        // Keeps the 120 tasks alive while they overlap. QCoro tasks start running when they are
        // called, not when they are awaited.
        std::vector<QCoro::Task<void>> writes;
        for (int i = 0; i < 40; ++i) {
            writes.push_back(first.write(QStringLiteral("first-%1").arg(i), QString::number(i)));
            // Two instances write to the same file, so each save must build on what the other has
            // just stored. If one wrote back an older copy, the other's keys would vanish.
            writes.push_back(second.write(QStringLiteral("second-%1").arg(i), QString::number(i * 10)));
            writes.push_back(first.write(QStringLiteral("shared"), QString::number(i)));
        }
        // A task can only be moved, hence std::move; the loop waits for each write in turn and
        // passes on a failure.
        for (auto &write : writes) runTask(std::move(write));

        EncryptedFileStore reader(path());
        for (int i = 0; i < 40; ++i) {
            QCOMPARE(runTask(reader.read(QStringLiteral("first-%1").arg(i))), std::optional<QString>(QString::number(i)));
            QCOMPARE(runTask(reader.read(QStringLiteral("second-%1").arg(i))),
                     std::optional<QString>(QString::number(i * 10)));
        }
        // The writes to "shared" all go through one instance and must take effect in the order
        // they were started, so the last one, with i = 39, wins.
        QCOMPARE(runTask(reader.read(QStringLiteral("shared"))), std::optional<QString>(QStringLiteral("39")));
    }

    // Another instance of the application holds the store: nothing is read as
    // empty and nothing already stored is dropped by a save. What this
    // instance last saw of the unchanged file is still the truth.
    void heldByAnotherInstance_failsAndKeepsEveryKey() {
        EncryptedFileStore store(path(), std::chrono::milliseconds(50));
        runTask(store.write(QStringLiteral("tovran_auth_token"), QStringLiteral("abc")));
        // Stands in for the other instance by taking the same lock file. It is locked after the
        // first write, which could not have saved otherwise.
        QLockFile other(store.lockFilePath());
        QVERIFY(other.lock());
        EncryptedFileStore fresh(path(), std::chrono::milliseconds(50));
        // This instance has seen nothing yet, so it has no answer to fall back on. Returning
        // nullopt would look like a missing token, so it must throw.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(fresh.read(QStringLiteral("tovran_auth_token"))));
        // The same lock does not stop this instance, because it wrote the value itself and the
        // file has not changed since.
        QCOMPARE(runTask(store.read(QStringLiteral("tovran_auth_token"))), std::optional<QString>(QStringLiteral("abc")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(store.write(QStringLiteral("theme_mode"), QStringLiteral("dark"))));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(store.remove(QStringLiteral("tovran_auth_token"))));
        other.unlock();
        QCOMPARE(runTask(store.read(QStringLiteral("tovran_auth_token"))), std::optional<QString>(QStringLiteral("abc")));
        // The refused write must not turn up later, neither from memory nor from disk.
        QCOMPARE(runTask(store.read(QStringLiteral("theme_mode"))), std::nullopt);
    }

    // Files that exist but cannot be opened now are no reason to start over.
    void unreadableFiles_failWithoutLosingTheStore_data() {
        QTest::addColumn<bool>("keyFile");
        QTest::newRow("key") << true;
        QTest::newRow("data") << false;
    }
    void unreadableFiles_failWithoutLosingTheStore() {
        QFETCH(bool, keyFile);
        EncryptedFileStore first(path());
        runTask(first.write(QStringLiteral("tovran_auth_token"), QStringLiteral("abc")));
        // The same steps run for both rows: only the file that gets blocked differs.
        const QString file = keyFile ? first.keyFilePath() : first.dataFilePath();
        const QString aside = file + QStringLiteral(".aside");
        QVERIFY(QFile::rename(file, aside));
        // A folder in its place cannot be opened, whoever runs the test.
        QVERIFY(QDir().mkpath(file));
        EncryptedFileStore second(path());
        // A blocked file must throw, unlike a missing key or a damaged data file, which read as
        // empty. The write must throw too, since saving now would replace the stored token.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(second.read(QStringLiteral("tovran_auth_token"))));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(second.write(QStringLiteral("theme_mode"), QStringLiteral("dark"))));
        // QFile::rename does not overwrite, so the folder has to go before the original file can
        // return to its place.
        QVERIFY(QDir(file).removeRecursively());
        QVERIFY(QFile::rename(aside, file));
        EncryptedFileStore third(path());
        QCOMPARE(runTask(third.read(QStringLiteral("tovran_auth_token"))), std::optional<QString>(QStringLiteral("abc")));
    }

    // With a secret service the folder holds only the sealed data: reading the
    // folder is not enough to open it.
    void secretService_keepsTheKeyOutOfTheFolder() {
        auto vault = std::make_shared<FakeVault>();
        {
            EncryptedFileStore store(path(), std::chrono::seconds(5), vault);
            // Overlapping first writes make one key between them.
            std::vector<QCoro::Task<void>> writes;
            // The five writes start before the vault has answered the first request, so each could
            // find no key. If each then made its own, data sealed under one would not open under
            // the next.
            for (int i = 0; i < 5; ++i) writes.push_back(store.write(QStringLiteral("k%1").arg(i), QString::number(i)));
            for (auto &write : writes) runTask(std::move(write));
            QVERIFY(!QFileInfo::exists(store.keyFilePath()));
            QVERIFY(QFileInfo::exists(store.dataFilePath()));
        }
        QCOMPARE(vault->held.size(), 32);
        // One write for five overlapping saves shows that they shared a single key.
        QCOMPARE(vault->writes, 1);
        EncryptedFileStore restarted(path(), std::chrono::seconds(5), vault);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(runTask(restarted.read(QStringLiteral("k%1").arg(i))), std::optional<QString>(QString::number(i)));
        // Counts hidden files as well, so the data file must be alone: no key, lock or temporary
        // file stays behind.
        QCOMPARE(QDir(path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A store written by the version that kept its key beside the data: the
    // key moves into the secret service and its file goes. Until the service
    // takes it, it stays where it is and still opens the store.
    void oldKeyFile_movesIntoTheSecretService_data() {
        QTest::addColumn<bool>("serviceTakesIt");
        QTest::newRow("taken") << true;
        QTest::newRow("refused") << false;
    }
    void oldKeyFile_movesIntoTheSecretService() {
        QFETCH(bool, serviceTakesIt);
        QByteArray oldKey;
        {
            // Built without a vault, this store leaves its key in a file, which is the starting
            // point for the move.
            EncryptedFileStore old(path());
            runTask(old.write(QStringLiteral("tovran_auth_token"), QStringLiteral("abc")));
            // Copied now because the file may be gone after the next read.
            oldKey = fileBytes(old.keyFilePath());
        }
        QCOMPARE(oldKey.size(), 32);
        auto vault = std::make_shared<FakeVault>();
        vault->writeFails = !serviceTakesIt;
        EncryptedFileStore store(path(), std::chrono::seconds(5), vault);
        // A read alone is enough to start the move, and it must give the value whether or not the
        // vault takes the key.
        QCOMPARE(runTask(store.read(QStringLiteral("tovran_auth_token"))), std::optional<QString>(QStringLiteral("abc")));
        QCOMPARE(QFileInfo::exists(store.keyFilePath()), !serviceTakesIt);
        // The vault must receive the very same 32 bytes, since a newly made key would not open the
        // existing data.
        QCOMPARE(vault->held, serviceTakesIt ? oldKey : QByteArray());
        runTask(store.write(QStringLiteral("theme_mode"), QStringLiteral("dark")));
        // In the refused row the vault still holds nothing, so this instance has to open both
        // entries with the key file.
        EncryptedFileStore restarted(path(), std::chrono::seconds(5), vault);
        QCOMPARE(runTask(restarted.read(QStringLiteral("tovran_auth_token"))), std::optional<QString>(QStringLiteral("abc")));
        QCOMPARE(runTask(restarted.read(QStringLiteral("theme_mode"))), std::optional<QString>(QStringLiteral("dark")));
    }

    // Without a secret service (a bare or headless machine), or one that cannot
    // keep the key, the key is kept in its 0600 file as before.
    void noUsableSecretService_keepsTheKeyInItsFile_data() {
        QTest::addColumn<bool>("running");
        QTest::newRow("no service") << false;
        QTest::newRow("service cannot keep it") << true;
    }
    void noUsableSecretService_keepsTheKeyInItsFile() {
        QFETCH(bool, running);
        auto vault = std::make_shared<FakeVault>();
        vault->running = running;
        // Set for both rows, but it matters only when the service runs; otherwise write() must not
        // be called at all.
        vault->writeFails = true;
        {
            EncryptedFileStore store(path(), std::chrono::seconds(5), vault);
            runTask(store.write(QStringLiteral("tovran_auth_token"), QStringLiteral("abc")));
            QCOMPARE(fileBytes(store.keyFilePath()).size(), 32);
            QCOMPARE(QFile::permissions(store.keyFilePath()) & othersMayAccess, QFileDevice::Permissions());
        }
        // Checked before the next store adds requests of its own. A running service is asked once,
        // answers notFound, and refuses the one write that follows: 1 + 1 = 2. One that is not
        // running gets no request.
        QCOMPARE(vault->reads + vault->writes, running ? 2 : 0);
        EncryptedFileStore restarted(path(), std::chrono::seconds(5), vault);
        QCOMPARE(runTask(restarted.read(QStringLiteral("tovran_auth_token"))), std::optional<QString>(QStringLiteral("abc")));
    }

    // A service that runs but will not say (locked, refused, silent) may well
    // hold the key: nothing is read as empty, no new key replaces it.
    void secretServiceThatWillNotAnswer_failsWithoutLosingTheStore() {
        auto vault = std::make_shared<FakeVault>();
        {
            // The first write places the key in the vault, so the data can be opened only with the
            // vault's help.
            EncryptedFileStore store(path(), std::chrono::seconds(5), vault);
            runTask(store.write(QStringLiteral("tovran_auth_token"), QStringLiteral("abc")));
        }
        const QByteArray key = vault->held;
        vault->readFails = true;
        // A new instance, because the first one could still have known the key.
        EncryptedFileStore locked(path(), std::chrono::seconds(5), vault);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(locked.read(QStringLiteral("tovran_auth_token"))));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(locked.write(QStringLiteral("theme_mode"), QStringLiteral("dark"))));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(locked.remove(QStringLiteral("tovran_auth_token"))));
        // A failed answer is not notFound: making a new key here would overwrite the one that
        // opens the data. No key file may appear as a substitute either.
        QCOMPARE(vault->held, key);
        QVERIFY(!QFileInfo::exists(locked.keyFilePath()));
        vault->readFails = false;
        // The same instance recovers once the service answers, so an earlier failure must not be
        // remembered.
        QCOMPARE(runTask(locked.read(QStringLiteral("tovran_auth_token"))), std::optional<QString>(QStringLiteral("abc")));
    }

    // A session without a bus: the desktop's own vault says so at once rather
    // than waiting on a service that is not there.
    void keychainWithoutSessionBus_isUnavailable() {
        KeychainKeyVault vault(QStringLiteral("TOVRAN AWS test"), QStringLiteral("secure_store key"),
                               std::chrono::seconds(5));
        // Depends on the bus address set in initTestCase, which points to a socket that does not
        // exist.
        QVERIFY(!vault.available());
        EncryptedFileStore store(path(), std::chrono::seconds(5), std::make_shared<KeychainKeyVault>(
                                                                     QStringLiteral("TOVRAN AWS test"),
                                                                     QStringLiteral("secure_store key"), std::chrono::seconds(5)));
        // As the vault reports itself unavailable, the write must succeed by keeping the key in
        // its file.
        runTask(store.write(QStringLiteral("a"), QStringLiteral("1")));
        QCOMPARE(fileBytes(store.keyFilePath()).size(), 32);
    }

    void writes_leaveNoTemporaryFiles() {
        EncryptedFileStore store(path());
        for (int i = 0; i < 20; ++i) {
            // Goes round k0, k1 and k2 with values that grow from 0 to 950 characters, so files
            // are both created and replaced. The removals at i = 0, 4, 8, 12 and 16 mix in saves
            // that shrink the store.
            runTask(store.write(QStringLiteral("k%1").arg(i % 3), QString(i * 50, QLatin1Char('x'))));
            if (i % 4 == 0) runTask(store.remove(QStringLiteral("k0")));
        }
        // Lists folders and hidden entries too, so a leftover lock file or a half-written copy
        // would be counted.
        const QStringList entries = QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The last writes, at i = 17, 18 and 19, come after the last removal, so the store ends
        // with three entries and needs both its data and its key file.
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.contains(QFileInfo(store.dataFilePath()).fileName()));
        QVERIFY(entries.contains(QFileInfo(store.keyFilePath()).fileName()));
    }
};

// Provides a QCoreApplication without a GUI; the timers behind the vault's pauses need its event
// loop, but no display.
QTEST_GUILESS_MAIN(EncryptedFileStoreTest)
#include "tst_encrypted_file_store.moc"
