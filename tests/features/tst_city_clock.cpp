#include "core/services/station_map_api_service.h"
#include "core/utils/app_time_formatter.h"
#include "features/alerts/models/alert_center_models.h"
#include "features/alerts/models/alert_time_formatter.h"
#include "features/alerts/models/incident_report_payload.h"
#include "features/analytics/widgets/heat_card_rules.h"
#include "features/analytics/widgets/wind_chart_model.h"
#include "features/citizen/models/citizen_weather_texts.h"
#include "features/integrations/models/api_management_page_rules.h"
#include "features/monitoring_map/controllers/monitoring_map_controller.h"
#include "features/monitoring_map/models/facebook_post_caption_builder.h"
#include "features/monitoring_map/models/monitoring_map_alert_policy.h"
#include "features/monitoring_map/pages/monitoring_map_page_rules.h"
#include "features/monitoring_map/widgets/facebook_post_dialog.h"
#include "features/operations_center/widgets/operations_center_alerts_tile_rules.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "features/users/widgets/user_approval_panel.h"
#include "shared/widgets/load_state.h"

#include <QTest>

#include <ctime>

using namespace tovran;

namespace {

void useTimeZone(const char *zone) {
    qputenv("TZ", zone);
    tzset();
}

// 22:40 UTC on 17 December: 6:40 AM on Friday 18 December in the city, and
// 5:40 PM on Thursday 17 December in New York, where this machine is set.
const QString utcText = QStringLiteral("2026-12-17T22:40:00Z");
qint64 seconds() { return QDateTime(QDate(2026, 12, 17), QTime(22, 40), Qt::UTC).toSecsSinceEpoch(); }
// As the machine's clock gives it: in its own zone.
QDateTime machineMoment() { return QDateTime::fromSecsSinceEpoch(seconds()); }

} // namespace

// Every time the apps show is on the city's clock, whatever the machine's
// zone: an office laptop set to another zone must not show one card "5:40 PM"
// beside another's "6:40 AM" for the same moment.
class TstCityClock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTimeZone("America/New_York"); }
    void cleanupTestCase() { useTimeZone("Asia/Manila"); }

    void theMachineIsElsewhere() {
        // Without this the rest proves nothing.
        QCOMPARE(machineMoment().time(), QTime(17, 40));
    }

    void shownTimes_areTheCitys_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        const QDateTime moment = machineMoment();

        // Seven hours on it is the next day in New York and still the same one in the city.
        QTest::newRow("last updated, the city's today") << lastUpdatedText(moment, moment.addSecs(7 * 3600))
                                                        << "6:40 AM";
        QTest::newRow("last updated, the city's yesterday")
            << lastUpdatedText(moment, moment.addSecs(24 * 3600)) << "Dec 18, 6:40 AM";
        LoadFacts facts;
        facts.hasData = true;
        facts.failure = QStringLiteral("A network communication error occurred.");
        QTest::newRow("not current")
            << presentLoad(facts, moment).message
            << "Not current (last updated 6:40 AM): A network communication error occurred.";
        QTest::newRow("backend time") << AppTimeFormatter::formatDateTime(utcText) << "Dec 18, 2026 • 6:40 AM";
        QTest::newRow("backend time only") << AppTimeFormatter::formatTimeOnly(utcText) << "6:40 AM";
        QTest::newRow("alert created") << AlertTimeFormatter::dateTime(moment) << "Dec 18, 2026 • 6:40 AM";
        QTest::newRow("incident observed")
            << IncidentReportFormRules::formatObservedAt(moment) << "Fri, Dec 18 • 6:40 AM";
        QTest::newRow("map update failed") << liveUpdateFailedText(moment) << "Update failed · last updated 6:40 AM";
        QTest::newRow("map alert time")
            << MonitoringMapAlertPolicy::timeLabel(true, moment, moment) << "Live • 6:40 AM";
        QTest::newRow("post caption")
            << FacebookPostCaptionBuilder::formatDateTime(moment) << "December 18, 2026 at 6:40 AM";
        QTest::newRow("post label") << facebookPostDateTimeLabel(moment) << "12/18/2026 • 6:40 AM";
        OperationalAlertModel alert;
        alert.createdAt = moment;
        QTest::newRow("operations alert") << operationsCenterAlertDetailLine(alert) << "Dec 18, 06:40";
        QTest::newRow("integration test")
            << ApiManagementPageRules::dateTimeText(moment) << "Dec 18, 2026 · 6:40 AM";
        QTest::newRow("report lifecycle") << formatLifecycleTimestamp(moment) << "2026-12-18 06:40 local time";
        QTest::newRow("heat timestamp") << HeatCardRules::formatTimestamp(utcText) << "Dec 18, 2026 • 6:40 AM";
        QTest::newRow("wind axis") << WindText::compactTime(moment) << "12/18 06:40";
        WindHistoryPointModel point;
        point.bucketTime = moment;
        QTest::newRow("wind hover") << WindText::hoverTime(point) << "Fri, Dec 18 • 6:40 AM";
        QTest::newRow("approval requested")
            << UserApprovalCard::formatDateTime(utcText) << "Dec 18, 2026 • 6:40 AM";
    }
    void shownTimes_areTheCitys() {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }

    // A time the backend writes without a zone is the city's wall clock.
    void bareBackendTimes_areTheCitysWallClock() {
        const auto parsed = AppTimeFormatter::parseApiDateTime(QStringLiteral("2026-12-18T06:40:00"));
        QVERIFY(parsed);
        QCOMPARE(parsed->toSecsSinceEpoch(), seconds());
        QCOMPARE(AppTimeFormatter::formatTimeOnly(QStringLiteral("2026-12-18 06:40")), QStringLiteral("6:40 AM"));
    }

    // The greeting's hour and the map's timeline come from the city's clock.
    void clocks_readTheCitysHour() {
        QCOMPARE(citizenCityHour(machineMoment()), 6);
        MonitoringMapController controller(new StationMapApiService, [] { return machineMoment(); });
        QCOMPARE(controller.timelineTime().date(), QDate(2026, 12, 18));
        QCOMPARE(controller.timelineTime().time(), QTime(6, 40));
        QCOMPARE(AppTimeFormatter::inCity(machineMoment()).offsetFromUtc(), 8 * 3600);
        QCOMPARE(AppTimeFormatter::cityNow().offsetFromUtc(), 8 * 3600);
    }
};

QTEST_MAIN(TstCityClock)
#include "tst_city_clock.moc"
