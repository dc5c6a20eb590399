/*
 * Tests the citizen weather and account-sheet rules by feeding them rows of figures or text and
 * comparing the resulting wording, icons and order. The advisory rows are turned into JSON and
 * parsed by CitizenForecastModel, while the greeting rows fill the model's fields directly. The
 * controller tests send real HTTP requests to a ScriptedServer, so AppConfig has to point at it
 * before the controller is built and is reset at the end of each test. The values sit just at or
 * just under a limit in many rows, so changing a threshold or a text means changing its row too.
 */
#include "core/config/app_config.h"
#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/data/citizen_weather_api_service.h"
#include "features/citizen/models/citizen_sheet_field_rules.h"
#include "features/citizen/models/citizen_weather_texts.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace tovran;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// Marks a figure that the forecast does not have. NaN is unequal even to itself, so the helpers
// look for it with std::isnan and not with ==.
constexpr double none = std::numeric_limits<double>::quiet_NaN();

// Leaves the key out for NaN, so the parser meets a missing key rather than a null or a zero.
void putNumber(Json &object, const char *key, double value) {
    if (!std::isnan(value)) object[key] = value;
}

// "code label" of each advisory, in the order given.
QString describe(const QList<CitizenAdvisoryModel> &advisories) {
    // Joining the advisories into one string lets a single comparison cover their number, order,
    // codes and labels.
    QStringList parts;
    for (const auto &advisory : advisories) parts << advisory.code + QLatin1Char(' ') + advisory.metricLabel;
    return parts.join(QStringLiteral(" | "));
}

// Wraps the forecast in the "data" envelope of the API: 30 gives
// {"data":{"current":{"temperature_c":30}}}, with the other figures absent.
QByteArray forecastReply(double temperature) {
    return QByteArray("{\"data\":{\"current\":{\"temperature_c\":") + QByteArray::number(temperature) + "}}}";
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// the table for its namesake, which then runs once per row.
class TestCitizenRules : public QObject {
    Q_OBJECT

private slots:
    // The rows stream their values in column order, and Qt Test checks each value's type against
    // its column, which is why whole figures are written as 30.0 and not 30.
    void advisories_followTheirThresholdsAndOrder_data() {
        QTest::addColumn<double>("apparent");
        QTest::addColumn<double>("temperature");
        QTest::addColumn<double>("rain");
        QTest::addColumn<double>("precipitation");
        QTest::addColumn<double>("wind");
        QTest::addColumn<bool>("hasToday");
        QTest::addColumn<double>("chance");
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("todayWind");
        QTest::addColumn<QString>("expected");

        // Every figure is present but below its limit, and the result is still one advisory, not
        // an empty list.
        QTest::newRow("mild: the normal advisory alone")
            << 30.0 << 29.0 << 0.0 << 0.0 << 10.0 << true << 10.0 << 1.0 << 12.0 << "normal Normal monitoring";
        // The limit itself counts: 33.0 triggers the caution, and 32.9 in the next row does not.
        QTest::newRow("feels like 33 is a caution")
            << 33.0 << none << none << none << none << false << none << none << none << "heat-warning 33.0°C feels like";
        QTest::newRow("feels like 32.9 is nothing")
            << 32.9 << none << none << none << none << false << none << none << none << "normal Normal monitoring";
        QTest::newRow("feels like 42 is danger, label to one decimal")
            << 42.0 << none << none << none << none << false << none << none << none << "heat-danger 42.0°C feels like";
        QTest::newRow("35.43 reads 35.4")
            << 35.43 << none << none << none << none << false << none << none << none << "heat-warning 35.4°C feels like";
        // 40.0 is well past the 33 limit, but the heat advisory reads the feels-like figure alone.
        // The greeting differs: there the temperature does stand in.
        QTest::newRow("the plain temperature never makes heat")
            << none << 40.0 << none << none << none << false << none << none << none << "normal Normal monitoring";
        // A chance of 30 cannot trigger a watch, since 44 does not either (see the row for 44 and
        // 7.9). The sum of 10.0 does it, yet the label prefers the chance when there is one.
        QTest::newRow("watch labelled by the chance though the sum triggered")
            << none << none << none << none << none << true << 30.0 << 10.0 << none << "rain-watch 30% rain chance";
        QTest::newRow("chance 70 warns")
            << none << none << none << none << none << true << 70.0 << none << none << "rain-warning 70% rain chance";
        QTest::newRow("chance 44 and sum 7.9 are nothing")
            << none << none << none << none << none << true << 44.0 << 7.9 << none << "normal Normal monitoring";
        // Without a chance the label falls back to the sum, and "forecast" sets it apart from the
        // "current" of rain falling now.
        QTest::newRow("sum 20 warns, labelled by the sum")
            << none << none << none << none << none << true << none << 20.0 << none << "rain-warning 20.0 mm forecast";
        QTest::newRow("precipitation stands in for missing rain")
            << none << none << none << 12.0 << none << false << none << none << none << "rain-warning 12.0 mm current";
        // Precipitation is a fallback for a missing figure, not a rival: 12.0 would warn, but the
        // rain of 1.0 is present and below the watch limit, so nothing is raised.
        QTest::newRow("rain wins over precipitation")
            << none << none << 1.0 << 12.0 << none << false << none << none << none << "normal Normal monitoring";
        QTest::newRow("current rain 2 is a watch")
            << none << none << 2.0 << none << none << false << none << none << none << "rain-watch 2.0 mm current";
        // Wind is judged by the larger of the current speed and today's maximum, here 26.0 over
        // 20.0, and the label shows that same figure.
        QTest::newRow("today's wind is larger")
            << none << none << none << none << 20.0 << true << none << none << 26.0 << "wind-watch 26.0 kph";
        QTest::newRow("current wind alone")
            << none << none << none << none << 30.0 << false << none << none << none << "wind-watch 30.0 kph";
        QTest::newRow("wind 39 warns, 24.9 does not watch")
            << none << none << none << none << 39.0 << true << none << none << 24.9 << "wind-warning 39.0 kph";
        // One advisory of each severity: 43.0 is danger, 11.0 mm a warning and 25.0 kph a watch,
        // listed from the most severe down.
        QTest::newRow("danger, warning, watch")
            << 43.0 << none << 11.0 << none << 25.0 << false << none << none << none
            << "heat-danger 43.0°C feels like | rain-warning 11.0 mm current | wind-watch 25.0 kph";
        // These are three warnings, so severity cannot order them and the fixed order of heat,
        // rain, wind remains.
        QTest::newRow("equal severities keep heat, rain, wind")
            << 34.0 << none << 10.0 << none << 40.0 << false << none << none << none
            << "heat-warning 34.0°C feels like | rain-warning 10.0 mm current | wind-warning 40.0 kph";
        // Severity comes before kind: the wind warning moves ahead of the rain watch, although
        // rain precedes wind among equals.
        QTest::newRow("watches sink below a warning")
            << none << none << 3.0 << none << 45.0 << false << none << none << none
            << "wind-warning 45.0 kph | rain-watch 3.0 mm current";
    }
    void advisories_followTheirThresholdsAndOrder() {
        // QFETCH looks a column up by the variable's name, so these names and types must match the
        // addColumn calls exactly.
        QFETCH(double, apparent);
        QFETCH(double, temperature);
        QFETCH(double, rain);
        QFETCH(double, precipitation);
        QFETCH(double, wind);
        QFETCH(bool, hasToday);
        QFETCH(double, chance);
        QFETCH(double, sum);
        QFETCH(double, todayWind);
        QFETCH(QString, expected);

        Json current = Json::object();
        putNumber(current, "apparent_temperature_c", apparent);
        putNumber(current, "temperature_c", temperature);
        putNumber(current, "rain_mm", rain);
        putNumber(current, "precipitation_mm", precipitation);
        putNumber(current, "wind_speed_kph", wind);
        Json daily = Json::array();
        // Without a day, daily stays an empty array, so advisories can come from the current
        // figures alone.
        if (hasToday) {
            Json today = Json::object();
            putNumber(today, "precipitation_probability_max", chance);
            putNumber(today, "precipitation_sum_mm", sum);
            putNumber(today, "wind_speed_10m_max", todayWind);
            // The entries have no date, so position decides which one is today. The second day's
            // 100% and 90 kph would each raise a warning and change the expected text if it were
            // read.
            daily.push_back(today);
            // Only the first day counts as today.
            daily.push_back(Json{{"precipitation_probability_max", 100}, {"wind_speed_10m_max", 90}});
        }
        // Parsing from JSON, rather than filling the model, puts the key names under test together
        // with the thresholds.
        const auto forecast = CitizenForecastModel::fromJson(Json{{"current", current}, {"daily", daily}});
        QCOMPARE(describe(citizenAdvisoriesFor(forecast)), expected);
    }

    void advisory_carriesItsTexts() {
        // 50 is above the wind warning limit of 39. The size check also shows that the normal
        // advisory is not added beside a real one.
        const auto forecast = CitizenForecastModel::fromJson(Json{{"current", {{"wind_speed_kph", 50}}}});
        const auto advisories = citizenAdvisoriesFor(forecast);
        QCOMPARE(advisories.size(), 1);
        QCOMPARE(advisories[0].title, QStringLiteral("Strong wind advisory"));
        QCOMPARE(advisories[0].severity, CitizenAdvisorySeverity::warning);
        QCOMPARE(advisories[0].action, QStringLiteral("Secure loose objects and take extra care while traveling."));
    }

    void forecast_readsFiguresTolerantly() {
        // Mixes usable and unusable values. Text holding a number is trimmed and read, a number
        // becomes text where text is wanted, and a null province falls back to a default. A word
        // or a boolean in place of a number leaves the figure absent instead of failing the whole
        // forecast.
        const Json data{{"location", {{"name", "ignored"}, {"province", nullptr}, {"country", 7}}},
                        {"current",
                         {{"temperature_c", " 31.5 "},
                          {"humidity_percent", "humid"},
                          {"weather_code", 95.0},
                          {"wind_speed_kph", true}}},
                        {"daily", Json::array({"not a day", Json{{"weather_code", "3"}}, Json{{"date", 20250612}}})}};
        const auto forecast = CitizenForecastModel::fromJson(data);
        QCOMPARE(forecast.location.province, QStringLiteral("Ardelune"));
        QCOMPARE(forecast.location.country, QStringLiteral("7"));
        QCOMPARE(forecast.current.temperature, std::optional<double>(31.5));
        QVERIFY(!forecast.current.humidity);
        // A code with a fraction is no code at all.
        QVERIFY(!forecast.current.weatherCode);
        QVERIFY(!forecast.current.windSpeed);
        // "not a day" is dropped, so two of the three entries remain and daily[0] is the one that
        // came second in the JSON.
        QCOMPARE(forecast.daily.size(), 2);
        QCOMPARE(forecast.daily[0].weatherCode, std::optional<int>(3));
        QCOMPARE(forecast.daily[0].date, QString());
        QCOMPARE(forecast.daily[1].date, QStringLiteral("20250612"));

        // A daily value that is not an array just gives no days, whereas a location or current of
        // the wrong kind throws, as checked below. An empty object is accepted and leads to one
        // advisory.
        QVERIFY(CitizenForecastModel::fromJson(Json{{"daily", "soon"}}).daily.isEmpty());
        QVERIFY(citizenAdvisoriesFor(CitizenForecastModel::fromJson(Json::object())).size() == 1);
        QVERIFY_THROWS_EXCEPTION(CitizenForecastFormatError,
                                 CitizenForecastModel::fromJson(Json{{"location", Json::array()}}));
        QVERIFY_THROWS_EXCEPTION(CitizenForecastFormatError, CitizenForecastModel::fromJson(Json{{"current", "now"}}));
    }

    // The three rows fail at different depths: the HTTP status, the envelope's "data", and a field
    // inside the forecast. Each has its own error text.
    void controller_keepsItsForecastThroughFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The body carries no message, so the expected text cannot have come from the server's
        // reply.
        QTest::newRow("server error") << 500 << QByteArray("{}") << "The server encountered an internal error.";
        QTest::newRow("no data object") << 200 << QByteArray("{\"data\":[]}")
                                        << "The weather forecast response is invalid.";
        // Here "data" is an object as required, so the reply gets past the envelope and fails on
        // the location, which the text names.
        QTest::newRow("location of the wrong kind") << 200 << QByteArray("{\"data\":{\"location\":[]}}")
                                                    << "The weather forecast's \"location\" is not an object.";
    }
    void controller_keepsItsForecastThroughFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        ScriptedServer server;
        QVERIFY(server.listen());
        // Done after listen() and before the controller exists, so that its requests go to the
        // scripted server.
        AppConfig::overrideCurrent(server.baseUrl());
        server.route("GET", "/api/public/weather/valmorant/forecast", ScriptedResponse::json(200, forecastReply(30)));
        CitizenHomeController controller;
        // With no forecast loaded the list is empty, unlike an empty forecast, which yields the
        // normal advisory.
        QVERIFY(controller.advisories().isEmpty());
        runTask(controller.loadForecast());
        QVERIFY(controller.forecast());
        QVERIFY(!controller.errorText());
        // Public: the request carries no token.
        QVERIFY(!server.requests().last().headers.contains("authorization"));

        // Routing the same path again replaces the good answer, so the refresh fails while a
        // forecast of 30 degrees is already held.
        server.route("GET", "/api/public/weather/valmorant/forecast", ScriptedResponse::json(status, body));
        // Created after the first load, so it counts the refresh's signals alone.
        QSignalSpy changes(&controller, &CitizenHomeController::changed);
        auto refreshing = controller.refreshForecast();
        // The flag is checked before the task is waited on: calling refreshForecast must start the
        // work at once. A refresh sets isRefreshing and leaves isLoading false, so the two states
        // can be shown differently.
        QVERIFY(controller.isRefreshing());
        QVERIFY(!controller.isLoading());
        runTask(std::move(refreshing));
        // One signal when the refresh starts and one when it ends, failure included.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(controller.errorText(), std::optional<QString>(error));
        // The failure sets the error text beside the old forecast instead of clearing it.
        QCOMPARE(controller.forecast()->current.temperature, std::optional<double>(30));
        QVERIFY(!controller.isRefreshing());
        // The server is destroyed when this function returns, so the override must not carry its
        // address into the next test.
        AppConfig::resetCurrent();
    }

    void controller_runsOneLoadAtATime_andIsSilentOnceDisposed() {
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        ScriptedResponse slow = ScriptedResponse::json(200, forecastReply(28));
        // Holds the reply back so that the first load is still under way when the next two calls
        // arrive.
        slow.delayMs = 150;
        server.route("GET", "/api/public/weather/valmorant/forecast", slow);
        auto controller = std::make_unique<CitizenHomeController>();
        auto first = controller->loadForecast();
        auto again = controller->loadForecast();
        auto refresh = controller->refreshForecast();
        // Calls made during a running load return a finished task; they neither wait for the load
        // nor queue another.
        QVERIFY(again.isReady());
        QVERIFY(refresh.isReady());
        runTask(std::move(first));
        QVERIFY(server.settle());
        // A single request proves that the two extra calls sent nothing, rather than just
        // returning early.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(controller->forecast()->current.temperature, std::optional<double>(28));

        // Disposed while its request runs: the answer reaches no one.
        QSignalSpy changes(controller.get(), &CitizenHomeController::changed);
        auto late = controller->refreshForecast();
        // The signal for the start is sent during the call itself, so it is counted before the
        // controller goes.
        QCOMPARE(changes.size(), 1);
        // Destroying the controller finishes the waiting task at once. The spy outlives its sender
        // and keeps its count, so a count still at 1 means that no closing signal was sent.
        controller.reset();
        QVERIFY(late.isReady());
        QCOMPARE(changes.size(), 1);
        AppConfig::resetCurrent();
    }

    // The figures start with rain here, not with feels-like as in the advisory table. A code of -1
    // means no code, and an empty metric means that no metric text is expected.
    void greeting_followsTheCityHourAndTheWeather_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("code");
        QTest::addColumn<double>("rain");
        QTest::addColumn<double>("precipitation");
        QTest::addColumn<double>("apparent");
        QTest::addColumn<double>("temperature");
        QTest::addColumn<double>("wind");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("metric");

        // The wording and the icon change at different hours: 17 is already evening but keeps the
        // sun, and the moon comes at 18.
        QTest::newRow("17:00 clear is evening with the sun")
            << 17 << 0 << none << none << none << none << none << "Good evening, Valmorant!" << "wb_sunny" << "";
        QTest::newRow("18:00 clear shows the moon")
            << 18 << 0 << none << none << none << none << none << "Good evening, Valmorant!" << "dark_mode" << "";
        // Hours after midnight still belong to the night: 4 reads "tonight", and morning begins at
        // 5.
        QTest::newRow("4 o'clock is tonight")
            << 4 << 3 << none << none << none << none << none << "Cloudy tonight" << "cloud" << "";
        QTest::newRow("5 o'clock is morning")
            << 5 << 3 << none << none << none << none << none << "Cloudy morning" << "cloud" << "";
        QTest::newRow("21 o'clock greets for the night")
            << 21 << 1 << none << none << none << none << none << "Stay safe tonight, Valmorant!" << "dark_mode" << "";
        // 20.0 mm is past the 15 mm limit for intense rain, yet the storm code decides the
        // headline and icon. The rain still supplies the metric.
        QTest::newRow("a storm outranks intense rain")
            << 14 << 96 << 20.0 << none << none << none << none << "Stormy afternoon — stay alert" << "thunderstorm"
            << "20.0 mm rain now";
        // With no rain figure the metric falls back to the wind, even though 31.0 is below the 40
        // that makes a windy headline.
        QTest::newRow("a dry storm names its wind")
            << 14 << 95 << none << none << none << none << 31.0 << "Stormy afternoon — stay alert" << "thunderstorm"
            << "31.0 km/h wind";
        // The code alone is enough for the rainy headline; lacking a figure, the metric becomes a
        // fixed sentence.
        QTest::newRow("rain code without figures")
            << 9 << 61 << none << none << none << none << none << "Rainy morning" << "grain" << "Rain conditions detected";
        QTest::newRow("rain code with light rain")
            << 9 << 61 << 2.4 << none << none << none << none << "Rainy morning" << "grain" << "2.4 mm rain now";
        // The greeting takes the larger of the two rain figures, 9.0 over 3.0, where the
        // advisories would keep to the rain figure. The amount wins over the cloudy code 3.
        QTest::newRow("the larger rain figure counts")
            << 9 << 3 << 3.0 << 9.0 << none << none << none << "Heavy rain watch" << "water_drop" << "9.0 mm rain now";
        QTest::newRow("15 mm is intense")
            << 9 << 3 << 15.0 << none << none << none << none << "Intense rain warning" << "flood" << "15.0 mm rain now";
        // The temperature is used when feels-like is missing, and the metric still says "Feels
        // like".
        QTest::newRow("the temperature stands in for feels-like")
            << 13 << 0 << none << none << none << 34.0 << none << "Warm afternoon" << "wb_sunny" << "Feels like 34.0°C";
        QTest::newRow("feels like 42 is danger")
            << 13 << 0 << none << none << 42.0 << 30.0 << none << "Danger heat index" << "thermostat"
            << "Feels like 42.0°C";
        // With no code and no figure at its limit, the plain greeting for the time of day remains.
        // The windy limit here is 40, while the wind advisory already warns at 39.
        QTest::newRow("39.9 km/h is not windy")
            << 13 << -1 << none << none << none << none << 39.9 << "Good afternoon!" << "cloud_done" << "";
        QTest::newRow("40 km/h is windy")
            << 13 << -1 << none << none << none << none << 40.0 << "Windy afternoon" << "air" << "40.0 km/h wind";
    }
    void greeting_followsTheCityHourAndTheWeather() {
        QFETCH(int, hour);
        QFETCH(int, code);
        QFETCH(double, rain);
        QFETCH(double, precipitation);
        QFETCH(double, apparent);
        QFETCH(double, temperature);
        QFETCH(double, wind);
        QFETCH(QString, headline);
        QFETCH(QString, icon);
        QFETCH(QString, metric);
        // The model holds optionals, so the table's NaN has to become nullopt; a NaN stored as a
        // value would count as present.
        auto value = [](double number) { return std::isnan(number) ? std::nullopt : std::optional<double>(number); };
        CitizenForecastModel forecast;
        forecast.current.weatherCode = code < 0 ? std::nullopt : std::optional<int>(code);
        forecast.current.rain = value(rain);
        forecast.current.precipitation = value(precipitation);
        forecast.current.apparentTemperature = value(apparent);
        forecast.current.temperature = value(temperature);
        forecast.current.windSpeed = value(wind);
        // The hour is passed in, so the result does not depend on the clock of the machine running
        // the test.
        const CitizenWeatherGreeting greeting = citizenWeatherGreeting(forecast, hour);
        QCOMPARE(greeting.headline, headline);
        QCOMPARE(greeting.icon, icon);
        // A missing metric becomes an empty string here, matching the empty metric column of the
        // rows.
        QCOMPARE(greeting.metricText.value_or(QString()), metric);
    }

    void greeting_withoutForecast_andOnTheCityClock() {
        // Having no forecast is a valid input: it gives the time-of-day greeting with a general
        // message and no metric.
        const auto greeting = citizenWeatherGreeting(std::nullopt, 12);
        QCOMPARE(greeting.headline, QStringLiteral("Good afternoon!"));
        QCOMPARE(greeting.message, QStringLiteral("Real-time public weather guidance for Valmorant citizens."));
        QVERIFY(!greeting.metricText);
        // The city's day, whatever the clock's own zone: 09:30 UTC is 17:30 in Valmorant.
        QCOMPARE(citizenCityHour(QDateTime(QDate(2025, 6, 12), QTime(9, 30), Qt::UTC)), 17);
        // Adding the same eight hours gives 04:59 on the next day, so the hour wraps past
        // midnight. One minute later it is 05:00, the point where the greeting turns from night to
        // morning.
        QCOMPARE(citizenCityHour(QDateTime(QDate(2025, 6, 12), QTime(20, 59), Qt::UTC)), 4);
        QCOMPARE(citizenCityHour(QDateTime(QDate(2025, 6, 12), QTime(21, 0), Qt::UTC)), 5);
    }

    void weatherCodes_andDailyTexts() {
        // A missing code and an unknown one read differently: "Updated" for none, "Weather" for
        // 70.
        QCOMPARE(citizenWeatherLabel(std::nullopt), QStringLiteral("Updated"));
        QCOMPARE(citizenWeatherLabel(1), QStringLiteral("Cloudy"));
        QCOMPARE(citizenWeatherLabel(80), QStringLiteral("Showers"));
        // The label and the icon group codes separately: 80 is labelled as showers but shares the
        // thunderstorm icon.
        QCOMPARE(citizenWeatherIcon(80), QStringLiteral("thunderstorm"));
        QCOMPARE(citizenWeatherLabel(70), QStringLiteral("Weather"));

        CitizenDailyForecast day;
        day.date = QStringLiteral("2025-06-12");
        day.maxTemperature = 31.6;
        // 4.25 is exact in binary, a true tie at one decimal, so the expected 4.3 shows that ties
        // round up and not to the even digit.
        day.precipitationSum = 4.25;
        // "Today" comes from the flag and not from comparing the date with the clock, so the fixed
        // date keeps working.
        QCOMPARE(citizenDayLabel(day, true), QStringLiteral("Today"));
        QCOMPARE(citizenDayLabel(day, false), QStringLiteral("Thu"));
        QCOMPARE(citizenDayDate(day), QStringLiteral("Jun 12"));
        // Temperatures are rounded to whole degrees, 31.6 to 32, and the minimum, never set, shows
        // as dashes.
        QCOMPARE(citizenDayTemperatures(day), QStringLiteral("32° / --°"));
        QCOMPARE(citizenDayRain(day), QStringLiteral("4.3 mm"));
        // The sum of 4.25 is still set, so this shows that the chance takes its place once known.
        day.precipitationChance = 40;
        QCOMPARE(citizenDayRain(day), QStringLiteral("40%"));
        // An unreadable date does not fail: the weekday becomes "Day" and the date text is shown
        // as received.
        day.date = QStringLiteral("soon");
        QCOMPARE(citizenDayLabel(day, false), QStringLiteral("Day"));
        QCOMPARE(citizenDayDate(day), QStringLiteral("soon"));
        QCOMPARE(citizenDayRain(CitizenDailyForecast()), QStringLiteral("--"));
    }

    // The "other" column matters to the confirmation rows alone, where it holds the second entry.
    // A rule returns no message when the text is acceptable, so ok stays a default QString.
    void sheetFieldRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("expected");
        const QString ok;
        QTest::newRow("current password empty") << "current" << "" << "" << "Current password is required.";
        // Passwords are not trimmed, so two blanks count as an entry; a name made of blanks is
        // refused further down.
        QTest::newRow("current password of blanks counts") << "current" << "  " << "" << ok;
        QTest::newRow("ten characters with every kind") << "new" << "Abcdefgh12" << "" << ok;
        // This text also lacks a capital and a digit, so the row fixes the order of the checks:
        // length is reported first.
        QTest::newRow("nine characters fail on length first")
            << "new" << "abcdefghi" << "" << "Password must contain at least 10 characters.";
        QTest::newRow("no upper case") << "new" << "abcdefgh12" << "" << "Password must contain an uppercase letter.";
        QTest::newRow("no lower case") << "new" << "ABCDEFGH12" << "" << "Password must contain a lowercase letter.";
        QTest::newRow("no digit") << "new" << "Abcdefghij" << "" << "Password must contain a number.";
        // Ten characters, so the length passes; É and À do not satisfy the uppercase rule, which
        // leaves it as the one that fails.
        QTest::newRow("accented capitals are no capitals")
            << "new" << "ÉÀbcdefg12" << "" << "Password must contain an uppercase letter.";
        QTest::newRow("blanks count toward the length") << "new" << "Ab1       " << "" << ok;
        // The two entries are compared exactly, so one trailing blank is a mismatch.
        QTest::newRow("confirmation with a trailing blank")
            << "confirmation" << "Abcdefgh12" << "Abcdefgh12 " << "Password confirmation does not match.";
        QTest::newRow("confirmation equal") << "confirmation" << "Abcdefgh12" << "Abcdefgh12" << ok;
        QTest::newRow("name of blanks") << "name" << "   " << "" << "Full name is required.";
        // 255 characters is the longest name accepted; the next row goes one over.
        QTest::newRow("name of 255") << "name" << QString(255, QLatin1Char('n')) << "" << ok;
        QTest::newRow("name of 256") << "name" << QString(256, QLatin1Char('n')) << "" << "Full name is too long.";
        QTest::newRow("email empty") << "email" << " " << "" << "Email address is required.";
        // Blanks around an address are ignored when it is checked, but one inside it, as in the
        // next row, is an error.
        QTest::newRow("email with blanks around") << "email" << "  ana@valmorant.ph " << "" << ok;
        QTest::newRow("email with a blank inside") << "email" << "ana reyes@valmorant.ph" << ""
                                                   << "Enter a valid email address.";
        QTest::newRow("email with two at signs") << "email" << "ana@@valmorant.ph" << ""
                                                 << "Enter a valid email address.";
        // The full stop in "ana.reyes" does not count, because the rule wants one after the at
        // sign.
        QTest::newRow("email without a full stop after the at sign")
            << "email" << "ana.reyes@valmorant" << "" << "Enter a valid email address.";
        // The contact number is the one field here that may be left empty.
        QTest::newRow("contact empty") << "contact" << "" << "" << ok;
        QTest::newRow("contact with every allowed character") << "contact" << "+63 (917) 555-0101" << "" << ok;
        // Digits are allowed characters, so length alone can fail this row.
        QTest::newRow("contact of 31") << "contact" << QString(31, QLatin1Char('9')) << ""
                                       << "Contact number is too long.";
        // The last group starts with the letter O, not a zero.
        QTest::newRow("contact with a letter") << "contact" << "0917 555 O101" << ""
                                               << "Use only valid phone number characters.";
        QTest::newRow("contact with a full stop") << "contact" << "0917.555.0101" << ""
                                                  << "Use only valid phone number characters.";
    }
    void sheetFieldRules() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, other);
        QFETCH(QString, expected);
        // The field name must be one of the six below. Another name would call no rule and leave
        // the message empty, which reads as ok.
        std::optional<QString> message;
        if (field == QLatin1String("current")) message = CitizenSheetFieldRules::currentPasswordError(text);
        if (field == QLatin1String("new")) message = CitizenSheetFieldRules::newPasswordError(text);
        if (field == QLatin1String("confirmation")) message = CitizenSheetFieldRules::confirmationError(text, other);
        if (field == QLatin1String("name")) message = CitizenSheetFieldRules::nameError(text);
        if (field == QLatin1String("email")) message = CitizenSheetFieldRules::emailError(text);
        if (field == QLatin1String("contact")) message = CitizenSheetFieldRules::contactNumberError(text);
        QCOMPARE(message.value_or(QString()), expected);
    }
};

// Supplies main() and the application object whose event loop the server and the tasks run on. The
// .moc include below is needed because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestCitizenRules)
#include "tst_citizen_rules.moc"
