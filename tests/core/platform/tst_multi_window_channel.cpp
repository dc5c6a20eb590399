#include "shared/platform/windows/windows_multi_window_service.h"
#include "support/test_helpers.h"

#include <QTest>

using namespace tovran;
using tovran::test::runTask;

class TstMultiWindowChannel : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { MultiWindowRegistry::instance().reset(); }

    void invoke_isDeliveredQueuedWithJsonText() {
        WindowsMultiWindowService main;
        bool handled = false;
        main.setOperationsCenterDataHandler([&](QString method, QString arguments) -> QCoro::Task<QString> {
            handled = true;
            co_return QStringLiteral(R"({"method":"%1","echo":%2})").arg(method, arguments);
        });
        WindowsMultiWindowService detached(MultiWindowRegistry::instance().registerWindow(QStringLiteral("{}")));
        auto pending = detached.invokeOperationsCenterData(QStringLiteral("operations_center.live_snapshot"),
                                                           QStringLiteral(R"({"a":1})"));
        // Never handled inside the caller's own call.
        QVERIFY(!handled);
        const QString reply = runTask(std::move(pending));
        QCOMPARE(reply, QStringLiteral(R"({"method":"operations_center.live_snapshot","echo":{"a":1}})"));
    }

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
        main.setOperationsCenterDataHandler(std::nullopt);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(main.invokeOperationsCenterData(QStringLiteral("operations_center.alert_snapshot"))));
    }

    void createWindow_givesIdAndArgumentToTheNewWindow() {
        QString builtFor;
        MultiWindowRegistry::instance().setWindowFactory([&](const QString &id) { builtFor = id; });
        WindowsMultiWindowService main;
        const auto id = runTask(main.createWindow(QStringLiteral(R"({"kind":"operations_center_smoke"})")));
        QVERIFY(id.has_value());
        QCOMPARE(builtFor, *id);
        WindowsMultiWindowService created(*id);
        QCOMPARE(runTask(created.currentWindowArguments()), QStringLiteral(R"({"kind":"operations_center_smoke"})"));
        QCOMPARE(runTask(created.currentWindowId()), id);
        QCOMPARE(runTask(main.currentWindowArguments()), QString());
        WindowsMultiWindowService blank(QStringLiteral("  "));
        QVERIFY(!runTask(blank.currentWindowId()).has_value());
    }
};

QTEST_MAIN(TstMultiWindowChannel)
#include "tst_multi_window_channel.moc"
