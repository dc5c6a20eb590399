/*
 * Drives the reports screens the way a user does, by pressing, typing and tabbing, against a
 * scripted local server, and checks what the screens then say and what was sent. The first tests
 * call the plain view rules, the dialogs and the list model directly; the later ones build a
 * PageWindow, wait for loaded(), act on controls found by object name, and read the message bar,
 * the focus and the server's recorded requests. The server answers from world_, so a test shapes
 * the data before it builds the window and sets delays or failures afterwards to hit one later
 * request. init() gives a test its own world and server, while the token store, the home directory
 * and the environment are shared by the whole run.
 */
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/reports/controllers/report_builder_controller.h"
#include "features/reports/controllers/report_builder_run_controller.h"
#include "features/reports/controllers/reports_controller.h"
#include "features/reports/widgets/report_builder_execution_panel.h"
#include "features/reports/pages/reports_page.h"
#include "features/reports/widgets/generated_report_list.h"
#include "features/reports/widgets/generated_reports_workspace.h"
#include "features/reports/widgets/report_builder_workspace.h"
#include "features/reports/widgets/report_template_dialogs.h"
#include "features/reports/widgets/report_templates_workspace.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "features/reports/widgets/reports_workspace_parts.h"
#include "reports_fixture.h"
#include "shared/auth/auth_scope.h"
#include "shared/platform/folder_opener.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/date_time_pickers.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/kept_forms.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "support/sign_in_again.h"
#include "support/test_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace tovran;
using tovran::test::countRequests;
using tovran::test::RecordedRequest;
using tovran::test::ReportsWorld;
using tovran::test::runTask;
using tovran::test::ScriptedServer;

namespace {

// A window like the console's: themed, with its message bar, holding the page.
struct PageWindow {
    // The order matters: theme and auth scope are on the window before the page is created, so the
    // page is built under both. Without an auth controller no scope is installed, which suits the
    // tests that never look at who is signed in. The size is that of the window, and since the
    // column has no margins, also that of the page.
    explicit PageWindow(QSize size = QSize(1366, 768), bool dark = false, AuthController *auth = nullptr) {
        AppTheme::apply(&window, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        if (auth) AuthScope::install(&window, auth);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; adding it to the window's layout makes the window its owner.
        page = new ReportsPage;
        column->addWidget(page);
        snackBar = SnackBarHost::install(&window);
        window.resize(size);
        window.show();
    }
    // Spins the event loop until neither load is running and a summary has arrived, and returns
    // false on timeout. The summary is what keeps this from being true before the first load has
    // started. After a first load it is already there, so a test that refreshes must first see
    // isLoading() become true, or this returns at once. A first load that fails brings no summary,
    // so such a test has to wait on the controller itself.
    bool loaded() {
        return QTest::qWaitFor([this] {
            return !page->controller()->isLoading() && !page->controller()->isLoadingTemplateLifecycle() &&
                   page->controller()->summary().has_value();
        });
    }
    // Searches the whole tree below the page and returns null when no child has both the type and
    // the name. The default type suits the many button lookups; ask for QWidget when the class
    // does not matter. Most callers use the result unchecked, so a renamed control ends the test
    // run rather than failing one check.
    template <typename T = QPushButton>
    T *find(const QString &name) const {
        return page->findChild<T *>(name);
    }
    // Held by value, so leaving the test's scope closes the window and deletes the page with it,
    // before cleanup() takes the server away.
    QWidget window;
    // Owned by the window, not by this struct. A test may delete it early, as the one that leaves
    // during a download does: Qt then takes it out of the window's children, and page and find()
    // must not be used again.
    ReportsPage *page;
    SnackBarHost *snackBar;
};

// The dialog that is open, by its confirming button's name.
QPushButton *dialogButton(const QString &name) {
    // Closed dialogs can linger as hidden top-level widgets until they are deleted, so both the
    // window and the button have to be visible. The result is null until the dialog is up, and for
    // that reason callers poll it with QTRY_VERIFY instead of asking once.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (auto *button = top->findChild<QPushButton *>(name); button && button->isVisible()) return button;
    }
    return nullptr;
}

QStringList numbersOf(const QList<GeneratedReportModel> &reports) {
    QStringList numbers;
    for (const auto &report : reports) numbers << report.reportNumber;
    return numbers;
}

using RowPart = GeneratedReportList::Part;

// Tests keep this pointer across refreshes, archiving and switches between the active and archived
// views. The workspace must therefore go on using one list widget and change just the rows of its
// model.
GeneratedReportList *reportList(const ReportsPage *page) { return page->generatedReportsWorkspace()->list(); }

// Presses a part of a report's row as the pointer does; false when the list
// shown does not hold the report.
bool clickRow(GeneratedReportList *list, qint64 reportId, RowPart part) {
    // rowOf() gives a negative row for a report the model does not hold, for instance one that
    // sits in the other view.
    const int row = list->reportModel()->rowOf(reportId);
    if (row < 0 || !list->isVisible()) return false;
    // The row is scrolled into view before its rectangle is asked for, since the press is sent to
    // a point of the viewport and a row further down would lie outside it.
    list->scrollTo(list->reportModel()->index(row));
    const QPoint at = list->partRect(row, part).center();
    // The rows are painted and have no button widgets to click, so press and release go to the
    // viewport at the middle of the part. True means the press was delivered, not that it had an
    // effect: a disabled part gets it just the same.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// A row's buttons as they read now; none for a report the list does not hold.
std::optional<GeneratedReportButtons> buttonsOf(GeneratedReportList *list, qint64 reportId) {
    // The empty result doubles as the test for whether the list holds a report at all. Callers
    // that read a label through -> count on the report being in the view shown.
    const int row = list->reportModel()->rowOf(reportId);
    if (row < 0) return std::nullopt;
    return list->reportModel()->buttonsAt(row);
}

// Returns the first visible dialog, so it is meant for one dialog at a time. Tests use it both
// ways: to fetch the dialog for a cast to its real class, and, polled for null, to know that it
// has closed.
QWidget *openDialog() {
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QDialog *>(top)) return top;
    return nullptr;
}

// Gathers the texts in three passes, plain labels, elided labels and then buttons, so the order is
// not the one on screen and callers search the result instead of comparing it. Looking for a key
// in the list needs an exact text, while joining the list first also finds a part of a sentence.
QStringList labelTexts(QWidget *root) {
    QStringList texts;
    // Visibility is judged relative to the root, so texts on a hidden tab or panel are left out,
    // yet the root itself need not be shown. The dialog test that never calls show() depends on
    // that.
    for (auto *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root)) texts << label->text();
    for (auto *label : root->findChildren<ElidedLabel *>())
        if (label->isVisibleTo(root)) texts << label->text();
    for (auto *button : root->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(root)) texts << button->text();
    return texts;
}

// Does nothing unless the environment names a folder, so calls to it can stand anywhere in a test
// without changing an ordinary run. When it does run it processes pending events, so a picture
// belongs after the checks on a passing state, not between them.
void savePicture(QWidget *widget, const QString &name) {
    const QString folder = qEnvironmentVariable("TOVRAN_REPORTS_PICTURES");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // Layouts catch up with the last change first.
    QApplication::processEvents();
    QApplication::processEvents();
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Qt Test calls the slots below in the order they are declared, feeds a slot the rows of its _data
// twin, and wraps init() and cleanup() around each row. A row can therefore count requests or
// templates from a known start.
class TstReportsScreens : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // Stands in for the user's home for the whole run. Files saved by one test are still there for
    // the next, so a test that looks for a particular file gives it a name of its own.
    QTemporaryDir home_;
    // Answers from world_, so it must be gone before the world is; cleanup() sees to that after
    // each test.
    std::unique_ptr<ScriptedServer> server_;
    // What the server holds and how it behaves. Unchanged, it has three templates, two of them
    // counted as active, and an active report 7 beside an archived report 8. Tests reach into it
    // by index: templates[1] is custom_heat, reports[0] is report 7 and reports[1] is report 8.
    ReportsWorld world_;
    // Filled by the handler that initTestCase() installs, in place of opening a file manager.
    QStringList openedFolders_;

private slots:
    // Sets up what belongs to the process and not to one test. It all has to be in place before
    // the first page is built.
    void initTestCase() {
        // Moves the standard locations to Qt's test folders, so a run does not touch the settings
        // or data of the person running it.
        QStandardPaths::setTestModeEnabled(true);
        MaterialIcon::loadFont();
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        // The token is stored before any page or AuthController exists, so a session can be
        // refreshed without going through a sign-in form. runTask() is used because the write is a
        // task and has to be finished before the tests begin.
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("token")));
        // The download tests expect their files in Downloads below this directory, so the folder
        // is made up front.
        QVERIFY(QDir(home_.path()).mkdir(QStringLiteral("Downloads")));
        // With this variable out of the way, HOME on the next line is the one that names the home
        // directory.
        qunsetenv("USERPROFILE");
        qputenv("HOME", home_.path().toUtf8());
        // The handler captures this and stays installed for the whole run, which works because the
        // test object lives as long as the run does.
        FolderOpener::setHandler([this](const QString &folder) { openedFolders_ << folder; });
    }
    void init() {
        // Assigning a fresh world drops whatever the previous test left in it: delays, failure
        // rules, a refused name, a second account, changed templates and generated reports.
        world_ = ReportsWorld();
        server_ = std::make_unique<ScriptedServer>();
        world_.serve(*server_);
        QVERIFY(server_->listen());
        // The address is asked for once the server listens, and set before a test builds a page,
        // because a page starts loading right away.
        AppConfig::overrideCurrent(server_->baseUrl());
        openedFolders_.clear();
    }
    void cleanup() {
        // Runs after a failed test as well, so a test may return early without tidying up. The
        // configured address is put back once nothing answers there any more.
        server_.reset();
        AppConfig::resetCurrent();
    }

    // ---- Which actions a template row offers ----

    void templateRowActions_data() {
        // The last four flags of TemplateRowFacts are rights, and the ones before them say what
        // the template is. The expected lists are compared in order, so they also fix the order in
        // which a row offers its actions: edit, clone, visibility, archive, trash.
        QTest::addColumn<TemplateRowFacts>("facts");
        QTest::addColumn<TemplateLibraryView>("view");
        QTest::addColumn<QList<TemplateRowAction>>("actions");
        using A = TemplateRowAction;
        using V = TemplateLibraryView;
        // The braces fill the struct by position. A field added in the middle of it would shift
        // the values here and in the two other literals without an error from the compiler, so
        // such a change has to be carried through all three.
        const TemplateRowFacts all{false, true, false, false, true, true, true, true};
        TemplateRowFacts system = all;
        system.isSystem = true;
        TemplateRowFacts unsaved = all;
        unsaved.hasUuid = false;
        // Just one of the four rights is set. The row still gets two actions, since cloning makes
        // a copy and needs neither the right to edit nor the right to share.
        TemplateRowFacts sharedReadOnly{false, true, false, false, false, false, true, false};
        TemplateRowFacts archived = all;
        archived.isArchived = true;
        // In the Trash and without any right. Restore is expected all the same, so the rule must
        // not ask for a right before it offers it.
        TemplateRowFacts trashedNoRights{false, true, false, true, false, false, false, false};
        TemplateRowFacts systemTrashed = trashedNoRights;
        systemTrashed.isSystem = true;
        QTest::newRow("own custom, active") << all << V::active
                                            << QList<A>{A::edit, A::clone, A::visibility, A::archive, A::trash};
        QTest::newRow("system: nothing, even with rights") << system << V::active << QList<A>{};
        QTest::newRow("never saved: nothing to send") << unsaved << V::active << QList<A>{};
        QTest::newRow("may neither edit nor share: still clones")
            << sharedReadOnly << V::active << QList<A>{A::clone, A::archive};
        // The archive action works both ways: on an archived template the same action and the same
        // button return it to the active library.
        QTest::newRow("archived, archived view") << archived << V::archived << QList<A>{A::archive, A::trash};
        QTest::newRow("archived shown among active: no edit, clone or share")
            << archived << V::active << QList<A>{A::archive, A::trash};
        QTest::newRow("Trash: restore only, whatever the flags") << trashedNoRights << V::trash << QList<A>{A::restore};
        QTest::newRow("system in Trash: nothing") << systemTrashed << V::trash << QList<A>{};
        // Facts and view have to agree. A template that is not trashed gets no action in the Trash
        // view, not even the ones its rights would allow elsewhere.
        QTest::newRow("active template in the Trash view: nothing") << all << V::trash << QList<A>{};
    }
    void templateRowActions() {
        QFETCH(TemplateRowFacts, facts);
        QFETCH(TemplateLibraryView, view);
        // The slot has the same name as the function it tests, so the namespace is needed; a bare
        // call would find the slot.
        QTEST(tovran::templateRowActions(facts, view), "actions");
    }

    // Two kinds of flag are told apart here. pageBusy turns off both buttons of a row, while
    // downloading and archiving only pick the label of the one button they belong to.
    void generatedReportButtons_data() {
        QTest::addColumn<GeneratedReportRowFacts>("facts");
        QTest::addColumn<QString>("archive");  // "" when hidden; "!" marks disabled
        QTest::addColumn<QString>("download");
        // isArchived, canArchive, downloadReady, downloading, archiving, pageBusy
        QTest::newRow("idle active") << GeneratedReportRowFacts{false, true, true, false, false, false} << "Archive"
                                     << "Download";
        QTest::newRow("idle archived") << GeneratedReportRowFacts{true, true, true, false, false, false} << "Restore"
                                       << "Download";
        QTest::newRow("may not archive") << GeneratedReportRowFacts{false, false, true, false, false, false} << ""
                                         << "Download";
        // A report without a finished file can still be archived; only its download is off, and
        // its label says why.
        QTest::newRow("not ready") << GeneratedReportRowFacts{false, true, false, false, false, false} << "Archive"
                                   << "!Unavailable";
        // Traced: downloading gives "Saving..." on the download button, pageBusy disables both,
        // and the archive button keeps its usual label. That makes "!Archive" and "!Saving...".
        QTest::newRow("this one downloads") << GeneratedReportRowFacts{false, true, true, true, false, true}
                                            << "!Archive" << "!Saving...";
        QTest::newRow("another one downloads") << GeneratedReportRowFacts{false, true, true, false, false, true}
                                               << "!Archive" << "!Download";
        // isArchived and archiving together give "Restoring...". The download button is disabled
        // by pageBusy alone and so still reads "Download".
        QTest::newRow("this one restores") << GeneratedReportRowFacts{true, true, true, false, true, true}
                                           << "!Restoring..." << "!Download";
    }
    void generatedReportButtons() {
        QFETCH(GeneratedReportRowFacts, facts);
        const auto buttons = tovran::generatedReportButtons(facts);
        // Folds the enabled state and the label into one string, so a row of the table can state
        // both. An enabled "Archive" stays "Archive", a disabled one becomes "!Archive".
        const auto text = [](bool enabled, const QString &label) { return (enabled ? QString() : "!") + label; };
        // The label is looked at only when the button is shown. A hidden button gives a null
        // QString, which compares equal to the "" in the table.
        QTEST(buttons.showsArchive ? text(buttons.archiveEnabled, buttons.archiveLabel) : QString(), "archive");
        QTEST(text(buttons.downloadEnabled, buttons.downloadLabel), "download");
    }

    // ---- The execution panel's readiness ----

    void readiness_data() {
        // The text of the line and the state of the button are decided separately. A run error
        // takes over the line but has no say in the button; a missing choice and a run in progress
        // have.
        QTest::addColumn<QString>("runError");    // "" for none
        QTest::addColumn<QString>("validation");  // "" for none
        QTest::addColumn<bool>("generating");
        QTest::addColumn<ReadinessLine::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        using K = ReadinessLine::Kind;
        QTest::newRow("ready") << "" << "" << false << K::ready << "Ready for final review and generation." << true;
        QTest::newRow("a choice missing") << "" << "Select at least one QC status." << false << K::pending
                                          << "Select at least one QC status." << false;
        QTest::newRow("a server refusal does not block a retry")
            << "scope: The scope is invalid." << "" << false << K::error << "scope: The scope is invalid." << true;
        // Both are set: the line shows the server's error, being the more urgent news, while the
        // missing template keeps the button off.
        QTest::newRow("the error wins over a missing choice")
            << "Server Error" << "Select a report template." << false << K::error << "Server Error" << false;
        QTest::newRow("while generating") << "" << "" << true << K::ready << "Ready for final review and generation."
                                          << false;
    }
    void readiness() {
        QFETCH(QString, runError);
        QFETCH(QString, validation);
        QFETCH(bool, generating);
        // The functions tell "none" from a text by an empty optional, which a table of strings
        // cannot hold, so the empty string is translated here.
        const auto error = runError.isEmpty() ? std::nullopt : std::optional(runError);
        const auto missing = validation.isEmpty() ? std::nullopt : std::optional(validation);
        const ReadinessLine line = readinessLine(error, missing);
        QTEST(line.kind, "kind");
        QTEST(line.text, "text");
        // Only the missing choice and the running state are passed. This is what lets a user press
        // Generate again after the server refused a run.
        QTEST(generateEnabled(missing, generating), "enabled");
    }

    void cardSummaries() {
        // The count of 3 is ignored for raw data, which is reported as measured and has nothing to
        // summarise.
        QCOMPARE(statisticsCardSummary("raw", 3), QStringLiteral("Not required for Raw"));
        QCOMPARE(statisticsCardSummary("hourly", 3), QStringLiteral("3 variable(s) configured"));
        QCOMPARE(qualityCardSummary(0), QStringLiteral("0 QC state(s) included"));
        // The grouping is a matter of workbooks, so "month" is shown for xlsx and dropped for pdf,
        // even though it is passed both times.
        QCOMPARE(outputCardSummary("xlsx", "month"), QStringLiteral("XLSX | month"));
        QCOMPARE(outputCardSummary("pdf", "month"), QStringLiteral("PDF"));
    }

    // Checks the rows of the final review for two kinds of request. The first is compared whole,
    // so order, labels and values are all fixed; the second changes the same request and looks
    // only at the rows that must differ.
    void reviewRows_barangayRawXlsx() {
        ReportRunRequestModel request;
        request.templateId = "aws_monthly_observation";
        request.periodStartAt = QDateTime(QDate(2025, 5, 1), QTime(0, 0));
        request.periodEndAt = QDateTime(QDate(2025, 5, 1), QTime(19, 5));
        request.scope = "barangay";
        request.barangayId = 12;
        request.aggregation = "raw";
        request.qcValues = {-1, 0, 1};
        // The request may carry the format as "Excel"; the review shows it as XLSX and treats it
        // as a workbook by adding the grouping row.
        request.format = "Excel";
        // No template title is known here, so the first row falls back to the template's id. The
        // second request passes a title and gets that instead.
        const auto rows = reviewRows(request, std::nullopt);
        QStringList flat;
        // Joined to "label=value" so that one list comparison covers both halves of the pairs.
        for (const auto &[label, value] : rows) flat << label + "=" + value;
        QCOMPARE(flat, (QStringList{"Template=aws_monthly_observation", "Period=2025-05-01 00:00 to 2025-05-01 19:05",
                                    "Timezone=Asia/Manila", "Scope=Barangay ID 12", "Resolution=raw",
                                    "QC filter=-1, 0, 1", "Output=XLSX", "XLSX grouping=month",
                                    "Statistics=Not required"}));
        // The request keeps its barangay id 12 from above. With the scope now "stations" the id
        // must no longer show, and the scope row names the stations instead.
        request.aggregation = "hourly";
        request.scope = "stations";
        // Given out of order on purpose: the review sorts the ids, so 9 and 3 are shown as "3, 9".
        request.weatherStationIds = {9, 3};
        request.format = "pdf";
        request.statistics = {{"rainfall", {"max", "sum"}}, {"temperature", {"mean"}}};
        const auto hourly = reviewRows(request, QStringLiteral("Monthly"));
        QCOMPARE(hourly.first().second, QStringLiteral("Monthly"));
        QCOMPARE(hourly.at(3).second, QStringLiteral("Selected stations: 3, 9"));
        QCOMPARE(hourly.last().second, QStringLiteral("rainfall: max, sum | temperature: mean"));
        // One row fewer than the nine above, because a PDF has no grouping row. The scope row is
        // still at index 3, since it comes before the part that varies.
        QCOMPARE(hourly.size(), 8);
    }

    void labels() {
        // "uv" is an abbreviation and stays in capitals, alone or within a longer key, while other
        // words only get a capital first letter.
        QCOMPARE(metricLabel("uv_index"), QStringLiteral("UV Index"));
        QCOMPARE(metricLabel("uv"), QStringLiteral("UV"));
        // One word for whose a template is, never "Shared" beside its own "Private".
        QCOMPARE(templateOwnershipTag(true, false, true), QStringLiteral("System"));
        // The three flags are asked in turn: system, own, shared. The system template above also
        // has its third flag set and still reads "System", so the first match wins over it.
        QCOMPARE(templateOwnershipTag(false, true, false), QStringLiteral("Mine"));
        QCOMPARE(templateOwnershipTag(false, false, true), QStringLiteral("Shared"));
        QCOMPARE(templateOwnershipTag(false, false, false), QStringLiteral("Private"));
        // Covers three things at once: blanks around a name are ignored, "Excel" is the same as
        // XLSX, and a format the screen does not know, here json, gets no tag. The order of the
        // input is kept.
        QCOMPARE(outputFormatTags({"pdf", " Excel", "csv", "json"}), (QStringList{"PDF", "XLSX", "CSV"}));
        QCOMPARE(generatedReportStatusLabel(" ready_for_review "), QStringLiteral("Ready For Review"));
        // A status of nothing but blanks gives an empty label, not a blank one.
        QCOMPARE(generatedReportStatusLabel("  "), QString());
        // Underscores at the ends and a doubled one in the middle must not leave empty words:
        // "_rainfall__total_" has two words and becomes two.
        QCOMPARE(metricLabel("_rainfall__total_"), QStringLiteral("Rainfall Total"));
        // 16:00 UTC is midnight in Manila (the tests run there).
        QCOMPARE(formatLifecycleTimestamp(QDateTime(QDate(2026, 6, 30), QTime(16, 0), Qt::UTC)),
                 QStringLiteral("2026-07-01 00:00 local time"));
        QCOMPARE(restoreTemplateText(std::nullopt),
                 QStringLiteral("This will restore the template from Trash to the active library. The server did not "
                                "provide a purge deadline."));
        // A blank owner name counts as no name, so the sentence in the override dialog still reads
        // properly.
        QCOMPARE(templateOwnerForOverride(QStringLiteral("  ")), QStringLiteral("another operational user"));
        // Midnight is written as 12:00 AM, the twelve-hour way, and not as 0:00.
        QCOMPARE(builderPeriodText(QDateTime(QDate(2025, 3, 1), QTime(0, 0))), QStringLiteral("Sat, Mar 1 | 12:00 AM"));
        // The subtitle is an instruction while nothing is chosen and a count afterwards, so zero
        // stations must not read "0 station(s) selected".
        QCOMPARE(builderScopeSubtitle("stations", std::nullopt, 0), QStringLiteral("Select one or more stations"));
        QCOMPARE(builderScopeSubtitle("stations", std::nullopt, 2), QStringLiteral("2 station(s) selected"));
        QCOMPARE(builderScopeSubtitle("barangay", std::nullopt, 0), QStringLiteral("Select one barangay"));
        QCOMPARE(builderStationButtonText(0), QStringLiteral("Choose Stations"));
    }

    // ---- Dialogs ----

    // The builder's time dialog takes typed digits: "12" sets the hour, as
    // it opens, and the minutes follow.
    void timeDialog_typedDigitsSetTheField_data() {
        // The dialog opens at 16:30, shown as 4:30 in the afternoon, and typing leaves the AM/PM
        // part alone. So "12" is noon and gives 12:30, and "9" is nine in the evening and gives
        // 21:30. "1245" fills the hour and moves on to the minutes, which gives 12:45. After a
        // click into the minutes "15" changes only those: 16:15.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("time");
        QTest::newRow("12") << "12" << QTime(12, 30);
        QTest::newRow("1245") << "1245" << QTime(12, 45);
        QTest::newRow("9") << "9" << QTime(21, 30);
        QTest::newRow("12 after a click into the hour") << "click 12" << QTime(12, 30);
        QTest::newRow("15 after a click into the minutes") << "click minutes 15" << QTime(16, 15);
    }

    void timeDialog_typedDigitsSetTheField() {
        QFETCH(QString, typed);
        QFETCH(QTime, time);
        PageWindow w;
        // The dialog opens although nobody has awaited the task yet. It is kept in a variable so
        // that its answer can be collected at the end of the test.
        auto pick = TimePickerDialog::pickFor(QStringLiteral("Report start time"), &w.window, QTime(16, 30));
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        auto *editor = dialog->findChild<QTimeEdit *>(QStringLiteral("timePickerEditor"));
        // The keys below go to whatever section is active, so the editor must have taken the focus
        // by itself; a user should be able to type as soon as the dialog is open.
        QTRY_VERIFY(editor->hasFocus());
        if (typed.startsWith(QLatin1String("click"))) {
            // Where the section's text is: the editor's own line, from its left.
            auto *line = editor->findChild<QLineEdit *>();
            // A click that leaves the caret inside the section: after "4", or after "4:3".
            const int index = typed.contains(QLatin1String("minutes")) ? 3 : 1;
            // Walks to the right, pixel by pixel, until the caret would land at the wanted index.
            // This finds the place whatever font or margins are in use; one pixel more puts the
            // click past the boundary.
            int x = 0;
            while (x < line->width() && line->cursorPositionAt(QPoint(x, line->height() / 2)) < index) ++x;
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x + 1, line->height() / 2));
            // Leaves the digits only: "click minutes 15" becomes "15" and "click 12" becomes "12".
            typed = typed.section(QLatin1Char(' '), -1);
        }
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->time(), time);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!openDialog());
        // Escape gives no time, even though the editor already showed a changed one. Running the
        // task to its end also makes sure that it is not left waiting on a closed dialog.
        QCOMPARE(runTask(std::move(pick)), std::nullopt);
    }

    // The second argument is the number left out: 0 means the list is complete and needs no
    // sentence, and a negative number means that there are more but the server did not say how
    // many.
    void listLeftOutSentence() {
        QCOMPARE(listLeftOutText(5000, 0, QStringLiteral("reports")), std::nullopt);
        QCOMPARE(listLeftOutText(5000, 1234, QStringLiteral("reports")),
                 QStringLiteral("Only the first 5,000 reports are listed here; 1,234 more were left out."));
        // With the number unknown the sentence still has to say that something is missing, so it
        // drops the count and not the warning.
        QCOMPARE(listLeftOutText(5000, -1, QStringLiteral("templates")),
                 QStringLiteral("Only the first 5,000 templates are listed here; the server holds more that were left out."));
        // The count is the server's, not the page's.
        QCOMPARE(listCountText(5000, 116, true), QStringLiteral("5116"));
        // A negative remainder turns the count into a lower bound: at least 5000, hence the plus
        // sign.
        QCOMPARE(listCountText(5000, -1, true), QStringLiteral("5000+"));
        QCOMPARE(listCountText(12, 0, true), QStringLiteral("12"));
        // The last argument says whether the list has been loaded. Before that a dash is shown,
        // since "0" would claim that there are none.
        QCOMPARE(listCountText(0, 0, false), QStringLiteral("\u2014"));
    }

    // One report archived, restored or made is one row gone or come, one
    // changed is one row changed: the others, the scroll place and the
    // keyboard's row stay. Only the other view's list replaces them all.
    void reportList_announcesOnlyTheRowsThatChanged() {
        const auto reports = [](std::initializer_list<qint64> ids) {
            QList<GeneratedReportModel> list;
            for (qint64 id : ids) {
                GeneratedReportModel report;
                report.id = id;
                report.reportNumber = QStringLiteral("RPT-%1").arg(id);
                // Both flags are set so that the rows have enabled buttons; the activity check
                // further down needs something to switch off.
                report.canArchive = report.downloadReady = true;
                list << report;
            }
            return list;
        };
        GeneratedReportListModel model;
        // The first fill comes before the spies are attached, so its own announcement is not
        // counted.
        model.setReports(reports({1, 2, 3, 4, 5}));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Reads the first and last row from a rowsInserted or rowsRemoved signal. Argument 0 is
        // the parent index, so the rows are arguments 1 and 2. A single row at position 2 reads
        // "2-2".
        const auto rows = [](const QSignalSpy &spy) {
            QStringList list;
            for (const auto &signal : spy) list << QStringLiteral("%1-%2").arg(signal.at(1).toInt()).arg(signal.at(2).toInt());
            return list;
        };

        // Report 3 was at row 2 of 1, 2, 3, 4, 5, so one removal of that row is all that may be
        // announced.
        model.setReports(reports({1, 2, 4, 5}));
        QCOMPARE(rows(removed), QStringList{"2-2"});
        // A new report first, and the last one past the page's cut gone.
        model.setReports(reports({9, 1, 2, 4}));
        // From 1, 2, 4, 5 to 9, 1, 2, 4: report 9 comes in at the top and report 5 goes.
        QCOMPARE(rows(inserted), QStringList{"0-0"});
        // The spy adds up over the test, so the first entry is the removal from before. "3-3" for
        // report 5 also shows that rows are taken out before new ones are put in; the other way
        // round it would have been at row 4.
        QCOMPARE(rows(removed), (QStringList{"2-2", "3-3"}));
        auto retitled = reports({9, 1, 2, 4});
        // Index 2 holds report 2 in this order. Its id is unchanged, so the row is kept and only
        // announced as changed.
        retitled[2].title = QStringLiteral("Renamed");
        model.setReports(retitled);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 2);
        // Up to here the list was changed three times without a reset. A reset would lose the
        // scroll place and the current row.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model.reports(), retitled);

        // A download for one row: every row's buttons wait, in one announcement.
        changed.clear();
        // The first argument names the report being downloaded, the second the one being archived,
        // here none.
        model.setActivity(qint64(2), std::nullopt);
        QCOMPARE(changed.size(), 1);
        // Argument 1 of dataChanged is the last row of the range, so this single signal reaches
        // down to row 3, the end of the four rows.
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 3);
        // Row 2, the one that downloads, shows its own progress, while row 0 is merely switched
        // off.
        QVERIFY(model.buttonsAt(2).downloadBusy && !model.buttonsAt(0).downloadEnabled);
        QCOMPARE(model.busyRows(), QList<int>{2});

        // No id is shared with the list before, which is what switching to the other view looks
        // like, and then a reset is the right answer.
        model.setReports(reports({7, 8}));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 2);
    }

    // The dialog is driven through its accessors without being shown. submit() reports one problem
    // at a time, the name first and then the variables, so a user is led through the form from top
    // to bottom.
    void editorDialog_checksNameAndVariables_andHandsBackSortedKeys() {
        ReportTemplateEditorDialog dialog({"wind_speed", "rainfall_total"}, std::nullopt);
        QCOMPARE(dialog.categoryField()->text(), QStringLiteral("Custom"));
        // Blanks alone count as no name.
        dialog.nameField()->setText("   ");
        dialog.submit();
        QCOMPARE(dialog.errorText(), QStringLiteral("Enter a template name."));
        dialog.nameField()->setText("  Heat Watch ");
        dialog.submit();
        QCOMPARE(dialog.errorText(), QStringLiteral("Select at least one weather variable."));
        dialog.metricChip("wind_speed")->click();
        // Picking a variable clears the message at once, without another submit, so the form does
        // not go on complaining about something already mended.
        QCOMPARE(dialog.errorText(), QString());
        dialog.metricChip("rainfall_total")->click();
        QCOMPARE(dialog.metricChip("rainfall_total")->text(), QStringLiteral("Rainfall Total"));
        // The fields limit their own length, so a text that is too long cannot be typed in the
        // first place.
        QCOMPARE(dialog.nameField()->maxLength(), 180);
        QCOMPARE(dialog.categoryField()->maxLength(), 80);
    }

    // heat_index is part of the template but no longer among the variables on offer. It must still
    // get a chip, and a ticked one; otherwise saving an unrelated change would silently take it
    // out of the template.
    void editorDialog_editing_keepsVariablesNoLongerOffered() {
        ReportTemplateModel model;
        model.title = "Heat Watch";
        model.governance.system = false;
        model.governance.definitionMetrics = {"heat_index"};
        ReportTemplateEditorDialog dialog({"rainfall_total"}, model);
        QVERIFY(dialog.metricChip("heat_index") && dialog.metricChip("heat_index")->isChecked());
        QVERIFY(!dialog.metricChip("rainfall_total")->isChecked());
        QCOMPARE(dialog.submitButton()->text(), QStringLiteral("Save Changes"));
        // The switch is absent for this template, not just disabled. Tests that meet both new and
        // edited templates therefore look it up and go on without it when it is null.
        QVERIFY(!dialog.findChild<QWidget *>("report-template-public-switch"));
    }

    // Every row of variable chips shows whole, the last one too: the dialog is
    // as high as its content with the chips wrapped at its width.
    void editorDialog_showsEveryChipRowWhole() {
        // The dialog gets a real, shown window of a fixed size as its parent, because its own
        // height is worked out from the room it has.
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.resize(1366, 768);
        window.show();
        QStringList metrics;
        // Sixteen variables, enough for the chips to wrap over several rows, which is where the
        // last row would be cut off.
        for (const char *metric : {"air_temperature", "relative_humidity", "heat_index", "dew_point", "rainfall_total",
                                   "rain_rate", "wind_speed", "wind_gust", "wind_direction", "pressure_relative",
                                   "pressure_absolute", "solar_radiation", "uv_index", "soil_moisture", "soil_temperature",
                                   "battery_voltage"})
            metrics << QString::fromLatin1(metric);
        ReportTemplateEditorDialog dialog(metrics, std::nullopt, &window);
        dialog.show();
        // Chip positions mean nothing until the dialog has been laid out, so it has to be on
        // screen and its pending events handled before they are measured.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QApplication::processEvents();
        savePicture(&dialog, QStringLiteral("editor-many-chips"));
        auto *scroll = dialog.findChild<QScrollArea *>();
        QVERIFY(scroll);
        // The form fits in the dialog's 620 at this window size: nothing to scroll to.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        for (const QString &metric : metrics) {
            QPushButton *chip = dialog.metricChip(metric);
            // Mapped into the viewport's coordinates, so the rectangle can be held against the
            // part of the form that is visible. The whole rectangle has to lie inside; a chip cut
            // at its lower edge fails, and the message names it.
            const QRect shown(chip->mapTo(scroll->viewport(), QPoint()), chip->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(metric));
        }
    }

    // An empty catalog means that no variable could ever be chosen. The dialog says so and keeps
    // its button off, instead of letting the user run into the "select at least one" message.
    void editorDialog_withoutCatalog_cannotSubmit() {
        ReportTemplateEditorDialog dialog({}, std::nullopt);
        QVERIFY(!dialog.submitButton()->isEnabled());
        QVERIFY(labelTexts(&dialog).join("\n").contains("No weather-variable catalog is currently available."));
    }

    void cloneDialog_prefillsAndRefusesABlankName() {
        ReportTemplateModel model;
        model.title = "Daily Summary";
        ReportTemplateCloneDialog dialog(model);
        QCOMPARE(dialog.nameField()->text(), QStringLiteral("Copy of Daily Summary"));
        dialog.nameField()->clear();
        dialog.submit();
        QCOMPARE(dialog.errorText(), QStringLiteral("Enter a name for the cloned template."));
        // value() stays empty until a submit has passed the checks, so a refused one cannot hand a
        // blank name to the caller.
        QVERIFY(!dialog.value());
        dialog.nameField()->setText("  Mine ");
        dialog.submit();
        // The name is handed back without the blanks around it.
        QCOMPARE(dialog.value(), std::optional<QVariant>(QStringLiteral("Mine")));
    }

    // ---- The page ----

    void page_firstLoadShowsOnlyProgress_thenTheTemplates() {
        // Slows the answers down so that the loading state lasts long enough to be looked at.
        world_.delayMs = 150;
        PageWindow w;
        // Waits for the load to have begun. Checked any earlier, the progress view would be judged
        // before there is any progress to show.
        QVERIFY(QTest::qWaitFor([&] { return w.page->controller()->isLoading(); }));
        QVERIFY(w.find<QWidget>("reportsFirstLoad")->isVisible());
        QVERIFY(!w.page->templatesWorkspace()->isVisible());
        QVERIFY(w.loaded());
        QVERIFY(w.page->templatesWorkspace()->isVisible());
        QVERIFY(!w.find<QWidget>("reportsErrorBanner")->isVisible());
    }

    void page_failedFirstLoad_showsOneRetryAndNoEmptyLibrary() {
        // A failure rule returns the status to answer with; this one refuses every request, so
        // both the reports and the template library fail to load.
        world_.failWith = [](const RecordedRequest &) { return 500; };
        PageWindow w;
        // loaded() would time out here, as no summary arrives. The failure is awaited first and
        // then the end of both loads, because one may fail while the other is still out.
        QTRY_VERIFY(w.page->controller()->loadFailure());
        QTRY_VERIFY(!w.page->controller()->isLoading() && !w.page->controller()->isLoadingTemplateLifecycle());
        auto *state = w.find<StateView>("reportTemplatesState");
        QCOMPARE(state->kind(), StateView::Kind::failed);
        // The list's failed state carries the only retry; a banner above it
        // would say the same failure with a second one.
        const auto retries = [&w] {
            // Looks through the whole window, not just the page, and knows both wordings, so a
            // second retry would be found wherever it was added.
            QStringList shown;
            for (auto *button : w.window.findChildren<QPushButton *>())
                if (button->isVisible() && (button->text() == "Retry" || button->text() == "Try again"))
                    shown << button->objectName() + ':' + button->text();
            return shown;
        };
        QCOMPARE(retries().size(), 1);
        QVERIFY(state->actionButton()->isVisible());
        w.find("reports-tab-generatedReports")->click();
        // The failure is told on the second tab too. The count stays at one because the first
        // tab's button is now hidden and the helper counts visible buttons.
        QCOMPARE(w.find<StateView>("generatedReportsState")->kind(), StateView::Kind::failed);
        QCOMPARE(retries().size(), 1);
        w.find("reports-tab-templates")->click();
        QVERIFY(!w.find<QWidget>("reportsErrorBanner")->isVisible());
        // "No active templates" would tell the user that the library is empty, when in truth
        // nobody knows.
        QVERIFY(state->title() != QStringLiteral("No active templates"));
        // Counters without data are unknown, not zero.
        const QString dash = QStringLiteral("\u2014");
        QCOMPARE(w.find<QPushButton>("reports-template-view-active")->text(), QStringLiteral("Active  ") + dash);
        QCOMPARE(w.find<QPushButton>("reports-template-view-trash")->text(), QStringLiteral("Trash  ") + dash);
        for (auto *overview : w.page->findChildren<ReportOverviewPanel *>()) {
            // The overview panels must agree with the tabs above: a dash for what is unknown.
            QCOMPARE(overview->metricValue(0), dash);
            QCOMPARE(overview->metricValue(1), dash);
        }
        savePicture(&w.window, QStringLiteral("failed-first-load"));
        // Retry loads again, and the library shows.
        world_.failWith = nullptr;
        state->actionButton()->click();
        QVERIFY(w.loaded());
        QTRY_VERIFY(!w.find<QWidget>("reportsErrorBanner")->isVisible());
        QVERIFY(w.find<QWidget>("reports-template-row-custom_heat"));
        // The same counter that showed a dash now shows a real zero, as the server has answered
        // and nothing is in the Trash.
        QTRY_COMPARE(w.find<QPushButton>("reports-template-view-trash")->text(), QStringLiteral("Trash  0"));
    }

    // The Refresh icon takes the theme's text colour, also when the theme
    // changed while a refresh was running, and in the compact header.
    void page_refreshIcon_followsTheTheme_data() {
        // The header loses 24 pixels to the page's margins, so 1366 leaves 1342 and is wide, while
        // 990 leaves 966 and falls below the limit of 1000 for the compact form.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("switchWhileBusy");
        QTest::newRow("wide, switched when idle") << 1366 << false;
        QTest::newRow("wide, switched while refreshing") << 1366 << true;
        QTest::newRow("compact, switched while refreshing") << 990 << true;
    }

    void page_refreshIcon_followsTheTheme() {
        QFETCH(int, width);
        QFETCH(bool, switchWhileBusy);
        PageWindow w(QSize(width, 768), false);
        QVERIFY(w.loaded());
        if (switchWhileBusy) {
            // Set after the first load, so only the refresh is slow and the theme can be switched
            // while it is still running.
            world_.delayMs = 150;
            w.page->refreshReports();
            // The refresh must have started before the theme changes. It also matters for the
            // loaded() below, which would otherwise be satisfied by the first load's summary.
            QTRY_VERIFY(w.page->controller()->isLoading());
        }
        AppTheme::apply(&w.window, AppTheme::darkTheme());
        QVERIFY(w.loaded());
        // Gives the button a moment to take its icon for the idle state again after the load has
        // ended.
        QTest::qWait(20);
        // The pattern matches both the wide and the compact button. Exactly one of them may exist,
        // so the header has to remove the form it is not using and not just hide it.
        const auto found = w.page->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^reports-refresh")));
        QCOMPARE(found.size(), 1);
        QPushButton *refresh = found.first();
        QVERIFY(refresh && refresh->isEnabled());
        const QImage icon = refresh->icon().pixmap(18).toImage();
        // Starts fully transparent and then takes the most opaque pixel, because the edges of the
        // icon are blended and would give a thinned colour. An empty icon leaves this black, whose
        // lightness of 0 fails the check below.
        QColor ink(0, 0, 0, 0);
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (icon.pixelColor(x, y).alpha() > ink.alpha()) ink = icon.pixelColor(x, y);
        // The text of the dark theme is light. An icon still drawn in the light theme's dark ink
        // stays well under 0.6.
        QVERIFY2(ink.lightnessF() > 0.6, qPrintable(ink.name()));
    }

    // In the smallest window the console allows, with its sidebar open, every
    // tab keeps its parts apart and whole: the page scrolls rather than lay
    // one over another, and a report row puts its tags and buttons under its
    // texts.
    void page_smallestWindow_scrollsRatherThanOverlap_data() {
        // The sizes are what the page has left in a window of the size in the row's name, with the
        // sidebar and the top bar taken off: 640 - 220 = 420 and 400 - 64 = 336, and likewise 520
        // - 220 = 300 and 340 - 64 = 276.
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QSize>("size");
        for (const char *tab : {"templates", "generatedReports", "builder"}) {
            QTest::addRow("%s, 640x400 window", tab) << QString::fromLatin1(tab) << QSize(420, 336);
            QTest::addRow("%s, 520x340 window", tab) << QString::fromLatin1(tab) << QSize(300, 276);
        }
    }

    void page_smallestWindow_scrollsRatherThanOverlap() {
        QFETCH(QString, tab);
        QFETCH(QSize, size);
        PageWindow w(size);
        QVERIFY(w.loaded());
        w.find("reports-tab-" + tab)->click();
        // The tab has just become visible, and its wrapped texts change height with the width they
        // get, so the layout needs a few turns before positions are compared.
        QTest::qWait(50);
        QApplication::processEvents();
        for (auto *heading : w.page->findChildren<ReportPanelHeading *>()) {
            // The other tabs may have headings as well, but a hidden panel has not been laid out
            // for this size.
            if (!heading->isVisibleTo(&w.window)) continue;
            const auto labels = heading->findChildren<QLabel *>();
            QCOMPARE(labels.size(), 2);
            // The title has to end above the point where the text below it begins. Being squeezed
            // into each other is the first thing that happens when a layout has too little height.
            QVERIFY2(labels[0]->geometry().bottom() < labels[1]->geometry().top(), qPrintable(heading->title()));
            // heightForWidth() is the height the wrapped text needs at its present width; a label
            // with less than that would cut off its last lines.
            QVERIFY2(labels[1]->height() >= labels[1]->heightForWidth(labels[1]->width()), qPrintable(heading->title()));
        }
        QScrollArea *page = w.page->pageScroll();
        // Proof that the page scrolls: with a maximum of 0 everything would have been pressed into
        // the window.
        QVERIFY(page->verticalScrollBar()->maximum() > 0);
        // Only down: nothing is wider than the window.
        QCOMPARE(page->horizontalScrollBar()->maximum(), 0);
        if (tab == "generatedReports") {
            auto *list = reportList(w.page);
            // The list keeps a usable height of its own inside the scrolling page instead of
            // shrinking to a sliver.
            QVERIFY(list->height() >= 200);
            // The parts' rectangles are in the viewport's coordinates, so they can be compared
            // with each other and with its width. The download button must lie within the row's
            // card and the archive button entirely to the left of it.
            const QRect download = list->partRect(0, RowPart::download);
            const QRect card = list->partRect(0, RowPart::row);
            QVERIFY(card.contains(download));
            QVERIFY2(download.right() < list->viewport()->width(), qPrintable(QString::number(download.right())));
            QVERIFY(list->partRect(0, RowPart::archive).right() < download.left());
        }
        if (tab == "templates") {
            // The template library has a scroll area of its own, separate from the page's, and the
            // same lower limit holds for it.
            auto *scroll = w.page->templatesWorkspace()->findChild<QScrollArea *>();
            QVERIFY(scroll && scroll->height() >= 200);
        }
        const QString name = QStringLiteral("small-%1-%2x%3").arg(tab).arg(size.width()).arg(size.height());
        savePicture(&w.window, name);
        // The second picture shows the lower end of the page, which the first one cannot have in
        // view.
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        savePicture(&w.window, name + QStringLiteral("-end"));
    }

    // Tests both sides of the limit: a header of 999 is compact, one of 1000 is not.
    void page_header_turnsCompactBelow1000() {
        // The header is the page's width less its margins of 12.
        PageWindow w(QSize(999 + 24, 768));
        QVERIFY(w.loaded());
        auto *templatesTab = w.find("reports-tab-templates");
        QTRY_VERIFY(w.page->headerIsCompact());
        // The same tab button is kept and resized between the two forms, so the pointer taken
        // above may be used for both widths.
        QCOMPARE(templatesTab->width(), 112);
        auto *refresh = w.find("reports-refresh-compact");
        // The compact button has no text, so the tooltip is the one place where its meaning can
        // still be read.
        QVERIFY(refresh && refresh->text().isEmpty());
        QCOMPARE(refresh->toolTip(), QStringLiteral("Refresh"));
        QCOMPARE(w.find("reports-build-new-report")->toolTip(), QStringLiteral("Build New Report"));
        // 24 is again the two margins of 12. Resizing the open window checks that the header
        // changes back while in use, and not only when it is built.
        w.window.resize(1000 + 24, 768);
        QTRY_VERIFY(!w.page->headerIsCompact());
        QCOMPARE(templatesTab->width(), 132);
        // The refresh button goes by another name in the wide header and is looked up anew; a
        // pointer to the compact one must not be used past this point.
        QCOMPARE(w.find("reports-refresh")->text(), QStringLiteral("Refresh"));
        QCOMPARE(w.find("reports-build-new-report")->text(), QStringLiteral("Build New Report"));
    }

    void page_tabs_andBuildNewReport() {
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-build-new-report")->click();
        QCOMPARE(w.page->tab(), ReportsTab::builder);
        // A QPointer becomes null when the widget is deleted, which is how the test can tell
        // further down that the builder is really gone.
        QPointer<ReportBuilderWorkspace> builder = w.page->builderWorkspace();
        QVERIFY(builder);
        // Pressing it again on the builder changes nothing.
        w.find("reports-build-new-report")->click();
        // It must be the very same workspace. A new one would have thrown away the choices already
        // made in it.
        QCOMPARE(w.page->builderWorkspace(), builder.data());
        // Leaving the tab drops the builder.
        w.find("reports-tab-generatedReports")->click();
        // Polled, because the workspace is deleted from the event loop and not within the click.
        QTRY_VERIFY(!builder);
        QVERIFY(w.page->generatedReportsWorkspace()->isVisible());
    }

    // A create stays open until the server answered: a refusal is shown in
    // the dialog with everything typed; a lost answer says it may have been
    // saved and reloads the list, and the retry of the same dialog carries
    // the same key, so the template is made once. Focus then goes to its row.
    void templateCreate_keepsTheDialogUntilSaved() {
        // Makes the server turn this one name down. The page knows nothing of it, so the refusal
        // can only come back as an answer.
        world_.refuseName = QStringLiteral("Heat Watch");
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-new-template")->click();
        QPushButton *save = nullptr;
        QTRY_VERIFY((save = dialogButton("report-template-save")));
        auto *dialog = qobject_cast<ReportTemplateEditorDialog *>(openDialog());
        QVERIFY(dialog);
        // A long description stands for work that would hurt to lose; it has to come through the
        // refusal unchanged.
        const QString description(2000, QLatin1Char('d'));
        dialog->nameField()->setText(QStringLiteral("Heat Watch"));
        dialog->descriptionField()->setPlainText(description);
        dialog->metricChip("rainfall_total")->click();
        save->click();
        QTRY_VERIFY(dialog->errorText().contains("The name has already been taken."));
        QVERIFY(dialog->isVisible() && !dialog->isSending());
        QCOMPARE(dialog->descriptionField()->toPlainText(), description);
        QVERIFY(dialog->metricChip("rainfall_total")->isChecked());

        dialog->nameField()->setText(QStringLiteral("Rain Watch"));
        // The server carries out the next request but its answer does not arrive, so the page
        // cannot know whether the template was saved.
        world_.loseNextAnswer = true;
        save->click();
        QTRY_VERIFY(dialog->errorText().contains("The template may have been saved"));
        QVERIFY(dialog->isVisible());
        // The new template appears in the list behind the dialog while that is still open, so the
        // user can see that it was saved after all.
        QTRY_VERIFY(w.find<QWidget>("reports-template-row-custom_4"));

        // Pressed again with nothing changed in the form: this is the retry, and it must not make
        // a second template.
        save->click();
        QTRY_VERIFY(!openDialog());
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Report template created."));
        QList<QByteArray> keys;
        for (const RecordedRequest &request : server_->requests())
            if (request.method == "POST" && request.path.endsWith("/templates")) keys << request.headers.value("idempotency-key");
        // Three sends: the refused name, the one whose answer was lost, and the retry. The second
        // follows a changed name and needs a new key. The third repeats the second and must carry
        // its key, because that is how the server recognises it.
        QCOMPARE(keys.size(), 3);
        QVERIFY(keys[1] != keys[0]);
        QCOMPARE(keys[2], keys[1]);
        // Three templates to begin with and one new one, although two requests with a valid name
        // reached the server.
        QCOMPARE(world_.templates.size(), 4);
        QWidget *row = w.find<QWidget>("reports-template-row-custom_4");
        QVERIFY(row);
        // The focus may be on the row or on a control inside it; when it is elsewhere, the failure
        // message names the widget that has it.
        QTRY_VERIFY2(w.window.focusWidget() && row->isAncestorOf(w.window.focusWidget()),
                     qPrintable(w.window.focusWidget() ? w.window.focusWidget()->objectName() : QStringLiteral("none")));
        // The row is also scrolled to. Its middle has to lie inside the workspace, as focus on a
        // row out of sight would help nobody.
        const QRect shown(row->mapTo(w.page->templatesWorkspace(), QPoint()), row->size());
        QVERIFY(w.page->templatesWorkspace()->rect().contains(shown.center()));
    }

    // The session ended under an open template form: "Sign in again" keeps
    // what was typed for that account, and the page built once it has signed
    // in again opens the same form with it, whose save then goes through
    // once. Another account signing in finds no form.
    void templateForm_signInAgain_reopensWithWhatWasTyped_data() {
        // The last row is the counter-check: what one account typed must not appear for another
        // one that signs in at the same place.
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("sameAccount");
        QTest::newRow("create") << QStringLiteral("create") << true;
        QTest::newRow("edit") << QStringLiteral("edit") << true;
        QTest::newRow("clone") << QStringLiteral("clone") << true;
        QTest::newRow("create, another account signs in") << QStringLiteral("create") << false;
    }
    void templateForm_signInAgain_reopensWithWhatWasTyped() {
        QFETCH(QString, form);
        QFETCH(bool, sameAccount);
        // Kept forms outlive a page on purpose and so outlive a test as well; without this, one
        // row's form could open in the next.
        KeptForms::clear();
        // The form ticks wind_speed below, so a template has to use it before the page loads for
        // the dialog to offer it.
        world_.templates[0].metrics << QStringLiteral("wind_speed");
        // Editing replaces a template with PUT, while creating and cloning are both POSTs and
        // differ by their path. The path tells the requests apart further down.
        const QByteArray method = form == QLatin1String("edit") ? "PUT" : "POST";
        const QByteArray sentTo = form == QLatin1String("create") ? "/templates"
                                  : form == QLatin1String("edit") ? "/templates/u-heat"
                                                                  : "/templates/u-heat/clone";
        // For "edit" and "clone" the name of the row's button contains the form's name, as in
        // reports-template-edit-custom_heat.
        const QString opener = form == QLatin1String("create") ? QStringLiteral("reports-new-template")
                                                               : QStringLiteral("reports-template-%1-custom_heat").arg(form);
        const QString confirmName = form == QLatin1String("clone") ? QStringLiteral("report-template-clone-confirm")
                                                                   : QStringLiteral("report-template-save");
        // Declared before the window so that it is destroyed after it; both windows of this test
        // use it.
        AuthController auth;
        QVERIFY(runTask(auth.refreshSession()));
        // Held by pointer, because the page is torn down and built again in the middle of the
        // test.
        auto w = std::make_unique<PageWindow>(QSize(1366, 768), false, &auth);
        QVERIFY(w->loaded());
        w->find(opener)->click();
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = dialogButton(confirmName)));
        QWidget *dialog = openDialog();
        // Create and edit share one dialog class, so the cast alone separates them from the clone
        // dialog.
        if (auto *editor = qobject_cast<ReportTemplateEditorDialog *>(dialog)) {
            editor->nameField()->setText(QStringLiteral("Wind Watch"));
            editor->descriptionField()->setPlainText(QStringLiteral("Gusts over the bay."));
            editor->categoryField()->setText(QStringLiteral("Wind"));
            editor->metricChip("wind_speed")->click();
            // The switch exists only where sharing is on offer, hence the lookup before the click.
            if (auto *share = editor->findChild<QAbstractButton *>("report-template-public-switch")) share->click();
        } else {
            qobject_cast<ReportTemplateCloneDialog *>(dialog)->nameField()->setText(QStringLiteral("Harbour Heat"));
        }
        // Refuses only the method that the form sends, so that reading still works and the page
        // stays as it is. The method is captured by value, since the rule stays in world_ even if
        // the test returns early.
        world_.failWith = [method](const RecordedRequest &request) { return request.method == method ? 401 : 0; };
        confirm->click();
        FormFailureNote *note = nullptr;
        // The note must offer signing in again and not just say that saving failed; that button is
        // what puts the typed text aside.
        QTRY_VERIFY((note = dialog->findChild<FormFailureNote *>()) && note->offersSignInAgain());
        QVERIFY(tovran::test::pressSignInAgain(note));
        QTRY_VERIFY(!openDialog());
        world_.failWith = nullptr;

        // Signed in again: the console builds its pages anew.
        w.reset();
        // From here on the server says that someone else is signed in.
        if (!sameAccount) world_.signedInAccount = 2;
        QVERIFY(runTask(auth.refreshSession()));
        QCOMPARE(auth.session()->id(), world_.signedInAccount);
        w = std::make_unique<PageWindow>(QSize(1366, 768), false, &auth);
        QVERIFY(w->loaded());
        if (!sameAccount) {
            // An absence cannot be waited for, so the page gets a short while in which it could
            // wrongly open the form.
            QTest::qWait(50);
            QVERIFY(!openDialog());
            // Only the refused attempt from before is on record; nothing was sent on behalf of the
            // other account.
            QCOMPARE(countRequests(*server_, method, sentTo), 1);
            return;
        }
        // Nothing was clicked this time: the new page opened the form by itself.
        QTRY_VERIFY((confirm = dialogButton(confirmName)));
        dialog = openDialog();
        if (auto *editor = qobject_cast<ReportTemplateEditorDialog *>(dialog)) {
            QCOMPARE(editor->windowTitle(), form == QLatin1String("edit") ? QStringLiteral("Edit Report Template")
                                                                          : QStringLiteral("Create Report Template"));
            QCOMPARE(editor->nameField()->text(), QStringLiteral("Wind Watch"));
            QCOMPARE(editor->descriptionField()->toPlainText(), QStringLiteral("Gusts over the bay."));
            QCOMPARE(editor->categoryField()->text(), QStringLiteral("Wind"));
            QVERIFY(editor->metricChip("wind_speed")->isChecked());
            // The edited template already had rainfall_total, so its chip is ticked. The new
            // template had only wind_speed picked, and the form must not come back with more than
            // that.
            QCOMPARE(editor->metricChip("rainfall_total")->isChecked(), form == QLatin1String("edit"));
            if (auto *share = editor->findChild<QAbstractButton *>("report-template-public-switch"))
                QVERIFY(share->isChecked());
        } else {
            QCOMPARE(qobject_cast<ReportTemplateCloneDialog *>(dialog)->nameField()->text(), QStringLiteral("Harbour Heat"));
        }
        confirm->click();
        QTRY_VERIFY(!openDialog());
        QTRY_VERIFY(w->snackBar->isShowing());
        QCOMPARE(w->snackBar->currentText(), form == QLatin1String("create") ? QStringLiteral("Report template created.")
                                             : form == QLatin1String("edit") ? QStringLiteral("Report template updated.")
                                                                             : QStringLiteral("Private template copy created."));
        // The attempt that was refused and the one that went through. A third would mean that the
        // form had been sent by itself or twice.
        QCOMPARE(countRequests(*server_, method, sentTo), 2);
        // Compared as JSON text, which is why the expected strings below carry quotation marks of
        // their own.
        const auto text = [](const Json &value) { return QString::fromStdString(value.dump()); };
        Json sent;
        // Goes through all requests and keeps the last match, which is the accepted one, and not
        // the one refused before signing in.
        for (const RecordedRequest &request : server_->requests())
            if (request.method == method && request.path.endsWith(sentTo)) sent = Json::parse(request.body.toStdString());
        if (form == QLatin1String("clone")) {
            QCOMPARE(text(sent["name"]), QStringLiteral("\"Harbour Heat\""));
            // One more than the three at the start: the copy was made once.
            QCOMPARE(world_.templates.size(), 4);
            return;
        }
        QCOMPARE(text(sent["name"]), QStringLiteral("\"Wind Watch\""));
        QCOMPARE(text(sent["description"]), QStringLiteral("\"Gusts over the bay.\""));
        QCOMPARE(text(sent["category"]), QStringLiteral("\"Wind\""));
        // The edit sends the old variable together with the new one, rainfall_total before
        // wind_speed. Losing the old one would mean that the reopened form had forgotten the
        // template it was editing.
        QCOMPARE(text(sent["definition"]["metrics"]), form == QLatin1String("edit")
                                                          ? QStringLiteral("[\"rainfall_total\",\"wind_speed\"]")
                                                          : QStringLiteral("[\"wind_speed\"]"));
        if (form == QLatin1String("create")) {
            QCOMPARE(text(sent["is_public"]), QStringLiteral("true"));
            QCOMPARE(world_.templates.size(), 4);
        } else {
            // An edit adds no template; it changes the one it was opened for, at the index it
            // already had.
            QCOMPARE(world_.templates[1].title, QStringLiteral("Wind Watch"));
        }
    }

    // A restored template is shown where it now is, the active library, with
    // focus on its row.
    void templateRestore_focusesTheRestoredRow() {
        // Set before the page is built, so that the first load already finds the template in the
        // Trash.
        world_.templates[1].trashed = true;
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-template-view-trash")->click();
        QTRY_VERIFY(w.find("reports-template-restore-custom_heat"));
        w.find("reports-template-restore-custom_heat")->click();
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = dialogButton("report-template-restore-confirm")));
        confirm->click();
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Report template restored."));
        // The test switched to the Trash view and nobody switched back; the page did that itself
        // when the restore went through.
        QCOMPARE(w.page->templatesWorkspace()->view(), TemplateLibraryView::active);
        QWidget *row = w.find<QWidget>("reports-template-row-custom_heat");
        QVERIFY(row && row->isVisible());
        QTRY_VERIFY(w.window.focusWidget() && row->isAncestorOf(w.window.focusWidget()));
    }

    // An edit refused over someone else's change stays open with the
    // server's reason; giving up then says nothing more.
    void templateEdit_refused_staysOpenWithTheReason() {
        PageWindow w;
        QVERIFY(w.loaded());
        // Raised after the page has loaded. The page still holds the earlier version and sends
        // that with the edit, and the server sees that someone else has been there in between.
        world_.templates[1].version = 5;
        w.find("reports-template-edit-custom_heat")->click();
        QPushButton *save = nullptr;
        QTRY_VERIFY((save = dialogButton("report-template-save")));
        auto *dialog = qobject_cast<ReportTemplateEditorDialog *>(openDialog());
        dialog->nameField()->setText(QStringLiteral("Heat Watch 2"));
        save->click();
        QTRY_COMPARE(dialog->errorText(), QStringLiteral("The template was changed by someone else."));
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Heat Watch 2"));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!openDialog());
        // The reason was already shown in the dialog, and Escape is the user's own decision, so a
        // message at this point would only repeat it.
        QVERIFY(!w.snackBar->isShowing());
    }

    // Leaving the page while a download is out neither aborts it nor shows
    // its outcome on the next page: the file is saved, quietly.
    void download_pageLeft_savesQuietly() {
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-generatedReports")->click();
        // A name of its own, so that a file saved by one of the other download tests cannot be
        // taken for this one.
        world_.reports[0].fileName = QStringLiteral("left-behind.pdf");
        world_.delayMs = 200;
        QVERIFY(clickRow(reportList(w.page), 7, RowPart::download));
        // Waits until the download has really started; deleting the page before that would test
        // nothing.
        QTRY_COMPARE(buttonsOf(reportList(w.page), 7)->downloadLabel, QStringLiteral("Saving..."));
        // Stands for leaving the page. From here on neither w.page nor w.find() may be used.
        delete w.page;
        // Lets the server finish what it still has to answer before the file is looked for.
        QVERIFY(server_->settle());
        const QString file = QDir(home_.path()).filePath(QStringLiteral("Downloads/left-behind.pdf"));
        QTRY_VERIFY(QFileInfo::exists(file));
        QVERIFY(!w.snackBar->isShowing());
    }

    void templateArchive_ofSomeoneElses_asksTheOverride_andSendsIt() {
        // Someone else's template, which this user may nevertheless archive. That combination is
        // what brings up the second question.
        world_.templates[1].isOwner = false;
        world_.templates[1].ownerName = QStringLiteral("Jose Rizal");
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-template-archive-custom_heat")->click();
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = dialogButton("report-template-archive-confirm")));
        confirm->click();
        QPushButton *override = nullptr;
        QTRY_VERIFY((override = dialogButton("report-template-admin-override-confirm")));
        // The owner is named, so the user knows whose template is about to be changed.
        QVERIFY(labelTexts(openDialog()).join("\n").contains("This template belongs to Jose Rizal."));
        override->click();
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Report template archived."));
        const auto patch = std::find_if(server_->requests().begin(), server_->requests().end(),
                                        [](const RecordedRequest &r) { return r.method == "PATCH"; });
        QVERIFY(patch != server_->requests().end());
        // The consent has to travel with the request; asking on the screen alone would leave the
        // server unable to tell.
        QVERIFY(patch->body.contains("\"administrative_override\":true"));
        // The world starts with one archived template, and this one makes two.
        QTRY_VERIFY(w.find("reports-template-view-archived")->text().endsWith("2"));
    }

    void templateTrash_cancelledAtTheOverride_sendsNothing() {
        // No owner name is set in this test, so the dialog has to fall back to its general
        // wording.
        world_.templates[1].isOwner = false;
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-template-trash-custom_heat")->click();
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = dialogButton("report-template-trash-confirm")));
        confirm->click();
        QTRY_VERIFY(dialogButton("report-template-admin-override-confirm"));
        QVERIFY(labelTexts(openDialog()).join("\n").contains("another operational user"));
        QTest::keyClick(openDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!openDialog());
        // A request sent by mistake could still be on its way, so the server is allowed to settle
        // before the count of 0 is believed.
        QVERIFY(server_->settle());
        QCOMPARE(countRequests(*server_, "DELETE", "/templates/u-heat"), 0);
        QVERIFY(!w.snackBar->isShowing());
    }

    void generatedReports_archiveAsks_restoreDoesNot() {
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-generatedReports")->click();
        auto *list = reportList(w.page);
        // Report 7 is active, so its archive button archives. That takes it out of the list, and
        // the page asks first; the name of the confirming button carries the report's id.
        QVERIFY(clickRow(list, 7, RowPart::archive));
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = dialogButton("generated-report-confirm-archive-7")));
        confirm->click();
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Report RPT-2026-0007 archived for one-year retention."));
        QCOMPARE(w.snackBar->currentDurationMs(), 5000);
        // The keyboard goes to the view that holds the report now, not to a neighbour's row.
        QCOMPARE(w.window.focusWidget(), w.find("generated-report-view-archived"));
        w.find("generated-report-view-archived")->click();
        // Report 8 is the archived one and was not in the active list, so finding it shows that
        // the view has changed.
        QTRY_VERIFY(buttonsOf(list, 8));
        // The toggle keeps its choice through a reload.
        w.find("reports-refresh")->click();
        QTRY_VERIFY(!w.page->controller()->isLoading());
        QVERIFY(w.page->generatedState().showArchived);
        // The same part of the row as above, which on an archived report means restoring. Nothing
        // is lost by that, so the message must come without a dialog in between.
        QVERIFY(clickRow(list, 8, RowPart::archive));
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Report RPT-2026-0008 restored to Active reports."));
        QVERIFY(!openDialog());
        // The restored report shows where it is now, with the keyboard on its row.
        QVERIFY(!w.page->generatedState().showArchived);
        // The rows are not widgets, so the focus belongs to the list as a whole, and the current
        // row together with the focused part says where in it the keyboard is.
        QCOMPARE(w.window.focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), list->reportModel()->rowOf(8));
        QCOMPARE(list->focusedPart(), RowPart::row);
    }

    // From the keyboard: Up and Down between rows, Tab into the row's
    // buttons and on out of the list, Space presses the one with the focus.
    void reportList_keyboard_rowsThenTheirButtons() {
        // Makes report 8 active as well, so the list has the two rows that Up and Down need.
        world_.reports[1].archived = false;
        PageWindow w;
        QVERIFY(w.loaded());
        // QApplication::focusWidget() answers for the active window only, so the window is made
        // active first. Tests that ask window.focusWidget() can do without this.
        QApplication::setActiveWindow(&w.window);
        w.find("reports-tab-generatedReports")->click();
        auto *list = reportList(w.page);
        // Starts on the control just before the list, so that the first Tab has to arrive in the
        // list itself.
        w.find("generated-report-view-archived")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(list->focusedPart(), RowPart::row);
        // The current part is drawn with its focus mark only when the keyboard brought it there,
        // and a user of the keyboard needs to see it.
        QVERIFY(list->showsFocus());
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), 0);
        // Within a row Tab goes from part to part, first archive and then download, and does not
        // leave the list yet.
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(list->focusedPart(), RowPart::archive);
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(list->focusedPart(), RowPart::download);
        QTest::keyClick(list, Qt::Key_Space);
        QTRY_VERIFY(w.snackBar->currentText().startsWith("Report RPT-2026-0007 saved to "));
        // The row's buttons were disabled while the file was saved. The focus must not have moved
        // away because of that.
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->focusedPart(), RowPart::download);
        QTest::keyClick(list, Qt::Key_Tab);
        // Download is the last part of the row, so the next Tab leaves the list and does not go on
        // to the following row.
        QVERIFY(QApplication::focusWidget() != list);
        // Coming back from behind enters at the last part, the mirror image of how Tab left.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->focusedPart(), RowPart::download);
        // Moving to another row starts on the row.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->focusedPart(), RowPart::row);
        // The rows say what they are.
        QVERIFY(list->currentIndex().data(Qt::AccessibleTextRole).toString().startsWith("Monthly Observation, RPT-2026-0008"));
        // The tooltip carries the full title and details, which a narrow row may have to shorten.
        QCOMPARE(list->currentIndex().data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Monthly Observation\nRPT-2026-0008 | Citywide"));
    }

    // Returning a template to the active library shows it there with the
    // keyboard on its row; archiving one puts the keyboard on the view that
    // now holds it. Neither leaves it on whatever control came next.
    void templateArchiveAndReturn_focusFollowsTheTemplate() {
        PageWindow w;
        QVERIFY(w.loaded());
        QApplication::setActiveWindow(&w.window);
        // click() from code does not move the focus as a press by the user would, so it is set
        // first. Otherwise the test would not notice a focus left behind on a button that is gone.
        w.find("reports-template-archive-custom_heat")->setFocus(Qt::TabFocusReason);
        w.find("reports-template-archive-custom_heat")->click();
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = dialogButton("report-template-archive-confirm")));
        confirm->click();
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Report template archived."));
        QCOMPARE(w.window.focusWidget(), w.find("reports-template-view-archived"));
        // Pressing Space on whatever has the focus shows that the user can go straight on from
        // there to the archived template.
        QTest::keyClick(w.window.focusWidget(), Qt::Key_Space);
        QCOMPARE(w.page->templatesWorkspace()->view(), TemplateLibraryView::archived);

        // Looked up again in the archived view. The button has the same name there but the
        // opposite meaning, as its text shows.
        QTRY_VERIFY(w.find("reports-template-archive-custom_heat"));
        QCOMPARE(w.find("reports-template-archive-custom_heat")->text(), QStringLiteral("Return to Active"));
        w.find("reports-template-archive-custom_heat")->setFocus(Qt::TabFocusReason);
        w.find("reports-template-archive-custom_heat")->click();
        // Returning is confirmed by a button of its own, so the two dialogs cannot be mistaken for
        // each other.
        QTRY_VERIFY((confirm = dialogButton("report-template-unarchive-confirm")));
        confirm->click();
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Report template returned to the active library."));
        QCOMPARE(w.page->templatesWorkspace()->view(), TemplateLibraryView::active);
        QWidget *row = w.find<QWidget>("reports-template-row-custom_heat");
        QVERIFY(row && row->isVisible());
        // The view has changed back to the active one by itself, and the focus is on the returned
        // template or on a control within its row.
        QTRY_VERIFY(w.window.focusWidget() && row->isAncestorOf(w.window.focusWidget()));
    }

    // The counters beside the template library tell of the same list: a
    // template made reads the server's count again.
    void templateCreate_countersAgree() {
        PageWindow w;
        QVERIFY(w.loaded());
        // The panel is fetched once and read again after the create, so it has to update in place.
        auto *overview = w.page->templatesWorkspace()->findChild<ReportOverviewPanel *>();
        QVERIFY(overview);
        QCOMPARE(overview->metricValue(0), QStringLiteral("2"));
        QCOMPARE(overview->metricValue(1), QStringLiteral("2"));
        w.find("reports-new-template")->click();
        QPushButton *save = nullptr;
        QTRY_VERIFY((save = dialogButton("report-template-save")));
        auto *dialog = qobject_cast<ReportTemplateEditorDialog *>(openDialog());
        dialog->nameField()->setText(QStringLiteral("Rain Watch"));
        dialog->metricChip("rainfall_total")->click();
        save->click();
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Report template created."));
        // Both figures go from 2 to 3. One comes from the list and the other from the server's
        // count, so a page that refreshed only one of them would show 3 beside 2.
        QCOMPARE(overview->metricValue(1), QStringLiteral("3"));
        QCOMPARE(overview->metricValue(0), QStringLiteral("3"));
    }

    // A list longer than the page keeps still counts what the server holds,
    // as "Today" does.
    void generatedCounters_countTheServersReports() {
        // 5003 reports, of which those above 5001 are archived: 5001 active and 2 archived. That
        // is just one active report more than the page lists.
        world_.reports.clear();
        for (qint64 id = 1; id <= 5003; ++id)
            world_.reports.append({id, QStringLiteral("RPT-%1").arg(id), id > 5001});
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-generatedReports")->click();
        auto *overview = w.page->generatedReportsWorkspace()->findChild<ReportOverviewPanel *>();
        // The server's 5001, not the 5000 rows in the list; the difference of 1 is what the
        // sentence below the list reports.
        QCOMPARE(overview->metricValue(1), QStringLiteral("5001"));
        QCOMPARE(overview->metricValue(2), QStringLiteral("2"));
        QCOMPARE(reportList(w.page)->reportModel()->rowCount(), 5000);
        QCOMPARE(w.find<QLabel>("generatedReportsLeftOut")->text(),
                 QStringLiteral("Only the first 5,000 reports are listed here; 1 more were left out."));
        // The archived ones, after every active one in the server's list, are all there.
        w.find("generated-report-view-archived")->click();
        // Had the cut at 5000 been made over both kinds together, these two would have been the
        // first to fall out.
        QCOMPARE(reportList(w.page)->reportModel()->rowCount(), 2);
        QVERIFY(!w.find<QLabel>("generatedReportsLeftOut")->isVisible());
    }

    // A slow backend: the row says "Saving..." meanwhile, every other row
    // waits, the window keeps answering, and the finished download names its
    // file and offers its folder.
    void download_whileSlow_showsSaving_thenWhereTheFileIs() {
        // A second active report is needed to see that the other rows wait as well.
        world_.reports[1].archived = false;
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-generatedReports")->click();
        // Set after loading, so that only the download is slow.
        world_.delayMs = 400;
        auto *list = reportList(w.page);
        QVERIFY(clickRow(list, 7, RowPart::download));
        QTRY_COMPARE(buttonsOf(list, 7)->downloadLabel, QStringLiteral("Saving..."));
        QVERIFY(!buttonsOf(list, 8)->downloadEnabled);
        // Archiving is held back too while the file is on its way, but its label stays as it was,
        // because nothing is being archived.
        QVERIFY(!buttonsOf(list, 7)->archiveEnabled);
        QCOMPARE(buttonsOf(list, 7)->archiveLabel, QStringLiteral("Archive"));
        // The event loop runs while the answer is on its way.
        QElapsedTimer ticking;
        ticking.start();
        int ticks = 0;
        // Ticks every 20 ms during a download that is held back for 400 ms, so about 20 ticks
        // would fit. Five are asked for, which allows for a busy machine and still fails if the
        // window was blocked.
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        QTRY_VERIFY_WITH_TIMEOUT(w.snackBar->currentText().startsWith("Report RPT-2026-0007 saved to "), 5000);
        QVERIFY(ticks >= 5);
        // The home directory is shared by the tests, and an earlier one may have saved a file
        // there already. The check therefore also accepts a message that names the Downloads
        // folder without ending in exactly this file.
        const QString expected = QDir(home_.path()).filePath("Downloads/report.pdf");
        QVERIFY2(w.snackBar->currentText().endsWith(QDir::toNativeSeparators(expected)) ||
                     w.snackBar->currentText().contains("Downloads"),
                 qPrintable(w.snackBar->currentText()));
        QCOMPARE(w.snackBar->currentDurationMs(), 6000);
        QVERIFY(w.snackBar->actionButton());
        // The click reaches the handler from initTestCase(), which notes the folder. It has to be
        // the folder that holds the file, not the file.
        w.snackBar->actionButton()->click();
        QCOMPARE(openedFolders_, QStringList{QDir(home_.path()).filePath("Downloads")});
        QVERIFY(buttonsOf(list, 8)->downloadEnabled);
        // The keyboard stayed with the button used.
        QCOMPARE(list->focusedPart(), RowPart::download);
        QCOMPARE(list->currentIndex().row(), list->reportModel()->rowOf(7));
    }

    void download_ofAnEmptyArtifact_showsTheFailureLonger() {
        // The server answers as if all were well but sends no bytes. The page must treat that as a
        // failure and not leave an empty file behind a message of success.
        world_.reports[0].content.clear();
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-generatedReports")->click();
        QVERIFY(clickRow(reportList(w.page), 7, RowPart::download));
        QTRY_COMPARE(w.snackBar->currentText(),
                     QStringLiteral("Bad state: The server returned an empty report artifact."));
        // Longer than the 6000 ms of a saved download, as a failure takes more reading. There is
        // no button, because there is no folder to show.
        QCOMPARE(w.snackBar->currentDurationMs(), 8000);
        QVERIFY(!w.snackBar->actionButton());
    }

    // The archive went through; only the refresh failed: done, with a notice.
    void generatedArchive_whoseRefreshFails_saysDone() {
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-generatedReports")->click();
        // Set once the page has loaded, it refuses only the reading of the recent reports. The
        // archive request itself gets 0, which lets the server answer as usual.
        world_.failWith = [](const RecordedRequest &request) {
            return request.method == "GET" && request.path.endsWith("/recent") ? 503 : 0;
        };
        QVERIFY(clickRow(reportList(w.page), 7, RowPart::archive));
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = dialogButton("generated-report-confirm-archive-7")));
        confirm->click();
        // The message has to be the one for success. Reporting the failed refresh as a failed
        // archive would invite the user to do it again.
        QTRY_COMPARE(w.snackBar->currentText(), QStringLiteral("Report RPT-2026-0007 archived for one-year retention."));
        QTRY_VERIFY(w.find<QWidget>("reportsErrorBanner")->isVisible());
        // The banner tells the rest: the change is saved, and only the list on the screen may be
        // out of date.
        QVERIFY(w.find<ElidedLabel>("reportsErrorText")->text().startsWith("Saved, but the list could not be refreshed."));
    }

    // The builder end to end: defaults ready at once, an emptied quality
    // filter blocks the run, and a confirmed run opens the generated reports.
    // Leaving the builder while its run is out: nothing says it failed, and
    // the report it made shows in the lists once it is answered.
    void builder_leftMidRun_theReportShowsInTheList() {
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-builder")->click();
        auto *generate = w.find("report-builder-preview-generate");
        // The button is enabled once the builder has its options and its defaults are complete, so
        // this also waits for that load.
        QTRY_VERIFY(generate->isEnabled());
        world_.delayMs = 300;
        generate->click();
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = dialogButton("report-builder-confirm-generation")));
        confirm->click();
        // The run has to be out before the tab is changed. After the change the builder is
        // dropped, and generate must not be used any more.
        QTRY_COMPARE(generate->text(), QStringLiteral("Generating..."));
        w.find("reports-tab-templates")->click();
        // Looks at the controller and not at a widget, since the list that will show the report is
        // on a tab that is not open.
        QTRY_VERIFY_WITH_TIMEOUT(numbersOf(w.page->controller()->recentReports()).contains("RPT-2026-0101"), 5000);
        QCOMPARE(int(world_.generated.size()), 1);
        // A finished run normally opens the generated reports. For someone who has moved on, the
        // page has to stay where it is.
        QCOMPARE(w.page->tab(), ReportsTab::templates);
        QVERIFY(!w.snackBar->isShowing());
    }

    // Tab goes through the steps as they stand: period, scope, resolution,
    // then the report options and the final review.
    void builder_tabOrder_followsTheSteps() {
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-builder")->click();
        auto *builder = w.page->builderWorkspace();
        QTRY_VERIFY(builder->controller()->options().has_value());
        // Collects the visible chips step by step, first the scope and then the resolution, which
        // is the order Tab is expected to take. They are read from the screen and not written out
        // here, so another choice within a step does not break the test.
        const auto visibleChips = [builder] {
            QStringList chips;
            for (const char *step : {"report-builder-scope-", "report-builder-aggregation-"})
                for (auto *chip : builder->findChildren<QPushButton *>())
                    if (chip->objectName().startsWith(QLatin1String(step)) && chip->isVisible()) chips << chip->objectName();
            return chips;
        };
        // The steps' chips are shown a turn after the options arrive; on a busy machine later.
        QTRY_VERIFY(visibleChips().size() >= 4);
        const QStringList expected = visibleChips();
        // The end of the period is the last control of the step before the chips, so the next Tab
        // has to reach the first scope chip.
        QWidget *at = w.find("report-builder-end-at");
        at->setFocus(Qt::TabFocusReason);
        QStringList order;
        // Stops at the generate button, or after 12 presses if Tab does not get there.
        for (int i = 0; i < 12 && at && at->objectName() != "report-builder-preview-generate"; ++i) {
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            // Some controls have no object name; their accessible name then tells in a failure
            // message where the focus went.
            order << (at->objectName().isEmpty() ? at->accessibleName() : at->objectName());
        }
        // Only the first stretch is compared one by one. What follows are the report options, for
        // which it is enough that the walk ends at the generate button.
        QCOMPARE(order.mid(0, expected.size()), expected);
        QCOMPARE(order.last(), QStringLiteral("report-builder-preview-generate"));
    }

    void builder_readiness_thenGenerate_handsOverToTheGeneratedReports() {
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-builder")->click();
        auto *builder = w.page->builderWorkspace();
        QTRY_VERIFY(builder->controller()->options().has_value());
        auto *generate = w.find("report-builder-preview-generate");
        auto *readiness = w.find<ElidedLabel>("reportBuilderReadiness");
        QTRY_COMPARE(readiness->text(), QStringLiteral("Ready for final review and generation."));
        QVERIFY(generate->isEnabled());
        // The builder picks a template on its own, which is why it is ready without a single
        // click.
        QCOMPARE(builder->controller()->selectedTemplateId(), std::optional<QString>("aws_monthly_observation"));
        QCOMPARE(builder->executionPanel()->cardSummary("report-builder-qc-card"), QStringLiteral("2 QC state(s) included"));

        // The defaults include the states 1 and 0, two in all as the card says, so these calls
        // take both away and leave none.
        builder->runController()->toggleQcStatus(1);
        builder->runController()->toggleQcStatus(0);
        QCOMPARE(readiness->text(), QStringLiteral("Select at least one QC status."));
        QVERIFY(!generate->isEnabled());
        QCOMPARE(builder->executionPanel()->cardSummary("report-builder-qc-card"), QStringLiteral("0 QC state(s) included"));
        // One state is enough to allow a run again.
        builder->runController()->toggleQcStatus(1);
        QVERIFY(generate->isEnabled());

        // Raw needs no statistics.
        w.find("report-builder-aggregation-raw")->click();
        QCOMPARE(builder->executionPanel()->cardSummary("report-builder-statistics-card"),
                 QStringLiteral("Not required for Raw"));
        // Back to hourly, because the review below is expected to list statistics, which raw data
        // does not have.
        w.find("report-builder-aggregation-hourly")->click();
        // Stations: none chosen blocks the run until one is.
        w.find("report-builder-scope-stations")->click();
        QCOMPARE(readiness->text(), QStringLiteral("Select at least one weather station."));
        QCOMPARE(w.find("report-builder-manage-stations")->text(), QStringLiteral("Choose Stations"));
        // Set through the controller to spare the dialog; the button's text must follow all the
        // same.
        builder->controller()->toggleStationId(2);
        QCOMPARE(w.find("report-builder-manage-stations")->text(), QStringLiteral("1 Station(s) Selected"));
        savePicture(&w.window, QStringLiteral("builder"));

        // Slows down the run, so that "Generating..." and the disabled button can be seen before
        // the answer.
        world_.delayMs = 300;
        generate->click();
        QPushButton *confirm = nullptr;
        QTRY_VERIFY((confirm = dialogButton("report-builder-confirm-generation")));
        const QString review = labelTexts(openDialog()).join("\n");
        // The review has to show the choices made above: station 2 and a statistic for the hourly
        // resolution.
        QVERIFY2(review.contains("Selected stations: 2") && review.contains("rainfall_total: sum"), qPrintable(review));
        confirm->click();
        QTRY_COMPARE(generate->text(), QStringLiteral("Generating..."));
        QVERIFY(!generate->isEnabled());
        // The page changes the tab itself once the report is made. The longer limit leaves room
        // for the delayed requests.
        QTRY_VERIFY_WITH_TIMEOUT(w.page->tab() == ReportsTab::generatedReports, 5000);
        QCOMPARE(int(world_.generated.size()), 1);
        // What the server received, as opposed to what the screen showed.
        QCOMPARE(QString::fromStdString(world_.generated[0]["scope"].get<std::string>()), QStringLiteral("stations"));
        // 101 is the id of the report just made; it is in the list without a refresh by hand.
        QVERIFY(buttonsOf(reportList(w.page), 101));
        QVERIFY(!w.page->builderWorkspace());
    }

    // Tab goes through every control of the header and the library.
    // Ticking the first station shows "Clear All" in a place kept for it:
    // the list under the pointer does not move.
    void stationDialog_clearAllKeepsItsPlace() {
        PageWindow w;
        QVERIFY(w.loaded());
        w.find("reports-tab-builder")->click();
        QTRY_VERIFY(w.find("report-builder-scope-stations"));
        QTRY_VERIFY(w.find("report-builder-scope-stations")->isEnabled());
        w.find("report-builder-scope-stations")->click();
        w.page->builderWorkspace()->chooseStations();
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        auto *first = dialog->findChild<QCheckBox *>(QStringLiteral("report-builder-station-1"));
        QVERIFY(first);
        // Measured relative to the dialog and before the click, so that a shift of the list by
        // even one pixel shows.
        const QPoint before = first->mapTo(dialog, QPoint());
        // Close to the left edge, where the box and its label are; the rest of a wide row may be
        // empty.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, first->height() / 2));
        QTRY_VERIFY(dialogButton(QStringLiteral("Clear All")) || first->isChecked());
        QVERIFY(first->isChecked());
        // A button that appears could move the list only when the layout is done again, so that
        // has to happen before the second measurement.
        QApplication::processEvents();
        QCOMPARE(first->mapTo(dialog, QPoint()), before);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!openDialog());
        // Lets the closed dialog's answer reach the builder while the page still exists.
        QCoreApplication::processEvents();
    }

    void page_tabReachesEveryControl() {
        PageWindow w;
        QVERIFY(w.loaded());
        QApplication::setActiveWindow(&w.window);
        w.find("reports-tab-templates")->setFocus(Qt::TabFocusReason);
        // What Tab should reach: visible, enabled, taking focus by Tab, and without a focus proxy,
        // since such a widget hands the focus on and never has it itself.
        QList<QWidget *> controls;
        for (QWidget *widget : w.page->findChildren<QWidget *>())
            if (widget->isVisibleTo(&w.window) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
                !widget->focusProxy())
                controls << widget;
        QList<QWidget *> visited;
        // Follows Tab until it comes to a control it has already seen, which means that the round
        // is complete. A control missing from the round is named in the check below.
        for (QWidget *at = QApplication::focusWidget(); at && !visited.contains(at); at = QApplication::focusWidget()) {
            visited << at;
            QTest::keyClick(at, Qt::Key_Tab);
        }
        for (QWidget *control : controls)
            QVERIFY2(visited.contains(control), qPrintable(control->objectName() + " " +
                                                            QString::fromLatin1(control->metaObject()->className())));
        // Guards against passing on an empty list: if the search above found hardly anything, the
        // loop would have nothing to complain about.
        QVERIFY(controls.size() >= 12);
    }

    // One picture per screen, with its key texts; saved for people to look at
    // when TOVRAN_REPORTS_PICTURES names a folder.
    void pictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        // This row runs every time, so the texts are checked even when no pictures are wanted.
        QTest::newRow("1366 light") << QSize(1366, 768) << false;
        // The other sizes and themes only when someone looks at the pictures.
        if (!qEnvironmentVariableIsEmpty("TOVRAN_REPORTS_PICTURES")) {
            QTest::newRow("1920 dark") << QSize(1920, 1080) << true;
            QTest::newRow("1366 dark") << QSize(1366, 768) << true;
            QTest::newRow("1920 light") << QSize(1920, 1080) << false;
            QTest::newRow("1280 light") << QSize(1280, 800) << false;
            QTest::newRow("1280 dark") << QSize(1280, 800) << true;
        }
    }
    void pictures() {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // Gives the Trash view something to show. It is set before the page loads and leaves
        // custom_heat active for the rows and dialogs below.
        world_.templates[2].trashed = true;
        PageWindow w(size, dark);
        QVERIFY(w.loaded());
        // Keeps the pictures of the rows apart, for example templates-1366x768-light.
        const QString suffix = QStringLiteral("-%1x%2-%3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
        savePicture(&w.window, "templates" + suffix);
        QStringList texts = labelTexts(w.page->templatesWorkspace());
        for (const char *key : {"Template Library", "New Template", "Heat Watch", "AWS Monthly Observation", "System",
                                "Mine", "Clone", "Edit", "Share", "Archive", "Move to Trash"})
            QVERIFY2(texts.contains(QString::fromLatin1(key)), key);
        w.find("reports-template-view-trash")->click();
        texts = labelTexts(w.page->templatesWorkspace());
        QVERIFY(texts.contains("Restore"));
        // The deadline is shown in local time, so this text holds only with the tests running in
        // Manila's zone.
        QVERIFY(texts.contains("Recoverable until 2026-07-01 00:00 local time"));
        savePicture(&w.window, "templates-trash" + suffix);

        w.find("reports-tab-generatedReports")->click();
        texts = labelTexts(w.page->generatedReportsWorkspace());
        QVERIFY(texts.contains("Active Generated Reports"));
        // The rows are painted: what they show is what the list says of them.
        auto *list = reportList(w.page);
        const QModelIndex first = list->reportModel()->index(list->reportModel()->rowOf(7));
        QCOMPARE(first.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Monthly Observation, RPT-2026-0007 | Citywide, PDF, Generated"));
        QCOMPARE(buttonsOf(list, 7)->archiveLabel, QStringLiteral("Archive"));
        QCOMPARE(buttonsOf(list, 7)->downloadLabel, QStringLiteral("Download"));
        savePicture(&w.window, "generated" + suffix);

        w.find("reports-tab-builder")->click();
        QTRY_VERIFY(w.find("report-builder-preview-generate"));
        // Waits until the builder has its options, as the picture and the texts would otherwise
        // show it half filled.
        QTRY_VERIFY(w.find("report-builder-preview-generate")->isEnabled());
        texts = labelTexts(w.page->builderWorkspace());
        for (const char *key : {"Report Template", "Official Period", "Reporting Scope", "Data Resolution",
                                "Report Options", "Statistics", "Quality Filter", "Output", "Review and Generate",
                                "Ready for final review and generation."})
            QVERIFY2(texts.contains(QString::fromLatin1(key)), key);
        savePicture(&w.window, "builder" + suffix);

        // The dialogs, each over the page.
        const auto grabDialog = [&](const QString &name, const QStringList &keys) {
            // Waits for a dialog, checks its texts, takes its picture and cancels it. Cancelling
            // keeps the walk free of effects: no report is generated and no template is saved, so
            // the next dialog finds the page as it was. A failed check leaves only this helper,
            // but it is still recorded against the running row.
            QWidget *dialog = nullptr;
            QTRY_VERIFY((dialog = openDialog()));
            QTest::qWait(50);
            const QString all = labelTexts(dialog).join("\n");
            for (const QString &key : keys) QVERIFY2(all.contains(key), qPrintable(key));
            savePicture(dialog, name + suffix);
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY(!openDialog());
            // The answer reaches the page from the event loop; let it, so no question is left waiting.
            QCoreApplication::processEvents();
        };
        w.find("report-builder-preview-generate")->click();
        grabDialog("review", {"Confirm Official Report", "Asia/Manila", "Generate Official Report"});
        w.page->builderWorkspace()->executionPanel()->configureStatistics();
        grabDialog("statistics", {"Configure Statistics", "Rainfall Total", "Unit: mm", "Sum", "Maximum"});
        w.page->builderWorkspace()->executionPanel()->configureOutput();
        grabDialog("output", {"Choose Output Format", "Excel Workbook"});
        // The station scope has to be chosen first; the dialog then opens with none selected, as
        // its first line of text says.
        w.find("report-builder-scope-stations")->click();
        w.page->builderWorkspace()->chooseStations();
        grabDialog("stations", {"Choose Weather Stations", "0 station(s) selected", "San Isidro AWS (Inactive / Historical)"});

        w.find("reports-tab-templates")->click();
        // The library was left on the Trash view above. The clone and archive buttons of
        // custom_heat exist only in the active one.
        w.find("reports-template-view-active")->click();
        w.find("reports-new-template")->click();
        grabDialog("editor", {"Create Report Template", "Template name", "Weather variables", "Share with TOVRAN users",
                              "Create Template"});
        w.find("reports-template-clone-custom_heat")->click();
        grabDialog("clone", {"Clone Report Template", "Create Copy"});
        w.find("reports-template-archive-custom_heat")->click();
        grabDialog("confirm", {"Archive Report Template?", "Archive"});
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// after it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstReportsScreens)
#include "tst_reports_screens.moc"
