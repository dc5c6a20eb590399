#include "core/config/app_config.h"
#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/data/citizen_weather_api_service.h"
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

constexpr double none = std::numeric_limits<double>::quiet_NaN();

void putNumber(Json &object, const char *key, double value) {
    if (!std::isnan(value)) object[key] = value;
}

// "code label" of each advisory, in the order given.
QString describe(const QList<CitizenAdvisoryModel> &advisories) {
    QStringList parts;
    for (const auto &advisory : advisories) parts << advisory.code + QLatin1Char(' ') + advisory.metricLabel;
    return parts.join(QStringLiteral(" | "));
}

QByteArray forecastReply(double temperature) {
    return QByteArray("{\"data\":{\"current\":{\"temperature_c\":") + QByteArray::number(temperature) + "}}}";
}

} // namespace

class TestCitizenRules : public QObject {
    Q_OBJECT

private slots:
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

        QTest::newRow("mild: the normal advisory alone")
            << 30.0 << 29.0 << 0.0 << 0.0 << 10.0 << true << 10.0 << 1.0 << 12.0 << "normal Normal monitoring";
        QTest::newRow("feels like 33 is a caution")
            << 33.0 << none << none << none << none << false << none << none << none << "heat-warning 33.0°C feels like";
        QTest::newRow("feels like 32.9 is nothing")
            << 32.9 << none << none << none << none << false << none << none << none << "normal Normal monitoring";
        QTest::newRow("feels like 42 is danger, label to one decimal")
            << 42.0 << none << none << none << none << false << none << none << none << "heat-danger 42.0°C feels like";
        QTest::newRow("35.43 reads 35.4")
            << 35.43 << none << none << none << none << false << none << none << none << "heat-warning 35.4°C feels like";
        QTest::newRow("the plain temperature never makes heat")
            << none << 40.0 << none << none << none << false << none << none << none << "normal Normal monitoring";
        QTest::newRow("watch labelled by the chance though the sum triggered")
            << none << none << none << none << none << true << 30.0 << 10.0 << none << "rain-watch 30% rain chance";
        QTest::newRow("chance 70 warns")
            << none << none << none << none << none << true << 70.0 << none << none << "rain-warning 70% rain chance";
        QTest::newRow("chance 44 and sum 7.9 are nothing")
            << none << none << none << none << none << true << 44.0 << 7.9 << none << "normal Normal monitoring";
        QTest::newRow("sum 20 warns, labelled by the sum")
            << none << none << none << none << none << true << none << 20.0 << none << "rain-warning 20.0 mm forecast";
        QTest::newRow("precipitation stands in for missing rain")
            << none << none << none << 12.0 << none << false << none << none << none << "rain-warning 12.0 mm current";
        QTest::newRow("rain wins over precipitation")
            << none << none << 1.0 << 12.0 << none << false << none << none << none << "normal Normal monitoring";
        QTest::newRow("current rain 2 is a watch")
            << none << none << 2.0 << none << none << false << none << none << none << "rain-watch 2.0 mm current";
        QTest::newRow("today's wind is larger")
            << none << none << none << none << 20.0 << true << none << none << 26.0 << "wind-watch 26.0 kph";
        QTest::newRow("current wind alone")
            << none << none << none << none << 30.0 << false << none << none << none << "wind-watch 30.0 kph";
        QTest::newRow("wind 39 warns, 24.9 does not watch")
            << none << none << none << none << 39.0 << true << none << none << 24.9 << "wind-warning 39.0 kph";
        QTest::newRow("danger, warning, watch")
            << 43.0 << none << 11.0 << none << 25.0 << false << none << none << none
            << "heat-danger 43.0°C feels like | rain-warning 11.0 mm current | wind-watch 25.0 kph";
        QTest::newRow("equal severities keep heat, rain, wind")
            << 34.0 << none << 10.0 << none << 40.0 << false << none << none << none
            << "heat-warning 34.0°C feels like | rain-warning 10.0 mm current | wind-warning 40.0 kph";
        QTest::newRow("watches sink below a warning")
            << none << none << 3.0 << none << 45.0 << false << none << none << none
            << "wind-warning 45.0 kph | rain-watch 3.0 mm current";
    }
    void advisories_followTheirThresholdsAndOrder() {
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
        if (hasToday) {
            Json today = Json::object();
            putNumber(today, "precipitation_probability_max", chance);
            putNumber(today, "precipitation_sum_mm", sum);
            putNumber(today, "wind_speed_10m_max", todayWind);
            daily.push_back(today);
            // Only the first day counts as today.
            daily.push_back(Json{{"precipitation_probability_max", 100}, {"wind_speed_10m_max", 90}});
        }
        const auto forecast = CitizenForecastModel::fromJson(Json{{"current", current}, {"daily", daily}});
        QCOMPARE(describe(citizenAdvisoriesFor(forecast)), expected);
    }

    void advisory_carriesItsTexts() {
        const auto forecast = CitizenForecastModel::fromJson(Json{{"current", {{"wind_speed_kph", 50}}}});
        const auto advisories = citizenAdvisoriesFor(forecast);
        QCOMPARE(advisories.size(), 1);
        QCOMPARE(advisories[0].title, QStringLiteral("Strong wind advisory"));
        QCOMPARE(advisories[0].severity, CitizenAdvisorySeverity::warning);
        QCOMPARE(advisories[0].action, QStringLiteral("Secure loose objects and take extra care while traveling."));
    }

    void forecast_readsFiguresTolerantly() {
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
        QCOMPARE(forecast.daily.size(), 2);
        QCOMPARE(forecast.daily[0].weatherCode, std::optional<int>(3));
        QCOMPARE(forecast.daily[0].date, QString());
        QCOMPARE(forecast.daily[1].date, QStringLiteral("20250612"));

        QVERIFY(CitizenForecastModel::fromJson(Json{{"daily", "soon"}}).daily.isEmpty());
        QVERIFY(citizenAdvisoriesFor(CitizenForecastModel::fromJson(Json::object())).size() == 1);
        QVERIFY_THROWS_EXCEPTION(CitizenForecastFormatError,
                                 CitizenForecastModel::fromJson(Json{{"location", Json::array()}}));
        QVERIFY_THROWS_EXCEPTION(CitizenForecastFormatError, CitizenForecastModel::fromJson(Json{{"current", "now"}}));
    }

    void controller_keepsItsForecastThroughFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("server error") << 500 << QByteArray("{}") << "The server encountered an internal error.";
        QTest::newRow("no data object") << 200 << QByteArray("{\"data\":[]}")
                                        << "The weather forecast response is invalid.";
        QTest::newRow("location of the wrong kind") << 200 << QByteArray("{\"data\":{\"location\":[]}}")
                                                    << "The weather forecast's \"location\" is not an object.";
    }
    void controller_keepsItsForecastThroughFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        server.route("GET", "/api/public/weather/valmorant/forecast", ScriptedResponse::json(200, forecastReply(30)));
        CitizenHomeController controller;
        QVERIFY(controller.advisories().isEmpty());
        runTask(controller.loadForecast());
        QVERIFY(controller.forecast());
        QVERIFY(!controller.errorText());
        // Public: the request carries no token.
        QVERIFY(!server.requests().last().headers.contains("authorization"));

        server.route("GET", "/api/public/weather/valmorant/forecast", ScriptedResponse::json(status, body));
        QSignalSpy changes(&controller, &CitizenHomeController::changed);
        auto refreshing = controller.refreshForecast();
        QVERIFY(controller.isRefreshing());
        QVERIFY(!controller.isLoading());
        runTask(std::move(refreshing));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(controller.errorText(), std::optional<QString>(error));
        QCOMPARE(controller.forecast()->current.temperature, std::optional<double>(30));
        QVERIFY(!controller.isRefreshing());
        AppConfig::resetCurrent();
    }

    void controller_runsOneLoadAtATime_andIsSilentOnceDisposed() {
        ScriptedServer server;
        QVERIFY(server.listen());
        AppConfig::overrideCurrent(server.baseUrl());
        ScriptedResponse slow = ScriptedResponse::json(200, forecastReply(28));
        slow.delayMs = 150;
        server.route("GET", "/api/public/weather/valmorant/forecast", slow);
        auto controller = std::make_unique<CitizenHomeController>();
        auto first = controller->loadForecast();
        auto again = controller->loadForecast();
        auto refresh = controller->refreshForecast();
        QVERIFY(again.isReady());
        QVERIFY(refresh.isReady());
        runTask(std::move(first));
        QVERIFY(server.settle());
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(controller->forecast()->current.temperature, std::optional<double>(28));

        // Disposed while its request runs: the answer reaches no one.
        QSignalSpy changes(controller.get(), &CitizenHomeController::changed);
        auto late = controller->refreshForecast();
        QCOMPARE(changes.size(), 1);
        controller.reset();
        QVERIFY(late.isReady());
        QCOMPARE(changes.size(), 1);
        AppConfig::resetCurrent();
    }
};

QTEST_MAIN(TestCitizenRules)
#include "tst_citizen_rules.moc"
