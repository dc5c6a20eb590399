/*
 * Exercises the station directory from its pure filter rule up to whole pages that talk to a
 * scripted local HTTP server. One six-station JSON registry feeds nearly all of it: the server
 * sends it to pages, and parsedRegistry() turns the same bytes into models for tests that need no
 * page. Ages are counted from the fixed kNow, so online, delayed and offline come out the same on
 * any day. The server, the token store and the base URL are shared by the whole run, and init()
 * puts the normal station list back before a test starts. Tests then change routes, press keys or
 * click, and compare the table, counters, console and dialogs with literal values.
 */
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/stations/pages/station_directory_rules.h"
#include "features/stations/pages/stations_page.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/account_widgets.h"
#include "features/stations/widgets/station_add_dialog.h"
#include "features/stations/widgets/station_console_panel.h"
#include "features/stations/widgets/station_directory_table.h"
#include "features/stations/widgets/station_edit_dialog.h"
#include "features/stations/widgets/station_stat_card.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "support/scripted_server.h"
#include "support/sign_in_again.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tovran;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// Now is 13:05 local in Manila.
const QDateTime kNow(QDate(2026, 3, 7), QTime(13, 5), Qt::LocalTime);

// Builds one station as the API would send it. A negative minutesOld means the station never
// reported and gives a bare null; 30 gives the moment half an hour before kNow, 12:35 local time,
// written in UTC.
QByteArray row(int id, const char *stationId, const char *name, bool active, int minutesOld,
               const char *software = "EasyWeather") {
    // The quotes belong to the time and not to the template below, because null has to stand in
    // the JSON without them.
    const QString observed = minutesOld < 0 ? QStringLiteral("null")
                                            : QStringLiteral("\"%1\"").arg(kNow.addSecs(-60 * minutesOld).toUTC().toString(Qt::ISODate));
    // The id fills %1 first, so the five strings that follow fill %2 to %6 in a single pass.
    return QStringLiteral("{\"id\":%1,\"station_id\":\"%2\",\"station_name\":\"%3\",\"country_code\":\"PH\","
                          "\"software_type\":\"%4\",\"is_active\":%5,\"last_obs_time_utc\":%6}")
        .arg(id)
        .arg(QLatin1String(stationId), QLatin1String(name), QLatin1String(software),
             active ? QStringLiteral("true") : QStringLiteral("false"), observed)
        .toUtf8();
}

// Online, online, delayed, offline, inactive (recent reading), inactive (no reading).
QByteArray registry() {
    // Order and values are both relied on. Tests address rows by position, from 0, and routes by
    // id, from 1, so IVALMO03 is row 2 but id 3. Row 3 has an empty name for the title fallback,
    // and IVALMO05 has a fresh reading while inactive, so judging by age alone would wrongly call
    // it online.
    const QByteArrayList rows{row(1, "IVALMO01", "City Hall", true, 2),
                              row(2, "IWXYZ02", "Market", true, 5, "WS-2902"),
                              row(3, "IVALMO03", "School", true, 30),
                              row(4, "IVALMO04", "", true, 300),
                              row(5, "IVALMO05", "Chapel", false, 1),
                              row(6, "KIWANI06", "Pier", false, -1)};
    return "{\"data\":[" + rows.join(',') + "]}";
}

// Runs the server's own bytes through fromJson(), so the tests without a page work on the same
// stations as the tests with one.
QList<StationManagementModel> parsedRegistry() {
    QList<StationManagementModel> stations;
    // Kept in a named variable because the loop walks a part of it; looping straight over a
    // temporary's "data" would outlive the temporary.
    const Json reply = Json::parse(registry().toStdString());
    for (const auto &element : reply["data"])
        stations << StationManagementModel::fromJson(element);
    return stations;
}

// Reduces stations to their IDs in the order given, so one comparison checks both which stations
// are there and how they are sorted.
QStringList ids(const QList<StationManagementModel> &stations) {
    QStringList out;
    for (const auto &station : stations) out << station.stationId;
    return out;
}
} // namespace

// Holds the server and the temporary store directory for the whole run. Routes set inside a test
// replace earlier ones, and init() renews only the station list, so a test that depends on another
// answer has to set it itself.
class TstStationsPage : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;

    // Gives a page that has finished its first load, whether that succeeded or failed, with the
    // "all" filter on. The window owns the page, so the pointer is good only as long as the window
    // lives. The page is in no layout and gets its size here.
    StationsPage *openPage(QWidget &window) {
        auto *page = new StationsPage(&window);
        // Must be the same moment the registry's ages were counted from, or a reading made 2
        // minutes old would drift into delayed or offline as real time passes.
        page->setClock([] { return kNow; });
        page->resize(1400, 800);
        // Waiting this way keeps the event loop running, which the reply needs in order to arrive.
        // A timeout only warns, because QVERIFY returns without a value and cannot be used in a
        // function that returns a pointer; the calling test then fails on its own checks.
        if (!QTest::qWaitFor([page] { return !page->controller()->isLoading(); }))
            qWarning("The station list did not load in time.");
        // Puts the table's rows at their registry positions, which tests use as plain indexes.
        page->changeFilter(QStringLiteral("all"));
        return page;
    }

private slots:
    // Sets up what pages read from shared places: the token store, then the server, then the base
    // URL, which is taken only once the server is listening.
    void initTestCase() {
        Motion::setDurationScale(0);
        // Sends QStandardPaths to Qt's test locations, so a run leaves the user's own settings and
        // data alone.
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        // IVALMO01 is the first row and so the one a fresh page shows before anything is picked;
        // its summary gets an answer here for the whole run.
        server_.route("GET", "/api/admin/stations/IVALMO01/summary", ScriptedResponse::json(200, "{\"data\":{}}"));
    }
    // Qt Test calls this before every test function and every data row. Without it the 503 that
    // one test puts on the station list would reach whichever test runs next.
    void init() {
        server_.clearRequests();
        server_.route("GET", "/api/admin/weather-stations", ScriptedResponse::json(200, registry()));
    }

    // Each row gives a search text, a filter and the IDs expected in registry order. The online,
    // delayed and offline rows together give the four active stations, with neither inactive one
    // among them.
    void searchAndFilter_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << "" << "all" << QStringList{"IVALMO01", "IWXYZ02", "IVALMO03", "IVALMO04", "IVALMO05", "KIWANI06"};
        // "iw" starts IWXYZ02 but sits in the middle of KIWANI06, so this row fails if matching
        // looks only at the beginning or minds upper and lower case.
        QTest::newRow("search any case, ID anywhere") << "iw" << "all" << QStringList{"IWXYZ02", "KIWANI06"};
        QTest::newRow("search name") << "hall" << "all" << QStringList{"IVALMO01"};
        QTest::newRow("search software") << "ws-29" << "all" << QStringList{"IWXYZ02"};
        QTest::newRow("active") << "" << "active" << QStringList{"IVALMO01", "IWXYZ02", "IVALMO03", "IVALMO04"};
        QTest::newRow("inactive") << "" << "inactive" << QStringList{"IVALMO05", "KIWANI06"};
        QTest::newRow("online") << "" << "online" << QStringList{"IVALMO01", "IWXYZ02"};
        QTest::newRow("delayed") << "" << "delayed" << QStringList{"IVALMO03"};
        // KIWANI06 has no reading at all, yet it is not offline: being inactive takes it out
        // before its age counts.
        QTest::newRow("offline leaves inactive out") << "" << "offline" << QStringList{"IVALMO04"};
        // Both conditions must hold: "ivalmo" alone fits four stations, and only IVALMO05 of those
        // is inactive.
        QTest::newRow("search and filter") << "ivalmo" << "inactive" << QStringList{"IVALMO05"};
    }
    void searchAndFilter() {
        QFETCH(QString, search);
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        // Calls the rule directly with kNow passed in, so a failure here points at the filtering
        // and not at the page or the network.
        QCOMPARE(ids(station_directory::filtered(parsedRegistry(), search, filter, kNow)), shown);
    }

    void countersAndSearchBox() {
        QWidget window;
        StationsPage *page = openPage(window);
        QCOMPARE(page->statCard(0)->valueText(), QStringLiteral("6"));
        QCOMPARE(page->statCard(1)->valueText(), QStringLiteral("4"));
        QCOMPARE(page->statCard(2)->valueText(), QStringLiteral("2"));
        QCOMPARE(page->statCard(3)->valueText(), QStringLiteral("2"));  // inactive ones not counted
        // Typed with spaces around it and in capitals, the text still has to find what "iw" finds,
        // so the search trims and ignores case on its way from the box to the table.
        QTest::keyClicks(page->searchBox(), QStringLiteral("  IW "));
        QCOMPARE(ids(page->table()->stationModel()->stations()), (QStringList{"IWXYZ02", "KIWANI06"}));
        QCOMPARE(page->statCard(0)->valueText(), QStringLiteral("6"));  // counters cover the whole registry
        page->searchBox()->setText(QStringLiteral("nothing matches"));
        // With no row left the page swaps the table for a message, and the console empties too,
        // since there is no visible station for it to follow.
        QVERIFY(!page->showsTable());
        QCOMPARE(page->directoryState()->title(), QStringLiteral("No stations found"));
        QCOMPARE(page->console()->view(), StationConsolePanel::View::empty);
    }

    // Keeps apart two things the page tracks: the station the user picked and the station shown as
    // selected. A filter may hide the pick, and then the first visible row stands in for it
    // without replacing it.
    void shownSelection_followsFilterAndComesBack() {
        QWidget window;
        StationsPage *page = openPage(window);
        // Nothing has been picked yet, so the first visible row is shown.
        QCOMPARE(page->shownSelection()->stationId, QStringLiteral("IVALMO01"));
        const auto *station = page->table()->stationModel()->stationAt(2);
        page->selectStation(*station);
        QCOMPARE(page->shownSelection()->stationId, QStringLiteral("IVALMO03"));
        QCOMPARE(page->console()->station()->stationId, QStringLiteral("IVALMO03"));

        QTest::mouseClick(page->filterChip(QStringLiteral("online")), Qt::LeftButton);
        QVERIFY(page->filterChip(QStringLiteral("online"))->isChecked());
        QVERIFY(!page->filterChip(QStringLiteral("all"))->isChecked());
        // IVALMO03 is 30 minutes old and therefore delayed, so the "online" filter hides it and
        // the selection falls back to IVALMO01. The pick below is still IVALMO03, which is what
        // lets it return later.
        QCOMPARE(page->shownSelection()->stationId, QStringLiteral("IVALMO01"));
        QCOMPARE(page->pickedStationId(), std::optional<QString>(QStringLiteral("IVALMO03")));
        // A second click on the active chip must not switch it off, or the page would be left with
        // no filter chosen.
        QTest::mouseClick(page->filterChip(QStringLiteral("online")), Qt::LeftButton);
        QVERIFY(page->filterChip(QStringLiteral("online"))->isChecked());

        page->changeFilter(QStringLiteral("all"));
        // No new pick was made; the remembered one is visible again and takes the selection back,
        // in the table as well.
        QCOMPARE(page->shownSelection()->stationId, QStringLiteral("IVALMO03"));
        QCOMPARE(page->table()->stationModel()->data(page->table()->stationModel()->index(2),
                                                     StationDirectoryModel::selectedRole),
                 QVariant(true));
    }

    // Selecting and fading tell the view of exactly the rows whose look
    // changes, also when a new selection interrupts a fade.
    void selectionFade_announcesEveryRowItChanges() {
        // Works on the bare model, so highlight progress is set by hand and a fade can be stopped
        // at any point without timing.
        StationDirectoryModel model;
        QList<StationManagementModel> stations;
        for (const char *id : {"A", "B", "C", "D"}) {
            StationManagementModel station;
            station.stationId = QString::fromLatin1(id);
            stations << station;
        }
        model.setStations(stations, kNow);
        // Takes a snapshot of what the view would draw for each row, selected or not and how
        // strongly highlighted, for comparison before and after a step.
        const auto looks = [&] {
            QList<QVariantList> rows;
            for (int row = 0; row < model.rowCount(); ++row)
                rows << QVariantList{model.data(model.index(row), StationDirectoryModel::selectedRole),
                                     model.data(model.index(row), StationDirectoryModel::highlightRole)};
            return rows;
        };
        QSignalSpy announced(&model, &QAbstractItemModel::dataChanged);
        // Runs one step and requires that every row whose look changed lies inside some
        // dataChanged range. It looks for missing announcements only: a row announced without
        // having changed passes.
        const auto check = [&](const std::function<void()> &step) {
            const QList<QVariantList> before = looks();
            announced.clear();
            step();
            const QList<QVariantList> after = looks();
            for (int row = 0; row < model.rowCount(); ++row) {
                if (before.at(row) == after.at(row)) continue;
                const bool covered = std::any_of(announced.cbegin(), announced.cend(), [row](const QVariantList &args) {
                    // The signal's first two arguments are the top left and bottom right index,
                    // both included, so a signal for rows 0 to 1 covers row 1 but not row 2.
                    return args.at(0).toModelIndex().row() <= row && row <= args.at(1).toModelIndex().row();
                });
                // On failure this leaves the lambda only, not the test, which is why the loop that
                // calls check asks currentTestFailed() after each step.
                QVERIFY2(covered, qPrintable(QStringLiteral("row %1 changed unannounced").arg(row)));
            }
        };
        // Returns the step instead of running it, so that check can take its snapshot first. The
        // id is captured by value because the parameter is gone by the time the step runs; a null
        // id clears the selection.
        const auto select = [&](const char *id) {
            return [&model, id] {
                model.setSelectedStationId(id ? std::optional<QString>(QString::fromLatin1(id)) : std::nullopt);
            };
        };
        const auto fade = [&](qreal progress) { return [&model, progress] { model.setHighlightProgress(progress); }; };
        // The order makes the interruptions: C is selected while B's fade stands at 0.4, A while
        // C's stands at 0.7, and the selection is cleared straight after A with no progress in
        // between.
        for (const auto &step : std::vector<std::function<void()>>{select("A"), fade(0.5), fade(1.0), select("B"),
                                                                    fade(0.4), select("C"), fade(0.7), select("A"),
                                                                    select(nullptr), fade(1.0)}) {
            check(step);
            if (QTest::currentTestFailed()) return;
        }
        // A was the last station selected; once the final fade has reached 1.0 no trace of it may
        // remain.
        QCOMPARE(looks().at(0), (QVariantList{false, 0.0}));
    }

    void rowClickPicks_andEmptyNameShowsId() {
        QWidget window;
        window.resize(1400, 800);
        StationsPage *page = openPage(window);
        window.show();
        // The row's rectangle, used for the click below, comes from the laid-out view, so the
        // window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        StationDirectoryTable *table = page->table();
        // Row 3 is the station with the empty name, so its ID stands in as the title; the delete
        // question at the end uses the same fallback.
        QCOMPARE(table->stationModel()->data(table->stationModel()->index(3), StationDirectoryModel::titleRole),
                 QVariant(QStringLiteral("IVALMO04")));
        // An item view receives mouse events in its viewport, and visualRect() gives viewport
        // coordinates, so the click goes there and not to the table itself.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->stationModel()->index(1)).center());
        QCOMPARE(page->pickedStationId(), std::optional<QString>(QStringLiteral("IWXYZ02")));
        QCOMPARE(station_directory::deleteQuestion(*table->stationModel()->stationAt(3)),
                 QStringLiteral("Are you sure you want to delete \"IVALMO04\"?"));
    }

    // Up and Down go from row to row and pick the row they reach, as a click
    // does: its highlight and console follow, the list scrolls to it, and Tab
    // then reaches that row's buttons.
    void arrowKeysPickRows_andTabReachesThatRowsButtons() {
        QWidget window;
        window.resize(1400, 560);
        StationsPage *page = openPage(window);
        page->resize(1400, 560);
        window.show();
        // Key presses go to the focus widget, and there is none until the window is active.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        StationDirectoryTable *table = page->table();
        table->setFocus(Qt::TabFocusReason);
        QStringList picked;
        // Five Downs and one Up start from row 0, so they reach rows 1, 2, 3, 4, 5 and 4. Sending
        // each key to whatever has focus, not to the table, would expose a step that lets focus
        // slip away.
        for (const auto key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            picked << page->pickedStationId().value_or(QString());
        }
        QCOMPARE(picked, (QStringList{"IWXYZ02", "IVALMO03", "IVALMO04", "IVALMO05", "KIWANI06", "IVALMO05"}));
        QVERIFY(table->hasFocus());
        QCOMPARE(table->currentIndex().row(), 4);
        QCOMPARE(page->console()->station()->stationId, QStringLiteral("IVALMO05"));
        QVERIFY(table->stationModel()->data(table->stationModel()->index(4), StationDirectoryModel::selectedRole).toBool());
        // The row's whole rectangle must be inside the viewport; a row scrolled only partly into
        // view fails.
        QVERIFY(table->viewport()->rect().contains(table->visualRect(table->stationModel()->index(4))));
        // Tab moves within the table, from the row to its edit button, so both focus and current
        // row stay as they were.
        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(table->hasFocus());
        QCOMPARE(table->focusedPart(), StationDirectoryDelegate::Hit::edit);
        QCOMPARE(table->currentIndex().row(), 4);
    }

    // Without the mouse: Tab goes row, edit, delete, then out of the list, and
    // Shift+Tab comes back to delete; the buttons' tooltips name their keys.
    void rowButtons_reachableWithTab_andNameTheirKeys() {
        QWidget window;
        window.resize(1200, 600);
        auto *column = new QVBoxLayout(&window);
        // Used without a page, so the two request signals are only recorded and no dialog opens.
        // The layout hands the table to the window, which deletes it.
        auto *table = new StationDirectoryTable;
        table->stationModel()->setStations(parsedRegistry(), kNow);
        column->addWidget(table);
        // Gives Tab somewhere to go after the last button; without another focusable widget, focus
        // could not be seen to leave the list.
        column->addWidget(new QPushButton(QStringLiteral("After the list")));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QStringList edits;
        QStringList deletes;
        connect(table, &StationDirectoryTable::editRequested, &window,
                [&](const StationManagementModel &station) { edits << station.stationId; });
        connect(table, &StationDirectoryTable::deleteRequested, &window,
                [&](const StationManagementModel &station) { deletes << station.stationId; });
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(table->stationModel()->index(1));
        using Hit = StationDirectoryDelegate::Hit;
        QCOMPARE(table->focusedPart(), Hit::row);

        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(table->hasFocus());
        QCOMPARE(table->focusedPart(), Hit::edit);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(edits, QStringList{QStringLiteral("IWXYZ02")});
        QTest::keyClick(table, Qt::Key_Tab);
        QCOMPARE(table->focusedPart(), Hit::remove);
        QTest::keyClick(table, Qt::Key_Space);
        QCOMPARE(deletes, QStringList{QStringLiteral("IWXYZ02")});
        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(!table->hasFocus());
        // Sent to the widget that took the focus, since the table no longer has it. Coming in
        // backwards has to land on the delete button, the last stop, and not on the row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(table->hasFocus());
        QCOMPARE(table->focusedPart(), Hit::remove);
        // Changing rows puts the focus back on the row as a whole, so a following Return or Space
        // cannot hit the button of a row just arrived at.
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->focusedPart(), Hit::row);
        QCOMPARE(edits.size(), 1);

        for (const auto &[hit, text] : {std::pair{Hit::edit, QStringLiteral("Edit (F2)")},
                                        std::pair{Hit::remove, QStringLiteral("Delete (Del)")}}) {
            const QPoint at = table->buttonRect(0, hit).center();
            // Sent by hand to the viewport, so the test neither hovers nor waits for the tooltip
            // delay. The event carries the point twice, in viewport and in screen coordinates.
            QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
            QApplication::sendEvent(table->viewport(), &help);
            QCOMPARE(QToolTip::text(), text);
            QToolTip::hideText();
        }
    }

    // A failed deletion says so in a snack bar and keeps the directory; the
    // next success leaves no error behind.
    void failedDelete_keepsTable() {
        QWidget window;
        window.resize(1400, 800);
        SnackBarHost *snack = SnackBarHost::install(&window);
        StationsPage *page = openPage(window);
        window.show();
        // The path ends in the station's id, 3, which belongs to IVALMO03 in row 2.
        server_.route("DELETE", "/api/admin/weather-stations/3", ScriptedResponse::json(500, "{}"));

        // Has to be called before confirmDelete() is run, because runTask() does not return until
        // the dialog has been answered. The zero timer fires once the event loop turns, finds the
        // visible confirm dialog and presses the chosen button.
        auto answer = [](bool confirm) {
            QTimer::singleShot(0, [confirm] {
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    if (auto *dialog = qobject_cast<AccountConfirmDialog *>(widget); dialog && dialog->isVisible())
                        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
                }
            });
        };
        // A copy, because stationAt() points into the model, whose rows change when the deletion
        // succeeds.
        const StationManagementModel station = *page->table()->stationModel()->stationAt(2);
        page->selectStation(station);
        answer(false);
        runTask(page->confirmDelete(station));
        // Cancelling ends the task with all six stations still held.
        QCOMPARE(page->controller()->stations().size(), 6);

        answer(true);
        runTask(page->confirmDelete(station));
        QCOMPARE(snack->currentText(), QStringLiteral("Failed to delete station: The server encountered an internal error."));
        QVERIFY(page->showsTable());
        QCOMPARE(page->table()->stationModel()->stations().size(), 6);

        server_.route("DELETE", "/api/admin/weather-stations/3", ScriptedResponse::json(200, "{}"));
        answer(true);
        runTask(page->confirmDelete(station));
        QCOMPARE(snack->currentText(), QStringLiteral("Station deleted successfully."));
        QVERIFY(page->showsTable());
        QVERIFY(!page->controller()->errorMessage());
        // The list route would still answer with six stations, so five here means the page dropped
        // the row from what it already held.
        QCOMPARE(page->table()->stationModel()->stations().size(), 5);
        QVERIFY(!page->pickedStationId());  // the deleted pick is cleared
    }

    // The server forgot the session under an open station form: the form
    // says so with "Sign in again", and the page built after signing in
    // opens it again with what was typed.
    void refusedSession_inAStationForm_keepsWhatWasTyped() {
        server_.route("GET", "/api/admin/weather-stations/available-barangays",
                      ScriptedResponse::json(200, "{\"data\":[{\"id\":22,\"name\":\"Masagana\"}]}"));
        server_.route("PUT", "/api/admin/weather-stations/2",
                      ScriptedResponse::json(401, "{\"message\":\"Unauthenticated.\"}"));
        QWidget window;
        window.resize(1400, 800);
        StationsPage *page = openPage(window);
        window.show();
        StationManagementModel station;
        for (const auto &candidate : page->controller()->stations())
            if (candidate.id == 2) station = candidate;
        // Finds the form on screen, or null if there is none. The cast on null gives both returns
        // the same type, which the lambda needs to deduce its own.
        const auto openEdit = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<StationEditDialog *>(top); dialog && dialog->isVisible()) return dialog;
            return static_cast<StationEditDialog *>(nullptr);
        };
        // The task is kept and not waited for here, since it goes on while the form is open and
        // the test has to work in that form. It is run to its end further down, after the sign-in
        // button is pressed.
        auto editing = page->openEditStationDialog(station);
        QTRY_VERIFY(openEdit());
        StationEditDialog *dialog = openEdit();
        dialog->nameField()->setText(QStringLiteral("Market Annex"));
        // The choices come from the server; setting index 0 before they arrive would select
        // nothing.
        QTRY_COMPARE(dialog->barangayBox()->count(), 1);
        dialog->barangayBox()->setCurrentIndex(0);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        FormFailureNote *note = nullptr;
        // The note is searched for again on every try because it may appear only after the 401
        // comes back, and the null check in front keeps early tries from using a missing note.
        QTRY_VERIFY((note = dialog->findChild<FormFailureNote *>()) && note->offersSignInAgain());

        QVERIFY(tovran::test::pressSignInAgain(note));
        runTask(std::move(editing));
        QTRY_VERIFY(!openEdit());

        QWidget again;
        again.resize(1400, 800);
        openPage(again);
        again.show();
        // Nobody asks the second page for the form, and the registry still says "Market", so both
        // the open form and "Market Annex" can only come from what was kept at the refusal.
        QTRY_VERIFY(openEdit());
        QCOMPARE(openEdit()->nameField()->text(), QStringLiteral("Market Annex"));
        // Closes the form so that it does not stay on screen for later tests that search the
        // top-level windows.
        openEdit()->done(QDialog::Rejected);
    }

    // Signing in again brings Add Station back without its verification, as
    // that belonged to the refused session: the form says Verify is needed
    // again, where Save would otherwise only stay disabled.
    void refusedSession_addStationComesBack_sayingVerifyAgain() {
        server_.route("GET", "/api/admin/weather-stations/available-barangays",
                      ScriptedResponse::json(200, "{\"data\":[{\"id\":22,\"name\":\"Masagana\"}]}"));
        server_.route("POST", "/api/admin/weather-stations/verify",
                      ScriptedResponse::json(200, "{\"data\":{\"station_id\":\"IVALMO21\"}}"));
        server_.route("POST", "/api/admin/weather-stations/register",
                      ScriptedResponse::json(401, "{\"message\":\"Unauthenticated.\"}"));
        const QString sentence = QStringLiteral("Verify the station again to save it: the earlier verification "
                                                "belonged to the session that was refused.");
        const auto openAdd = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<StationAddDialog *>(top); dialog && dialog->isVisible()) return dialog;
            return static_cast<StationAddDialog *>(nullptr);
        };
        // Only visible labels count, so a sentence that is present but hidden is treated as not
        // said.
        const auto says = [](const QWidget *dialog, const QString &text) {
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                if (label->isVisible() && label->text() == text) return true;
            return false;
        };
        const auto addButton = [](QWidget &window) {
            for (QPushButton *button : window.findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Add Station")) return button;
            return static_cast<QPushButton *>(nullptr);
        };
        {
            // This block ends the first window and its page before the second is built, so what
            // comes back below cannot be the old form.
            QWidget window;
            window.resize(1400, 800);
            openPage(window);
            window.show();
            QTest::mouseClick(addButton(window), Qt::LeftButton);
            QTRY_VERIFY(openAdd());
            StationAddDialog *dialog = openAdd();
            QVERIFY(!says(dialog, sentence));
            dialog->stationIdField()->edit()->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(dialog->stationIdField()->edit(), QStringLiteral("ivalmo21"));
            QTest::mouseClick(dialog->verifyButton(), Qt::LeftButton);
            // Save becomes available only through the verify reply, which makes this the proof
            // that the first form really was verified.
            QTRY_VERIFY(dialog->saveButton()->isEnabled());
            QTRY_COMPARE(dialog->barangayBox()->count(), 1);
            dialog->barangayBox()->setCurrentIndex(0);
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            FormFailureNote *note = nullptr;
            QTRY_VERIFY((note = dialog->findChild<FormFailureNote *>()) && note->offersSignInAgain());
            QVERIFY(tovran::test::pressSignInAgain(note));
            QTRY_VERIFY(!openAdd());
        }

        QWidget again;
        again.resize(1400, 800);
        openPage(again);
        again.show();
        QTRY_VERIFY(openAdd());
        StationAddDialog *dialog = openAdd();
        // The ID returns as typed, in small letters, while the verification does not: Save is off
        // and the sentence explains why.
        QCOMPARE(dialog->stationIdField()->text(), QStringLiteral("ivalmo21"));
        QVERIFY(!dialog->saveButton()->isEnabled());
        QVERIFY(says(dialog, sentence));
        QTest::mouseClick(dialog->verifyButton(), Qt::LeftButton);
        // Checked at once and not retried: pressing Verify has to remove the sentence straight
        // away, whereas Save waits for the reply.
        QVERIFY(!says(dialog, sentence));
        QTRY_VERIFY(dialog->saveButton()->isEnabled());
        dialog->done(QDialog::Rejected);
    }

    // Stations held from before stay after a failed reload, marked as not
    // current; a page that never loaded shows the failure and "—" counters.
    void failedLoad_keepsHeldStations_orShowsTheFailure() {
        QWidget window;
        StationsPage *page = openPage(window);
        server_.route("GET", "/api/admin/weather-stations", ScriptedResponse::json(503, "{}"));
        runTask(page->loadStations());
        QVERIFY(page->showsTable());
        // The window is never shown, so isVisible() would be false whatever the page does;
        // isVisibleTo() asks whether the strip would appear along with the page.
        QVERIFY(page->notCurrentStrip()->isVisibleTo(page));
        QCOMPARE(page->notCurrentStrip()->message(),
                 QStringLiteral("Not current: The server is temporarily unavailable."));
        QCOMPARE(page->statCard(0)->valueText(), QStringLiteral("6"));

        QWidget otherWindow;
        // The 503 route is still in place, so this page's very first load fails and it has no
        // earlier stations to fall back on.
        StationsPage *failing = openPage(otherWindow);
        QVERIFY(!failing->showsTable());
        QCOMPARE(failing->directoryState()->kind(), StateView::Kind::failed);
        QCOMPARE(failing->directoryState()->text(), QStringLiteral("The server is temporarily unavailable."));
        QCOMPARE(failing->directoryState()->actionButton()->text(), QStringLiteral("Try again"));
        for (int card = 0; card < 4; ++card) QCOMPARE(failing->statCard(card)->valueText(), QStringLiteral("\u2014"));
        // The route is repaired before the button is pressed, so "Try again" alone must bring back
        // the table and the counters.
        server_.route("GET", "/api/admin/weather-stations", ScriptedResponse::json(200, registry()));
        failing->directoryState()->actionButton()->click();
        QTRY_VERIFY(failing->showsTable());
        QCOMPARE(failing->statCard(0)->valueText(), QStringLiteral("6"));
        QVERIFY(!failing->notCurrentStrip()->isVisibleTo(failing));
    }
};

QTEST_MAIN(TstStationsPage)
#include "tst_stations_page.moc"
