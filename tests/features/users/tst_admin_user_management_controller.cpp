/*
 * Runs the user management controller against a scripted HTTP server and checks the requests it
 * sends, the pages it keeps and the messages it leaves. The handler builds directory and approval
 * queue pages from directoryTotal_ and queueTotal_, unless a test has put its own reply into
 * answers_. A typical test loads both lists with openAt(), which also empties the request log,
 * scripts the reply to one change, runs it with runTask() and then compares the log and the
 * controller's state. init() restores the token, the log, the overrides and the totals before each
 * test.
 */
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "features/users/controllers/admin_user_management_controller.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {
QByteArray userJson(int id, const char *role = "citizen", const char *status = "approved") {
    return QStringLiteral(R"({"id":%1,"name":"User %1","email":"u%1@x.ph","role":"%2","approval_status":"%3","is_active":true})")
        .arg(id)
        .arg(QLatin1String(role), QLatin1String(status))
        .toUtf8();
}

// One page of a paged list whose rows are numbered from 1 to total.
QByteArray pageReply(int page, int total, const char *role = "citizen", const char *status = "approved") {
    // Rounds up with 20 rows a page: 41 rows give (41 + 19) / 20 = 3 pages, 40 rows give 2. No
    // rows would give 0, which qMax lifts to 1, so an empty list still has a first page.
    const int lastPage = qMax(1, (total + 19) / 20);
    const int from = (page - 1) * 20 + 1;
    // Page 3 of 45 runs from 41 to min(45, 60) = 45, five rows. Page 3 of 40 would run from 41 to
    // 40, so the loop below adds no rows.
    const int to = qMin(total, page * 20);
    QByteArrayList rows;
    for (int id = from; id <= to; ++id) rows << userJson(id, role, status);
    // A page without rows reports null for both ends instead of a reversed range such as 1 to 0.
    const QByteArray range = from <= to ? QStringLiteral(R"("from":%1,"to":%2)").arg(from).arg(to).toUtf8()
                                        : QByteArray(R"("from":null,"to":null)");
    // Later arg() calls also search the text already put in. The rows go in first, so a user value
    // with a percent sign and a digit in it would be taken for a placeholder.
    return QStringLiteral(R"({"data":{"data":[%1],"current_page":%2,"last_page":%3,"per_page":20,"total":%4,%5}})")
        .arg(QString::fromUtf8(rows.join(',')))
        .arg(page)
        .arg(lastPage)
        .arg(total)
        .arg(QString::fromUtf8(range))
        .toUtf8();
}

// The query is split before the test for "page=", so per_page=20 is not mistaken for the page.
// Without a page the result is 0, which no expected page number in these tests equals.
int pageOf(const RecordedRequest &request) {
    for (const QByteArray &pair : request.query.split('&')) {
        if (pair.startsWith("page=")) return pair.mid(5).toInt();
    }
    return 0;
}
} // namespace

// The token comes from the shared SecureStore and the address from the current AppConfig, and both
// reach beyond a single controller. Each test creates its own controller, so lists, filters and
// messages do not carry over.
class TstAdminUserManagementController : public QObject {
    Q_OBJECT

    QTemporaryDir storeDir_;
    ScriptedServer server_;
    // Lengths of the two lists the handler serves. The server does not act on a DELETE or a
    // decision, so a test lowers the total itself to play the removal of a row.
    int directoryTotal_ = 0;
    int queueTotal_ = 0;
    QMap<QByteArray, ScriptedResponse> answers_;  // "METHOD path" overrides

    // Compares the whole path, so the directory at /api/admin/users does not also collect the
    // requests to /api/admin/users/approvals.
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QByteArray &path) const {
        QList<RecordedRequest> out;
        for (const auto &request : server_.requests()) {
            if (request.method == method && request.path == path) out << request;
        }
        return out;
    }

    // Loads the directory and the queue at the pages asked for.
    void openAt(AdminUserManagementController &controller, int usersPage, int approvalsPage) {
        // Moves one page at a time from the first. nextPage() does nothing on the last page, so a
        // page beyond it would keep the loop running for good: with 45 users 3 is the highest page
        // to ask for. Set the totals before calling this.
        runTask(controller.loadInitialData());
        while (controller.usersMeta().currentPage < usersPage) runTask(controller.nextPage());
        while (controller.approvalsMeta().currentPage < approvalsPage) runTask(controller.nextApprovalsPage());
        // Leaves an empty log, so tests can use first() and size() on the requests of the change
        // alone.
        server_.clearRequests();
    }

private slots:
    void initTestCase() {
        // Test mode and the temporary directory keep the run away from the user's own application
        // data and stored token.
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        QVERIFY(server_.listen());
        AppConfig::overrideCurrent(server_.baseUrl());
        server_.handler = [this](const RecordedRequest &request) {
            // The key holds no query string, so one override answers each page of a list with the
            // same body. It is looked up first and thus also replaces the generated lists.
            const QByteArray key = request.method + ' ' + request.path;
            if (answers_.contains(key)) return answers_.value(key);
            if (request.path == "/api/admin/users/approvals") {
                // Queue rows are staff accounts awaiting approval, while the directory below uses
                // the defaults, approved citizens.
                return ScriptedResponse::json(200, pageReply(pageOf(request), queueTotal_, "tovran_staff", "pending"));
            }
            if (request.path == "/api/admin/users" && request.method == "GET") {
                return ScriptedResponse::json(200, pageReply(pageOf(request), directoryTotal_));
            }
            // A change no test has scripted gets a 404, so it shows up as a failure instead of
            // passing unnoticed.
            return ScriptedResponse::json(404, R"({"message":"Not found."})");
        };
    }
    void init() {
        // Written again for each test, because one of them removes the token to see what happens
        // without it.
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), QStringLiteral("t")));
        server_.clearRequests();
        answers_.clear();
        directoryTotal_ = 45;
        queueTotal_ = 3;
    }

    void directoryQuery_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("approval");
        QTest::addColumn<int>("active");  // -1 none, 0, 1
        QTest::addColumn<QByteArray>("query");
        // The rows fix the exact text of the query: page and size first, then search, role,
        // approval status and active state. Values are trimmed, and a blank one or "all" leaves
        // its parameter out.
        QTest::newRow("no filters") << "" << "" << "" << -1 << QByteArray("page=1&per_page=20");
        QTest::newRow("all filters in order") << "  Ana Cruz " << " bdrrm " << "pending" << 0
                                              << QByteArray("page=1&per_page=20&search=Ana+Cruz&role=bdrrm&approval_status=pending&is_active=0");
        QTest::newRow("all means none") << "" << " all " << "all" << 1 << QByteArray("page=1&per_page=20&is_active=1");
        QTest::newRow("blank search") << "   " << "" << "rejected" << -1
                                      << QByteArray("page=1&per_page=20&approval_status=rejected");
        // Unencoded, the & would end the search value and "b=c@x" would reach the server as a
        // parameter of its own.
        QTest::newRow("search encoded") << "a&b=c@x" << "" << "" << -1
                                        << QByteArray("page=1&per_page=20&search=a%26b%3Dc%40x");
    }
    void directoryQuery() {
        QFETCH(QString, search);
        QFETCH(QString, role);
        QFETCH(QString, approval);
        QFETCH(int, active);
        AdminUserManagementController controller;
        controller.setSearchQuery(search);
        controller.setRoleFilter(role);
        controller.setApprovalStatusFilter(approval);
        // Not calling the setter is the only way here to say "no filter", since false is a filter
        // too and sends is_active=0.
        if (active >= 0) controller.setIsActiveFilter(active == 1);
        runTask(controller.applyFilters());
        const auto sent = requestsTo("GET", "/api/admin/users");
        // One request in total: the setters only keep their values, and applyFilters() does the
        // loading.
        QCOMPARE(sent.size(), 1);
        QTEST(sent.first().query, "query");
        // "t" is the token init() put into the store, sent as a bearer token.
        QVERIFY(sent.first().headers.value("authorization") == "Bearer t");
    }

    void filtersPagingAndClear() {
        AdminUserManagementController controller;
        runTask(controller.loadInitialData());
        QCOMPARE(requestsTo("GET", "/api/admin/users/approvals").first().query,
                 QByteArray("approval_status=pending&page=1&per_page=20"));
        // Two steps lead from page 1 to page 3, which holds rows 41 to 45 of 45. The next step
        // must not reach the server.
        runTask(controller.nextPage());
        runTask(controller.nextPage());
        QCOMPARE(controller.usersMeta().rangeLabel(), QStringLiteral("41-45 of 45 users"));
        QCOMPARE(controller.users().size(), 5);
        server_.clearRequests();
        runTask(controller.nextPage());  // last page: nothing
        QVERIFY(server_.requests().isEmpty());

        controller.setRoleFilter(QStringLiteral("bdrrm"));
        controller.setIsActiveFilter(false);
        // The filters are applied from page 3, yet the request asks for page 1: a filtered list
        // may be too short to have the old page.
        runTask(controller.applyFilters());
        QCOMPARE(server_.requests().last().query, QByteArray("page=1&per_page=20&role=bdrrm&is_active=0"));
        // Clears the stored filters and loads page 1 in one go, so no applyFilters() is needed
        // afterwards.
        runTask(controller.clearFilters());
        QCOMPARE(server_.requests().last().query, QByteArray("page=1&per_page=20"));
        QVERIFY(!controller.roleFilter() && !controller.isActiveFilter());
        server_.clearRequests();
        runTask(controller.previousPage());  // page 1: nothing
        QVERIFY(server_.requests().isEmpty());
    }

    // The controller asks for page 1 and the reply says 2. It has to take over the server's
    // number, or the next and previous steps would start from a page that is not on screen.
    void serverPageWins() {
        answers_["GET /api/admin/users"] = ScriptedResponse::json(200, pageReply(2, 45));
        AdminUserManagementController controller;
        runTask(controller.loadUsers());
        QCOMPARE(controller.usersPage(), 2);
        QCOMPARE(controller.usersMeta().currentPage, 2);
    }

    void replyFormats_data() {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // Null and a missing key are both format errors for the directory; an empty list must not
        // be mistaken for either.
        QTest::newRow("directory data null") << QByteArray("GET /api/admin/users") << QByteArray(R"({"data":null})")
                                             << "The user directory response has an invalid format.";
        QTest::newRow("directory data missing") << QByteArray("GET /api/admin/users") << QByteArray(R"({"ok":1})")
                                                << "The user directory response has an invalid format.";
        // Text under data is read as a page without rows and gives no error, unlike null or a
        // missing key.
        QTest::newRow("directory text is empty page") << QByteArray("GET /api/admin/users")
                                                      << QByteArray(R"({"data":"x"})") << QString();
        // A plain array without any paging details is accepted as well.
        QTest::newRow("directory bare array") << QByteArray("GET /api/admin/users")
                                              << QByteArray(R"({"data":[{"id":1},{"id":2}]})") << QString();
        QTest::newRow("directory bad record") << QByteArray("GET /api/admin/users") << QByteArray(R"({"data":[{"id":1},"x"]})")
                                              << "Some user records could not be interpreted.";
        QTest::newRow("queue data null") << QByteArray("GET /api/admin/users/approvals") << QByteArray(R"({"data":null})")
                                         << "The user approval response has an invalid format.";
        // Rows are also found under "users". The message is about the record, so the shape around
        // it was understood and only the value 1 was rejected.
        QTest::newRow("queue bad record") << QByteArray("GET /api/admin/users/approvals")
                                          << QByteArray(R"({"data":{"users":[1]}})")
                                          << "Some approval records could not be interpreted.";
    }
    void replyFormats() {
        QFETCH(QByteArray, route);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        answers_[route] = ScriptedResponse::json(200, body);
        AdminUserManagementController controller;
        // Loads both lists, but only one has the scripted body. The other is answered normally and
        // must not wipe or replace the message.
        runTask(controller.loadInitialData());
        QCOMPARE(controller.errorMessage().value_or(QString()), error);
        // Both flags must drop after a failure too. One left set would make the controller look
        // busy, and refresh() leaves out a directory load that is already running.
        QVERIFY(!controller.isLoadingUsers() && !controller.isLoadingApprovals());
    }

    void singleUserReplies_data() {
        QTest::addColumn<int>("operation");  // 0 create, 1 update, 2 approve, 3 reject
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("create array") << 0 << QByteArray(R"({"data":[]})") << "The created user response has an invalid format.";
        QTest::newRow("update null") << 1 << QByteArray(R"({"data":null})") << "The updated user response has an invalid format.";
        QTest::newRow("approve text") << 2 << QByteArray(R"({"data":"ok"})") << "The approved user response has an invalid format.";
        QTest::newRow("reject missing") << 3 << QByteArray("{}") << "The rejected user response has an invalid format.";
        // The message at the field wins over the general "The given data was invalid.", as it
        // tells the user what to change.
        QTest::newRow("refused") << 0 << QByteArray(R"({"message":"The given data was invalid.","errors":{"email":["The email has already been taken."]}})")
                                 << "The email has already been taken.";
    }
    void singleUserReplies() {
        QFETCH(int, operation);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // Only the "refused" row has "errors" in its body, so it alone is sent as a 422. The other
        // rows are successful replies whose content cannot be read as a user.
        const int status = body.contains("errors") ? 422 : 200;
        // All four routes get the same reply, so the operation number alone decides which one is
        // exercised.
        for (const char *route : {"POST /api/admin/users", "PUT /api/admin/users/5", "PATCH /api/admin/users/5/approve",
                                  "PATCH /api/admin/users/5/reject"}) {
            answers_[route] = ScriptedResponse::json(status, body);
        }
        AdminUserManagementController controller;
        openAt(controller, 1, 1);
        const auto usersBefore = controller.users();
        const auto queueBefore = controller.pendingApprovals();
        AdminUserModel user;
        user.id = 5;
        bool succeeded = true;
        switch (operation) {
        case 0: succeeded = runTask(controller.createUser({})).has_value(); break;
        case 1: succeeded = runTask(controller.updateUser(5, {})).has_value(); break;
        case 2: succeeded = runTask(controller.approveUser(user)); break;
        default: succeeded = runTask(controller.rejectUser(user)); break;
        }
        QVERIFY(!succeeded);
        QCOMPARE(controller.errorMessage().value_or(QString()), error);
        QVERIFY(!controller.successMessage());
        QVERIFY(!controller.isMutating() && !controller.isReviewing());
        // A reply without a readable user must not touch the rows: neither list may lose, gain or
        // change an entry.
        QCOMPARE(controller.users(), usersBefore);
        QCOMPARE(controller.pendingApprovals(), queueBefore);
    }

    // Starts on directory page 2 to show that the reload keeps the page the user is on instead of
    // jumping back to the first.
    void createReloadsDirectoryPageAndFirstQueuePage() {
        AdminUserManagementController controller;
        openAt(controller, 2, 1);
        answers_["POST /api/admin/users"] = ScriptedResponse::json(201, "{\"data\":" + userJson(90, "bdrrm", "pending") + "}");
        const auto created = runTask(controller.createUser({}));
        QCOMPARE(created->id, 90);
        // The wording follows the status in the reply, here pending; the payload sent is empty and
        // could not have decided it. The text is also still there after both lists were reloaded.
        QCOMPARE(controller.successMessage(),
                 std::optional<QString>(QStringLiteral("User account created and is pending TOVRAN Admin approval.")));
        QCOMPARE(pageOf(requestsTo("GET", "/api/admin/users").first()), 2);
        QCOMPARE(pageOf(requestsTo("GET", "/api/admin/users/approvals").first()), 1);
        QVERIFY(!controller.isMutating());

        answers_["POST /api/admin/users"] = ScriptedResponse::json(201, "{\"data\":" + userJson(91) + "}");
        runTask(controller.createUser({}));
        QCOMPARE(controller.successMessage(), std::optional<QString>(QStringLiteral("User account created successfully.")));
    }

    // A change whose answer was lost may have gone through: both lists are read again so the
    // user sees whether it did, and the message says so.
    void lostAnswer_reloadsLists_andSaysItMayHaveGoneThrough_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("sentence");
        // Only the middle of the message differs between the operations. The test puts the same
        // opening and ending around each sentence.
        QTest::newRow("create") << QByteArray("POST /api/admin/users") << QStringLiteral("The user may have been created");
        QTest::newRow("update") << QByteArray("PUT /api/admin/users/7") << QStringLiteral("The change may have been saved");
        QTest::newRow("delete") << QByteArray("DELETE /api/admin/users/7")
                                << QStringLiteral("The user may have been deleted");
    }
    void lostAnswer_reloadsLists_andSaysItMayHaveGoneThrough() {
        QFETCH(QByteArray, request);
        QFETCH(QString, sentence);
        AdminUserManagementController controller;
        openAt(controller, 1, 1);
        ScriptedResponse dropped;
        // The request reaches the server but gets no answer, so the controller cannot know whether
        // the change was made. That differs from a refusal, where an answer says it was not.
        dropped.dropConnection = true;
        answers_[request] = dropped;
        if (request.startsWith("POST")) QVERIFY(!runTask(controller.createUser({})));
        else if (request.startsWith("PUT")) QVERIFY(!runTask(controller.updateUser(7, {})));
        else QVERIFY(!runTask(controller.deleteUser(7)));
        // The message has to outlast the reload it speaks of.
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("The connection dropped before the server answered. ") + sentence +
                                        QStringLiteral("; the list has been refreshed.")));
        QCOMPARE(requestsTo("GET", "/api/admin/users").size(), 1);
        QCOMPARE(requestsTo("GET", "/api/admin/users/approvals").size(), 1);
        QVERIFY(!controller.isMutating());
    }

    // The account exists once the POST has succeeded, so createUser() still returns a user when
    // the list cannot be read again. The error then belongs to the reload and the success text to
    // the create, and neither replaces the other.
    void failedReloadAfterCreate_keepsBothTexts() {
        AdminUserManagementController controller;
        openAt(controller, 1, 1);
        answers_["POST /api/admin/users"] = ScriptedResponse::json(201, "{\"data\":" + userJson(90) + "}");
        answers_["GET /api/admin/users"] = ScriptedResponse::json(500, "");
        QVERIFY(runTask(controller.createUser({})));
        QVERIFY(controller.errorMessage().has_value());
        QCOMPARE(controller.successMessage(), std::optional<QString>(QStringLiteral("User account created successfully.")));
    }

    void updateSyncsRowsWithoutReload() {
        // An empty queue means that the row found in it later can only come from the update
        // itself.
        queueTotal_ = 0;
        AdminUserManagementController controller;
        openAt(controller, 1, 1);
        answers_["PUT /api/admin/users/4"] =
            ScriptedResponse::json(200, "{\"data\":" + userJson(4, "tovran_staff", "pending") + "}");
        QVERIFY(runTask(controller.updateUser(4, {})));
        // The PUT is the only request. Both lists are brought up to date from the user in its
        // reply.
        QVERIFY(server_.requests().size() == 1);
        QCOMPARE(controller.pendingApprovals().first().id, 4);
        QCOMPARE(controller.approvalsMeta().total, 0);  // counts wait for the next queue load
        // User 4 stands at index 3 of page 1 and is replaced in place, so the row does not jump
        // while the user looks at it.
        QCOMPARE(controller.users().at(3).role, AppRole::tovranStaff);
        QCOMPARE(controller.successMessage(),
                 std::optional<QString>(QStringLiteral("User account updated and is pending TOVRAN Admin approval.")));

        // The same user comes back approved, which must take the row out of the queue again.
        answers_["PUT /api/admin/users/4"] = ScriptedResponse::json(200, "{\"data\":" + userJson(4) + "}");
        QVERIFY(runTask(controller.updateUser(4, {})));
        QVERIFY(controller.pendingApprovals().isEmpty());
        QCOMPARE(controller.successMessage(), std::optional<QString>(QStringLiteral("User account updated successfully.")));

        // A row that is not on the page shown comes first.
        answers_["PUT /api/admin/users/77"] = ScriptedResponse::json(200, "{\"data\":" + userJson(77) + "}");
        QVERIFY(runTask(controller.updateUser(77, {})));
        QCOMPARE(controller.users().first().id, 77);
        // 20 rows of page 1 plus the one put in front. No row is dropped to make room, so the page
        // is longer than its size until the directory is loaded again.
        QCOMPARE(controller.users().size(), 21);
    }

    void deletePaging_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("requested");
        // Users 1 to 40 fill two pages, so 41 is alone on page 3. Once deleted, that page no
        // longer exists and page 2 is asked for.
        QTest::newRow("only row of page 3") << 41 << 3 << 2;
        // The first page is the lower limit: it is asked for again even though its only row is
        // gone.
        QTest::newRow("only row of page 1") << 1 << 1 << 1;
        // Page 3 holds 41 to 45. Four rows remain after the delete, so the page stays.
        QTest::newRow("one of several") << 45 << 3 << 3;
    }
    void deletePaging() {
        QFETCH(int, total);
        QFETCH(int, page);
        directoryTotal_ = total;
        AdminUserManagementController controller;
        openAt(controller, page, 1);
        answers_["DELETE /api/admin/users/41"] = ScriptedResponse::json(204, "");
        answers_["DELETE /api/admin/users/1"] = ScriptedResponse::json(204, "");
        // Lowered after openAt() and before the delete, so that the reload which follows sees the
        // shorter list.
        directoryTotal_ = total - 1;
        // User 41 is the first row of page 3 in both longer cases. With a single user, only id 1
        // exists.
        QVERIFY(runTask(controller.deleteUser(total == 1 ? 1 : 41)));
        QTEST(pageOf(requestsTo("GET", "/api/admin/users").first()), "requested");
        QCOMPARE(pageOf(requestsTo("GET", "/api/admin/users/approvals").first()), 1);
        QCOMPARE(controller.successMessage(), std::optional<QString>(QStringLiteral("User account deleted successfully.")));
    }

    void decisionPaging_data() {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("requested");
        // Row 21 is alone on page 2 of the queue, so the reload steps back to page 1. With 23
        // rows, 22 and 23 remain and page 2 is kept.
        QTest::newRow("approve only row of page 2") << true << 21 << 2 << 1;
        QTest::newRow("reject only row of page 2") << false << 21 << 2 << 1;
        QTest::newRow("approve one of several") << true << 23 << 2 << 2;
        QTest::newRow("approve only row of page 1") << true << 1 << 1 << 1;
    }
    void decisionPaging() {
        QFETCH(bool, approve);
        QFETCH(int, total);
        QFETCH(int, page);
        queueTotal_ = total;
        AdminUserManagementController controller;
        openAt(controller, 1, page);
        // The first row of the open page: id 21 for totals 21 and 23, id 1 for a total of 1. The
        // route below is built from this id.
        const AdminUserModel user = controller.pendingApprovals().first();
        answers_["PATCH /api/admin/users/" + QByteArray::number(user.id) + (approve ? "/approve" : "/reject")] =
            ScriptedResponse::json(200, "{\"data\":" + userJson(int(user.id), "tovran_staff", approve ? "approved" : "rejected") + "}");
        queueTotal_ = total - 1;
        QVERIFY(approve ? runTask(controller.approveUser(user)) : runTask(controller.rejectUser(user, QStringLiteral(" no "))));
        QTEST(pageOf(requestsTo("GET", "/api/admin/users/approvals").first()), "requested");
        // The queue is read again but the directory is not; there the approved or rejected user is
        // merged from the reply.
        QVERIFY(requestsTo("GET", "/api/admin/users").isEmpty());
        QCOMPARE(controller.successMessage(),
                 std::optional<QString>(user.name + (approve ? " has been approved." : " has been rejected.")));
        QVERIFY(!controller.isReviewing());
        // The reason is trimmed from " no " to "no". An approval has nothing to tell but still
        // sends an empty JSON object as its body.
        if (!approve) QCOMPARE(server_.requests().first().body, QByteArray(R"({"rejection_reason":"no"})"));
        else QCOMPARE(server_.requests().first().body, QByteArray("{}"));
    }

    // User 3 is approved and the reply deliberately names 300, which is not among rows 1 to 20. It
    // shows that the record from the reply is merged, and that a user missing from the page is put
    // in front.
    void approvedRowOutsideDirectoryPage_comesFirst() {
        AdminUserManagementController controller;
        openAt(controller, 1, 1);
        answers_["PATCH /api/admin/users/3/approve"] =
            ScriptedResponse::json(200, "{\"data\":" + userJson(300, "bdrrm", "approved") + "}");
        AdminUserModel user;
        user.id = 3;
        QVERIFY(runTask(controller.approveUser(user)));
        QCOMPARE(controller.users().first().id, 300);
    }

    void busyFlags_refuseReentry() {
        AdminUserManagementController controller;
        openAt(controller, 1, 1);
        // The delay keeps both requests open long enough for the calls below to meet a busy
        // controller.
        for (const char *route : {"POST /api/admin/users", "PATCH /api/admin/users/1/reject"}) {
            answers_[route] = ScriptedResponse::json(200, "{\"data\":" + userJson(1) + "}");
            answers_[route].delayMs = 150;
        }
        answers_["GET /api/admin/users"] = ScriptedResponse::json(200, pageReply(1, 45));
        answers_["GET /api/admin/users"].delayMs = 150;

        AdminUserModel user;
        user.id = 1;
        // A QCoro task starts running when it is created, so both flags are already set below
        // without anything being awaited. The tasks are kept in variables and moved into runTask()
        // later to let them finish.
        auto creating = controller.createUser({});
        auto rejecting = controller.rejectUser(user);
        // The two flags are independent: a rejection may start while a create is still running.
        QVERIFY(controller.isMutating() && controller.isReviewing());
        // Create, update and delete are refused while a change runs, approve while a review runs.
        // The request counts further down show that the refused calls sent nothing.
        QVERIFY(!runTask(controller.createUser({})));
        QVERIFY(!runTask(controller.updateUser(1, {})));
        QVERIFY(!runTask(controller.deleteUser(1)));
        QVERIFY(!runTask(controller.approveUser(user)));
        QVERIFY(runTask(std::move(rejecting)));
        QVERIFY(runTask(std::move(creating)));
        QCOMPARE(requestsTo("POST", "/api/admin/users").size(), 1);
        QCOMPARE(requestsTo("PATCH", "/api/admin/users/1/reject").size(), 1);
        QVERIFY(requestsTo("PUT", "/api/admin/users/1").isEmpty());
        QVERIFY(requestsTo("DELETE", "/api/admin/users/1").isEmpty());

        // The finished create and reject have reloaded lists of their own, which would spoil the
        // counts below.
        server_.clearRequests();
        auto loading = controller.loadUsers();
        auto refreshing = controller.refresh();  // the directory load runs: only the queue reloads
        runTask(controller.refresh());           // a second refresh does nothing
        runTask(std::move(refreshing));
        runTask(std::move(loading));
        // One request per list for three calls: the directory one comes from loadUsers(), the
        // queue one from the first refresh().
        QCOMPARE(requestsTo("GET", "/api/admin/users").size(), 1);
        QCOMPARE(requestsTo("GET", "/api/admin/users/approvals").size(), 1);
        QVERIFY(!controller.isRefreshing() && !controller.isLoadingUsers());
    }

    // The same failure twice gives the same text, so comparing texts cannot reveal the second one.
    // The event number has to grow, so that a view can show the message again.
    void repeatedFailure_isANewMessageEvent() {
        answers_["GET /api/admin/users"] = ScriptedResponse::json(500, "");
        AdminUserManagementController controller;
        runTask(controller.loadUsers());
        const auto first = controller.messageEvent();
        const auto text = controller.errorMessage();
        controller.clearMessages();
        runTask(controller.loadUsers());
        QCOMPARE(controller.errorMessage(), text);
        QVERIFY(controller.messageEvent() > first);
    }

    // The order of the two loads matters. The queue is read first, since the directory load is the
    // one that removes the success text.
    void successSurvivesQueueReload_butNotDirectoryReload() {
        AdminUserManagementController controller;
        openAt(controller, 1, 1);
        answers_["PATCH /api/admin/users/1/approve"] = ScriptedResponse::json(200, "{\"data\":" + userJson(1) + "}");
        AdminUserModel user;
        user.id = 1;
        QVERIFY(runTask(controller.approveUser(user)));
        runTask(controller.loadPendingApprovals());
        QVERIFY(controller.successMessage().has_value());
        runTask(controller.loadUsers());
        QVERIFY(!controller.successMessage().has_value());
    }

    // The missing token is noticed before anything is sent: the message stands although the log is
    // empty.
    void withoutToken_failsWithSessionSentence() {
        runTask(SecureStore::shared()->remove(QStringLiteral("tovran_auth_token")));
        AdminUserManagementController controller;
        runTask(controller.loadUsers());
        QCOMPARE(controller.errorMessage(),
                 std::optional<QString>(QStringLiteral("Your session has expired. Please sign in again.")));
        QVERIFY(server_.requests().isEmpty());
    }

    void disposeWhileInFlight_staysQuiet() {
        answers_["GET /api/admin/users"] = ScriptedResponse::json(200, pageReply(1, 45));
        answers_["GET /api/admin/users"].silent = true;
        auto *controller = new AdminUserManagementController;
        QSignalSpy spy(controller, &AdminUserManagementController::changed);
        auto loading = controller->loadUsers();
        // Waits until the server has the request, so that dispose() meets it in flight and not
        // before it was sent.
        QTRY_COMPARE(server_.requests().size(), 1);
        const int before = spy.count();
        controller->dispose();
        // No reply will come, so the task can only end because dispose() aborted the request. It
        // must end all the same, or whoever awaits it would hang.
        runTask(std::move(loading), 2000);
        QCOMPARE(spy.count(), before);
        // The aborted request's ending wrote nothing into the disposed controller.
        QVERIFY(controller->isDisposed());
        // The flag stays true because the code that normally resets it must leave a disposed
        // controller alone. No change signal and no error message appear either.
        QVERIFY(controller->isLoadingUsers());
        QVERIFY(!controller->errorMessage().has_value());
        // Deleted only after the task has ended, since until then the coroutine may still use the
        // controller.
        delete controller;
    }
};

// A controller and network requests need an event loop but no widgets, so QCoreApplication is
// enough and the test runs without a display.
QTEST_GUILESS_MAIN(TstAdminUserManagementController)
#include "tst_admin_user_management_controller.moc"
