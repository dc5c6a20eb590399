/*
 * Loads five pages with data, marks the session as refused though no request of theirs failed, and
 * checks that the strip over the held data appears at once and that the ages go on counting.
 * open() signs in, builds the page a row names and returns closures, so one test body can read
 * pages with quite different widgets. Ages are measured against now_, which the pages read through
 * a clock handed to them, and a short tick makes them look at it again soon. Clock and tick are
 * set before the page is hosted, and the shared refusal is cleared after each row.
 */
#include "core/auth/session_refusal.h"
#include "core/network/api_client.h"
#include "features/account/account_page_fixture.h"
#include "features/alerts/controllers/alert_center_controller.h"
#include "features/alerts/pages/alerts_page.h"
#include "features/alerts/widgets/alert_console_widgets.h"
#include "features/alerts/widgets/alert_items_section.h"
#include "features/bdrrm/controllers/bdrrm_monitoring_controller.h"
#include "features/bdrrm/pages/bdrrm_alerts_page.h"
#include "features/bdrrm/pages/bdrrm_monitoring_page.h"
#include "features/monitoring_map/controllers/monitoring_map_controller.h"
#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "features/monitoring_map/widgets/map_alerts_panel.h"
#include "features/operations_center/controllers/operations_center_alert_data_controller.h"
#include "features/operations_center/controllers/operations_center_layout_controller.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "features/operations_center/widgets/operations_center_widget_frame.h"
#include "shared/widgets/held_data_watch.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/state_view.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <functional>

using namespace tovran;
using tovran::test::AccountPageWindow;

namespace {

// What the table reads of one page: whether its data is in, the strip over
// the data it holds, the ages it shows, and whatever else must name the
// refusal.
struct HeldPage {
    // Left unset when the sign-in or the hosting failed, which the test checks before calling
    // anything else. For the operations center it also adds the widget to be watched.
    std::function<bool()> loaded;
    std::function<NotCurrentStrip *()> strip;
    // Compared only for being filled and for changing, so its format is free. On the map and the
    // responder's monitoring page the first call also opens the panel or sheet that shows the
    // ages.
    std::function<QString()> ages;
    // Set for the operations center alone; the test skips it where it is unset.
    std::function<QString()> alsoSaid;
};

// Searches the whole tree below root, hidden labels included.
QStringList labelTexts(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) texts << label->text();
    return texts;
}

} // namespace

// Every page whose refresh pauses while the backend refuses the session
// (its SessionRefreshTimer holds) says the refusal as soon as it happens,
// with "Sign in again", though no failure of its own arrives to say it; and
// the ages it shows keep counting while nothing new arrives.
class TstHeldDataPages : public QObject {
    Q_OBJECT

    // The pages' clock: a test moves it on by hand.
    QDateTime now_ = QDateTime::currentDateTime();

    // The closures hold raw pointers to the page, so they may be called only while the page lives.
    // A failed step, or a name that matches no branch, returns the probe with loaded unset.
    HeldPage open(const QString &which, AccountPageWindow &w) {
        // Captures this and reads now_ at each call, so moving now_ moves the time of a page that
        // is already open.
        const auto clock = [this] { return now_; };
        HeldPage probe;
        if (which == QLatin1String("console alerts")) {
            if (!w.signInAdmin()) return probe;
            auto *page = new AlertsPage(w.auth.get());
            page->heldDataWatch()->setClock(clock);
            page->heldDataWatch()->setAgeTickInterval(20);
            if (!w.host(page)) return probe;
            // Data may be in while a load still runs, so both are asked; the refusal must not fall
            // into the middle of a load.
            probe.loaded = [page] { return page->controller()->hasData() && !page->controller()->isLoading(); };
            probe.strip = [page] { return page->notCurrentStrip(); };
            probe.ages = [page] { return page->summaryStrip()->updatedText(); };
        } else if (which == QLatin1String("monitoring map")) {
            if (!w.signInAdmin()) return probe;
            MonitoringMapPage::Options options;
            // This page takes its clock when it is built, so the option has to be filled in before
            // the constructor runs.
            options.clock = clock;
            auto *page = new MonitoringMapPage(options);
            page->heldDataWatch()->setAgeTickInterval(20);
            if (!w.host(page)) return probe;
            probe.loaded = [page] {
                return !page->controller()->isInitialLoading() && !page->controller()->stations().isEmpty();
            };
            probe.strip = [page] { return page->notCurrentStrip(); };
            probe.ages = [page] {
                // Guarded because the call toggles: without the test, every second reading would
                // close the panel again.
                if (!page->controller()->isAlertsPanelOpen()) page->controller()->toggleAlertsPanel();
                return labelTexts(page->alertsPanel()).join(QLatin1Char('|'));
            };
        } else if (which == QLatin1String("operations center workspace")) {
            if (!w.signInAdmin()) return probe;
            auto *page = new OperationsCenterPage;
            // The same instant as now_, given in UTC.
            page->alertDataController()->setClock([this] { return now_.toUTC(); });
            page->alertDataController()->setAgeTickInterval(std::chrono::milliseconds(20));
            if (!w.host(page)) return probe;
            // Polled until true, and each poll moves on as far as it can: it waits for the layout,
            // adds an active alerts widget if the draft is empty, then waits for the alert data.
            // Once added, the widget keeps the draft from being empty, so later polls add no
            // second one.
            probe.loaded = [page] {
                if (page->controller()->isLoading()) return false;
                if (page->controller()->draftItems().isEmpty())
                    page->addMonitoringObject(OperationsCenterWidgetType::activeAlerts);
                return page->alertDataController()->hasLoaded();
            };
            probe.strip = [page] { return page->notCurrentStrip(); };
            // Looked up at each call, since the frame may not exist until loaded() has added the
            // widget. With no frame the text is empty, and the test fails on that and not on a
            // null pointer.
            const auto tile = [page] { return page->findChild<OperationsCenterWidgetFrame *>(); };
            // The tile says why its data is not current and since when.
            probe.ages = [tile] { return tile() ? tile()->noticeText() : QString(); };
            probe.alsoSaid = probe.ages;
        } else if (which == QLatin1String("responder monitoring")) {
            if (!w.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025"))) return probe;
            auto *page = new BdrrmMonitoringPage(true);
            // Here the clock belongs to the controller, while the tick is still set on the page's
            // watch.
            page->controller()->setClock(clock);
            page->heldDataWatch()->setAgeTickInterval(20);
            if (!w.host(page)) return probe;
            probe.loaded = [page] {
                return !page->controller()->isFetching() && !page->controller()->stations().isEmpty();
            };
            probe.strip = [page] { return page->notCurrentStrip(); };
            // The open sheet gives the reading's age.
            probe.ages = [page] {
                // The first call opens the sheet of the first station that has an age to show; one
                // without it would give nothing to count. Later calls read the sheet already open.
                if (!page->stationSheet()) {
                    for (const auto &station : page->controller()->stations()) {
                        if (!station.minutesSinceLastReading) continue;
                        page->showStationDetails(station);
                        break;
                    }
                }
                auto *latest = page->stationSheet()
                                   ? page->stationSheet()->findChild<QLabel *>(QStringLiteral("sheetLatestReading"))
                                   : nullptr;
                return latest ? latest->text() : QString();
            };
        } else if (which == QLatin1String("responder alerts")) {
            if (!w.signIn(QStringLiteral("bdrrm@tovran.demo"), QStringLiteral("BdrrmDemo2025"))) return probe;
            auto *page = new BdrrmAlertsPage(true);
            page->heldDataWatch()->setClock(clock);
            page->heldDataWatch()->setAgeTickInterval(20);
            if (!w.host(page)) return probe;
            probe.loaded = [page] { return page->controller()->hasData() && !page->controller()->isLoading(); };
            probe.strip = [page] { return page->notCurrentStrip(); };
            probe.ages = [page] {
                // Reads the first row's age from the list's model, so nothing depends on how it is
                // painted. A list without rows gives an empty text, which the test rejects.
                const QAbstractItemModel *rows = page->section()->model();
                return rows->rowCount() ? rows->index(0, 0).data(AlertItemListModel::ageTextRole).toString()
                                        : QString();
            };
        }
        return probe;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        // Without animation time, the strip can be checked straight after the refusal.
        Motion::setDurationScale(0);
    }
    // Runs after a failed row too, so its refusal does not reach the next page.
    void cleanup() { SessionRefusal::clear(); }

    void refusedSession_isSaidAtOnce_andAgesKeepCounting_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("console alerts") << QStringLiteral("console alerts");
        QTest::newRow("monitoring map") << QStringLiteral("monitoring map");
        QTest::newRow("operations center workspace") << QStringLiteral("operations center workspace");
        QTest::newRow("responder monitoring") << QStringLiteral("responder monitoring");
        QTest::newRow("responder alerts") << QStringLiteral("responder alerts");
    }
    void refusedSession_isSaidAtOnce_andAgesKeepCounting() {
        QFETCH(QString, page);
        // The rows share one test object, and the row before left this clock two hours ahead.
        now_ = QDateTime::currentDateTime();
        // Declared before the probe, so the window outlives the closures that point into it.
        AccountPageWindow w(QSize(1366, 768));
        const HeldPage probe = open(page, w);
        // An unset function tests false, so a failed sign-in ends the row here and not in a call
        // to an empty function.
        QVERIFY(probe.loaded);
        QTRY_VERIFY_WITH_TIMEOUT(probe.loaded(), 10000);
        QVERIFY(probe.strip()->isHidden());

        // Another request of the session's was refused: this page's own
        // refresh now waits, and nothing of its own will fail.
        SessionRefusal::noteRefused();
        const QString refusal = ApiClient::statusMessage(401);
        NotCurrentStrip *strip = probe.strip();
        // Not polled: the strip must appear within noteRefused() itself, before the event loop
        // runs again.
        QVERIFY(strip->isVisible());
        // Compares the end only, as the strip may say something of its own before the refusal.
        QVERIFY2(strip->message().endsWith(refusal), qPrintable(strip->message()));
        QVERIFY(strip->offersSignInAgain());
        QCOMPARE(strip->actionButton()->text(), QStringLiteral("Sign in again"));
        // Polled, unlike the strip, so this text may follow a little later.
        if (probe.alsoSaid) QTRY_VERIFY2(probe.alsoSaid().contains(refusal), qPrintable(probe.alsoSaid()));

        // Left alone, the page goes on counting the ages of what it holds.
        const QString agesBefore = probe.ages();
        QVERIFY(!agesBefore.isEmpty());
        // A step of 7200 seconds, enough to change an age told in minutes or in hours.
        now_ = now_.addSecs(2 * 3600);
        // Nothing tells the page that the clock moved; its own tick has to find out, so the ages
        // are read again until they differ.
        QTRY_VERIFY2(probe.ages() != agesBefore, qPrintable(agesBefore));

        // Accepted again, the data the page holds is as current as its last load said.
        SessionRefusal::clear();
        QVERIFY(strip->isHidden());
    }
};

QTEST_MAIN(TstHeldDataPages)
#include "tst_held_data_pages.moc"
