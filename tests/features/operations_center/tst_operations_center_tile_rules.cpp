/*
 * Checks the rule functions and the chart model behind the operations center tiles as plain
 * calculations: ages and notices, frame states, station readings, trend charts, alert lists and
 * map texts. Small builders in the unnamed namespace make stations, alerts and chart points, a
 * test changes the few fields it cares about, passes them to a rule and compares the returned
 * text, state or number. Most inputs come from data tables, where one row is one case. Dates and
 * the current moment are fixed and passed in, so results do not depend on when the tests run.
 * Tests share no mutable state and can run in any order.
 */
#include "features/bdrrm/models/bdrrm_station_model.h"
#include "features/operations_center/models/operations_center_data_age.h"
#include "features/operations_center/widgets/operations_center_alerts_tile_rules.h"
#include "features/operations_center/widgets/operations_center_map_tile_rules.h"
#include "features/operations_center/widgets/operations_center_station_tile_rules.h"
#include "features/operations_center/widgets/operations_center_trend_chart_model.h"
#include "features/operations_center/widgets/operations_center_trend_tile_rules.h"
#include "features/operations_center/widgets/operations_center_widget_frame_rules.h"
#include "shared/widgets/chart/chart_axis.h"

#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tovran;

namespace {

using State = OperationsCenterWidgetState;
using Type = OperationsCenterWidgetType;

// Midnight UTC is 8:00 AM in Manila, which is where the clock times expected by the chart tests
// come from. It also lies on the 30 minute, 2 hour and 8 hour tick grids, so moving it would
// change the expected labels and which ticks fall on the window's ends.
const QDateTime windowStart = QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::UTC);

// The minute counts from windowStart and may be negative, which places a point before the window.
// A quality code of 1 counts as passed, 0 as questionable and others as not checked. A value of
// nullopt stands for an observation without a number, which breaks the line rather than being
// drawn as zero.
OperationsCenterTrendPoint point(int minute, std::optional<double> value, qint64 qc = 1) {
    return {windowStart.addSecs(minute * 60), value, qc};
}

// Takes its arguments by value and moves them into the series, so callers can pass temporaries or
// keep their own list. The default label and unit appear word for word in the expected tooltips,
// so changing them breaks those tests.
OperationsCenterTrendSeries series(QList<OperationsCenterTrendPoint> points, QString label = QStringLiteral("Humidity"),
                                   QString unit = QStringLiteral("%")) {
    return {std::move(label), std::move(unit), std::move(points)};
}

// Sets only the id, name and status and leaves the measurements absent. Tests rely on that: a
// humidity tile over this station must come out empty, and a wind tile becomes usable only once a
// test adds a gust.
OperationsCenterLiveStation station(QString id = QStringLiteral("VAL-01")) {
    OperationsCenterLiveStation one;
    one.stationId = std::move(id);
    one.stationName = QStringLiteral("Poblacion");
    one.status = QStringLiteral("online");
    return one;
}

// The title repeats the id, so a failing comparison names the alert directly. The creation time is
// in UTC, while the detail line prints Manila time. By default the alert is new, about rainfall
// and in barangay 7, so a test spells out only what makes its alert differ.
OperationalAlertModel alert(QString id, AlertSeverity severity, QTime created,
                            OperationalAlertType type = OperationalAlertType::rainfall,
                            AlertStatus status = AlertStatus::newAlert, std::optional<qint64> barangay = 7) {
    OperationalAlertModel one;
    one.id = std::move(id);
    one.title = one.id;
    one.severity = severity;
    one.status = status;
    one.type = type;
    one.barangayId = barangay;
    one.createdAt = QDateTime(QDate(2026, 3, 4), created, Qt::UTC);
    return one;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as which alerts
// were let through.
QStringList ids(const QList<OperationalAlertModel> &alerts) {
    QStringList list;
    for (const auto &one : alerts) list << one.id;
    return list;
}

// Which spots of a set are drawn and where it breaks: "x" a spot, "|" a break.
QString shape(const OperationsCenterTrendChartSet &set) {
    // A spot is optional, and an empty one marks a break. Two points joined by a line give "xx",
    // while the same two with a gap between them give "x|x". Coordinates are left out, so only the
    // structure is compared.
    QString text;
    for (const auto &spot : set.spots) text += spot ? QLatin1Char('x') : QLatin1Char('|');
    return text;
}

} // namespace

// Qt Test runs each private slot as a test and uses a slot with the same name plus "_data" to fill
// its table, so the two must be renamed together. Column names and types must match those in
// QFETCH exactly. This is checked only at run time, and a mismatch aborts the test.
class TestOperationsCenterTileRules : public QObject {
    Q_OBJECT

private slots:
    // When data stops being current, and what the tiles say over it.
    void dataAge_noticeOverDataThatIsNotCurrent_data() {
        QTest::addColumn<int>("updatedSecondsAgo");  // -1: not known
        QTest::addColumn<int>("receivedSecondsAgo"); // -1: fetched by this window
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("notice");
        const QString none;
        QTest::newRow("fresh") << 20 << -1 << none << none;
        // The limit is twice the refresh interval and is inclusive. With the 30 s interval set
        // below, an age of 60 s is still current and 61 s is not.
        QTest::newRow("two intervals exactly") << 60 << -1 << none << none;
        QTest::newRow("older than two intervals")
            << 61 << -1 << none << "Showing last known station data. No newer data has arrived. Last updated 1 min ago.";
        // A failed refresh makes the data not current whatever its age: 10 s is well inside the 60
        // s limit. The failure text takes the place of "No newer data has arrived."
        QTest::newRow("failed refresh")
            << 10 << -1 << "Server down." << "Showing last known station data. Server down. Last updated <1 min ago.";
        // Without a known update time the notice drops its last sentence instead of inventing an
        // age.
        QTest::newRow("failure, time unknown") << -1 << -1 << "Server down." << "Showing last known station data. Server down.";
        // 7500 s is 125 minutes, shown as 2 h 5 min. From an hour on, the text splits the age into
        // hours and minutes.
        QTest::newRow("hours") << 7500 << -1 << none
                               << "Showing last known station data. No newer data has arrived. Last updated 2 h 5 min ago.";
        // An update time 30 s in the future gives a negative age, which reads as under a minute.
        // The value is -30 because -1 already means that the time is not known.
        QTest::newRow("clock set back") << -30 << -1 << "Server down."
                                        << "Showing last known station data. Server down. Last updated <1 min ago.";
        // Relayed: judged by its age when it came and by how long ago it came.
        QTest::newRow("relayed on time") << 62 << 3 << none << none;
        // The copy was 97 s old when it came (100 - 3), over the 60 s that two source intervals
        // allow, so it is not current although it arrived just now. The row before it was 59 s old
        // on arrival (62 - 3) and passes, even though its total age is over 60 s.
        QTest::newRow("relayed already old")
            << 100 << 3 << none << "Showing last known station data. No newer data has arrived. Last updated 1 min ago.";
        // Here the copy was only 15 s old on arrival (20 - 5), but nothing has come for 5 s while
        // this window refreshes every 2 s. An arrival 3 s ago passes and one 5 s ago fails, on
        // either side of twice that interval.
        QTest::newRow("relay stopped")
            << 20 << 5 << none << "Showing last known station data. No newer data has arrived. Last updated <1 min ago.";
    }
    void dataAge_noticeOverDataThatIsNotCurrent() {
        QFETCH(int, updatedSecondsAgo);
        QFETCH(int, receivedSecondsAgo);
        QFETCH(QString, failure);
        QFETCH(QString, notice);
        OperationsCenterDataAge age;
        age.now = QDateTime(QDate(2026, 3, 4), QTime(6, 0), Qt::UTC);
        age.refreshInterval = std::chrono::seconds(30);
        // For -1 the optional stays unset, which is how the rule learns that the time is unknown.
        // Storing a time here regardless would turn the unknown case into a very fresh one.
        if (updatedSecondsAgo != -1) age.updatedAt = age.now.addSecs(-updatedSecondsAgo);
        if (receivedSecondsAgo != -1) {
            age.receivedAt = age.now.addSecs(-receivedSecondsAgo);
            // The relaying window refreshes every 30 s, this one every 2 s.
            age.refreshInterval = std::chrono::seconds(2);
            age.sourceRefreshInterval = std::chrono::seconds(30);
        }
        if (!failure.isEmpty()) age.failure = failure;
        // An absent notice is turned into a null string so that it can be compared with the rows
        // that expect none. The next check ties the two functions together: data counts as current
        // exactly when there is no notice, so a change to one must be carried over to the other.
        QCOMPARE(operationsCenterNotCurrentNotice(QStringLiteral("station"), age).value_or(QString()), notice);
        QCOMPARE(operationsCenterDataIsCurrent(age), notice.isEmpty());
    }

    // --- Frame ---------------------------------------------------------------

    void frameBody_followsStateAndKeepFlag_data() {
        // The keep flag matters only for delayed, offline and stale, where old content may stay on
        // screen. Ready shows its content without the flag, and the remaining states hide it even
        // with the flag set.
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("content");
        QTest::newRow("ready") << State::ready << false << true;
        QTest::newRow("delayed") << State::delayed << false << false;
        QTest::newRow("delayed kept") << State::delayed << true << true;
        QTest::newRow("offline kept") << State::offline << true << true;
        QTest::newRow("stale kept") << State::stale << true << true;
        QTest::newRow("loading never kept") << State::loading << true << false;
        QTest::newRow("empty never kept") << State::empty << true << false;
        QTest::newRow("unauthorized never kept") << State::unauthorized << true << false;
        QTest::newRow("rate limited never kept") << State::rateLimited << true << false;
        QTest::newRow("server error never kept") << State::serverError << true << false;
    }
    void frameBody_followsStateAndKeepFlag() {
        QFETCH(State, state);
        QFETCH(bool, keep);
        QFETCH(bool, content);
        QCOMPARE(operationsCenterFrameShowsContent(state, keep), content);
    }

    // Data that is not current is never badged "Ready"; a state that already
    // says what is wrong keeps its own badge.
    void frameBadge_neverReadyOverDataThatIsNotCurrent_data() {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<State>("badge");
        QTest::newRow("ready, current") << State::ready << false << State::ready;
        // The only combination in which the badge differs from the tile's state: a notice over a
        // ready tile turns the badge to stale. Delayed and offline already tell the user something
        // is wrong and pass through unchanged.
        QTest::newRow("ready, not current") << State::ready << true << State::stale;
        QTest::newRow("delayed, not current") << State::delayed << true << State::delayed;
        QTest::newRow("offline, not current") << State::offline << true << State::offline;
        QTest::newRow("server error") << State::serverError << false << State::serverError;
    }
    void frameBadge_neverReadyOverDataThatIsNotCurrent() {
        QFETCH(State, state);
        QFETCH(bool, notice);
        QFETCH(State, badge);
        OperationsCenterWidgetFrameDescription frame;
        frame.state = state;
        // Only the presence of a notice decides the badge here. The frame's state stays as it was
        // set, so the badge is computed on the side and the choice of body is not affected.
        if (notice) frame.notice = QStringLiteral("Showing last known station data. Server down.");
        QCOMPARE(operationsCenterBadgeState(frame), badge);
        // The body is still chosen by the tile's own state.
        QCOMPARE(operationsCenterFrameShowsContent(frame.state, true),
                 operationsCenterFrameShowsContent(state, true));
    }

    void stateView_offersRetryOnlyWhereAllowedAndGiven_data() {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("offered");
        QTest::newRow("loading") << State::loading << false;
        QTest::newRow("ready") << State::ready << false;
        QTest::newRow("unauthorized") << State::unauthorized << false;
        // The row names come from the state labels, so two states sharing a label would give two
        // rows that a test report cannot tell apart.
        for (const State state : {State::empty, State::delayed, State::offline, State::stale, State::rateLimited,
                                  State::serverError})
            QTest::newRow(qPrintable(operationsCenterStatePresentation(state).label)) << state << true;
    }
    void stateView_offersRetryOnlyWhereAllowedAndGiven() {
        QFETCH(State, state);
        QFETCH(bool, offered);
        QCOMPARE(operationsCenterStateViewOffersRetry(state, true), offered);
        // The second argument tells whether the tile has a retry to give. Without one no button is
        // offered in any state, including those whose row expects true above.
        QVERIFY(!operationsCenterStateViewOffersRetry(state, false));
    }

    void compactThresholds() {
        // Both limits are inclusive for the full view, and falling below either one is enough: 260
        // by 180 is full, while 259 wide or 179 high is compact however large the other side is.
        QVERIFY(!operationsCenterStateViewIsCompact({260, 180}));
        QVERIFY(operationsCenterStateViewIsCompact({259, 400}));
        QVERIFY(operationsCenterStateViewIsCompact({400, 179}));
        // The header turns compact below a width of 300, but only when its first argument is true.
        // With false even a width of 100 keeps the full header.
        QVERIFY(operationsCenterHeaderIsCompact(true, 299));
        QVERIFY(!operationsCenterHeaderIsCompact(true, 300));
        QVERIFY(!operationsCenterHeaderIsCompact(false, 100));
        QCOMPARE(operationsCenterStatePresentation(State::empty).label, QStringLiteral("No Data"));
        // Passing nullopt asks for the state's built-in message, so a tile without a message of
        // its own still explains itself.
        QCOMPARE(operationsCenterStateMessage(State::delayed, std::nullopt),
                 QStringLiteral("Data is delayed. Verify the latest observation timestamp."));
    }

    // --- Live station --------------------------------------------------------

    void compassText_data() {
        QTest::addColumn<std::optional<double>>("degrees");
        QTest::addColumn<QString>("text");
        // The circle is cut into eight sectors of 45 degrees, each centred on its direction, so
        // 225 / 45 = 5 gives SW, the fifth step after N.
        QTest::newRow("south-west") << std::optional<double>(225) << QStringLiteral("SW 225°");
        // Degrees outside one turn are brought into it first: -45 + 360 = 315, and in the row
        // further down 450 - 360 = 90.
        QTest::newRow("negative") << std::optional<double>(-45) << QStringLiteral("NW 315°");
        // Rounding happens after the turn is taken out, so 359.6 prints as 360 and is not folded
        // back to 0. The sector is still N, as the angle lies within 22.5 degrees of north.
        QTest::newRow("rounds up to 360") << std::optional<double>(359.6) << QStringLiteral("N 360°");
        // An angle exactly between two sectors belongs to the next one clockwise, and the printed
        // half degree rounds up as well, giving 23.
        QTest::newRow("sector edge") << std::optional<double>(22.5) << QStringLiteral("NE 23°");
        QTest::newRow("over a turn") << std::optional<double>(450) << QStringLiteral("E 90°");
        QTest::newRow("absent") << std::optional<double>() << QStringLiteral("--");
    }
    void compassText() {
        QFETCH(std::optional<double>, degrees);
        QFETCH(QString, text);
        QCOMPARE(operationsCenterCompassText(degrees), text);
    }

    void qcAgeText_data() {
        QTest::addColumn<std::optional<qint64>>("qc");
        QTest::addColumn<std::optional<qint64>>("minutes");
        QTest::addColumn<QString>("text");
        // Code 1 reads as passed and 0 as questionable. Another code, such as 7, or no code at all
        // reads as not checked, so an unfamiliar code never looks like a pass.
        QTest::newRow("passed, minutes") << std::optional<qint64>(1) << std::optional<qint64>(3)
                                         << QStringLiteral("QC passed · updated 3 min ago");
        QTest::newRow("questionable, now") << std::optional<qint64>(0) << std::optional<qint64>(0)
                                           << QStringLiteral("QC questionable · updated <1 min ago");
        QTest::newRow("other code, negative age") << std::optional<qint64>(7) << std::optional<qint64>(-2)
                                                  << QStringLiteral("QC not checked · updated <1 min ago");
        // Without an age the whole "updated" part goes, separator included. That differs from an
        // age of zero or below, which prints "<1 min ago".
        QTest::newRow("none, no age") << std::optional<qint64>() << std::optional<qint64>()
                                      << QStringLiteral("QC not checked");
    }
    void qcAgeText() {
        QFETCH(std::optional<qint64>, qc);
        QFETCH(std::optional<qint64>, minutes);
        QFETCH(QString, text);
        QCOMPARE(operationsCenterQcAgeText(qc, minutes), text);
    }

    void liveReading_usableValueRule() {
        auto one = station();
        one.neighborhood = QStringLiteral("  Riverside ");
        // A station status tile is never emptied for missing numbers.
        auto status = operationsCenterLiveStationView(Type::stationStatus, "VAL-01", one, State::ready, std::nullopt);
        QCOMPARE(status.frame.state, State::ready);
        QCOMPARE(status.reading->primary, QStringLiteral("Online"));
        // The neighborhood is trimmed before it is shown, and it is the only detail line for this
        // station.
        QCOMPARE(status.reading->details, QStringList{QStringLiteral("Location: Riverside")});

        // The state passed in is ready, yet the tile comes out empty: the view itself lowers ready
        // to empty when the reading has no usable value for the tile's type. The frame then
        // carries a message saying so.
        auto humidity = operationsCenterLiveStationView(Type::humidity, "VAL-01", one, State::ready, std::nullopt);
        QCOMPARE(humidity.frame.state, State::empty);
        QCOMPARE(*humidity.frame.message,
                 QStringLiteral("The latest observation does not contain a usable value for this monitoring object."));
        // A degraded state is the poller's to tell, not emptied.
        QCOMPARE(operationsCenterLiveStationView(Type::humidity, "VAL-01", one, State::delayed, std::nullopt).frame.state,
                 State::delayed);

        // A gust alone makes the wind reading usable. The missing speed and direction print as
        // "--" and the tile is not emptied.
        one.windGust = 12;
        const auto wind = operationsCenterLiveStationReading(Type::wind, one);
        QVERIFY(wind.hasUsableValue);
        QCOMPARE(wind.primary, QStringLiteral("-- km/h"));
        QCOMPARE(wind.details, (QStringList{QStringLiteral("Direction: --"), QStringLiteral("Gust: 12.0 km/h")}));

        // 2.25 can be held exactly in binary, so this pins that a half rounds up to 2.3 and does
        // not depend on a representation error. With only a rate known, the caption describes the
        // current rate.
        one.precipRate = 2.25;
        const auto rain = operationsCenterLiveStationReading(Type::rainfall, one);
        QCOMPARE(rain.primary, QStringLiteral("2.3 mm/h"));
        QCOMPARE(rain.caption, QStringLiteral("Current rainfall rate"));
        // As soon as a total since midnight is known the caption switches to it, although the rate
        // is still set from the step before.
        one.precipTotal = 14;
        QCOMPARE(operationsCenterLiveStationReading(Type::rainfall, one).caption, QStringLiteral("Since local midnight"));
    }

    // Over data that is not current a tile shows one age, the reading's, in
    // its notice; the station status tile names no status as its headline.
    void liveView_notCurrent_oneAgeAndNoStatusHeadline_data() {
        QTest::addColumn<Type>("type");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("notice");
        // 5 min old on arrival, 2.5 min before now: 7.5 min, a half rounding up.
        const QString stale = QStringLiteral("Showing last known station data. Server down. Last updated 8 min ago.");
        QTest::newRow("status, current") << Type::stationStatus << true << "Online" << QStringList{"Location: Hill"}
                                         << "QC passed · updated 5 min ago" << QString();
        // When the data is not current three things move together: the status leaves the headline
        // for the first detail line, the age leaves the footer for the notice, and the footer
        // keeps only the quality text. Showing the age in both places would break the rule of one
        // age per tile.
        QTest::newRow("status, not current")
            << Type::stationStatus << false << "Not current"
            << QStringList{"Last known status: Online", "Location: Hill"} << "QC passed" << stale;
        QTest::newRow("temperature, not current")
            << Type::temperature << false << "26.4 °C" << QStringList{} << "QC passed" << stale;
    }
    void liveView_notCurrent_oneAgeAndNoStatusHeadline() {
        QFETCH(Type, type);
        QFETCH(bool, current);
        QFETCH(QString, primary);
        QFETCH(QStringList, details);
        QFETCH(QString, footer);
        QFETCH(QString, notice);
        auto one = station();
        one.neighborhood = QStringLiteral("Hill");
        one.temperature = 26.4;
        one.qcStatus = 1;
        // Read 5 min old when it arrived: just now, or 2 min ago (7 min old now).
        OperationsCenterDataAge age;
        age.now = QDateTime(QDate(2026, 3, 4), QTime(6, 0), Qt::UTC);
        // The current case adds 20 s to a 5 minute old reading, about 5.3 minutes, which still
        // prints as 5. The other case adds 150 s, which is also beyond the 60 s limit, so the tile
        // would not be current even without the failure.
        age.updatedAt = age.now.addSecs(current ? -20 : -150);
        age.refreshInterval = std::chrono::seconds(30);
        if (!current) age.failure = QStringLiteral("Server down.");
        // The reading's age has to be brought up to now before the view is built, because the view
        // prints this field. It differs from the age of the copy: the notice must say 8 minutes,
        // not the 2.5 minutes since the copy arrived.
        one.minutesSinceLastReading = operationsCenterReadingAgeNow(5, age);
        const auto view = operationsCenterLiveStationView(type, "VAL-01", one, State::ready, std::nullopt, age);
        QCOMPARE(view.reading->primary, primary);
        QCOMPARE(view.reading->details, details);
        QCOMPARE(view.reading->footer, footer);
        QCOMPARE(view.frame.notice.value_or(QString()), notice);
    }

    // For one station at one moment the operations center's tiles (and the
    // displays, which hold the same copy) give the age the responder's sheet
    // gives: the server's minutes with their fraction, counted on from the
    // copy's arrival, rounded once.
    void readingAge_isTheResponderSheets_data() {
        QTest::addColumn<QByteArray>("minutes");
        QTest::addColumn<int>("secondsSinceArrival");
        QTest::addColumn<QString>("age");
        // Each row adds the server's minutes and the time since arrival, then rounds the sum to
        // whole minutes. On arrival nothing is added, so 2.7 becomes 3.
        QTest::newRow("fraction on arrival") << QByteArray("2.7") << 0 << "3";
        // 2.4 minutes plus 40 s is about 3.07, shown as 3. Dropping the fractions of both parts
        // would leave 2.
        QTest::newRow("fractions adding up") << QByteArray("2.4") << 40 << "3";
        // 4 minutes plus 150 s is 6.5, and the half rounds up to 7.
        QTest::newRow("whole, then half a minute more") << QByteArray("4") << 150 << "7";
        QTest::newRow("just read") << QByteArray("0.2") << 10 << "0";
        // The inner quotes become part of the JSON, so the server's number arrives as a string.
        // Both models must still read it as 9.6 and round it to 10.
        QTest::newRow("as text") << QByteArray("\"9.6\"") << 0 << "10";
    }
    void readingAge_isTheResponderSheets() {
        QFETCH(QByteArray, minutes);
        QFETCH(int, secondsSinceArrival);
        QFETCH(QString, age);
        // The minutes are spliced in as raw bytes so that a row can decide between a JSON number
        // and a JSON string. The same parsed object then feeds both models, which leaves their own
        // handling as the only possible source of a difference.
        const Json json = parseJson(("{\"station_id\":\"VAL-01\",\"status\":\"online\",\"minutes_since_last_reading\":" +
                                     minutes + ",\"latest_reading\":{\"qc_status\":1}}")
                                        .toStdString());
        OperationsCenterDataAge dataAge;
        dataAge.updatedAt = QDateTime(QDate(2026, 3, 4), QTime(6, 0), Qt::UTC);
        dataAge.now = dataAge.updatedAt->addSecs(secondsSinceArrival);
        // Five minutes keeps the data current for up to ten, while the longest row waits only 150
        // s. With a short interval the tile would move the age from its footer to a notice, and
        // the footer check below would fail.
        dataAge.refreshInterval = std::chrono::minutes(5);

        // The sheet is given the arrival time and the current time and adds the difference itself,
        // whereas the tile needs the age brought forward beforehand. The two routes must end at
        // the same number.
        const QString sheet = BdrrmStationModel::fromJson(json).latestReadingText(*dataAge.updatedAt, dataAge.now);
        QCOMPARE(sheet, QStringLiteral("Latest reading: %1 minute(s) ago").arg(age));

        OperationsCenterLiveStation station = OperationsCenterLiveStation::fromJson(json);
        // Overwrites the server's minutes with the age at the current moment. This must happen
        // only once for a copy, since a second pass would add the time since arrival again.
        station.minutesSinceLastReading = operationsCenterReadingAgeNow(station.minutesSinceLastReading, dataAge);
        const auto tile = operationsCenterLiveStationView(Type::stationStatus, "VAL-01", station, State::ready,
                                                          std::nullopt, dataAge);
        // The tile keeps its own wording, "<1" for under a minute.
        QCOMPARE(tile.reading->footer,
                 age == QLatin1String("0") ? QStringLiteral("QC passed · updated <1 min ago")
                                           : QStringLiteral("QC passed · updated %1 min ago").arg(age));
    }

    void liveView_unknownStationKeepsConfiguredId() {
        const auto view = operationsCenterLiveStationView(Type::temperature, QStringLiteral("val-09"), std::nullopt,
                                                          State::empty, QStringLiteral("No live telemetry."));
        // With no station to take a name from, the subtitle uses the configured id exactly as it
        // was typed, lower case included.
        QCOMPARE(view.frame.subtitle, QStringLiteral("Station val-09"));
        QVERIFY(!view.reading);
        // A retry is tied to the state here: an empty result gets none, while a server error over
        // the same missing station does.
        QVERIFY(!view.frame.hasRetry);
        QVERIFY(operationsCenterLiveStationView(Type::temperature, "X", std::nullopt, State::serverError, std::nullopt)
                    .frame.hasRetry);
    }

    // --- Trend tile ----------------------------------------------------------

    void trendWindowOption_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<OperationsCenterTrendWindow>("window");
        QTest::newRow("24h") << "{\"trend_window\":\"24h\"}" << OperationsCenterTrendWindow::twentyFourHours;
        // The option is trimmed and compared without regard to case, so "24H " is accepted. Values
        // that do not match, such as "48h", the bare number 24 or a missing key, fall back to six
        // hours instead of failing.
        QTest::newRow("capitals and blank") << "{\"trend_window\":\"24H \"}"
                                            << OperationsCenterTrendWindow::twentyFourHours;
        QTest::newRow("unknown") << "{\"trend_window\":\"48h\"}" << OperationsCenterTrendWindow::sixHours;
        QTest::newRow("not a text") << "{\"trend_window\":24}" << OperationsCenterTrendWindow::sixHours;
        QTest::newRow("missing") << "{}" << OperationsCenterTrendWindow::sixHours;
    }
    void trendWindowOption() {
        QFETCH(QString, json);
        QFETCH(OperationsCenterTrendWindow, window);
        const OperationsCenterLayoutItem item(QStringLiteral("t"), Type::temperature, 0, 0, 3, 3, false, false,
                                              OperationsCenterWidgetConfig(QStringLiteral("VAL-01"),
                                                                           Json::parse(json.toStdString())));
        QCOMPARE(operationsCenterConfiguredTrendWindow(item), window);
    }

    void trendState_precedence_data() {
        QTest::addColumn<bool>("trend");
        QTest::addColumn<bool>("station");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<std::optional<int>>("code");
        QTest::addColumn<State>("expected");
        // Trend state: offline; live state: ready.
        QTest::newRow("trend present") << true << true << false << std::optional<int>() << State::offline;
        // 404 and 403 speak about the trend itself, so its state wins even though a live station
        // is known. A 500 in the row after next leaves the tile on its live state.
        QTest::newRow("404 beats a live station") << false << true << false << std::optional<int>(404) << State::offline;
        QTest::newRow("403 beats a live station") << false << true << false << std::optional<int>(403) << State::offline;
        QTest::newRow("500 leaves the live state") << false << true << false << std::optional<int>(500) << State::ready;
        QTest::newRow("first load, station known") << false << true << true << std::optional<int>() << State::ready;
        // Loading shows only when there is nothing else to show. The row before it has the same
        // load running, but a known station keeps the tile on its live state.
        QTest::newRow("first load, no station") << false << false << true << std::optional<int>() << State::loading;
        // With no station to fall back on, even a 500 makes the tile take the trend's state.
        QTest::newRow("error, no station") << false << false << false << std::optional<int>(500) << State::offline;
        QTest::newRow("nothing at all") << false << false << false << std::optional<int>() << State::ready;
    }
    void trendState_precedence() {
        QFETCH(bool, trend);
        QFETCH(bool, station);
        QFETCH(bool, loading);
        QFETCH(std::optional<int>, code);
        QFETCH(State, expected);
        OperationsCenterTrendTileFacts facts;
        facts.hasTrend = trend;
        facts.hasStation = station;
        facts.isTrendLoading = loading;
        facts.hasTrendError = code.has_value();
        facts.trendErrorCode = code;
        // The two sources are given different states on purpose, so the expected value tells which
        // one was chosen. With equal states most rows would pass whatever the order of the checks.
        facts.trendState = State::offline;
        facts.liveState = State::ready;
        QCOMPARE(operationsCenterTrendTileState(facts), expected);
    }

    // The steps build on one another, as each check changes the same facts object. The live
    // message wins by default, a 404 gives the word to the trend, and with a 500 the trend's
    // message is used only because the live one has been cleared.
    void trendMessage_precedence() {
        OperationsCenterTrendTileFacts facts;
        facts.trendMessage = QStringLiteral("trend");
        facts.liveMessage = QStringLiteral("live");
        QCOMPARE(*operationsCenterTrendTileMessage(facts), QStringLiteral("live"));
        facts.trendErrorCode = 404;
        QCOMPARE(*operationsCenterTrendTileMessage(facts), QStringLiteral("trend"));
        facts.trendErrorCode = 500;
        facts.liveMessage.reset();
        QCOMPARE(*operationsCenterTrendTileMessage(facts), QStringLiteral("trend"));
        // A refusal over a kept trend does not speak for the tile.
        facts.hasTrend = true;
        facts.trendErrorCode = 401;
        facts.liveMessage = QStringLiteral("live");
        QCOMPARE(*operationsCenterTrendTileMessage(facts), QStringLiteral("live"));
    }

    void trendHistory_textsAndHeader() {
        // A null trend is allowed and means that nothing has been fetched yet. While loading, the
        // text says so and the busy flag is set.
        QCOMPARE(*operationsCenterTrendHistory(Type::wind, nullptr, true, false, std::nullopt).compactText,
                 QStringLiteral("Loading station history..."));
        QVERIFY(operationsCenterTrendHistory(Type::wind, nullptr, true, false, std::nullopt).busy);
        OperationsCenterStationTrend trend;
        trend.window = OperationsCenterTrendWindow::twentyFourHours;
        // A trend that arrived without observations gets a text of its own, different from the
        // later one for observations that lack the value this tile shows.
        QCOMPARE(*operationsCenterTrendHistory(Type::wind, &trend, false, false, std::nullopt).compactText,
                 QStringLiteral("No observations are available for this period."));
        OperationsCenterTrendObservation observation;
        observation.observedAtUtc = windowStart;
        observation.windGust = 9;
        trend.observations << observation;
        // Only the gust has values: the speed series is dropped.
        auto view = operationsCenterTrendHistory(Type::wind, &trend, false, true, QStringLiteral("  Failed.  "));
        QVERIFY(!view.compactText);
        QCOMPARE(view.header, QStringLiteral("24H HISTORY"));
        QCOMPARE(view.message, QStringLiteral("Failed."));
        QCOMPARE(view.series.size(), 1);
        QCOMPARE(view.series.first().label, QStringLiteral("Wind gust"));
        // The same single observation is usable for wind but holds no humidity, so the result
        // depends on the tile's type and not merely on whether observations exist.
        QCOMPARE(*operationsCenterTrendHistory(Type::humidity, &trend, false, false, std::nullopt).compactText,
                 QStringLiteral("No usable observations are available for this monitoring value."));

        // The legend needs at least two series and a width of 340. One series has none even at 600
        // by 400, where room is plentiful.
        QVERIFY(operationsCenterTrendLegendShown(2, {340, 150}));
        QVERIFY(!operationsCenterTrendLegendShown(2, {339, 150}));
        QVERIFY(!operationsCenterTrendLegendShown(1, {600, 400}));
        auto one = station();
        one.windGust = 12.04;
        QCOMPARE(operationsCenterCurrentMeasurement(Type::wind, one).detail,
                 QStringLiteral("Gust 12.0 km/h · Direction --"));
    }

    // --- Trend chart model ---------------------------------------------------

    void chartRange_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        // The range is widened by 8 percent of the span on each side: 20 - 10 = 10, so 0.8 is
        // taken off below and added above.
        QTest::newRow("10 to 20") << 10.0 << 20.0 << 9.2 << 20.8;
        // Equal values have no span, so the margin is 5 percent of their size instead: 5 for 100
        // and 2 for -40. For zero that would be nothing and the range would collapse, so a margin
        // of 1 is used.
        QTest::newRow("all 0") << 0.0 << 0.0 << -1.0 << 1.0;
        QTest::newRow("all 100") << 100.0 << 100.0 << 95.0 << 105.0;
        QTest::newRow("all -40") << -40.0 << -40.0 << -42.0 << -38.0;
    }
    void chartRange() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, lower);
        QFETCH(double, upper);
        const auto model = OperationsCenterTrendChartModel::build(windowStart, windowStart.addSecs(3600),
                                                                  {series({point(0, low), point(10, high)})});
        // The comparison is relative, because 9.2 and 20.8 have no exact binary form. It does not
        // work against an expected value of zero, so a new row should not have a bound of 0.
        QVERIFY(qFuzzyCompare(model.minY(), lower));
        QVERIFY(qFuzzyCompare(model.maxY(), upper));
    }

    void chartLine_breaks_data() {
        QTest::addColumn<QList<OperationsCenterTrendPoint>>("points");
        QTest::addColumn<QStringList>("shapes");
        QTest::addColumn<bool>("note");
        // A line may bridge up to 25 minutes, inclusive. The next row is one second longer, 1501
        // s, and breaks.
        QTest::newRow("25 minutes apart joined") << QList{point(0, 1), point(25, 2)} << QStringList{"xx"} << false;
        QTest::newRow("25 min 1 s apart broken")
            << QList{point(0, 1), OperationsCenterTrendPoint{windowStart.addSecs(25 * 60 + 1), 2, 1}}
            << QStringList{"x|x"} << false;
        // Each quality kind becomes a set of its own. Taking the questionable point out of the
        // line leaves a break there, so the passed points are not joined across it, although they
        // are only 10 minutes apart.
        QTest::newRow("questionable between passed")
            << QList{point(0, 1), point(5, 2, 0), point(10, 3)} << QStringList{"x|x", "x"} << true;
        // A missing value breaks the line even though its neighbours are close enough to be
        // joined. It adds no marker and does not bring up the quality note.
        QTest::newRow("missing value breaks") << QList{point(0, 1), point(5, std::nullopt), point(10, 3)}
                                              << QStringList{"x|x"} << false;
        // Points that did not pass are single markers and are never joined, however close they
        // are. Codes 5 and -1 both land in the unchecked set, and as no point passed there is no
        // line set at all.
        QTest::newRow("markers apart, unknown code unchecked")
            << QList{point(0, 1, 0), point(5, 2, 0), point(10, 3, 5), point(15, 4, -1)}
            << QStringList{"x|x", "x|x"} << true;
        QTest::newRow("out of order sorted") << QList{point(10, 3), point(0, 1)} << QStringList{"xx"} << false;
    }
    void chartLine_breaks() {
        QFETCH(QList<OperationsCenterTrendPoint>, points);
        QFETCH(QStringList, shapes);
        QFETCH(bool, note);
        const auto model =
            OperationsCenterTrendChartModel::build(windowStart, windowStart.addSecs(3 * 3600), {series(points)});
        // Comparing the whole list also pins the number of sets and their order: the passed line,
        // then questionable, then not checked. A kind without points must not leave an empty set
        // behind.
        QStringList actual;
        for (const auto &set : model.sets()) actual << shape(set);
        QCOMPARE(actual, shapes);
        QCOMPARE(model.showsQualityNote(), note);
    }

    void chartSets_kindsDotsAndTooltips() {
        // The last argument is the number of decimals, which is why 60.4 appears as 60 in the
        // tooltip. The three points carry codes 1, 0 and 5, giving one set of each kind.
        const auto model = OperationsCenterTrendChartModel::build(
            windowStart, windowStart.addSecs(3600),
            {series({point(0, 60.4), point(10, 61, 0), point(20, 62, 5)})}, 0);
        QCOMPARE(model.sets().size(), 3);
        const auto &line = model.sets().at(0);
        QCOMPARE(line.kind, OperationsCenterTrendChartSet::Kind::trusted);
        // A single trusted point is only visible as a dot.
        QVERIFY(line.showsDots);
        QCOMPARE(model.sets().at(1).kind, OperationsCenterTrendChartSet::Kind::questionable);
        QCOMPARE(model.sets().at(2).kind, OperationsCenterTrendChartSet::Kind::notChecked);
        QCOMPARE(model.sets().at(2).markerLabel, QStringLiteral("QC Not Checked"));
        // Humidity: no decimals, the unit after a blank, the point's own QC text.
        QCOMPARE(model.tooltipText(0, 0), QStringLiteral("Humidity: 60 %\nMar 4, 8:00 AM - QC Passed"));
        // The arguments are the set and the spot within it. The tooltip names the point's own
        // code, 5, while the set's label says only that it was not checked. 8:20 AM is 20 minutes
        // after the window's start in Manila time.
        QCOMPARE(model.tooltipText(2, 0), QStringLiteral("Humidity: 62 %\nMar 4, 8:20 AM - QC Unknown (5)"));
    }

    void chartVisibleSeries_skipOutsideAndKeepPaletteOrder() {
        // The only point lies 30 minutes before the window, so this series has nothing to draw and
        // must not take up a place in the legend.
        const auto outside = series({point(-30, 5)}, QStringLiteral("Wind speed"), QStringLiteral("km/h"));
        const auto inside = series({point(0, 5), point(5, 6)}, QStringLiteral("Wind gust"), QStringLiteral("km/h"));
        const auto model = OperationsCenterTrendChartModel::build(windowStart, windowStart.addSecs(3600),
                                                                  {outside, inside});
        QCOMPARE(model.legendLabels(), QStringList{QStringLiteral("Wind gust (km/h)")});
        // The gust was passed second but gets index 0, because the index counts only the series
        // that are visible.
        QCOMPARE(model.sets().first().seriesIndex, 0);
    }

    void chartMessages() {
        // A window that ends where it starts is refused before the points are looked at: the point
        // at its start does not save it.
        QCOMPARE(*OperationsCenterTrendChartModel::build(windowStart, windowStart, {series({point(0, 1)})}).message(),
                 QStringLiteral("The chart time window is invalid."));
        // The window lasts 60 s and the point comes after 5 minutes, so the chart has data but
        // none inside its window.
        QCOMPARE(*OperationsCenterTrendChartModel::build(windowStart, windowStart.addSecs(60), {series({point(5, 1)})})
                      .message(),
                 QStringLiteral("No observations are available for this period."));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A series holding only NaN has nothing to draw, so some message must be given. The
        // wording is left open here.
        QVERIFY(OperationsCenterTrendChartModel::build(windowStart, windowStart.addSecs(600), {series({point(1, nan)})})
                    .message());
    }

    void chartTimeTicks_epochAligned_data() {
        QTest::addColumn<int>("startMinute");
        QTest::addColumn<int>("hours");
        QTest::addColumn<QStringList>("labels");
        // Manila is UTC+8: 00:00 UTC is 8:00 AM.
        QTest::newRow("1 h every 30 min, ends left out") << 0 << 1 << QStringList{"8:30 AM"};
        // Ticks sit on round clock times, not at steps from the window's start. From 00:10 to
        // 01:10 UTC the 30 minute grid gives 00:30 and 01:00, which are 8:30 and 9:00 AM in
        // Manila.
        QTest::newRow("1 h off the grid") << 10 << 1 << QStringList{"8:30 AM", "9:00 AM"};
        // The window starts at 00:07 UTC, and the 8 hour grid meets it at 08:00, 16:00 and 24:00
        // UTC. In Manila that is 4:00 PM, midnight and 8:00 AM.
        QTest::newRow("24 h every 8 h") << 7 << 24 << QStringList{"4:00 PM", "12:00 AM", "8:00 AM"};
        // The grid also meets 00:00 and 06:00 UTC, but those are the window's ends and are left
        // out, so only 02:00 and 04:00 remain.
        QTest::newRow("6 h every 2 h") << 0 << 6 << QStringList{"10:00 AM", "12:00 PM"};
    }
    void chartTimeTicks_epochAligned() {
        QFETCH(int, startMinute);
        QFETCH(int, hours);
        QFETCH(QStringList, labels);
        const QDateTime start = windowStart.addSecs(startMinute * 60);
        // The single point lies one minute after the start, so it stays inside each row's window
        // and the chart is not an empty one.
        const auto model = OperationsCenterTrendChartModel::build(start, start.addSecs(hours * 3600),
                                                                  {series({point(startMinute + 1, 50)})});
        QStringList actual;
        for (const auto &tick : model.timeTicks()) actual << tick.label;
        QCOMPARE(actual, labels);
    }

    void chartValueTicks_includeEndsWithDecimals() {
        // The first and last value ticks are the ends of the widened range, 9.2 and 20.8. With no
        // decimals they read 9 and 21, with one decimal they are shown as they are.
        const auto humidity = OperationsCenterTrendChartModel::build(windowStart, windowStart.addSecs(3600),
                                                                     {series({point(0, 10), point(5, 20)})}, 0);
        QCOMPARE(humidity.valueTicks().first().label, QStringLiteral("9"));
        QCOMPARE(humidity.valueTicks().last().label, QStringLiteral("21"));
        const auto temperature = OperationsCenterTrendChartModel::build(windowStart, windowStart.addSecs(3600),
                                                                        {series({point(0, 10), point(5, 20)})}, 1);
        QCOMPARE(temperature.valueTicks().first().label, QStringLiteral("9.2"));
        QCOMPARE(temperature.valueTicks().last().label, QStringLiteral("20.8"));
    }

    // Hostile values: short labels that leave the plot its room, a finite
    // range, and a line that still rises and falls where the values differ.
    void chartHostileValues_data() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QList<OperationsCenterTrendPoint>>("points");
        QTest::addColumn<bool>("varies");
        QTest::newRow("1e300") << QList{point(0, 1e300), point(10, 1e300)} << false;
        QTest::newRow("1e300 and 2e300") << QList{point(0, 1e300), point(10, 2e300)} << true;
        // The difference of these two values is 2e308, more than a double can hold, so computing
        // the span directly would give infinity. The range must stay finite all the same.
        QTest::newRow("-1e308 and 1e308") << QList{point(0, -1e308), point(10, 1e308), point(20, 0)} << true;
        // NaN and both infinities are left out, and the range is built from 5 and 7 alone. Letting
        // one of them into the minimum or maximum would spoil the scale for the good values.
        QTest::newRow("nan and inf beside 5 and 7")
            << QList{point(0, nan), point(5, 5), point(10, inf), point(15, 7), point(20, -inf)} << true;
        // Apart by less than their rounding shows: one value, a flat line under distinct labels.
        QTest::newRow("1e17 and 1e17+16") << QList{point(0, 1e17), point(10, 1e17 + 16)} << false;
    }
    void chartHostileValues() {
        QFETCH(QList<OperationsCenterTrendPoint>, points);
        QFETCH(bool, varies);
        const auto model = OperationsCenterTrendChartModel::build(windowStart, windowStart.addSecs(3600),
                                                                  {series(points)});
        QVERIFY(!model.message());
        QVERIFY(std::isfinite(model.minY()) && std::isfinite(model.maxY()) && model.minY() < model.maxY());
        QVERIFY(!model.valueTicks().isEmpty());
        for (const auto &tick : model.valueTicks()) QVERIFY2(tick.label.size() <= 12, qPrintable(tick.label));
        QVERIFY(model.tooltipText(0, 0).size() < 80);
        // Maps the range onto 200 pixels with the lowest value at 200 and the highest at 0, since
        // pixels count downwards. This checks what the user would see, not only that the numbers
        // are finite.
        const ChartScale y(model.minY(), model.maxY(), 200, 0);
        QList<qreal> pixels;
        for (const auto &spot : model.sets().first().spots)
            if (spot) pixels << y.map(spot->y());
        // Breaks are skipped above, so this makes sure that enough spots are left to compare. It
        // also keeps the iterators below from pointing past the end of an empty list.
        QVERIFY(pixels.size() >= 2);
        const auto [low, high] = std::minmax_element(pixels.cbegin(), pixels.cend());
        QVERIFY(*low >= 0 && *high <= 200);
        // Two different values with an 8 percent margin on each side lie 200 / 1.16, about 172
        // pixels, apart, while equal ones lie 0 apart. The limit of 50 separates a line that moves
        // from a flat one.
        QCOMPARE(*high - *low > 50, varies);
        QSet<QString> labels;
        for (const auto &tick : model.valueTicks()) labels << tick.label;
        // A set drops repeats, so equal sizes mean that no two ticks carry the same label, even
        // where the range is tiny compared with the values.
        QCOMPARE(labels.size(), model.valueTicks().size());
        // A move from an ordinary state to this one stays finite on the way.
        const auto ordinary = OperationsCenterTrendChartModel::build(windowStart, windowStart.addSecs(3600),
                                                                     {series({point(0, 1), point(10, 2)})});
        // Half of the way between the two ranges must not overflow, even when the target's bounds
        // are close to the largest double.
        const auto halfway = OperationsCenterTrendChartModel::interpolate(ordinary, model, 0.5);
        QVERIFY(std::isfinite(halfway.minY()) && std::isfinite(halfway.maxY()));
    }

    // --- Alerts --------------------------------------------------------------

    void alertBarangayOption_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::newRow("number") << "{\"barangay_id\":7}" << std::optional<qint64>(7);
        // The id may come as text with blanks around it. Text that is no number, like "north"
        // below, gives no filter instead of an error.
        QTest::newRow("text") << "{\"barangay_id\":\" 7 \"}" << std::optional<qint64>(7);
        QTest::newRow("real cut") << "{\"barangay_id\":7.9}" << std::optional<qint64>(7);
        QTest::newRow("zero") << "{\"barangay_id\":0}" << std::optional<qint64>();
        QTest::newRow("negative") << "{\"barangay_id\":-3}" << std::optional<qint64>();
        // The fraction is cut off first and the result then checked: 7.9 becomes 7, but 0.5
        // becomes 0, and only ids above zero count.
        QTest::newRow("small real") << "{\"barangay_id\":0.5}" << std::optional<qint64>();
        QTest::newRow("not a number") << "{\"barangay_id\":\"north\"}" << std::optional<qint64>();
        QTest::newRow("missing") << "{}" << std::optional<qint64>();
    }
    void alertBarangayOption() {
        QFETCH(QString, json);
        QFETCH(std::optional<qint64>, id);
        QCOMPARE(configuredOperationsCenterAlertBarangayId(Json::parse(json.toStdString())), id);
    }

    void alertFilter_closedNeverShownAndOrdered() {
        const QList<OperationalAlertModel> alerts{
            alert("warning later", AlertSeverity::warning, QTime(11, 0)),
            alert("critical 9", AlertSeverity::critical, QTime(9, 0)),
            alert("resolved", AlertSeverity::critical, QTime(12, 0), OperationalAlertType::rainfall,
                  AlertStatus::resolved),
            alert("archived", AlertSeverity::critical, QTime(12, 0), OperationalAlertType::rainfall,
                  AlertStatus::archived),
            alert("rejected", AlertSeverity::critical, QTime(12, 0), OperationalAlertType::rainfall,
                  AlertStatus::rejected),
            alert("critical 10", AlertSeverity::critical, QTime(10, 0)),
            alert("heat", AlertSeverity::watch, QTime(8, 0), OperationalAlertType::heatIndex),
            alert("elsewhere", AlertSeverity::watch, QTime(8, 0), OperationalAlertType::heatIndex,
                  AlertStatus::escalated, 9),
        };
        // More severe alerts come first, and within one severity the newer comes first, so 10:00
        // precedes 9:00. The two watch alerts share a time and stay in input order. Resolved,
        // archived and rejected alerts are dropped although they are critical and the latest,
        // while an escalated one stays.
        QCOMPARE(ids(filterOperationsCenterActiveAlerts(std::nullopt, alerts, std::nullopt)),
                 (QStringList{"critical 10", "critical 9", "warning later", "heat", "elsewhere"}));
        // The type is trimmed and the barangay filter is applied as well: "elsewhere" has the same
        // type but belongs to barangay 9.
        QCOMPARE(ids(filterOperationsCenterActiveAlerts(QStringLiteral(" heat_index "), alerts, 7)), QStringList{"heat"});
        // The type is compared with regard to case, unlike the station id on the map, so this
        // spelling matches nothing.
        QVERIFY(filterOperationsCenterActiveAlerts(QStringLiteral("Heat_Index"), alerts, std::nullopt).isEmpty());
    }

    void alertTexts() {
        QCOMPARE(operationsCenterActiveAlertsSubtitle(QStringLiteral("heat_index"), 7),
                 QStringLiteral("Operational alerts · Barangay 7 · Heat Index"));
        QCOMPARE(operationsCenterActiveAlertsSubtitle(std::nullopt, std::nullopt),
                 QStringLiteral("Operational alerts · All types"));
        // 01:05 UTC is 09:05 in Manila, which is the time expected in the lines below.
        auto one = alert("a", AlertSeverity::critical, QTime(1, 5));
        one.barangay = QStringLiteral("Unassigned");
        one.sourceStationName = QStringLiteral(" Unknown Station ");
        one.valueLabel = QStringLiteral("--");
        // Only the time, in Manila's local time.
        QCOMPARE(operationsCenterAlertDetailLine(one), QStringLiteral("Mar 4, 09:05"));
        // Real values are trimmed and come back in the order place, value, time. The station name
        // is still a placeholder and stays out.
        one.barangay = QStringLiteral(" Poblacion ");
        one.valueLabel = QStringLiteral("42 mm/h");
        QCOMPARE(operationsCenterAlertDetailLine(one), QStringLiteral("Poblacion · 42 mm/h · Mar 4, 09:05"));
        QCOMPARE(operationsCenterAlertKindLine(one), QStringLiteral("Rainfall · New"));
    }

    // --- Map -----------------------------------------------------------------

    void mapMetricText_data() {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<std::optional<double>>("heatIndex");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << "heat_index" << std::optional<double>(31.0) << "online" << "31 °C";
        // A measurement keeps at most one decimal and drops it when it is zero: 31.26 reads 31.3,
        // while 31.0 in the row above reads 31.
        QTest::newRow("one decimal") << "heat_index" << std::optional<double>(31.26) << "online" << "31.3 °C";
        // The layer name is trimmed before it is matched. A known layer without a value says "N/A"
        // and does not fall back to the station's status.
        QTest::newRow("absent") << " heat_index " << std::optional<double>() << "online" << "N/A";
        QTest::newRow("no layer, stale") << "" << std::optional<double>() << "stale" << "Unknown";
        // A layer that is not known shows the status in words instead, and "warning" reads as
        // "Delayed".
        QTest::newRow("unknown layer, warning") << "uv" << std::optional<double>() << "warning" << "Delayed";
    }
    void mapMetricText() {
        QFETCH(QString, layer);
        QFETCH(std::optional<double>, heatIndex);
        QFETCH(QString, status);
        QFETCH(QString, text);
        auto one = station();
        one.heatIndex = heatIndex;
        one.status = status;
        QCOMPARE(operationsCenterMapMetricText(one, layer), text);
    }

    void mapFilterSubtitleAndCentre() {
        auto a = station(QStringLiteral("VAL-01"));
        a.barangayId = 7;
        a.barangayName = QStringLiteral(" San Isidro ");
        a.latitude = 14.0;
        a.longitude = 121.0;
        auto b = station(QStringLiteral("VAL-02"));
        b.barangayId = 7;
        b.latitude = 14.2;
        b.longitude = 121.2;
        auto c = station(QStringLiteral("VAL-03"));
        c.barangayId = 8;
        // A latitude ends at 90 degrees, so 91 makes this station unfit for the map although both
        // numbers are present.
        c.latitude = 91;
        c.longitude = 121;
        const QList<OperationsCenterLiveStation> all{a, b, c};
        // The station id is trimmed and compared without regard to case, so " val-02 " finds
        // VAL-02.
        QCOMPARE(filterOperationsCenterMapStations(std::nullopt, QStringLiteral(" val-02 "), all).size(), 1);
        QCOMPARE(filterOperationsCenterMapStations(7, std::nullopt, all).size(), 2);
        QVERIFY(!operationsCenterMapStationHasCoordinates(c));
        // The barangay's name is taken from the stations passed in, trimmed. In the next check the
        // list is empty, so the subtitle falls back to the number 9.
        QCOMPARE(operationsCenterMapSubtitle(7, QStringLiteral("heat_index"), std::nullopt, {a, b}),
                 QStringLiteral("All matching stations · Barangay San Isidro · Heat Index"));
        QCOMPARE(operationsCenterMapSubtitle(9, std::nullopt, QStringLiteral("val-09"), {}),
                 QStringLiteral("Station val-09 · Barangay 9 · Station status"));
        // The centre is the mean of the coordinates: (14.0 + 14.2) / 2 = 14.1. The result is
        // optional, and reading it directly is allowed here because both stations have usable
        // coordinates.
        const LatLng centre = *operationsCenterMapCenter({a, b});
        QVERIFY(qFuzzyCompare(centre.latitude, 14.1));
        QVERIFY(qFuzzyCompare(centre.longitude, 121.1));
        // A single station is shown closer, at zoom 14, while two already use the wider 12.
        QCOMPARE(operationsCenterMapInitialZoom(1), 14.0);
        QCOMPARE(operationsCenterMapInitialZoom(2), 12.0);
        QCOMPARE(operationsCenterMapStatusColor(QStringLiteral("stale")), QColor(0x64, 0x74, 0x8B));
        // The status is trimmed and matched without regard to case before its colour is looked up.
        QCOMPARE(operationsCenterMapStatusColor(QStringLiteral(" Delayed ")), QColor(0xF5, 0x9E, 0x0B));
        a.precipTotal = 12.5;
        a.precipRate = 3;
        // The rate is the main value and the total gets a line of its own. Whole numbers lose
        // their decimal, so 3 stays "3" while 12.5 keeps its half.
        QCOMPARE(operationsCenterMapTooltipText(a, QStringLiteral("rainfall")),
                 QStringLiteral("Poblacion — VAL-01\n3 mm/h\nSince local midnight: 12.5 mm\nBarangay: San "
                                "Isidro\nStatus: Online"));
    }
};

// Starts a core application without a GUI, so the rules tested here must not create widgets or
// need a screen. The moc include after it is required because the class with Q_OBJECT is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOperationsCenterTileRules)
#include "tst_operations_center_tile_rules.moc"
