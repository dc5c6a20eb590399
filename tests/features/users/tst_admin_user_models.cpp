/*
 * Checks how the user models read JSON and how the request payloads write it, with no server
 * involved. Literal JSON goes through fromJson or fromData, and the resulting fields, display
 * labels and page numbers are compared with expected values. In the other direction, filled
 * payload structs are dumped to text and compared as whole strings, so key order and null values
 * count too. Tests whose name ends in _data supply the rows that the method of the same name runs
 * through, one at a time.
 */
#include "features/users/models/admin_user_upsert_payload.h"
#include "features/users/models/admin_users_response_model.h"

#include <QTest>

using namespace tovran;

namespace {
Json parse(const char *text) { return Json::parse(text); }
AdminUserModel row(const char *text) { return AdminUserModel::fromJson(parse(text)); }
} // namespace

class TstAdminUserModels : public QObject {
    Q_OBJECT

private slots:
    // The bare 4 and 1 in the rows below are the int values of AppRole::unknown and
    // UserApprovalStatus::approved, which the first row spells out. Reordering either enum would
    // break these rows although parsing had not changed.
    void rowFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("active");
        QTest::newRow("id text") << QByteArray(R"({"id":"12"})") << qint64(12) << int(AppRole::unknown)
                                 << int(UserApprovalStatus::approved) << false;
        // An id that cannot be read falls back to 0 instead of throwing, so the remaining fields
        // of the row still load.
        QTest::newRow("id unreadable") << QByteArray(R"({"id":"abc"})") << qint64(0) << 4 << 1 << false;
        // A real number is not accepted as an id even when it is whole: 12.0 gives 0, while the
        // text "12" gives 12.
        QTest::newRow("id real") << QByteArray(R"({"id":12.0})") << qint64(0) << 4 << 1 << false;
        QTest::newRow("role padded") << QByteArray(R"({"id":1,"role":" tovran_staff "})") << qint64(1)
                                     << int(AppRole::tovranStaff) << 1 << false;
        // Role text is trimmed but matched case-sensitively, so " tovran_staff " is found and
        // "TOVRAN_STAFF" is unknown. Approval status is more lenient: " Pending " still reads as
        // pending.
        QTest::newRow("role capitals") << QByteArray(R"({"role":"TOVRAN_STAFF"})") << qint64(0)
                                       << int(AppRole::unknown) << 1 << false;
        QTest::newRow("approval null") << QByteArray(R"({"approval_status":null,"role":"bdrrm"})") << qint64(0)
                                       << int(AppRole::bdrrm) << int(UserApprovalStatus::approved) << false;
        // A missing, null or empty approval status counts as approved. Text that is present but
        // not recognised, such as "on hold" below, becomes unknown instead, so the two cases must
        // stay apart.
        QTest::newRow("approval empty") << QByteArray(R"({"approval_status":""})") << qint64(0) << 4 << 1 << false;
        QTest::newRow("approval padded case") << QByteArray(R"({"approval_status":" Pending "})") << qint64(0) << 4
                                              << int(UserApprovalStatus::pending) << false;
        QTest::newRow("approval other") << QByteArray(R"({"approval_status":"on hold"})") << qint64(0) << 4
                                        << int(UserApprovalStatus::unknown) << false;
        QTest::newRow("active true") << QByteArray(R"({"is_active":true})") << qint64(0) << 4 << 1 << true;
        // The flag accepts true, the number 1 and the texts "1", "true" and "yes", ignoring case
        // and outer spaces. Other numbers do not count as true: 2 gives false.
        QTest::newRow("active 1") << QByteArray(R"({"is_active":1})") << qint64(0) << 4 << 1 << true;
        QTest::newRow("active text 1") << QByteArray(R"({"is_active":"1"})") << qint64(0) << 4 << 1 << true;
        QTest::newRow("active TRUE") << QByteArray(R"({"is_active":"TrUe"})") << qint64(0) << 4 << 1 << true;
        QTest::newRow("active yes") << QByteArray(R"({"is_active":" yes "})") << qint64(0) << 4 << 1 << true;
        QTest::newRow("active false") << QByteArray(R"({"is_active":false})") << qint64(0) << 4 << 1 << false;
        QTest::newRow("active 2") << QByteArray(R"({"is_active":2})") << qint64(0) << 4 << 1 << false;
        QTest::newRow("active text 0") << QByteArray(R"({"is_active":"0"})") << qint64(0) << 4 << 1 << false;
        QTest::newRow("active no") << QByteArray(R"({"is_active":"no"})") << qint64(0) << 4 << 1 << false;
        QTest::newRow("active blank") << QByteArray(R"({"is_active":""})") << qint64(0) << 4 << 1 << false;
    }
    void rowFields() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QFETCH(int, role);
        QFETCH(int, status);
        QFETCH(bool, active);
        const auto user = AdminUserModel::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(user.id, id);
        QCOMPARE(int(user.role), role);
        QCOMPARE(int(user.approvalStatus), status);
        QCOMPARE(user.isActive, active);
    }

    // One row mixes the awkward text cases: a number where text is expected becomes its digits,
    // null becomes an empty string, and a blank date becomes an absent value.
    void rowTextsAndReferences() {
        const auto user = row(R"({"id":3,"name":" Ana ","email":5,"contact_number":null,"role":"bdrrm",
            "role_label":"  ","barangay":{"id":"7"},"last_login_at":"  ","created_at":" 2025-03-05T01:07:00Z ",
            "created_by_user":{"id":1,"email":"a@b.c"},"approval_status":"pending","approval_status_label":"",
            "approval_requested_at":null,"profile_icon":"x"})");
        QCOMPARE(user.name, QStringLiteral(" Ana "));  // not trimmed
        QCOMPARE(user.email, QStringLiteral("5"));
        QCOMPARE(user.contactNumber, QString());
        // The role label sent was only spaces, so the display text falls back to the name
        // belonging to the role.
        QCOMPARE(user.displayRoleLabel(), QStringLiteral("BDRRM User"));
        QCOMPARE(user.barangay, (AdminUserBarangay{7, QString(), QString()}));
        QVERIFY(!user.lastLoginAt);
        QCOMPARE(user.createdAt, QStringLiteral("2025-03-05T01:07:00Z"));
        // The creator object has no name, yet it is kept with an empty one. Only a value that is
        // not an object leaves the reference unset, as checked further down.
        QCOMPARE(user.createdByUser, AdminUserCompactUser{QString()});
        // An empty status label stays empty in the field and is filled in only by the display
        // method. When the key is missing altogether, parsing itself sets the field, as the
        // "Rejected" check below shows.
        QCOMPARE(user.approvalStatusLabel, QString());
        QCOMPARE(user.displayApprovalStatusLabel(), QStringLiteral("Pending Approval"));
        QVERIFY(user.canReviewApproval());

        QVERIFY(!row(R"({"barangay":"Poblacion"})").barangay);
        QVERIFY(!row(R"({"barangay":7,"created_by_user":"admin"})").createdByUser);
        QCOMPARE(row(R"({"approval_status":"rejected"})").approvalStatusLabel, QStringLiteral("Rejected"));
        QCOMPARE(row(R"({"role":"citizen","role_label":" Resident "})").displayRoleLabel(), QStringLiteral("Resident"));
        // Pending alone is not enough for a review: a pending citizen is not reviewable, while the
        // pending bdrrm row above is.
        QVERIFY(!row(R"({"role":"citizen","approval_status":"pending"})").canReviewApproval());
        QCOMPARE(jsonDump(AdminUserBarangay{7, "B7", "Poblacion"}.toJson()),
                 QStringLiteral(R"({"id":7,"code":"B7","name":"Poblacion"})"));
    }

    // The list may arrive as a bare array, or as an object with its rows under "data" or "users".
    // Page numbers fall back to page 1 of 1 with 20 per page.
    void listShapes_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("currentPage");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("range");
        QTest::newRow("empty array") << QByteArray("[]") << 0 << 1 << 1 << 20 << 0 << "No users";
        // With no page information, the row count supplies both page size and total: three rows
        // give 3 and 3. An empty array keeps the default size of 20.
        QTest::newRow("bare array") << QByteArray(R"([{"id":1},{"id":2},{"id":3}])") << 3 << 1 << 1 << 3 << 3
                                    << "1-3 of 3 users";
        // When the rows are not a list, the total beside them is dropped as well: 5 is sent and 0
        // is expected.
        QTest::newRow("rows not a list") << QByteArray(R"({"data":"x","total":5})") << 0 << 1 << 1 << 20 << 0
                                         << "No users";
        QTest::newRow("users key, texts") << QByteArray(R"({"users":[{"id":41}],"current_page":"2","last_page":3,
            "total":41,"from":21,"to":21})") << 1 << 2 << 3 << 20 << 41 << "21-21 of 41 users";
        // The label uses the sent "from" and "to", not the number of rows: one row is present, yet
        // the range reads 41-45.
        QTest::newRow("paginator") << QByteArray(R"({"data":[{"id":1}],"current_page":3,"last_page":3,"per_page":20,
            "total":45,"from":41,"to":45})") << 1 << 3 << 3 << 20 << 45 << "41-45 of 45 users";
        // Without a readable "from" the label says there are no users, even though the total of 5
        // is kept.
        QTest::newRow("total without range") << QByteArray(R"({"data":[],"total":5})") << 0 << 1 << 1 << 20 << 5
                                             << "No users";
        QTest::newRow("unreadable numbers") << QByteArray(R"({"data":[],"current_page":"x","per_page":null,
            "total":"7","from":"a","to":3})") << 0 << 1 << 1 << 20 << 7 << "No users";
        QTest::newRow("text data") << QByteArray(R"("x")") << 0 << 1 << 1 << 20 << 0 << "No users";
    }
    void listShapes() {
        QFETCH(QByteArray, data);
        const auto page = AdminUsersResponseModel::fromData(Json::parse(data.toStdString()));
        // QTEST compares with the column of the given name and needs the same type, hence the cast
        // of the size to int.
        QTEST(int(page.users.size()), "rows");
        QTEST(page.meta.currentPage, "currentPage");
        QTEST(page.meta.lastPage, "lastPage");
        QTEST(page.meta.perPage, "perPage");
        QTEST(page.meta.total, "total");
        QTEST(page.meta.rangeLabel(), "range");
    }

    // A bad element is not skipped: it throws and the whole list is lost. This differs from a
    // "data" value that is not a list, which gives an empty page.
    void listElementNotObject_failsWholeList() {
        QVERIFY_THROWS_EXCEPTION(AdminUserRecordError, AdminUsersResponseModel::fromData(parse(R"([{"id":1},2])")));
        QVERIFY_THROWS_EXCEPTION(AdminUserRecordError,
                                 AdminUsersResponseModel::fromData(parse(R"({"data":[null],"total":1})")));
    }

    // Name, email and contact number are trimmed and a blank contact number becomes null. The
    // password keeps its spaces, and a missing confirmation is sent as an empty string. Barangay 7
    // is set, but a staff role sends null for it.
    void createBody() {
        AdminUserUpsertPayload payload{" Ana ", " ana@x.ph ", "   ", AppRole::tovranStaff, 7, true,
                                       " Secret123x ", std::nullopt};
        QCOMPARE(jsonDump(payload.toCreateJson()),
                 QStringLiteral(R"({"name":"Ana","email":"ana@x.ph","contact_number":null,"role":"tovran_staff",)"
                                R"("barangay_id":null,"is_active":true,"password":" Secret123x ",)"
                                R"("password_confirmation":""})"));
        // The same barangay 7 is now sent, because the role decides whether it goes out.
        payload.role = AppRole::bdrrm;
        payload.contactNumber = " 0917 ";
        const Json body = payload.toCreateJson();
        QCOMPARE(jsonDump(body["barangay_id"]), QStringLiteral("7"));
        QCOMPARE(jsonToText(body["contact_number"]), QStringLiteral("0917"));
    }

    // The password keys are left out only when both values are absent. If either one is set, both
    // keys are sent and the absent one becomes an empty string.
    void updateBody_data() {
        QTest::addColumn<std::optional<QString>>("password");
        QTest::addColumn<std::optional<QString>>("confirmation");
        QTest::addColumn<QString>("tail");  // what follows "is_active"
        QTest::newRow("both absent") << std::optional<QString>() << std::optional<QString>() << QString();
        QTest::newRow("as typed") << std::optional<QString>(" Secret123x ") << std::optional<QString>(" Secret123x ")
                                  << R"(,"password":" Secret123x ","password_confirmation":" Secret123x ")";
        QTest::newRow("only confirmation") << std::optional<QString>() << std::optional<QString>("Secret123x")
                                           << R"(,"password":"","password_confirmation":"Secret123x")";
        QTest::newRow("blank kept") << std::optional<QString>(" x ") << std::optional<QString>("")
                                    << R"(,"password":" x ","password_confirmation":"")";
    }
    // A citizen's barangay is sent, unlike that of a staff account. The tail is placed before the
    // closing brace, so an empty tail means the body ends at "is_active".
    void updateBody() {
        QFETCH(std::optional<QString>, password);
        QFETCH(std::optional<QString>, confirmation);
        QFETCH(QString, tail);
        AdminUserUpsertPayload payload{"Ana", "ana@x.ph", "", AppRole::citizen, 7, false, password, confirmation};
        QCOMPARE(jsonDump(payload.toUpdateJson()),
                 QStringLiteral(R"({"name":"Ana","email":"ana@x.ph","contact_number":null,"role":"citizen",)"
                                R"("barangay_id":7,"is_active":false)") + tail + "}");
    }

    // A blank or absent reason leaves the key out entirely, giving an empty object instead of an
    // empty string.
    void rejectionBody() {
        QCOMPARE(jsonDump(UserApprovalActionPayload{QStringLiteral("   ")}.toJson()), QStringLiteral("{}"));
        QCOMPARE(jsonDump(UserApprovalActionPayload{}.toJson()), QStringLiteral("{}"));
        QCOMPARE(jsonDump(UserApprovalActionPayload{QStringLiteral(" Not staff ")}.toJson()),
                 QStringLiteral(R"({"rejection_reason":"Not staff"})"));
    }
};

// The moc output has to be included here because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstAdminUserModels)
#include "tst_admin_user_models.moc"
