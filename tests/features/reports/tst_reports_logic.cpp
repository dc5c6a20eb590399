/*
 * Runs the reports API services, the builder controller and the run controller against a scripted
 * HTTP server and checks the requests they send, the replies they accept or refuse and the state
 * they end in. The tests share one server; init() empties its request log and restores the default
 * replies before each function and data row. A test that needs other replies changes catalog_,
 * generateReply_ or replies_ before the call that fetches them. The service tests inspect method,
 * target, headers and body, or read one reply in two ways and compare the outcomes. The controller
 * tests mostly start from loadedBuilder() and hand that builder to a run controller, whose
 * synchronize() fills in defaults before validation and the building of a request.
 */
#include "core/network/api_exception.h"
#include "core/network/reply_list_reader.h"
#include "features/reports/controllers/report_builder_controller.h"
#include "features/reports/controllers/report_builder_run_controller.h"
#include "features/reports/data/report_builder_api_service.h"
#include "features/reports/data/reports_api_service.h"
#include "features/reports/models/reports_exception.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <functional>
#include <memory>

using namespace tovran;
using tovran::test::RecordedRequest;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// JSON written with single quotes, so fixtures need no escapes.
Json J(const char *text) {
    // Each single quote is turned into a double quote, also inside a value, so a fixture text
    // cannot hold an apostrophe.
    QByteArray json(text);
    json.replace('\'', '"');
    return parseJson(json);
}

// Serialises the expected value with the same dump() the fixtures' replies use, so spacing in a
// hand-written fixture does not matter when it is compared with a request body as bytes.
QByteArray body(const Json &value) { return QByteArray::fromStdString(value.dump()); }

// Several entries are uneven on purpose and the expectations below rest on them. Rainfall defaults
// to sum and mean but supports no mean, humidity defaults to a median it does not support, and
// wind supports nothing. The QC statuses are listed as 2, then 0, so sorted and unsorted use can
// be told apart, and station 9 is inactive. Changing a value or the order here shifts the results
// of the builder and run tests.
Json catalogFixture() {
    return J("{'timezone':'Asia/Manila','units_system':'metric',"
             "'scopes':[{'key':'citywide','label':'Citywide'},{'key':'barangay','label':'Barangay'},"
             "{'key':'stations','label':'Stations'}],"
             "'aggregations':[{'key':'raw','label':'Raw'},{'key':'hourly','label':'Hourly'},"
             "{'key':'daily','label':'Daily'}],"
             "'formats':[{'key':'pdf','label':'PDF'},{'key':'xlsx','label':'Excel'},{'key':'csv','label':'CSV'}],"
             "'sections':[{'key':'summary','label':'Summary'}],"
             "'xlsx_sheet_groupings':[{'key':'station','label':'By station'},{'key':'single','label':'One sheet'},"
             "{'key':'month','label':'By month'}],"
             "'qc_statuses':[{'value':2,'key':'suspect','label':'Suspect'},{'value':0,'key':'good','label':'Good'}],"
             "'metrics':["
             "{'key':'rainfall','label':'Rainfall','data_type':'decimal','supported_statistics':['sum','max'],"
             "'default_statistics':['sum','mean'],'statistics':[]},"
             "{'key':'humidity','label':'Humidity','data_type':'decimal','supported_statistics':['max','min'],"
             "'default_statistics':['median'],'statistics':[]},"
             "{'key':'wind','label':'Wind','data_type':'decimal','supported_statistics':[],"
             "'default_statistics':[],'statistics':[]}],"
             "'barangays':[{'id':4,'name':'Poblacion','is_active':true},{'id':5,'name':'Riverside','is_active':true}],"
             "'weather_stations':["
             "{'id':7,'station_id':'IV7','station_name':'Seven','is_active':true},"
             "{'id':8,'station_id':'IV8','station_name':'Eight','is_active':true},"
             "{'id':9,'station_id':'IV9','station_name':'Nine','is_active':false}]}");
}

// The text goes through J(), so templates are written with single quotes too. Members left out of
// the fixture, such as a title or a definition, are allowed by fromJson().
ReportTemplateModel reportTemplate(const char *json) { return ReportTemplateModel::fromJson(J(json)); }

// This id is the one the builder prefers when it picks a template by itself, as
// builder_templateChoice shows. The template names no output formats, so the catalog's three
// formats stay available to a run.
ReportTemplateModel monthlyTemplate() {
    return reportTemplate("{'id':'aws_monthly_observation','title':'Monthly','definition':{'metrics':['rainfall','humidity']}}");
}

} // namespace

// The class keeps its server for the whole run, while the three reply members below it are scratch
// state that init() resets. Test slots can therefore run in any order, provided a test sets up its
// replies itself and does not count on what an earlier one left.
class TstReportsLogic : public QObject {
    Q_OBJECT

    ScriptedServer server_;
    // Served as the options reply. It is serialised when the request arrives, not when it is
    // assigned, so a test can edit it between two loads and the second load sees the edit.
    Json catalog_;
    // The default answer to a generate request. Tests change its status, its delay or whether the
    // connection is dropped, instead of replacing the whole handler.
    ScriptedResponse generateReply_;
    // When set, it answers every request in place of the default routes, the options request
    // included. A test that still needs the catalog must then serve it from its own function.
    std::function<ScriptedResponse(const RecordedRequest &)> replies_;

    // Compares the path for equality and returns copies, so the result stays valid if further
    // requests arrive. Controller tests count with this because the log also holds the options
    // request their setup made.
    QList<RecordedRequest> requestsTo(const QByteArray &path) const {
        QList<RecordedRequest> matching;
        for (const auto &request : server_.requests()) {
            if (request.path == path) matching << request;
        }
        return matching;
    }

    // A builder with the fixture catalog loaded and the monthly template chosen.
    std::unique_ptr<ReportBuilderController> loadedBuilder(const QList<ReportTemplateModel> &templates = {monthlyTemplate()}) {
        // The fixed clock gives a period from 1 March 00:00 to 15 March 14:37, with the 52 seconds
        // cut off. A null service pointer is fine here: loadOptions() still reaches the server.
        auto builder = std::make_unique<ReportBuilderController>(nullptr, [] {
            return QDateTime(QDate(2026, 3, 15), QTime(14, 37, 52));
        });
        // The catalog is fetched inside this helper, so a test must alter catalog_ or replies_
        // before calling it. A failing fetch does not throw out of here; the builder comes back
        // without options and with its error set.
        builder->setTemplates(templates);
        runTask(builder->loadOptions());
        return builder;
    }

private slots:
    void initTestCase() {
        // If this fails, Qt Test runs none of the test functions. The sign-in set up here is what
        // later puts the bearer token on the requests.
        QVERIFY(tovran::test::serveSignedIn(server_));
        // The handler is installed once and looks at the members on each request, so tests swap
        // replies by assigning members and never touch the handler. An unknown path gets a 404
        // with a message, which makes a wrong route show up as a failure and not as a hang.
        server_.handler = [this](const RecordedRequest &request) {
            if (replies_) return replies_(request);
            if (request.path.endsWith("/options")) return ScriptedResponse::json(200, "{\"data\":" + body(catalog_) + "}");
            if (request.path.endsWith("/generate")) return generateReply_;
            return ScriptedResponse::json(404, "{\"message\":\"No route.\"}");
        };
    }

    // Qt Test calls this before each test function and again before each data row, but after the
    // matching _data function has run. Clearing replies_ matters beyond the defaults: some tests
    // store a lambda that refers to their local variables, and it must not be called once that
    // test has returned.
    void init() {
        server_.clearRequests();
        catalog_ = catalogFixture();
        generateReply_ = ScriptedResponse::json(201, "{\"data\":{\"id\":31,\"report_number\":\"RPT-31\"}}");
        replies_ = nullptr;
    }

    // ---- Reports API service ----

    void service_sendsEachRequest_data() {
        // Each row names an operation, which the test maps to one service call, and the exact
        // request that call must produce. The target includes the query string, so the archived
        // variants differ from the plain ones by the target alone.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("sent");  // the body, "" when none

        QTest::newRow("summary") << "summary" << QByteArray("GET") << QByteArray("/api/admin/reports/summary") << "";
        QTest::newRow("templates") << "templates" << QByteArray("GET") << QByteArray("/api/admin/reports/templates") << "";
        QTest::newRow("templates with archived") << "templates archived" << QByteArray("GET")
                                                 << QByteArray("/api/admin/reports/templates?include_archived=1") << "";
        QTest::newRow("trash") << "trash" << QByteArray("GET") << QByteArray("/api/admin/reports/templates/trash") << "";
        // The payload's empty description and category are expected as null, not as empty strings.
        // Creating sends is_public, while the update below leaves it out and sends
        // expected_version in its place.
        QTest::newRow("create") << "create" << QByteArray("POST") << QByteArray("/api/admin/reports/templates")
                                << "{'name':'Rain','description':null,'category':null,"
                                   "'definition':{'schema_version':1,'metrics':['rainfall']},'is_public':false}";
        // The uuid passed in is " a/b ". Trimming gives "a/b", and the slash must be encoded as
        // %2F; left as it is, it would split the uuid into two path segments and address another
        // route.
        QTest::newRow("update, uuid trimmed and one segment")
            << "update" << QByteArray("PUT") << QByteArray("/api/admin/reports/templates/a%2Fb")
            << "{'name':'Rain','description':null,'category':null,"
               "'definition':{'schema_version':1,'metrics':['rainfall']},'expected_version':3}";
        QTest::newRow("move to Trash") << "trash template" << QByteArray("DELETE")
                                       << QByteArray("/api/admin/reports/templates/a%2Fb")
                                       << "{'expected_version':3,'administrative_override':true}";
        QTest::newRow("archive") << "archive" << QByteArray("PATCH") << QByteArray("/api/admin/reports/templates/a%2Fb/archive")
                                 << "{'is_archived':true,'expected_version':3,'administrative_override':false}";
        QTest::newRow("visibility") << "visibility" << QByteArray("PATCH")
                                    << QByteArray("/api/admin/reports/templates/a%2Fb/visibility")
                                    << "{'is_public':true,'expected_version':3}";
        QTest::newRow("clone named") << "clone named" << QByteArray("POST")
                                     << QByteArray("/api/admin/reports/templates/a%2Fb/clone") << "{'name':'My copy'}";
        // A name of blanks counts as no name: the member is left out, so the body is an empty
        // object and not one with an empty name.
        QTest::newRow("clone with blank name") << "clone blank" << QByteArray("POST")
                                               << QByteArray("/api/admin/reports/templates/a%2Fb/clone") << "{}";
        QTest::newRow("restore template") << "restore" << QByteArray("POST")
                                          << QByteArray("/api/admin/reports/templates/a%2Fb/restore")
                                          << "{'expected_version':3,'administrative_override':false}";
        QTest::newRow("recent") << "recent" << QByteArray("GET") << QByteArray("/api/admin/reports/recent") << "";
        QTest::newRow("recent with archived") << "recent archived" << QByteArray("GET")
                                              << QByteArray("/api/admin/reports/recent?include_archived=1") << "";
        // The same archive route serves both directions, and is_archived false restores. Unlike
        // the template changes, this body has no expected_version, and the override is true
        // although the call passes no such argument.
        QTest::newRow("restore report 17") << "restore report" << QByteArray("PATCH")
                                           << QByteArray("/api/admin/reports/generated/17/archive")
                                           << "{'is_archived':false,'administrative_override':true}";
        QTest::newRow("export") << "export" << QByteArray("GET") << QByteArray("/api/admin/reports/9/export-data") << "";
        QTest::newRow("options") << "options" << QByteArray("GET") << QByteArray("/api/admin/reports/options") << "";
    }

    void service_sendsEachRequest() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QString, sent);
        // The routes are answered by shape. The list routes get an array with one entry, the
        // catalog is served in full, and the rest get an object whose id and empty content satisfy
        // the different readers. A misfit would make the call throw before the request is looked
        // at.
        replies_ = [this](const RecordedRequest &request) {
            if (request.method == "DELETE") return ScriptedResponse::json(200, "{}");
            if (request.path.endsWith("/options")) return ScriptedResponse::json(200, "{\"data\":" + body(catalog_) + "}");
            if (request.method == "GET" && !request.path.endsWith("/summary") && !request.path.endsWith("/export-data"))
                return ScriptedResponse::json(200, "{\"data\":[{\"id\":\"t\"}]}");
            return ScriptedResponse::json(200, "{\"data\":{\"id\":\"t\",\"content_base64\":\"\"}}");
        };
        ReportsApiService service;
        ReportBuilderApiService builderService;
        // The members are name, description, category, metrics and the public flag, in that order.
        // The two null strings are there to exercise the null members expected in the create and
        // update bodies.
        ReportTemplateUpsertPayload payload{QStringLiteral("Rain"), QString(), QString(), {QStringLiteral("rainfall")}, false};
        const QString uuid = QStringLiteral(" a/b ");
        // One condition matches per row. A misspelled operation would match none and send nothing,
        // which the check for exactly one request below turns into a failure.
        if (operation == QLatin1String("summary")) runTask(service.fetchSummary());
        if (operation == QLatin1String("templates")) runTask(service.fetchTemplates());
        if (operation == QLatin1String("templates archived")) runTask(service.fetchTemplates(true));
        if (operation == QLatin1String("trash")) runTask(service.fetchTemplateTrash());
        if (operation == QLatin1String("create")) runTask(service.createTemplate(payload));
        if (operation == QLatin1String("update")) runTask(service.updateTemplate(3, payload, uuid));
        // Here the override flag comes first, then the version, then the uuid. Since bool and int
        // convert into each other without an error, swapped arguments would compile; the expected
        // body catches it, as a swap would send version 1 in place of 3.
        if (operation == QLatin1String("trash template")) runTask(service.trashTemplate(true, 3, uuid));
        // The first flag is the override and the third argument is the archived state. They are
        // given opposite values so that the expected body, with is_archived true and
        // administrative_override false, would show them exchanged.
        if (operation == QLatin1String("archive")) runTask(service.setTemplateArchived(false, 3, true, uuid));
        if (operation == QLatin1String("visibility")) runTask(service.setTemplateVisibility(3, true, uuid));
        if (operation == QLatin1String("clone named")) runTask(service.cloneTemplate(QStringLiteral("  My copy "), uuid));
        if (operation == QLatin1String("clone blank")) runTask(service.cloneTemplate(QStringLiteral("  "), uuid));
        if (operation == QLatin1String("restore")) runTask(service.restoreTemplate(false, 3, uuid));
        if (operation == QLatin1String("recent")) runTask(service.fetchRecentReports());
        if (operation == QLatin1String("recent archived")) runTask(service.fetchRecentReports(true));
        if (operation == QLatin1String("restore report")) runTask(service.setGeneratedReportArchived(false, 17));
        if (operation == QLatin1String("export")) runTask(service.exportReportData(9));
        if (operation == QLatin1String("options")) runTask(builderService.fetchOptions());

        // init() emptied the log for this row, so one entry means the call was sent once, with no
        // retry and no preparatory request.
        QCOMPARE(server_.requests().size(), 1);
        const RecordedRequest &request = server_.requests().first();
        QCOMPARE(request.method, method);
        QCOMPARE(request.target, target);
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer token-1"));
        if (sent.isEmpty())
            QVERIFY(request.body.isEmpty());
        else
            QCOMPARE(request.body, body(J(sent.toUtf8().constData())));
        // Only what creates a record carries a key: a change is guarded by its version.
        const bool creates = operation == QLatin1String("create") || operation.startsWith(QLatin1String("clone"));
        // Compared in both directions: the creating calls must carry the key and the remaining
        // ones must not. The prefix test covers both clone rows, named and blank.
        QCOMPARE(request.headers.contains("idempotency-key"), creates);
    }

    // Nothing leaves for a call that could only reach the wrong record.
    void service_refusesArguments_data() {
        // The rows use 0 and negative numbers as well as empty and blank uuids, so both the lower
        // bound of 1 and the trimming before the emptiness check are covered.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("message");
        const QString uuidMessage = QStringLiteral("Report template UUID is required.");
        const QString versionMessage = QStringLiteral("Report template version must be at least 1.");
        QTest::newRow("update version 0") << "update 0" << "expectedVersion" << versionMessage;
        // Both arguments are wrong here, which fixes the order of the checks: the uuid is tested
        // before the version, so the message speaks of the uuid.
        QTest::newRow("update blank uuid and version 0: uuid first") << "update blank 0" << "templateUuid" << uuidMessage;
        QTest::newRow("archive version 0") << "archive 0" << "expectedVersion" << versionMessage;
        QTest::newRow("trash version -1") << "trash -1" << "expectedVersion" << versionMessage;
        QTest::newRow("clone blank uuid") << "clone blank" << "templateUuid" << uuidMessage;
        QTest::newRow("visibility blank uuid") << "visibility blank" << "templateUuid" << uuidMessage;
        QTest::newRow("restore version 0") << "restore 0" << "expectedVersion" << versionMessage;
        QTest::newRow("archive report 0") << "report 0" << "reportId" << "The generated report could not be identified.";
        QTest::newRow("export report -2") << "export -2" << "reportId" << "The generated report could not be identified.";
    }

    void service_refusesArguments() {
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(QString, message);
        ReportsApiService service;
        // The payload is left empty in the update rows, and the refusal must still be about the
        // version or the uuid, so those checks come before any complaint about the content.
        const ReportTemplateUpsertPayload payload;
        try {
            if (operation == QLatin1String("update 0")) runTask(service.updateTemplate(0, payload, QStringLiteral("u")));
            if (operation == QLatin1String("update blank 0")) runTask(service.updateTemplate(0, payload, QStringLiteral(" ")));
            if (operation == QLatin1String("archive 0")) runTask(service.setTemplateArchived(true, 0, true, QStringLiteral("u")));
            if (operation == QLatin1String("trash -1")) runTask(service.trashTemplate(true, -1, QStringLiteral("u")));
            if (operation == QLatin1String("clone blank")) runTask(service.cloneTemplate(QStringLiteral("x"), QString()));
            if (operation == QLatin1String("visibility blank")) runTask(service.setTemplateVisibility(2, true, QStringLiteral("\t")));
            if (operation == QLatin1String("restore 0")) runTask(service.restoreTemplate(true, 0, QStringLiteral("u")));
            if (operation == QLatin1String("report 0")) runTask(service.setGeneratedReportArchived(true, 0));
            if (operation == QLatin1String("export -2")) runTask(service.exportReportData(-2));
            // Reached when no exception was thrown, which includes a row whose operation matches
            // none of the conditions above.
            QFAIL("the call was not refused");
        } catch (const ReportsArgumentException &refused) {
            QCOMPARE(refused.message(), message);
            QCOMPARE(refused.argumentName(), argument);
        }
        // The log is examined after the exception was handled, so the test covers both halves of
        // the rule: the call reports the bad argument, and no request goes out.
        QVERIFY(server_.settle());
        QVERIFY(server_.requests().isEmpty());
    }

    // These replies arrive with status 200, so the shape alone is at fault. One bad entry is
    // enough to refuse a whole list, as in the row where a 3 stands between two valid objects.
    void service_refusesMisshapenReplies_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cause");  // "" when none
        QTest::newRow("summary as list") << "summary" << QByteArray("{\"data\":[]}")
                                         << "The reports summary response is invalid." << "";
        QTest::newRow("recent holding a number") << "recent" << QByteArray("{\"data\":[{},3,{}]}")
                                                 << "A generated report response item is invalid." << "";
        QTest::newRow("recent as object") << "recent" << QByteArray("{\"data\":{}}")
                                          << "The recent reports response is invalid." << "";
        QTest::newRow("templates holding text") << "templates" << QByteArray("{\"data\":[\"t\"]}")
                                                << "A report template response item is invalid." << "";
        // The trash reader reports a general message and keeps the entry's own failure as the
        // cause. With no data member at all, as in the next row, there is no inner failure and the
        // cause stays empty.
        QTest::newRow("trash holding text") << "trash" << QByteArray("{\"data\":[{},\"t\"]}")
                                            << "The report template trash response is invalid."
                                            << "A report template entry is invalid.";
        QTest::newRow("trash without data") << "trash" << QByteArray("{}")
                                            << "The report template trash response is invalid." << "";
        QTest::newRow("created without data") << "create" << QByteArray("{\"data\":null}")
                                              << "The created report template response is invalid." << "";
        QTest::newRow("export as text") << "export" << QByteArray("{\"data\":\"x\"}")
                                        << "The report export response is invalid." << "";
        QTest::newRow("generated as list") << "generate" << QByteArray("{\"data\":[]}")
                                           << "The generated report response is invalid." << "";
        QTest::newRow("options as list") << "options" << QByteArray("{\"data\":[]}")
                                         << "The Report Builder options response is invalid." << "";
        // An empty object lacks all the members, yet the cause names just one of them, timezone.
        // Reading the options stops at the first member that cannot be interpreted.
        QTest::newRow("options missing a member") << "options" << QByteArray("{\"data\":{}}")
                                                  << "Some Report Builder options could not be interpreted."
                                                  << "Report Builder option \"timezone\" is invalid.";
    }

    void service_refusesMisshapenReplies() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(QString, cause);
        // The reply is captured by value, and it answers whatever path is asked for, so a row
        // needs no knowledge of the routes.
        replies_ = [reply](const RecordedRequest &) { return ScriptedResponse::json(200, reply); };
        ReportsApiService service;
        ReportBuilderApiService builderService;
        ReportRunRequestModel run;
        run.format = QStringLiteral("pdf");
        try {
            if (operation == QLatin1String("summary")) runTask(service.fetchSummary());
            if (operation == QLatin1String("recent")) runTask(service.fetchRecentReports());
            if (operation == QLatin1String("templates")) runTask(service.fetchTemplates());
            if (operation == QLatin1String("trash")) runTask(service.fetchTemplateTrash());
            if (operation == QLatin1String("create")) runTask(service.createTemplate({}));
            if (operation == QLatin1String("export")) runTask(service.exportReportData(1));
            if (operation == QLatin1String("generate")) runTask(service.generateReportRequest(run));
            if (operation == QLatin1String("options")) runTask(builderService.fetchOptions());
            QFAIL("the reply was accepted");
        } catch (const ApiException &refused) {
            QCOMPARE(refused.message(), message);
            QCOMPARE(refused.cause(), cause);
            // No status code is set because the HTTP exchange itself succeeded. Code that tells a
            // server refusal from an unreadable reply can rely on this.
            QCOMPARE(refused.statusCode(), std::nullopt);
        }
    }

    // Lists are read from the reply's bytes where they can be; whichever way a
    // reply is read, the rows (or the failure) are the same.
    void service_directListReadAgreesWithTheDocument_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("contentType");
        const QByteArray json("application/json");
        // The values have unexpected types on purpose: a number as title, text in an id's place
        // elsewhere, 1 for a flag, a list where an object belongs. The two readers have to convert
        // or ignore each of them alike, and the empty object at the end checks that the defaults
        // agree as well.
        QTest::newRow("rows of every kind")
            << QByteArray("{\"data\":[{\"id\":3,\"report_number\":\"RPT-3\",\"title\":7.0,\"scope_type\":null,"
                          "\"scope\":\"flood_zone\",\"format\":\" Excel \",\"status\":true,\"is_archived\":true,"
                          "\"download_ready\":1,\"can_archive\":true,\"purge_at\":\"2026-01-02T03:04:05Z\","
                          "\"barangay\":{\"name\":\"Poblacion\"},\"weather_station\":[],\"station\":"
                          "{\"station_id\":\" IV7 \",\"station_name\":\"\"},\"metadata\":{\"rows\":[1,2]}},{}]}")
            << json;
        // The repetition occurs at two levels. The later "data" is an empty list, so a reader that
        // kept the first one would return a row where the other returns none.
        QTest::newRow("repeated key: the last wins") << QByteArray("{\"data\":[{\"id\":1,\"id\":\"9\"}],\"data\":[]}")
                                                     << json;
        // 18446744073709551615 is the largest unsigned 64-bit value and does not fit a signed id,
        // 1e400 is beyond the range of a double, and the 24-digit title fits no 64-bit integer.
        // The expected outcome is not spelled out; the readers must simply agree.
        QTest::newRow("numbers past 64 bits") << QByteArray("{\"data\":[{\"id\":18446744073709551615},"
                                                            "{\"id\":1e400},{\"title\":123456789012345678901234}]}")
                                              << json;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"data\":[{\"id\":2}]}") << json;
        // The byte E9 is an accented letter in ISO 8859-1 but is not valid UTF-8 before a quote. A
        // reader that ignored the charset and took the bytes as UTF-8 would see a broken text.
        QTest::newRow("another charset") << QByteArray("{\"data\":[{\"title\":\"Caf\xE9\"}]}")
                                         << QByteArray("application/json; charset=iso-8859-1");
        QTest::newRow("entry not an object") << QByteArray("{\"data\":[{},3]}") << json;
        QTest::newRow("no list") << QByteArray("{\"data\":{}}") << json;
        QTest::newRow("not JSON") << QByteArray("{\"data\":[") << json;
    }

    void service_directListReadAgreesWithTheDocument() {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, contentType);
        // Turns an outcome into one string, either the rows with their fields joined or the
        // failure's message. A single comparison then also catches the case where one reader fails
        // and the other returns rows.
        const auto describe = [](const auto &read) {
            try {
                QStringList rows;
                for (const GeneratedReportModel &report : read()) {
                    rows << QStringList{QString::number(report.id), report.reportNumber, report.title, report.scope(),
                                        report.format, report.status, QString::number(report.isArchived),
                                        QString::number(report.downloadReady), QString::number(report.canArchive),
                                        report.purgeAt ? report.purgeAt->toUTC().toString(Qt::ISODate) : QString()}
                                .join(QLatin1Char('|'));
                }
                return rows.join(QLatin1Char('\n'));
            } catch (const ApiException &failure) {
                return QStringLiteral("failed: ") + failure.message();
            }
        };
        // The same bytes and content type go through both paths: straight from the body here, and
        // through decodeReply() and the document reader below.
        const QString direct = describe([&] { return ReportsApiService::readRecentReportsBody({reply, contentType}); });
        const QString document = describe([&] {
            return ReportsApiService::readRecentReportsReply(ApiClient::decodeReply(reply, contentType));
        });
        QCOMPARE(direct, document);

        // Templates are compared by a few fields that come from different levels: the id and title
        // of the entry, and the version and source kept in its governance part.
        const auto templates = [](const QList<ReportTemplateModel> &read) {
            QStringList rows;
            for (const auto &row : read)
                rows << row.id + row.title + QString::number(row.governance.version) + row.governance.source;
            return rows;
        };
        try {
            // The document is read first. If that throws, control passes to the catch block, where
            // the direct read is required to throw an ApiException as well. The message is not
            // compared here, unlike for the reports above.
            const auto document = ReportsApiService::readTemplatesReply(ApiClient::decodeReply(reply, contentType));
            QCOMPARE(templates(ReportsApiService::readTemplatesBody({reply, contentType})), templates(document));
        } catch (const ApiException &failure) {
            QVERIFY_THROWS_EXCEPTION(ApiException, ReportsApiService::readTemplatesBody({reply, contentType}));
        }
    }

    // A list longer than a page keeps says how many were left out; a reply
    // read as a document (not UTF-8 JSON) says only that more were.
    void service_longList_countsWhatWasLeftOut_data() {
        // A charset other than UTF-8 in the content type is what sends the same bytes down the
        // document path. There leftOut is -1, a marker for "more, number unknown", and must not be
        // used as a count.
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<qsizetype>("leftOut");
        QTest::newRow("read straight") << QByteArray("application/json") << qsizetype(2);
        QTest::newRow("read as a document") << QByteArray("application/json; charset=iso-8859-1") << qsizetype(-1);
    }

    void service_longList_countsWhatWasLeftOut() {
        QFETCH(QByteArray, contentType);
        QFETCH(qsizetype, leftOut);
        QByteArray reply = "{\"data\":[";
        // The ids run from 1 to 5002, so the id of a row is also its position. With 5000 rows
        // kept, the last kept id must be 5000, which shows that the list is cut at its end, and
        // 5002 - 5000 gives the 2 left out.
        for (int id = 1; id <= 5002; ++id) reply += (id > 1 ? ",{\"id\":" : "{\"id\":") + QByteArray::number(id) + "}";
        reply += "]}";
        const auto reports = ReportsApiService::readRecentReportsBody({reply, contentType});
        QCOMPARE(reports.size(), 5000);
        QCOMPARE(reports.last().id, qint64(5000));
        QCOMPARE(reports.leftOut, leftOut);
        // A list that fits reports 0 on both paths, so the -1 appears when something was cut and
        // not merely because the reply was read as a document.
        const auto exact = ReportsApiService::readRecentReportsBody({"{\"data\":[{\"id\":1}]}", contentType});
        QCOMPARE(exact.leftOut, qsizetype(0));
    }

    // The archived reports are all kept, however many active reports come
    // before them in the list with archived ones, and counted as the server
    // holds them; a reply read as a document keeps what its cut held.
    void service_archivedReports_keptBeyondTheActiveOnes_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("archived");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("kept");
        QTest::addColumn<qsizetype>("leftOut");
        const QByteArray json("application/json");
        // The three archived reports have the ids 6001 to 6003, beyond the first 5000 entries.
        // They are kept because active entries do not use up the room, and nothing counts as left
        // out although 6000 entries were passed over.
        QTest::newRow("after 6000 active") << 6000 << 3 << json << 3 << qsizetype(0);
        // The limit applies to the archived reports themselves: of 5002, 5000 are kept and 2 are
        // counted as left out. The 10 active ones appear in neither number.
        QTest::newRow("more archived than a page keeps") << 10 << 5002 << json << 5000 << qsizetype(2);
        // The document path cuts the list to its first 5000 entries before the archived ones are
        // picked. Those entries are active here, so none remain, and -1 says that more existed.
        QTest::newRow("as a document, cut before them")
            << 6000 << 3 << QByteArray("application/json; charset=iso-8859-1") << 0 << qsizetype(-1);
    }

    void service_archivedReports_keptBeyondTheActiveOnes() {
        QFETCH(int, active);
        QFETCH(int, archived);
        QFETCH(QByteArray, contentType);
        QFETCH(int, kept);
        QFETCH(qsizetype, leftOut);
        QByteArray reply = "{\"data\":[";
        for (int id = 1; id <= active + archived; ++id) {
            if (id > 1) reply += ',';
            // A repeated key's last value decides, as in the document.
            reply += "{\"id\":" + QByteArray::number(id) + (id > active ? ",\"is_archived\":false,\"is_archived\":true}"
                                                                    : ",\"is_archived\":\"true\"}");
        }
        reply += "]}";
        const auto reports = ReportsApiService::readArchivedReportsBody({reply, contentType});
        QCOMPARE(reports.size(), kept);
        QCOMPARE(reports.leftOut, leftOut);
        // Since the ids above the active count belong to the archived entries, this catches an
        // active report that slipped in even when the number of rows happens to be right.
        for (const GeneratedReportModel &report : reports) QVERIFY(report.isArchived && report.id > active);
    }

    // The export read straight from the reply's bytes ends as reading the
    // document and decoding it would, whatever the reply holds.
    void service_exportReadAgreesWithTheDocument_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("contentType");
        const QByteArray json("application/json");
        // The text is 15 bytes long, which matches size_bytes in the usual row, and encodes to 20
        // characters without padding.
        const QByteArray pdf = QByteArray("%PDF-1.7 report").toBase64();
        QTest::newRow("usual") << "{\"data\":{\"filename\":\"r.pdf\",\"mime_type\":\"application/pdf\",\"content_encoding\":\"base64\","
                                  "\"content_base64\":\"" + pdf + "\",\"size_bytes\":15}}" << json;
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF{\"data\":{\"content_base64\":\"" + pdf + "\"}}" << json;
        QTest::newRow("encoding in capitals with blanks") << "{\"data\":{\"content_encoding\":\" BASE64 \",\"content_base64\":\"" + pdf + "\"}}" << json;
        QTest::newRow("encoding hex") << "{\"data\":{\"content_encoding\":\"hex\",\"content_base64\":\"" + pdf + "\"}}" << json;
        // A reader going through the bytes meets the content before it knows the encoding, so it
        // cannot settle on base64 when the content passes by. The result must still be that of the
        // document, where the order of members plays no part.
        QTest::newRow("encoding after the content") << "{\"data\":{\"content_base64\":\"" + pdf + "\",\"content_encoding\":\"hex\"}}" << json;
        QTest::newRow("blank content") << QByteArray("{\"data\":{\"content_base64\":\" \\n \"}}") << json;
        QTest::newRow("no content") << QByteArray("{\"data\":{\"filename\":7}}") << json;
        QTest::newRow("not base64") << QByteArray("{\"data\":{\"content_base64\":\"ab$d\"}}") << json;
        QTest::newRow("content a number") << QByteArray("{\"data\":{\"content_base64\":1234}}") << json;
        QTest::newRow("content beyond ASCII") << QByteArray("{\"data\":{\"content_base64\":\"\\u00e9AAA\"}}") << json;
        QTest::newRow("content nested") << QByteArray("{\"data\":{\"content_base64\":[\"QUJD\"]}}") << json;
        // QUJD decodes to ABC, so it is easy to tell from the report text which of the two values
        // was used. The next row ends in null, which must also displace the content read before
        // it.
        QTest::newRow("content repeated, last wins")
            << "{\"data\":{\"content_base64\":\"" + pdf + "\",\"content_base64\":\"QUJD\"}}" << json;
        QTest::newRow("content then null") << "{\"data\":{\"content_base64\":\"" + pdf + "\",\"content_base64\":null}}" << json;
        // The second data object replaces the first one as a whole. The file name "a" must vanish
        // along with the old content, so a direct reader has to drop everything it gathered when
        // data begins again.
        QTest::newRow("data repeated, last wins")
            << "{\"data\":{\"content_base64\":\"" + pdf + "\",\"filename\":\"a\"},\"data\":{\"content_base64\":\"QUJD\"}}" << json;
        // The key inside meta belongs to another object. A reader that searched for the name
        // without minding the depth would pick up ABC here.
        QTest::newRow("same key deeper") << "{\"data\":{\"meta\":{\"content_base64\":\"QUJD\"},\"content_base64\":\"" + pdf + "\"}}" << json;
        QTest::newRow("data a list") << QByteArray("{\"data\":[]}") << json;
        QTest::newRow("data missing") << QByteArray("{\"message\":\"ok\"}") << json;
        QTest::newRow("root a list") << QByteArray("[]") << json;
        // The reply stops inside the content, with no closing quote, as a transfer that was cut
        // short would leave it.
        QTest::newRow("broken") << "{\"data\":{\"content_base64\":\"" + pdf << json;
        QTest::newRow("not JSON content type") << "{\"data\":{\"content_base64\":\"" + pdf + "\"}}" << QByteArray("text/html");
    }

    void service_exportReadAgreesWithTheDocument() {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, contentType);
        // The two exception types get different prefixes, so failing with the right words but the
        // wrong type is still a difference. bytes() is called inside the try, which makes a
        // failure to decode the content part of the outcome.
        const auto describe = [](const auto &read) {
            try {
                const ReportExportModel model = read();
                return QStringList{model.fileName, model.mimeType, model.contentEncoding,
                                   QString::fromLatin1(model.bytes().toHex())}
                    .join(QLatin1Char('|'));
            } catch (const ApiException &failure) {
                return QStringLiteral("api: ") + failure.message();
            } catch (const ReportsException &failure) {
                return QStringLiteral("reports: ") + failure.message();
            }
        };
        // The direct reader is given its own body object because it may empty what it is handed.
        // The document read below works from reply, which keeps its bytes.
        ApiReplyBody body{reply, contentType};
        const QString direct = describe([&] { return ReportsApiService::readExportBody(body); });
        const QString document = describe([&] {
            // Spells out the document path: decode, take data if the root is an object, and refuse
            // anything but an object there. A root that is a list and a missing data member thus
            // end in the same message.
            const Json document = ApiClient::decodeReply(reply, contentType);
            const Json data = document.is_object() ? document.value("data", Json()) : Json();
            if (!data.is_object()) throw ApiException(QStringLiteral("The report export response is invalid."));
            return ReportExportModel::fromJson(data);
        });
        QCOMPARE(direct, document);
    }

    // A NUL ends the text for the JSON parser, so what follows it was never
    // read: such a reply is refused by both readers, whatever follows.
    void service_exportRead_refusesBytesAfterANul_data() {
        QTest::addColumn<QByteArray>("reply");
        const QByteArray document("{\"data\":{\"filename\":\"r.csv\",\"content_base64\":\"aGVsbG8=\"}}");
        // The length is passed because a QByteArray made from a plain C string would end at the
        // NUL, and the bytes after it would never reach the readers. It is 2 here, and 8 in the
        // next row for the NUL and the seven letters of "garbage".
        QTest::newRow("NUL then a byte that is no text") << document + QByteArray("\0\xdd", 2);
        QTest::newRow("NUL then text") << document + QByteArray("\0garbage", 8);
        QTest::newRow("NUL alone") << document + QByteArray(1, '\0');
        // The 39 bytes are 31 up to and including "aGVs", the NUL, and 7 after it. Without the
        // right length the row would test a cut-off reply or read past the literal.
        QTest::newRow("NUL inside the content") << QByteArray("{\"data\":{\"content_base64\":\"aGVs\0bG8=\"}}", 39);
    }
    void service_exportRead_refusesBytesAfterANul() {
        QFETCH(QByteArray, reply);
        const QByteArray contentType("application/json");
        ApiReplyBody body{reply, contentType};
        // The direct reader is called first with its own body object, then the same bytes go to
        // the decoder, so both refusals are required in each row.
        QVERIFY_THROWS_EXCEPTION(ApiException, ReportsApiService::readExportBody(body));
        QVERIFY_THROWS_EXCEPTION(ApiException, ApiClient::decodeReply(reply, contentType));
    }

    // The usual reply is let go once read, before the artifact is decoded.
    void service_exportRead_letsTheReplyGo() {
        const QByteArray content(3000, 'x');
        // The reply is handed over in pieces, with the joined body left empty. The 3000 bytes of
        // content become 4000 base64 characters in the middle piece, so the closing quote of the
        // value lies in another piece than its text.
        ApiReplyBody body{QByteArray(), QByteArray("application/json"),
                          {QByteArray("{\"data\":{\"filename\":\"a.csv\",\"content_base64\":\""),
                           content.toBase64(), QByteArray("\"}}")}};
        // The model must own what it needs, as the body is emptied while it is read and the
        // content is asked for afterwards.
        const ReportExportModel model = ReportsApiService::readExportBody(body);
        QCOMPARE(model.bytes(), content);
        QVERIFY(body.body.isEmpty() && body.pieces.isEmpty());
    }

    void service_directTemplateReadKeepsEveryMember() {
        // Each template member appears with a value that differs from an empty default, so a
        // member the direct reader dropped would change the dump below.
        const QByteArray reply =
            "{\"data\":[{\"id\":\"t\",\"title\":\"T\",\"subtitle\":\"S\",\"description\":\"D\",\"category\":\"C\","
            "\"frequency\":\"F\",\"output_formats\":[\"pdf\"],\"source\":\"custom\",\"is_system\":false,"
            "\"uuid\":\"u\",\"dataset_kind\":\"k\",\"definition\":{\"schema_version\":2,\"metrics\":[\"m\"]},"
            "\"default_metrics\":[\"d\"],\"supported_aggregations\":[\"a\"],\"owner\":{\"id\":5,\"name\":\"O\"},"
            "\"is_owner\":true,\"is_public\":true,\"is_archived\":true,\"archived_at\":\"2026-01-01\","
            "\"deleted_at\":\"2026-01-02\",\"purge_at\":\"2026-01-03\",\"version\":4,\"can_edit\":true,"
            "\"can_toggle_public\":true,\"can_archive\":true,\"can_delete\":true,\"created_at\":\"2025-01-01\","
            "\"updated_at\":\"2025-01-02\"}]}";
        const Json document = ApiClient::decodeReply(reply, "application/json");
        // Guards the fixture itself: when a member is added to jsonMembers, this fails until the
        // reply above has it too. Without it, a new member could be lost by the direct read and
        // the comparison would not notice.
        QCOMPARE(document["data"][0].size(), ReportTemplateModel::jsonMembers.size());
        const auto direct = readReplyListEntries(reply, "application/json", ReportTemplateModel::jsonMembers, 10);
        // The direct reader can come back without a result, and the next line dereferences it, so
        // its presence has to be checked first.
        QVERIFY(direct);
        QCOMPARE(qs((*direct)[0].dump()), qs(document["data"][0].dump()));
    }

    // A workbook of several megabytes arrives whole, past the limit other replies have.
    void service_exportLargerThanOtherReplies() {
        // Seven mebibytes are 7340032 bytes, which base64 turns into 9786712 characters, plus the
        // JSON around them.
        const QByteArray artifact(7 * 1024 * 1024, 'x');
        const QByteArray reply = "{\"data\":{\"filename\":\"big.xlsx\",\"content_base64\":\"" + artifact.toBase64() + "\"}}";
        // Makes sure the reply really exceeds the default limit. If that limit were raised past
        // this size, the test would otherwise pass without showing that exports have a larger one.
        QVERIFY(reply.size() > defaultMaxReplyBytes);
        replies_ = [&reply](const RecordedRequest &) { return ScriptedResponse::json(200, reply); };
        ReportsApiService service;
        QCOMPARE(runTask(service.exportReportData(5)).bytes().size(), artifact.size());
    }

    // A retry after a failure is the same action, so the server can tell it
    // made the record already; once one succeeded the next is a new one.
    void service_idempotencyKeyPerAction() {
        // The handler refers to this variable, so changing it switches the server between failing
        // and succeeding without a new handler.
        int status = 503;
        replies_ = [&status](const RecordedRequest &) {
            return ScriptedResponse::json(status, status == 503 ? "{}" : "{\"data\":{\"id\":\"t\"}}");
        };
        ReportsApiService service;
        const ReportTemplateUpsertPayload payload{QStringLiteral("Rain"), {}, {}, {QStringLiteral("rainfall")}, true};
        // The same payload is sent three times: a failure, a success and a repeat after the
        // success. The first two must share a key and the third must have a new one, so the
        // service has to remember the key across a failed call and forget it after a good one.
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(service.createTemplate(payload)));
        status = 201;
        runTask(service.createTemplate(payload));
        runTask(service.createTemplate(payload));
        auto changed = payload;
        changed.name = QStringLiteral("Other");
        status = 503;
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(service.createTemplate(changed)));

        const auto &requests = server_.requests();
        QCOMPARE(requests.size(), 4);
        // The key must be present before it is compared; two missing headers would both be empty
        // and would look like a reused key.
        const QByteArray first = requests[0].headers.value("idempotency-key");
        QVERIFY(!first.isEmpty());
        QCOMPARE(requests[1].headers.value("idempotency-key"), first);
        QVERIFY(requests[2].headers.value("idempotency-key") != first);
        QVERIFY(requests[3].headers.value("idempotency-key") != requests[2].headers.value("idempotency-key"));
    }

    // ---- Builder controller ----

    // On a machine set to another zone, "now" and the month's start are the
    // city's still, and the "+08:00" stamps name the instant the clock gave.
    void builder_initialPeriod_onTheCitysClock_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("Manila") << QByteArray("Asia/Manila");
    }

    void builder_initialPeriod_onTheCitysClock() {
        QFETCH(QByteArray, zone);
        // The zone is a setting of the whole process, so it has to be put back before the next row
        // or test, which would otherwise build its local times in another zone.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", zone);
        // The C library may have cached the zone, so it is told to read TZ again, both after the
        // change here and after the restore.
        tzset();
        // A failing QCOMPARE returns from the function at once. The guard runs on that path too,
        // where a plain restore at the end would be skipped.
        const auto restore = qScopeGuard([&] {
            qputenv("TZ", saved);
            tzset();
        });
        // 20:30 UTC on 31 March is 04:30 on 1 April in the city; the clock
        // answers in the machine's zone, as the system clock does.
        const qint64 seconds = QDateTime(QDate(2026, 3, 31), QTime(20, 30, 45), Qt::UTC).toSecsSinceEpoch();
        // Built from seconds, the value is in the machine's zone: 16:30 on 31 March for New York.
        // Taking the month from those fields would give 1 March as the start, not 1 April.
        const QDateTime instant = QDateTime::fromSecsSinceEpoch(seconds);
        ReportBuilderController builder(nullptr, [instant] { return instant; });
        QCOMPARE(ReportRunRequestModel::fixedOffsetDateTime(builder.periodStartAt()),
                 QStringLiteral("2026-04-01T00:00:00+08:00"));
        QCOMPARE(ReportRunRequestModel::fixedOffsetDateTime(builder.periodEndAt()),
                 QStringLiteral("2026-04-01T04:30:00+08:00"));
        // The clock reads 45 seconds past the minute and the period ends on the full minute, so
        // the instant lies 45 seconds earlier. Comparing instants as well as stamps catches a
        // shift that only relabels the zone.
        QCOMPARE(builder.periodEndAt().toSecsSinceEpoch(), seconds - 45);
        // A time the user picks is the city's too.
        builder.setPeriodEndAt(QDateTime(QDate(2026, 4, 1), QTime(12, 0)));
        QCOMPARE(ReportRunRequestModel::fixedOffsetDateTime(builder.periodEndAt()),
                 QStringLiteral("2026-04-01T12:00:00+08:00"));
        // The move from 04:30 to 12:00 is 7.5 hours, or 27000 seconds, counted from the cut-off
        // minute. The digits given to the setter are thus read as city time, whatever zone their
        // QDateTime carries.
        QCOMPARE(builder.periodEndAt().toSecsSinceEpoch(), seconds - 45 + 27000);
    }

    void builder_initialPeriodFromTheClock_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // Both seconds and milliseconds are dropped, so 14:37:52.900 becomes 14:37:00. It is cut,
        // not rounded up to 14:38.
        QTest::newRow("mid month") << QDateTime(QDate(2026, 3, 15), QTime(14, 37, 52, 900))
                                   << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << QDateTime(QDate(2026, 3, 15), QTime(14, 37));
        // Cutting 00:00:30 to the minute lands exactly on the start of the month, so the initial
        // period is empty. This is the case in which a user meets the end-before-start message
        // without having touched the dates.
        QTest::newRow("first minute of the month") << QDateTime(QDate(2026, 3, 1), QTime(0, 0, 30))
                                                   << QDateTime(QDate(2026, 3, 1), QTime(0, 0))
                                                   << QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    }

    void builder_initialPeriodFromTheClock() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        ReportBuilderController builder(nullptr, [now] { return now; });
        QCOMPARE(builder.periodStartAt(), start);
        QCOMPARE(builder.periodEndAt(), end);
        QCOMPARE(builder.scope(), QStringLiteral("citywide"));
        QCOMPARE(builder.aggregation(), QStringLiteral("hourly"));
        // A template and a catalog are supplied because validation looks at those before the
        // period; without them it would stop at an earlier message.
        if (start == end) {
            builder.setTemplates({monthlyTemplate()});
            runTask(builder.loadOptions());
            ReportBuilderRunController run;
            run.synchronize(builder);
            QCOMPARE(run.validationMessage(builder), QStringLiteral("The report end date/time must be after its start."));
        }
    }

    // A fresh catalog keeps the choices it still offers and replaces the rest
    // with the preferred or first one it offers.
    void builder_normalisesAgainstTheCatalog_data() {
        QTest::addColumn<QString>("scopes");
        QTest::addColumn<QString>("aggregations");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("aggregation");
        QTest::newRow("all offered") << "['citywide','stations']" << "['raw','hourly']" << "citywide" << "hourly";
        // The two columns show the two rules side by side: citywide is missing, so the first scope
        // is taken, while hourly is second in its list and still wins because it is preferred.
        QTest::newRow("no citywide: first scope") << "['barangay','stations']" << "['daily','hourly']" << "barangay"
                                                  << "hourly";
        QTest::newRow("no hourly: first aggregation") << "['stations']" << "['daily','raw']" << "stations" << "daily";
        QTest::newRow("none offered: defaults stay") << "[]" << "[]" << "citywide" << "hourly";
        // Keys are compared with their case. "Citywide" is not recognised as the preferred scope
        // and is chosen here merely because it stands first.
        QTest::newRow("capital keys are never the defaults") << "['Citywide','barangay']" << "['Hourly','raw']"
                                                             << "Citywide" << "Hourly";
    }

    void builder_normalisesAgainstTheCatalog() {
        QFETCH(QString, scopes);
        QFETCH(QString, aggregations);
        QFETCH(QString, scope);
        QFETCH(QString, aggregation);
        // Turns a list of plain keys into catalog entries. The label is the same for each, as the
        // choice depends on the key alone.
        const auto options = [](const QString &keys) {
            Json list = Json::array();
            for (const auto &key : J(keys.toUtf8().constData())) list.push_back(Json{{"key", key}, {"label", "L"}});
            return list;
        };
        catalog_["scopes"] = options(scopes);
        catalog_["aggregations"] = options(aggregations);
        auto builder = loadedBuilder();
        QCOMPARE(builder->scope(), scope);
        QCOMPARE(builder->aggregation(), aggregation);
    }

    // Covers both kinds of load. A plain one keeps the held catalog and sends nothing, and a
    // forced one fetches again and drops the selections that are no longer offered.
    void builder_reloadKeepsOnlyWhatIsStillOffered() {
        auto builder = loadedBuilder();
        builder->setScope(QStringLiteral("stations"));
        builder->toggleStationId(7);
        builder->toggleStationId(9);
        builder->toggleStationId(8);
        // The second toggle of station 9 takes it out again, leaving 7 and 8 in the order they
        // were added.
        builder->toggleStationId(9);
        QCOMPARE(builder->weatherStationIds(), (QList<qint64>{7, 8}));

        // Index 0 is station 7. The plain load that follows must not notice the removal: the
        // request count stays at 1 and 7 stays selected.
        catalog_["weather_stations"].erase(0);
        runTask(builder->loadOptions());
        QCOMPARE(requestsTo("/api/admin/reports/options").size(), 1);
        QCOMPARE(builder->weatherStationIds(), (QList<qint64>{7, 8}));

        QSignalSpy changed(builder.get(), &ReportBuilderController::changed);
        runTask(builder->loadOptions(true));
        QCOMPARE(requestsTo("/api/admin/reports/options").size(), 2);
        QCOMPARE(builder->weatherStationIds(), QList<qint64>{8});
        // One forced reload signals twice, and dropping station 7 adds no third signal.
        QCOMPARE(changed.count(), 2);
    }

    // A failed reload must not cost the user a working catalog: the old options stay, the server's
    // message becomes the error, and the loading flag is cleared so that another attempt can
    // follow.
    void builder_failedLoadKeepsTheHeldCatalog() {
        auto builder = loadedBuilder();
        replies_ = [](const RecordedRequest &) { return ScriptedResponse::json(500, "{\"message\":\"Catalog offline.\"}"); };
        runTask(builder->loadOptions(true));
        QVERIFY(builder->options());
        QCOMPARE(builder->error(), QStringLiteral("Catalog offline."));
        QVERIFY(!builder->isLoading());

        ReportBuilderController fresh;
        // This catalog has a timezone and nothing else. It is refused as a whole, so a controller
        // without an earlier catalog ends with none instead of a partly filled one.
        replies_ = [](const RecordedRequest &) { return ScriptedResponse::json(200, "{\"data\":{\"timezone\":\"x\"}}"); };
        runTask(fresh.loadOptions());
        QVERIFY(!fresh.options());
        QCOMPARE(fresh.error(), QStringLiteral("Some Report Builder options could not be interpreted."));
    }

    void builder_templateChoice_data() {
        QTest::addColumn<QStringList>("ids");
        // The preferred template is second in its row, so taking the first entry would not pass.
        QTest::addColumn<QString>("chosen");  // "" none
        QTest::newRow("preferred template present") << QStringList{"a", "aws_monthly_observation", "b"}
                                                    << "aws_monthly_observation";
        QTest::newRow("first otherwise") << QStringList{"a", "b"} << "a";
        QTest::newRow("none held") << QStringList() << "";
    }

    void builder_templateChoice() {
        QFETCH(QStringList, ids);
        QFETCH(QString, chosen);
        QList<ReportTemplateModel> templates;
        for (const QString &id : ids) templates << ReportTemplateModel::fromJson(Json{{"id", ss(id)}});
        ReportBuilderController builder;
        builder.setTemplates(templates);
        QCOMPARE(builder.selectedTemplateId().value_or(QString()), chosen);
    }

    // The builder replaces its templates only when the incoming list differs in what the listing
    // shows. The test walks through an unseen change, a seen one, and ids that cannot be selected.
    void builder_templateListIsTakenOnlyWhenItsListingChanged() {
        ReportBuilderController builder;
        const auto a = reportTemplate("{'id':'a','title':'A','category':'Rain'}");
        const auto b = reportTemplate("{'id':'b','title':'B'}");
        builder.setTemplates({a, b});
        builder.setTemplateId(QStringLiteral(" b "));
        QCOMPARE(builder.selectedTemplateId(), QStringLiteral("b"));
        QSignalSpy changed(&builder, &ReportBuilderController::changed);

        auto describedB = reportTemplate("{'id':'b','title':'B','description':'new','output_formats':['csv'],"
                                         "'default_metrics':['rainfall']}");
        // Only the description, output formats and default metrics of b changed. The builder
        // treats the list as the same, emits nothing and keeps its old copy, so outputFormats
        // stays empty even though the new list names csv.
        builder.setTemplates({a, describedB});
        QCOMPARE(changed.count(), 0);
        QVERIFY(builder.templates()[1].outputFormats.isEmpty());

        auto renamedA = reportTemplate("{'id':'a','title':'A2','category':'Rain'}");
        // A changed title is enough to take the new list. The selected id is still in it, so the
        // choice is kept and one signal covers the replacement.
        builder.setTemplates({renamedA, b});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(builder.templates()[0].title, QStringLiteral("A2"));
        QCOMPARE(builder.selectedTemplateId(), QStringLiteral("b"));

        // An unknown id and a blank one leave the choice as it was and emit nothing, so they
        // cannot be used to clear it.
        builder.setTemplateId(QStringLiteral("missing"));
        builder.setTemplateId(QStringLiteral("  "));
        QCOMPARE(builder.selectedTemplateId(), QStringLiteral("b"));
        QCOMPARE(changed.count(), 1);
    }

    // The setters keep the end after the start, but in different ways: a bad end is ignored, while
    // a start that reaches the end pushes the end forward.
    void builder_periodSetters() {
        ReportBuilderController builder(nullptr, [] { return QDateTime(QDate(2026, 3, 15), QTime(14, 37)); });
        const QDateTime end = builder.periodEndAt();
        builder.setPeriodEndAt(builder.periodStartAt());
        QCOMPARE(builder.periodEndAt(), end);

        const QDateTime lateStart(QDate(2026, 3, 15), QTime(14, 37));
        // The new start equals the present end, 14:37 on 15 March, which would leave an empty
        // period. The end therefore moves to one hour after the start, 15:37.
        builder.setPeriodStartAt(lateStart);
        QCOMPARE(builder.periodEndAt(), lateStart.addSecs(3600));

        const QDateTime earlyStart(QDate(2026, 3, 10), QTime(8, 0));
        // Moving the start back to 10 March leaves the end at 15:37 on the 15th, since the period
        // is still valid. The length of the period is not preserved.
        builder.setPeriodStartAt(earlyStart);
        QCOMPARE(builder.periodEndAt(), lateStart.addSecs(3600));
        builder.setPeriodEndAt(earlyStart.addSecs(60));
        QCOMPARE(builder.periodEndAt(), earlyStart.addSecs(60));
    }

    void builder_scopeRules() {
        ReportBuilderController idle;
        // With no catalog loaded there is nothing to check the scope against, so the request is
        // ignored and the default stays.
        idle.setScope(QStringLiteral("stations"));
        QCOMPARE(idle.scope(), QStringLiteral("citywide"));

        catalog_["scopes"].push_back(J("{'key':'Zone','label':'Zone'}"));
        auto builder = loadedBuilder();
        // A barangay is accepted only while the scope is barangay. Here the scope is still
        // citywide, so the id is dropped although the catalog knows it.
        builder->setBarangayId(4);
        QCOMPARE(builder->barangayId(), std::nullopt);
        // A catalog key containing a capital cannot be selected, neither by its exact spelling nor
        // in lower case. The setter's own input is tolerant, as " Barangay" and "Stations " show
        // further down, because it is trimmed and lowered before the lookup.
        builder->setScope(QStringLiteral("Zone"));
        builder->setScope(QStringLiteral("zone"));
        QCOMPARE(builder->scope(), QStringLiteral("citywide"));

        builder->setScope(QStringLiteral(" Barangay"));
        // The scope now fits but 99 is not in the catalog, so the id stays unset; 5 is listed and
        // is taken.
        builder->setBarangayId(99);
        QCOMPARE(builder->barangayId(), std::nullopt);
        builder->setBarangayId(5);
        QCOMPARE(builder->barangayId(), std::optional<qint64>(5));

        // Changing the scope clears the selection that belonged to the old one, so a stale
        // barangay cannot end up in a request for stations. The same happens to the stations on
        // the way back to citywide.
        builder->setScope(QStringLiteral("Stations "));
        QCOMPARE(builder->scope(), QStringLiteral("stations"));
        QCOMPARE(builder->barangayId(), std::nullopt);
        // Station 42 is unknown and ignored. Station 9 is accepted although the catalog marks it
        // inactive, so being listed is what counts.
        builder->toggleStationId(42);
        builder->toggleStationId(9);
        QCOMPARE(builder->weatherStationIds(), QList<qint64>{9});

        builder->setScope(QStringLiteral("citywide"));
        QVERIFY(builder->weatherStationIds().isEmpty());
        builder->setAggregation(QStringLiteral(" DAILY "));
        QCOMPARE(builder->aggregation(), QStringLiteral("daily"));
        builder->setAggregation(QStringLiteral("weekly"));
        QCOMPARE(builder->aggregation(), QStringLiteral("daily"));
    }

    // ---- Run controller ----

    void run_defaultsFollowTemplateAndAggregation() {
        const auto withTemperature =
            reportTemplate("{'id':'aws_monthly_observation','definition':{'metrics':['rainfall','humidity','wind','temperature']},"
                           "'output_formats':['Excel']}");
        auto builder = loadedBuilder({withTemperature});
        ReportBuilderRunController run;
        run.synchronize(*builder);
        // Rainfall's defaults are sum and mean, and the unsupported mean is dropped. For humidity
        // nothing is left after dropping median, so the first supported statistic, max, steps in.
        QCOMPARE(run.statisticsFor(QStringLiteral("rainfall")), QStringList{"sum"});
        QCOMPARE(run.statisticsFor(QStringLiteral("humidity")), QStringList{"max"});
        // The template names four metrics but just three get an entry, temperature being unknown
        // to the catalog. Wind supports nothing and has no statistic to show.
        QCOMPARE(run.statistics().size(), 3);
        QVERIFY(run.statisticsFor(QStringLiteral("wind")).isEmpty());
        // The filter starts with the catalog's statuses in catalog order, 2 before 0; sorting
        // happens later, when the request is built.
        QCOMPARE(run.qcFilter(), (QList<qint64>{2, 0}));
        QCOMPARE(run.format(), QStringLiteral("xlsx"));
        // The catalog lists the month grouping last, so it was chosen by preference and not by
        // position.
        QCOMPARE(run.xlsxSheetGrouping(), QStringLiteral("month"));

        // The user's choices stay while the template and aggregation do.
        run.toggleStatistic(QStringLiteral("rainfall"), QStringLiteral("max"));
        run.toggleQcStatus(2);
        run.synchronize(*builder);
        QCOMPARE(run.statisticsFor(QStringLiteral("rainfall")), (QStringList{"sum", "max"}));

        // Raw values are not aggregated, so switching to raw empties the statistics. Going back to
        // hourly brings the defaults again: the max added by hand is gone, while the QC filter
        // without status 2 survives both switches.
        builder->setAggregation(QStringLiteral("raw"));
        run.synchronize(*builder);
        QVERIFY(run.statistics().isEmpty());
        builder->setAggregation(QStringLiteral("hourly"));
        run.synchronize(*builder);
        QCOMPARE(run.statisticsFor(QStringLiteral("rainfall")), QStringList{"sum"});
        QCOMPARE(run.qcFilter(), QList<qint64>{0});
    }

    void run_availableFormats_data() {
        QTest::addColumn<QString>("templateFormats");
        QTest::addColumn<QStringList>("available");
        // A template's formats narrow the catalog's list and never extend it. Names are matched
        // without regard to case and surrounding blanks, and if nothing matches, as with docx, the
        // whole list is offered so that the user is not left without a choice.
        QTest::newRow("none named: all") << "[]" << QStringList{"pdf", "xlsx", "csv"};
        QTest::newRow("Excel means xlsx") << "['Excel']" << QStringList{"xlsx"};
        QTest::newRow("catalog order kept") << "['csv',' PDF ']" << QStringList{"pdf", "csv"};
        QTest::newRow("none of the catalog's: all") << "['docx']" << QStringList{"pdf", "xlsx", "csv"};
    }

    void run_availableFormats() {
        QFETCH(QString, templateFormats);
        QFETCH(QStringList, available);
        Json json = Json::object();
        json["id"] = "t";
        json["output_formats"] = J(templateFormats.toUtf8().constData());
        auto builder = loadedBuilder({ReportTemplateModel::fromJson(json)});
        ReportBuilderRunController run;
        QStringList keys;
        // The formats are worked out from the builder alone, so this needs no synchronize() first.
        for (const auto &option : run.availableFormats(*builder)) keys << option.key;
        QCOMPARE(keys, available);
    }

    // The catalog may list a grouping the run request cannot send: it is
    // never offered, so it cannot fail after the user confirmed it.
    void run_offersOnlySheetGroupingsARunCanSend() {
        catalog_["xlsx_sheet_groupings"] = J("[{'key':'station','label':'By station'},{'key':'single','label':'One'}]");
        auto builder = loadedBuilder();
        ReportBuilderRunController run;
        const auto groupings = run.availableSheetGroupings(*builder);
        // Station is dropped from the two listed groupings. Since month is not offered here
        // either, synchronize() falls back to the remaining one, single.
        QCOMPARE(groupings.size(), 1);
        QCOMPARE(groupings[0].key, QStringLiteral("single"));
        run.synchronize(*builder);
        QCOMPARE(run.xlsxSheetGrouping(), QStringLiteral("single"));
        run.setFormat(QStringLiteral("XLSX"));
        // The setter takes the value without complaint, and validation is what rejects it. The
        // format has to be xlsx for this, because the grouping matters to no other format.
        run.setXlsxSheetGrouping(QStringLiteral("Station"));
        QCOMPARE(run.validationMessage(*builder), QStringLiteral("Select a valid XLSX sheet grouping."));
    }

    // The number in a row's name is the place of its check in the order. Most rows also break
    // something that is checked later, so the expected message proves which check comes first: row
    // 3, for example, also lacks a barangay.
    void run_validationOrder_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("message");  // "" when ready
        QTest::newRow("1 no catalog") << "no catalog,no template,empty period" << "Report Builder options are unavailable.";
        QTest::newRow("2 no template") << "no template,empty period,barangay" << "Select a report template.";
        QTest::newRow("3 period") << "empty period,barangay" << "The report end date/time must be after its start.";
        QTest::newRow("4 barangay") << "barangay,no metrics" << "Select a barangay for the report.";
        QTest::newRow("5 stations") << "stations,no metrics" << "Select at least one weather station.";
        QTest::newRow("6 no metrics") << "no metrics,no qc" << "The selected template has no saved weather variables.";
        QTest::newRow("7 metric unknown to the catalog") << "temperature,no qc"
                                                         << "Select at least one statistic for temperature.";
        QTest::newRow("7 statistic removed") << "no rainfall sum,no qc" << "Select at least one statistic for rainfall.";
        // Temperature has no statistic, which would stop an hourly report, but raw needs none, so
        // the same template is ready to run.
        QTest::newRow("7 skipped for raw") << "temperature,raw" << "";
        QTest::newRow("8 QC emptied") << "no qc,docx" << "Select at least one QC status.";
        QTest::newRow("9 format not available") << "docx" << "Select a supported output format.";
        QTest::newRow("10 grouping not offered") << "xlsx station" << "Select a valid XLSX sheet grouping.";
        QTest::newRow("10 no groupings at all") << "no groupings,xlsx" << "Select a valid XLSX sheet grouping.";
        QTest::newRow("ready") << "" << "";
        QTest::newRow("ready in a barangay") << "barangay,pick barangay" << "";
    }

    void run_validationOrder() {
        QFETCH(QString, steps);
        QFETCH(QString, message);
        const QStringList events = steps.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The catalog, the templates and the failing reply have to be settled before
        // loadedBuilder() fetches the options; a later change would not reach the builder.
        if (events.contains(QStringLiteral("no groupings"))) catalog_["xlsx_sheet_groupings"] = Json::array();
        QList<ReportTemplateModel> templates{monthlyTemplate()};
        if (events.contains(QStringLiteral("no template"))) templates.clear();
        if (events.contains(QStringLiteral("no metrics"))) templates = {reportTemplate("{'id':'empty'}")};
        if (events.contains(QStringLiteral("temperature")))
            templates = {reportTemplate("{'id':'t','default_metrics':['rainfall','temperature']}")};
        const bool noCatalog = events.contains(QStringLiteral("no catalog"));
        if (noCatalog) replies_ = [](const RecordedRequest &) { return ScriptedResponse::json(503, "{}"); };

        auto builder = loadedBuilder(templates);
        ReportBuilderRunController run;
        // These steps change the builder and run in the order written in the row. "empty period"
        // makes a new builder, so it has to stand before "barangay", whose scope would otherwise
        // be thrown away.
        for (const QString &event : events) {
            if (event == QLatin1String("empty period")) {
                // An empty period can only come from the first minute of a month.
                builder = std::make_unique<ReportBuilderController>(nullptr, [] {
                    return QDateTime(QDate(2026, 3, 1), QTime(0, 0, 30));
                });
                builder->setTemplates(templates);
                runTask(builder->loadOptions());
            }
            if (event == QLatin1String("barangay")) builder->setScope(QStringLiteral("barangay"));
            if (event == QLatin1String("pick barangay")) builder->setBarangayId(4);
            if (event == QLatin1String("stations")) builder->setScope(QStringLiteral("stations"));
            if (event == QLatin1String("raw")) builder->setAggregation(QStringLiteral("raw"));
        }
        // Synchronising sits between the two loops on purpose. It fills in the defaults for the
        // finished builder choices, and the second loop then removes or replaces some of them;
        // toggling before the defaults exist would add values instead of taking them out.
        run.synchronize(*builder);
        for (const QString &event : events) {
            // Sum is rainfall's sole default, so one toggle leaves the metric with no statistic.
            if (event == QLatin1String("no rainfall sum")) run.toggleStatistic(QStringLiteral("rainfall"), QStringLiteral("sum"));
            if (event == QLatin1String("no qc")) {
                run.toggleQcStatus(0);
                run.toggleQcStatus(2);
            }
            if (event == QLatin1String("docx")) run.setFormat(QStringLiteral("docx"));
            if (event == QLatin1String("xlsx station")) {
                run.setFormat(QStringLiteral("xlsx"));
                run.setXlsxSheetGrouping(QStringLiteral("station"));
            }
            if (event == QLatin1String("xlsx")) run.setFormat(QStringLiteral("Excel"));
        }
        QCOMPARE(run.validationMessage(*builder).value_or(QString()), message);
        try {
            // buildRequest() has to agree with validationMessage(): it throws the same message
            // when something is missing, and returns when there is none. A request built despite a
            // message fails on the next line.
            run.buildRequest(*builder);
            QVERIFY(message.isEmpty());
        } catch (const ReportsStateException &refused) {
            QCOMPARE(refused.message(), message);
        }
    }

    // The selections are made in an unsorted order so that sorting shows: stations 9 then 7 become
    // [7,9], sum then max become max, sum, and the QC statuses 2, 0 become [0,2]. Equal choices
    // thus give equal requests, however the user clicked.
    void run_buildRequestSortsWhatItSends() {
        auto builder = loadedBuilder({reportTemplate("{'id':'  rain_watch ','definition':{'metrics':['rainfall']}}")});
        builder->setScope(QStringLiteral("stations"));
        builder->toggleStationId(9);
        builder->toggleStationId(7);
        ReportBuilderRunController run;
        run.synchronize(*builder);
        run.toggleStatistic(QStringLiteral("rainfall"), QStringLiteral("max"));
        const Json body = run.buildRequest(*builder).toJson();
        // The blanks around the template's id are in the fixture to show that report_type is sent
        // trimmed.
        QCOMPARE(qs(body["report_type"].get<std::string>()), QStringLiteral("rain_watch"));
        QCOMPARE(qs(body["weather_station_ids"].dump()), QStringLiteral("[7,9]"));
        QCOMPARE(qs(body["statistics"].dump()), qs(J("{'rainfall':['max','sum']}").dump()));
        QCOMPARE(qs(body["qc_filter"].dump()), QStringLiteral("[0,2]"));
        QCOMPARE(qs(body["period_start_at"].get<std::string>()), QStringLiteral("2026-03-01T00:00:00+08:00"));
        QCOMPARE(qs(body["period_end_at"].get<std::string>()), QStringLiteral("2026-03-15T14:37:00+08:00"));
    }

    // The reply is held back for 100 ms so that the second call arrives while the first is still
    // out. The second returns no report and sends nothing.
    void run_generateIsSingleFlight() {
        generateReply_.delayMs = 100;
        auto builder = loadedBuilder();
        ReportBuilderRunController run;
        QSignalSpy changed(&run, &ReportBuilderRunController::changed);
        auto first = run.generate(builder.get());
        // The flag is set as soon as generate() returns its task, before the event loop runs. A
        // second click in the same moment is therefore caught as well.
        QVERIFY(run.isGenerating());
        QCOMPARE(runTask(run.generate(builder.get())), std::nullopt);
        const auto report = runTask(std::move(first));
        QVERIFY(report);
        QCOMPARE(report->reportNumber, QStringLiteral("RPT-31"));
        QVERIFY(!run.isGenerating());
        // The two signals belong to the start and the end of the first run; the call that was
        // turned away emits none.
        QCOMPARE(changed.count(), 2);
        const auto sent = requestsTo("/api/admin/reports/generate");
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent[0].headers.value("idempotency-key").isEmpty());
    }

    void run_generateFailuresLandInError_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        // The same message validation gives is stored without any addition, and the request count
        // of 0 shows that the check comes before sending.
        QTest::newRow("not ready: the message alone, nothing sent") << "no qc" << "Select at least one QC status." << 0;
        // The reply carries a general message, "Invalid.", and a specific one for the field. The
        // specific one is what the user gets to see.
        QTest::newRow("server refusal") << "422" << "The period is too long." << 1;
        // A dropped connection leaves open whether the report was made, so the text asks to look
        // first and not to repeat blindly. The count of 1 shows that the controller did not retry
        // by itself.
        QTest::newRow("lost answer")
            << "lost"
            << "The connection dropped before the server answered. The report may have been generated; check "
               "Generated Reports before generating it again."
            << 1;
    }

    void run_generateFailuresLandInError() {
        QFETCH(QString, situation);
        QFETCH(QString, error);
        QFETCH(int, requests);
        if (situation == QLatin1String("422")) {
            generateReply_ = ScriptedResponse::json(
                422, "{\"message\":\"Invalid.\",\"errors\":{\"period_end_at\":[\"The period is too long.\"]}}");
        }
        if (situation == QLatin1String("lost")) generateReply_.dropConnection = true;
        auto builder = loadedBuilder();
        ReportBuilderRunController run;
        // The QC filter has to be filled before the two toggles can empty it. The emptied filter
        // then survives generate(), since the template and aggregation have not changed.
        run.synchronize(*builder);
        if (situation == QLatin1String("no qc")) {
            run.toggleQcStatus(0);
            run.toggleQcStatus(2);
        }
        QCOMPARE(runTask(run.generate(builder.get())), std::nullopt);
        QCOMPARE(run.error(), error);
        QVERIFY(!run.isGenerating());
        QCOMPARE(requestsTo("/api/admin/reports/generate").size(), requests);
        // Changing a choice clears the old error, so a message about an earlier attempt does not
        // stay beside new settings.
        run.setFormat(QStringLiteral("csv"));
        QCOMPARE(run.error(), std::nullopt);
    }

    // Leaving the builder while a run is out neither aborts it (the server
    // makes the report anyway) nor reports it: it finishes unseen, and its
    // service lets go of itself once answered.
    void run_leftMidRequest_finishesUnseen() {
        generateReply_.delayMs = 100;
        auto builder = loadedBuilder();
        // The service is created without a parent and handed to the controller, with a guarded
        // pointer kept aside to see when it is destroyed.
        auto *service = new ReportsApiService;
        const QPointer<ReportsApiService> held(service);
        auto run = std::make_unique<ReportBuilderRunController>(service);
        QSignalSpy changed(run.get(), &ReportBuilderRunController::changed);
        auto generating = run->generate(builder.get());
        QCOMPARE(changed.count(), 1);
        // The controller is disposed of and destroyed while its task is waiting for the reply. The
        // service must outlive it, as it carries the request, and the resumed task must not touch
        // the controller again.
        run->dispose();
        run.reset();
        QVERIFY(held);
        const auto report = runTask(std::move(generating));
        QVERIFY(report);
        QCOMPARE(report->reportNumber, QStringLiteral("RPT-31"));
        // The one signal is from the start. The usual second one at the end is missing because the
        // controller was gone by then, although the task still delivers its report.
        QCOMPARE(changed.count(), 1);
        // The service may be deleted later than the moment the task ends, so the check keeps the
        // event loop running and repeats until the pointer is cleared.
        QTRY_VERIFY(!held);
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop the network and the tasks
// need without any display. The moc output is included below because the class with Q_OBJECT is
// declared in this source file.
QTEST_GUILESS_MAIN(TstReportsLogic)
#include "tst_reports_logic.moc"
