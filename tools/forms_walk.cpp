/*
 * Runs the application against a local backend in the same process, drives its admin pages with
 * keys, clicks and direct widget calls, and saves numbered screenshots. walk() starts the backend,
 * points the application at it, signs in and then calls one helper per page, handing most of them
 * the backend by reference. Those helpers swap in a new backend on the same port, so that the open
 * session is no longer known, picture the refusal and sign in again. They expect a signed-in
 * dashboard and bring it back before the next one starts. Where showing a dialog would block the
 * walk, a timer armed beforehand answers it.
 */
#include "app/window_root.h"
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/alerts/pages/alerts_page.h"
#include "features/alerts/widgets/create_incident_report_dialog.h"
#include "features/app_update/widgets/update_available_dialog.h"
#include "features/console/admin_dashboard_screen.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "features/integrations/pages/api_management_page.h"
#include "features/reports/widgets/report_template_dialogs.h"
#include "features/reports/widgets/reports_view_rules.h"
#include "features/reports/widgets/reports_workspace_parts.h"
#include "features/stations/widgets/station_add_dialog.h"
#include "features/users/pages/users_page.h"
#include "features/users/widgets/admin_user_form_dialog.h"
#include "features/users/widgets/user_approval_panel.h"
#include "shared/auth/auth_scope.h"
#include "shared/auth/login_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/platform/windows/window_control.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/secure_app_theme_preference_store.h"
#include "shared/widgets/date_time_pickers.h"
#include "shared/widgets/drop_down_wheel_guard.h"
#include "shared/widgets/enter_presses_button.h"
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/material_icon.h"
#include "support/picture_app.h"
#include "support/test_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tovran;
using tovran::test::findInMainWindow;
using tovran::test::pictureMainWindow;
using tovran::test::runTask;

// A scripted walk through the console's forms and dialogs on a real display
// (run under Xvfb with a window manager), saving a picture of the whole
// screen at each step. It checks little and is no test: build it on demand
// (ninja forms_walk), set TOVRAN_WALK_DIR to run it; TOVRAN_WALK_THEME picks
// "light" or "dark". The window fills the screen's free area.
class FormsWalk : public QObject {
    Q_OBJECT

    QString dir_;
    // Raised before each use, so the first picture is numbered 01 and the files sort by name in
    // the order of the walk.
    int step_ = 0;

    // The wait runs the event loop, so pending repaints and focus changes are done before the
    // screen is read. The focus goes to the log because a picture does not always show it.
    void shoot(const QString &name) {
        QTest::qWait(400);
        // The number is padded to two digits: the first call, with "users-create-after-wheel",
        // saves <dir>/01-users-create-after-wheel.png.
        const QString path = QStringLiteral("%1/%2-%3.png").arg(dir_).arg(++step_, 2, 10, QLatin1Char('0')).arg(name);
        // Window 0 stands for the whole screen, so separate top-level windows such as dialogs and
        // popups are in the picture too.
        QGuiApplication::primaryScreen()->grabWindow(0).save(path);
        qInfo().noquote() << name << "focus:"
                          << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() +
                                                                QStringLiteral(" ") +
                                                                QString::fromLatin1(QApplication::focusWidget()
                                                                                        ->metaObject()
                                                                                        ->className())
                                                          : QStringLiteral("<none>"));
    }

    // Finds the first visible top-level widget of type T, or null, which lets it serve as the
    // condition of a QTRY_ macro. The cast also accepts derived classes, so the default T finds a
    // dialog of whatever class is open.
    template <typename T = QDialog>
    static T *openDialog() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<T *>(top); dialog && dialog->isVisible()) return dialog;
        }
        return nullptr;
    }

    // Rejects the dialogs that are visible now, as cancelling would. The list is taken once, so a
    // dialog that appears in response is not closed by the same call.
    static void closeDialogs() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible()) dialog->done(QDialog::Rejected);
        }
        // Gives the event loop time to run what follows the closing, such as deferred deletes and
        // code waiting for the dialog's result.
        QTest::qWait(300);
    }

    // Sends input through the X server rather than into a widget, so it takes the same way as a
    // real mouse. execute() blocks until the tool has exited, which keeps the events in order.
    static void xdotool(const QStringList &arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); }
    // Button 5 is wheel down under X11, so notches = 3 gives three separate clicks of one notch
    // each.
    static void wheelOver(QWidget *widget, int notches) {
        // The tool moves the pointer in screen coordinates, so the widget's centre is mapped out
        // of its own coordinates first.
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        for (int i = 0; i < notches; ++i) xdotool({QStringLiteral("click"), QStringLiteral("5")});
        QTest::qWait(400);
    }

    // Used at the start and again after each refused session. Like the other helpers it must
    // return void, because the QTest macros leave a failing function with a bare return.
    void signIn() {
        auto *login = new LoginScreen;
        findInMainWindow<Navigator>()->push(login);
        QTest::qWait(800);
        // No name is given, so this takes the first line edit found in the screen. The e-mail
        // field has to stay ahead of the password field for this to hold.
        login->findChild<QLineEdit *>()->setText(QStringLiteral("admin@tovran.demo"));
        login->passwordField()->setText(QStringLiteral("AdminDemo2025"));
        // Return in the password field sends the form, so no button is looked up. The dashboard
        // appearing is the sign that the login went through.
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(findInMainWindow<AdminDashboardScreen>(), 10000);
        QTest::qWait(1500);
    }

    // Users: the wheel over a picked barangay, Enter from the last field, a
    // refused session in the form, and the reject dialog.
    void walkUsers(std::unique_ptr<devbackend::DevBackend> &backend) {
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::users);
        QTest::qWait(2500);
        auto *page = findInMainWindow<UsersPage>();
        QVERIFY(page);

        // The task is kept while the dialog is driven and is run to its end only after the dialog
        // has closed. Running it here would wait for an answer before a field could be filled.
        auto creating = page->openCreateUser();
        QTRY_VERIFY_WITH_TIMEOUT(openDialog<AdminUserFormDialog>(), 5000);
        auto *dialog = openDialog<AdminUserFormDialog>();
        QTest::qWait(600);
        auto *role = dialog->findChild<QComboBox *>(QStringLiteral("roleField"));
        role->setFocus(Qt::TabFocusReason);
        // Setting the index from code does not emit activated(), which Qt keeps for a user's
        // choice. It is emitted by hand on the next line so that code listening for a pick reacts.
        role->setCurrentIndex(role->findText(QStringLiteral("BDRRM User")));
        emit role->activated(role->currentIndex());
        auto *barangay = dialog->findChild<QComboBox *>(QStringLiteral("barangayField"));
        // The barangay list depends on the role just picked and may fill later, so both its
        // visibility and its entries are waited for.
        QTRY_VERIFY_WITH_TIMEOUT(barangay->isVisible() && barangay->count() > 0, 5000);
        // A real pick: the list opened and an entry chosen with the keys.
        barangay->setFocus(Qt::TabFocusReason);
        barangay->showPopup();
        QTest::qWait(300);
        const int bucal = barangay->findText(QStringLiteral("Bucal"));
        if (auto *view = barangay->view()) {
            // findText() gives -1 when the name is not in the list, and qMax turns that into row
            // 0, so some entry is picked in either case.
            view->setCurrentIndex(view->model()->index(qMax(0, bucal), 0));
            // The key goes to the list and not to the combo box, because the open popup is what
            // takes the keys and commits the marked row.
            QTest::keyClick(view, Qt::Key_Return);
        }
        QTest::qWait(300);
        // Kept from before the wheel moves, so the log line can show both values. The same name
        // twice means the wheel left the choice alone, and the scroll value shows how far the form
        // is scrolled.
        const QString picked = barangay->currentText();
        wheelOver(barangay, 3);
        qInfo().noquote() << "wheel over the picked barangay:" << picked << "->" << barangay->currentText()
                          << "focused" << barangay->hasFocus() << "scrolled to"
                          << dialog->findChild<QScrollArea *>()->verticalScrollBar()->value();
        shoot(QStringLiteral("users-create-after-wheel"));
        // The dialog must be finished before runTask(), since the task waits for its result.
        dialog->done(QDialog::Rejected);
        runTask(std::move(creating));

        creating = page->openCreateUser();
        QTRY_VERIFY_WITH_TIMEOUT(openDialog<AdminUserFormDialog>(), 5000);
        dialog = openDialog<AdminUserFormDialog>();
        QTest::qWait(600);
        auto *confirmation = dialog->findChild<QLineEdit *>(QStringLiteral("confirmationField"));
        dialog->findChild<QLineEdit *>(QStringLiteral("passwordField"))->setText(QStringLiteral("Secure1234x"));
        confirmation->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(confirmation, QStringLiteral("Secure1234x"));
        // In this freshly opened form only the two password fields have been filled, so the
        // picture shows how an incomplete form answers Enter.
        QTest::keyClick(confirmation, Qt::Key_Return);
        shoot(QStringLiteral("users-create-enter-from-last-field"));

        // The backend restarts and forgets the session; the form is sent.
        dialog->findChild<QLineEdit *>(QStringLiteral("nameField"))->setText(QStringLiteral("Jose Rizal"));
        dialog->findChild<QLineEdit *>(QStringLiteral("emailField"))->setText(QStringLiteral("jose@x.ph"));
        // The application keeps the address it was given at the start, so the new backend has to
        // answer on the same port. It is read here, while the old backend still exists.
        const quint16 port = QUrl(backend->baseUrl()).port();
        // The new object is built before the assignment destroys the old one. The old one may hold
        // the port until then, so listen() comes afterwards as a step of its own.
        backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend->listen(QHostAddress::LocalHost, port));
        // Sent with Enter from the last field, as a user does: the refusal
        // must not cover the field the form is scrolled to.
        confirmation->setFocus(Qt::TabFocusReason);
        QTest::keyClick(confirmation, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isSubmitting(), 5000);
        shoot(QStringLiteral("users-create-refused-session"));
        if (auto *note = dialog->findChild<FormFailureNote *>(); note && note->offersSignInAgain())
            note->signInAgainButton()->click();
        // Relies on "Sign in again" having ended the dialog, because the task finishes only with
        // it.
        runTask(std::move(creating));
        QTest::qWait(1500);
        shoot(QStringLiteral("users-sign-in-again"));
        signIn();
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::users);
        QTest::qWait(2500);
        shoot(QStringLiteral("users-form-back-after-sign-in"));
        closeDialogs();

        // A pending account, rejected with a reason typed and Tab.
        page = findInMainWindow<UsersPage>();
        // The account is made through the controller and not the form, since this part is about
        // the approval queue.
        AdminUserUpsertPayload applicant{QStringLiteral("Jose Rizal"), QStringLiteral("jose@x.ph"), QString(),
                                         AppRole::tovranStaff, std::nullopt, true,
                                         QStringLiteral("Secure1234x"), QStringLiteral("Secure1234x")};
        runTask(page->controller()->createUser(applicant));
        QTest::qWait(1000);
        // With no card in the queue the rest of this helper is passed over and the walk goes on to
        // the next page.
        if (!page->approvalPanel()->cards().isEmpty()) {
            auto rejecting = page->approvalPanel()->showRejectDialog(page->controller()->pendingApprovals().first());
            QTRY_VERIFY_WITH_TIMEOUT(openDialog(), 3000);
            QTest::qWait(400);
            // Looked up as a plain QWidget because it only receives focus and keys, so the kind of
            // text field does not matter here.
            if (auto *reason = openDialog()->findChild<QWidget *>(QStringLiteral("rejectionReason"))) {
                reason->setFocus(Qt::TabFocusReason);
                QTest::keyClicks(reason, QStringLiteral("Not on the staff list"));
                QTest::keyClick(reason, Qt::Key_Tab);
            }
            shoot(QStringLiteral("users-reject-after-tab"));
            // The dialog is dismissed, not confirmed, so the request can still be in the queue for
            // the approval below, which checks the cards again.
            closeDialogs();
            runTask(std::move(rejecting));
            // Approved from the queue with the keyboard: where the focus lands.
            if (!page->approvalPanel()->cards().isEmpty()) {
                auto *approve = page->approvalPanel()->cards().first()->approveButton();
                approve->setFocus(Qt::TabFocusReason);
                // Armed before the key press because the approval may ask for confirmation. The
                // timer fires after 800 ms, inside the 2500 ms wait below or inside the dialog's
                // own event loop, and answers with Return.
                QTimer::singleShot(800, this, [] {
                    if (QDialog *confirm = openDialog()) QTest::keyClick(confirm, Qt::Key_Return);
                });
                QTest::keyClick(approve, Qt::Key_Space);
                QTest::qWait(2500);
                shoot(QStringLiteral("users-after-approve"));
            }
        }
    }

    // The Reports dialogs over the Reports page, and a template form whose
    // session the backend forgot, back after signing in again.
    void walkReports(std::unique_ptr<devbackend::DevBackend> &backend) {
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::reports);
        QTest::qWait(3000);
        // If the button is not found, the part with the refused session is skipped and the dialogs
        // further down are still pictured.
        if (auto *create = pictureMainWindow()->findChild<QPushButton *>(QStringLiteral("reports-new-template"))) {
            create->click();
            QTRY_VERIFY_WITH_TIMEOUT(openDialog<ReportTemplateEditorDialog>(), 5000);
            auto *editor = openDialog<ReportTemplateEditorDialog>();
            QTest::qWait(600);
            editor->nameField()->setText(QStringLiteral("Harbour Wind Watch"));
            editor->descriptionField()->setPlainText(QStringLiteral("Gusts over the bay during typhoon season."));
            editor->categoryField()->setText(QStringLiteral("Wind"));
            // Goes through the buttons of the editor and clicks the first whose name marks it as a
            // metric. The break keeps the choice to one metric.
            for (QPushButton *chip : editor->findChildren<QPushButton *>())
                if (chip->objectName().startsWith(QLatin1String("report-template-metric-"))) {
                    chip->click();
                    break;
                }
            const quint16 port = QUrl(backend->baseUrl()).port();
            backend = std::make_unique<devbackend::DevBackend>();
            QVERIFY(backend->listen(QHostAddress::LocalHost, port));
            editor->submitButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(!editor->isSending(), 5000);
            shoot(QStringLiteral("reports-template-refused-session"));
            if (auto *note = editor->findChild<FormFailureNote *>(); note && note->offersSignInAgain())
                note->signInAgainButton()->click();
            QTest::qWait(1500);
            signIn();
            findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::reports);
            QTest::qWait(3000);
            shoot(QStringLiteral("reports-template-form-back-after-sign-in"));
            closeDialogs();
        }
        // Fetched after the sign-in above and used as the parent of the dialogs that follow.
        QWidget *page = findInMainWindow<AdminDashboardScreen>();
        // Must be called just before the runTask() that shows a dialog, because that call does not
        // return while the dialog is open. The timer fires inside it after 900 ms, takes the
        // picture and closes the dialog, which lets runTask() return. The name is captured by
        // value because the caller's string is gone by then.
        const auto shootNext = [this](const QString &name) {
            QTimer::singleShot(900, this, [this, name] {
                shoot(name);
                closeDialogs();
            });
        };
        shootNext(QStringLiteral("reports-create-template"));
        runTask(ReportTemplateEditorDialog::ask(page, {QStringLiteral("temperature"), QStringLiteral("uv_index"),
                                                       QStringLiteral("rainfall_total")},
                                                std::nullopt));
        // Only the title is set; the other fields keep their defaults.
        ReportTemplateModel source;
        source.title = QStringLiteral("Monthly Heat Monitoring");
        shootNext(QStringLiteral("reports-clone-template"));
        runTask(ReportTemplateCloneDialog::ask(page, source));
        shootNext(QStringLiteral("reports-archive-question"));
        runTask(askReportQuestion(page, {QStringLiteral("Archive Report Template?"),
                                         QStringLiteral("Archived templates leave the active library."),
                                         QStringLiteral("Archive"), QStringLiteral("inventory_2"),
                                         QStringLiteral("report-template-archive-confirm"), true}));
        shootNext(QStringLiteral("reports-restore-question"));
        runTask(askReportQuestion(page, {QStringLiteral("Restore Report Template?"),
                                         restoreTemplateText(QDateTime::currentDateTime().addDays(20)),
                                         QStringLiteral("Restore"), QStringLiteral("restore_from_trash"),
                                         QStringLiteral("report-template-restore-confirm")}));
        shootNext(QStringLiteral("reports-date"));
        // These dates are counted from the day of the run, so this picture changes from day to
        // day, while the time picker below gets a fixed 9:30.
        runTask(DatePickerDialog::pickFor(QStringLiteral("Report start date"), page, QDate::currentDate(),
                                          QDate::currentDate().addYears(-1), QDate::currentDate()));
        shootNext(QStringLiteral("reports-time"));
        runTask(TimePickerDialog::pickFor(QStringLiteral("Report start time"), page, QTime(9, 30)));
    }

    // The backend restarts and forgets the session under a form: the form
    // says so once, and the same account gets the form back.
    void restartBackend(std::unique_ptr<devbackend::DevBackend> &backend) {
        // The owner is passed by reference, so the replacement stays alive in walk() and later
        // helpers read the port from it. With a base URL on port 8123 the new backend listens on
        // 8123 again.
        const quint16 port = QUrl(backend->baseUrl()).port();
        backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend->listen(QHostAddress::LocalHost, port));
    }

    // Manage APIs: a key tested under a refused session, then the form after signing in again.
    void walkCredential(std::unique_ptr<devbackend::DevBackend> &backend) {
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::manageApis);
        QTest::qWait(2500);
        auto *page = findInMainWindow<ApiManagementPage>();
        // The first integration in the list is the one opened, so the page needs at least one
        // loaded by now.
        QVERIFY(page && !page->controller()->integrations().isEmpty());
        auto opening = page->openCredentialDialog(true, page->controller()->integrations().first());
        // This openDialog() belongs to the page and returns the dialog it has open; it is not the
        // static search of this class.
        QTRY_VERIFY_WITH_TIMEOUT(page->openDialog() && page->openDialog()->isVisible(), 5000);
        CredentialManagementDialog *dialog = page->openDialog();
        QTest::qWait(400);
        QTest::keyClicks(dialog->credentialField(), QStringLiteral("c0ffee00c0ffee11c0ffee22c0ffee33"));
        // Restarted only after the dialog is open and the key typed, so the refusal comes from the
        // test request and not from opening the form.
        restartBackend(backend);
        dialog->testButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->errorText().isEmpty(), 5000);
        shoot(QStringLiteral("credential-refused-session"));
        if (FormFailureNote *note = dialog->failureNote(); note->offersSignInAgain()) note->signInAgainButton()->click();
        QTest::qWait(1500);
        signIn();
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::manageApis);
        QTest::qWait(2500);
        shoot(QStringLiteral("credential-form-back-after-sign-in"));
        closeDialogs();
    }

    // Alerts: a report sent under a refused session; the barangays cannot load either.
    void walkIncident(std::unique_ptr<devbackend::DevBackend> &backend) {
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::alerts);
        QTest::qWait(2500);
        auto *page = findInMainWindow<AlertsPage>();
        QVERIFY(page);
        auto opening = page->openCreateIncidentDialog();
        QTRY_VERIFY_WITH_TIMEOUT(openDialog<CreateIncidentReportDialog>(), 5000);
        auto *form = openDialog<CreateIncidentReportDialog>();
        QTest::qWait(800);
        form->titleField()->setText(QStringLiteral("Flooded road"));
        form->locationField()->setText(QStringLiteral("Purok 3"));
        form->descriptionField()->setPlainText(QStringLiteral("Knee-deep water over the road."));
        form->recommendedActionField()->setPlainText(QStringLiteral("Reroute traffic."));
        restartBackend(backend);
        form->submitButton()->click();
        // A fixed wait and not a polled condition, so the picture is taken whatever the form shows
        // by then.
        QTest::qWait(2500);
        shoot(QStringLiteral("incident-refused-session"));
        closeDialogs();
        // Done twice because a dialog raised by the first close is not in the list that call went
        // through. The pause gives such a dialog time to appear.
        QTest::qWait(500);
        closeDialogs();

        // Opened while the session is refused: Submit Report checks what was
        // typed and leaves the refusal with its "Sign in again".
        auto reopening = page->openCreateIncidentDialog();
        QTRY_VERIFY_WITH_TIMEOUT(openDialog<CreateIncidentReportDialog>(), 5000);
        form = openDialog<CreateIncidentReportDialog>();
        // Time for the requests made on opening to be refused, so the refusal is there before the
        // fields are filled and sent.
        QTest::qWait(1200);
        form->titleField()->setText(QStringLiteral("Flooded road"));
        form->locationField()->setText(QStringLiteral("Purok 3"));
        form->descriptionField()->setPlainText(QStringLiteral("Knee-deep water over the road."));
        form->recommendedActionField()->setPlainText(QStringLiteral("Reroute traffic."));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        shoot(QStringLiteral("incident-opened-refused-after-submit"));
        if (auto *note = form->findChild<FormFailureNote *>(); note && note->offersSignInAgain())
            note->signInAgainButton()->click();
        QTest::qWait(1500);
        signIn();
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::alerts);
        QTest::qWait(2500);
        shoot(QStringLiteral("incident-form-back-after-sign-in"));
        closeDialogs();
        QTest::qWait(500);
        closeDialogs();
    }

    // Stations: a verified station sent under a refused session comes back
    // after signing in again, saying it must be verified again.
    void walkStationAdd(std::unique_ptr<devbackend::DevBackend> &backend) {
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::stations);
        QTest::qWait(2500);
        QPushButton *add = nullptr;
        // There is no break, so the last visible button with this text is kept. Hidden ones are
        // passed over, as they could belong to another page.
        for (QPushButton *button : pictureMainWindow()->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Add Station") && button->isVisible()) add = button;
        QVERIFY(add);
        add->click();
        QTRY_VERIFY_WITH_TIMEOUT(openDialog<StationAddDialog>(), 5000);
        auto *dialog = openDialog<StationAddDialog>();
        QTest::qWait(800);
        dialog->stationIdField()->edit()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(dialog->stationIdField()->edit(), QStringLiteral("IVALMO23"));
        QTest::mouseClick(dialog->verifyButton(), Qt::LeftButton);
        // Save is enabled once the station has been verified, so this waits for the answer to the
        // click above. The barangays are waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->saveButton()->isEnabled(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->barangayBox()->count() > 0, 5000);
        dialog->barangayBox()->setCurrentIndex(0);
        // The station is verified before the restart, so it is the save that meets the refused
        // session.
        restartBackend(backend);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        FormFailureNote *note = nullptr;
        // The assignment sits inside the condition, so the search is repeated at each poll, and
        // note points to the one found when the wait succeeds. The click below uses it.
        QTRY_VERIFY_WITH_TIMEOUT((note = dialog->findChild<FormFailureNote *>()) && note->offersSignInAgain(), 5000);
        shoot(QStringLiteral("station-add-refused-session"));
        note->signInAgainButton()->click();
        QTest::qWait(1500);
        signIn();
        findInMainWindow<AdminDashboardScreen>()->selectDashboardPage(AdminDashboardPage::stations);
        QTest::qWait(2500);
        shoot(QStringLiteral("station-add-back-verify-again"));
        closeDialogs();
    }

    // Shows the offer without asking a server: the release is built by hand as 1.0.2 and compared
    // with 1.0.1.
    void walkUpdateOffer() {
        const AppReleaseModel release(QStringLiteral("windows"), QStringLiteral("1.0.2"), 3, 1,
                                      QUrl(QStringLiteral("https://downloads.example.test/setup.exe")),
                                      QString(64, QLatin1Char('A')), 1024,
                                      QStringLiteral("Faster station map.\nClearer failure messages in forms."));
        auto *dialog = new UpdateAvailableDialog(release, QStringLiteral("1.0.1"), 2, pictureMainWindow());
        // Armed before the dialog is shown, because runTask() below returns only when the dialog
        // has its answer. Return gives that answer once the picture is taken.
        QTimer::singleShot(900, this, [this, dialog] {
            shoot(QStringLiteral("update-offer"));
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        runTask(showModalAsync<UpdateAvailableDialog::Choice>(dialog));
    }

private slots:
    void walk() {
        // Without the variable there is nowhere to save pictures, so the walk is skipped and not
        // failed.
        dir_ = qEnvironmentVariable("TOVRAN_WALK_DIR");
        if (dir_.isEmpty()) QSKIP("Set TOVRAN_WALK_DIR (and run on a display) to walk the screens.");
        QDir().mkpath(dir_);
        const bool dark = qEnvironmentVariable("TOVRAN_WALK_THEME") == QLatin1String("dark");
        tovran::test::preparePictureApplication();
        auto backend = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend->listen());
        QTemporaryDir storeDir;
        // The order matters: the address is known only once the backend listens, and it has to be
        // in the store before the application starts. The temporary directory lives until walk()
        // returns and is then removed, so runs share no stored state.
        tovran::test::usePictureStore(storeDir.path(), dark, backend->baseUrl());
        QVERIFY(tovran::test::startPictureApplication());
        signIn();
        walkUsers(backend);
        walkReports(backend);
        walkCredential(backend);
        walkIncident(backend);
        walkStationAdd(backend);
        walkUpdateOffer();
        // The console asks before it closes; the walk answers, so that nothing
        // is left waiting for an answer when the program ends.
        pictureMainWindow()->close();
        QDialog *question = nullptr;
        // The object name is checked as well, so another dialog that happens to be open is not
        // taken for the closing question.
        QTRY_VERIFY((question = openDialog()) && question->objectName() == QLatin1String("operationsCenterCloseDialog"));
        // The text must begin with "Close" and a space, so a button that says just "Close" is not
        // pressed.
        for (auto *button : question->findChildren<QPushButton *>())
            if (button->text().startsWith(QStringLiteral("Close "))) button->click();
        // The window may be destroyed or merely hidden, and both count as closed.
        QTRY_VERIFY(!pictureMainWindow() || !pictureMainWindow()->isVisible());
    }
};

// Supplies main() and runs the private slots. The class is declared in a .cpp, so its moc output
// has to be included below for its meta-object to be linked in.
QTEST_MAIN(FormsWalk)
#include "forms_walk.moc"
