/*
 * Runs an AppThemeController against a FakeStore that lives in memory, and last against a real
 * EncryptedFileStore in a temporary directory. The tests share one pattern: set the store's
 * switches or contents, drive the controller's coroutines to their end with runTask, then compare
 * the mode, the signal count and the store's counters. Where the moment matters, a test holds the
 * pending task itself and acts on the controller while the read is still waiting.
 */
#include "core/platform/encrypted_file_store.h"
#include "shared/theme/app_theme_controller.h"
#include "shared/theme/secure_app_theme_preference_store.h"
#include "support/test_helpers.h"

#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTimer>

#include <chrono>
#include <functional>
#include <stdexcept>

using namespace tovran;
using tovran::test::runTask;

namespace {

// An in-memory store that counts its calls and can fail or answer late.
class FakeStore : public SecureStore {
public:
    QMap<QString, QString> values;
    int reads = 0;
    int writes = 0;
    bool failReads = false;
    bool failWrites = false;
    bool slowReads = false;
    std::function<void()> onWrite;

    // The key is taken by value so that it lives in the coroutine's own frame across the wait. The
    // call is counted before any wait or failure, so `reads` includes reads that end in an
    // exception.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++reads;
        if (slowReads) co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (failReads) throw std::runtime_error("store unreadable");
        if (!values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        ++writes;
        // The hook runs before the failure and before the insert, so it sees the world as it was
        // when the write was asked for.
        if (onWrite) onWrite();
        if (failWrites) throw std::runtime_error("disk full");
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        values.remove(key);
        co_return;
    }
};

// Spelled out here so that a changed key in the controller, which would lose the choices users
// have stored, fails these tests.
const QString key = QStringLiteral("tovran_ui_theme_mode");

} // namespace

class TestAppThemeController : public QObject {
    Q_OBJECT

private slots:
    void initialize_restoresStoredChoice_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<AppThemeMode>("expected");
        QTest::newRow("absent") << std::optional<QString>() << AppThemeMode::system;
        QTest::newRow("dark") << std::optional<QString>(QStringLiteral("dark")) << AppThemeMode::dark;
        QTest::newRow("dark padded capitals") << std::optional<QString>(QStringLiteral("  DARK \n")) << AppThemeMode::dark;
        QTest::newRow("light mixed case") << std::optional<QString>(QStringLiteral("Light")) << AppThemeMode::light;
        QTest::newRow("system") << std::optional<QString>(QStringLiteral("system")) << AppThemeMode::system;
        // Unlike "absent", this row does put an entry in the store, so the controller gets a value
        // and has to turn it down.
        QTest::newRow("empty") << std::optional<QString>(QString()) << AppThemeMode::system;
        QTest::newRow("unknown word") << std::optional<QString>(QStringLiteral("midnight")) << AppThemeMode::system;
        QTest::newRow("inner blank") << std::optional<QString>(QStringLiteral("da rk")) << AppThemeMode::system;
    }

    void initialize_restoresStoredChoice() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(AppThemeMode, expected);
        auto store = std::make_shared<FakeStore>();
        if (stored) store->values.insert(key, *stored);
        AppThemeController controller(store);
        QSignalSpy changed(&controller, &AppThemeController::changed);

        runTask(controller.initialize());

        QCOMPARE(controller.themeMode(), expected);
        QVERIFY(controller.isInitialized());
        // One notification is expected even where the outcome is the system theme the controller
        // began with. No write may follow: the padded "  DARK \n" is read as dark but stays in the
        // store as it was.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store->writes, 0);
    }

    void initialize_secondCall_readsNothing() {
        auto store = std::make_shared<FakeStore>();
        store->values.insert(key, QStringLiteral("dark"));
        AppThemeController controller(store);
        runTask(controller.initialize());
        // Changes the store behind the controller's back: a second read would turn the mode to
        // light.
        store->values.insert(key, QStringLiteral("light"));
        QSignalSpy changed(&controller, &AppThemeController::changed);

        runTask(controller.initialize());

        QCOMPARE(store->reads, 1);
        QCOMPARE(controller.themeMode(), AppThemeMode::dark);
        QCOMPARE(changed.count(), 0);
    }

    void initialize_unreadableStore_usesSystemAndSaysWhy() {
        auto store = std::make_shared<FakeStore>();
        store->failReads = true;
        AppThemeController controller(store);
        // Moves the mode away from its initial system value first; otherwise the check for system
        // below would pass even if the failed restore had set nothing.
        runTask(controller.setThemeMode(AppThemeMode::dark));

        // Has to come before the call that logs. QTest also fails the test when the announced
        // message does not appear, so this line checks the wording too.
        QTest::ignoreMessage(QtDebugMsg, "Unable to restore UI theme preference; using system theme: store unreadable");
        runTask(controller.initialize());

        QCOMPARE(controller.themeMode(), AppThemeMode::system);
        QVERIFY(controller.isInitialized());
    }

    // There is no row for system: it is the mode a new controller has, so choosing it first would
    // be no change and write nothing.
    void setThemeMode_storesNameAndNotifiesBeforeWriting_data() {
        QTest::addColumn<AppThemeMode>("mode");
        QTest::addColumn<QString>("stored");
        QTest::newRow("light") << AppThemeMode::light << QStringLiteral("light");
        QTest::newRow("dark") << AppThemeMode::dark << QStringLiteral("dark");
    }

    void setThemeMode_storesNameAndNotifiesBeforeWriting() {
        QFETCH(AppThemeMode, mode);
        QFETCH(QString, stored);
        auto store = std::make_shared<FakeStore>();
        AppThemeController controller(store);
        QSignalSpy changed(&controller, &AppThemeController::changed);
        // Starts at -1 so that "no write happened" can be told from "written before the
        // notification", which would leave 0.
        int notificationsAtWrite = -1;
        store->onWrite = [&] { notificationsAtWrite = changed.count(); };

        runTask(controller.setThemeMode(mode));

        QCOMPARE(controller.themeMode(), mode);
        QCOMPARE(store->values.value(key), stored);
        QCOMPARE(notificationsAtWrite, 1);
        QCOMPARE(changed.count(), 1);

        // Back to system writes the name too.
        runTask(controller.setThemeMode(AppThemeMode::system));
        QCOMPARE(store->values.value(key), QStringLiteral("system"));
    }

    void setThemeMode_unchanged_writesNothingAndNotifiesNobody() {
        auto store = std::make_shared<FakeStore>();
        store->values.insert(key, QStringLiteral("dark"));
        AppThemeController controller(store);
        runTask(controller.initialize());
        QSignalSpy changed(&controller, &AppThemeController::changed);

        runTask(controller.setThemeMode(AppThemeMode::dark));

        QCOMPARE(store->writes, 0);
        QCOMPARE(changed.count(), 0);

        // The initial system choice is no change either, before initialisation.
        AppThemeController fresh(store);
        QSignalSpy freshChanged(&fresh, &AppThemeController::changed);
        // The store still holds "dark", but this controller has not read it. The new choice is
        // compared with the mode in memory, not with the stored one.
        runTask(fresh.setThemeMode(AppThemeMode::system));
        QCOMPARE(store->writes, 0);
        QCOMPARE(freshChanged.count(), 0);
    }

    void setThemeMode_unwritableStore_keepsChoiceAndSaysWhy() {
        auto store = std::make_shared<FakeStore>();
        store->failWrites = true;
        AppThemeController controller(store);

        QTest::ignoreMessage(QtDebugMsg, "Unable to persist UI theme preference: disk full");
        runTask(controller.setThemeMode(AppThemeMode::light));

        QCOMPARE(controller.themeMode(), AppThemeMode::light);
    }

    void dispose_duringRestore_neitherNotifiesNorInitializes() {
        auto store = std::make_shared<FakeStore>();
        store->slowReads = true;
        store->values.insert(key, QStringLiteral("dark"));
        AppThemeController controller(store);
        QSignalSpy changed(&controller, &AppThemeController::changed);
        int notified = 0;
        connect(&controller, &AppThemeController::changed, this, [&notified] { ++notified; });

        // A QCoro task starts at once and runs to its first real wait, here the store's 20 ms
        // sleep. Both dispose calls therefore fall in the middle of the restore, and the second
        // one checks that disposing twice does no harm.
        auto pending = controller.initialize();
        controller.dispose();
        controller.dispose();
        runTask(std::move(pending));

        QVERIFY(!controller.isInitialized());
        QCOMPARE(notified, 0);
        // After dispose a new choice must neither reach the store nor raise the signal.
        runTask(controller.setThemeMode(AppThemeMode::light));
        QCOMPARE(store->writes, 0);
        QCOMPARE(changed.count(), 0);
    }

    void destroyedDuringRestore_doesNotTouchTheController() {
        auto store = std::make_shared<FakeStore>();
        store->slowReads = true;
        auto *controller = new AppThemeController(store);
        auto pending = controller->initialize();
        // The test keeps the task and the shared store, so the read still finishes after the
        // controller is gone; what follows the wait must not use the deleted object.
        delete controller;
        runTask(std::move(pending));
        QCOMPARE(store->reads, 1);
    }

    void encryptedStore_roundTripUnderItsKey() {
        // Declared before the stores so that it is destroyed after them, and the directory stays
        // until they are done.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto store = std::make_shared<EncryptedFileStore>(dir.path());
        {
            AppThemeController controller(store);
            runTask(controller.initialize());
            runTask(controller.setThemeMode(AppThemeMode::dark));
        }
        QCOMPARE(runTask(store->read(key)), std::optional<QString>(QStringLiteral("dark")));

        // A second store object on the same directory: the value has to come from disk, as after a
        // restart, and not from something the first store remembers.
        AppThemeController restarted(std::make_shared<EncryptedFileStore>(dir.path()));
        runTask(restarted.initialize());
        QCOMPARE(restarted.themeMode(), AppThemeMode::dark);
    }
};

QTEST_GUILESS_MAIN(TestAppThemeController)
#include "tst_app_theme_controller.moc"
