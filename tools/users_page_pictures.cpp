// Takes pictures of the users page and its dialogs, in both themes, wide and
// narrow, and after an approval at 1366x768, for people to look at: /tmp/users_*.png. Built on demand only
// (ninja users_page_pictures); it checks nothing.
#include "features/users/users_page_fixture.h"

using namespace tovran;
using namespace tovran::test;

// Walks the users page through its dialogs, an approval and a staff sign-in, once for each theme,
// saving a picture at each stop. The fixture supplies the backend, window_ and page_. Both themes
// run inside one test slot and so share one backend: what the light pass changes is still changed
// in the dark one. Edit, create and delete are therefore cancelled, and only the approval goes
// through.
class UsersPagePictures : public QObject, protected UsersPageFixture {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void init() { startBackend(); }
    void cleanup() { closeAll(); }

    void screenshots() {
        signIn("admin@tovran.demo", "AdminDemo2025");
        // Added once, before the loop. Each pass can approve one applicant, so the dark pass finds
        // one fewer waiting than the light pass did.
        addApplicants(7);
        for (const bool dark : {false, true}) {
            const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
            // Needed again in the second pass, because the first one ends signed in as staff.
            signIn("admin@tovran.demo", "AdminDemo2025");
            openPage(1400, 860, dark);
            waitForLoads();
            QTest::qWait(100);
            window_->grab().save(QStringLiteral("/tmp/users_page_wide_%1.png").arg(mode));
            page_->approvalPanel()->grab().save(QStringLiteral("/tmp/users_queue_%1.png").arg(mode));
            window_->resize(880, 1100);
            QTest::qWait(100);
            window_->grab().save(QStringLiteral("/tmp/users_page_narrow_%1.png").arg(mode));
            // Back to the wide size, so the dialogs below open over the same layout in both
            // themes.
            window_->resize(1400, 860);

            // The returned task stays unfinished while the dialog is open. It is kept here, the
            // dialog is driven and closed, and only then is the task run to its end.
            auto editing = page_->openEditUser(page_->controller()->users().at(0));
            QTRY_VERIFY(openDialog<AdminUserFormDialog>());
            auto *dialog = openDialog<AdminUserFormDialog>();
            QTest::qWait(150);
            dialog->findChild<QLineEdit *>("confirmationField")->setText(QStringLiteral("x"));
            // Return in the field tries to submit the form, so the picture shows how the dialog
            // answers a one-letter confirmation.
            QTest::keyClick(dialog->findChild<QLineEdit *>("confirmationField"), Qt::Key_Return);
            QTest::qWait(50);
            dialog->grab().save(QStringLiteral("/tmp/users_dialog_%1.png").arg(mode));
            dialog->closeWith(false);
            runTask(std::move(editing));

            auto creating = page_->openCreateUser();
            QTRY_VERIFY(openDialog<AdminUserFormDialog>());
            dialog = openDialog<AdminUserFormDialog>();
            choose(dialog->findChild<QComboBox *>("roleField"), "BDRRM User");
            // The barangay field depends on the chosen role. Waiting for it keeps the submit click
            // from coming before the form has changed.
            QTRY_VERIFY(dialog->findChild<QComboBox *>("barangayField")->isVisibleTo(dialog));
            QTest::mouseClick(dialog->findChild<QPushButton *>("submitButton"), Qt::LeftButton);
            QTest::qWait(50);
            dialog->grab().save(QStringLiteral("/tmp/users_dialog_create_%1.png").arg(mode));
            auto *scroll = dialog->findChild<QScrollArea *>();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QTest::qWait(50);
            dialog->grab().save(QStringLiteral("/tmp/users_dialog_create_bottom_%1.png").arg(mode));
            dialog->closeWith(false);
            runTask(std::move(creating));

            auto deleting = page_->confirmDeleteUser(page_->controller()->users().at(0));
            QTRY_VERIFY(openDialog<ConfirmDialog>());
            openDialog<ConfirmDialog>()->grab().save(QStringLiteral("/tmp/users_delete_%1.png").arg(mode));
            // Rejected, so the user stays and at(0) finds the same kind of list in the next pass.
            openDialog<ConfirmDialog>()->reject();
            runTask(std::move(deleting));

            // Approved from the queue at the bottom of a laptop-sized page:
            // the account's row shows in the directory above.
            window_->resize(1366, 768);
            QTest::qWait(100);
            if (!page_->approvalPanel()->cards().isEmpty()) {
                QPushButton *approve = page_->approvalPanel()->cards().last()->approveButton();
                // Scroll areas can be nested, so every one above the button is asked to bring it
                // into view, from the innermost outwards.
                for (QWidget *up = approve->parentWidget(); up; up = up->parentWidget())
                    if (auto *area = qobject_cast<QScrollArea *>(up)) area->ensureWidgetVisible(approve);
                approve->click();
                QTRY_VERIFY(openDialog<ConfirmDialog>());
                QTest::mouseClick(button(openDialog<ConfirmDialog>(), "Approve"), Qt::LeftButton);
                QTRY_VERIFY(!openDialog<ConfirmDialog>());
                QTest::qWait(400);
                window_->grab().save(QStringLiteral("/tmp/users_approved_1366x768_%1.png").arg(mode));
            }
            delete window_;
            // Cleared after the delete so that nothing later, such as closeAll() in cleanup(),
            // meets a pointer to a destroyed window.
            window_ = nullptr;

            signIn("staff@tovran.demo", "StaffDemo2025");
            openPage(1100, 700, dark);
            QTest::qWait(200);
            window_->grab().save(QStringLiteral("/tmp/users_refusal_%1.png").arg(mode));
            delete window_;
            window_ = nullptr;
        }
    }
};

QTEST_MAIN(UsersPagePictures)
#include "users_page_pictures.moc"
