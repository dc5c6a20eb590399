/*
 * Exercises the operations center tiles against three in-memory data sources and checks the texts,
 * states, geometry and painting that result. A test fills a fake's public fields, builds a tile on
 * the fake's address and shows it at a fixed size; later edits to those fields reach the tile when
 * the fake emits changed(), which runs the tile's subscribed callback. Since that callback runs
 * inside the emit, most checks follow it directly, while painting, tips and card placement after a
 * pan are waited for. Fakes are declared before the tiles that use them, so they outlive them.
 * Texts are gathered from the whole widget tree, so the checks rarely depend on which child shows
 * a line.
 */
#include "core/config/map_config.h"
#include "core/map/map_camera.h"
#include "core/map/marker_layer.h"
#include "features/operations_center/controllers/operations_center_data_sources.h"
#include "features/operations_center/widgets/operations_center_active_alerts_widget.h"
#include "features/operations_center/widgets/operations_center_live_monitoring_map_widget.h"
#include "features/operations_center/widgets/operations_center_live_station_widget.h"
#include "features/operations_center/widgets/operations_center_live_trend_station_widget.h"
#include "features/operations_center/widgets/operations_center_map_tile_rules.h"
#include "features/operations_center/widgets/operations_center_trend_line_chart.h"
#include "features/operations_center/widgets/operations_center_widget_frame.h"
#include "shared/map/map_view.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/text_contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimeZone>
#include <QToolButton>
#include <QToolTip>

using namespace tovran;

namespace {

using State = OperationsCenterWidgetState;
using Type = OperationsCenterWidgetType;

// A fixed UTC instant keeps ages and labels independent of the machine's clock. The alert row made
// from it is expected to read "Mar 4, 14:00", eight hours ahead of the 06:00 stored here.
const QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(6, 0), Qt::UTC);

// Stands in for the live station poller. QObject has to be the first base because moc requires it,
// and the interface comes second. Tests write the fields directly and then emit changed(); a write
// alone notifies nobody.
class FakeLive : public QObject, public OperationsCenterLiveDataSource {
    Q_OBJECT
public:
    // The default is a loaded source with an empty list, so a test that wants the state before the
    // first answer must set this to false itself.
    bool loaded = true;
    // While loaded is true this does not alter stateForStation() or the list. It models a refresh
    // that failed after an earlier success, with the old stations kept.
    std::optional<ApiException> failure;
    QList<OperationsCenterLiveStation> list;
    // Requests are counted and nothing else happens: no data changes and no changed() is sent.
    int refreshes = 0;
    // Counts calls to subscribe(), so a test can tell a tile that never listened from one that
    // listened and ignored the signal.
    int subscriptions = 0;
    // When set, how current the stations are; else only the failure tells.
    std::optional<OperationsCenterDataAge> age;

    bool hasLoaded() const override { return loaded; }
    const std::optional<ApiException> &error() const override { return failure; }
    // Hands out a reference to the very list the tests edit in place, so a later call sees the
    // edited stations without any copying step.
    const QList<OperationsCenterLiveStation> &stations() const override { return list; }
    // Trims and upper-cases the asked id, so " val-01 " finds the station registered as "VAL-01".
    // The first match wins if ids repeat, and the result is a copy that later edits to the list do
    // not touch.
    std::optional<OperationsCenterLiveStation> stationById(const QString &id) const override {
        for (const auto &one : list)
            if (one.normalizedStationId() == id.trimmed().toUpper()) return one;
        return std::nullopt;
    }
    // Before the first load a failure decides the state through its status code, and without a
    // failure the state is loading. Once loaded, the station's own status decides and the failure
    // is ignored; an id that is not in the list gives empty.
    State stateForStation(const QString &id) const override {
        if (!loaded) return failure ? operationsCenterWidgetStateForFailure(failure->statusCode()) : State::loading;
        const auto one = stationById(id);
        return one ? operationsCenterWidgetStateForStationStatus(one->status) : State::empty;
    }
    // Does not look at loaded or failure: a missing station gives the "no telemetry" sentence, and
    // a present one the wording for its status. The short "Stale." and "Unknown." are passed in as
    // the texts for those two cases.
    std::optional<QString> messageForStation(const QString &id) const override {
        const auto one = stationById(id);
        if (!one) return QStringLiteral("No live telemetry is currently available for %1.").arg(id);
        return operationsCenterStationStatusMessage(one->status, QStringLiteral("Stale."), QStringLiteral("Unknown."));
    }
    // The context object owns the lifetime of the connection: Qt drops it when that object is
    // destroyed, so a later changed() cannot call into a dead tile. With both in one thread the
    // callback runs directly, before the emit returns.
    QMetaObject::Connection subscribe(QObject *context, std::function<void()> onChanged) override {
        ++subscriptions;
        return connect(this, &FakeLive::changed, context, std::move(onChanged));
    }
    void requestRefresh() override { ++refreshes; }
    // The qualified call reaches the base class's own calculation. An unqualified dataAge() here
    // would dispatch back to this override and recurse without end.
    OperationsCenterDataAge dataAge() const override {
        return age ? *age : OperationsCenterLiveDataSource::dataAge();
    }

signals:
    void changed();
};

// Stands in for the trend poller. Snapshot, state and message sit in separate maps under one
// shared key and are not derived from each other, so a test has to set or remove each of them to
// describe a consistent situation.
class FakeTrends : public QObject, public OperationsCenterTrendSource {
    Q_OBJECT
public:
    // Number of current holders per query key, raised by activateQuery() and lowered by
    // deactivateQuery(). A released key stays in the map with the value 0, so an empty map means
    // that no query was ever activated.
    QHash<QString, int> holders;
    QHash<QString, OperationsCenterTrendQuerySnapshot> snapshots;
    QHash<QString, State> states;
    QHash<QString, QString> messages;
    QStringList refreshed;

    // Builds the key through the same key type the interface uses, so tests and tiles meet on one
    // spelling of station and window.
    static QString key(const QString &id, OperationsCenterTrendWindow window) {
        return OperationsCenterTrendQueryKey(id, window).cacheKey();
    }
    OperationsCenterTrendQueryKey activateQuery(const QString &id, OperationsCenterTrendWindow window) override {
        ++holders[key(id, window)];
        return OperationsCenterTrendQueryKey(id, window);
    }
    void deactivateQuery(const OperationsCenterTrendQueryKey &queryKey) override { --holders[queryKey.cacheKey()]; }
    // An unknown key gives a default-made snapshot, not a failure, so a tile built before the test
    // fills this map still gets an answer.
    OperationsCenterTrendQuerySnapshot snapshotFor(const QString &id, OperationsCenterTrendWindow window) const override {
        return snapshots.value(key(id, window));
    }
    // A query nobody described counts as empty.
    State stateFor(const QString &id, OperationsCenterTrendWindow window) const override {
        return states.value(key(id, window), State::empty);
    }
    // Absence in the map is reported as no message at all, which differs from a message that is
    // present but blank. That is why the lookup uses an iterator and not value().
    std::optional<QString> messageFor(const QString &id, OperationsCenterTrendWindow window) const override {
        const auto found = messages.constFind(key(id, window));
        if (found == messages.cend()) return std::nullopt;
        return *found;
    }
    QMetaObject::Connection subscribe(QObject *context, std::function<void()> onChanged) override {
        return connect(this, &FakeTrends::changed, context, std::move(onChanged));
    }
    void requestQueryRefresh(const QString &id, OperationsCenterTrendWindow window) override {
        refreshed << key(id, window);
    }

signals:
    void changed();
};

// Stands in for the alert poller and follows the same pattern as the live fake: edit the fields,
// then emit changed(). The alerts themselves are handed out by value.
class FakeAlerts : public QObject, public OperationsCenterAlertSource {
    Q_OBJECT
public:
    bool loaded = true;
    std::optional<ApiException> failure;
    QList<OperationalAlertModel> list;
    int refreshes = 0;

    bool hasLoaded() const override { return loaded; }
    const std::optional<ApiException> &error() const override { return failure; }
    QList<OperationalAlertModel> operationalAlerts() const override { return list; }
    QMetaObject::Connection subscribe(QObject *context, std::function<void()> onChanged) override {
        return connect(this, &FakeAlerts::changed, context, std::move(onChanged));
    }
    void requestRefresh() override { ++refreshes; }

signals:
    void changed();
};

// An online station with a full set of readings, each of which a test may expect in its displayed
// form: wind direction 225 reads "SW 225°", a heat index of 31.26 reads "31.3 °C", and an age of 3
// gives "updated 3 min ago". Only the id and the position vary; passing a latitude such as 200
// makes a station that cannot be placed on a map.
OperationsCenterLiveStation station(const QString &id, double latitude = 14.6, double longitude = 121.0) {
    OperationsCenterLiveStation one;
    one.stationId = id;
    one.stationName = QStringLiteral("Poblacion Hall");
    one.status = QStringLiteral("online");
    one.neighborhood = QStringLiteral("Poblacion");
    one.barangayId = 7;
    one.barangayName = QStringLiteral("Poblacion");
    one.latitude = latitude;
    one.longitude = longitude;
    one.temperature = 27.44;
    one.heatIndex = 31.26;
    one.humidity = 78;
    one.windSpeed = 12.5;
    one.windGust = 20.1;
    one.windDirection = 225;
    one.pressure = 1008.2;
    one.precipRate = 2.5;
    one.precipTotal = 14.2;
    one.qcStatus = 1;
    one.minutesSinceLastReading = 3;
    return one;
}

// Wraps a widget configuration in a layout item at column 0, row 0. An empty station id becomes an
// absent one, so leaving the argument out means "not configured" and not "configured as blank".
// The last two numbers are grid cells, not pixels; tests set the pixel size separately.
OperationsCenterLayoutItem item(Type type, const QString &stationId = QString(), Json options = Json::object(),
                                int width = 3, int height = 3) {
    return OperationsCenterLayoutItem(QStringLiteral("tile-1"), type, 0, 0, width, height, false, false,
                                      OperationsCenterWidgetConfig(stationId.isEmpty() ? std::nullopt
                                                                                       : std::optional(stationId),
                                                                   std::move(options)));
}

// Makes a history that ends at the fixed instant, with one observation every five minutes and both
// ends included: 6 hours give 0 to 360 minutes, so 73 observations, and 24 hours give 289. The
// index of an observation is its minute divided by 5.
std::shared_ptr<OperationsCenterStationTrend> trend(OperationsCenterTrendWindow window, int hours) {
    auto one = std::make_shared<OperationsCenterStationTrend>();
    one->station.stationId = QStringLiteral("VAL-01");
    one->station.stationName = QStringLiteral("Poblacion Hall");
    one->window = window;
    one->windowStart = now.addSecs(-hours * 3600);
    one->windowEnd = now;
    // The comparison includes the last minute, so the final observation falls exactly on
    // windowEnd.
    for (int minute = 0; minute <= hours * 60; minute += 5) {
        OperationsCenterTrendObservation observation;
        observation.observedAtUtc = one->windowStart.addSecs(minute * 60);
        // A smooth wave with a period of about 251 minutes. It keeps temperature between 25 and
        // 29, humidity between 67 and 83, wind between 6 and 14 and gusts between 11 and 21.
        const double wave = std::sin(minute / 40.0);
        // One single observation, index 19, gets status 0 where the others start at 1, so a chart
        // of this trend has an isolated point that did not pass. The minute has to be a multiple
        // of 5 to be hit at all.
        observation.qcStatus = minute == 95 ? 0 : 1;
        // An outage in the middle of the window.
        if (minute > 150 && minute < 200) observation.qcStatus = -1;
        observation.temp = 27 + 2 * wave;
        observation.humidity = 75 + 8 * wave;
        observation.windSpeed = 10 + 4 * wave;
        observation.windGust = 16 + 5 * wave;
        one->observations << observation;
    }
    return one;
}

// Every text a tile shows: labels, buttons, painted parts by their accessible
// text, and the rows of lists.
QStringList shownTexts(const QWidget *root) {
    // Repeated lines are kept, which lets a test count how often a sentence is said. A widget
    // whose accessible name equals its own text therefore contributes that text twice.
    QStringList texts;
    // Splits multi-line texts and drops empty lines. The list's contains() compares whole entries,
    // so a test has to give a complete line and not a part of one.
    const auto add = [&texts](const QString &text) {
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) texts << line;
    };
    QList<const QWidget *> widgets{root};
    // The search goes through all depths below the root, and the root itself was put first, so its
    // own accessible texts lead the result.
    for (QWidget *child : root->findChildren<QWidget *>()) widgets << child;
    for (const QWidget *widget : widgets) {
        // Visibility is judged relative to the window, so a child inside a hidden parent is
        // skipped along with it. The root is kept even when hidden, which lets a test ask for the
        // texts of one part of a tile.
        if (!widget->isVisibleTo(root->window()) && widget != root) continue;
        add(widget->accessibleName());
        add(widget->accessibleDescription());
        if (const auto *label = qobject_cast<const QLabel *>(widget)) add(label->text());
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) add(button->text());
        // A list paints its rows without a widget for each, so their text has to come from the
        // model, here from the accessible role of the first column. A view that has no model yet
        // is passed over.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget); view && view->model())
            for (int row = 0; row < view->model()->rowCount(); ++row)
                add(view->model()->index(row, 0).data(Qt::AccessibleTextRole).toString());
    }
    return texts;
}

// Paints the tile in both themes; with TOVRAN_TILE_PICTURES naming a folder
// the pictures are kept there to be looked at (never compared).
void keepPictures(QWidget *tile, const QString &name) {
    const QString folder = qEnvironmentVariable("TOVRAN_TILE_PICTURES");
    if (!folder.isEmpty()) QDir().mkpath(folder);
    for (const bool dark : {false, true}) {
        AppTheme::apply(tile, AppTheme::theme(dark));
        // Lets events posted by the theme change be handled before the grab, so the picture shows
        // the new theme.
        QCoreApplication::processEvents();
        const QPixmap picture = tile->grab();
        QVERIFY(!picture.isNull());
        if (!folder.isEmpty())
            picture.save(folder + QLatin1Char('/') + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    }
    // The loop ends on the dark theme; going back to the light one gives the checks that follow a
    // call the same starting point each time.
    AppTheme::apply(tile, AppTheme::lightTheme());
}

// Sizes the tile before showing it, so it never appears at another size first, and then waits
// until the window system has exposed it. Visibility checks and simulated clicks depend on this
// having happened.
template <typename Tile> void showAt(Tile &tile, QSize size) {
    tile.resize(size);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
}

} // namespace

class TestOperationsCenterTiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. The icon font and the motion scale are set
    // for the whole process, so every tile built later shares them.
    void initTestCase() {
        MaterialIcon::loadFont();
        // With all durations scaled to zero a change reaches its end state without running through
        // an animation, so a check can follow the change directly.
        Motion::setDurationScale(0);
        // No tile server in tests: basemap requests fail at once.
        MapConfig::overrideRasterTileUrlTemplate(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
    }

    // Tests the bare frame with hand-written descriptions and no data source, changing one part of
    // the description at a time. The steps build on each other: the small-size checks near the end
    // still use the "Boom." message set earlier.
    void frame_bodyBadgeAndRetryFollowTheState() {
        OperationsCenterWidgetFrame frame;
        auto *content = new QLabel(QStringLiteral("content"));
        frame.setContent(content);
        showAt(frame, {460, 300});
        // In the ready state the content shows, although a message is supplied and the sixth value
        // is false. The message stays unseen because the state view that would carry it is hidden.
        frame.setDescription({QStringLiteral("Temperature"), QStringLiteral("   "), State::ready,
                              QStringLiteral("never shown"), true, false, std::nullopt});
        QVERIFY(content->isVisible());
        QVERIFY(!frame.stateView()->isVisible());
        QCOMPARE(frame.accessibleName(), QStringLiteral("Temperature"));
        QCOMPARE(frame.accessibleDescription(), QStringLiteral("Ready"));

        // Delayed with the sixth value false: the state view takes the content's place and, with
        // no message given, falls back to its own sentence for that state.
        frame.setDescription({QStringLiteral("Temperature"), {}, State::delayed, std::nullopt, true, false, std::nullopt});
        QVERIFY(!content->isVisible());
        QCOMPARE(shownTexts(frame.stateView()),
                 (QStringList{"Delayed", "Data is delayed. Verify the latest observation timestamp.", "Retry"}));
        // The same state with the sixth value true keeps the content, and the delay is told by the
        // badge alone.
        frame.setDescription({QStringLiteral("Temperature"), {}, State::delayed, std::nullopt, true, true, std::nullopt});
        QVERIFY(content->isVisible());
        QCOMPARE(frame.accessibleDescription(), QStringLiteral("Delayed"));

        // A refusal replaces the content even with the sixth value true, and offers no retry. The
        // server error below has the same two flags and does offer it, so the state makes the
        // difference.
        frame.setDescription({QStringLiteral("Temperature"), {}, State::unauthorized, std::nullopt, true, true, std::nullopt});
        QVERIFY(frame.stateView()->isVisible());
        QVERIFY(!frame.stateView()->retryButton()->isVisible());
        frame.setDescription({QStringLiteral("Temperature"), {}, State::serverError, QStringLiteral("Boom."), true, true, std::nullopt});
        QVERIFY(frame.stateView()->retryButton()->isVisible());
        // The spy has to exist before the click, since it records only what is emitted after its
        // construction.
        QSignalSpy retried(&frame, &OperationsCenterWidgetFrame::retryRequested);
        QTest::mouseClick(frame.stateView()->retryButton(), Qt::LeftButton);
        QCOMPARE(retried.count(), 1);

        // A small body: icon and message only.
        frame.resize(290, 200);
        QVERIFY(frame.stateView()->isCompact());
        QVERIFY(!frame.stateView()->retryButton()->isVisible());
        QCOMPARE(shownTexts(frame.stateView()), QStringList{"Boom."});

        // A narrow header with host controls gives up the badge, and only then.
        QCOMPARE(frame.accessibleDescription(), QStringLiteral("Server Error"));
        // At 290 px the badge still fits, as the check above shows; the added button is what
        // pushes it out, and 320 px brings it back. The header's limit with this button thus lies
        // above 290 and no higher than 320.
        frame.setTrailing(new QToolButton);
        QVERIFY(frame.isHeaderCompact());
        QVERIFY(frame.accessibleDescription().isEmpty());
        QVERIFY(frame.trailing()->isVisible());
        frame.resize(320, 200);
        QVERIFY(!frame.isHeaderCompact());
    }

    void liveStationTile_showsReadingAndFooter() {
        FakeLive live;
        live.list << station(QStringLiteral("VAL-01"));
        // The id is padded and in lower case on purpose. The tile still finds the station and
        // heads itself with the registered spelling "VAL-01".
        OperationsCenterLiveStationWidget tile(item(Type::wind, QStringLiteral(" val-01 ")), &live);
        showAt(tile, {459, 258});
        const QStringList texts = shownTexts(&tile);
        // The expected texts hold characters outside ASCII, such as the dash and the degree sign,
        // so they are decoded as UTF-8. The failure message names the text that was not found.
        for (const char *expected : {"Wind", "Poblacion Hall — VAL-01", "Ready", "12.5 km/h", "Wind speed",
                                     "Direction: SW 225°", "Gust: 20.1 km/h", "QC passed · updated 3 min ago"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        keepPictures(&tile, QStringLiteral("live-wind"));

        // Offline: the poller's message instead of values.
        live.list[0].status = QStringLiteral("offline");
        emit live.changed();
        QVERIFY(tile.stateView()->isVisible());
        QVERIFY(shownTexts(&tile).contains(QStringLiteral("The server currently classifies this station as Offline.")));
        keepPictures(&tile, QStringLiteral("live-wind-offline"));
    }

    // With no station configured there is nothing to follow, so the tile must not subscribe at
    // all. It still explains itself through its subtitle and message.
    void liveStationTile_withoutStationNeverListens() {
        FakeLive live;
        OperationsCenterLiveStationWidget tile(item(Type::humidity), &live);
        showAt(tile, {302, 168});
        QCOMPARE(live.subscriptions, 0);
        QCOMPARE(tile.description().subtitle, QStringLiteral("Configuration pending"));
        QCOMPARE(tile.description().state, State::empty);
        QVERIFY(shownTexts(&tile).contains(QStringLiteral("Configure a registered weather station to display live data.")));
    }

    // Follows the holder counts through a tile's life: taken on construction, unchanged for an
    // equal query, moved for a different one, and given back on destruction. The inner scopes
    // destroy the tiles while the fakes are still alive to record it.
    void trendTile_holdsOneQueryAndReleasesIt() {
        FakeLive live;
        FakeTrends trends;
        {
            OperationsCenterLiveTrendStationWidget status(item(Type::stationStatus, QStringLiteral("VAL-01")), &live,
                                                          &trends);
            // A status tile has no history. An empty map is stronger than a count of 0, because it
            // also rules out a query that was taken and released again.
            QVERIFY(trends.holders.isEmpty());
        }
        const QString sixHours = FakeTrends::key(QStringLiteral("VAL-01"), OperationsCenterTrendWindow::sixHours);
        const QString dayLong = FakeTrends::key(QStringLiteral("VAL-01"), OperationsCenterTrendWindow::twentyFourHours);
        {
            OperationsCenterLiveTrendStationWidget tile(
                item(Type::temperature, QStringLiteral("VAL-01"), Json{{"trend_window", "6h"}}), &live, &trends);
            QCOMPARE(trends.holders.value(sixHours), 1);
            // The same query in other words holds nothing more.
            tile.setItem(item(Type::temperature, QStringLiteral(" val-01"), Json{{"trend_window", " 6H"}}));
            // A second activation without a release would read 2 here, and a release without a new
            // activation would read 0.
            QCOMPARE(trends.holders.value(sixHours), 1);
            tile.setItem(item(Type::temperature, QStringLiteral("VAL-01"), Json{{"trend_window", "24H "}}));
            // Changing the window must give up the old query and take the new one. If the old one
            // were kept, its holder count would still be 1 and nothing would ever lower it.
            QCOMPARE(trends.holders.value(sixHours), 0);
            QCOMPARE(trends.holders.value(dayLong), 1);
        }
        QCOMPARE(trends.holders.value(dayLong), 0);
    }

    // Values that were no finite number are left out of the line; the tile
    // draws the rest and says under its header that some are missing.
    void trendTile_saysPointsWereLeftOut() {
        FakeLive live;
        live.list << station(QStringLiteral("VAL-01"));
        FakeTrends trends;
        const QString key = FakeTrends::key(QStringLiteral("VAL-01"), OperationsCenterTrendWindow::sixHours);
        auto withGaps = trend(OperationsCenterTrendWindow::sixHours, 6);
        // These are minutes 100, 105 and 200, two neighbours and one on its own. All three passed
        // QC, so the note tested below cannot come from the outage or from the unchecked point at
        // minute 95.
        for (const int at : {20, 21, 40}) {
            withGaps->observations[at].temp.reset();
            // The name recorded here ties the loss to one quantity. The humidity tile below reads
            // the same observations and stays without the note because only "temp" is listed.
            withGaps->observations[at].leftOut << QStringLiteral("temp");
        }
        trends.snapshots[key] = {withGaps, std::nullopt, false, false};
        trends.states[key] = State::ready;
        const QString note = QStringLiteral("Some points were left out: they were not valid numbers.");
        // No trend_window is configured, and the tile finds the snapshot stored under the six-hour
        // key, so six hours is its default.
        OperationsCenterLiveTrendStationWidget temperature(item(Type::temperature, QStringLiteral("VAL-01")), &live,
                                                           &trends);
        showAt(temperature, {604, 348});
        QVERIFY(temperature.chart()->isVisible());
        QVERIFY(shownTexts(&temperature).contains(note));
        keepPictures(&temperature, QStringLiteral("trend-points-left-out"));
        // Another quantity of the same trend lost nothing.
        OperationsCenterLiveTrendStationWidget humidity(item(Type::humidity, QStringLiteral("VAL-01")), &live, &trends);
        showAt(humidity, {604, 348});
        QVERIFY(!shownTexts(&humidity).contains(note));
    }

    // Takes one tile through loading, success, a failed refresh, a refused session and a missing
    // history. Each step starts from what the previous one left in the fakes, so their order
    // matters.
    void trendTile_statePrecedenceAndHistory() {
        FakeLive live;
        live.list << station(QStringLiteral("VAL-01"));
        FakeTrends trends;
        const QString key = FakeTrends::key(QStringLiteral("VAL-01"), OperationsCenterTrendWindow::twentyFourHours);
        // Indexing a missing key creates a default snapshot, so this describes a first load: no
        // history yet and no error, just the loading flag.
        trends.snapshots[key].isLoading = true;
        trends.states[key] = State::loading;
        trends.messages[key] = QStringLiteral("Loading station history...");
        OperationsCenterLiveTrendStationWidget tile(
            item(Type::wind, QStringLiteral("VAL-01"), Json{{"trend_window", "24h"}}, 4, 4), &live, &trends);
        showAt(tile, {604, 348});
        // The live value shows while the first history loads.
        QCOMPARE(tile.description().state, State::ready);
        QVERIFY(shownTexts(&tile).contains(QStringLiteral("12.5 km/h")));
        QVERIFY(shownTexts(&tile).contains(QStringLiteral("Loading station history...")));

        // Replaces the whole snapshot, which also clears the loading flag set before. State and
        // message live in other maps and have to be updated by hand to match.
        trends.snapshots[key] = {trend(OperationsCenterTrendWindow::twentyFourHours, 24), std::nullopt, false, false};
        trends.states[key] = State::ready;
        trends.messages.remove(key);
        emit trends.changed();
        QVERIFY(tile.chart()->isVisible());
        // A chart model without a message is one that has a line to draw; the message would stand
        // in its place.
        QVERIFY(!tile.chart()->model().message());
        QStringList texts = shownTexts(&tile);
        // The gust and direction in the fourth text come from the live station, while the history
        // legends above it come from the trend. Finding both shows that the tile joins its two
        // sources.
        for (const char *expected : {"24H HISTORY", "Wind speed (km/h)", "Wind gust (km/h)", "Gust 20.1 km/h · SW 225°",
                                     "Questionable or unchecked observations are shown as markers and are not "
                                     "connected into the trusted trend line."})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        QVERIFY(!tile.offersHistoryRetry());
        keepPictures(&tile, QStringLiteral("trend-wind"));

        // A failed refresh keeps the chart under the poller's message.
        trends.snapshots[key].error = ApiException(QStringLiteral("Server down."), 500);
        trends.messages[key] = QStringLiteral("The latest trend refresh failed. Showing the last successfully loaded "
                                              "observations.");
        emit trends.changed();
        QVERIFY(tile.chart()->isVisible());
        QVERIFY(tile.offersHistoryRetry());
        QVERIFY(shownTexts(&tile).contains(QStringLiteral("The latest trend refresh failed. Showing the last "
                                                          "successfully loaded observations.")));
        keepPictures(&tile, QStringLiteral("trend-wind-failed"));

        // A refused session: the value and the chart stay, and the refusal
        // is said once, in the notice over them.
        const QString expired = QStringLiteral("Your session has expired. Please sign in again.");
        // Both sources now report the same refusal, so the tile has two chances to say it.
        trends.snapshots[key].error = ApiException(expired, 401);
        live.failure = ApiException(expired, 401);
        emit live.changed();
        QVERIFY(tile.isShowingContent());
        QVERIFY(tile.chart()->isVisible());
        texts = shownTexts(&tile);
        QVERIFY(texts.contains(QStringLiteral("12.5 km/h")));
        // The filter matches parts of lines, so the sentence is counted even inside a longer
        // notice. Exactly one match means that the second source did not repeat it.
        QCOMPARE(texts.filter(expired).size(), 1);
        QVERIFY(tile.noticeText().contains(expired));
        QVERIFY(!texts.contains(QStringLiteral("Unauthorized")));
        // Cleared so that the next step depends on the trend's error alone.
        live.failure.reset();
        keepPictures(&tile, QStringLiteral("trend-wind-refused"));

        // A 404 speaks for the tile even though the station is online.
        trends.snapshots[key] = {nullptr, ApiException(QStringLiteral("Not found."), 404), false, false};
        trends.states[key] = State::empty;
        trends.messages[key] = QStringLiteral("Not found.");
        emit trends.changed();
        QCOMPARE(tile.description().state, State::empty);
        QCOMPARE(*tile.description().message, QStringLiteral("Not found."));
    }

    void trendTile_compactHumidityWithoutDecimals() {
        FakeLive live;
        live.list << station(QStringLiteral("VAL-01"));
        FakeTrends trends;
        const QString key = FakeTrends::key(QStringLiteral("VAL-01"), OperationsCenterTrendWindow::sixHours);
        // The humidity history spans about 67 to 83, enough to give the axis several ticks to
        // check.
        trends.snapshots[key] = {trend(OperationsCenterTrendWindow::sixHours, 6), std::nullopt, false, true};
        trends.states[key] = State::ready;
        OperationsCenterLiveTrendStationWidget tile(item(Type::humidity, QStringLiteral("VAL-01"), {}, 2, 2), &live,
                                                    &trends);
        showAt(tile, {302, 168});
        const QStringList texts = shownTexts(&tile);
        QVERIFY(texts.contains(QStringLiteral("78 %")));
        QVERIFY(texts.contains(QStringLiteral("Relative humidity")));
        // The station in use would produce this footer, so its absence shows that the compact size
        // drops it.
        QVERIFY(!texts.contains(QStringLiteral("QC passed · updated 3 min ago")));
        // Humidity is shown in whole per cent, on the axis as well as in the large value.
        for (const auto &tick : tile.chart()->model().valueTicks()) QVERIFY(!tick.label.contains(QLatin1Char('.')));
        keepPictures(&tile, QStringLiteral("trend-humidity-compact"));

        // The read-out of the spot under the pointer.
        const auto &line = tile.chart()->model().sets().first();
        // The entry is read without testing it first. That holds here because the observation at
        // minute 0 passed QC and has a humidity value.
        const QPointF spot = tile.chart()->spotPosition(*line.spots.first());
        // The humidity chart has one line, so the read-out at one of its spots has one entry.
        QCOMPARE(tile.chart()->readOutAt(spot).size(), 1);
        QVERIFY(tile.chart()->readOutAt(spot).first().startsWith(QStringLiteral("Humidity: ")));
    }

    // Under a tile three narrow columns wide the clock times would run into
    // each other: those that would touch the one before are left out, the
    // first stays; a wide tile keeps them all.
    void trendTile_timeLabelsThatWouldTouchAreLeftOut_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("all");
        // Each row gives the tile's width in pixels and whether all labels are expected to fit.
        QTest::newRow("3 columns at 1280") << 169 << false;
        QTest::newRow("8 columns at 1920") << 900 << true;
    }
    void trendTile_timeLabelsThatWouldTouchAreLeftOut() {
        QFETCH(int, width);
        QFETCH(bool, all);
        FakeLive live;
        live.list << station(QStringLiteral("VAL-01"));
        FakeTrends trends;
        const QString key = FakeTrends::key(QStringLiteral("VAL-01"), OperationsCenterTrendWindow::sixHours);
        trends.snapshots[key] = {trend(OperationsCenterTrendWindow::sixHours, 6), std::nullopt, false, true};
        trends.states[key] = State::ready;
        OperationsCenterLiveTrendStationWidget tile(item(Type::temperature, QStringLiteral("VAL-01"), {}, 3, 3), &live,
                                                    &trends);
        showAt(tile, {width, 258});
        auto *chart = tile.chart();
        QStringList ticks;
        for (const auto &tick : chart->model().timeTicks()) ticks << tick.label;
        // With fewer than two ticks no label could touch another, and the checks below would prove
        // nothing.
        QVERIFY(ticks.size() >= 2);
        const QStringList shown = chart->shownTimeLabels();
        QCOMPARE(shown.first(), ticks.first());
        if (all) {
            QCOMPARE(shown, ticks);
            return;
        }
        QVERIFY2(shown.size() < ticks.size(), qPrintable(shown.join(QStringLiteral(", "))));
        const QFontMetrics metrics(chart->font());
        int needed = 0;
        // Adds up the widths of the labels that remained, with 6 px of room for each. Their sum
        // must fit the chart's width, which could not hold if neighbours still overlapped all
        // along the axis.
        for (const QString &label : shown) needed += metrics.horizontalAdvance(label) + 6;
        QVERIFY(needed <= chart->width());
    }

    // Temperatures closer together than their floating-point resolution can
    // tell steps apart read as one value: the tile still draws, a level line
    // under a few short labels that differ from each other.
    void trendTile_valuesBeyondResolutionStillDraw() {
        FakeLive live;
        live.list << station(QStringLiteral("VAL-01"));
        FakeTrends trends;
        const QString key = FakeTrends::key(QStringLiteral("VAL-01"), OperationsCenterTrendWindow::sixHours);
        auto hostile = trend(OperationsCenterTrendWindow::sixHours, 6);
        // Near 1e17 neighbouring doubles lie 16 apart, so these are two adjacent values with none
        // between them. An axis that tried to divide the range into steps would add a step and
        // land on the same number again.
        for (int i = 0; i < hostile->observations.size(); ++i) hostile->observations[i].temp = i % 2 ? 1e17 + 16 : 1e17;
        trends.snapshots[key] = {hostile, std::nullopt, false, true};
        trends.states[key] = State::ready;
        OperationsCenterLiveTrendStationWidget tile(item(Type::temperature, QStringLiteral("VAL-01"), {}, 3, 3), &live,
                                                    &trends);
        showAt(tile, {420, 300});
        const auto &model = tile.chart()->model();
        QVERIFY(!model.message());
        // At least two ticks keep the axis readable, and the upper bound shows that tick making
        // ended after a few steps.
        QVERIFY(model.valueTicks().size() >= 2 && model.valueTicks().size() <= 5);
        QStringList labels;
        for (const auto &tick : model.valueTicks()) {
            // Written out in full, 1e17 takes 18 digits, so the limit of 12 demands a shorter
            // form, and that shorter form must still tell the ticks apart.
            QVERIFY2(tick.label.size() <= 12 && !labels.contains(tick.label), qPrintable(tick.label));
            labels << tick.label;
        }
        // Grabbing forces a real paint, so the drawing code has run with these values too, not
        // just the model.
        QVERIFY(!tile.grab().isNull());
    }

    void alertsTile_listsRowsAndKeepsThemThroughFailures() {
        FakeAlerts alerts;
        // No alert has ever arrived and the request was refused, so there is no list to keep: the
        // 429 decides the state, and the retry button leads back to the source.
        alerts.loaded = false;
        alerts.failure = ApiException(QStringLiteral("Too many requests."), 429);
        // The filter value is the text "7", while the alerts carry the number 7; the tile has to
        // match the two.
        OperationsCenterActiveAlertsWidget tile(item(Type::activeAlerts, {}, Json{{"barangay_id", "7"}}, 4, 4), &alerts);
        showAt(tile, {604, 348});
        QCOMPARE(tile.description().state, State::rateLimited);
        QCOMPARE(tile.description().subtitle, QStringLiteral("Alert Center unavailable"));
        QTest::mouseClick(tile.stateView()->retryButton(), Qt::LeftButton);
        QCOMPARE(alerts.refreshes, 1);

        OperationalAlertModel flood;
        // Id and title share one text here. The second alert is a copy with some fields changed,
        // so place, station and time stay equal.
        flood.id = flood.title = QStringLiteral("Heavy rainfall at Poblacion");
        flood.severity = AlertSeverity::critical;
        flood.type = OperationalAlertType::rainfall;
        flood.barangay = QStringLiteral("Poblacion");
        flood.barangayId = 7;
        flood.sourceStationName = QStringLiteral("Poblacion Hall");
        flood.valueLabel = QStringLiteral("42.0 mm/h");
        flood.createdAt = now;
        OperationalAlertModel offline = flood;
        offline.id = offline.title = QStringLiteral("Station offline");
        offline.severity = AlertSeverity::warning;
        offline.type = OperationalAlertType::stationOffline;
        offline.status = AlertStatus::underReview;
        offline.valueLabel = QStringLiteral("--");
        alerts.loaded = true;
        alerts.failure.reset();
        // The warning is put in front of the critical alert on purpose.
        alerts.list = {offline, flood};
        emit alerts.changed();
        QCOMPARE(tile.description().state, State::ready);
        QStringList texts = shownTexts(&tile);
        for (const char *expected : {"Active Alerts", "Operational alerts · Barangay 7 · All types",
                                     "Heavy rainfall at Poblacion", "Critical", "Rainfall · New",
                                     "Poblacion · Poblacion Hall · 42.0 mm/h · Mar 4, 14:00",
                                     "Station Offline · Under Review"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        // The first row is the critical alert although it was second in the source's list. Both
        // have the same creation time, so time cannot be what moved it up.
        QCOMPARE(tile.listView()->model()->index(0, 0).data().toString(), QStringLiteral("Heavy rainfall at Poblacion"));
        QVERIFY(tile.bannerText().isEmpty());

        // The source stays loaded and its list is untouched, so the rows remain and the failure
        // goes into the banner above them.
        alerts.failure = ApiException(QStringLiteral("Server down."), 500);
        emit alerts.changed();
        QCOMPARE(tile.bannerText(), QStringLiteral("Showing last known alert data. Server down."));
        QCOMPARE(tile.listView()->model()->rowCount(), 2);
        keepPictures(&tile, QStringLiteral("alerts"));
        alerts.failure.reset();
        emit alerts.changed();
        QVERIFY(tile.bannerText().isEmpty());

        // An empty list from a loaded source is an answer and not an error: the tile turns to the
        // empty state with its own sentence.
        alerts.list.clear();
        emit alerts.changed();
        QCOMPARE(tile.description().state, State::empty);
        QCOMPARE(*tile.description().message, QStringLiteral("No active operational alerts match the configured filters."));
    }

    void mapTile_markersAndKeptCamera() {
        FakeLive live;
        live.loaded = false;
        OperationsCenterLiveMonitoringMapWidget tile(item(Type::liveMonitoringMap, {}, Json{{"layer", "heat_index"}}, 8, 6),
                                                     &live);
        showAt(tile, {720, 420});
        QCOMPARE(tile.description().state, State::loading);
        // Until stations have arrived there is no map at all, so code that asks for the view has
        // to expect null.
        QVERIFY(!tile.mapView());

        live.loaded = true;
        // The third station has latitude 200, outside the range of ±90 degrees. It must be left
        // out of the markers and must not pull the camera.
        live.list = {station(QStringLiteral("VAL-01"), 14.60, 121.00), station(QStringLiteral("VAL-02"), 14.62, 121.04),
                     station(QStringLiteral("VAL-03"), 200, 121.0)};
        // A whole number is shown without a decimal: 31.0 reads "31 °C", while the first station's
        // 31.26 reads "31.3 °C". The stale status on the next line does not cost this station its
        // marker.
        live.list[1].heatIndex = 31.0;
        live.list[1].status = QStringLiteral("stale");
        emit live.changed();
        QCOMPARE(tile.description().state, State::ready);
        QCOMPARE(tile.description().subtitle, QStringLiteral("All matching stations · Heat Index"));
        QCOMPARE(tile.markerTexts(), (QStringList{"VAL-01 31.3 °C", "VAL-02 31 °C"}));
        QVERIFY(tile.mapView());
        QCOMPARE(tile.mapView()->camera().zoom, 12.0);
        // The camera starts midway between the two stations that can be placed, (14.60 + 14.62) /
        // 2 = 14.61. The tolerance allows for floating-point rounding.
        QVERIFY(qAbs(tile.mapView()->camera().center.latitude - 14.61) < 1e-9);
        QVERIFY(shownTexts(&tile).contains(QStringLiteral("© OpenStreetMap contributors")));
        keepPictures(&tile, QStringLiteral("map"));

        // The operator's view survives refreshes and later failures.
        MapCamera panned = tile.mapView()->camera();
        panned.center = {14.61, 121.03};
        panned.zoom = 13;
        tile.mapView()->setCamera(panned);
        live.failure = ApiException(QStringLiteral("Server down."), 500);
        emit live.changed();
        QCOMPARE(tile.description().state, State::ready);
        QCOMPARE(tile.mapView()->camera().zoom, 13.0);
        QCOMPARE(tile.markerLayer()->markers().size(), 2);

        // One configured station without coordinates.
        tile.setItem(item(Type::liveMonitoringMap, QStringLiteral("VAL-03"), {}, 8, 6));
        QCOMPARE(tile.description().state, State::empty);
        QCOMPARE(*tile.description().message, QStringLiteral("The configured station is not currently mappable. Its "
                                                             "saved configuration remains valid."));
    }

    // A marker's tip names a station as whoever registered it typed it, one
    // line for the name and one for each value.
    void mapTile_markerTipShowsTheStationNameAsTyped() {
        FakeLive live;
        live.list = {station(QStringLiteral("VAL-01"))};
        live.list[0].stationName = QStringLiteral("<b>North</b> <font color=red>Hill</font>");
        OperationsCenterLiveMonitoringMapWidget tile(item(Type::liveMonitoringMap, {}, {}, 8, 6), &live);
        showAt(tile, {720, 420});
        QVERIFY(tile.mapView());
        // Turns the station's position into a pixel of the map widget, so the simulated hover
        // lands on the dot wherever the camera put it.
        const QPoint marker = tile.mapView()->viewport().toScreen({14.6, 121.0}).toPoint();
        QHelpEvent hover(QEvent::ToolTip, marker, tile.mapView()->mapToGlobal(marker));
        // The event is delivered at once and not queued, so the tip can be checked on the next
        // line.
        QApplication::sendEvent(tile.mapView(), &hover);
        QVERIFY(QToolTip::isVisible());
        // Reads the tip the way a rich text label would show it. Had the name been taken as
        // markup, its tags would be gone from this plain text; finding them unchanged means they
        // were shown as characters.
        const QString shown = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
        QCOMPARE(shown.split(QLatin1Char('\n')).first(), QStringLiteral("<b>North</b> <font color=red>Hill</font> — VAL-01"));
        QCOMPARE(shown, operationsCenterMapTooltipText(live.list[0], std::nullopt));
        // Gone before the map it points at is.
        QToolTip::hideText();
        // Hiding a tip is not immediate in Qt, so this waits until it has gone.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // Every tile over live data keeps it through a failed refresh and says,
    // over it, that it is not current; the next success clears that.
    void liveTiles_sayWhenTheirDataIsNotCurrent_data() {
        QTest::addColumn<Type>("type");
        QTest::newRow("station status") << Type::stationStatus;
        QTest::newRow("trend") << Type::temperature;
        QTest::newRow("map") << Type::liveMonitoringMap;
    }
    void liveTiles_sayWhenTheirDataIsNotCurrent() {
        QFETCH(Type, type);
        FakeLive live;
        live.list = {station(QStringLiteral("VAL-01"))};
        FakeTrends trends;
        // Declared after both sources, so the tile is destroyed first. The frame type is enough
        // for the checks below, which use only what all three tiles share.
        std::unique_ptr<OperationsCenterWidgetFrame> tile;
        if (type == Type::liveMonitoringMap)
            tile = std::make_unique<OperationsCenterLiveMonitoringMapWidget>(item(type, {}, {}, 8, 6), &live);
        else if (type == Type::temperature)
            tile = std::make_unique<OperationsCenterLiveTrendStationWidget>(item(type, QStringLiteral("VAL-01")), &live,
                                                                           &trends);
        else
            tile = std::make_unique<OperationsCenterLiveStationWidget>(item(type, QStringLiteral("VAL-01")), &live);
        showAt(*tile, {720, 420});
        QVERIFY(tile->noticeText().isEmpty());
        QCOMPARE(tile->badgeState(), State::ready);

        live.failure = ApiException(QStringLiteral("Server down."), 500);
        emit live.changed();
        // A station tile's one age is its reading's; the map shows none of its own.
        const QString notice = QStringLiteral("Showing last known station data. Server down.") +
                               (type == Type::liveMonitoringMap ? QString() : QStringLiteral(" Last updated 3 min ago."));
        QCOMPARE(tile->noticeText(), notice);
        QVERIFY(tile->isShowingContent());
        // The badge above the notice no longer says "Ready".
        QCOMPARE(tile->badgeState(), State::stale);
        QVERIFY(!shownTexts(tile.get()).contains(QStringLiteral("Ready")));
        QVERIFY(shownTexts(tile.get()).contains(QStringLiteral("Stale")));
        QVERIFY(shownTexts(tile.get()).contains(notice));
        // The content moves down under it, within the body.
        QVERIFY(tile->content()->geometry().top() > tile->bodyRect().top());
        // The row's name becomes part of a file name, with blanks replaced: "station status" gives
        // "not-current-station-status".
        keepPictures(tile.get(), QStringLiteral("not-current-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

        live.failure.reset();
        emit live.changed();
        QVERIFY(tile->noticeText().isEmpty());
        QCOMPARE(tile->badgeState(), State::ready);
        QVERIFY(!shownTexts(tile.get()).contains(notice));
        // The content must return to exactly the top of the body; a leftover offset would mean the
        // notice still took up space.
        QCOMPARE(tile->content()->geometry().top(), tile->bodyRect().top());
    }

    // However narrow the tile, the notice shows whole, its age included; the
    // content gives way below it.
    void notice_showsWholeAtNarrowTiles_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("3 columns") << 300;
        QTest::newRow("2 columns") << 200;
        QTest::newRow("wide") << 720;
    }
    void notice_showsWholeAtNarrowTiles() {
        QFETCH(int, width);
        FakeLive live;
        live.list = {station(QStringLiteral("VAL-01"))};
        // Its reading came in a copy that arrived 4 min ago: it is at least as old.
        live.list[0].minutesSinceLastReading = 4;
        FakeTrends trends;
        OperationsCenterLiveTrendStationWidget tile(item(Type::temperature, QStringLiteral("VAL-01")), &live, &trends);
        showAt(tile, {width, 330});
        // Replaces the age the source would work out itself. Both instants derive from the fixed
        // time, so "4 min ago" does not depend on when the test runs, and the failure text comes
        // from here because live.failure is not set.
        OperationsCenterDataAge age;
        age.updatedAt = now.addSecs(-4 * 60);
        age.now = now;
        age.refreshInterval = std::chrono::seconds(30);
        age.failure = QStringLiteral("Your session has expired. Please sign in again.");
        live.age = age;
        emit live.changed();
        const QString notice = QStringLiteral("Showing last known station data. Your session has expired. Please sign "
                                              "in again. Last updated 4 min ago.");
        QCOMPARE(tile.noticeText(), notice);
        const QStringList lines = tile.noticeLines();
        // Joining the wrapped lines must give back the full sentence, so nothing was cut off or
        // shortened with an ellipsis.
        QCOMPARE(lines.join(QLatin1Char(' ')), notice);
        // Each wrapped line must push the content down by at least 12 px: a notice in three lines
        // needs 36 px or more below the top of the body.
        QVERIFY(tile.content()->geometry().top() >= tile.bodyRect().top() + int(lines.size()) * 12);
        QVERIFY(tile.content()->isVisible());
    }

    // The notice's small text reads on its band in both themes, as drawn.
    void notice_readsOnItsBand_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void notice_readsOnItsBand() {
        QFETCH(bool, dark);
        OperationsCenterWidgetFrame frame;
        // The theme is applied before the description and the first show, so the band is drawn
        // from the start in the theme being tested.
        AppTheme::apply(&frame, AppTheme::theme(dark));
        OperationsCenterWidgetFrameDescription description;
        description.title = QStringLiteral("Station Status");
        description.state = OperationsCenterWidgetState::ready;
        description.notice = QStringLiteral("Showing last known station data. A network communication error "
                                            "occurred. Last updated 6 min ago.");
        frame.setDescription(description);
        showAt(frame, {360, 260});
        // The band is found by its accessible name, which has to equal the whole notice. If no
        // child carries it the pointer stays null, and the check after the loop stops the test
        // before it is used.
        QWidget *banner = nullptr;
        for (QWidget *child : frame.findChildren<QWidget *>())
            if (child->accessibleName() == *description.notice) banner = child;
        QVERIFY(banner && banner->isVisible());
        // Inside the band, clear of its rounded corners.
        const QImage picture = banner->grab().toImage();
        const double contrast = test::measuredTextContrast(picture, picture.rect().adjusted(12, 10, -12, -2));
        // 4.5 to 1 is the WCAG AA minimum contrast for text of normal size. It is measured on the
        // painted pixels, so it covers the colours as they appear after blending and smoothing.
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    }

    // A crowded network: every station keeps its dot, cards sit beside their
    // dots without covering another card or dot, those with no room are left
    // out, and zooming in makes room for more.
    void mapTile_cardsNeverPileUp() {
        FakeLive live;
        // Lays out VAL-00 to VAL-11 in a tight grid of four latitudes by three longitudes. For
        // example, station 5 stands in the second row (5 % 4 = 1) and the second column (5 / 4 =
        // 1).
        for (int i = 0; i < 12; ++i)
            live.list << station(QStringLiteral("VAL-%1").arg(i, 2, 10, QLatin1Char('0')), 14.60 + 0.002 * (i % 4),
                                 121.00 + 0.003 * (i / 4));
        OperationsCenterLiveMonitoringMapWidget tile(item(Type::liveMonitoringMap, {}, {}, 8, 6), &live);
        showAt(tile, {720, 420});
        // Returns the number of cards, or a negative code: -1 when two cards overlap, -2 when a
        // card covers a dot. The callers' lower bounds therefore fail on an overlap as well as on
        // too few cards.
        const auto check = [&tile, &live]() -> qsizetype {
            const QList<QRectF> cards = tile.cardRects();
            const MapViewport viewport = tile.mapView()->viewport();
            for (qsizetype a = 0; a < cards.size(); ++a) {
                // Starting after a compares each pair once and keeps a card from being compared
                // with itself.
                for (qsizetype b = a + 1; b < cards.size(); ++b)
                    if (cards[a].intersects(cards[b])) return -1;
                for (const auto &one : live.list) {
                    const QPointF dot = viewport.toScreen({*one.latitude, *one.longitude});
                    // A dot counts as a 12 px square around the station's pixel. The loop covers
                    // all stations, so a card may not cover its own dot either.
                    if (cards[a].intersects(QRectF(dot - QPointF(6, 6), QSizeF(12, 12)))) return -2;
                }
            }
            return cards.size();
        };
        // Every card shows whole inside the tile.
        const auto inside = [&tile] {
            const QRectF view(tile.mapView()->rect());
            const QList<QRectF> cards = tile.cardRects();
            // An empty list passes this test, so it says something only together with a check that
            // at least one card exists.
            return std::all_of(cards.begin(), cards.end(), [&view](const QRectF &card) { return view.contains(card); });
        };
        const qsizetype far = check();
        // Some cards must show and some must be missing; with all 12 on view the crowding would
        // not be tested.
        QVERIFY(far >= 1 && far < 12);
        QVERIFY(inside());
        // The centre stays and only the zoom grows. Four levels double the distances four times,
        // so the stations stand 16 times as far apart as at zoom 12.
        tile.mapView()->setCamera({tile.mapView()->camera().center, 16, 0});
        const qsizetype near = check();
        QVERIFY2(near > far, qPrintable(QStringLiteral("%1 cards at zoom 12, %2 at 16").arg(far).arg(near)));
        QVERIFY(inside());

        // Panned until the westmost stations stand 30 px from the tile's left
        // edge: once the pan rests, their cards go where they show whole.
        MapCamera camera = tile.mapView()->camera();
        const QPointF centre = WebMercator::project(camera.center, camera.zoom);
        const QPointF west = WebMercator::project({14.60, 121.00}, camera.zoom);
        // On screen a point stands at its projected x minus the centre's x plus half the width.
        // Solving for a station at 30 gives this centre: with a map 720 px wide it lies 330 px
        // east of the station. The y value is kept, so the pan is purely sideways.
        camera.center = WebMercator::unproject(QPointF(west.x() + tile.mapView()->width() / 2.0 - 30, centre.y()), camera.zoom);
        tile.mapView()->setCamera(camera);
        // The cards are placed anew only after the pan has rested, so the condition is polled and
        // not checked once.
        QTRY_VERIFY(inside());
        // Ensures that cards are left after the pan, since without any the wait above would
        // succeed trivially, and that the new places do not overlap.
        QVERIFY(check() >= 1);
    }

    // Both tiles listen to one source, so each emit reaches both. Only the tile whose station
    // changed may paint, and an emit without a change may cause no painting at all.
    void pollerTick_repaintsOnlyTilesWhoseDataChanged() {
        FakeLive live;
        live.list = {station(QStringLiteral("VAL-01")), station(QStringLiteral("VAL-02"))};
        QWidget canvas;
        canvas.resize(940, 270);
        auto *first = new OperationsCenterLiveStationWidget(item(Type::temperature, QStringLiteral("VAL-01")), &live,
                                                            &canvas);
        auto *second = new OperationsCenterLiveStationWidget(item(Type::temperature, QStringLiteral("VAL-02")), &live,
                                                             &canvas);
        first->setGeometry(0, 0, 459, 258);
        second->setGeometry(470, 0, 459, 258);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        // Lets the first paints finish before the counters are attached, so that only repaints
        // caused by the steps below are counted.
        QCoreApplication::processEvents();
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *event) override {
                if (event->type() == QEvent::Paint) ++paints;
                // Returning false passes the event on, so the widget still paints and the counter
                // only watches.
                return false;
            }
        } firstPaints, secondPaints;
        for (auto [tile, counter] : {std::pair<QWidget *, QObject *>{first, &firstPaints}, {second, &secondPaints}}) {
            tile->installEventFilter(counter);
            // Child widgets get paint events of their own, so the filter has to sit on each of
            // them; on the tile alone it would miss a label that repaints by itself.
            for (QWidget *child : tile->findChildren<QWidget *>()) child->installEventFilter(counter);
        }
        live.list[1].temperature = 30.0;
        emit live.changed();
        QTRY_VERIFY(secondPaints.paints > 0);
        // Gives the first tile a further chance to paint before it is held to zero, in case its
        // repaint were merely queued behind the second one's.
        QCoreApplication::processEvents();
        QCOMPARE(firstPaints.paints, 0);
        // Nothing changed: nothing repaints.
        secondPaints.paints = 0;
        emit live.changed();
        // Two passes, so that a repaint which the first one only schedules would still be
        // delivered and counted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(secondPaints.paints, 0);
    }
};

// Supplies main(), which creates the application object and runs the slots in the order they are
// declared. The moc output is included after it because the Q_OBJECT classes are defined in this
// source file and not in a header.
QTEST_MAIN(TestOperationsCenterTiles)
#include "tst_operations_center_tiles.moc"
