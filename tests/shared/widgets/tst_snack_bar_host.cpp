#include "shared/theme/app_theme.h"
#include "shared/widgets/snack_bar_host.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tovran;

class TestSnackBarHost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::prepareApplication(); }

    void message_isBottomCentredAndClosesByItself() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.resize(800, 600);
        auto *host = SnackBarHost::install(&window);
        host->setDurationMs(40);
        auto *inner = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(SnackBarHost::of(inner), host);
        SnackBarHost::showMessage(inner, QStringLiteral("Saved."));
        QVERIFY(host->isVisible());
        QCOMPARE(host->currentText(), QStringLiteral("Saved."));
        QVERIFY(qAbs(host->x() + host->width() / 2 - window.width() / 2) <= 1);
        QVERIFY(host->geometry().bottom() < window.height());
        QVERIFY(host->geometry().bottom() > window.height() - 40);
        QTRY_VERIFY(!host->isVisible());
        QCOMPARE(host->currentText(), QString());
    }

    void newMessage_replacesTheOneShowing_withItsOwnColour() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::darkTheme());
        window.resize(600, 400);
        auto *host = SnackBarHost::install(&window);
        QCOMPARE(SnackBarHost::install(&window), host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        host->show(QStringLiteral("Could not save."), QColor(0xFFDC2626));
        host->show(QStringLiteral("Saved."), QColor(0xFF15803D));
        QCOMPARE(host->currentText(), QStringLiteral("Saved."));
        QCOMPARE(host->findChildren<QLabel *>().size(), 1);
        const QImage picture = host->grab().toImage();
        QCOMPARE(picture.pixelColor(picture.width() / 2, 2).rgb(), QColor(0xFF15803D).rgb());

        // Without a colour, the theme's bar colour.
        host->show(QStringLiteral("Done."));
        const QImage plain = host->grab().toImage();
        QCOMPARE(plain.pixelColor(plain.width() / 2, 2).rgb(), AppTheme::darkTheme().snackBarBackground.rgb());
    }

    // A message with an action: the button runs it once and closes the bar;
    // the next plain message offers no button.
    void action_runsOnce_andClosesTheBar() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.resize(800, 600);
        auto *host = SnackBarHost::install(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int runs = 0;
        host->show(QStringLiteral("Report saved to /home/u/Downloads/r.pdf"), std::nullopt, 6000,
                   SnackBarHost::Action{QStringLiteral("Open Folder"), [&runs] { ++runs; }});
        QCOMPARE(host->currentDurationMs(), 6000);
        QVERIFY(host->actionButton());
        QVERIFY(host->actionButton()->geometry().right() <= host->width());
        host->actionButton()->click();
        QCOMPARE(runs, 1);
        QVERIFY(!host->isShowing());
        host->show(QStringLiteral("Saved."));
        QVERIFY(!host->actionButton());
        QCOMPARE(host->currentDurationMs(), SnackBarHost::defaultDurationMs);
    }

    void widgetWithoutHost_showsNothing() {
        QWidget lonely;
        QVERIFY(!SnackBarHost::of(&lonely));
        SnackBarHost::showMessage(&lonely, QStringLiteral("Nobody hears this."));
    }
};

QTEST_MAIN(TestSnackBarHost)
#include "tst_snack_bar_host.moc"
