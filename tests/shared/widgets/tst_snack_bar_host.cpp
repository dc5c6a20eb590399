/*
 * Exercises the message bar that belongs to a window: install puts one host on it, and of and
 * showMessage reach that host from a widget inside. The tests show a message and then read back
 * its text, place, colour, duration and action button. Windows are shown and exposed before a
 * message is sent, so that positions are taken from a real layout. The placing rule is also
 * checked by itself, as plain arithmetic on rectangles through snackBarPlace.
 */
#include "shared/theme/app_theme.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/snack_bar_host.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tovran;

class TestSnackBarHost : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the application is prepared before the first window
    // gets a theme.
    void initTestCase() { AppTheme::prepareApplication(); }

    void message_isBottomCentredAndClosesByItself() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.resize(800, 600);
        auto *host = SnackBarHost::install(&window);
        // Short enough for the bar to close well within the time QTRY_VERIFY waits. The checks
        // before that run no event loop, so the timer cannot close the bar under them.
        host->setDurationMs(40);
        auto *inner = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(SnackBarHost::of(inner), host);
        SnackBarHost::showMessage(inner, QStringLiteral("Saved."));
        QVERIFY(host->isVisible());
        QCOMPARE(host->currentText(), QStringLiteral("Saved."));
        // The halves are whole-number divisions, so an odd width may put the two centres one pixel
        // apart.
        QVERIFY(qAbs(host->x() + host->width() / 2 - window.width() / 2) <= 1);
        // QRect::bottom() is the last row inside, so below 600 means within the window. Together
        // with the next line the bar must end between rows 561 and 599.
        QVERIFY(host->geometry().bottom() < window.height());
        QVERIFY(host->geometry().bottom() > window.height() - 40);
        QTRY_VERIFY(!host->isVisible());
        // Closing also clears the text, so an old message cannot be read from a closed bar.
        QCOMPARE(host->currentText(), QString());
    }

    // A message rises above the field it is about and above the controls
    // kept clear, whichever lies lower; with no room left it goes to the top.
    // Risen above its own field it stays over that field, inside the window.
    void place_coversNeitherItsFieldNorTheBarsKeptClear_data() {
        QTest::addColumn<QList<QRect>>("obstacles");
        QTest::addColumn<QRect>("about");
        QTest::addColumn<QRect>("expected");
        const QRect none;
        // The window is 600 by 400 and the bar 200 by 48. It is centred at (600 - 200) / 2 = 200
        // and ends 24 above the bottom edge: 400 - 24 - 48 = 328.
        QTest::newRow("nothing in the way") << QList<QRect>{} << none << QRect(200, 328, 200, 48);
        // The bar rises to 8 above the obstacle: 328 - 8 - 48 = 272.
        QTest::newRow("a bottom bar") << QList<QRect>{QRect(16, 328, 568, 62)} << none << QRect(200, 272, 200, 48);
        // The field ends at x 150 and the message starts at 200, so they do not meet and the
        // message keeps its usual place, even though it is about that field.
        QTest::newRow("a field to the side")
            << QList<QRect>{QRect(0, 300, 150, 30)} << QRect(0, 300, 150, 30) << QRect(200, 328, 200, 48);
        // Clearing the bottom bar gives 272, which then runs into the field at 250 to 274, so it
        // rises again to 250 - 8 - 48 = 194. One pass over the obstacles in an unlucky order would
        // not be enough.
        QTest::newRow("a field above the bar")
            << QList<QRect>{QRect(16, 328, 568, 62), QRect(100, 250, 300, 24)} << none << QRect(200, 194, 200, 48);
        // Rising above the obstacle would give 20 - 8 - 48 = -36, outside the window, so the bar
        // goes 8 below the top edge and overlaps.
        QTest::newRow("no room anywhere") << QList<QRect>{QRect(0, 20, 600, 380)} << none << QRect(200, 8, 200, 48);
        // Having risen above its own field, the bar is centred on it instead of on the window: 340
        // + 240 / 2 - 100 = 360.
        QTest::newRow("its field on the right")
            << QList<QRect>{QRect(340, 330, 240, 40)} << QRect(340, 330, 240, 40) << QRect(360, 274, 200, 48);
        // Centring on the field would give 390, but the bar stops 16 short of the window's right
        // edge: 600 - 16 - 200 = 384.
        QTest::newRow("its field at the right edge")
            << QList<QRect>{QRect(380, 330, 220, 40)} << QRect(380, 330, 220, 40) << QRect(384, 274, 200, 48);
        // Above the field the bar would start at 274, only 4 below the obstacle that ends at 270.
        // The gap of 8 counts too, so it rises to 194, and it keeps the x it got from its field.
        QTest::newRow("its field, then a bar kept clear")
            << QList<QRect>{QRect(340, 330, 240, 40), QRect(0, 250, 600, 20)} << QRect(340, 330, 240, 40)
            << QRect(360, 194, 200, 48);
    }
    void place_coversNeitherItsFieldNorTheBarsKeptClear() {
        QFETCH(QList<QRect>, obstacles);
        QFETCH(QRect, about);
        QFETCH(QRect, expected);
        // The table has no optional column, so a null rectangle stands for a message that is about
        // no field.
        const std::optional<QRect> aboutRect = about.isNull() ? std::nullopt : std::optional<QRect>(about);
        QCOMPARE(snackBarPlace(QRect(0, 0, 600, 400), QSize(200, 48), obstacles, aboutRect), expected);
    }

    void message_staysClearOfTheBottomBar_andOfTheFieldItIsAbout() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.resize(520, 340);
        auto *host = SnackBarHost::install(&window);
        auto *bar = new QWidget(&window);
        // The bar fills rows 258 to 329 of a 340 high window, so there is no room for a message
        // beneath it.
        bar->setGeometry(16, 258, 488, 72);
        SnackBarHost::keepClearOf(bar);
        auto *field = new QPushButton(QStringLiteral("I live in Valmorant City"), &window);
        field->setGeometry(40, 200, 300, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        SnackBarHost::showMessage(field, QStringLiteral("Please confirm your residency."));
        // This message names no field, so it has to clear the bottom bar but is free to cover the
        // button it was sent from.
        QVERIFY(!host->geometry().intersects(bar->geometry()));
        QVERIFY(host->geometry().bottom() < bar->y());
        // The last argument names the field the message is about; now both the bar and the field
        // have to stay uncovered.
        SnackBarHost::showMessage(field, QStringLiteral("Please confirm your residency."), std::nullopt, field);
        QVERIFY(!host->geometry().intersects(bar->geometry()));
        QVERIFY(!host->geometry().intersects(field->geometry()));
        QVERIFY(host->geometry().top() >= 0);
        // A bar hidden with its page leaves the bottom free again.
        bar->hide();
        // The place is worked out afresh for each message, and a hidden widget no longer counts
        // although it was given to keepClearOf.
        host->show(QStringLiteral("Saved."));
        QVERIFY(host->geometry().bottom() > window.height() - 40);
    }

    void newMessage_replacesTheOneShowing_withItsOwnColour() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::darkTheme());
        window.resize(600, 400);
        auto *host = SnackBarHost::install(&window);
        // Installing again must hand back the host already there, not put a second bar on the
        // window.
        QCOMPARE(SnackBarHost::install(&window), host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        host->show(QStringLiteral("Could not save."), QColor(0xFFDC2626));
        host->show(QStringLiteral("Saved."), QColor(0xFF15803D));
        QCOMPARE(host->currentText(), QStringLiteral("Saved."));
        // No events have been processed since the second message, so a label merely waiting for
        // deleteLater would still be found here.
        QCOMPARE(host->findChildren<QLabel *>().size(), 1);
        const QImage picture = host->grab().toImage();
        // Two pixels below the top edge at mid-width lies in the bar's fill, clear of the text and
        // the rounded corners. rgb() leaves transparency out of the comparison.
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
        // The duration belongs to this message; the plain one at the end has to be back at the
        // default.
        host->show(QStringLiteral("Report saved to /home/u/Downloads/r.pdf"), std::nullopt, 6000,
                   SnackBarHost::Action{QStringLiteral("Open Folder"), [&runs] { ++runs; }});
        QCOMPARE(host->currentDurationMs(), 6000);
        QVERIFY(host->actionButton());
        QVERIFY(host->actionButton()->geometry().right() <= host->width());
        // click() runs the action before it returns, so the count and the closed state can be
        // checked at once.
        host->actionButton()->click();
        QCOMPARE(runs, 1);
        QVERIFY(!host->isShowing());
        host->show(QStringLiteral("Saved."));
        QVERIFY(!host->actionButton());
        QCOMPARE(host->currentDurationMs(), SnackBarHost::defaultDurationMs);
    }

    // The bar may be red or green as well as dark, where the application's
    // blue ring would hardly show: focus on the action is a white border of
    // its own, the ring stands aside, and the text stays where it was.
    void action_showsKeyboardFocusWithAWhiteBorder() {
        FocusRing::install();
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.resize(800, 600);
        auto *host = SnackBarHost::install(&window);
        window.show();
        // A widget has focus only while its window is active, so being exposed is not enough for
        // this test.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Ten minutes, so the bar cannot close while the pictures are being compared.
        host->show(QStringLiteral("Could not save the report."), SnackBarHost::failureColor, 600000,
                   SnackBarHost::Action{QStringLiteral("Retry"), [] {}});
        QPushButton *action = host->actionButton();
        QVERIFY(action);
        const QSize size = action->size();
        // Taken before the button gets focus, as the picture to compare the focused one with.
        const QImage plain = action->grab().toImage();
        // The reason given is the one a Tab key press would give, so this counts as keyboard
        // focus.
        action->setFocus(Qt::TabFocusReason);
        QVERIFY(action->hasFocus());
        QCOMPARE(FocusRing::ringedWidget(), nullptr);
        QCOMPARE(action->size(), size);
        const QImage focused = action->grab().toImage();
        const QRgb white = QColor(Qt::white).rgb();
        // The middle of each side is tested because the corners are rounded. The last row and
        // column are at height - 1 and width - 1.
        for (const QPoint edge : {QPoint(focused.width() / 2, 0), QPoint(focused.width() / 2, focused.height() - 1),
                                  QPoint(0, focused.height() / 2), QPoint(focused.width() - 1, focused.height() / 2)}) {
            QCOMPARE(focused.pixelColor(edge).rgb(), white);
            QVERIFY(plain.pixelColor(edge).rgb() != white);
        }
        // Clear of the border's rounded corners.
        const QRect inside = focused.rect().adjusted(4, 4, -4, -4);
        // Equal pixels inside the border show that the text has not moved by so much as a pixel.
        QCOMPARE(focused.copy(inside), plain.copy(inside));
    }

    void widgetWithoutHost_showsNothing() {
        QWidget lonely;
        QVERIFY(!SnackBarHost::of(&lonely));
        // Without a host the message is dropped; the test passes if the call simply returns.
        SnackBarHost::showMessage(&lonely, QStringLiteral("Nobody hears this."));
    }
};

QTEST_MAIN(TestSnackBarHost)
#include "tst_snack_bar_host.moc"
