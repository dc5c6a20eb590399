/*
 * Checks how AuthTokenStorage saves, reads and clears the token and the user record. Most tests
 * use a real EncryptedFileStore in a temporary folder, where a second store over the same folder
 * plays the restarted program. The order and overlap of operations are checked with SlowStore, an
 * in-memory store that logs when a write or removal starts and ends. The keys are spelled out as
 * text, so changing them in the program, which would orphan sessions already saved, makes these
 * tests fail.
 */
#include "core/auth/auth_token_storage.h"
#include "core/platform/encrypted_file_store.h"
#include "support/test_helpers.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTimer>

using namespace tovran;
using namespace std::chrono_literals;
using tovran::test::runTask;

namespace {

// A store whose every operation takes a little while and is logged as it
// starts and ends, so the order and overlap of operations can be checked.
class SlowStore : public SecureStore {
public:
    QStringList log;
    QMap<QString, QString> values;

    // Key and value are taken by copy in these coroutines because they are used again after the
    // wait, when a caller's reference might be gone. Reads are not logged, so they do not disturb
    // the expected sequences.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_await QCoro::sleepFor(5ms);
        if (!values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        log << QStringLiteral("start write ") + key;
        // The wait hands control back between the two log entries. If the caller started another
        // operation without waiting for this one, its start would appear before this end.
        co_await QCoro::sleepFor(20ms);
        // Stored before the end is logged, so an "end write" entry means that the value is in
        // place.
        values.insert(key, value);
        log << QStringLiteral("end write ") + key;
    }
    QCoro::Task<void> remove(QString key) override {
        log << QStringLiteral("start remove ") + key;
        co_await QCoro::sleepFor(20ms);
        values.remove(key);
        log << QStringLiteral("end remove ") + key;
    }
};

AuthSession sampleSession(const QString &token) {
    return AuthSession::fromUserJson(
        token, Json::parse(R"({"id":4,"name":"Ana","role":"bdrrm","permissions":["alerts:view"],"is_active":true})"));
}

} // namespace

class AuthTokenStorageTest : public QObject {
    Q_OBJECT

private:
    // Declared before store_, so it is destroyed after it and the folder outlives the test's own
    // reference to the store.
    std::unique_ptr<QTemporaryDir> dir_;
    std::shared_ptr<EncryptedFileStore> store_;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        store_ = std::make_shared<EncryptedFileStore>(dir_->path());
    }

    void saveSession_storesTokenAsReceivedAndReadsItTrimmed() {
        const AuthSession session = sampleSession(QStringLiteral("  7|token-value \t"));
        // The temporary AuthTokenStorage lives until the end of the statement, and runTask()
        // finishes the task within it.
        runTask(AuthTokenStorage(store_).saveSession(session));

        // After a restart: a new store over the same folder.
        auto restarted = std::make_shared<EncryptedFileStore>(dir_->path());
        QCOMPARE(runTask(restarted->read(QStringLiteral("tovran_auth_token"))),
                 std::optional<QString>(QStringLiteral("  7|token-value \t")));
        QCOMPARE(runTask(restarted->read(QStringLiteral("tovran_auth_user"))),
                 std::optional<QString>(QString::fromStdString(session.toStorageJson().dump())));
        // The same stored text comes back without its outer white space: the token is kept raw on
        // disk and trimmed only when read through readToken().
        QCOMPARE(runTask(AuthTokenStorage(restarted).readToken()), std::optional<QString>(QStringLiteral("7|token-value")));
    }

    void readToken_missingOrBlankIsAbsent_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("token");
        QTest::newRow("missing") << false << QString();
        QTest::newRow("empty") << true << QString();
        QTest::newRow("blanks") << true << QStringLiteral("  \t\n ");
    }
    void readToken_missingOrBlankIsAbsent() {
        QFETCH(bool, stored);
        QFETCH(QString, token);
        // The "missing" row writes nothing, so the key is truly absent there, while "empty" stores
        // an empty text. Both must read as no token.
        if (stored) runTask(store_->write(QStringLiteral("tovran_auth_token"), token));
        QCOMPARE(runTask(AuthTokenStorage(store_).readToken()), std::nullopt);
    }

    void clear_removesTokenAndUserRecord() {
        AuthTokenStorage storage(store_);
        // A value that does not belong to the session, stored to show that clear() removes its own
        // two keys and does not empty the store.
        runTask(store_->write(QStringLiteral("theme_mode"), QStringLiteral("dark")));
        runTask(storage.saveSession(sampleSession(QStringLiteral("abc"))));
        runTask(storage.clear());
        QCOMPARE(runTask(storage.readToken()), std::nullopt);
        QCOMPARE(runTask(store_->read(QStringLiteral("tovran_auth_token"))), std::nullopt);
        QCOMPARE(runTask(store_->read(QStringLiteral("tovran_auth_user"))), std::nullopt);
        // Other values of the program stay.
        QCOMPARE(runTask(store_->read(QStringLiteral("theme_mode"))), std::optional<QString>(QStringLiteral("dark")));
        // Clearing again, with nothing stored, is no error.
        runTask(storage.clear());
    }

    void saveSession_writesUserRecordAfterToken() {
        auto slow = std::make_shared<SlowStore>();
        runTask(AuthTokenStorage(slow).saveSession(sampleSession(QStringLiteral("abc"))));
        // The second write may start only after the first has ended. If saving is cut short
        // between the two, the store holds a token without its new user record, not a record
        // without its token.
        QCOMPARE(slow->log.mid(0, 4), (QStringList{"start write tovran_auth_token", "end write tovran_auth_token",
                                                   "start write tovran_auth_user", "end write tovran_auth_user"}));
    }

    void clear_startsBothRemovalsTogether() {
        auto slow = std::make_shared<SlowStore>();
        // Filled directly rather than through write(), so the log starts with the removals.
        slow->values = {{"tovran_auth_token", "abc"}, {"tovran_auth_user", "{}"}};
        runTask(AuthTokenStorage(slow).clear());
        // Two starts in a row show the overlap. Had clear() waited for the first removal, the
        // second entry would be "end remove tovran_auth_token".
        QCOMPARE(QStringList(slow->log.mid(0, 2)),
                 (QStringList{"start remove tovran_auth_token", "start remove tovran_auth_user"}));
        // Both ends must be logged by the time clear() has finished, so it waits for both
        // removals. Their order is left open, since either may end first.
        QVERIFY(slow->log.contains(QStringLiteral("end remove tovran_auth_token")));
        QVERIFY(slow->log.contains(QStringLiteral("end remove tovran_auth_user")));
        QVERIFY(slow->values.isEmpty());
    }
};

// No GUI is needed, but the timers behind SlowStore need the event loop of an application object.
QTEST_GUILESS_MAIN(AuthTokenStorageTest)
#include "tst_auth_token_storage.moc"
