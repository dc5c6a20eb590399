#include "shared/splash/animated_map_background.h"
#include "shared/splash/splash_partner_credits.h"
#include "shared/splash/splash_screen.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"

#include <QApplication>
#include <QTest>

using namespace tovran;

class TestSplashScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
    }

    // Widths 699 and 700 lie on either side of the compact switch. At 748 the margins of 24 on
    // both sides leave 748 - 48 = 700 for the credits, which then fit in one row; at 700 only 652
    // is left and they take two.
    void windowWidth_choosesBrandingAndCredits_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("rows");
        QTest::newRow("699") << 699 << true << 0.8 << 2;
        QTest::newRow("700") << 700 << false << 0.9 << 2;
        QTest::newRow("748") << 748 << false << 0.9 << 1;
        QTest::newRow("420") << 420 << true << 0.7 << 2;
    }
    void windowWidth_choosesBrandingAndCredits() {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QFETCH(qreal, scale);
        QFETCH(int, rows);
        SplashScreen splash;
        splash.resize(width, 800);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QCOMPARE(splash.branding()->isCompact(), compact);
        QCOMPARE(splash.credits()->scale(), scale);
        QCOMPARE(splash.credits()->rowCount(), rows);
        // The credits sit 138 above the bottom edge and keep 24 at the sides.
        QCOMPARE(splash.credits()->geometry().bottom() + 1, 800 - 138);
        QVERIFY(splash.credits()->x() >= 24);
        // Every shipped picture is there.
        QVERIFY(splash.background()->hasImage());
        QVERIFY(splash.branding()->hasLogo());
        for (int i = 0; i < PartnerLogoDefinition::all().size(); ++i) QVERIFY(!splash.credits()->showsLabel(i));
    }

    void missingPictures_leaveTheirStandIns() {
        AnimatedMapBackground background(nullptr, QStringLiteral(":/missing/map.png"));
        background.resize(300, 200);
        QVERIFY(!background.hasImage());
        const QImage picture = background.grab().toImage();
        // Solid dark navy under the shade, not an empty or white area.
        QVERIFY(picture.pixelColor(150, 100).lightness() < 40);
        QCOMPARE(picture.pixelColor(150, 100).alpha(), 255);

        SplashBranding branding(nullptr, QStringLiteral(":/missing/logo.png"));
        QVERIFY(!branding.hasLogo());
        branding.resize(branding.sizeHint());
        QVERIFY(!branding.grab().isNull());
    }

    void splashTakesNoInput() {
        SplashScreen splash;
        splash.resize(900, 700);
        QVERIFY(splash.credits()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(splash.branding()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Nothing on the splash takes focus, so no focus ring is drawn across it
    // when its window becomes active.
    void activeSplash_holdsNoFocusRing() {
        // Installed before the splash exists, so the ring can follow focus changes from the first
        // activation on.
        FocusRing::install();
        SplashScreen splash;
        splash.resize(1366, 768);
        splash.show();
        splash.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&splash));
        QApplication::processEvents();
        QWidget *focused = QApplication::focusWidget();
        // Focus may be nowhere or outside the splash, but not inside it. The message needs its own
        // null check because focused may be null here.
        QVERIFY2(!focused || !splash.isAncestorOf(focused), focused ? focused->metaObject()->className() : "");
        QCOMPARE(FocusRing::ringedWidget(), nullptr);
    }
};

QTEST_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
