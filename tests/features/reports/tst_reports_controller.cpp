#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/reports/controllers/reports_controller.h"
#include "reports_fixture.h"
#include "support/test_helpers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::countRequests;
using tovran::test::RecordedRequest;
using tovran::test::ReportsWorld;
using tovran::test::runTask;
using tovran::test::ScriptedServer;

namespace {
QStringList titles(const QList<ReportTemplateModel> &templates) {
    QStringList list;
    for (const auto &t : templates) list << t.title;
    return list;
}
QStringList numbers(const QList<GeneratedReportModel> &reports) {
    QStringList list;
    for (const auto &r : reports) list << r.reportNumber;
    return list;
}
ReportTemplateModel findTemplate(const QList<ReportTemplateModel> &list, const QString &id) {
    for (const auto &t : list)
        if (t.id == id) return t;
    return {};
}
} // namespace

// The Reports page's controller against a scripted report area: loads, one
// change at a time, the refresh after each change, and saved downloads.
class TstReportsController : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    std::unique_ptr<ScriptedServer> server_;
    ReportsWorld world_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("token")));
    }
    void init() {
        world_ = ReportsWorld();
        server_ = std::make_unique<ScriptedServer>();
        world_.serve(*server_);
        QVERIFY(server_->listen());
        AppConfig::overrideCurrent(server_->baseUrl());
    }
    void cleanup() {
        server_.reset();
        AppConfig::resetCurrent();
    }

    void loadReports_asksFourTogether_andKeepsOnlyArchivedReportsAsArchived() {
        world_.delayMs = 150;
        ReportsController controller;
        auto load = controller.loadReports();
        // All four are out before the first answer comes back.
        QTRY_COMPARE(int(server_->requests().size()), 4);
        QVERIFY(controller.isLoading());
        // A second load meanwhile sends nothing.
        runTask(controller.loadReports());
        runTask(std::move(load));
        QCOMPARE(int(server_->requests().size()), 4);
        QVERIFY(!controller.isLoading());
        QCOMPARE(controller.summary()->templatesCount, qint64(3));
        QCOMPARE(titles(controller.templates()), (QStringList{"AWS Monthly Observation", "Heat Watch"}));
        QCOMPARE(numbers(controller.recentReports()), QStringList{"RPT-2026-0007"});
        QCOMPARE(numbers(controller.archivedReports()), QStringList{"RPT-2026-0008"});
        QVERIFY(!controller.error());
    }

    void loadReports_oneFailure_storesNothing_data() {
        QTest::addColumn<QByteArray>("failing");
        QTest::newRow("summary") << QByteArray("/summary");
        QTest::newRow("templates") << QByteArray("/templates");
        QTest::newRow("archived reports") << QByteArray("/recent?include_archived=1");
    }
    void loadReports_oneFailure_storesNothing() {
        QFETCH(QByteArray, failing);
        ReportsController controller;
        runTask(controller.loadReports());
        world_.templates[1].title = QStringLiteral("Changed");
        world_.failWith = [failing](const RecordedRequest &request) {
            return request.target.endsWith(failing) ? 500 : 0;
        };
        runTask(controller.loadReports());
        QVERIFY(controller.error());
        QCOMPARE(controller.loadFailure(), controller.error());
        QCOMPARE(titles(controller.templates()), (QStringList{"AWS Monthly Observation", "Heat Watch"}));
        QCOMPARE(numbers(controller.archivedReports()), QStringList{"RPT-2026-0008"});
    }

    void templateLifecycle_oneChangeAtATime_thenAllThreeListsAgain() {
        ReportsController controller;
        runTask(controller.loadTemplateLifecycle());
        QCOMPARE(titles(controller.archivedTemplates()), QStringList{"Rain Log"});
        QVERIFY(controller.templateTrash().isEmpty());
        const auto heat = findTemplate(controller.templates(), QStringLiteral("custom_heat"));

        world_.delayMs = 100;
        server_->clearRequests();
        auto archive = controller.setTemplateArchived(heat, true, false);
        QVERIFY(controller.isMutatingTemplate());
        // Neither a second change nor a lifecycle load starts meanwhile.
        QVERIFY(!runTask(controller.trashTemplate(heat, false)));
        runTask(controller.loadTemplateLifecycle());
        const auto saved = runTask(std::move(archive));
        QVERIFY(saved && saved->governance.isArchived);
        QStringList sent;
        for (const auto &request : server_->requests()) sent << QString::fromLatin1(request.method + ' ' + request.target);
        QCOMPARE(int(sent.size()), 4);
        QVERIFY(sent[0].startsWith("PATCH") && sent[0].endsWith("/templates/u-heat/archive"));
        QVERIFY(sent[1].endsWith("/templates"));
        QVERIFY(sent[2].endsWith("/templates?include_archived=1"));
        QVERIFY(sent[3].endsWith("/templates/trash"));
        QCOMPARE(titles(controller.templates()), QStringList{"AWS Monthly Observation"});
        QCOMPARE(titles(controller.archivedTemplates()), (QStringList{"Heat Watch", "Rain Log"}));
        QVERIFY(!controller.isMutatingTemplate());
    }

    void templateChange_onAStaleVersion_keepsTheBackendsRefusal() {
        ReportsController controller;
        runTask(controller.loadReports());
        auto heat = findTemplate(controller.templates(), QStringLiteral("custom_heat"));
        world_.templates[1].version = 5;  // someone else changed it meanwhile
        QVERIFY(!runTask(controller.setTemplateArchived(heat, true, false)));
        QCOMPARE(controller.error(), std::optional<QString>(QStringLiteral("The template was changed by someone else.")));
        QCOMPARE(titles(controller.templates()), (QStringList{"AWS Monthly Observation", "Heat Watch"}));
    }

    void systemTemplate_sendsNothing() {
        ReportsController controller;
        runTask(controller.loadReports());
        server_->clearRequests();
        const auto system = findTemplate(controller.templates(), QStringLiteral("aws_monthly_observation"));
        QVERIFY(!runTask(controller.trashTemplate(system, false)));
        QCOMPARE(controller.error(), std::optional<QString>(QStringLiteral(
                                         "Bad state: This operation requires a saved custom report template.")));
        QVERIFY(server_->requests().isEmpty());
    }

    void generatedReportArchive_refreshesBothLists() {
        ReportsController controller;
        runTask(controller.loadReports());
        const auto report = controller.recentReports().first();
        server_->clearRequests();
        QVERIFY(runTask(controller.setGeneratedReportArchived(report, true)));
        QCOMPARE(countRequests(*server_, "PATCH", "/generated/7/archive"), 1);
        QCOMPARE(countRequests(*server_, "GET", "/recent"), 2);
        QVERIFY(controller.recentReports().isEmpty());
        QCOMPARE(numbers(controller.archivedReports()), (QStringList{"RPT-2026-0007", "RPT-2026-0008"}));
        QVERIFY(!controller.error());
    }

    // The change went through: it is reported as done, with a notice that the
    // lists are not current, never as a failure to be tried again.
    void generatedReportArchive_whoseRefreshFails_isDoneWithANotice() {
        ReportsController controller;
        runTask(controller.loadReports());
        const auto report = controller.recentReports().first();
        world_.failWith = [](const RecordedRequest &request) {
            return request.method == "GET" && request.path.endsWith("/recent") ? 503 : 0;
        };
        QVERIFY(runTask(controller.setGeneratedReportArchived(report, true)));
        QVERIFY(world_.reports[0].archived);
        QVERIFY(controller.error());
        QVERIFY2(controller.error()->startsWith(QStringLiteral("Saved, but the list could not be refreshed. ")),
                 qPrintable(*controller.error()));
        // The lists stay as they were until the next load.
        QCOMPARE(numbers(controller.recentReports()), QStringList{"RPT-2026-0007"});
        QVERIFY(!controller.isArchivingReport());
    }

    void generatedReportArchive_refused_isAFailure() {
        ReportsController controller;
        runTask(controller.loadReports());
        world_.failWith = [](const RecordedRequest &request) { return request.method == "PATCH" ? 403 : 0; };
        QVERIFY(!runTask(controller.setGeneratedReportArchived(controller.recentReports().first(), true)));
        QVERIFY(controller.error() && !controller.error()->startsWith(QStringLiteral("Saved")));
    }

    void export_savesUnderACleanFreeName_data() {
        QTest::addColumn<QString>("backendName");
        QTest::addColumn<bool>("hasDownloads");
        QTest::addColumn<QStringList>("savedNames");
        QTest::newRow("cleaned, in Downloads")
            << "Q2: rainfall report.pdf" << true << QStringList{"Downloads/Q2__rainfall_report.pdf"};
        QTest::newRow("a taken name is not replaced")
            << "report.pdf" << true << QStringList{"Downloads/report.pdf", "Downloads/report (2).pdf"};
        QTest::newRow("no Downloads: the temporary folder") << "a/b.xlsx" << false << QStringList{"TMP/a_b.xlsx"};
        QTest::newRow("no name: the report's number") << "" << true << QStringList{"Downloads/RPT-2026-0007.pdf"};
    }
    void export_savesUnderACleanFreeName() {
        QFETCH(QString, backendName);
        QFETCH(bool, hasDownloads);
        QFETCH(QStringList, savedNames);
        QTemporaryDir home;
        QTemporaryDir tmp;
        if (hasDownloads) QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedProfile = qgetenv("USERPROFILE");
        const QByteArray savedTmp = qgetenv("TMPDIR");
        qunsetenv("USERPROFILE");
        qputenv("HOME", home.path().toUtf8());
        qputenv("TMPDIR", tmp.path().toUtf8());
        world_.reports[0].fileName = backendName;

        ReportsController controller;
        runTask(controller.loadReports());
        QStringList saved;
        for (int i = 0; i < savedNames.size(); ++i) {
            const auto path = runTask(controller.exportReport(controller.recentReports().first()));
            QVERIFY2(path, qPrintable(controller.error().value_or(QString())));
            QFile file(*path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), world_.reports[0].content);
            saved << QDir::fromNativeSeparators(*path).replace(home.path(), QString()).replace(tmp.path(), "TMP");
        }
        for (QString &name : savedNames)
            if (!name.startsWith("TMP")) name.prepend(QLatin1Char('/'));
        qputenv("HOME", savedHome);
        if (!savedProfile.isNull()) qputenv("USERPROFILE", savedProfile);
        if (savedTmp.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", savedTmp);
        QCOMPARE(saved, savedNames);
    }

    void export_ofAnEmptyArtifact_writesNothing() {
        world_.reports[0].content.clear();
        ReportsController controller;
        runTask(controller.loadReports());
        QVERIFY(!runTask(controller.exportReport(controller.recentReports().first())));
        QCOMPARE(controller.error(),
                 std::optional<QString>(QStringLiteral("Bad state: The server returned an empty report artifact.")));
        QVERIFY(!controller.isExporting());
    }

    void dispose_dropsALateAnswer() {
        world_.delayMs = 100;
        auto controller = std::make_unique<ReportsController>();
        QSignalSpy changed(controller.get(), &ReportsController::changed);
        auto load = controller->loadReports();
        controller->dispose();
        const int notified = changed.size();
        QVERIFY(server_->settle());
        QCOMPARE(changed.size(), notified);
        QVERIFY(controller->templates().isEmpty());
    }
};

QTEST_MAIN(TstReportsController)
#include "tst_reports_controller.moc"
