/*
 * Pins the widths at which the sign-in and splash layouts switch, by calling static functions with
 * plain numbers, so no widget is built. Each table feeds the test function of the same name, and
 * its rows sit in pairs on either side of a threshold. Moving a threshold therefore breaks the
 * pair around it and leaves the others alone.
 */
#include "shared/auth/auth_map_background_shell.h"
#include "shared/auth/auth_screen_layout.h"
#include "shared/splash/splash_layout.h"

#include <QTest>

using namespace tovran;

// The widths at which the start and sign-in screens change their layout.
class TestAuthScreenLayout : public QObject {
    Q_OBJECT

private slots:
    void contentBreakpoints_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("landingSideBySide");
        QTest::addColumn<bool>("loginContextPanel");
        QTest::addColumn<int>("capabilityColumns");
        QTest::addColumn<bool>("onboardingContextPanel");
        QTest::addColumn<bool>("registerContextPanel");
        QTest::newRow("narrow") << 400 << false << false << 1 << false << false;
        // Each pair of rows from here on changes one column: 619/620 the capability columns,
        // 919/920 the login panel, 979/980 the onboarding panel, 999/1000 the registration panel,
        // 1039/1040 the landing page.
        QTest::newRow("619") << 619 << false << false << 1 << false << false;
        QTest::newRow("620") << 620 << false << false << 2 << false << false;
        QTest::newRow("919") << 919 << false << false << 2 << false << false;
        QTest::newRow("920") << 920 << false << true << 2 << false << false;
        QTest::newRow("979") << 979 << false << true << 2 << false << false;
        QTest::newRow("980") << 980 << false << true << 2 << true << false;
        QTest::newRow("999") << 999 << false << true << 2 << true << false;
        QTest::newRow("1000") << 1000 << false << true << 2 << true << true;
        QTest::newRow("1039") << 1039 << false << true << 2 << true << true;
        QTest::newRow("1040") << 1040 << true << true << 2 << true << true;
    }
    void contentBreakpoints() {
        QFETCH(int, width);
        QFETCH(bool, landingSideBySide);
        QFETCH(bool, loginContextPanel);
        QFETCH(int, capabilityColumns);
        QFETCH(bool, onboardingContextPanel);
        QFETCH(bool, registerContextPanel);
        QCOMPARE(AuthScreenLayout::onboardingShowsContextPanel(width), onboardingContextPanel);
        QCOMPARE(AuthScreenLayout::registerShowsContextPanel(width), registerContextPanel);
        QCOMPARE(AuthScreenLayout::landingIsSideBySide(width), landingSideBySide);
        QCOMPARE(AuthScreenLayout::loginShowsContextPanel(width), loginContextPanel);
        QCOMPARE(AuthScreenLayout::capabilityColumns(width), capabilityColumns);
    }

    void shellGivesItsWidthLessPadding() {
        // The shell takes 48 off the width: 1088 - 48 = 1040. For 30 the difference would be -18,
        // and the result stops at 0.
        QCOMPARE(AuthMapBackgroundShell::availableWidthFor(1088), 1040);
        QCOMPARE(AuthMapBackgroundShell::availableWidthFor(30), 0);
    }

    void splashBreakpoints_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("creditRows");
        QTest::newRow("429") << 429 << true << 0.7 << 2;
        QTest::newRow("430") << 430 << true << 0.8 << 2;
        QTest::newRow("699") << 699 << true << 0.8 << 2;
        QTest::newRow("700") << 700 << false << 0.9 << 2;
        // The credits get the window less 48: 747 leaves 699 and needs two rows, 748 leaves 700
        // and fits in one.
        QTest::newRow("747") << 747 << false << 0.9 << 2;
        QTest::newRow("748") << 748 << false << 0.9 << 1;
        QTest::newRow("1049") << 1049 << false << 0.9 << 1;
        QTest::newRow("1050") << 1050 << false << 0.96 << 1;
        QTest::newRow("1920") << 1920 << false << 0.96 << 1;
    }
    void splashBreakpoints() {
        QFETCH(int, window);
        QFETCH(bool, compact);
        QFETCH(qreal, scale);
        QFETCH(int, creditRows);
        QCOMPARE(SplashLayout::isCompactBranding(window), compact);
        // For floating-point values QCOMPARE allows a tiny relative difference, so the scale need
        // not match to the last bit.
        QCOMPARE(SplashLayout::creditsScale(window), scale);
        // The row count comes from the credits' own width, not the window's, so this line checks
        // both functions together.
        QCOMPARE(SplashLayout::creditsInOneRow(SplashLayout::creditsWidth(window)) ? 1 : 2, creditRows);
    }

    void splashCreditsWidth_isTheWindowLessMarginsUpTo900() {
        QCOMPARE(SplashLayout::creditsWidth(748), 700.0);
        // 2000 - 48 = 1952 is cut to the upper limit of 900; below, 20 - 48 is raised to 0.
        QCOMPARE(SplashLayout::creditsWidth(2000), 900.0);
        QCOMPARE(SplashLayout::creditsWidth(20), 0.0);
    }
};

QTEST_MAIN(TestAuthScreenLayout)
#include "tst_auth_screen_layout.moc"
