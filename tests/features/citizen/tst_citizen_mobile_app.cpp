/*
 * Drives the citizen app's screens with synthesized key, mouse and wheel events, then checks what
 * the widgets, the session and the server hold. Two servers stand behind the tests: DevBackend
 * keeps accounts and sessions, while ScriptedServer answers a route with whatever the test last
 * set for it. Most signed-in tests share backend_ and must leave its account as they found it;
 * those that change a password or a profile start a backend of their own. Requests are
 * asynchronous, so the QTRY_ macros wait for their results, while plain QVERIFY and QCOMPARE pin
 * what must already hold when an event returns.
 */
#include "shared/auth/auth_screen_fixture.h"

#include "backend_state.h"
#include "dev_backend.h"
#include "features/citizen/citizen_mobile_app.h"
#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/pages/citizen_forecast_page.h"
#include "features/citizen/pages/citizen_incident_report_page.h"
#include "features/citizen/pages/citizen_map_page.h"
#include "features/citizen/pages/citizen_profile_page.h"
#include "features/citizen/widgets/citizen_bottom_navigation_bar.h"
#include "features/citizen/widgets/citizen_card.h"
#include "features/citizen/widgets/citizen_dashboard_sections.h"
#include "features/citizen/widgets/citizen_map_control_button.h"
#include "features/citizen/widgets/citizen_map_top_info_card.h"
#include "features/citizen/widgets/citizen_password_change_sheet.h"
#include "features/citizen/widgets/citizen_profile_cards.h"
#include "features/citizen/widgets/citizen_profile_edit_sheet.h"
#include "features/citizen/widgets/citizen_weather_maps_panel.h"
#include "core/auth/auth_token_storage.h"
#include "core/auth/session_refusal.h"
#include "core/platform/url_opener.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/card_dialog.h"
#include "shared/widgets/dialog_scrim.h"
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/side_scroll_row.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/toggle_switch.h"
#include "shared/widgets/window_fit.h"
#include "support/backend_sign_in.h"
#include "support/scripted_server.h"
#include "shared/map/map_view.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QWheelEvent>

using namespace tovran;
using tovran::test::AuthScreenWindow;
using tovran::test::runTask;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;

namespace {

// The account SignedInApp logs in with. The tests also type this password into the sheets and use
// the address to look the account up in a backend's state.
const QString citizenEmail = QStringLiteral("citizen@tovran.demo");
const QString citizenPassword = QStringLiteral("CitizenDemo2025");

// Finds the first visible top-level widget of type T, or null when there is none. Hidden widgets
// are passed over, so a dialog that has closed but is not deleted yet already counts as gone. The
// caller does not own the pointer and should not use it once the dialog has closed.
template <typename T>
T *openDialog() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(top); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

// Stands in for the system's URL handler: it keeps each address and reports failure, so no browser
// starts and the caller has to take its failure path.
class RefusingOpener : public UrlOpener {
public:
    bool openExternal(const QUrl &url) override {
        opened << url;
        return false;
    }
    // In the order asked for. Its size tells how many attempts one click made.
    QList<QUrl> opened;
};

// The JSON of a signed-in user, used as the answer to reading the session and to saving the
// settings. Only sound_enabled varies; the other four preferences are fixed, and
// profile_sendsAllFivePreferences expects exactly those values to be sent back.
QByteArray citizenUser(bool sound) {
    // The first literal is wrapped in QByteArray because two bare literals cannot be joined with
    // +.
    return QByteArray("{\"data\":{\"user\":{\"id\":7,\"name\":\"Ana Reyes\",\"email\":\"ana@valmorant.ph\",") +
           "\"role\":\"citizen\",\"is_active\":true,\"notification_preferences\":{\"push_alerts\":false," +
           "\"email_alerts\":true,\"severe_weather_only\":false,\"station_offline_alerts\":false,\"sound_enabled\":" +
           (sound ? "true" : "false") + "}}}}";
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared, a slot with a _data
// partner once for each row. A failed check returns from its slot at once, so the lines after it,
// clean-up included, do not run.
class TestCitizenMobileApp : public QObject {
    Q_OBJECT

    devbackend::DevBackend backend_;

    // A citizen signed in at `baseUrl` and the app shown in a phone-sized window.
    struct SignedInApp {
        // Outcomes are kept in signedIn and shown for the caller to check: a QVERIFY failing in
        // here would return from the constructor only, and the test would run on.
        explicit SignedInApp(const QString &baseUrl, QSize size = QSize(420, 860)) : w(baseUrl, size) {
            // As the application's window: its content never holds it larger.
            w.window->setMinimumSize(mainWindowMinimumSize.boundedTo(size));
            // boundedTo takes the smaller value in each dimension, so for a size of 420 by 860 the
            // minimum set above is at most 420 wide and 860 tall, and it cannot push this resize
            // up.
            w.window->resize(size);
            // Sign-in ends before the app is built, so its pages are constructed with a session
            // already in place.
            signedIn = runTask(w.auth->login(citizenEmail, citizenPassword));
            app = new CitizenMobileApp;
            w.navigator->push(app);
            // Activation, asked for after this, is granted by the window system in its own time,
            // so a test that depends on it has to wait for the window to become active.
            shown = w.show();
            w.window->activateWindow();
        }
        // The index is the page's place in the app. A page of another type there gives null rather
        // than a wrongly typed pointer.
        CitizenForecastPage *dashboard() const { return qobject_cast<CitizenForecastPage *>(app->page(0)); }
        CitizenProfilePage *profile() const { return qobject_cast<CitizenProfilePage *>(app->page(3)); }
        // Goes through the bar's own button, so the tab changes by the route a user takes and not
        // through a setter.
        void showTab(int tab) const { QTest::mouseClick(app->navigationBar()->button(tab), Qt::LeftButton); }

        AuthScreenWindow w;
        bool signedIn = false;
        bool shown = false;
        CitizenMobileApp *app = nullptr;
    };

private slots:
    void initTestCase() {
        // Comes before anything that might read or write a standard location, so that the run uses
        // Qt's test directories and not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        // With durations scaled to zero, a check made right after a click has no animation to wait
        // for.
        Motion::setDurationScale(0);
        FocusRing::install();
        FocusKeeper::install();
        // A failure here fails initTestCase, and Qt Test then runs none of the tests.
        QVERIFY(backend_.listen());
    }

    // After an action the focus stays on the control used, from the keyboard
    // as from the mouse, and the page does not move under it.
    void actions_leaveTheFocusOnTheControlUsed() {
        // A backend of its own, because the sound preference and the password are changed here and
        // not put back.
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        SignedInApp s(backend.baseUrl());
        QVERIFY(s.signedIn && s.shown);
        // QApplication::focusWidget() reports a widget only while one of the application's windows
        // is active, so every focus check below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(s.w.window.get()));
        CitizenForecastPage *dashboard = s.dashboard();
        QTRY_COMPARE(dashboard->view(), CitizenForecastPage::View::forecast);
        QScrollBar *bar = dashboard->scrollArea()->verticalScrollBar();
        // The page has to be taller than its viewport. With nothing to scroll, the later check
        // that the bar still stands at 0 would prove nothing.
        QTRY_VERIFY(bar->maximum() > 0);
        dashboard->refreshButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dashboard->refreshButton(), Qt::Key_Space);
        // Read straight after the key press, before the next wait turns the event loop and lets
        // the answer in.
        QVERIFY(s.app->homeController()->isRefreshing());
        QTRY_VERIFY(!s.app->homeController()->isRefreshing());
        // Polled rather than checked once, since the focus may come back a little after the
        // refresh has ended.
        QTRY_VERIFY(QApplication::focusWidget() == dashboard->refreshButton());
        QCOMPARE(bar->value(), 0);

        s.showTab(CitizenMobileApp::profileTab);
        CitizenProfilePage *profile = s.profile();
        ToggleSwitch *sound = profile->preferencesCard()->switchFor(QStringLiteral("sound_enabled"));
        sound->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sound, Qt::Key_Space);
        QTRY_COMPARE(s.w.snackBar->currentText(), QStringLiteral("Notification preference updated."));
        QTRY_VERIFY(QApplication::focusWidget() == sound);
        // The demo account starts with sound on, which profile_savesPreferences also checks, so
        // one press of Space leaves the switch off.
        QVERIFY(!sound->isChecked());

        QPushButton *change = profile->actionsCard()->changePasswordButton();
        change->setFocus(Qt::TabFocusReason);
        QTest::keyClick(change, Qt::Key_Space);
        QTRY_VERIFY(openDialog<CitizenPasswordChangeSheet>());
        // The wait above only proves that a sheet is open; this second call fetches it.
        auto *sheet = openDialog<CitizenPasswordChangeSheet>();
        // Typed as a user would, Tab from field to field past each field's show/hide button.
        QTRY_COMPARE(QApplication::focusWidget(), sheet->currentField()->edit());
        QTest::keyClicks(QApplication::focusWidget(), citizenPassword);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Valmorant2026"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Valmorant2026"));
        // The keys went to whatever held the focus, so these three values prove the Tab order: had
        // one Tab stopped anywhere but the next field, that field would now lack its text.
        QCOMPARE(sheet->currentField()->text(), citizenPassword);
        QCOMPARE(sheet->newField()->text(), QStringLiteral("Valmorant2026"));
        QCOMPARE(sheet->confirmationField()->text(), QStringLiteral("Valmorant2026"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!openDialog<CitizenPasswordChangeSheet>());
        QTRY_COMPARE(s.w.snackBar->currentText(), QStringLiteral("Password changed successfully."));
        // The window comes back to the front with the focus where it was left.
        s.w.window->activateWindow();
        QTRY_VERIFY(QApplication::focusWidget() == change);

        s.showTab(CitizenMobileApp::mapTab);
        auto *map = qobject_cast<CitizenMapPage *>(s.app->page(CitizenMobileApp::mapTab));
        QWidget *weather = map->controlButton(QStringLiteral("Weather"));
        weather->setFocus(Qt::TabFocusReason);
        QTest::keyClick(weather, Qt::Key_Space);
        QTRY_VERIFY(map->isWeatherPanelOpen());
        QAbstractButton *humidity = map->weatherPanel()->rowFor(CitizenMapLayerType::humidity);
        humidity->setFocus(Qt::TabFocusReason);
        QTest::keyClick(humidity, Qt::Key_Space);
        // Choosing a layer closes the panel within the key event itself. The row that held the
        // focus goes with it, so the focus has to return to the button that opened the panel.
        QVERIFY(!map->isWeatherPanelOpen());
        QTRY_VERIFY(QApplication::focusWidget() == weather);
    }

    void dashboard_showsTheCityForecast_keepsItsPlace_andRefreshesWithF5() {
        SignedInApp s(backend_.baseUrl());
        QVERIFY(s.signedIn && s.shown);
        CitizenForecastPage *page = s.dashboard();
        QVERIFY(page);
        QTRY_COMPARE(page->view(), CitizenForecastPage::View::forecast);
        QVERIFY(!page->greetingHeader()->headline().isEmpty());
        const QString temperature = page->weatherCard()->temperatureText();
        // The suffix alone is not enough: the placeholder "--°C" ends the same way, and it is the
        // second test that turns it down. A reading such as "29.5°C" passes both.
        QVERIFY2(temperature.endsWith(QStringLiteral("°C")) && !temperature.startsWith(QStringLiteral("--")),
                 qPrintable(temperature));
        QVERIFY(!page->advisorySection()->titles().isEmpty());
        QCOMPARE(page->dailySection()->cardCount(), 7);
        // The trailing space is part of the check: something has to follow "Today" in the heading.
        QVERIFY(page->dailySection()->cardHeadings().first().startsWith(QStringLiteral("Today ")));

        // The wheel over the daily strip is left to the page; Shift with it moves the strip.
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        auto *strip = page->dailySection()->findChild<QScrollArea *>();
        // If all the cards fitted, the strip could not move and the two checks of its position
        // would say nothing about the wheel.
        QVERIFY(strip && strip->horizontalScrollBar()->maximum() > 0);
        // Sends one wheel turn to the middle of the target and returns whether it was accepted. Qt
        // offers an ignored wheel event to the parent widget, so false means that the strip leaves
        // the turn to the page around it.
        auto turn = [](QWidget *target, Qt::KeyboardModifiers modifiers) {
            const QPointF inside = QRectF(target->rect()).center();
            // An angle of -120 is one notch of an ordinary wheel turned towards the user, which
            // scrolls down. The pixel delta is left empty, as for a plain mouse wheel.
            QWheelEvent wheel(inside, target->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
            return wheel.isAccepted();
        };
        QVERIFY(!turn(strip->viewport(), Qt::NoModifier));
        QCOMPARE(strip->horizontalScrollBar()->value(), 0);
        QVERIFY(turn(strip->viewport(), Qt::ShiftModifier));
        QVERIFY(strip->horizontalScrollBar()->value() > 0);
        // This turn goes straight to the page's own viewport, to show that the page does move for
        // a plain wheel.
        turn(page->scrollArea()->viewport(), Qt::NoModifier);
        QVERIFY(bar->value() > 0);

        // Another tab and back: the same place, and no second fetch.
        bar->setValue(bar->maximum() / 2);
        // Half of the range is neither end, so a page sent back to its top or its bottom would be
        // noticed: with a maximum of 600 the place is 300.
        const int place = bar->value();
        s.showTab(CitizenMobileApp::mapTab);
        QCOMPARE(s.app->selectedTab(), int(CitizenMobileApp::mapTab));
        // A click on the tab already open must leave it open.
        s.showTab(CitizenMobileApp::mapTab);
        QCOMPARE(s.app->selectedTab(), int(CitizenMobileApp::mapTab));
        s.showTab(CitizenMobileApp::dashboardTab);
        QCOMPARE(bar->value(), place);
        // Checked without waiting, because a load started by showing the tab again would be under
        // way at this moment.
        QVERIFY(!s.app->homeController()->isLoading());

        // Tab walks the page and then the bar.
        page->refreshButton()->setFocus();
        // A set, because Tab may go round more than once in 80 presses and meet the same widgets
        // again.
        QSet<QWidget *> reached;
        for (int i = 0; i < 80; ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // The casts give the braced list a single element type, which the range-for needs when the
        // buttons are of different classes.
        for (QWidget *stop : {static_cast<QWidget *>(page->officialPagesSection()->tovranButton()),
                              static_cast<QWidget *>(page->officialPagesSection()->cityGovernmentButton()),
                              static_cast<QWidget *>(s.app->navigationBar()->button(CitizenMobileApp::profileTab))})
            QVERIFY2(reached.contains(stop), qPrintable(stop->objectName() + stop->accessibleName()));

        page->refreshButton()->setFocus();
        QTest::keyClick(page->refreshButton(), Qt::Key_F5);
        QVERIFY(s.app->homeController()->isRefreshing());
        // Compared while the request is still out; the note belongs to the refresh and not to its
        // result.
        QCOMPARE(page->sourceNoteText(), QStringLiteral("Refreshing latest weather data..."));
        QTRY_VERIFY(!s.app->homeController()->isRefreshing());
        // A refresh keeps the forecast on show instead of going back to a loading view.
        QCOMPARE(page->view(), CitizenForecastPage::View::forecast);

        s.showTab(CitizenMobileApp::reportTab);
        auto *report = qobject_cast<CitizenIncidentReportPage *>(s.app->page(CitizenMobileApp::reportTab));
        // The cast proves which page stands at this index, and isVisible that the click brought it
        // to the front.
        QVERIFY(report && report->isVisible());
        QVERIFY(!report->comingSoonButton()->isEnabled());
    }

    // Tab never leaves a control under the floating bar: the page scrolls it
    // clear, with room to spare, on a short window as on a tall one.
    void tab_bringsEveryControlClearOfTheFloatingBar_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QSize>("size");
        // The tab is cast to int because a value streamed into a row must have the type its column
        // was declared with.
        QTest::newRow("dashboard, phone") << int(CitizenMobileApp::dashboardTab) << QSize(420, 860);
        QTest::newRow("dashboard, smallest window") << int(CitizenMobileApp::dashboardTab) << QSize(520, 340);
        QTest::newRow("profile, laptop") << int(CitizenMobileApp::profileTab) << QSize(1366, 768);
        QTest::newRow("profile, smallest window") << int(CitizenMobileApp::profileTab) << QSize(520, 340);
    }
    // Walks the focus through a page with Tab and checks, at each stop inside the scrolled
    // content, that the whole control lies between the app's top edge and the band kept for the
    // bar.
    void tab_bringsEveryControlClearOfTheFloatingBar() {
        QFETCH(int, tab);
        QFETCH(QSize, size);
        SignedInApp s(backend_.baseUrl(), size);
        QVERIFY(s.signedIn && s.shown);
        // Waited for on the profile rows too, so the first load is over before any geometry is
        // read.
        QTRY_COMPARE(s.dashboard()->view(), CitizenForecastPage::View::forecast);
        if (tab != CitizenMobileApp::dashboardTab) s.showTab(tab);
        QCOMPARE(s.app->size(), size);
        QWidget *page = s.app->page(tab);
        auto *scroll = page->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // The layout settles in later events, and positions read before that would be stale.
        QTRY_COMPARE(scroll->size(), page->size());
        const QRect bar = s.app->navigationBar()->geometry();
        // The y at which the band kept for the bar begins. In an app 340 tall, a clearance of 100
        // would put it at 240.
        const int clearBelow = s.app->height() - CitizenBottomNavigationBar::clearance;
        // Ties the clearance to the real bar: the band may begin at most 15 pixels below the bar's
        // top. With the bar's top at 250, clearBelow may be 265 but not 266.
        QVERIFY(clearBelow < bar.top() + 16);
        scroll->widget()->findChildren<QAbstractButton *>().first()->setFocus(Qt::TabFocusReason);
        int checked = 0;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            // Tab also visits the bar's own buttons, which lie outside the scrolled content and
            // are not bound by this rule.
            if (!focused || !scroll->widget()->isAncestorOf(focused)) continue;
            const QRect box(focused->mapTo(s.app, QPoint(0, 0)), focused->size());
            // QRect::bottom() is the last row inside the box, top + height - 1. A control 40 tall
            // at y 200 ends on row 239 and so passes when clearBelow is 240. The check on the top
            // catches a page scrolled too far.
            QVERIFY2(box.bottom() < clearBelow && box.top() >= 0,
                     qPrintable(focused->accessibleName() + QLatin1Char(' ') + focused->objectName()));
            ++checked;
        }
        // Guards against a walk that never entered the content and so checked nothing. Stops met
        // again on a later round are counted again.
        QVERIFY(checked > 4);
    }

    // In the smallest window the map's controls stand in a row clear of the
    // top card, whose names and Refresh all show, and of the floating bar; a
    // panel taller than the room left scrolls, by keyboard and by wheel,
    // rather than running under the bar.
    void map_smallestWindow_keepsEveryControlInReach() {
        SignedInApp s(backend_.baseUrl(), QSize(520, 340));
        QVERIFY(s.signedIn && s.shown);
        s.showTab(CitizenMobileApp::mapTab);
        auto *map = qobject_cast<CitizenMapPage *>(s.app->page(CitizenMobileApp::mapTab));
        // The summary and the boundaries arrive separately, and both have to be in before the
        // layout is measured.
        QTRY_VERIFY(map->controller()->summary() && !map->areBoundariesLoading());
        QCOMPARE(s.app->size(), QSize(520, 340));
        // Puts every widget into the app's coordinates, so that rectangles from different parents
        // can be compared.
        const auto inApp = [&](const QWidget *w) { return QRect(w->mapTo(s.app, QPoint(0, 0)), w->size()); };
        // A band across the full width, not the bar's own rectangle, so the space kept around the
        // bar counts as taken too.
        const QRect barTop(0, s.app->height() - CitizenBottomNavigationBar::clearance, s.app->width(),
                           CitizenBottomNavigationBar::clearance);
        const QRect card = inApp(map->topCard());
        QVERIFY(s.app->rect().contains(card));
        QVERIFY(s.app->rect().contains(inApp(map->topCard()->refreshButton())));
        QList<QRect> controls;
        for (const QString &label : {QStringLiteral("Brgy"), QStringLiteral("City"), QStringLiteral("Weather"),
                                     QStringLiteral("Info"), QStringLiteral("Layer")}) {
            const QRect box = inApp(map->controlButton(label));
            QVERIFY2(s.app->rect().contains(box) && !box.intersects(card) && !box.intersects(barTop),
                     qPrintable(label));
            // Each box is compared with those gathered before it, which covers each pair once:
            // five controls make 0 + 1 + 2 + 3 + 4 = 10 comparisons. Boxes that only touch do not
            // intersect.
            for (const QRect &other : controls) QVERIFY2(!box.intersects(other), qPrintable(label));
            controls << box;
        }

        QTest::mouseClick(map->controlButton(QStringLiteral("Weather")), Qt::LeftButton);
        QVERIFY(map->weatherPanel()->isVisible());
        const QRect panel = inApp(map->weatherPanel());
        QVERIFY(s.app->rect().contains(panel) && !panel.intersects(barTop));
        for (const QRect &control : controls) QVERIFY(!panel.intersects(control));
        auto *body = map->weatherPanel()->findChild<QScrollArea *>();
        // The panel has to overflow, or the keyboard and wheel checks that follow would pass
        // without any scrolling.
        QVERIFY(body && body->verticalScrollBar()->maximum() > 0);
        // Tab walks the rows, each brought into the panel's view.
        map->weatherPanel()->rowFor(CitizenMapLayerType::rainfall)->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QAbstractButton *wind = map->weatherPanel()->rowFor(CitizenMapLayerType::wind);
        // Exactly four presses lead from rainfall to wind, so an extra stop among the rows, or one
        // lost, shows up here.
        QCOMPARE(QApplication::focusWidget(), wind);
        // The row is mapped into the viewport, which takes the scroll position into account; the
        // whole row has to be inside, not just an edge.
        QVERIFY(body->viewport()->rect().contains(QRect(wind->mapTo(body->viewport(), QPoint(0, 0)), wind->size())));
        // The wheel over the panel scrolls it, not the map under it.
        body->verticalScrollBar()->setValue(0);
        // A copy taken before the wheel turns, so that the last line compares the old zoom with
        // the new one.
        const MapCamera camera = map->mapView()->camera();
        const QPointF at = QPointF(body->viewport()->rect().center());
        QWheelEvent wheel(at, body->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(body->viewport(), &wheel);
        QVERIFY(body->verticalScrollBar()->value() > 0);
        QCOMPARE(map->mapView()->camera().zoom, camera.zoom);
    }

    // The daily strip's cards come right after the official pages in the Tab
    // order, each brought whole into view in turn, and its chevrons stand
    // beside the cards rather than over them.
    void dailyStrip_reachesTheLastDayByKeyboard_andItsChevronsCoverNoCard() {
        // Even a window this wide must leave some of the seven cards out of view, which the wait
        // for hasMoreAfter() confirms.
        SignedInApp s(backend_.baseUrl(), QSize(1366, 768));
        QVERIFY(s.signedIn && s.shown);
        CitizenForecastPage *page = s.dashboard();
        QTRY_COMPARE(page->view(), CitizenForecastPage::View::forecast);
        SideScrollRow *strip = page->dailySection()->strip();
        QTRY_VERIFY(strip->hasMoreAfter());
        // findChildren gives the cards in child order, and the walk below takes that order for the
        // Tab order as well.
        const QList<CitizenCard *> cards = strip->widget()->findChildren<CitizenCard *>();
        QCOMPARE(cards.size(), 7);
        const auto boxIn = [strip](QWidget *card) { return QRect(card->mapTo(strip, QPoint(0, 0)), card->size()); };
        // Only the part of a card inside the viewport counts. With the viewport ending at x 1000
        // and a chevron beside it, a card that runs on to 1100 is cut at the edge and is not
        // covered, though its full box would meet the chevron. A hidden chevron is passed over.
        const auto coversNoCard = [&] {
            for (QWidget *edge : {strip->beforeEdge(), strip->afterEdge()}) {
                if (edge->isHidden()) continue;
                for (QWidget *card : cards) {
                    if (edge->geometry().intersects(boxIn(card).intersected(strip->viewport()->geometry())))
                        return false;
                }
            }
            return true;
        };
        QVERIFY(coversNoCard());

        page->officialPagesSection()->cityGovernmentButton()->setFocus(Qt::TabFocusReason);
        // One press for each card: a stop in between, or a card left out, fails at the next
        // comparison.
        for (QWidget *card : cards) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() == card);
            QVERIFY(strip->viewport()->geometry().contains(boxIn(card)));
            QVERIFY(coversNoCard());
        }
        // The last card is wholly in view now, so nothing is left to scroll to on that side.
        QVERIFY(!strip->hasMoreAfter());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The strip must not hold the focus: one more Tab leaves it.
        QVERIFY(!strip->widget()->isAncestorOf(QApplication::focusWidget()));
    }

    void dashboard_failedFirstLoad_offersRetry_andOfficialPageFailureIsTold() {
        ScriptedServer server;
        QVERIFY(server.listen());
        // Set before the controller exists, so that the very first fetch meets the failure.
        server.route("GET", "/api/public/weather/valmorant/forecast",
                     ScriptedResponse::json(503, "{\"message\":\"Down for maintenance.\"}"));
        AuthScreenWindow w(server.baseUrl(), QSize(420, 860));
        auto *home = new CitizenHomeController(w.window.get());
        auto *page = new CitizenForecastPage(home);
        w.navigator->push(page);
        QVERIFY(w.show());
        QTRY_COMPARE(page->view(), CitizenForecastPage::View::error);
        // The server's own message is shown, not a general one.
        QCOMPARE(page->errorView()->text(), QStringLiteral("Down for maintenance."));
        QCOMPARE(page->errorView()->actionButton()->text(), QStringLiteral("Retry"));

        // Setting the same route again replaces its answer, so the fetch made by Retry succeeds.
        server.route("GET", "/api/public/weather/valmorant/forecast",
                     ScriptedResponse::json(200, "{\"data\":{\"current\":{\"temperature_c\":29.5},\"daily\":[]}}"));
        QTest::mouseClick(page->errorView()->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(page->view(), CitizenForecastPage::View::forecast);
        QCOMPARE(page->weatherCard()->temperatureText(), QStringLiteral("29.5°C"));
        // The answer has a temperature but no feels-like value, and the missing figure is shown as
        // a placeholder rather than as zero.
        QCOMPARE(page->weatherCard()->feelsLikeText(), QStringLiteral("--°C"));
        // No daily entries: no strip and no title.
        QVERIFY(page->dailySection()->isHidden());

        // The test keeps its own pointer beside the shared one, to read afterwards what was asked
        // for.
        auto opener = std::make_shared<RefusingOpener>();
        UrlOpener::setShared(opener);
        QTest::mouseClick(page->officialPagesSection()->cityGovernmentButton(), Qt::LeftButton);
        QCOMPARE(opener->opened.size(), 1);
        QCOMPARE(w.snackBar->currentText(), QStringLiteral("Unable to open the Facebook page."));
        // The shared opener outlives this slot, so the refusing one has to be taken out before the
        // next test.
        UrlOpener::setShared(nullptr);
    }

    // With the backend down, Refresh and F5 keep the forecast and say it is
    // not current since its last update, with a way to try again.
    void dashboard_refreshWithBackendDown_saysNotCurrent_andTryAgainRecovers() {
        ScriptedServer server;
        QVERIFY(server.listen());
        // Kept in a variable because the same answer is served again for the recovery.
        const QByteArray forecast = "{\"data\":{\"current\":{\"temperature_c\":29.5},\"daily\":[]}}";
        server.route("GET", "/api/public/weather/valmorant/forecast", ScriptedResponse::json(200, forecast));
        AuthScreenWindow w(server.baseUrl(), QSize(420, 860));
        auto *home = new CitizenHomeController(w.window.get());
        // A fixed time of day makes the "7:30 AM" in the later message certain whenever the test
        // runs. It is set before the page is made, so the first load is already stamped with it.
        home->setClock([] { return QDateTime(QDate::currentDate(), QTime(7, 30)); });
        auto *page = new CitizenForecastPage(home);
        w.navigator->push(page);
        QVERIFY(w.show());
        QTRY_COMPARE(page->view(), CitizenForecastPage::View::forecast);
        QVERIFY(page->notCurrentStrip()->isHidden());

        ScriptedResponse dropped;
        // The connection closes with no HTTP answer at all, unlike the 503 of the test before,
        // which brought a message.
        dropped.dropConnection = true;
        server.route("GET", "/api/public/weather/valmorant/forecast", dropped);
        page->refreshButton()->setFocus();
        QTest::keyClick(page->refreshButton(), Qt::Key_F5);
        QTRY_VERIFY(!home->isRefreshing());
        QCOMPARE(page->view(), CitizenForecastPage::View::forecast);
        // The failed refresh must leave the earlier reading in place.
        QCOMPARE(page->weatherCard()->temperatureText(), QStringLiteral("29.5°C"));
        QVERIFY(page->notCurrentStrip()->isVisible());
        // Only the beginning is compared; what follows the colon is the reason for the failure and
        // is not pinned here.
        QVERIFY2(page->notCurrentStrip()->message().startsWith(QStringLiteral("Not current (last updated 7:30 AM): ")),
                 qPrintable(page->notCurrentStrip()->message()));
        QCOMPARE(page->notCurrentStrip()->actionButton()->text(), QStringLiteral("Try again"));

        server.route("GET", "/api/public/weather/valmorant/forecast", ScriptedResponse::json(200, forecast));
        QTest::mouseClick(page->notCurrentStrip()->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(page->notCurrentStrip()->isHidden() && !home->isRefreshing());
        // A recovery also clears the error kept by the controller, not just the strip that showed
        // it.
        QVERIFY(!home->errorText());
    }

    // The backend forgot the session: a preference change reads the one
    // sentence for it and offers "Sign in again" with it.
    void profile_refusedSession_offersSignInAgain() {
        SignedInApp s(backend_.baseUrl());
        QVERIFY(s.signedIn && s.shown);
        s.showTab(CitizenMobileApp::profileTab);
        // The tokens are revoked on the backend alone. The app still holds its own and learns of
        // the loss only when the next request is refused.
        backend_.state().revokeTokensOf(backend_.state().accountByEmail(citizenEmail)->id);
        ToggleSwitch *sound = s.profile()->preferencesCard()->switchFor(QStringLiteral("sound_enabled"));
        // The switch moves as soon as it is clicked, before any answer, so a refused change has to
        // put it back to this value.
        const bool before = sound->isChecked();
        QTest::mouseClick(sound, Qt::LeftButton);
        QTRY_COMPARE(s.w.snackBar->currentText(), QStringLiteral("Your session has expired. Please sign in again."));
        QVERIFY(s.w.snackBar->actionButton());
        QCOMPARE(s.w.snackBar->actionButton()->text(), QStringLiteral("Sign in again"));
        QCOMPARE(sound->isChecked(), before);
        // The refusal is kept outside this window, behind a static call, so it is cleared here
        // lest it reach the next test.
        SessionRefusal::clear();
    }

    void profile_savesPreferences_andReadsThemBackAfterSigningInAgain() {
        SignedInApp s(backend_.baseUrl());
        QVERIFY(s.signedIn && s.shown);
        s.showTab(CitizenMobileApp::profileTab);
        CitizenProfilePage *profile = s.profile();
        QCOMPARE(profile->headerCard()->nameText(), s.w.auth->session()->name());
        // Comes from the account as the backend holds it; the test sets no barangay.
        QCOMPARE(profile->headerCard()->barangayText(), QStringLiteral("San Isidro"));
        ToggleSwitch *sound = profile->preferencesCard()->switchFor(QStringLiteral("sound_enabled"));
        QVERIFY(sound->isChecked());
        QTest::mouseClick(sound, Qt::LeftButton);
        QTRY_COMPARE(s.w.snackBar->currentText(), QStringLiteral("Notification preference updated."));
        QVERIFY(!s.w.auth->session()->notificationPreference(QStringLiteral("sound_enabled")));
        QVERIFY(!sound->isChecked());

        runTask(s.w.auth->logout());
        // The same page stays alive through sign-out and sign-in, so it has to follow the session
        // and not just read it once when built.
        QTRY_VERIFY(profile->noSessionLabel()->isVisible());
        QVERIFY(runTask(s.w.auth->login(citizenEmail, citizenPassword)));
        // This session was made by a new sign-in, so the value can only have come from the
        // backend's stored account.
        QVERIFY(!s.w.auth->session()->notificationPreference(QStringLiteral("sound_enabled")));
        QVERIFY(!sound->isChecked());
        // Saving one preference must leave the others as they were.
        QVERIFY(profile->preferencesCard()->switchFor(QStringLiteral("push_alerts"))->isChecked());

        // Put the switch back for the other tests of this backend.
        QTest::mouseClick(sound, Qt::LeftButton);
        // Waits until the save has come back; leaving earlier would tear the window down with the
        // request still out, and later tests could find sound off.
        QTRY_VERIFY(s.w.auth->session()->notificationPreference(QStringLiteral("sound_enabled")));
    }

    void profile_sendsAllFivePreferences_andHoldsTheSwitchesWhileSaving() {
        ScriptedServer server;
        QVERIFY(server.listen());
        server.route("GET", "/api/auth/me", ScriptedResponse::json(200, citizenUser(true)));
        ScriptedResponse saved = ScriptedResponse::json(200, citizenUser(false));
        // The delay leaves a stretch of time in which the switches can be seen held before the
        // answer arrives.
        saved.delayMs = 200;
        server.route("PUT", "/api/auth/settings", saved);
        AuthScreenWindow w(server.baseUrl(), QSize(420, 860));
        // The stored token comes first: initialize() finds it and reads the user from the server,
        // so a session exists without a login request.
        runTask(w.store->write(AuthTokenStorage::tokenKey, QStringLiteral("token-1")));
        runTask(w.auth->initialize());
        QVERIFY(w.auth->session());
        auto *profile = new CitizenProfilePage;
        w.navigator->push(profile);
        QVERIFY(w.show());

        ToggleSwitch *sound = profile->preferencesCard()->switchFor(QStringLiteral("sound_enabled"));
        ToggleSwitch *push = profile->preferencesCard()->switchFor(QStringLiteral("push_alerts"));
        QVERIFY(!push->isChecked());
        QTest::mouseClick(sound, Qt::LeftButton);
        // The switch shows its new state at once, while the other switches are held so that a
        // second change cannot overlap the first.
        QVERIFY(!sound->isChecked());
        QVERIFY(!push->isEnabled());
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Notification preference updated."));
        QVERIFY(push->isEnabled());
        // The iterators hold only while requests() returns a reference to one and the same list
        // and no further request is added to it before they are last used.
        const auto sent = std::find_if(server.requests().cbegin(), server.requests().cend(),
                                       [](const auto &request) { return request.method == "PUT"; });
        QVERIFY(sent != server.requests().cend());
        const Json body = parseJson(sent->body);
        // The body has a single key, so nothing but the preferences is sent.
        QCOMPARE(body.size(), 1u);
        const Json &sentPreferences = body.at("notification_preferences");
        // The four untouched values are those citizenUser() gave, and sound_enabled has the value
        // just chosen. All five go out though only one was changed.
        const std::map<std::string, bool> expected{{"push_alerts", false},
                                                   {"email_alerts", true},
                                                   {"severe_weather_only", false},
                                                   {"station_offline_alerts", false},
                                                   {"sound_enabled", false}};
        // Equal sizes, with each expected key found below, rule out a missing key and an extra one
        // alike.
        QCOMPARE(sentPreferences.size(), expected.size());
        for (const auto &[key, value] : expected) QCOMPARE(sentPreferences.at(key).get<bool>(), value);
    }

    void passwordSheet_checksFields_keepsInputOnRefusal_andChangesThePassword() {
        // A backend of its own, because the password is changed for good and the shared account
        // must keep the old one.
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        SignedInApp s(backend.baseUrl());
        QVERIFY(s.signedIn && s.shown);
        s.showTab(CitizenMobileApp::profileTab);
        QTest::mouseClick(s.profile()->actionsCard()->changePasswordButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog<CitizenPasswordChangeSheet>());
        auto *sheet = openDialog<CitizenPasswordChangeSheet>();
        QVERIFY(sheet->currentField()->isObscured());
        // A sheet over the app shaded behind it, which it follows as the window resizes.
        DialogScrim *shade = DialogScrim::over(s.w.window.get());
        QVERIFY(shade && shade->isVisible());
        s.w.window->resize(s.w.window->size() + QSize(40, 30));
        // The shade is placed in the window's own coordinates, so it covers the window when its
        // geometry equals rect(). Polled, as the resize may arrive later.
        QTRY_COMPARE(shade->geometry(), s.w.window->rect());

        // All the fields are empty, and one press marks both of these fields rather than stopping
        // at the first.
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QCOMPARE(sheet->currentField()->errorText(), QStringLiteral("Current password is required."));
        QCOMPARE(sheet->newField()->errorText(), QStringLiteral("Password must contain at least 10 characters."));

        // The current password is wrong but not empty, and the new one has 13 characters against
        // the 10 asked for, so the sheet's own checks pass and the refusal comes from the backend.
        QTest::keyClicks(sheet->currentField()->edit(), QStringLiteral("NotMyPassword1"));
        QTest::keyClicks(sheet->newField()->edit(), QStringLiteral("Valmorant2026"));
        QTest::keyClicks(sheet->confirmationField()->edit(), QStringLiteral("Valmorant2026"));
        // Enter in the last field sends, as the button does.
        QTest::keyClick(sheet->confirmationField()->edit(), Qt::Key_Return);
        // Told on the sheet's own snack bar, since the sheet stays open over the window's.
        QTRY_COMPARE(sheet->snackBar()->currentText(),
                     QStringLiteral("The current password is incorrect."));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->newField()->text(), QStringLiteral("Valmorant2026"));

        // Typed keys are added to what the field holds, so the wrong password has to go first.
        sheet->currentField()->edit()->clear();
        QTest::keyClicks(sheet->currentField()->edit(), citizenPassword);
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<CitizenPasswordChangeSheet>());
        QVERIFY(!DialogScrim::over(s.w.window.get()));
        QTRY_COMPARE(s.w.snackBar->currentText(), QStringLiteral("Password changed successfully."));
        // Asked of the backend directly, past the app: the old password yields an empty token and
        // the new one a token.
        QVERIFY(!tovran::test::signInToken(backend.baseUrl(), "citizen@tovran.demo", "CitizenDemo2025").size());
        QVERIFY(tovran::test::signInToken(backend.baseUrl(), "citizen@tovran.demo", "Valmorant2026").size());

        // Cancel sends nothing and tells nothing.
        s.w.snackBar->hideCurrent();
        QTest::mouseClick(s.profile()->actionsCard()->changePasswordButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog<CitizenPasswordChangeSheet>());
        QTest::mouseClick(openDialog<CitizenPasswordChangeSheet>()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<CitizenPasswordChangeSheet>());
        // The earlier success message was hidden before the sheet opened, so anything showing now
        // would have come from Cancel.
        QVERIFY(!s.w.snackBar->isShowing());
    }

    void profileSheet_savesTheProfileFromTheSessionItOpenedWith() {
        // The name and the contact number change here, so the shared account is left alone.
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        SignedInApp s(backend.baseUrl());
        QVERIFY(s.signedIn && s.shown);
        s.showTab(CitizenMobileApp::profileTab);
        QTest::mouseClick(s.profile()->infoCard()->editButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog<CitizenProfileEditSheet>());
        auto *sheet = openDialog<CitizenProfileEditSheet>();
        QCOMPARE(sheet->emailField()->text(), citizenEmail);
        // setText replaces the name the sheet opened with, where typed keys would add to it. The
        // spaces on both sides have to be trimmed: "Maria Santos" is what the header shows below.
        sheet->nameField()->edit()->setText(QStringLiteral("  Maria Santos  "));
        // Two spaces trim to nothing, which clears the number.
        sheet->contactField()->edit()->setText(QStringLiteral("  "));
        QTest::keyClicks(sheet->passwordField()->edit(), citizenPassword);
        QTest::keyClick(sheet->passwordField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(!openDialog<CitizenProfileEditSheet>());
        QTRY_COMPARE(s.w.snackBar->currentText(), QStringLiteral("Profile updated successfully."));
        QCOMPARE(s.profile()->headerCard()->nameText(), QStringLiteral("Maria Santos"));
        QCOMPARE(s.profile()->infoCard()->valueOf(QStringLiteral("Contact number")), QStringLiteral("Not provided"));
        // Stored as no value at all, not as an empty string.
        QVERIFY(!backend.state().accountByEmail(citizenEmail)->contactNumber.has_value());
    }

    // The save went out and its answer was lost: the server may have applied
    // it. The sheet says so and keeps what was typed; the profile is read again.
    void profileSheet_lostAnswer_saysItMayHaveBeenSaved_andReadsTheProfileAgain() {
        ScriptedServer server;
        QVERIFY(server.listen());
        // The name in this first answer is the one the sheet opens with.
        server.route("GET", "/api/auth/me", ScriptedResponse::json(200, citizenUser(true)));
        AuthScreenWindow w(server.baseUrl(), QSize(420, 860));
        runTask(w.store->write(AuthTokenStorage::tokenKey, QStringLiteral("token-1")));
        runTask(w.auth->initialize());
        QVERIFY(w.auth->session());
        auto *profile = new CitizenProfilePage;
        w.navigator->push(profile);
        QVERIFY(w.show());
        QTest::mouseClick(profile->infoCard()->editButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog<CitizenProfileEditSheet>());
        auto *sheet = openDialog<CitizenProfileEditSheet>();

        ScriptedResponse lost;
        lost.dropConnection = true;
        // From here on a save gets no answer, while the next read, set below, returns the new
        // name, as though the save had been applied before the connection was lost.
        server.route("PUT", "/api/auth/profile", lost);
        QByteArray applied = citizenUser(true);
        applied.replace("Ana Reyes", "Ana R. Santos");
        server.route("GET", "/api/auth/me", ScriptedResponse::json(200, applied));
        sheet->nameField()->edit()->setText(QStringLiteral("Ana R. Santos"));
        QTest::keyClicks(sheet->passwordField()->edit(), QStringLiteral("Secret12345"));
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->snackBar()->currentText(),
                     QStringLiteral("The connection dropped before the server answered. The profile may have been "
                                    "saved; it has been read again."));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("Ana R. Santos"));
        // The save brought nothing back, so only the second read can have given the session this
        // name.
        QCOMPARE(w.auth->session()->name(), QStringLiteral("Ana R. Santos"));
        int puts = 0;
        // A true comparison adds 1. The total has to stay at one: a save whose outcome is unknown
        // must not be sent again by itself.
        for (const auto &request : server.requests()) puts += request.method == "PUT";
        QCOMPARE(puts, 1);
        // Closed by hand, because openDialog() looks through all top-level widgets and would find
        // a sheet left open in a later test.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<CitizenProfileEditSheet>());
    }

    void signOut_asksWithTheApplicationsOwnDialog_data() {
        // Two buttons by two answers: each way of signing out is both cancelled and confirmed.
        QTest::addColumn<bool>("everywhere");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("this device, cancelled") << false << false;
        QTest::newRow("this device, confirmed with Enter") << false << true;
        QTest::newRow("everywhere, cancelled") << true << false;
        QTest::newRow("everywhere, confirmed with Enter") << true << true;
    }
    void signOut_asksWithTheApplicationsOwnDialog() {
        QFETCH(bool, everywhere);
        QFETCH(bool, confirm);
        SignedInApp s(backend_.baseUrl());
        QVERIFY(s.signedIn && s.shown);
        AppTheme::apply(s.w.window.get(), AppTheme::darkTheme());
        s.showTab(CitizenMobileApp::profileTab);
        CitizenAccountActionsCard *actions = s.profile()->actionsCard();
        QTest::mouseClick(everywhere ? actions->signOutEverywhereButton() : actions->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog<AccountConfirmDialog>());
        AccountConfirmDialog *question = openDialog<AccountConfirmDialog>();
        // The search goes through all descendants, so a message box opened as a child of the
        // window would be found even though it is a window itself.
        QVERIFY(!s.w.window->findChild<QMessageBox *>());
        // The application's card, not a framed window of the desktop's, over the app shaded behind it.
        QVERIFY(qobject_cast<CardDialog *>(question));
        QVERIFY(question->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(question->card()->isAncestorOf(question->confirmButton()));
        DialogScrim *shade = DialogScrim::over(s.w.window.get());
        QVERIFY(shade && shade->isVisible());
        QCOMPARE(shade->geometry(), s.w.window->rect());
        QCOMPARE(question->windowTitle(),
                 everywhere ? QStringLiteral("Sign out from all devices?") : QStringLiteral("Sign out?"));
        QCOMPARE(question->confirmButton()->text(), everywhere ? QStringLiteral("Sign out all") : QStringLiteral("Sign out"));
        // The default answer is the one Enter gives, which the confirm rows rely on.
        QCOMPARE(question->defaultAnswerButton(), question->confirmButton());
        if (confirm) {
            // This is the dialog's own focusWidget(), which, unlike the application's, does not
            // depend on the window being active.
            QTRY_COMPARE(question->focusWidget(), question->confirmButton());
            QTest::keyClick(question->focusWidget(), Qt::Key_Return);
            // The question is not touched after Enter, since it may be gone by the time the
            // session ends.
            QTRY_VERIFY(!s.w.auth->session().has_value());
        } else {
            QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!openDialog<AccountConfirmDialog>());
            QVERIFY(s.w.auth->session().has_value());
            // Cancelling has to take the shade away too, or the app would stay covered.
            QVERIFY(!DialogScrim::over(s.w.window.get()));
        }
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included below, after the
// definition; without it the class's meta-object would be missing at link time.
QTEST_MAIN(TestCitizenMobileApp)
#include "tst_citizen_mobile_app.moc"
