/*
 * Drives the user management controller against a development backend started inside the test
 * process, and checks both the controller's lists and messages and the accounts the backend holds.
 * A fresh backend starts before each test and an admin token is written to the shared store, so a
 * test can rely on six starting accounts and build its controller straight away. runTask runs an
 * asynchronous call to its end and hands back the result. Covered are refusals, the approval
 * cycle, editing, paging and filters.
 */
#include "backend_state.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/users/controllers/admin_user_form_state.h"
#include "features/users/controllers/admin_user_management_controller.h"
#include "support/backend_sign_in.h"
#include "support/test_helpers.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::runTask;
using tovran::test::signInToken;

namespace {
// Builds a payload the backend accepts for a staff account, which needs no barangay. Tests change
// single fields of it, so a refusal can be traced to that change. The spaces around the phone
// number are there to show that they are trimmed.
AdminUserUpsertPayload staffPayload(const QString &email) {
    return {QStringLiteral("Jose Rizal"), email, QStringLiteral(" 0917 555 0199 "), AppRole::tovranStaff,
            std::nullopt, true, QStringLiteral("Secure1234x"), QStringLiteral("Secure1234x")};
}
} // namespace

// The users controller against the stand-in backend: the same wire contract
// seen from both sides.
class TstAdminUsersWithBackend : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    // Replaced for each test, so accounts created or deleted in one test cannot alter the counts
    // and ids that another expects.
    std::unique_ptr<devbackend::DevBackend> backend_;

    // Signs in and stores the token under the key that later requests rely on. A second call
    // replaces the account in use, which is how the staff test gives up the admin rights set in
    // init.
    void signIn(const char *email, const char *password) {
        const QString token = signInToken(backend_->baseUrl(), email, password);
        QVERIFY(!token.isEmpty());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), token));
    }

private slots:
    // Runs once before the first init, which already writes a token. The store is therefore
    // pointed at the temporary directory here, keeping test tokens out of the user's own data.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
    }
    // The order matters: the backend must listen before its address is used, and the address must
    // be in the configuration before a controller sends requests.
    void init() {
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen());
        AppConfig::overrideCurrent(backend_->baseUrl());
        signIn("admin@tovran.demo", "AdminDemo2025");
    }
    // By now the test's controller, a local variable, is already destroyed, so the backend
    // outlives it.
    void cleanup() { backend_.reset(); }

    // Neither reading the list nor creating an account works with a staff token. The backend's own
    // count is checked too, since an empty result in the controller would not prove that nothing
    // was stored.
    void staffAccount_isRefused() {
        signIn("staff@tovran.demo", "StaffDemo2025");
        AdminUserManagementController controller;
        runTask(controller.loadInitialData());
        QCOMPARE(controller.errorMessage(), std::optional<QString>(QStringLiteral("This action is unauthorized.")));
        QVERIFY(controller.users().isEmpty());
        QVERIFY(!runTask(controller.createUser(staffPayload(QStringLiteral("new@x.ph")))));
        QCOMPARE(backend_->state().accounts.size(), size_t(6));
    }

    // Follows one account through its whole life. The steps depend on each other: each uses the id
    // or the approval state left by the one before.
    void createEditApproveRejectDelete() {
        AdminUserManagementController controller;
        runTask(controller.loadInitialData());
        QCOMPARE(controller.usersMeta().total, 6);
        QCOMPARE(controller.approvalsMeta().total, 0);

        const auto created = runTask(controller.createUser(staffPayload(QStringLiteral(" jose@x.ph "))));
        QVERIFY(created);
        QCOMPARE(created->email, QStringLiteral("jose@x.ph"));
        QCOMPARE(created->contactNumber, QStringLiteral("0917 555 0199"));
        QCOMPARE(created->createdByUser->name, QStringLiteral("Amelia Santos"));
        QCOMPARE(controller.successMessage(),
                 std::optional<QString>(QStringLiteral("User account created and is pending TOVRAN Admin approval.")));
        // No reload is requested here, so createUser itself must have refreshed both the directory
        // and the approval queue.
        QCOMPARE(controller.usersMeta().total, 7);
        QCOMPARE(controller.approvalsMeta().total, 1);
        QCOMPARE(controller.pendingApprovals().first().id, created->id);

        // Approved, then turned into a responder: pending again, with a barangay.
        QVERIFY(runTask(controller.approveUser(*created)));
        QCOMPARE(controller.successMessage(), std::optional<QString>(QStringLiteral("Jose Rizal has been approved.")));
        QVERIFY(controller.pendingApprovals().isEmpty());
        auto payload = staffPayload(QStringLiteral("jose@x.ph"));
        payload.role = AppRole::bdrrm;
        payload.barangayId = 4;
        // Both values have to be cleared. With one still set, the update body would carry both
        // password keys, the missing one as an empty string.
        payload.password.reset();
        payload.passwordConfirmation.reset();
        const auto updated = runTask(controller.updateUser(created->id, payload));
        QVERIFY(updated);
        // Changing the role to bdrrm puts an approved account back to pending, so it shows up in
        // the queue again.
        QVERIFY(updated->isApprovalPending());
        QCOMPARE(updated->barangay->id, 4);
        QCOMPARE(controller.pendingApprovals().first().id, created->id);

        // The password is kept when no password keys are sent: signing in still works.
        QVERIFY(!signInToken(backend_->baseUrl(), "jose@x.ph", "Secure1234x").isEmpty());

        QVERIFY(runTask(controller.rejectUser(*updated, QStringLiteral("  Not assigned yet  "))));
        QCOMPARE(controller.successMessage(), std::optional<QString>(QStringLiteral("Jose Rizal has been rejected.")));
        controller.setApprovalStatusFilter(QStringLiteral("rejected"));
        // The setter is followed by applyFilters, which fetches the directory with the new filter.
        // The account rejected above is then its single row.
        runTask(controller.applyFilters());
        QCOMPARE(controller.users().size(), 1);
        QCOMPARE(controller.users().first().displayApprovalStatusLabel(), QStringLiteral("Rejected"));

        QVERIFY(runTask(controller.deleteUser(created->id)));
        // The "rejected" filter is still in force, so removing its one match leaves the list empty
        // although the other accounts remain.
        QVERIFY(controller.users().isEmpty());
        QVERIFY(!backend_->state().account(created->id));
    }

    void refusals_data() {
        // The second column is a small command: a first word naming what to change, with an
        // optional value after it. refusals() turns it into an edit of the payload.
        QTest::addColumn<int>("kind");  // 0 create, 1 update of the staff account, 2 delete self
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate email") << 0 << "email staff@tovran.demo" << "The email has already been taken.";
        QTest::newRow("weak password") << 0 << "password weak" << "The password field must be at least 10 characters.";
        QTest::newRow("password mismatch") << 0 << "confirmation" << "The password field confirmation does not match.";
        QTest::newRow("responder without barangay") << 0 << "bdrrm"
                                                    << "The barangay id field is required when role is bdrrm.";
        QTest::newRow("unknown barangay") << 0 << "bdrrm 999" << "The selected barangay id is invalid.";
        QTest::newRow("update duplicate email") << 1 << "email admin@tovran.demo" << "The email has already been taken.";
        // The password is absent but its confirmation is not, so the body carries an empty
        // password. That is why the backend reports the password as required and not as
        // mismatched.
        QTest::newRow("update confirmation only") << 1 << "confirmation only"
                                                  << "The password field is required.";
        // Account 1 is the admin signed in by init, so deleting it means deleting oneself.
        QTest::newRow("delete self") << 2 << "" << "You cannot delete your own account.";
    }
    void refusals() {
        QFETCH(int, kind);
        QFETCH(QString, change);
        auto payload = staffPayload(QStringLiteral("fresh@x.ph"));
        // Splitting an empty text still gives one empty word, so first() has an element to return
        // in the "delete self" row.
        const QStringList words = change.split(' ');
        if (words.first() == "email") payload.email = words.at(1);
        // Both values change together so that the length rule is the one that fails: "Short1" has
        // 6 characters and 10 are required.
        if (change == "password weak") payload.password = payload.passwordConfirmation = QStringLiteral("Short1");
        // The whole text is compared, so "confirmation only" does not match here. The new value is
        // long enough and differs just in its last letter, leaving the mismatch as the reason for
        // refusal.
        if (change == "confirmation") payload.passwordConfirmation = QStringLiteral("Secure1234y");
        if (words.first() == "bdrrm") {
            payload.role = AppRole::bdrrm;
            if (words.size() > 1) payload.barangayId = words.at(1).toLongLong();
        }
        if (change == "confirmation only") payload.password.reset();
        AdminUserManagementController controller;
        runTask(controller.loadInitialData());
        // Starts as true so that a row with an unhandled kind fails the check below instead of
        // passing unnoticed.
        bool succeeded = true;
        if (kind == 0) succeeded = runTask(controller.createUser(payload)).has_value();
        if (kind == 1) succeeded = runTask(controller.updateUser(2, payload)).has_value();
        if (kind == 2) succeeded = runTask(controller.deleteUser(1));
        QVERIFY(!succeeded);
        QTEST(controller.errorMessage().value_or(QString()), "message");
        // A refused request must leave nothing behind: still six accounts, and account 2, the
        // target of the updates, keeps its email.
        QCOMPARE(backend_->state().accounts.size(), size_t(6));
        QCOMPARE(backend_->state().account(2)->email, QStringLiteral("staff@tovran.demo"));
    }

    // Only the name and the switch changed: the citizen's barangay, which
    // the form does not show, is still theirs after the save.
    void editedCitizen_keepsTheirBarangay() {
        AdminUserManagementController controller;
        runTask(controller.loadInitialData());
        std::optional<AdminUserModel> citizen;
        for (const AdminUserModel &user : controller.users())
            if (user.email == QLatin1String("citizen@tovran.demo")) citizen = user;
        // Both optionals are checked before they are read, so a changed set of starting accounts
        // fails here with a clear message.
        QVERIFY(citizen && citizen->barangay);
        const qint64 home = citizen->barangay->id;
        auto form = AdminUserFormState::forEdit(*citizen, false);
        form.name = QStringLiteral("Paolo M. Mercado");
        form.isActive = false;
        const auto saved = runTask(controller.updateUser(citizen->id, form.payload()));
        QVERIFY(saved);
        QCOMPARE(saved->name, QStringLiteral("Paolo M. Mercado"));
        QVERIFY(saved->barangay);
        QCOMPARE(saved->barangay->id, home);
        // The reply alone could hide a lost value, so the stored account is compared as well.
        QCOMPARE(backend_->state().account(citizen->id)->barangayId, std::optional<qint64>(home));
    }

    void bothListShapes_andFilters() {
        // A paged directory (rows under "data") and a paged queue (rows under "users").
        AdminUserManagementController controller;
        // 22 new accounts plus the 6 starting ones make 28. At 20 rows a page that is two pages,
        // while the queue holds just the 22 new ones.
        for (int i = 0; i < 22; ++i) {
            auto payload = staffPayload(QStringLiteral("applicant%1@x.ph").arg(i));
            payload.name = QStringLiteral("Applicant %1").arg(i);
            QVERIFY(runTask(controller.createUser(payload)));
        }
        runTask(controller.loadInitialData());
        QCOMPARE(controller.usersMeta().total, 28);
        QCOMPARE(controller.usersMeta().lastPage, 2);
        QCOMPARE(controller.usersMeta().rangeLabel(), QStringLiteral("1-20 of 28 users"));
        QCOMPARE(controller.users().first().name, QStringLiteral("Applicant 21"));  // newest first
        QCOMPARE(controller.approvalsMeta().total, 22);
        QCOMPARE(controller.pendingApprovals().size(), 20);

        // Deciding the only row of the queue's last page steps back to a full page.
        runTask(controller.nextApprovalsPage());
        // The queue's second page has two rows, 21 and 22. Approving one leaves one row there, and
        // rejecting that one empties the page, so the controller must return to page 1 with its 20
        // rows.
        runTask(controller.approveUser(controller.pendingApprovals().first()));
        QCOMPARE(controller.pendingApprovals().size(), 1);
        runTask(controller.rejectUser(controller.pendingApprovals().first()));
        QCOMPARE(controller.approvalsMeta().currentPage, 1);
        QCOMPARE(controller.pendingApprovals().size(), 20);
        QCOMPARE(controller.approvalsMeta().total, 20);

        controller.setSearchQuery(QStringLiteral(" Applicant 1 "));
        controller.setIsActiveFilter(true);
        controller.setRoleFilter(QStringLiteral("tovran_staff"));
        runTask(controller.applyFilters());
        // The search matches part of a name and the outer spaces do not count. The approved and
        // the rejected applicant can still match, because no approval filter is set.
        QCOMPARE(controller.usersMeta().total, 11);  // 1 and 10 to 19
        controller.setSearchQuery(QStringLiteral("@tovran.demo"));
        // The value "all" lifts the role filter. The filters persist between calls, so each one
        // that should no longer apply has to be set again.
        controller.setRoleFilter(QStringLiteral("all"));
        controller.setIsActiveFilter(false);
        runTask(controller.applyFilters());
        QCOMPARE(controller.users().size(), 1);
        QCOMPARE(controller.users().first().email, QStringLiteral("inactive@tovran.demo"));
        QVERIFY(!controller.errorMessage());
    }
};

QTEST_GUILESS_MAIN(TstAdminUsersWithBackend)
#include "tst_admin_users_with_backend.moc"
