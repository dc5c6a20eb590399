/*
 * Checks that waiting on a modal dialog ends when it is closed with a value, rejected, or
 * destroyed with its parent. The ending is queued on a zero-delay timer before the wait starts,
 * because the wait holds the test function and no later line could end it.
 */
#include "shared/widgets/value_dialog.h"
#include "support/test_helpers.h"

#include <QTest>
#include <QTimer>

using namespace tovran;
using tovran::test::runTask;

class TestValueDialog : public QObject {
    Q_OBJECT

private slots:
    void closedWithValue_givesIt_data() {
        QTest::addColumn<bool>("async");
        QTest::newRow("exec") << false;
        QTest::newRow("awaited") << true;
    }
    void closedWithValue_givesIt() {
        QFETCH(bool, async);
        QWidget parent;
        auto *dialog = new ValueDialog(&parent);
        QTimer::singleShot(0, dialog, [dialog] { dialog->closeWith(QStringLiteral("approve")); });
        const auto value = async ? runTask(showModalAsync<QString>(dialog)) : showModal<QString>(dialog);
        QCOMPARE(value, std::optional<QString>(QStringLiteral("approve")));
    }

    void dismissed_givesNoValue() {
        QWidget parent;
        auto *dialog = new ValueDialog(&parent);
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        QCOMPARE(runTask(showModalAsync<int>(dialog)), std::nullopt);
    }

    // The window goes away under an open dialog: whoever waits is released.
    void destroyedWhileOpen_releasesTheWaiter() {
        auto *parent = new QWidget;
        auto *dialog = new ValueDialog(parent);
        // Deleting the parent also deletes its child dialog, so the task must finish without the
        // dialog ever being accepted or rejected.
        QTimer::singleShot(0, parent, [parent] { delete parent; });
        QCOMPARE(runTask(showModalAsync<int>(dialog), 2000), std::nullopt);
    }
};

QTEST_MAIN(TestValueDialog)
#include "tst_value_dialog.moc"
