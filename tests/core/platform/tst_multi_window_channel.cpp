/*
 * Exercises the calls that windows of one process make to each other. A service built without an
 * id acts as the main window and sets a handler. A service built with a registered id speaks for
 * that window, and its calls reach the same handler through a queued delivery. The tests also
 * cover the placing of a window and the creation of one through a factory. Window ids, widgets and
 * the factory sit in one shared registry, so it is reset after each test.
 */
#include "shared/platform/windows/windows_multi_window_service.h"
#include "support/test_helpers.h"

#include <QTest>

using namespace tovran;
using tovran::test::runTask;

class TstMultiWindowChannel : public QObject {
    Q_OBJECT

private slots:
    // Runs after a failed test as well. Without it the next test would still see registered
    // windows and a factory that refers to a local variable of the finished test.
    void cleanup() { MultiWindowRegistry::instance().reset(); }

    void invoke_isDeliveredQueuedWithJsonText() {
        WindowsMultiWindowService main;
        bool handled = false;
        main.setOperationsCenterDataHandler([&](QString method, QString arguments) -> QCoro::Task<QString> {
            handled = true;
            // The arguments go in without quotes, so the reply is valid JSON only if they arrive
            // as JSON text. Had they been encoded a second time, the echo would be a quoted
            // string.
            co_return QStringLiteral(R"({"method":"%1","echo":%2})").arg(method, arguments);
        });
        WindowsMultiWindowService detached(MultiWindowRegistry::instance().registerWindow(QStringLiteral("{}")));
        // A QCoro task starts running at the call, up to its first suspension. A handler called
        // directly would therefore have set the flag by the next line.
        auto pending = detached.invokeOperationsCenterData(QStringLiteral("operations_center.live_snapshot"),
                                                           QStringLiteral(R"({"a":1})"));
        // Never handled inside the caller's own call.
        QVERIFY(!handled);
        const QString reply = runTask(std::move(pending));
        QCOMPARE(reply, QStringLiteral(R"({"method":"operations_center.live_snapshot","echo":{"a":1}})"));
    }

    // The error type tells the two cases apart: with no handler the call fails with runtime_error,
    // while an exception thrown by the handler reaches the caller with its own type.
    void invoke_unknownMethodFails_andNoHandlerFails() {
        WindowsMultiWindowService main;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(main.invokeOperationsCenterData(QStringLiteral("x"))));
        main.setOperationsCenterDataHandler([](QString method, QString) -> QCoro::Task<QString> {
            if (method != QLatin1String("operations_center.alert_snapshot")) throw std::invalid_argument("unknown method");
            co_return QStringLiteral("{}");
        });
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 runTask(main.invokeOperationsCenterData(QStringLiteral("nope"))));
        QCOMPARE(runTask(main.invokeOperationsCenterData(QStringLiteral("operations_center.alert_snapshot"))),
                 QStringLiteral("{}"));
        // Clearing the handler brings back the first error, even for a method that was answered a
        // moment ago.
        main.setOperationsCenterDataHandler(std::nullopt);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(main.invokeOperationsCenterData(QStringLiteral("operations_center.alert_snapshot"))));
    }

    // A position or size beyond any desktop is never converted: the window
    // is centred at its smallest instead.
    void configureSecondaryWindow_outOfRangeNumbersCentre() {
        QWidget centred;
        QWidget hostile;
        MultiWindowRegistry &registry = MultiWindowRegistry::instance();
        const QString centredId = registry.registerWindow(QStringLiteral("{}"));
        const QString hostileId = registry.registerWindow(QStringLiteral("{}"));
        registry.attachWidget(centredId, &centred);
        registry.attachWidget(hostileId, &hostile);
        // The reference window: a size of zero and no position give the smallest size, centred.
        runTask(WindowsMultiWindowService(centredId)
                    .configureSecondaryWindow(QStringLiteral("A"), 0, 0, std::nullopt, std::nullopt, false));
        runTask(WindowsMultiWindowService(hostileId)
                    .configureSecondaryWindow(QStringLiteral("B"), 1e300, -1e300, 24, -1e300, false));
        QCOMPARE(hostile.size(), QSize(520, 340));
        QCOMPARE(hostile.pos(), centred.pos());
        // The size is usable and is kept. The top coordinate lies 24 below the smallest int, so it
        // can't be converted, and the usable left value of 40.4 is dropped with it.
        runTask(WindowsMultiWindowService(hostileId)
                    .configureSecondaryWindow(QStringLiteral("B"), 800, 600, 40.4, -2147483672.0, false));
        QCOMPARE(hostile.size(), QSize(800, 600));
        // Centred as well; QRect's centre rounds by a pixel with the size.
        QVERIFY((hostile.frameGeometry().center() - centred.frameGeometry().center()).manhattanLength() <= 4);
    }

    void createWindow_givesIdAndArgumentToTheNewWindow() {
        QString builtFor;
        // The factory is handed only the id. The new window fetches its argument afterwards
        // through a service built with that id.
        MultiWindowRegistry::instance().setWindowFactory([&](const QString &id) { builtFor = id; });
        WindowsMultiWindowService main;
        const auto id = runTask(main.createWindow(QStringLiteral(R"({"kind":"operations_center_smoke"})")));
        QVERIFY(id.has_value());
        QCOMPARE(builtFor, *id);
        WindowsMultiWindowService created(*id);
        QCOMPARE(runTask(created.currentWindowArguments()), QStringLiteral(R"({"kind":"operations_center_smoke"})"));
        QCOMPARE(runTask(created.currentWindowId()), id);
        // The main window has no launch argument and gets an empty string, and an id made of
        // blanks counts as no id.
        QCOMPARE(runTask(main.currentWindowArguments()), QString());
        WindowsMultiWindowService blank(QStringLiteral("  "));
        QVERIFY(!runTask(blank.currentWindowId()).has_value());
    }
};

// The placement test creates QWidget objects, which need a full QApplication.
QTEST_MAIN(TstMultiWindowChannel)
#include "tst_multi_window_channel.moc"
