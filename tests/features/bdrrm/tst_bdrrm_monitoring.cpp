/*
 * Tests the barangay monitoring feature at three levels: the focus plan as a pure calculation, the
 * controller against a scripted HTTP server, and the whole page hosted in a window signed in to
 * its own backend. Page tests sign in, host a page, wait for its first load, then change what the
 * backend answers and read the result from the header, markers, strip and sheet. The base URL,
 * token store, session refusal and refresh interval are shared by the whole process, so a test
 * that changes one affects the tests after it unless it is set back. Starting a fetch changes the
 * controller's state at once, while the answer needs the event loop to run.
 */
#include "core/auth/session_refusal.h"
#include "core/config/api_config.h"
#include "core/config/app_config.h"
#include "shared/map/map_view.h"
#include "core/map/marker_layer.h"
#include "core/network/api_client.h"
#include "core/platform/encrypted_file_store.h"
#include "features/bdrrm/bdrrm_app.h"
#include "features/bdrrm/controllers/bdrrm_monitoring_controller.h"
#include "features/bdrrm/pages/bdrrm_monitoring_page.h"
#include "shared/widgets/card_dialog.h"
#include "shared/widgets/state_view.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"
#include "features/account/account_page_fixture.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::AccountPageWindow;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// Everything except the position keeps its default, which is enough for the focus plan rows, since
// they differ only in where the stations lie.
BdrrmStationModel at(double latitude, double longitude) {
    BdrrmStationModel station;
    station.latitude = latitude;
    station.longitude = longitude;
    return station;
}

// A ring 0.1 degree on each side, given by its four corners without repeating the first. It lies
// strictly inside the span of the stations in the first data row, so fitting the one is not the
// same as fitting the other.
BarangayMapPolygon square() {
    MapPolygon polygon;
    polygon.points = {{14.1, 121.1}, {14.1, 121.2}, {14.2, 121.2}, {14.2, 121.1}};
    return {QStringLiteral("Santa Cruz"), {polygon}};
}


// The demo responder of Santa Cruz signed in against the stand-in backend,
// the page shown and its stations loaded; none when any of it fails.
BdrrmMonitoringPage *loadedPage(AccountPageWindow &window) {
    // Plain checks with a null result are used here because QVERIFY returns without a value and so
    // cannot stand in a function that returns a pointer. Callers check the pointer themselves
    // before using it.
    if (!window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025"))) return nullptr;
    auto *page = new BdrrmMonitoringPage(true);
    if (!window.host(page)) return nullptr;
    // Both conditions are needed: not fetching is also true before a load starts and after one
    // fails, and only a filled list tells those cases from success. The wait runs the event loop
    // and gives up after 5 seconds.
    const bool loaded = QTest::qWaitFor(
        [page] { return !page->controller()->isFetching() && !page->controller()->stations().isEmpty(); }, 5000);
    return loaded ? page : nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared: initTestCase once, and init ahead
// of each test and each data row. A slot ending in _data supplies the rows for the test of the
// same name.
class TstBdrrmMonitoring : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // Answers the controller tests and those page tests that need exact records or a count of
    // requests. The other page tests talk to the backend their window owns.
    ScriptedServer server_;
    // The body sent for each request, by default one placed station without a status or reading.
    // Unlike the two fields below, init does not reset it, so a test that replaces it must put
    // this text back before it ends.
    QByteArray reply_ = "{\"data\":[{\"station_id\":\"ST-1\",\"latitude\":14.17,\"longitude\":121.15}]}";
    int status_ = 200;
    // Milliseconds the answer is held back, which gives a test time to act while a request is
    // still under way.
    int delayMs_ = 0;

private slots:
    void initTestCase() {
        // Moves the standard paths to Qt's test locations, so a run does not touch the settings
        // and data of the user who starts it.
        QStandardPaths::setTestModeEnabled(true);
        // The shared store must be in place before the first token is written below. The temporary
        // directory is removed along with this test object.
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        QVERIFY(server_.listen());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        // The handler reads the fields when a request arrives, not when it is installed, so a test
        // changes the next answer by assigning to them.
        server_.handler = [this](const RecordedRequest &) {
            ScriptedResponse response = ScriptedResponse::json(status_, reply_);
            response.delayMs = delayMs_;
            return response;
        };
    }

    // Tests leave the base URL on their window's backend or on a dead port, so each one starts
    // again with the scripted server and a known token.
    void init() {
        AppConfig::overrideCurrent(server_.baseUrl());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        // Tests compare the number of requests with absolute values such as 1, which holds only if
        // the count starts from zero.
        server_.clearRequests();
        status_ = 200;
        delayMs_ = 0;
    }

    // Both ways of fitting bounds give the same kind, so the inset is what tells them apart: 34
    // for the boundary, 52 for the stations.
    void focusPlan_followsBoundaryThenStations_data() {
        QTest::addColumn<bool>("withBoundary");
        QTest::addColumn<QList<LatLng>>("stations");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("inset");
        // The stations reach from 14.0 to 14.3 degrees, beyond the square's 14.1 to 14.2. An inset
        // of 34 shows that the boundary was used even though two placed stations were on offer.
        QTest::newRow("boundary wins over stations")
            << true << QList<LatLng>{{14.0, 121.0}, {14.3, 121.3}} << int(BdrrmFocusPlan::Kind::fitBounds) << 34.0;
        // A zero in either coordinate counts as not placed. The second station has latitude 0 and
        // the third longitude 0, so one of the three remains and the plan centres on it instead of
        // fitting bounds.
        QTest::newRow("one placed station, others on an axis")
            << false << QList<LatLng>{{14.17, 121.15}, {0, 121.1}, {14.1, 0}} << int(BdrrmFocusPlan::Kind::center)
            << 0.0;
        QTest::newRow("two placed stations")
            << false << QList<LatLng>{{14.17, 121.15}, {14.18, 121.16}} << int(BdrrmFocusPlan::Kind::fitBounds) << 52.0;
        // With no boundary and a single station at 0, 0 there is nothing to aim at, so the plan is
        // none rather than a centre in the ocean.
        QTest::newRow("nothing placed") << false << QList<LatLng>{{0, 0}} << int(BdrrmFocusPlan::Kind::none) << 0.0;
    }
    void focusPlan_followsBoundaryThenStations() {
        QFETCH(bool, withBoundary);
        QFETCH(QList<LatLng>, stations);
        QList<BdrrmStationModel> models;
        for (const auto &point : stations) models << at(point.latitude, point.longitude);
        // A missing boundary is passed as an empty optional, not as a polygon without points.
        const auto plan = BdrrmFocusPlan::of(withBoundary ? std::optional(square()) : std::nullopt, models);
        QTEST(int(plan.kind), "kind");
        QTEST(plan.insets.left(), "inset");
        // Zoom and point are checked for the centre kind only. The expected point is written out
        // here and not taken from the row, so a second centre row at another position would need a
        // column of its own.
        if (plan.kind == BdrrmFocusPlan::Kind::center) {
            QCOMPARE(plan.zoom, 15.0);
            QCOMPARE(plan.point, (LatLng{14.17, 121.15}));
        }
    }

    void fetch_admitsOneRequestAtATime() {
        BdrrmMonitoringController controller;
        // Holding the answer for 150 ms keeps the first request open while the second call is
        // made.
        delayMs_ = 150;
        // The task starts running when it is called, not when it is waited for, which is why the
        // loading state can be checked on the next line without running the event loop.
        auto first = controller.loadStations();
        QVERIFY(controller.isInitialLoading());
        auto dropped = controller.refreshStations();  // a timer tick meanwhile does nothing
        runTask(std::move(dropped));
        runTask(std::move(first));
        // Two calls were made and both tasks ran to their end, yet one request arrived: the second
        // call returned without sending anything.
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(controller.stations().size(), 1);
        QVERIFY(!controller.isInitialLoading() && !controller.isRefreshing());

        // With stations held, even a load is a refresh; a failure keeps the list.
        status_ = 500;
        // Only the body and status change; the 150 ms delay still applies, so the refreshing state
        // can be seen before the failure arrives.
        reply_ = "{\"message\":\"Server Error\"}";
        auto again = controller.loadStations();
        QVERIFY(controller.isRefreshing());
        QVERIFY(!controller.isInitialLoading());
        runTask(std::move(again));
        QVERIFY(controller.error().has_value());
        QCOMPARE(controller.stations().size(), 1);
        // Puts the shared body back, because init leaves it alone. The status needs no such step.
        reply_ = "{\"data\":[{\"station_id\":\"ST-1\",\"latitude\":14.17,\"longitude\":121.15}]}";
    }

    void dispose_dropsTheLateAnswerSilently() {
        auto *controller = new BdrrmMonitoringController;
        delayMs_ = 200;
        // The spy is attached before the load, so the one signal counted next is the announcement
        // that loading has begun.
        QSignalSpy changed(controller, &BdrrmMonitoringController::changed);
        auto task = controller->loadStations();
        QCOMPARE(changed.size(), 1);
        // Comes while the answer is still 200 ms away, so the response finds a controller that has
        // already been disposed.
        controller->dispose();
        // The task is run to its end before the controller is deleted, so that nothing resumes on
        // an object that is gone.
        runTask(std::move(task));
        // Still one signal: neither the arrival of the answer nor the end of the loading was
        // announced, and the station it carried was not stored.
        QCOMPARE(changed.size(), 1);
        QVERIFY(controller->stations().isEmpty());
        delete controller;
    }

    // The demo responder of Santa Cruz against the stand-in backend.
    void page_showsTheBarangayItsStationsAndASheet() {
        AccountPageWindow window;
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *page = new BdrrmMonitoringPage(true);
        QVERIFY(window.host(page));
        QCOMPARE(page->headerTitle(), QStringLiteral("Santa Cruz"));
        // The stations and the boundary are waited for together, since the checks below need both
        // and having one does not show that the other is there.
        QTRY_VERIFY(!page->controller()->isInitialLoading() && page->matchedBoundary().has_value());
        // The number comes from the controller rather than being fixed, so the demo data may grow
        // without breaking the header and marker checks. The check for more than zero keeps them
        // from passing on an empty list.
        const int held = int(page->controller()->stations().size());
        QVERIFY(held > 0);
        QCOMPARE(page->headerText(), QString::number(held) + QStringLiteral(" authorized station(s) • Live monitoring"));
        QVERIFY(page->centeredText().isEmpty());
        // Expects a marker for each station held, so a demo station without a usable position
        // would show up here.
        QCOMPARE(page->stationLayer()->markers().size(), held);
        QVERIFY(page->isTimerRunning());

        page->showStationDetails(page->controller()->stations().first());
        QVERIFY(page->stationSheet());
        // Labels are looked up by object name, so renaming one in the sheet makes this search
        // return null.
        auto *name = page->stationSheet()->findChild<QLabel *>(QStringLiteral("sheetStationName"));
        QCOMPARE(name->text(), page->controller()->stations().first().stationName);
        QVERIFY(page->stationSheet()->findChild<QLabel *>(QStringLiteral("reading:Temperature")));
        // A sheet over the page, risen from the window's foot, not a framed window of its own.
        QDialog *sheet = page->stationSheet();
        QTRY_VERIFY(sheet->isVisible());
        QVERIFY(sheet->windowFlags() & Qt::FramelessWindowHint);
        // For a top-level window geometry() leaves out the frame and is in screen coordinates. The
        // card is mapped to the screen as well, so the two rectangles can be compared directly.
        const QRect area = window.window->geometry();
        // The cast is not checked at run time: it relies on the sheet being a CardDialog, whose
        // card is the visible part that has to sit at the window's foot.
        const auto *card = static_cast<CardDialog *>(sheet)->card();
        const QRect cardBox(card->mapToGlobal(QPoint(0, 0)), card->size());
        QVERIFY(area.contains(cardBox));
        QCOMPARE(cardBox.bottom(), area.bottom());
        page->stationSheet()->close();
    }

    // With the backend down, the open sheet shows the reading's real age and
    // that the page could not refresh; a refresh that goes through clears it.
    void stationSheet_showsTheReadingsRealAge_andThatThePageCouldNotRefresh() {
        // A clock under the test's control, fixed at nine so that the strip's text can be compared
        // exactly. It is declared before the window because the page's clock refers to it and it
        // must live longer.
        QDateTime now(QDate::currentDate(), QTime(9, 0));
        AccountPageWindow window;
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *page = new BdrrmMonitoringPage(true);
        // Set before the page is hosted, so that the first load is already stamped with this time.
        page->controller()->setClock([&now] { return now; });
        QVERIFY(window.host(page));
        QTRY_VERIFY(!page->controller()->isFetching() && !page->controller()->stations().isEmpty());
        const auto &stations = page->controller()->stations();
        // Not each station has to report an age, so the test takes the first one that does.
        const auto reporting = std::find_if(stations.cbegin(), stations.cend(),
                                            [](const BdrrmStationModel &s) { return s.minutesSinceLastReading.has_value(); });
        QVERIFY(reporting != stations.cend());
        // A copy, because the refreshes below may replace the list that the iterator and the
        // reference point into.
        const BdrrmStationModel station = *reporting;
        const double minutes = *station.minutesSinceLastReading;
        // Rounds to the nearest whole minute, as the sheet is expected to: 6.2 is shown as 6.
        const auto shown = [](double age) {
            return QStringLiteral("Latest reading: %1 minute(s) ago").arg(std::llround(age));
        };
        page->showStationDetails(station);
        QDialog *sheet = page->stationSheet();
        QVERIFY(sheet);
        auto *latest = sheet->findChild<QLabel *>(QStringLiteral("sheetLatestReading"));
        auto *strip = sheet->findChild<NotCurrentStrip *>(QStringLiteral("sheetNotCurrent"));
        QVERIFY(latest && strip);
        QCOMPARE(latest->text(), shown(minutes));
        QVERIFY(strip->isHidden());

        // Nothing listens on the discard port: the backend is down.
        AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:9"));
        // Five minutes pass without a new reading. The failed refresh brings no data, yet the age
        // shown must grow by 5, so it has to be worked out from the clock and not repeated from
        // the last answer.
        now = now.addSecs(5 * 60);
        runTask(page->controller()->refreshStations());
        QCOMPARE(latest->text(), shown(minutes + 5));
        // isVisibleTo asks whether the strip would show if the sheet did, so the result does not
        // depend on the sheet being on screen.
        QVERIFY(strip->isVisibleTo(sheet));
        // The clock now reads 9:05, but the strip must name 9:00, the time of the last load that
        // succeeded. Only the beginning is compared; the reason for the failure follows it.
        QVERIFY2(strip->message().startsWith(QStringLiteral("Not current (last updated 9:00 AM): ")),
                 qPrintable(strip->message()));
        QCOMPARE(strip->actionButton()->text(), QStringLiteral("Try again"));

        // The backend itself was running all along; pointing the base URL back to it is what lets
        // the retry succeed.
        AppConfig::overrideCurrent(window.backend->baseUrl());
        strip->actionButton()->click();
        QTRY_VERIFY(!page->controller()->isFetching() && !page->controller()->error());
        QVERIFY(strip->isHidden());
        sheet->close();
    }

    // The open sheet follows its station's newest record: values, status and
    // age refresh together. F5 refreshes as the button does.
    void stationSheet_followsTheNewestRecord() {
        QDateTime now(QDate::currentDate(), QTime(6, 41));
        AccountPageWindow window;
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        // Signing in needs the window's backend, but the records must be exact, so the base URL
        // moves to the scripted server after sign-in and before the page loads.
        AppConfig::overrideCurrent(server_.baseUrl());
        reply_ = "{\"data\":[{\"station_id\":\"ST-1\",\"station_name\":\"Hall\",\"latitude\":14.17,"
                 "\"longitude\":121.15,\"status\":\"online\",\"minutes_since_last_reading\":6.2,"
                 "\"latest_reading\":{\"temp\":26.4,\"heat_index\":28.4}}]}";
        auto *page = new BdrrmMonitoringPage(true);
        page->controller()->setClock([&now] { return now; });
        QVERIFY(window.host(page));
        window.window->activateWindow();
        // Keyboard shortcuts act only in the active window, so the F5 checks depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(window.window.get()));
        QTRY_VERIFY(!page->controller()->isFetching() && !page->controller()->stations().isEmpty());
        page->showStationDetails(page->controller()->stations().first());
        QDialog *sheet = page->stationSheet();
        QVERIFY(sheet);
        // A missing label gives a marker text instead of a null pointer, so the comparison fails
        // with a readable message rather than a crash. Labels are looked up again on each call,
        // which also works if the sheet rebuilds them.
        const auto shown = [sheet](const QString &name) {
            auto *label = sheet->findChild<QLabel *>(name);
            return label ? label->text() : QStringLiteral("<none>");
        };
        QCOMPARE(shown(QStringLiteral("reading:Temperature")), QStringLiteral("26.4°C"));
        QCOMPARE(shown(QStringLiteral("sheetLatestReading")), QStringLiteral("Latest reading: 6 minute(s) ago"));

        // Each value differs from the first record, and the quality field is new. The age falls
        // from 6.2 to 0.2, which rounds to 0.
        reply_ = "{\"data\":[{\"station_id\":\"ST-1\",\"station_name\":\"Hall\",\"latitude\":14.17,"
                 "\"longitude\":121.15,\"status\":\"delayed\",\"minutes_since_last_reading\":0.2,"
                 "\"latest_reading\":{\"temp\":26.6,\"heat_index\":28.7,\"qc_status\":1}}]}";
        // Tells a new age from an old one that merely moved on: had the sheet kept the first
        // reading, it would now show 6.2 + 1 = 7.2, that is 7 minutes and not 0.
        now = now.addSecs(60);
        // Counted just before the key press, so that the later check for one more request covers
        // this refresh alone.
        const qsizetype asked = server_.requests().size();
        QTRY_VERIFY(sheet->isActiveWindow());
        QTest::keyClick(sheet, Qt::Key_F5);
        // The refresh starts inside the key event, and its answer cannot be handled before the
        // event loop runs again, so the state can be seen here without a delay.
        QVERIFY(page->controller()->isRefreshing());
        QTRY_VERIFY(!page->controller()->isFetching());
        QCOMPARE(server_.requests().size(), asked + 1);
        QCOMPARE(shown(QStringLiteral("reading:Temperature")), QStringLiteral("26.6°C"));
        QCOMPARE(shown(QStringLiteral("reading:Heat Index")), QStringLiteral("28.7°C"));
        QCOMPARE(shown(QStringLiteral("reading:Status")), QStringLiteral("Delayed"));
        QCOMPARE(shown(QStringLiteral("reading:Quality")), QStringLiteral("QC Passed"));
        QCOMPARE(shown(QStringLiteral("sheetLatestReading")), QStringLiteral("Latest reading: 0 minute(s) ago"));
        sheet->close();
        // With the sheet closed the same key goes to the main window, which shows that the
        // shortcut works in both places.
        window.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.window.get()));
        QTest::keyClick(window.window.get(), Qt::Key_F5);
        QVERIFY(page->controller()->isRefreshing());
        QTRY_VERIFY(!page->controller()->isFetching());
        reply_ = "{\"data\":[{\"station_id\":\"ST-1\",\"latitude\":14.17,\"longitude\":121.15}]}";
    }

    // With the backend down, the stations held are said to be not current,
    // since when and why, in full, over the map and in the sheet; their
    // markers and the sheet's status no longer claim a status.
    void page_backendDown_saysNotCurrentInFull_andNoStatus() {
        AccountPageWindow window;
        BdrrmMonitoringPage *page = loadedPage(window);
        QVERIFY(page);
        // The station needs coordinates to have a marker and the online status to start from a
        // known colour.
        const auto online = std::find_if(
            page->controller()->stations().cbegin(), page->controller()->stations().cend(),
            [](const BdrrmStationModel &s) { return s.hasCoordinates() && s.status == QLatin1String("online"); });
        QVERIFY(online != page->controller()->stations().cend());
        const QString key = online->stationId;
        // Paints the station's marker into an image of its own and samples one pixel of the dot.
        // If no marker carries the key the result is a fully transparent pixel, which matches no
        // opaque status colour.
        const auto markerFill = [page, key] {
            for (const MapMarker &marker : page->stationLayer()->markers()) {
                if (marker.key != key) continue;
                QImage image(marker.size.toSize(), QImage::Format_ARGB32);
                // A new QImage holds undefined pixels, so it is cleared before anything is painted
                // on it.
                image.fill(Qt::transparent);
                QPainter painter(&image);
                marker.paint(painter, QRectF(QPointF(0, 0), marker.size));
                // Painting has to be finished before the pixels are read.
                painter.end();
                return image.pixel(image.width() / 2 - 10, 15);  // beside the icon, inside the dot
            }
            return QRgb(0);
        };
        QCOMPARE(markerFill(), BdrrmMonitoringPage::statusColor(QStringLiteral("online"), page).rgba());
        QVERIFY(page->notCurrentStrip()->isHidden());

        AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:9"));
        runTask(page->controller()->refreshStations());
        NotCurrentStrip *strip = page->notCurrentStrip();
        QVERIFY(strip->isVisibleTo(page));
        // The time in the middle comes from the real clock here, so only the text before and after
        // it is compared.
        QVERIFY2(strip->message().startsWith(QStringLiteral("Not current (last updated ")) &&
                     strip->message().endsWith(QStringLiteral("): A network communication error occurred.")),
                 qPrintable(strip->message()));
        QCOMPARE(strip->actionButton()->text(), QStringLiteral("Try again"));
        QVERIFY(!page->isCurrent());
        // The colour for an empty status is expected although the stored record still says online:
        // the marker must stop claiming what can no longer be confirmed.
        QCOMPARE(markerFill(), BdrrmMonitoringPage::statusColor(QString(), page).rgba());
        QVERIFY(!page->headerText().contains(QStringLiteral("Live monitoring")));

        // A retry under way leaves the stations as not current until it answers.
        auto retry = page->controller()->refreshStations();
        QVERIFY(strip->isVisibleTo(page));
        runTask(std::move(retry));

        // This sheet is opened when the backend is already down, so it has to start with the strip
        // and an unknown status instead of receiving them through a later change.
        page->showStationDetails(page->controller()->stations().first());
        QDialog *sheet = page->stationSheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("reading:Status"))->text(), QStringLiteral("Unknown"));
        auto *sheetStrip = sheet->findChild<NotCurrentStrip *>(QStringLiteral("sheetNotCurrent"));
        QVERIFY(sheetStrip->isVisibleTo(sheet));
        QCOMPARE(sheetStrip->message(), strip->message());
        // Said whole: nothing cut, so no tooltip stands in for the rest.
        for (QWidget *shown : {static_cast<QWidget *>(sheetStrip), static_cast<QWidget *>(strip)}) {
            QWidget *message = shown->findChild<QWidget *>(QStringLiteral("notCurrentMessage"));
            // Rendering the window carries out pending layout first, so the tooltip and the height
            // read next belong to the final size.
            shown->window()->grab();
            QVERIFY2(message->toolTip().isEmpty(), qPrintable(message->toolTip()));
            // heightForWidth gives the height the wrapped text needs at its present width;
            // anything less would cut off lines.
            QVERIFY(message->height() >= message->heightForWidth(message->width()));
        }

        AppConfig::overrideCurrent(window.backend->baseUrl());
        // The sheet's button refreshes the page's own controller, so one click has to clear both
        // strips.
        sheetStrip->actionButton()->click();
        QTRY_VERIFY(!page->controller()->isFetching() && page->isCurrent());
        QVERIFY(sheetStrip->isHidden() && strip->isHidden());
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("reading:Status"))->text(),
                 page->controller()->stations().first().statusLabel());
        sheet->close();
    }

    // After the backend forgot the session, stations held or not, the page
    // offers "Sign in again".
    void page_refusedSessionWithStationsHeld_offersSignInAgain() {
        AccountPageWindow window;
        BdrrmMonitoringPage *page = loadedPage(window);
        QVERIFY(page);
        // Revoked on the server side only: the client still holds its token and learns of the
        // refusal from the answer to its next request.
        window.backend->state().revokeTokensOf(window.account(QStringLiteral("bdrrm@tovran.demo")).id);
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        QTRY_VERIFY(!page->controller()->isFetching());
        QCOMPARE(page->controller()->error(), std::optional<QString>(QStringLiteral(
                                                  "Your session has expired. Please sign in again.")));
        // Because stations are still held, the refusal appears in the strip over the map and not
        // as the failure card of an empty page.
        QVERIFY(page->notCurrentStrip()->isVisibleTo(page));
        QVERIFY(page->notCurrentStrip()->offersSignInAgain());
        QCOMPARE(page->notCurrentStrip()->actionButton()->text(), QStringLiteral("Sign in again"));
        // The refusal is shared by the whole process and holds back the timed refresh, so it is
        // cleared for the tests that follow.
        SessionRefusal::clear();
    }

    // With the map focused, Tab reaches the stations in view and Enter opens
    // the one reached; Shift+Tab into the map rings the last one in view.
    void keyboard_reachesAStationAndOpensItsSheet_data() {
        QTest::addColumn<bool>("backward");
        QTest::newRow("Tab in the map") << false;
        QTest::newRow("Shift+Tab into the map") << true;
    }
    void keyboard_reachesAStationAndOpensItsSheet() {
        QFETCH(bool, backward);
        AccountPageWindow window;
        BdrrmMonitoringPage *page = loadedPage(window);
        QVERIFY(page);
        window.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.window.get()));
        // The keys reach only stations in view, so the test waits for the boundary and, further
        // down, until the map is no longer interacting.
        QTRY_VERIFY(page->matchedBoundary());
        MapView *map = page->mapView();
        if (backward) {
            // From the next stop (the map's own buttons, say), back with Shift+Tab until the map.
            QWidget *outside = map;
            // The focus chain is a ring. The walk skips widgets that Tab would not stop at, and it
            // ends at the map itself if there is no other stop, which the next check reports.
            do {
                outside = outside->nextInFocusChain();
            } while (outside != map &&
                     (!(outside->focusPolicy() & Qt::TabFocus) || !outside->isVisible() || !outside->isEnabled()));
            QVERIFY(outside != map);
            outside->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!map->isInteracting());
            // Each key goes to whichever widget has the focus at that moment. The limit of 60
            // steps ends the loop if the focus never gets to the map.
            for (int i = 0; i < 60 && QApplication::focusWidget() != map; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(map));
        } else {
            map->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!map->isInteracting());
            // Tab is sent to the map that already has the focus, and is expected to ring a station
            // instead of leaving the map.
            QTest::keyClick(map, Qt::Key_Tab);
        }
        const auto reached = page->mapView()->reachedKey();
        QVERIFY(reached.has_value());
        QTest::keyClick(page->mapView(), Qt::Key_Return);
        QVERIFY(page->stationSheet());
        // The marker's key doubles as the station's id, so this shows that the sheet opened for
        // the ringed station and not for some other one.
        QCOMPARE(page->openStationId(), *reached);
        page->stationSheet()->close();
    }

    // Without stations a failed load is a failure with its retry, never an
    // empty barangay; once the backend has forgotten the session, the retry
    // becomes "Sign in again".
    void page_failedLoad_showsFailure_thenSignInAgain() {
        AccountPageWindow window;
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        // Kept so that a later backend can listen on the same port, since the base URL in use
        // still points there.
        const quint16 port = QUrl(window.backend->baseUrl()).port();
        // Stopped after sign-in but before the page exists, so the very first load fails and there
        // are no stations to fall back on.
        window.backend.reset();
        auto *page = new BdrrmMonitoringPage(true);
        QVERIFY(window.host(page));
        auto *failure = page->findChild<StateView *>(QStringLiteral("monitoringFailure"));
        QVERIFY(failure);
        QTRY_VERIFY(failure->isVisibleTo(page));
        QCOMPARE(failure->title(), QStringLiteral("Stations could not be loaded"));
        QCOMPARE(failure->actionButton()->text(), QStringLiteral("Retry"));
        QVERIFY(page->controller()->stations().isEmpty());

        // A fresh backend knows none of the tokens issued by the one before it. The retry
        // therefore reaches a server but is refused, which turns a connection failure into a
        // session failure.
        window.backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(window.backend->listen(QHostAddress::LocalHost, port));
        failure->actionButton()->click();
        QTRY_VERIFY(failure->offersSignInAgain());
        QCOMPARE(failure->actionButton()->text(), QStringLiteral("Sign in again"));
    }

    // The failure card shows its sentence and its button whole, in the
    // largest common window and in the smallest the app allows.
    void page_failureCard_showsItsSentenceAndButtonWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("smallest, 520x340") << QSize(520, 340);
    }
    void page_failureCard_showsItsSentenceAndButtonWhole() {
        QFETCH(QSize, window);
        AccountPageWindow w(window);
        w.window->setMinimumSize(520, 340);  // as the application's windows, whatever their content asks
        QVERIFY(w.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        w.backend.reset();
        // The whole feature is hosted rather than the page alone, so that its surroundings take
        // their share of the small window.
        auto *app = new BdrrmApp;
        QVERIFY(w.host(app));
        app->select(BdrrmDestination::monitoring);
        BdrrmMonitoringPage *page = app->monitoringPage();
        QVERIFY(page);
        auto *failure = page->findChild<StateView *>(QStringLiteral("monitoringFailure"));
        QVERIFY(failure);
        QTRY_VERIFY(failure->isVisible());
        // Lets layout work that is still queued finish before sizes are measured.
        QCoreApplication::processEvents();
        QLabel *sentence = nullptr;
        // The sentence is found by its text. If no label carries it the pointer stays null, which
        // the check below catches before the pointer is used.
        for (QLabel *label : failure->findChildren<QLabel *>())
            if (label->text() == failure->text()) sentence = label;
        QVERIFY(sentence && sentence->isVisible() && !failure->text().isEmpty());
        const QRect shown = page->rect();
        // A part counts as whole when it lies fully inside the page and is no smaller than its
        // minimum size hint. Both are needed, because a squeezed widget can lie inside the page
        // and still cut its content.
        const auto whole = [&](QWidget *part) {
            const QRect area(part->mapTo(page, QPoint(0, 0)), part->size());
            return shown.contains(area) && part->width() >= part->minimumSizeHint().width() &&
                   part->height() >= part->minimumSizeHint().height();
        };
        QVERIFY2(whole(sentence) && sentence->height() >= sentence->heightForWidth(sentence->width()),
                 qPrintable(QStringLiteral("%1x%2").arg(sentence->width()).arg(sentence->height())));
        QPushButton *button = failure->actionButton();
        QVERIFY(button->isVisible());
        // The width is held to the full size hint, not just the minimum, so that the button's text
        // has all the room it asks for.
        QVERIFY2(whole(button) && button->width() >= button->sizeHint().width(),
                 qPrintable(QStringLiteral("%1x%2").arg(button->width()).arg(button->height())));
    }

    // At the smallest window the page fits its room, its header card and
    // buttons in sight and apart, and the wheel zooms the map; once a strip
    // makes the header taller than the room allows, the page scrolls, the
    // wheel over the map scrolls it, and Ctrl with the wheel zooms.
    void smallestWindow_fitsOrScrollsWithEverythingReachable() {
        AccountPageWindow w(QSize(520, 340));
        w.window->setMinimumSize(520, 340);  // as the application's windows
        QVERIFY(w.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *app = new BdrrmApp;
        QVERIFY(w.host(app));
        // Confirms that the content did not push the window taller, since the checks below mean
        // something only at the smallest size.
        QCOMPARE(w.window->height(), 340);
        app->select(BdrrmDestination::monitoring);
        BdrrmMonitoringPage *page = app->monitoringPage();
        QTRY_VERIFY(!page->controller()->isFetching() && !page->controller()->stations().isEmpty());
        auto *scroll = app->findChild<QScrollArea *>(QStringLiteral("bdrrmPagesScroll"));
        // The viewport is the part of the scroll area that can be seen, so all positions below are
        // taken relative to it.
        QWidget *room = scroll->viewport();
        QWidget *header = page->findChild<QWidget *>(QStringLiteral("monitoringHeader"));
        const auto box = [room](QWidget *part) { return QRect(part->mapTo(room, QPoint(0, 0)), part->size()); };
        const auto inSight = [&](QWidget *part) { return room->rect().contains(box(part)); };
        QTRY_VERIFY2(page->height() <= room->height() && page->width() <= room->width(),
                     qPrintable(QStringLiteral("page %1x%2 in %3x%4")
                                    .arg(page->width()).arg(page->height()).arg(room->width()).arg(room->height())));
        for (QWidget *button : {static_cast<QWidget *>(page->focusButton()), static_cast<QWidget *>(page->refreshButton())}) {
            QVERIFY(inSight(button));
            QVERIFY(!box(button).intersects(box(header)));
        }
        QVERIFY(inSight(header));
        // Sends one wheel notch downwards: angles are in eighths of a degree, so 120 is 15
        // degrees. The event goes straight to the map, and the result tells whether it was
        // accepted or left for the page.
        const auto wheelOverMap = [page](Qt::KeyboardModifiers modifiers) {
            MapView *map = page->mapView();
            const QPointF at(map->width() / 2.0, map->height() - 60.0);
            QWheelEvent wheel(at, map->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(map, &wheel);
            return wheel.isAccepted();
        };
        double zoom = page->mapView()->camera().zoom;
        QVERIFY(wheelOverMap(Qt::NoModifier));
        // One notch down takes half a level off the zoom.
        QCOMPARE(page->mapView()->camera().zoom, zoom - 0.5);

        AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:9"));
        runTask(page->controller()->refreshStations());
        QVERIFY(page->notCurrentStrip()->isVisibleTo(page));
        // The strip makes the header taller, and the scroll range grows only once the layout has
        // followed, hence the wait.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Read again, because the notch above has already changed the zoom.
        zoom = page->mapView()->camera().zoom;
        QVERIFY(!wheelOverMap(Qt::NoModifier));  // on to the page, which scrolls
        QCOMPARE(page->mapView()->camera().zoom, zoom);
        QVERIFY(wheelOverMap(Qt::ControlModifier));
        QCOMPARE(page->mapView()->camera().zoom, zoom - 0.5);
        for (QWidget *part : {header, static_cast<QWidget *>(page->focusButton()),
                              static_cast<QWidget *>(page->refreshButton()),
                              static_cast<QWidget *>(page->notCurrentStrip()->actionButton())}) {
            // Scrolls just far enough, with no margin, so a part larger than the viewport would
            // still fail the check that follows.
            scroll->ensureWidgetVisible(part, 0, 0);
            QVERIFY2(inSight(part), qPrintable(part->objectName()));
        }
        // Header and buttons scroll together, so whether they overlap does not depend on where the
        // loop above left the page.
        for (QWidget *button : {static_cast<QWidget *>(page->focusButton()), static_cast<QWidget *>(page->refreshButton())})
            QVERIFY(!box(button).intersects(box(header)));
    }

    void page_withoutAssignment_requestsNothing() {
        AccountPageWindow window;
        QVERIFY(window.signInAdmin());
        // Signed in; whatever the page asks for from here on lands where it is seen.
        AppConfig::overrideCurrent(server_.baseUrl());
        auto *page = new BdrrmMonitoringPage(true);
        QVERIFY(window.host(page));
        QCOMPARE(page->headerTitle(), QStringLiteral("Barangay Monitoring"));
        QCOMPARE(page->headerText(), QStringLiteral("No active barangay assignment is available for this account."));
        QCOMPARE(page->centeredText(), QStringLiteral("No active weather station was returned for this barangay."));
        QVERIFY(!page->isTimerRunning());
        // A request sent once the page has started arrives after any the page sent as it started.
        ApiClient probe;
        runTask(probe.getJson(ApiConfig::apiUri(QStringLiteral("/probe"))));
        // The one request recorded is the probe itself, so the page sent nothing of its own.
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(server_.requests().first().path, QByteArray("/api/probe"));
        QVERIFY(page->controller()->stations().isEmpty());
    }

    void page_refreshBringsThePannedCameraBack() {
        // Shortens the wait for a timed refresh to 120 ms. The setting is static and outlives this
        // page, so it is put back at the end.
        BdrrmMonitoringPage::setRefreshIntervalForTesting(120);
        AccountPageWindow window;
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *page = new BdrrmMonitoringPage(true);
        QVERIFY(window.host(page));
        QTRY_VERIFY(page->matchedBoundary().has_value());
        const LatLng home = page->matchedBoundary()->bounds()->center();
        // Waits for the page's own first focusing; otherwise that move, and not a later refresh,
        // could be what undoes the pan below. A hundredth of a degree of latitude is about 1.1 km.
        QTRY_VERIFY(qAbs(page->mapView()->camera().center.latitude - home.latitude) < 0.01);
        page->mapView()->setCamera({{10.0, 120.0}, 9, 0});
        // Nothing in the test asks for this refresh: it has to come from the timer. The limit is
        // 15 seconds instead of the macro's usual 5.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(page->mapView()->camera().center.latitude - home.latitude) < 0.01, 15000);
        BdrrmMonitoringPage::setRefreshIntervalForTesting(BdrrmMonitoringPage::defaultRefreshIntervalMs);
    }

    // Ticks against a refused session would only fetch the same 401: they
    // wait until a session is accepted, then refresh again.
    void page_timedRefreshPausesWhileTheSessionIsRefused() {
        BdrrmMonitoringPage::setRefreshIntervalForTesting(20);
        AccountPageWindow window;
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *page = new BdrrmMonitoringPage(true);
        QVERIFY(window.host(page));
        // No fetch may be open when the spy is attached, or its late answer would be counted as a
        // tick that got through.
        QTRY_VERIFY(page->isTimerRunning() && !page->controller()->isFetching());
        SessionRefusal::noteRefused();
        QSignalSpy changes(page->controller(), &BdrrmMonitoringController::changed);
        // At 20 ms per tick, 120 ms leaves room for about six ticks, so silence means that they
        // were held back and not merely that none was due.
        QTest::qWait(120);
        QCOMPARE(changes.size(), 0);
        SessionRefusal::clear();
        // No new page or timer is set up: the ticks continue by themselves once the refusal is
        // lifted.
        QTRY_VERIFY(changes.size() > 0);
        BdrrmMonitoringPage::setRefreshIntervalForTesting(BdrrmMonitoringPage::defaultRefreshIntervalMs);
    }

    void page_refreshButtonIsDisabledWhileRefreshing() {
        AccountPageWindow window;
        QVERIFY(window.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025")));
        auto *page = new BdrrmMonitoringPage(true);
        QVERIFY(window.host(page));
        QTRY_VERIFY(!page->controller()->isFetching());
        QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        // The click starts the refresh before it returns, so the disabled button and the header
        // text can be checked without racing the answer.
        QVERIFY(page->controller()->isRefreshing());
        QVERIFY(!page->refreshButton()->isEnabled());
        QVERIFY(page->headerText().endsWith(QStringLiteral("Refreshing…")));
        QTRY_VERIFY(page->refreshButton()->isEnabled());
    }
};

// Supplies main() with the application object that the widgets need, then runs the slots. The moc
// file is included below because a class with Q_OBJECT defined in a source file needs its
// generated code in the same file.
QTEST_MAIN(TstBdrrmMonitoring)
#include "tst_bdrrm_monitoring.moc"
