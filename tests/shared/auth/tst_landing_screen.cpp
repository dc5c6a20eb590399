/*
 * Drives the landing page in a real window: its two layouts, its behaviour in very small windows,
 * the ways out of it and the hover effect of its cards. Each test builds its own window and makes
 * the landing page the navigator's root, so the depth starts at 1. The server address is only a
 * placeholder here, as these tests look at layout and navigation and sign nobody in.
 */
#include "auth_screen_fixture.h"

#include "features/onboarding/registration_onboarding_screen.h"
#include "shared/auth/auth_screen_layout.h"
#include "shared/auth/landing_components.h"
#include "shared/auth/landing_screen.h"
#include "shared/auth/login_screen.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/widget_reach.h"

#include <QPushButton>

using namespace tovran;
using tovran::test::AuthScreenWindow;
using tovran::test::widgetsOutOfReach;

class TestLandingScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        // With durations scaled to zero, the hover test can compare the end values right after
        // sending its events.
        Motion::setDurationScale(0);
    }

    void layout_followsTheContentWidth_andTheGridItsOwn_data() {
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<int>("gridColumns");
        // Side by side, the hero panel is narrow: its tiles go into one column.
        QTest::newRow("1040") << 1040 << true << 1;
        QTest::newRow("1039") << 1039 << false << 2;
        // Side by side again, but now the panel leaves the grid at least 620, the width from which
        // it takes two columns.
        QTest::newRow("1400") << 1400 << true << 2;
        // Stacked, yet 560 is below 620, so even the full content width gives one column.
        QTest::newRow("560") << 560 << false << 1;
    }
    void layout_followsTheContentWidth_andTheGridItsOwn() {
        QFETCH(int, contentWidth);
        QFETCH(bool, sideBySide);
        QFETCH(int, gridColumns);
        // The shell keeps 48 of the width for padding, so a content width of 1040 needs a window
        // of 1088.
        AuthScreenWindow w(QStringLiteral("http://127.0.0.1:9"), QSize(contentWidth + 48, 900));
        auto *landing = new LandingScreen;
        w.navigator->setRoot(landing);
        QVERIFY(w.show());
        QCOMPARE(landing->isSideBySide(), sideBySide);
        // The column count may settle only after further layout passes, so it is polled instead of
        // read once.
        QTRY_COMPARE(landing->capabilityGrid()->columns(), gridColumns);
        // Ties the grid to the shared rule: its columns must follow from its own width, not from
        // the window's.
        QCOMPARE(landing->capabilityGrid()->columns(),
                 AuthScreenLayout::capabilityColumns(landing->capabilityGrid()->width()));
    }

    // In the smallest windows the panels' badges, tiles and chips keep
    // apart: what does not fit wraps or scrolls, nothing is squeezed or cut.
    void smallWindow_keepsEveryPartWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("520x340") << QSize(520, 340);
        QTest::newRow("640x400") << QSize(640, 400);
    }
    void smallWindow_keepsEveryPartWhole() {
        QFETCH(QSize, size);
        AuthScreenWindow w(QStringLiteral("http://127.0.0.1:9"), size);
        auto *landing = new LandingScreen;
        w.navigator->setRoot(landing);
        QVERIFY(w.show());
        // Lets pending layout work finish before positions are judged.
        QTest::qWait(50);
        const QStringList failures = widgetsOutOfReach(landing, landing);
        // The list of failures becomes the message, so a failed run names the widgets concerned.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("\n"))));
    }

    void onlyTheCardButtonsNavigate() {
        AuthScreenWindow w(QStringLiteral("http://127.0.0.1:9"), QSize(1400, 900));
        auto *landing = new LandingScreen;
        w.navigator->setRoot(landing);
        QVERIFY(w.show());

        // Clicks on a tile and on the card's body beside its button must leave the depth at 1,
        // although the card shows a pointing hand.
        QTest::mouseClick(landing->capabilityGrid(), Qt::LeftButton, {}, QPoint(40, 30));
        AccessGatewayCard *personnel = landing->personnelCard();
        QTest::mouseClick(personnel, Qt::LeftButton, {}, QPoint(personnel->width() / 2, 20));
        QCOMPARE(w.navigator->depth(), 1);
        QCOMPARE(personnel->cursor().shape(), Qt::PointingHandCursor);

        QTest::mouseClick(personnel->button(), Qt::LeftButton);
        QCOMPARE(w.navigator->depth(), 2);
        auto *login = qobject_cast<LoginScreen *>(w.navigator->top());
        QVERIFY(login);
        // Without a barangay choice, "Create account" leads to the onboarding.
        QTest::mouseClick(login->createAccountButton(), Qt::LeftButton);
        QCOMPARE(w.navigator->depth(), 3);

        // The landing page is the root, so it outlives this call and its pointer can be used
        // again.
        w.navigator->popToFirst();
        QTest::mouseClick(landing->citizenCard()->button(), Qt::LeftButton);
        QCOMPARE(w.navigator->depth(), 2);
        QVERIFY(qobject_cast<RegistrationOnboardingScreen *>(w.navigator->top()));
    }

    void hover_liftsTheCardAndComesBack() {
        AuthScreenWindow w(QStringLiteral("http://127.0.0.1:9"), QSize(1400, 900));
        auto *landing = new LandingScreen;
        w.navigator->setRoot(landing);
        QVERIFY(w.show());
        AccessGatewayCard *card = landing->citizenCard();
        // The events are sent straight to the card, so the test does not depend on where the real
        // mouse pointer is.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(card, &enter);
        QCOMPARE(card->hoverValue(), 1.0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(card, &leave);
        QCOMPARE(card->hoverValue(), 0.0);
    }
};

QTEST_MAIN(TestLandingScreen)
#include "tst_landing_screen.moc"
