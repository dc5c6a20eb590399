#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/stations/controllers/station_management_controller.h"
#include "features/stations/controllers/station_registration_state.h"
#include "shared/widgets/account_widgets.h"
#include "features/stations/widgets/station_add_dialog.h"
#include "features/stations/widgets/station_edit_dialog.h"
#include "shared/widgets/toggle_switch.h"
#include "shared/widgets/motion.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
// The order matters: tests pick by combo index, so index 0 means id 22 and index 1 means id 23.
const QByteArray barangays = "{\"data\":[{\"id\":22,\"name\":\"Masagana\"},{\"id\":23,\"name\":\"Kalayaan\"}]}";
const QByteArray verified = "{\"data\":{\"station_id\":\"IVALMO21\",\"neighborhood\":\"Masagana\",\"latitude\":14.25}}";

// Bodies are compared as parse(...).dump(), which drops whitespace but keeps key order, so the
// expected strings also pin the order in which fields are sent.
Json parse(const QByteArray &text) { return Json::parse(text.toStdString()); }

// The barangay id 2 is deliberately absent from the offered list (22 and 23), so an edit dialog
// starts with nothing chosen unless a test changes it. Passing nullopt gives a station that has no
// database id.
StationManagementModel registered(std::optional<qint64> id) {
    StationManagementModel station;
    station.id = id;
    station.stationId = QStringLiteral("IVALMO02");
    station.stationName = QStringLiteral("Market");
    station.isActive = true;
    station.barangayId = 2;
    return station;
}
} // namespace

class TstStationDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // QTest runs all the slots on one object, so this server, its routes and its request log
    // outlive a single test; init() has to reset what a test depends on.
    ScriptedServer server_;

    // Tests call this again for a path that init() already set, and count on the later reply
    // winning. The delay is in milliseconds and holds a reply back so that the busy state can be
    // observed.
    void answer(const QByteArray &method, const QByteArray &path, int status, const QByteArray &body, int delay = 0) {
        ScriptedResponse response = ScriptedResponse::json(status, body);
        response.delayMs = delay;
        server_.route(method, path, response);
    }
    // Matches the path exactly. The query string is kept apart in request.query, so a path passed
    // here must not include one. Results stay in the order the server recorded them, which makes
    // last() the newest.
    QList<RecordedRequest> requestsTo(const QByteArray &path) const {
        QList<RecordedRequest> found;
        for (const auto &request : server_.requests())
            if (request.path == path) found << request;
        return found;
    }

private slots:
    void initTestCase() {
        Motion::setDurationScale(0);
        QStandardPaths::setTestModeEnabled(true);
        // The store must be set before the next line writes the token through shared(). It lives
        // in the temporary directory, which is removed along with the test object.
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        // The server has to be listening before its base URL is handed to the configuration. If
        // listen() fails, QVERIFY returns here and QTest skips the tests.
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
    }
    // QTest runs this before every test and every data row. Clearing the log is what lets
    // isEmpty() and last() speak about the current test alone. No PUT reply is set here, so a test
    // that saves an edit supplies its own.
    void init() {
        server_.clearRequests();
        answer("GET", "/api/admin/weather-stations", 200, "{\"data\":[]}");
        answer("GET", "/api/admin/weather-stations/available-barangays", 200, barangays);
        answer("POST", "/api/admin/weather-stations/verify", 200, verified);
        answer("POST", "/api/admin/weather-stations/register", 201, "{\"data\":{\"id\":21,\"station_id\":\"IVALMO21\"}}");
    }

    // Only a reply that names the verified station lets Save go on.
    void verifyReply_data() {
        // An empty error column means the reply must be accepted. A "data" that is missing, null
        // or a list gives the missing-details sentence; an object whose station_id is absent,
        // blank or null gives the missing-station-id one.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("full") << verified << "";
        QTest::newRow("no data") << QByteArray("{\"message\":\"ok\"}") << StationRegistrationState::missingDetailsSentence;
        QTest::newRow("null data") << QByteArray("{\"data\":null}") << StationRegistrationState::missingDetailsSentence;
        QTest::newRow("list data") << QByteArray("{\"data\":[]}") << StationRegistrationState::missingDetailsSentence;
        QTest::newRow("no station_id") << QByteArray("{\"data\":{\"neighborhood\":\"X\"}}")
                                       << StationRegistrationState::missingStationIdSentence;
        QTest::newRow("blank station_id") << QByteArray("{\"data\":{\"station_id\":\"  \"}}")
                                          << StationRegistrationState::missingStationIdSentence;
        QTest::newRow("null station_id") << QByteArray("{\"data\":{\"station_id\":null}}")
                                         << StationRegistrationState::missingStationIdSentence;
    }
    // Exercises the state alone, with no dialog or server, in the order begin, finish, end.
    void verifyReply() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        StationRegistrationState state;
        QVERIFY(state.beginVerify(QStringLiteral(" ivalmo21 ")));
        // While a verification is running, neither saving nor a second verification may start.
        QVERIFY(!state.canSave() && !state.canVerify());
        state.finishVerify(parse(reply));
        state.endVerify();
        // No error becomes an empty string here, so it can be compared with the empty error
        // column.
        QCOMPARE(state.errorText().value_or(QString()), error);
        QCOMPARE(state.canSave(), error.isEmpty());
        // beginSave() yields nothing unless verification succeeded, so the same call checks both
        // outcomes. The empty local name does not stop it.
        const auto sent = state.beginSave(BarangayOptionModel{22, QStringLiteral("Masagana")}, QString());
        QCOMPARE(sent.has_value(), error.isEmpty());
        if (sent) QCOMPARE(sent->stationId, QStringLiteral("IVALMO21"));
    }

    void addDialog_verifyThenSave_sendsVerifiedId() {
        StationManagementController controller;
        StationAddDialog dialog(&controller, nullptr);
        dialog.QDialog::show();
        // The list arrives from the server after the dialog is built, so the count is polled until
        // both options are in.
        QTRY_COMPARE(dialog.barangayBox()->count(), 2);
        QCOMPARE(dialog.barangayBox()->placeholderText(), QStringLiteral("Select barangay"));
        QVERIFY(!dialog.saveButton()->isEnabled());

        // With an empty ID the dialog reports the error itself and sends nothing.
        QTest::mouseClick(dialog.verifyButton(), Qt::LeftButton);
        QCOMPARE(dialog.errorTexts(), QStringList{QStringLiteral("Station ID is required.")});
        QVERIFY(requestsTo("/api/admin/weather-stations/verify").isEmpty());

        // Enter moves on to the name; from there, the form's next step is to verify.
        QTest::keyClicks(dialog.stationIdField()->edit(), QStringLiteral(" ivalmo21 "));
        QTest::keyClick(dialog.stationIdField()->edit(), Qt::Key_Return);
        QVERIFY(requestsTo("/api/admin/weather-stations/verify").isEmpty());
        QTest::keyClick(dialog.localNameField()->edit(), Qt::Key_Return);
        // Checked without waiting: the reply cannot be handled until the event loop runs, so the
        // button still shows the busy text.
        QCOMPARE(dialog.verifyButton()->text(), QStringLiteral("Verifying..."));
        QTRY_VERIFY(dialog.state().isVerified());
        QVERIFY(dialog.errorTexts().isEmpty());
        QVERIFY(dialog.verifiedBox());
        QVERIFY(dialog.saveButton()->isEnabled());
        // The typed " ivalmo21 " goes out trimmed and in upper case.
        QCOMPARE(parse(requestsTo("/api/admin/weather-stations/verify").last().body).dump(),
                 std::string("{\"station_id\":\"IVALMO21\"}"));

        // Save is enabled by verification alone; the missing barangay is only caught on the click,
        // before any request is made.
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QCOMPARE(dialog.errorTexts(),
                 QStringList{QStringLiteral("Please select the barangay where this station belongs.")});
        QVERIFY(requestsTo("/api/admin/weather-stations/register").isEmpty());

        // Editing the ID after verification registers the verified station all the same.
        dialog.stationIdField()->edit()->setText(QStringLiteral("OTHER"));
        // A name of blanks only is sent as null rather than as an empty string, and index 1 below
        // is sent as barangay_id 23.
        dialog.localNameField()->edit()->setText(QStringLiteral("   "));
        dialog.barangayBox()->setCurrentIndex(1);
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        // The inputs and both buttons lock as soon as the click starts the save, before the reply
        // comes.
        QVERIFY(!dialog.stationIdField()->isEnabled() && !dialog.barangayBox()->isEnabled());
        QVERIFY(!dialog.saveButton()->isEnabled() && !dialog.cancelButton()->isEnabled());
        QTRY_VERIFY(dialog.value().has_value());
        QCOMPARE(dialog.value()->toBool(), true);
        QCOMPARE(parse(requestsTo("/api/admin/weather-stations/register").last().body).dump(),
                 std::string("{\"station_id\":\"IVALMO21\",\"barangay_id\":23,\"station_name\":null}"));
    }

    void addDialog_replyWithoutData_isFailedVerification() {
        StationManagementController controller;
        StationAddDialog dialog(&controller, nullptr);
        dialog.stationIdField()->setText(QStringLiteral("IVALMO21"));
        runTask(dialog.verify());
        QVERIFY(dialog.saveButton()->isEnabled());

        // A later verification that fails takes the verified box and Save away.
        answer("POST", "/api/admin/weather-stations/verify", 200, "{\"status\":\"verified\"}");
        runTask(dialog.verify());
        QVERIFY(!dialog.state().isVerified());
        QVERIFY(!dialog.verifiedBox());
        QVERIFY(!dialog.saveButton()->isEnabled());
        QCOMPARE(dialog.errorTexts(), QStringList{StationRegistrationState::missingDetailsSentence});
        // Calls save() directly, past the disabled button, to show that the save itself refuses an
        // unverified station.
        runTask(dialog.save());
        QVERIFY(requestsTo("/api/admin/weather-stations/register").isEmpty());

        // For a rejected request the server's own message is shown word for word.
        answer("POST", "/api/admin/weather-stations/verify", 422,
               "{\"message\":\"Weather Underground has no station IVALMO21.\"}");
        runTask(dialog.verify());
        QCOMPARE(dialog.errorTexts(), QStringList{QStringLiteral("Weather Underground has no station IVALMO21.")});
    }

    void addDialog_failedBarangayLoad_blocksSaving() {
        // The failing route must be in place before the dialog is built, since the dialog loads
        // the list without being shown or asked. The reply carries no message, so a general
        // sentence appears instead.
        answer("GET", "/api/admin/weather-stations/available-barangays", 500, "{}");
        StationManagementController controller;
        StationAddDialog dialog(&controller, nullptr);
        QTRY_COMPARE(dialog.errorTexts(), QStringList{QStringLiteral("The server encountered an internal error.")});
        QCOMPARE(dialog.barangayBox()->placeholderText(), QStringLiteral("No available barangay"));
        QVERIFY(!dialog.barangayBox()->isEnabled());
    }

    // A station whose barangay is not among those offered starts without one.
    void editDialog_barangayNotOffered_startsEmpty_andChecksOnSave() {
        StationManagementController controller;
        StationEditDialog dialog(&controller, registered(2), nullptr);
        QCOMPARE(dialog.nameField()->text(), QStringLiteral("Market"));
        QVERIFY(dialog.activeSwitch()->isChecked());
        QTRY_COMPARE(dialog.barangayBox()->count(), 2);
        QCOMPARE(requestsTo("/api/admin/weather-stations/available-barangays").last().query,
                 QByteArray("weather_station_id=2"));
        QCOMPARE(dialog.barangayBox()->currentIndex(), -1);

        // The blank name and the unchosen barangay are both reported after one click, and no
        // request is sent.
        dialog.nameField()->setText(QStringLiteral("  "));
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QCOMPARE(dialog.nameField()->errorText(), QStringLiteral("Station name is required."));
        // The dialog is never shown in this test, so isVisible() would be false whatever its
        // state; isVisibleTo() asks whether the label would appear if the dialog did.
        QVERIFY(dialog.barangayError()->isVisibleTo(&dialog));
        QCOMPARE(dialog.barangayError()->text(), QStringLiteral("Assigned barangay is required."));
        QVERIFY(requestsTo("/api/admin/weather-stations/2").isEmpty());

        // A failed save stays open with its error; everything is locked while saving.
        answer("PUT", "/api/admin/weather-stations/2", 422, "{\"message\":\"The barangay is taken.\"}", 150);
        dialog.nameField()->setText(QStringLiteral(" Market Hall "));
        dialog.barangayBox()->setCurrentIndex(0);
        dialog.activeSwitch()->setChecked(false);
        // save() runs up to its first wait when called, so the dialog is already busy before
        // runTask finishes the task.
        auto saving = dialog.save();
        QVERIFY(dialog.isSaving());
        QVERIFY(!dialog.nameField()->isEnabled() && !dialog.barangayBox()->isEnabled());
        QVERIFY(!dialog.activeSwitch()->isEnabled() && !dialog.cancelButton()->isEnabled());
        QCOMPARE(dialog.saveButton()->text(), QStringLiteral("Saving..."));
        runTask(std::move(saving));
        QVERIFY(!dialog.value().has_value());
        QVERIFY(dialog.saveButton()->isEnabled());
        QCOMPARE(dialog.errorTexts(), QStringList{QStringLiteral("The barangay is taken.")});
        // " Market Hall " is trimmed, index 0 gives barangay 22, and the switch turned off gives
        // is_active false.
        QCOMPARE(parse(requestsTo("/api/admin/weather-stations/2").last().body).dump(),
                 std::string("{\"barangay_id\":22,\"station_name\":\"Market Hall\",\"is_active\":false}"));
    }

    // Renaming keeps the station where it is: its barangay starts chosen.
    void editDialog_preselectsTheStationsBarangay() {
        answer("PUT", "/api/admin/weather-stations/2", 200, "{\"data\":{\"id\":2,\"station_id\":\"IVALMO02\"}}");
        StationManagementController controller;
        auto station = registered(2);
        // 23 is the second option, so finding it chosen shows a match by id and not a fall back to
        // the first entry.
        station.barangayId = 23;
        StationEditDialog dialog(&controller, station, nullptr);
        QTRY_COMPARE(dialog.barangayBox()->count(), 2);
        QCOMPARE(dialog.barangayBox()->currentText(), QStringLiteral("Kalayaan"));
        dialog.nameField()->setText(QStringLiteral("Market Hall"));
        runTask(dialog.save());
        QVERIFY(dialog.value().has_value());
        QCOMPARE(dialog.value()->toBool(), true);
        QCOMPARE(parse(requestsTo("/api/admin/weather-stations/2").last().body).dump(),
                 std::string("{\"barangay_id\":23,\"station_name\":\"Market Hall\",\"is_active\":true}"));
    }

    void editDialog_stationWithoutId_cannotSave() {
        StationManagementController controller;
        StationEditDialog dialog(&controller, registered(std::nullopt), nullptr);
        QTRY_COMPARE(dialog.barangayBox()->count(), 2);
        // With a barangay chosen and the name already filled in, the absent id is the only thing
        // left to stop the save.
        dialog.barangayBox()->setCurrentIndex(0);
        runTask(dialog.save());
        QCOMPARE(dialog.errorTexts(), QStringList{QStringLiteral("This station has no valid database ID.")});
    }
};

// Supplies main() with the application object that widgets need. The moc include has to come after
// the class, because a Q_OBJECT class defined in a .cpp file gets its generated code from there.
QTEST_MAIN(TstStationDialogs)
#include "tst_station_dialogs.moc"
