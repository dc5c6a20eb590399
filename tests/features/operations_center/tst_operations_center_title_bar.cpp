/*
 * Exercises the Operations Center title bar as a user would, by mouse, by keyboard and by reading
 * what it draws. A test builds a fixture that joins a real branding controller and a real window
 * controller to the bar, with a fake window control underneath that records calls and can be told
 * to fail. Branding changes and mode switches go in through the controllers, and the bar's labels,
 * buttons, warning icon, tooltips and focus ring are checked at the other end. Logos come from a
 * scripted local server whose routes are set once, before the first test, and shared by the rest.
 */
#include "core/config/app_config.h"
#include "features/application_branding/controllers/application_branding_controller.h"
#include "features/operations_center/controllers/operations_center_window_controller.h"
#include "features/operations_center/widgets/operations_center_title_bar.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/fake_window_control.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace tovran;
using tovran::test::FakeWindowControl;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// The co_return is what makes the lambda a coroutine, so the handler yields a task that completes
// without doing anything.
CloseRequestHandler noop() {
    return []() -> QCoro::Task<void> { co_return; };
}

// Encodes the picture in memory at run time, so the tests need no image file beside them.
QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Starts from the built-in model, so fields not set here keep their defaults. hasCustomLogo is
// derived from logoUrl and the two cannot disagree: std::nullopt gives false, any string gives
// true, even one that cannot be loaded.
ApplicationBrandingModel brandingWith(const QString &shortName, std::optional<QString> logoUrl) {
    ApplicationBrandingModel model = ApplicationBrandingModel::builtIn();
    model.shortName = shortName;
    model.appName = QStringLiteral("Valmorant City Weather Office");
    model.logoUrl = logoUrl;
    model.hasCustomLogo = logoUrl.has_value();
    return model;
}

// One title bar with its collaborators. The controllers are children of owner, while the bar is
// deleted by hand in the destructor body; members are destroyed only after that body, so the bar
// goes before the controllers it was given. The close callback captures this, so a fixture must
// stay where it was built.
struct TitleBarFixture {
    TitleBarFixture() {
        // Set before the controllers are built, so whatever reads the configuration while they are
        // constructed already finds the override. The destructor resets it, which keeps it from
        // reaching the next test.
        AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:9"));
        branding = new ApplicationBrandingController(new ApplicationBrandingApiService, &owner);
        window = new OperationsCenterWindowController(control, &owner);
        bar = new OperationsCenterTitleBar(branding, window, [this] { ++closeRequests; });
        bar->resize(900, 52);
        bar->show();
    }
    ~TitleBarFixture() {
        delete bar;
        AppConfig::resetCurrent();
    }

    QObject owner;
    std::shared_ptr<FakeWindowControl> control = std::make_shared<FakeWindowControl>();
    ApplicationBrandingController *branding;
    OperationsCenterWindowController *window;
    OperationsCenterTitleBar *bar;
    int closeRequests = 0;
};

// A window with a text field and then the bar, active and with the focus
// ring on, so that Tab moves from the field into the bar.
QLineEdit *placeAfterAField(QWidget &window, QWidget *bar) {
    // The field joins the layout before the bar, and that order gives the Tab order. The layout
    // also makes the window the parent of both. Returns null when the window does not become
    // active in time, so callers verify the result before using it.
    FocusRing::install();
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    column->addWidget(field);
    column->addWidget(bar);
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window) ? field : nullptr;
}

// QToolTip::isVisible() loses a tip shown again while the one it replaced is
// still awaiting deletion; the tip windows themselves tell.
bool toolTipOnScreen() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    // QTipLabel is private to Qt, so it is matched by class name instead of by a cast.
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget *w) { return w->inherits("QTipLabel") && w->isVisible(); });
}

} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, which runs once at the start,
// and the _data slots, which supply rows to the test of the same name.
class TestOperationsCenterTitleBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        MaterialIcon::loadFont();
        // With a scale of zero, animations take no time and states can be compared right after
        // they change.
        Motion::setDurationScale(0);
        QVERIFY(server_.listen());
        server_.route("GET", "/logo.png", ScriptedResponse{200, pngBytes(), {{"Content-Type", "image/png"}}});
        // Answers with status 200 and an image content type, so only decoding the body can reveal
        // that it is no picture.
        server_.route("GET", "/broken.png", ScriptedResponse{200, "not an image", {{"Content-Type", "image/png"}}});
        // A picture that still decodes, padded past anything a logo may weigh.
        server_.route("GET", "/huge.png", ScriptedResponse{200, pngBytes() + QByteArray(6 * 1024 * 1024, '\0'), {{"Content-Type", "image/png"}}});
    }

    void showsTheBrandingShortName_andFollowsItsChanges() {
        TitleBarFixture f;
        QCOMPARE(f.bar->shortName(), QStringLiteral("TOVRAN AWS"));
        QVERIFY(!f.bar->brandMark()->showsLogo());
        f.branding->applyBranding(brandingWith(QStringLiteral("VCWO"), std::nullopt));
        QCOMPARE(f.bar->shortName(), QStringLiteral("VCWO"));
        // The height is still the one the fixture set, so a new name must not resize the bar.
        QCOMPARE(f.bar->height(), 52);
    }

    void brandMark_showsTheLogo_orTheStormIconWhenItCannotLoad_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("logo");
        QTest::newRow("image") << "/logo.png" << true;
        QTest::newRow("not an image") << "/broken.png" << false;
        // No route is registered for this path.
        QTest::newRow("missing") << "/absent.png" << false;
        QTest::newRow("larger than any logo") << "/huge.png" << false;
    }
    void brandMark_showsTheLogo_orTheStormIconWhenItCannotLoad() {
        QFETCH(QString, path);
        QFETCH(bool, logo);
        TitleBarFixture f;
        // The spy is attached before the branding is applied so that the signal cannot be missed.
        // wait() counts only signals that arrive while it runs, so the result has to come through
        // the event loop and not from within applyBranding.
        QSignalSpy settled(f.bar->brandMark(), &OperationsCenterBrandMark::logoSettled);
        f.branding->applyBranding(brandingWith(QStringLiteral("VCWO"), server_.baseUrl() + path));
        QVERIFY(settled.wait(5000));
        QCOMPARE(f.bar->brandMark()->showsLogo(), logo);
        // The accessible name is the full application name, not the short one, and it is the same
        // whether the logo or the icon is shown.
        QCOMPARE(f.bar->brandMark()->accessibleName(), QStringLiteral("Valmorant City Weather Office"));
    }

    void brandMark_fetchesOnlyWebAddresses() {
        TitleBarFixture f;
        server_.clearRequests();
        QSignalSpy settled(f.bar->brandMark(), &OperationsCenterBrandMark::logoSettled);
        f.branding->applyBranding(brandingWith(QStringLiteral("VCWO"), QStringLiteral("file:///etc/hostname")));
        // Checked without waiting: an address that is not fetched settles exactly once, before
        // applyBranding returns.
        QCOMPARE(settled.count(), 1);
        QVERIFY(!f.bar->brandMark()->showsLogo());
    }

    void buttons_areDisabledWhileASwitchRuns_andActOtherwise() {
        TitleBarFixture f;
        QVERIFY(runTask(f.window->configureShell(noop(), QStringLiteral("Ops"))));
        QList<bool> enabledAtEachChange;
        // Connected after the bar was built, so a slot the bar connected in its constructor runs
        // first and the buttons are read after it. An entry is true only when both buttons are
        // enabled.
        QObject::connect(f.window, &OperationsCenterWindowController::changed, f.bar, [&] {
            enabledAtEachChange << (f.bar->minimizeButton()->isEnabled() && f.bar->closeButton()->isEnabled());
        });
        QVERIFY(runTask(f.window->activateOperationsMode()));
        // A switch reports two changes: one as it starts, with the buttons disabled, and one as it
        // ends, with them enabled again.
        QCOMPARE(enabledAtEachChange, (QList<bool>{false, true}));

        // A failed switch enables them again too.
        enabledAtEachChange.clear();
        // Names the window call at which the fake fails. The earlier activation succeeded, so this
        // failure strikes on the way back.
        f.control->failAt = QStringLiteral("setResizable(true)");
        QVERIFY(!runTask(f.window->deactivateOperationsMode()));
        QCOMPARE(enabledAtEachChange, (QList<bool>{false, true}));

        QTest::mouseClick(f.bar->minimizeButton(), Qt::LeftButton);
        QVERIFY(f.control->minimized);
        QTest::mouseClick(f.bar->closeButton(), Qt::LeftButton);
        QCOMPARE(f.closeRequests, 1);
        // The bar only passes the request to its callback; it does not destroy the window itself.
        QVERIFY(!f.control->destroyed);
    }

    // The window's own buttons are reached with Tab after the controls before
    // them, show the focus ring, tell what they do and press from the keyboard.
    void buttons_areReachedWithTab_andPressedFromTheKeyboard() {
        // Declared before the fixture so that it is destroyed after it. The bar becomes a child of
        // this window, and the other order would delete it twice: once with the window and again
        // in the fixture's destructor.
        QWidget window;
        TitleBarFixture f;
        QLineEdit *field = placeAfterAField(window, f.bar);
        QVERIFY(field);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Tab);
        // The warning icon is hidden while there is no failure, and Tab skips hidden widgets, so
        // the minimize button comes first.
        QCOMPARE(QApplication::focusWidget(), f.bar->minimizeButton());
        QCOMPARE(FocusRing::ringedWidget(), f.bar->minimizeButton());
        QCOMPARE(f.bar->minimizeButton()->accessibleName(), QStringLiteral("Minimize"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.bar->closeButton());
        QCOMPARE(FocusRing::ringedWidget(), f.bar->closeButton());
        QCOMPARE(f.bar->closeButton()->accessibleName(), QStringLiteral("Close Zavadav Oderovaviz Evevod"));

        QTest::keyClick(f.bar->closeButton(), Qt::Key_Return);
        QCOMPARE(f.closeRequests, 1);
        QTest::keyClick(f.bar->closeButton(), Qt::Key_Space);
        QCOMPARE(f.closeRequests, 2);
        f.bar->minimizeButton()->setFocus(Qt::BacktabFocusReason);
        // Key_Enter with the keypad modifier is the numeric keypad's key, which Qt keeps apart
        // from Key_Return.
        QTest::keyClick(f.bar->minimizeButton(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(f.control->minimized);
    }

    void warning_showsTheControllersFailure_untilASwitchClearsIt() {
        TitleBarFixture f;
        // isHidden() reads the icon's own state, whereas isVisible() would also depend on its
        // parents being shown.
        QVERIFY(f.bar->warningIcon()->isHidden());
        f.control->failAt = QStringLiteral("minimize");
        QTest::mouseClick(f.bar->minimizeButton(), Qt::LeftButton);
        QVERIFY(!f.bar->warningIcon()->isHidden());
        QCOMPARE(f.bar->warningIcon()->toolTip(), QStringLiteral("The Operations Center window could not be minimized."));
        // failAt still names minimize here, so the switch succeeds because it does not run into
        // that call.
        QVERIFY(runTask(f.window->activateOperationsMode()));
        QVERIFY(f.bar->warningIcon()->isHidden());
    }

    // The failure is told only by the warning icon: the keyboard reaches it
    // between the identity and the buttons, rings it and shows its text, and
    // a screen reader names it by that text.
    void warning_isReachedWithTab_andShowsItsFailure() {
        QWidget window;
        TitleBarFixture f;
        QLineEdit *field = placeAfterAField(window, f.bar);
        QVERIFY(field);
        f.control->failAt = QStringLiteral("minimize");
        // The failure has to come before the Tab, since a hidden icon cannot take focus.
        QTest::mouseClick(f.bar->minimizeButton(), Qt::LeftButton);
        const QString failure = QStringLiteral("The Operations Center window could not be minimized.");
        QCOMPARE(f.bar->warningIcon()->accessibleName(), failure);

        field->setFocus(Qt::TabFocusReason);
        // The release reaches the widget the press gave focus to, as a
        // keyboard's does; every tooltip closes on it.
        QTest::keyPress(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.bar->warningIcon());
        QTest::keyRelease(f.bar->warningIcon(), Qt::Key_Tab);
        QCOMPARE(FocusRing::ringedWidget(), f.bar->warningIcon());
        // The tip may appear only after further events, so this polls instead of checking once.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), failure);

        QTest::keyClick(f.bar->warningIcon(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.bar->minimizeButton());
        QTRY_VERIFY(!QToolTip::isVisible());

        // Backtab shows it as well; coming back to the window while the icon
        // holds focus does not, even when the switch's Tab is released here.
        QTest::keyPress(f.bar->minimizeButton(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.bar->warningIcon());
        QTest::keyRelease(f.bar->warningIcon(), Qt::Key_Backtab);
        QTRY_VERIFY(QToolTip::isVisible());
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QTRY_VERIFY(!QToolTip::isVisible());
        QApplication::setActiveWindow(&window);
        QCOMPARE(QApplication::focusWidget(), f.bar->warningIcon());
        QVERIFY(!toolTipOnScreen());
        QTest::keyRelease(f.bar->warningIcon(), Qt::Key_Tab, Qt::AltModifier);
        // Carries out pending deletions at once, so that the last check does not depend on tips
        // that are already on their way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!toolTipOnScreen());
    }

    // The bar is dark in both themes, so the ring on it takes the dark
    // theme's colours in both: the light theme's blue reads weakly there.
    void focusRing_onTheBar_takesTheDarkColoursInEitherTheme_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light window") << false;
        QTest::newRow("dark window") << true;
    }
    void focusRing_onTheBar_takesTheDarkColoursInEitherTheme() {
        QFETCH(bool, dark);
        QWidget window;
        // The theme is applied before the bar joins the window, so the bar enters a window that
        // already carries it.
        AppTheme::apply(&window, AppTheme::theme(dark));
        TitleBarFixture f;
        QVERIFY(placeAfterAField(window, f.bar));
        f.bar->minimizeButton()->setFocus(Qt::TabFocusReason);
        QCOMPARE(FocusRing::ringedWidget(), f.bar->minimizeButton());
        auto *ring = f.bar->findChild<QWidget *>(QStringLiteral("focusRing"));
        QVERIFY(ring && ring->isVisible());
        const QImage image = ring->grab().toImage();
        const QColor wanted = AppUiTheme::dark().primary;
        const QColor unwanted = AppUiTheme::light().primary;
        int ringPixels = 0, lightBluePixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Reads the middle column from top to bottom, which crosses the ring's upper and lower
            // edges and stays clear of its corners. One matching pixel from each edge gives the
            // minimum of 2 asked for below. rgb() leaves out transparency, and the match is exact,
            // so blended edge pixels count for neither colour.
            const QColor pixel = image.pixelColor(image.width() / 2, y);
            ringPixels += pixel.rgb() == wanted.rgb();
            lightBluePixels += pixel.rgb() == unwanted.rgb();
        }
        QVERIFY2(ringPixels >= 2 && lightBluePixels == 0,
                 qPrintable(QStringLiteral("%1 ring, %2 light blue").arg(ringPixels).arg(lightBluePixels)));
    }

private:
    // Lives as long as the test object, so the routes stay available to each logo row.
    ScriptedServer server_;
};

QTEST_MAIN(TestOperationsCenterTitleBar)
#include "tst_operations_center_title_bar.moc"
