#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/reports/controllers/report_builder_controller.h"
#include "features/reports/controllers/report_builder_run_controller.h"
#include "features/reports/controllers/reports_controller.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "support/backend_sign_in.h"
#include "reports_fixture.h"
#include "support/test_helpers.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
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
// Keeps the order of the list, so comparisons made with it check the order as well as the
// contents.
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
// Gives a default-built model when nothing matches. A test can tell that a template is absent by
// its missing uuid, and must not take the result itself as proof that it was found.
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
    // Outlives each test's server, whose handler points into it; `cleanup()` drops the server
    // first.
    ReportsWorld world_;

private slots:
    // Runs once, before the first test. The token is stored here and shared by the tests, so a
    // test that replaces it has to put it back.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("token")));
    }
    void init() {
        // Assigned in place rather than built anew, so changes made by the previous test are gone
        // while the address that `serve()` hands to the server stays valid.
        world_ = ReportsWorld();
        server_ = std::make_unique<ScriptedServer>();
        world_.serve(*server_);
        QVERIFY(server_->listen());
        // Set once the server listens and before the test builds its controller, so requests go to
        // this test's server.
        AppConfig::overrideCurrent(server_->baseUrl());
    }
    void cleanup() {
        server_.reset();
        AppConfig::resetCurrent();
    }

    // The seeds hold one archived report, and the answer with `include_archived=1` lists both
    // reports. Seeing just RPT-2026-0008 as archived shows that the controller filters that
    // answer.
    void loadReports_asksFourTogether_andKeepsOnlyArchivedReportsAsArchived() {
        // Holds the answers back long enough for the requests to overlap. Sent one after another,
        // they would not reach four while the load is still running.
        world_.delayMs = 150;
        ReportsController controller;
        // The load is started and left running; `runTask` further down waits for its end.
        auto load = controller.loadReports();
        // All four are out before the first answer comes back.
        QTRY_COMPARE(int(server_->requests().size()), 4);
        QVERIFY(controller.isLoading());
        // A second load meanwhile sends nothing.
        runTask(controller.loadReports());
        runTask(std::move(load));
        QCOMPARE(int(server_->requests().size()), 4);
        QVERIFY(!controller.isLoading());
        // Heat Watch and the system template; Rain Log is archived and does not count.
        QCOMPARE(controller.summary()->templatesCount, qint64(2));
        QCOMPARE(titles(controller.templates()), (QStringList{"AWS Monthly Observation", "Heat Watch"}));
        QCOMPARE(numbers(controller.recentReports()), QStringList{"RPT-2026-0007"});
        QCOMPARE(numbers(controller.archivedReports()), QStringList{"RPT-2026-0008"});
        QVERIFY(!controller.error());
    }

    // More reports than a page keeps: the controller says how many were left
    // out of the active list instead of dropping them unseen, and the
    // archived reports after them in the server's list are all kept.
    void loadReports_longLists_sayWhatWasLeftOut() {
        world_.reports.clear();
        // Ids 5002 and 5003 are archived, which leaves 5001 active reports. With 5000 kept,
        // exactly one is left out.
        for (qint64 id = 1; id <= 5003; ++id)
            world_.reports << ReportsWorld::Report{id, QStringLiteral("RPT-%1").arg(id), id > 5001};
        ReportsController controller;
        runTask(controller.loadReports());
        QCOMPARE(controller.recentReports().size(), 5000);
        QCOMPARE(controller.leftOut().recentReports, 1);
        QCOMPARE(numbers(controller.archivedReports()), (QStringList{"RPT-5002", "RPT-5003"}));
        QCOMPARE(controller.leftOut().archivedReports, 0);
        QCOMPARE(controller.leftOut().templates, 0);
    }

    // Each row names the end of a request's target, query included. That is what tells the
    // archived report list from the plain one, as both share the path `/recent`.
    void loadReports_oneFailure_storesNothing_data() {
        QTest::addColumn<QByteArray>("failing");
        QTest::newRow("summary") << QByteArray("/summary");
        QTest::newRow("templates") << QByteArray("/templates");
        QTest::newRow("archived reports") << QByteArray("/recent?include_archived=1");
    }
    // The first load succeeds and fills the lists, so the second shows whether a partly failed
    // load overwrites anything.
    void loadReports_oneFailure_storesNothing() {
        QFETCH(QByteArray, failing);
        ReportsController controller;
        runTask(controller.loadReports());
        // Makes the second answer differ from the first: had the controller stored the lists that
        // did arrive, "Changed" would show up in place of "Heat Watch".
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

    // One archive call is followed from its PATCH to the last refresh, with two other calls made
    // while it is out. The request log shows that neither of them added anything.
    void templateLifecycle_oneChangeAtATime_thenAllThreeListsAgain() {
        ReportsController controller;
        runTask(controller.loadTemplateLifecycle());
        QCOMPARE(titles(controller.archivedTemplates()), QStringList{"Rain Log"});
        QVERIFY(controller.templateTrash().isEmpty());
        // Taken before the change, so it carries version 1, which the backend still has when the
        // archive arrives.
        const auto heat = findTemplate(controller.templates(), QStringLiteral("custom_heat"));

        world_.delayMs = 100;
        // Drops the requests of the first load, so the log below starts with the PATCH.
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
        // The PATCH and four reads. A trash request or a second lifecycle load would raise the
        // number.
        QCOMPARE(int(sent.size()), 5);
        // The order matters: the lists are read after the change was answered, otherwise they
        // could still show the template as active.
        QVERIFY(sent[0].startsWith("PATCH") && sent[0].endsWith("/templates/u-heat/archive"));
        QVERIFY(sent[1].endsWith("/templates"));
        QVERIFY(sent[2].endsWith("/templates?include_archived=1"));
        QVERIFY(sent[3].endsWith("/templates/trash"));
        // The counters are read again with the lists they count.
        QVERIFY(sent[4].endsWith("/summary"));
        // Heat Watch has left the active library, so only the system template is counted.
        QCOMPARE(controller.summary()->templatesCount, qint64(1));
        QCOMPARE(titles(controller.templates()), QStringList{"AWS Monthly Observation"});
        // Both come from the list that includes archived templates, in the backend's order, with
        // the active system template filtered out.
        QCOMPARE(titles(controller.archivedTemplates()), (QStringList{"Heat Watch", "Rain Log"}));
        QVERIFY(!controller.isMutatingTemplate());
    }

    void templateChange_onAStaleVersion_keepsTheBackendsRefusal() {
        ReportsController controller;
        runTask(controller.loadReports());
        auto heat = findTemplate(controller.templates(), QStringLiteral("custom_heat"));
        // The controller still holds version 1 and sends it as the expected one. The world answers
        // 409, and the message in that answer has to reach the user unchanged.
        world_.templates[1].version = 5;  // someone else changed it meanwhile
        QVERIFY(!runTask(controller.setTemplateArchived(heat, true, false)));
        QCOMPARE(controller.error(), std::optional<QString>(QStringLiteral("The template was changed by someone else.")));
        QCOMPARE(titles(controller.templates()), (QStringList{"AWS Monthly Observation", "Heat Watch"}));
    }

    // The controller refuses on its own, as a system template has no uuid to address it by. The
    // empty request log shows the refusal did not come from the server.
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

    // Report 7 has to leave one list and join the other, which takes a fresh read of both.
    void generatedReportArchive_refreshesBothLists() {
        ReportsController controller;
        runTask(controller.loadReports());
        const auto report = controller.recentReports().first();
        server_->clearRequests();
        QVERIFY(runTask(controller.setGeneratedReportArchived(report, true)));
        QCOMPARE(countRequests(*server_, "PATCH", "/generated/7/archive"), 1);
        // One read for the active list and one for the archived list; the path is the same and
        // only the query differs.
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
        // Fails the two list reads and lets the PATCH through, so the change is made and only the
        // refresh after it goes wrong.
        world_.failWith = [](const RecordedRequest &request) {
            return request.method == "GET" && request.path.endsWith("/recent") ? 503 : 0;
        };
        QVERIFY(runTask(controller.setGeneratedReportArchived(report, true)));
        // Looks at the backend's own state: the archive did happen, although the controller has an
        // error to show.
        QVERIFY(world_.reports[0].archived);
        QVERIFY(controller.error());
        QVERIFY2(controller.error()->startsWith(QStringLiteral("Saved, but the list could not be refreshed. ")),
                 qPrintable(*controller.error()));
        // The lists stay as they were until the next load.
        QCOMPARE(numbers(controller.recentReports()), QStringList{"RPT-2026-0007"});
        QVERIFY(!controller.isArchivingReport());
    }

    // The counterpart of the test above: here the PATCH itself is refused, so the result is empty
    // and the message must not begin with "Saved".
    void generatedReportArchive_refused_isAFailure() {
        ReportsController controller;
        runTask(controller.loadReports());
        world_.failWith = [](const RecordedRequest &request) { return request.method == "PATCH" ? 403 : 0; };
        QVERIFY(!runTask(controller.setGeneratedReportArchived(controller.recentReports().first(), true)));
        QVERIFY(controller.error() && !controller.error()->startsWith(QStringLiteral("Saved")));
    }

    // `savedNames` also sets how many exports are made: two names mean the same report is exported
    // twice in a row.
    void export_savesUnderACleanFreeName_data() {
        QTest::addColumn<QString>("backendName");
        QTest::addColumn<bool>("hasDownloads");
        QTest::addColumn<QStringList>("savedNames");
        // The colon and the spaces each turn into an underscore, so "Q2: " becomes "Q2__".
        QTest::newRow("cleaned, in Downloads")
            << "Q2: rainfall report.pdf" << true << QStringList{"Downloads/Q2__rainfall_report.pdf"};
        QTest::newRow("a taken name is not replaced")
            << "report.pdf" << true << QStringList{"Downloads/report.pdf", "Downloads/report (2).pdf"};
        // The report is a PDF: the server's name does not make it another type.
        QTest::newRow("no Downloads: the temporary folder") << "a/b.xlsx" << false << QStringList{"TMP/a_b.pdf"};
        QTest::newRow("no name: the report's number") << "" << true << QStringList{"Downloads/RPT-2026-0007.pdf"};
    }
    // Points the home and temporary folders at two empty directories, exports, and compares where
    // the files ended up.
    void export_savesUnderACleanFreeName() {
        QFETCH(QString, backendName);
        QFETCH(bool, hasDownloads);
        QFETCH(QStringList, savedNames);
        QTemporaryDir home;
        QTemporaryDir tmp;
        // Without this folder the export has to fall back to the temporary one.
        if (hasDownloads) QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
        // `qgetenv` gives a null array for a variable that is not set, which is how the end of the
        // test tells "not set" from "set to nothing".
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedProfile = qgetenv("USERPROFILE");
        const QByteArray savedTmp = qgetenv("TMPDIR");
        // Removed so that it cannot point the home folder back at the real profile; `HOME` alone
        // then decides.
        qunsetenv("USERPROFILE");
        qputenv("HOME", home.path().toUtf8());
        qputenv("TMPDIR", tmp.path().toUtf8());
        world_.reports[0].fileName = backendName;

        ReportsController controller;
        runTask(controller.loadReports());
        QStringList saved;
        // The files of earlier rounds stay in place, so the second round meets a taken name and
        // has to save as "report (2).pdf".
        for (int i = 0; i < savedNames.size(); ++i) {
            const auto path = runTask(controller.exportReport(controller.recentReports().first()));
            QVERIFY2(path, qPrintable(controller.error().value_or(QString())));
            QFile file(*path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Checked in each round, so a second export is known to have written the whole content
            // under its own name.
            QCOMPARE(file.readAll(), world_.reports[0].content);
            // The temporary directories differ from run to run. Cutting the home path leaves
            // "/Downloads/report.pdf", and the other one becomes "TMP", giving "TMP/a_b.pdf".
            saved << QDir::fromNativeSeparators(*path).replace(home.path(), QString()).replace(tmp.path(), "TMP");
        }
        // The cut above leaves a leading slash on names under the home folder, so the expected
        // ones get one too.
        for (QString &name : savedNames)
            if (!name.startsWith("TMP")) name.prepend(QLatin1Char('/'));
        // Put back before the last comparison, because a failing `QCOMPARE` leaves the function at
        // once.
        qputenv("HOME", savedHome);
        if (!savedProfile.isNull()) qputenv("USERPROFILE", savedProfile);
        if (savedTmp.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", savedTmp);
        QCOMPARE(saved, savedNames);
    }

    // The answer is a normal 200 whose content decodes to no bytes. The controller has to treat
    // that as an error instead of saving an empty file.
    void export_ofAnEmptyArtifact_writesNothing() {
        world_.reports[0].content.clear();
        ReportsController controller;
        runTask(controller.loadReports());
        QVERIFY(!runTask(controller.exportReport(controller.recentReports().first())));
        QCOMPARE(controller.error(),
                 std::optional<QString>(QStringLiteral("Bad state: The server returned an empty report artifact.")));
        QVERIFY(!controller.isExporting());
    }

    // The whole library and a run in each format against the stand-in
    // backend, as an administrator.
    void standIn_templateLifecycle_andAReportInEachFormat() {
        devbackend::DevBackend backend;
        QVERIFY(backend.listen());
        // Replaces the scripted server's address for the rest of this test; `cleanup()` resets it.
        AppConfig::overrideCurrent(backend.baseUrl());
        const QString token = tovran::test::signInToken(backend.baseUrl(), "admin@tovran.demo", "AdminDemo2025");
        QVERIFY(!token.isEmpty());
        // This backend checks who is asking, so the shared placeholder token is replaced by the
        // administrator's until the end of the test.
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), token));
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("USERPROFILE");

        ReportsController controller;
        runTask(controller.loadReports());
        QVERIFY2(!controller.error(), qPrintable(controller.error().value_or(QString())));
        QVERIFY(!controller.templates().isEmpty());
        QStringList metrics;
        // Collects metrics the backend itself uses, so the template created below names one it
        // knows.
        for (const auto &t : controller.templates()) metrics << t.governance.definitionMetrics;
        QVERIFY(!metrics.isEmpty());

        ReportTemplateUpsertPayload payload{QStringLiteral("Heat Watch"), QStringLiteral("Afternoons"),
                                            QStringLiteral("Heat"), {metrics.first()}, false};
        auto created = runTask(controller.createTemplate(payload));
        QVERIFY2(created, qPrintable(controller.error().value_or(QString())));
        QVERIFY(created->governance.isOwner && !created->governance.isPublic);
        payload.name = QStringLiteral("Heat Watch (afternoons)");
        // From here on each step passes the model the step before returned, because that one
        // carries the current version.
        auto edited = runTask(controller.updateTemplate(*created, payload));
        QVERIFY2(edited, qPrintable(controller.error().value_or(QString())));
        QCOMPARE(edited->title, QStringLiteral("Heat Watch (afternoons)"));
        // The version it was loaded with is now stale: the backend refuses it.
        QVERIFY(!runTask(controller.setTemplateVisibility(*created, true)));
        // The same change as the refused one, now with the edited copy and its current version.
        auto shared = runTask(controller.setTemplateVisibility(*edited, true));
        QVERIFY2(shared && shared->governance.isPublic, qPrintable(controller.error().value_or(QString())));
        // The source is shared by now, but the copy starts out private.
        auto copy = runTask(controller.cloneTemplate(*shared, QStringLiteral("My copy")));
        QVERIFY(copy && !copy->governance.isPublic);
        QVERIFY(titles(controller.templates()).contains("My copy"));

        auto archived = runTask(controller.setTemplateArchived(*shared, true, false));
        QVERIFY2(archived, qPrintable(controller.error().value_or(QString())));
        QVERIFY(titles(controller.archivedTemplates()).contains("Heat Watch (afternoons)"));
        auto back = runTask(controller.setTemplateArchived(*archived, false, false));
        QVERIFY(back && titles(controller.templates()).contains("Heat Watch (afternoons)"));
        // The result is an optional bool, so both a missing value and false count as failure.
        QVERIFY(runTask(controller.trashTemplate(*back, false)).value_or(false));
        QCOMPARE(titles(controller.templateTrash()), QStringList{"Heat Watch (afternoons)"});
        // Takes the model from the Trash list, which was read again after the template was
        // trashed.
        auto restored = runTask(controller.restoreTemplate(controller.templateTrash().first(), false));
        QVERIFY2(restored, qPrintable(controller.error().value_or(QString())));
        QVERIFY(controller.templateTrash().isEmpty());

        // A report of last week for two stations, in each format offered.
        ReportBuilderController builder;
        ReportBuilderRunController run;
        builder.setTemplates(controller.templates());
        runTask(builder.loadOptions());
        QVERIFY2(builder.options(), qPrintable(builder.error().value_or(QString())));
        // The builder's own default end, so the week chosen ends where the builder would have
        // ended it anyway.
        const QDateTime end = builder.periodEndAt();
        builder.setPeriodStartAt(end.addDays(-7));
        builder.setPeriodEndAt(end);
        builder.setScope(QStringLiteral("stations"));
        builder.toggleStationId(builder.options()->weatherStations.at(0).id);
        builder.toggleStationId(builder.options()->weatherStations.at(1).id);
        // Called after the scope and stations are set, so the run controller works from the
        // finished selection.
        run.synchronize(builder);
        const auto formats = run.availableFormats(builder);
        QVERIFY(formats.size() >= 2);
        QList<GeneratedReportModel> made;
        for (const auto &format : formats) {
            run.setFormat(format.key);
            // No message means the run may start. It is asked again for each format, as the format
            // has just changed.
            QCOMPARE(run.validationMessage(builder), std::nullopt);
            auto report = runTask(run.generate(&builder), 30000);
            QVERIFY2(report, qPrintable(run.error().value_or(QString())));
            made << *report;
            // The report is exported as soon as it is made, straight from the model `generate`
            // returned and without reloading the lists.
            const auto path = runTask(controller.exportReport(*report), 30000);
            QVERIFY2(path, qPrintable(controller.error().value_or(QString())));
            QVERIFY(path->startsWith(QDir(home.path()).filePath("Downloads")));
            QFile file(*path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The first bytes tell the file type whatever its name says: a PDF starts with "%PDF",
            // and an xlsx file is a ZIP archive, which starts with "PK". Other formats are only
            // checked to open.
            const QByteArray head = file.read(4);
            if (format.key == QLatin1String("pdf")) QCOMPARE(head, QByteArray("%PDF"));
            if (format.key == QLatin1String("xlsx")) QCOMPARE(head.left(2), QByteArray("PK"));
        }
        runTask(controller.loadReports());
        QVERIFY(numbers(controller.recentReports()).contains(made.first().reportNumber));
        QVERIFY(runTask(controller.setGeneratedReportArchived(made.first(), true)));
        QVERIFY(numbers(controller.archivedReports()).contains(made.first().reportNumber));
        // Unarchived again, so the report is back among the active ones when the staff account
        // looks at the list below.
        QVERIFY(runTask(controller.setGeneratedReportArchived(made.first(), false)));
        QVERIFY(!numbers(controller.archivedReports()).contains(made.first().reportNumber));
        QVERIFY(!controller.error());

        // Staff see the shared template but may only clone it, and may not
        // archive the administrator's reports.
        const QString staff = tovran::test::signInToken(backend.baseUrl(), "staff@tovran.demo", "StaffDemo2025");
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), staff));
        // A new controller, so nothing the administrator loaded can show up in what the staff
        // account sees.
        ReportsController staffView;
        runTask(staffView.loadReports());
        const auto seen = findTemplate(staffView.templates(), restored->id);
        QCOMPARE(seen.title, QStringLiteral("Heat Watch (afternoons)"));
        // Carries over the rights the backend sent with the template; the row rules then derive
        // the menu from these facts alone.
        TemplateRowFacts facts{seen.governance.system, seen.governance.uuid.has_value(), seen.governance.isArchived,
                               seen.governance.isInTrash(), seen.governance.canEdit, seen.governance.canTogglePublic,
                               seen.governance.canArchive, seen.governance.canDelete};
        QCOMPARE(templateRowActions(facts, TemplateLibraryView::active), QList<TemplateRowAction>{TemplateRowAction::clone});
        QVERIFY(!findTemplate(staffView.templates(), copy->id).governance.uuid);  // the private copy is not listed
        // Goes through the runs made above by number, as the list may hold other reports too.
        for (const auto &report : staffView.recentReports())
            if (numbers(made).contains(report.reportNumber)) QVERIFY(!report.archiveAvailable());

        qputenv("HOME", savedHome);
        // The later tests expect the shared token that `initTestCase()` stored.
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("token")));
    }

    // Leaving the page while an archive is out does not abort it: the server
    // takes it, and the change counts as done rather than failed.
    void leftMidArchive_theChangeFinishes() {
        // Held by pointer so the test can destroy it while its task is still running.
        auto controller = std::make_unique<ReportsController>();
        runTask(controller->loadReports());
        const GeneratedReportModel report = controller->recentReports().first();
        world_.delayMs = 150;
        auto archiving = controller->setGeneratedReportArchived(report, true);
        // Waits until the server has the PATCH. With the answer held back for 150 ms, the
        // controller is destroyed between the request and its answer.
        QTRY_COMPARE(countRequests(*server_, "PATCH", "/archive"), 1);
        controller.reset();
        // The task lives on without its controller and still ends in success, so it must not rely
        // on the destroyed object when the answer comes.
        QVERIFY(runTask(std::move(archiving)));
    }

    // Unlike the test above, the controller stays alive here, so its signal and lists can still be
    // examined once the answers are in.
    void dispose_dropsALateAnswer() {
        world_.delayMs = 100;
        auto controller = std::make_unique<ReportsController>();
        QSignalSpy changed(controller.get(), &ReportsController::changed);
        auto load = controller->loadReports();
        controller->dispose();
        // Counted after `dispose()`, so notices sent while the load began do not matter; one more
        // after this point would mean a late answer was taken in.
        const int notified = changed.size();
        QVERIFY(server_->settle());
        QCOMPARE(changed.size(), notified);
        QVERIFY(controller->templates().isEmpty());
    }
};

// Supplies `main()` with a Qt application, which runs the slots of this class. The class is
// declared in a source file, so its moc output has to be included below it.
QTEST_MAIN(TstReportsController)
#include "tst_reports_controller.moc"
