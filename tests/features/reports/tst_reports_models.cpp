/*
 * Pins how the report models read server JSON and how the request models write theirs, including
 * what each does with wrong types, blanks and missing members. Fixtures are short single-quoted
 * strings that J() turns into Json; the cases feed them to a model's fromJson() and compare its
 * fields, or compare a built request body as text through dump(). Most checks are table driven: a
 * slot ending in _data adds rows, and the slot with the same name runs once per row. The catalog
 * cases share validCatalog() as their starting point and change a fresh copy of it, so no case
 * depends on another or on the order they run in.
 */
#include "features/reports/models/generated_report_model.h"
#include "features/reports/models/report_builder_options_model.h"
#include "features/reports/models/report_export_model.h"
#include "features/reports/models/report_run_request_model.h"
#include "features/reports/models/report_summary_model.h"
#include "features/reports/models/report_template_model.h"
#include "features/reports/models/report_template_upsert_payload.h"
#include "features/reports/models/reports_exception.h"

#include <QTest>
#include <QTimeZone>

using namespace tovran;

namespace {

// JSON written with single quotes, so fixtures need no escapes.
Json J(const char *text) {
    // The bytes are UTF-8, where a multi-byte character never contains the quote's byte, so
    // replacing bytes leaves characters such as U+202E whole. The swap hits every single quote, so
    // a fixture cannot hold an apostrophe inside a value: it would end the string early.
    QByteArray json(text);
    json.replace('\'', '"');
    return parseJson(json);
}

// Comparing the serialized text instead of the Json values makes member order part of the check,
// and a mismatch prints both bodies in full.
QString dump(const Json &value) { return QString::fromStdString(value.dump()); }

// A catalog every rule accepts; the strictness cases break one member of it.
Json validCatalog() {
    // Several values are chosen for the checks in catalog_readsEveryMember: the station name has
    // blanks around it to show the trimming, the station is inactive so its display name gets a
    // suffix, and psgc_code is null to show that a barangay may lack one. The strictness pointers
    // address entries by index, such as /scopes/1 and /metrics/0/supported_statistics/1, so
    // removing or reordering entries here changes what those rows break.
    return J("{'timezone':'Asia/Manila','units_system':'metric',"
             "'scopes':[{'key':'citywide','label':'Citywide'},{'key':'stations','label':'Stations'}],"
             "'aggregations':[{'key':'hourly','label':'Hourly'}],"
             "'formats':[{'key':'pdf','label':'PDF'}],"
             "'sections':[{'key':'summary','label':'Summary'}],"
             "'xlsx_sheet_groupings':[{'key':'month','label':'By month'}],"
             "'qc_statuses':[{'value':0,'key':'good','label':'Good'}],"
             "'metrics':[{'key':'rainfall','label':'Rainfall','unit':'mm','data_type':'decimal',"
             "'aggregation_strategy':'sum','supported_statistics':['sum','max'],'default_statistics':['sum'],"
             "'statistics':[{'key':'sum','label':'Total','is_default':true}]}],"
             "'barangays':[{'id':4,'code':'B4','name':'Poblacion','psgc_code':null,'is_active':true}],"
             "'weather_stations':[{'id':7,'station_id':'IVALMO7','station_name':' Riverside ',"
             "'neighborhood':'East','barangay_id':4,'barangay_name':'Poblacion','is_active':false}]}");
}

} // namespace

// Qt Test finds the cases through the meta-object, so a new case has to be a private slot; a plain
// member function would compile and never run. The object holds no fields, and each slot builds
// its own models.
class TstReportsModels : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with templateGovernance() by the _data suffix, so the two are
    // renamed together. Each row must supply its values in column order, and QFETCH looks a column
    // up by the name and type given here; that is why the versions are written as qint64(1) and
    // not as a plain 1, which would be an int.
    void templateGovernance_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<qint64>("version");
        QTest::addColumn<bool>("inTrash");

        // With neither source nor uuid the template counts as a system one, and a false is_system
        // does not change that. Being a system template also sets the default for isPublic to
        // true, where a custom one defaults to false.
        QTest::newRow("no source, no uuid: system though is_system is false")
            << "{'is_system':false}" << true << "system" << true << qint64(1) << false;
        QTest::newRow("uuid without source: custom") << "{'uuid':' u-1 '}" << false << "custom" << false << qint64(1)
                                                     << false;
        // The uuid alone would make this template custom, as in the row above; an explicit source
        // is looked at first.
        QTest::newRow("source system wins over is_system")
            << "{'uuid':'u','source':'system','is_system':false}" << true << "system" << true << qint64(1) << false;
        // Text is not converted to a boolean here. The value is treated as absent, so the default
        // for a custom template, false, applies.
        QTest::newRow("is_public as text is ignored (custom)")
            << "{'uuid':'u','is_public':'true'}" << false << "custom" << false << qint64(1) << false;
        QTest::newRow("is_public literal kept") << "{'uuid':'u','is_public':true,'version':3}" << false << "custom"
                                                << true << qint64(3) << false;
        // The counterpart to the ignored text: a real JSON boolean overrides the default in both
        // directions, here turning a system template's true into false.
        QTest::newRow("system template made private") << "{'is_public':false}" << true << "system" << false
                                                      << qint64(1) << false;
        // Versions are read leniently but never rounded: the text '4' gives 4, while 2.5 and 'v3'
        // are not whole numbers and give the default 1. A 0 is a readable number, so it stays 0
        // and must not be mistaken for a missing version.
        QTest::newRow("version as text") << "{'version':'4'}" << true << "system" << true << qint64(4) << false;
        QTest::newRow("version as fraction") << "{'version':2.5}" << true << "system" << true << qint64(1) << false;
        QTest::newRow("version as words") << "{'version':'v3'}" << true << "system" << true << qint64(1) << false;
        QTest::newRow("version 0 stays 0") << "{'version':0}" << true << "system" << true << qint64(0) << false;
        // What counts is whether deleted_at can be read as a date, not whether the member is
        // there: 'soon' leaves the template out of the trash.
        QTest::newRow("deleted_at not a date") << "{'deleted_at':'soon'}" << true << "system" << true << qint64(1)
                                               << false;
        QTest::newRow("deleted_at bare date") << "{'deleted_at':'2025-07-01'}" << true << "system" << true
                                              << qint64(1) << true;
        // The accepted date forms are wider than strict ISO 8601 with its T: a bare date and a
        // date and time parted by a blank both put the template in the trash.
        QTest::newRow("deleted_at with a blank for T and an offset")
            << "{'deleted_at':'2025-07-01 08:30:00+08:00'}" << true << "system" << true << qint64(1) << true;
    }

    void templateGovernance() {
        QFETCH(QString, json);
        QFETCH(bool, system);
        QFETCH(QString, source);
        QFETCH(bool, isPublic);
        QFETCH(qint64, version);
        QFETCH(bool, inTrash);
        // toUtf8() makes a temporary byte array whose constData() pointer lives until the end of
        // this full expression. J() copies the text before that, so the pointer must not be stored
        // in a variable and used on a later line.
        const auto governance = ReportTemplateModel::fromJson(J(json.toUtf8().constData())).governance;
        QCOMPARE(governance.system, system);
        QCOMPARE(governance.source, source);
        QCOMPARE(governance.isPublic, isPublic);
        QCOMPARE(governance.version, version);
        QCOMPARE(governance.isInTrash(), inTrash);
    }

    // One fixture mixes good and bad values to show that a template is read without being refused:
    // a member of the wrong type is converted, dropped or replaced by a default. The catalog below
    // does the opposite and throws.
    void template_readsListsAndDefaults() {
        const auto model = ReportTemplateModel::fromJson(
            J("{'id':'incident_alert','title':12,'output_formats':['pdf','  ',null,7,' xlsx'],"
              "'default_metrics':[' rainfall ','',3],'definition':'not an object',"
              "'owner':{'id':'15','name':'  '},'purge_at':'2025-08-01T00:00:00Z'}"));
        QCOMPARE(model.title, QStringLiteral("12"));
        QCOMPARE(model.category, QStringLiteral("Reports"));
        QCOMPARE(model.frequency, QStringLiteral("On demand"));
        // The icon is derived from the id, which is matched with its exact case: 'incident_alert'
        // gives the warning icon, while 'Incident_Alert' further down gives the ordinary article
        // icon.
        QCOMPARE(model.icon, QStringLiteral("warning"));
        QVERIFY(model.iconIsWarning());
        // The two lists are cleaned differently. Here the blank entry and the null are dropped and
        // 7 becomes text, but ' xlsx' keeps its leading blank; the default metrics below are
        // trimmed as well, so ' rainfall ' becomes 'rainfall'.
        QCOMPARE(model.outputFormats, (QStringList{"pdf", "7", " xlsx"}));
        QCOMPARE(model.governance.defaultMetrics, (QStringList{"rainfall", "3"}));
        QCOMPARE(model.governance.schemaVersion, qint64(1));
        // The definition is a string in this fixture, so it is read as if there were none: no
        // metrics, and schema version 1.
        QVERIFY(model.governance.definitionMetrics.isEmpty());
        // The owner's members are judged separately: the id '15' is read from text, while a name
        // of blanks counts as no name and gives an empty optional, not an empty string.
        QCOMPARE(model.governance.ownerId, std::optional<qint64>(15));
        QCOMPARE(model.governance.ownerName, std::nullopt);
        QCOMPARE(model.governance.datasetKind, QStringLiteral("weather_observation"));
        QCOMPARE(model.governance.purgeAt->toUTC(), QDateTime(QDate(2025, 8, 1), QTime(0, 0), Qt::UTC));

        // The second fixture has a real definition object, so its schema_version wins over the
        // default, again read from text, and the blank metric is dropped.
        const auto empty = ReportTemplateModel::fromJson(J("{'id':'Incident_Alert','definition':{'schema_version':'2',"
                                                           "'metrics':['rainfall',' ']}}"));
        QCOMPARE(empty.title, QStringLiteral("Untitled Report"));
        QCOMPARE(empty.icon, QStringLiteral("article"));
        QCOMPARE(empty.governance.schemaVersion, qint64(2));
        QCOMPARE(empty.governance.definitionMetrics, QStringList{"rainfall"});
    }

    void generatedReport_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("scopeKey");
        QTest::addColumn<QString>("scope");

        QTest::newRow("defaults") << "{}" << qint64(0) << "pdf" << "citywide" << "Citywide";
        // The format is trimmed and lowercased, and 'excel' is an alias for xlsx.
        QTest::newRow("id as text, Excel with blanks") << "{'id':'42','format':' Excel '}" << qint64(42) << "xlsx"
                                                       << "citywide" << "Citywide";
        // An id that is not a number becomes 0. An empty format stays empty, since the pdf default
        // is for a missing member, not for an empty one.
        QTest::newRow("id as words, empty format") << "{'id':'abc','format':''}" << qint64(0) << "" << "citywide"
                                                   << "Citywide";
        QTest::newRow("null scope_type falls back to scope")
            << "{'scope_type':null,'scope':'barangay'}" << qint64(0) << "pdf" << "barangay" << "Barangay";
        // The scope text is looked for in steps: a station's name, then its station ID, then the
        // barangay's name, then a label made from the scope key. Here weather_station is text and
        // not an object, so the station member is used, and its name wins over the barangay that
        // is also present.
        QTest::newRow("station object when weather_station is text")
            << "{'weather_station':'x','station':{'station_name':'  Riverside  ','station_id':'IV7'},"
               "'barangay':{'name':'Poblacion'},'scope_type':'station'}"
            << qint64(0) << "pdf" << "station" << "Riverside";
        QTest::newRow("blank station name gives the station ID")
            << "{'weather_station':{'station_name':' ','station_id':' IV7 '}}" << qint64(0) << "pdf" << "citywide"
            << "IV7";
        QTest::newRow("barangay name when no station") << "{'barangay':{'name':' Poblacion '},'scope_type':'barangay'}"
                                                       << qint64(0) << "pdf" << "barangay" << "Poblacion";
        // Without a station or barangay object, known keys have fixed labels, as with 'stations'
        // here. An unknown key is turned into words.
        QTest::newRow("stations without objects") << "{'scope_type':'stations'}" << qint64(0) << "pdf" << "stations"
                                                  << "Selected stations";
        QTest::newRow("unknown key as headline") << "{'scope_type':'custom_area'}" << qint64(0) << "pdf"
                                                 << "custom_area" << "Custom Area";
        // Underscores part the words and a doubled one adds no empty word: 'flood__zone x' gives
        // 'Flood', 'Zone' and 'X'.
        QTest::newRow("headline keeps inner capitals") << "{'scope_type':'flood__zone x'}" << qint64(0) << "pdf"
                                                       << "flood__zone x" << "Flood Zone X";
        // The label lookup ignores case and outer blanks, but scopeKey keeps the text as the
        // server sent it. The blank key below behaves alike: the key keeps its two blanks and the
        // label is empty.
        QTest::newRow("known key in capitals") << "{'scope_type':' CITYWIDE '}" << qint64(0) << "pdf"
                                               << " CITYWIDE " << "Citywide";
        QTest::newRow("blank key") << "{'scope_type':'  '}" << qint64(0) << "pdf" << "  " << "";
    }

    void generatedReport() {
        QFETCH(QString, json);
        QFETCH(qint64, id);
        QFETCH(QString, format);
        QFETCH(QString, scopeKey);
        QFETCH(QString, scope);
        const auto report = GeneratedReportModel::fromJson(J(json.toUtf8().constData()));
        QCOMPARE(report.id, id);
        QCOMPARE(report.format, format);
        QCOMPARE(report.scopeKey, scopeKey);
        QCOMPARE(report.scope(), scope);
    }

    // A row whose id could not be read would send its archive or export to
    // report 0: it offers neither, whatever the server's flags say.
    void generatedReport_actionsNeedAServerId_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("download");
        QTest::newRow("readable id") << "{'id':5,'can_archive':true,'download_ready':true}" << true << true;
        // The id is good here, so this row isolates the flags: neither the text 'true' nor the
        // number 1 counts as true.
        QTest::newRow("flags not literal true") << "{'id':5,'can_archive':'true','download_ready':1}" << false << false;
        QTest::newRow("unreadable id") << "{'id':'abc','can_archive':true,'download_ready':true}" << false << false;
        // A negative id is readable as a number, so testing for a difference from 0 would not be
        // enough; the id has to be positive.
        QTest::newRow("negative id") << "{'id':-3,'can_archive':true,'download_ready':true}" << false << false;
    }

    void generatedReport_actionsNeedAServerId() {
        QFETCH(QString, json);
        QFETCH(bool, archive);
        QFETCH(bool, download);
        const auto report = GeneratedReportModel::fromJson(J(json.toUtf8().constData()));
        QCOMPARE(report.archiveAvailable(), archive);
        QCOMPARE(report.downloadAvailable(), download);
    }

    // Counters follow the same reading as a template's version, with 0 as the default: '9' gives
    // 9, and 1.5 gives 0 instead of being cut down to 1.
    void summary_readsCountersWithFallback() {
        const auto summary = ReportSummaryModel::fromJson(J("{'templates_count':'9','generated_today':1.5}"));
        QCOMPARE(summary.templatesCount, qint64(9));
        QCOMPARE(summary.generatedToday, qint64(0));
    }

    void exportBytes_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failure");  // the text form, "" when it decodes
        QTest::newRow("encoding in capitals with blanks") << "{'content_encoding':' BASE64 ','content_base64':'JVBERi0x'}"
                                                          << QByteArray("%PDF-1") << "";
        // A missing encoding is taken as base64, and a given one is compared without case or outer
        // blanks. Any other name is refused, as the hex row shows.
        QTest::newRow("encoding absent means base64") << "{'content_base64':'YQ=='}" << QByteArray("a") << "";
        QTest::newRow("empty content") << "{'content_base64':''}" << QByteArray() << "";
        // Content of blanks decodes to no bytes and is no error, so an empty export can be told
        // from a damaged one, which throws.
        QTest::newRow("blank content") << "{'content_base64':'   '}" << QByteArray() << "";
        QTest::newRow("hex encoding") << "{'content_encoding':'hex','content_base64':'00'}" << QByteArray()
                                      << "FormatException: Unsupported report export content encoding.";
        QTest::newRow("not base64") << "{'content_base64':'%%%'}" << QByteArray()
                                    << "FormatException: The report export content is not valid base64.";
    }

    void exportBytes() {
        QFETCH(QString, json);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        // Reading the export stays outside the try block on purpose: fromJson() has to accept even
        // content that cannot be decoded, and the refusal comes later, when bytes() is called.
        const auto exported = ReportExportModel::fromJson(J(json.toUtf8().constData()));
        try {
            QCOMPARE(exported.bytes(), bytes);
            // The rows that expect a failure also expect empty bytes, so a bytes() that quietly
            // returned nothing would pass the comparison above. This check catches that case.
            QVERIFY2(failure.isEmpty(), "decoded content that should have been refused");
        } catch (const ReportsException &refused) {
            QCOMPARE(refused.toString(), failure);
        }
    }

    // Exports the server sent without a name used to all land on one name.
    void exportFileName_data() {
        QTest::addColumn<QString>("exportJson");
        QTest::addColumn<QString>("reportJson");
        QTest::addColumn<QString>("fileName");
        // The colon and the blank after it each become an underscore, hence the two in a row. The
        // report number is ignored, because the server's name has something visible in it.
        QTest::newRow("server's name, safe to save") << "{'filename':'Q2: rainfall.pdf'}" << "{'report_number':'RPT-1'}"
                                                     << "Q2__rainfall.pdf";
        // U+202E makes the text after it run from right to left, so 'gpj.exe' would be shown as
        // 'exe.jpg'. The mark is dropped, and the extension comes from the report's format instead
        // of the name: 'gpj' plus 'csv'.
        QTest::newRow("server's name, the report's type")
            << "{'filename':'\u202Egpj.exe'}" << "{'report_number':'RPT-1','format':'csv'}" << "gpj.csv";
        // The report's format 'exe' is not one that is accepted as an extension, so the type of
        // the content decides next: text/csv gives 'csv', which replaces the name's own extension.
        QTest::newRow("server's name, the type of the content")
            << "{'filename':'May.exe','mime_type':'text/csv'}" << "{'format':'exe'}" << "May.csv";
        QTest::newRow("report number and format") << "{}" << "{'report_number':'RPT-2026-0007','format':'xlsx'}"
                                                  << "RPT-2026-0007.xlsx";
        // The fallbacks for the name are the report number, then the title, then 'report-export'.
        // Here the filename is blank and there is no number, so the title is used, and its inner
        // blank is kept.
        QTest::newRow("blank name, title when no number") << "{'filename':'  '}" << "{'title':'May rainfall','format':'csv'}"
                                                          << "May rainfall.csv";
        // Parameters after the semicolon are cut off before the mime type is looked up. The format
        // 'p d f' is passed over because of its blanks.
        QTest::newRow("odd format, extension from the mime type")
            << "{'mime_type':'application/pdf; charset=binary'}" << "{'report_number':'RPT-3','format':'p d f'}"
            << "RPT-3.pdf";
        // Nothing a reader could see is no name either: the file is saved under the fallback.
        QTest::newRow("only invisible characters") << "{'filename':'\u202E\u200B'}"
                                                   << "{'report_number':'RPT-4','format':'pdf'}" << "RPT-4.pdf";
        QTest::newRow("invisible between blanks") << "{'filename':' \u202E '}" << "{'report_number':'RPT-5'}"
                                                  << "RPT-5.pdf";
        QTest::newRow("a filler only") << "{'filename':'\u3164'}" << "{'report_number':'RPT-6','format':'csv'}"
                                       << "RPT-6.csv";
        // An extension does not make a name visible: with '.csv' set aside, two Braille blanks
        // remain, and those draw nothing.
        QTest::newRow("Braille blanks and an extension")
            << "{'filename':'\u2800\u2800.csv'}" << "{'report_number':'RPT-7','format':'csv'}" << "RPT-7.csv";
        // The test for something visible applies to every candidate, not just to the server's
        // filename. All three fail it here, so the fixed name is used, still with the report's own
        // extension.
        QTest::newRow("a filler for a name, number and title")
            << "{'filename':'\u3164'}" << "{'report_number':'\u2800','title':'\u3164','format':'xlsx'}"
            << "report-export.xlsx";
        // Marks alone, private-use characters and fillers around dots draw nothing either.
        QTest::newRow("two variation selectors and an extension")
            << "{'filename':'\uFE0F\uFE0F.csv'}" << "{'report_number':'RPT-8','format':'csv'}" << "RPT-8.csv";
        QTest::newRow("a lone combining mark") << "{'filename':'\u0300.csv'}"
                                               << "{'report_number':'RPT-9','format':'csv'}" << "RPT-9.csv";
        QTest::newRow("a private-use character") << "{'filename':'\uE000.csv'}"
                                                 << "{'report_number':'RPT-10','format':'csv'}" << "RPT-10.csv";
        // Dots between fillers do not count as visible text, so the part before the extension is
        // judged as a whole and found empty.
        QTest::newRow("fillers around dots") << "{'filename':'\u3164.\u3164.csv'}"
                                             << "{'report_number':'RPT-11','format':'csv'}" << "RPT-11.csv";
        QTest::newRow("a mark for a number, title shown")
            << "{'filename':'\uFE0F'}" << "{'report_number':'\u0300','title':'May rainfall','format':'pdf'}"
            << "May rainfall.pdf";
        // With no usable format and no mime type the extension is 'dat'. The row below differs
        // because a missing format is read as pdf before the name is built.
        QTest::newRow("nothing known") << "{}" << "{'format':'x y'}" << "report-export.dat";
        QTest::newRow("format known, nothing else") << "{}" << "{}" << "report-export.pdf";
    }

    void exportFileName() {
        QFETCH(QString, exportJson);
        QFETCH(QString, reportJson);
        QFETCH(QString, fileName);
        const auto exported = ReportExportModel::fromJson(J(exportJson.toUtf8().constData()));
        const auto report = GeneratedReportModel::fromJson(J(reportJson.toUtf8().constData()));
        // The name depends on both models, so each row gives JSON for both; the report's defaults,
        // such as the pdf format, take part in the result.
        QCOMPARE(exported.fileNameFor(report), fileName);
    }

    void upsertPayload_bodies() {
        // Outer blanks are trimmed from each text, and a description with nothing left is sent as
        // null. A blank metric is not dropped: it is sent as an empty string, so the list keeps
        // its length of three.
        ReportTemplateUpsertPayload payload;
        payload.name = QStringLiteral("  Monthly rain ");
        payload.description = QStringLiteral("   ");
        payload.category = QStringLiteral(" Rain ");
        payload.metrics = {QStringLiteral(" rainfall "), QStringLiteral(" "), QStringLiteral("humidity")};
        payload.isPublic = true;
        QCOMPARE(dump(payload.toCreateJson()),
                 dump(J("{'name':'Monthly rain','description':null,'category':'Rain',"
                        "'definition':{'schema_version':1,'metrics':['rainfall','','humidity']},'is_public':true}")));
        // An update has no is_public member, although the payload holds true, and carries
        // expected_version in its place. The number is the caller's argument, not a field of the
        // payload.
        QCOMPARE(dump(payload.toUpdateJson(6)),
                 dump(J("{'name':'Monthly rain','description':null,'category':'Rain',"
                        "'definition':{'schema_version':1,'metrics':['rainfall','','humidity']},'expected_version':6}")));
    }

    void catalog_readsEveryMember() {
        const auto catalog = ReportBuilderOptionsModel::fromJson(validCatalog());
        QCOMPARE(catalog.scopes.size(), 2);
        QCOMPARE(catalog.scopes[1].key, QStringLiteral("stations"));
        QCOMPARE(catalog.qcStatuses[0].value, qint64(0));
        QCOMPARE(catalog.metrics[0].unit, std::optional<QString>(QStringLiteral("mm")));
        QCOMPARE(catalog.metrics[0].supportedStatistics, (QStringList{"sum", "max"}));
        QCOMPARE(catalog.metrics[0].statistics[0].label, QStringLiteral("Total"));
        QCOMPARE(catalog.barangays[0].id, qint64(4));
        // The name is trimmed when it is read, so displayName() can add its suffix directly; the
        // suffix appears because is_active is false in the fixture.
        const auto &station = catalog.weatherStations[0];
        QCOMPARE(station.stationName, QStringLiteral("Riverside"));
        QCOMPARE(station.barangayName, std::optional<QString>(QStringLiteral("Poblacion")));
        QCOMPARE(station.displayName(), QStringLiteral("Riverside (Inactive / Historical)"));
    }

    // One member breaking a rule refuses the whole catalog; the message names
    // the first rule broken, in reading order.
    void catalog_strictness_data() {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");  // JSON, or "-" to remove the member
        QTest::addColumn<QString>("failure");  // "" when the catalog is accepted

        // Builds the message shared by the text members. Other kinds of member, such as lists,
        // booleans and identifiers, have wording of their own, written out in their rows.
        const auto invalid = [](const char *key) { return QStringLiteral("Report Builder option \"%1\" is invalid.").arg(key); };
        const QString badId = QStringLiteral("Report Builder identifier is invalid.");
        QTest::newRow("no sections") << "/sections" << "-" << "Report Builder option \"sections\" must be a list.";
        QTest::newRow("blank timezone") << "/timezone" << "\"  \"" << invalid("timezone");
        QTest::newRow("units as number") << "/units_system" << "1" << invalid("units_system");
        QTest::newRow("scopes not a list") << "/scopes" << "{}" << "Report Builder option \"scopes\" must be a list.";
        QTest::newRow("scope entry not an object") << "/scopes/1" << "\"stations\""
                                                   << "Report Builder option \"scopes\" contains an invalid item.";
        QTest::newRow("label as number") << "/formats/0/label" << "5" << invalid("label");
        QTest::newRow("section label blank") << "/sections/0/label" << "\" \"" << invalid("label");
        QTest::newRow("qc value as text") << "/qc_statuses/0/value" << "\"1\"" << "Report Builder QC status value is invalid.";
        // Reading whole numbers is looser here than in the templates: a JSON fraction is accepted
        // for a QC value, and below for a station id, while a template version of 2.5 falls back
        // to 1. Text is still refused for a QC value, though a station id may be given as '12'.
        QTest::newRow("qc value fraction kept whole") << "/qc_statuses/0/value" << "2.7" << "";
        // The aggregation strategy is not checked: even an object in its place leaves the catalog
        // accepted, unlike data_type in the next row.
        QTest::newRow("metric aggregation_strategy as object") << "/metrics/0/aggregation_strategy" << "{}" << "";
        QTest::newRow("metric without data_type") << "/metrics/0/data_type" << "-" << invalid("data_type");
        QTest::newRow("supported statistic a number") << "/metrics/0/supported_statistics/1" << "5"
                                                      << "Report Builder option \"supported_statistics\" contains an invalid value.";
        QTest::newRow("supported statistic blank") << "/metrics/0/supported_statistics/0" << "\"  \""
                                                   << "Report Builder option \"supported_statistics\" contains an invalid value.";
        QTest::newRow("statistic without is_default") << "/metrics/0/statistics/0/is_default" << "-"
                                                      << "Report Builder statistic default state is invalid.";
        // The replacement entry lacks key and label too, yet the message is about the default
        // state. That fixes the order of the checks within a statistic.
        QTest::newRow("is_default checked before key") << "/metrics/0/statistics/0" << "{\"is_default\":\"yes\"}"
                                                       << "Report Builder statistic default state is invalid.";
        QTest::newRow("station id as text") << "/weather_stations/0/id" << "\"12\"" << "";
        QTest::newRow("station id fraction") << "/weather_stations/0/id" << "7.9" << "";
        QTest::newRow("station id 0") << "/weather_stations/0/id" << "0" << badId;
        QTest::newRow("station id negative") << "/weather_stations/0/id" << "-3" << badId;
        QTest::newRow("station id words") << "/weather_stations/0/id" << "\"abc\"" << badId;
        // A missing or null id has another message than one that is present but unusable, such as
        // 0, -3 or 'abc'.
        QTest::newRow("station id missing") << "/weather_stations/0/id" << "-"
                                            << "Report Builder option \"id\" must be a positive integer.";
        QTest::newRow("station id null") << "/weather_stations/0/id" << "null"
                                         << "Report Builder option \"id\" must be a positive integer.";
        // Null is allowed for a station's barangay_id, unlike its id: a station may belong to no
        // barangay. A number that is given must still be positive, so 0 is refused.
        QTest::newRow("station barangay_id null") << "/weather_stations/0/barangay_id" << "null" << "";
        QTest::newRow("station barangay_id 0") << "/weather_stations/0/barangay_id" << "0" << badId;
        QTest::newRow("station is_active as text") << "/weather_stations/0/is_active" << "\"true\""
                                                   << "Report Builder option \"is_active\" must be boolean.";
        QTest::newRow("barangay is_active missing") << "/barangays/0/is_active" << "-"
                                                    << "Report Builder option \"is_active\" must be boolean.";
        QTest::newRow("station code a number") << "/weather_stations/0/station_id" << "7" << invalid("station_id");
    }

    void catalog_strictness() {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(QString, failure);
        Json catalog = validCatalog();
        const Json::json_pointer at(pointer.toStdString());
        // Removal goes through the parent, which has to be an object because back() is a member
        // name. For '/sections' the parent pointer is empty and means the whole catalog. A row
        // that removes an array entry this way would not work, as an array is erased by index.
        if (value == QLatin1String("-"))
            catalog[at.parent_pointer()].erase(at.back());
        else
            catalog[at] = parseJson(value.toUtf8());
        // Values in this table are real JSON parsed directly, without J(), which is why their
        // quotes are escaped double ones.
        try {
            ReportBuilderOptionsModel::fromJson(catalog);
            // Reaching this line means the catalog was accepted. A null QString equals an empty
            // one, so the check passes for rows with an empty failure and otherwise prints the
            // message that was expected.
            QCOMPARE(QString(), failure);
        } catch (const ReportsException &refused) {
            QCOMPARE(refused.message(), failure);
        }
    }

    void catalog_metricLookupFoldsTheQueryOnly() {
        Json catalog = validCatalog();
        catalog["metrics"].push_back(catalog["metrics"][0]);
        // The copied metric gets a key with a capital. The lookup trims and lowercases the query
        // but compares it with keys as stored, so 'Humidity' is searched as 'humidity' and misses,
        // and no other spelling can find this metric either.
        catalog["metrics"][1]["key"] = "Humidity";
        const auto model = ReportBuilderOptionsModel::fromJson(catalog);
        // The result can be empty, so it is verified before the next line reads through it.
        QVERIFY(model.metric(QStringLiteral("  Rainfall ")));
        QCOMPARE(model.metric(QStringLiteral("  Rainfall "))->key, QStringLiteral("rainfall"));
        QVERIFY(!model.metric(QStringLiteral("Humidity")));
        QVERIFY(!model.metric(QStringLiteral("humidity")));
    }

    void runRequest_bodyInItsOrder() {
        ReportRunRequestModel request;
        // The texts have stray blanks and capitals throughout, to show that the id, scope,
        // aggregation, statistics and their metric names, format and grouping are cleaned when the
        // body is written. The id is only trimmed as far as this value shows; it has no capitals.
        request.templateId = QStringLiteral("  aws_monthly_observation ");
        request.periodStartAt = QDateTime(QDate(2025, 5, 1), QTime(19, 5));
        request.periodEndAt = QDateTime(QDate(2025, 12, 31), QTime(23, 59));
        request.scope = QStringLiteral(" Stations ");
        request.weatherStationIds = {3, 7};
        request.aggregation = QStringLiteral("Hourly");
        // A metric with no statistics chosen is still sent, with an empty list.
        request.statistics = {{QStringLiteral(" Rainfall "), {QStringLiteral(" MAX "), QStringLiteral("sum")}},
                              {QStringLiteral("humidity"), {}}};
        request.qcValues = {0, 2};
        request.format = QStringLiteral("Excel");
        request.xlsxSheetGrouping = QStringLiteral(" Single ");
        QCOMPARE(dump(request.toJson()),
                 dump(J("{'report_type':'aws_monthly_observation','scope':'stations','weather_station_ids':[3,7],"
                        "'aggregation':'hourly','statistics':{'rainfall':['max','sum'],'humidity':[]},"
                        "'qc_filter':[0,2],'format':'xlsx','period_start_at':'2025-05-01T19:05:00+08:00',"
                        "'period_end_at':'2025-12-31T23:59:00+08:00','xlsx':{'sheet_grouping':'single'}}")));

        // The same request is changed and written again, so leftovers show what the scope and
        // format rule out. Stations 3 and 7 are still held, but the list goes out empty for a
        // barangay scope; the grouping is still held too, but a pdf body has no xlsx member. The
        // barangay_id comes before the period, and cleared statistics are sent as an empty object.
        request.scope = QStringLiteral("barangay");
        request.barangayId = 4;
        request.aggregation = QStringLiteral("raw");
        request.statistics.clear();
        request.format = QStringLiteral("pdf");
        QCOMPARE(dump(request.toJson()),
                 dump(J("{'report_type':'aws_monthly_observation','scope':'barangay','weather_station_ids':[],"
                        "'aggregation':'raw','statistics':{},'qc_filter':[0,2],'format':'pdf','barangay_id':4,"
                        "'period_start_at':'2025-05-01T19:05:00+08:00','period_end_at':'2025-12-31T23:59:00+08:00'}")));
    }

    // The wall-clock fields are written as held, never moved through a zone.
    void runRequest_periodIgnoresEveryZone_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::newRow("local") << QDateTime(QDate(2025, 12, 31), QTime(23, 59));
        // Converting would change the answer: 23:59 UTC is 07:59 on 1 January 2026 at +08:00. The
        // expected text keeps 31 December and 23:59, with the fixed offset added after it.
        QTest::newRow("UTC") << QDateTime(QDate(2025, 12, 31), QTime(23, 59), Qt::UTC);
        QTest::newRow("New York") << QDateTime(QDate(2025, 12, 31), QTime(23, 59), QTimeZone("America/New_York"));
        // The widest gap of the rows: a true conversion from -11 to +08 would move the clock 19
        // hours ahead, to 18:59 on the next day and in the next year.
        QTest::newRow("offset -11") << QDateTime(QDate(2025, 12, 31), QTime(23, 59), Qt::OffsetFromUTC, -11 * 3600);
    }

    void runRequest_periodIgnoresEveryZone() {
        QFETCH(QDateTime, moment);
        QCOMPARE(ReportRunRequestModel::fixedOffsetDateTime(moment), QStringLiteral("2025-12-31T23:59:00+08:00"));
        // Years below 1000 are padded to four digits, and seconds are taken from the value instead
        // of being set to 00.
        QCOMPARE(ReportRunRequestModel::fixedOffsetDateTime(QDateTime(QDate(987, 3, 4), QTime(5, 6, 7))),
                 QStringLiteral("0987-03-04T05:06:07+08:00"));
    }

    void runRequest_sheetGrouping_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<std::optional<QString>>("grouping");
        QTest::addColumn<QString>("sent");  // "-" no xlsx member; "!" refused
        QTest::newRow("none for xlsx") << "xlsx" << std::optional<QString>() << "month";
        // An empty grouping is treated like a missing one and gives 'month', so a caller need not
        // tell the two apart.
        QTest::newRow("empty for xlsx") << "xlsx" << std::optional<QString>(QString()) << "month";
        QTest::newRow("Single with blanks") << " XLSX " << std::optional<QString>(" Single ") << "single";
        // The grouping is lowercased before it is checked, so the refusal names 'weekly' and not
        // 'Weekly'. For pdf the same word passes, because the grouping is not looked at there.
        QTest::newRow("weekly") << "xlsx" << std::optional<QString>("Weekly") << "!";
        QTest::newRow("pdf ignores the grouping") << "pdf" << std::optional<QString>("weekly") << "-";
    }

    void runRequest_sheetGrouping() {
        QFETCH(QString, format);
        QFETCH(std::optional<QString>, grouping);
        QFETCH(QString, sent);
        // Just the format and grouping are set; toJson() has to build a body even though the
        // template id and the period are left at their defaults.
        ReportRunRequestModel request;
        request.format = format;
        request.xlsxSheetGrouping = grouping;
        try {
            const Json body = request.toJson();
            if (sent == QLatin1String("-")) {
                QVERIFY(!body.contains("xlsx"));
            } else {
                QCOMPARE(qs(body["xlsx"]["sheet_grouping"].get<std::string>()), sent);
                // First and last member are checked because the body keeps the order in which
                // members were added. In a Json type that sorts its keys, 'format' would come
                // before 'report_type'.
                QCOMPARE(qs(body.items().begin().key()), QStringLiteral("report_type"));
                QCOMPARE(qs((--body.end()).key()), QStringLiteral("xlsx"));
            }
        } catch (const ReportsStateException &refused) {
            // Fails for a row that should have produced a body. The reverse is covered above: if
            // 'weekly' were let through, its grouping would be compared with '!' and could not
            // match.
            QCOMPARE(sent, QStringLiteral("!"));
            QCOMPARE(refused.toString(), QStringLiteral("Bad state: Unsupported XLSX sheet grouping: weekly"));
        }
    }
};

// Runs the cases under a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is declared in a .cpp file and its meta-object code needs
// to see that declaration.
QTEST_GUILESS_MAIN(TstReportsModels)
#include "tst_reports_models.moc"
