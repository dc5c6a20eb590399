/*
 * Checks the state behind the user form without any widget: the message each field gives, how role
 * and barangay depend on each other, and what the payload carries. Forms start from forCreate() or
 * forEdit(), are changed through their fields or through the role, barangay and list calls, and
 * are then read with validate(), payload() and a few queries. The tables describe a case as text:
 * a field with its value, or a list of steps run from left to right. Step order matters, because a
 * change of role can drop or bring back a barangay.
 */
#include "features/users/controllers/admin_user_form_state.h"

#include <QTest>

using namespace tovran;

namespace {
// Only the id varies. The account is inactive, so a form that copied the flag can be told from a
// new form, which starts active. The barangay's name need not agree with the list below: id 2 is
// San Roque there.
AdminUserModel responder(qint64 barangayId) {
    AdminUserModel user;
    user.id = 9;
    user.name = QStringLiteral("Rica");
    user.email = QStringLiteral("rica@x.ph");
    user.role = AppRole::bdrrm;
    user.isActive = false;
    user.barangay = AdminUserBarangay{barangayId, QStringLiteral("B"), QStringLiteral("Bagong Silang")};
    return user;
}

// Holds ids 1 and 2 only; the tests use 3 and 99 as barangays that an account has but the list
// does not.
const QList<CitizenBarangayOption> barangayList{{1, "B1", "Poblacion"}, {2, "B2", "San Roque"}};
// Eight letters and two digits: exactly the ten characters the rule asks for, with both cases and
// a number.
const QString strong = QStringLiteral("Abcdefgh12");
} // namespace

class TstAdminUserForm : public QObject {
    Q_OBJECT

private slots:
    // One field changed at a time from a valid form; the column names the
    // field and the message it must show (empty: the form passes).
    void fieldRules_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString n255 = QString(255, QLatin1Char('n'));
        // 250 characters and the five of "@x.ph" make 255, the longest address that passes.
        const QString mail255 = QString(250, QLatin1Char('m')) + QStringLiteral("@x.ph");
        QTest::newRow("name blank") << false << "name" << "   " << "Name is required.";
        // 259 characters are typed and 255 remain after trimming, so the limit applies to the
        // trimmed name.
        QTest::newRow("name 255 trimmed") << false << "name" << "  " + n255 + "  " << "";
        QTest::newRow("name 256") << false << "name" << n255 + "n" << "Name is too long.";
        QTest::newRow("email blank") << false << "email" << " " << "Email is required.";
        QTest::newRow("email no dot") << false << "email" << "ana@x" << "Enter a valid email address.";
        QTest::newRow("email no at") << false << "email" << "ana.x.ph" << "Enter a valid email address.";
        // The dot stands before the at sign and the address still passes, so a dot after it is not
        // required.
        QTest::newRow("email dot first") << false << "email" << "a.n@xph" << "";
        QTest::newRow("email 255") << false << "email" << mail255 << "";
        // One more character in front makes 256.
        QTest::newRow("email 256") << false << "email" << "m" + mail255 << "Email is too long.";
        QTest::newRow("contact empty") << false << "contact" << "" << "";
        // 32 characters typed, 30 after trimming, which is the limit.
        QTest::newRow("contact 30 trimmed") << false << "contact" << " " + QString(30, QLatin1Char('9')) + " " << "";
        QTest::newRow("contact 31") << false << "contact" << QString(31, QLatin1Char('9')) << "Contact number is too long.";
        QTest::newRow("create no password") << false << "password" << "" << "Password is required.";
        // Seven letters and two digits: one short of ten, though every kind of character is there.
        QTest::newRow("9 characters") << false << "password" << "Abcdefg12" << "Use 10+ characters with uppercase, lowercase, and a number.";
        QTest::newRow("no digit") << false << "password" << "Abcdefghij" << "Use 10+ characters with uppercase, lowercase, and a number.";
        QTest::newRow("no upper") << false << "password" << "abcdefgh12" << "Use 10+ characters with uppercase, lowercase, and a number.";
        QTest::newRow("accents not letters") << false << "password" << "ÁBCDEFGÉ12" << "Use 10+ characters with uppercase, lowercase, and a number.";
        // Ten blanks are long enough and count as typed, so the message is about strength and not
        // about a missing password.
        QTest::newRow("blanks only") << false << "password" << "          " << "Use 10+ characters with uppercase, lowercase, and a number.";
        // Eight characters and a blank on each side make ten: passwords are measured untrimmed.
        QTest::newRow("blanks count") << false << "password" << " Abcdef12 " << "";
        QTest::newRow("create no confirmation") << false << "confirmation" << "" << "Confirm the password.";
        // The added blank is not trimmed away, so eleven characters are compared with ten and
        // differ.
        QTest::newRow("mismatch") << false << "confirmation" << strong + " " << "Passwords do not match.";
        // When editing, two empty fields pass, while a new user needs both.
        QTest::newRow("edit both empty") << true << "both" << "" << "";
        // One field filled and the other empty counts as a mismatch, whichever of the two it is,
        // and the message stands at the confirmation.
        QTest::newRow("edit confirmation only") << true << "confirmation only" << strong << "Passwords do not match.";
        QTest::newRow("edit password only") << true << "password only" << strong << "Passwords do not match.";
        QTest::newRow("edit weak password") << true << "password" << "short" << "Use 10+ characters with uppercase, lowercase, and a number.";
    }
    void fieldRules() {
        QFETCH(bool, editing);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        AdminUserModel user;
        // A citizen needs no barangay, so no error but the tested field's own can make the form
        // invalid.
        user.role = AppRole::citizen;
        auto form = editing ? AdminUserFormState::forEdit(user, false) : AdminUserFormState::forCreate();
        form.name = QStringLiteral("Ana");
        form.email = QStringLiteral("ana@x.ph");
        form.password = strong;
        form.passwordConfirmation = strong;
        // Points at the error the row looks at. Rows about the confirmation, and those that fill
        // one or neither password, keep this default; the other fields replace it below.
        std::optional<QString> AdminUserFormErrors::*checked = &AdminUserFormErrors::passwordConfirmation;
        // The comma joins both assignments under the one condition: the value goes in, and the
        // matching error is the one checked.
        if (field == "name") form.name = value, checked = &AdminUserFormErrors::name;
        if (field == "email") form.email = value, checked = &AdminUserFormErrors::email;
        if (field == "contact") form.contactNumber = value, checked = &AdminUserFormErrors::contactNumber;
        // Both fields get the value, so a password that passes does not fail as a mismatch.
        if (field == "password") form.password = value, form.passwordConfirmation = value, checked = &AdminUserFormErrors::password;
        if (field == "confirmation") form.passwordConfirmation = value;
        if (field == "both") form.password.clear(), form.passwordConfirmation.clear();
        if (field == "confirmation only") form.password.clear(), form.passwordConfirmation = value;
        if (field == "password only") form.password = value, form.passwordConfirmation.clear();
        const auto errors = form.validate();
        // A missing error reads as an empty text, which is how the table writes a form that
        // passes.
        QCOMPARE((errors.*checked).value_or(QString()), message);
        QCOMPARE(errors.isValid(), message.isEmpty());
    }

    void emptyCreate_showsEveryRequiredMessage() {
        const auto errors = AdminUserFormState::forCreate().validate();
        QCOMPARE(errors.name, std::optional<QString>(QStringLiteral("Name is required.")));
        QCOMPARE(errors.email, std::optional<QString>(QStringLiteral("Email is required.")));
        QCOMPARE(errors.password, std::optional<QString>(QStringLiteral("Password is required.")));
        QCOMPARE(errors.passwordConfirmation, std::optional<QString>(QStringLiteral("Confirm the password.")));
        // The contact number is optional, and a new form starts as a citizen, who needs no
        // barangay.
        QVERIFY(!errors.contactNumber && !errors.barangay);
    }

    void roleAndBarangay_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("picker");
        QTest::addColumn<bool>("barangayMessage");
        QTest::addColumn<bool>("lacksBarangay");
        QTest::addColumn<bool>("approvalBanner");
        QTest::addColumn<int>("sentBarangay");  // 0: none
        // Steps: "load" the list, "fail" the load, "pick2", role names.
        QTest::newRow("responder kept in list") << "load" << true << false << false << true << 2;
        // With no steps the list never arrives, and the account's own barangay 2 is still sent.
        QTest::newRow("responder while loading") << "" << false << false << false << true << 2;
        // The missing choice is reported by lacksBarangay() alone: without a list there is no
        // picker, so validate() gives no message about it.
        QTest::newRow("new responder while loading") << "new bdrrm" << false << false << true << true << 0;
        QTest::newRow("new responder after failed load") << "new bdrrm fail" << false << false << true << true << 0;
        QTest::newRow("new responder picks") << "new bdrrm load pick2" << true << false << false << true << 2;
        // Barangay 99 is not in the list that arrives, so the choice is dropped, nothing is sent
        // and the user has to pick.
        QTest::newRow("barangay not listed") << "load unlisted" << true << true << true << true << 0;
        // Becoming staff drops the barangay, and going back to responder does not restore it.
        QTest::newRow("staff and back clears") << "load staff bdrrm" << true << true << true << true << 0;
        QTest::newRow("staff sends none") << "load staff" << false << false << false << true << 0;
        QTest::newRow("admin no banner") << "load admin" << false << false << false << false << 0;
        // Unlike staff, a citizen sends the account's barangay 2, though no picker is shown.
        QTest::newRow("citizen no banner, keeps the account's barangay") << "load citizen" << false << false << false
                                                                         << false << 2;
        // Choosing no role leaves the role and the barangay as they were.
        QTest::newRow("absent choice ignored") << "load none" << true << false << false << true << 2;
        QTest::newRow("pick then staff then pick back") << "load staff bdrrm pick2" << true << false << false << true << 2;
    }
    void roleAndBarangay() {
        QFETCH(QString, steps);
        // Skipping empty parts turns an empty text into no steps at all, not into one empty step.
        const QStringList list = steps.split(' ', Qt::SkipEmptyParts);
        // "new" and "unlisted" decide how the form starts, so they are looked up before the steps
        // run. "new" does nothing further in the loop.
        auto form = list.contains("new") ? AdminUserFormState::forCreate()
                                         : AdminUserFormState::forEdit(responder(list.contains("unlisted") ? 99 : 2), false);
        // The form counts as loading until "load" or "fail" comes up among the steps.
        form.startBarangayLoad();
        for (const QString &step : list) {
            if (step == "load" || step == "unlisted") form.finishBarangayLoad(barangayList);
            if (step == "fail") form.failBarangayLoad(QStringLiteral("The barangay list response is invalid."));
            if (step == "staff") form.chooseRole(AppRole::tovranStaff);
            if (step == "bdrrm") form.chooseRole(AppRole::bdrrm);
            if (step == "admin") form.chooseRole(AppRole::tovranAdmin);
            if (step == "citizen") form.chooseRole(AppRole::citizen);
            if (step == "none") form.chooseRole(std::nullopt);
            if (step == "pick2") form.chooseBarangay(2);
        }
        QTEST(form.showsBarangayPicker(), "picker");
        const auto errors = form.validate();
        // Compares with the full message, so another text in its place would read as no message.
        QTEST(errors.barangay == std::optional<QString>(QStringLiteral("Select a barangay for the BDRRM user.")),
              "barangayMessage");
        QTEST(form.lacksBarangay(), "lacksBarangay");
        QTEST(form.roleRequiresApproval(), "approvalBanner");
        // No barangay becomes 0, the table's mark for none; none of the ids used here is 0.
        QTEST(int(form.payload().barangayId.value_or(0)), "sentBarangay");
        const Json body = form.payload().toUpdateJson();
        // The update body must hold null exactly when the payload has no barangay.
        QCOMPARE(body["barangay_id"].is_null(), form.payload().barangayId == std::nullopt);
    }

    // The form shows no barangay for a citizen; saving one must not drop
    // their own, whatever else changed.
    void citizenKeepsTheirBarangay_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("sentBarangay");  // 0: none
        // Barangay 3 is missing from the loaded list, yet it is sent: a citizen's own is not
        // checked against the list.
        QTest::newRow("name and switch changed") << "rename deactivate" << 3;
        QTest::newRow("made staff") << "staff" << 0;
        QTest::newRow("made responder, picks") << "bdrrm pick2" << 2;
        // Back as a citizen, the form sends the account's 3 again and not the 2 picked in between.
        QTest::newRow("responder and back") << "bdrrm pick2 citizen" << 3;
        // A new citizen has no account to take a barangay from, so null is sent.
        QTest::newRow("created") << "new" << 0;
    }
    void citizenKeepsTheirBarangay() {
        QFETCH(QString, steps);
        // Starts from the responder's data and changes the role, which gives a citizen with
        // barangay 3.
        AdminUserModel citizen = responder(3);
        citizen.role = AppRole::citizen;
        const QStringList list = steps.split(' ', Qt::SkipEmptyParts);
        auto form = list.contains("new") ? AdminUserFormState::forCreate() : AdminUserFormState::forEdit(citizen, false);
        form.finishBarangayLoad(barangayList);
        for (const QString &step : list) {
            if (step == "rename") form.name = QStringLiteral("Rica Santos");
            if (step == "deactivate") form.isActive = false;
            if (step == "staff") form.chooseRole(AppRole::tovranStaff);
            if (step == "bdrrm") form.chooseRole(AppRole::bdrrm);
            if (step == "citizen") form.chooseRole(AppRole::citizen);
            if (step == "pick2") form.chooseBarangay(2);
        }
        QFETCH(int, sentBarangay);
        const Json body = form.payload().toUpdateJson();
        if (sentBarangay) QCOMPARE(body["barangay_id"].get<qint64>(), qint64(sentBarangay));
        else QVERIFY(body["barangay_id"].is_null());
    }

    void editInitialValues() {
        AdminUserModel user = responder(2);
        user.contactNumber = QStringLiteral("0917");
        // The second argument marks the account as the signed-in user's own, as isCurrentUser()
        // shows.
        auto form = AdminUserFormState::forEdit(user, true);
        QVERIFY(form.isEditing() && form.isCurrentUser());
        QCOMPARE(form.name, QStringLiteral("Rica"));
        QCOMPARE(form.contactNumber, QStringLiteral("0917"));
        QCOMPARE(form.barangayId(), std::optional<qint64>(2));
        QVERIFY(!form.isActive);
        // The password starts empty, and the form is loading its barangays without a call to
        // startBarangayLoad().
        QVERIFY(form.password.isEmpty() && form.isLoadingBarangays());

        // A role the program does not know is shown as citizen and is also sent as citizen, so
        // saving such an account writes that role.
        user.role = AppRole::unknown;
        const auto unknownRole = AdminUserFormState::forEdit(user, false);
        QCOMPARE(unknownRole.role(), AppRole::citizen);
        QCOMPARE(jsonToText(unknownRole.payload().toUpdateJson()["role"]), QStringLiteral("citizen"));

        const auto created = AdminUserFormState::forCreate();
        QCOMPARE(created.role(), AppRole::citizen);
        QVERIFY(created.isActive && !created.isEditing());
    }

    // validate() measures the name trimmed, but payload() trims neither name nor password; the
    // blanks reach the body for creating as well.
    void payloadKeepsPasswordsAsTyped() {
        auto form = AdminUserFormState::forCreate();
        form.name = QStringLiteral(" Ana ");
        form.password = QStringLiteral(" Abcdef12 ");
        form.passwordConfirmation = QStringLiteral(" Abcdef12 ");
        const auto payload = form.payload();
        QCOMPARE(payload.name, QStringLiteral(" Ana "));
        QCOMPARE(payload.password, std::optional<QString>(QStringLiteral(" Abcdef12 ")));
        QCOMPARE(jsonToText(payload.toCreateJson()["password"]), QStringLiteral(" Abcdef12 "));
        // Empty password fields become absent values in the payload, not empty texts.
        form.password.clear();
        form.passwordConfirmation.clear();
        QVERIFY(!form.payload().password && !form.payload().passwordConfirmation);
    }
};

// Starts without a GUI application, so this test needs no display and must not create widgets.
QTEST_GUILESS_MAIN(TstAdminUserForm)
#include "tst_admin_user_form.moc"
