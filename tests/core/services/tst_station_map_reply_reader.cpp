/*
 * Holds the two ways of reading a station map reply to the same results: readDocument, which
 * defines the rules, and readDirect, a faster path that may decline a reply by returning nothing.
 * The public read must match readDocument in stations, error message and cause alike. Table rows
 * supply a body and content type, outcomeOf turns a result or an ApiException into a comparable
 * value, and describe prints it when a check fails. A generated network of 3,000 stations then
 * repeats the comparison at size.
 */
#include "core/services/station_map_reply_reader.h"

#include "core/network/api_exception.h"

#include <QTest>

using namespace tovran;

namespace {

// Replies are written with single quotes for readability; they become JSON's.
QByteArray json(QByteArray text) { return text.replace('\'', '"'); }

// Left without its closing brace on purpose, so that callers can append fields before closing the
// object.
const QByteArray station = "{'id':1,'station_id':'A','latitude':14.2,'longitude':121.1";

// A list of the base station with `extra` fields after its own.
QByteArray stations(const QByteArray &extra) {
    // Fields in extra come after the base ones, so naming latitude again overrides it by the rule
    // that the last one wins. The second, minimal station shows that reading goes on properly
    // after the altered one.
    return json("{'data':[" + station + (extra.isEmpty() ? "" : "," + extra) + "}, {'id':2,'latitude':14,'longitude':121}]}");
}

QByteArray nested(int depth) {
    // The root object counts as one level, so a depth of 255 means 254 nested lists. The data list
    // is valid and empty; only the ignored field is deep.
    return json("{'data':[],'deep':" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}");
}

// Equality covers every field, so two failures count as equal only if both message and cause
// agree.
struct Outcome {
    bool read = false;
    QList<MapStationModel> stations;
    QString message;
    QString cause;
    bool operator==(const Outcome &) const = default;
};

template <typename Read> Outcome outcomeOf(Read &&read) {
    Outcome outcome;
    try {
        outcome.stations = read();
        // Set after the read has returned, so a throw leaves it false with the station list empty.
        // Exceptions other than ApiException pass through and fail the test.
        outcome.read = true;
    } catch (const ApiException &error) {
        outcome.message = error.message();
        outcome.cause = error.cause();
    }
    return outcome;
}

// Prints doubles with 17 significant digits, enough to tell any two apart. Some compared fields,
// such as neighborhood and the minutes, are not printed, so two outcomes can differ and still look
// the same here.
QByteArray describe(const Outcome &outcome) {
    if (!outcome.read) return "failed: " + outcome.message.toUtf8() + " (" + outcome.cause.toUtf8() + ")";
    QByteArray text = QByteArray::number(outcome.stations.size()) + " stations";
    for (const auto &s : outcome.stations)
        text += " | " + s.stationId.toUtf8() + "/" + s.stationName.toUtf8() + "/" + s.status.toUtf8() + " " +
                QByteArray::number(s.latitude, 'g', 17) + "," + QByteArray::number(s.longitude, 'g', 17) +
                " id " + (s.id ? QByteArray::number(*s.id) : "-") + " temp " +
                (s.temp ? QByteArray::number(*s.temp, 'g', 17) : "-") + " uv " +
                (s.uv ? QByteArray::number(*s.uv, 'g', 17) : "-") + " qc " +
                (s.qcStatus ? QByteArray::number(*s.qcStatus) : "-");
    return text;
}

} // namespace

class TestStationMapReplyReader : public QObject {
    Q_OBJECT

private slots:
    // The direct read takes a reply only where it reads it exactly as the
    // document rules do; everything else is theirs to decide.
    void bothReaders_agree_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // Whether the direct read must take the reply itself (a plain reply
        // falling back to the slow path would be a quiet loss).
        QTest::addColumn<bool>("direct");
        const QByteArray type = "application/json";

        QTest::newRow("plain") << stations("'station_name':'Hall','status':'online','latest_reading':{'temp':31.5,'uv':3,'qc_status':1}") << type << true;
        QTest::newRow("empty list") << json("{'data':[]}") << type << true;
        // Unlike an id, a coordinate may be written as an integer or a real.
        QTest::newRow("5 and 5.0 as coordinates") << stations("'latitude':14,'longitude':121.0") << type << true;
        QTest::newRow("5.0 as id") << stations("'id':5.0") << type << false;
        QTest::newRow("text id") << stations("'id':'5'") << type << false;
        // This is 2^64 - 1: it fits an unsigned 64-bit integer but not the signed one an id is
        // stored in. The next row fits neither.
        QTest::newRow("id past the signed range") << stations("'id':18446744073709551615") << type << false;
        QTest::newRow("id past 64 bits") << stations("'id':100000000000000000000") << type << false;
        QTest::newRow("negative zero id") << stations("'id':-0") << type << true;
        QTest::newRow("nulls") << stations("'id':null,'station_name':null,'status':null,'neighborhood':null,"
                                           "'latest_reading':null,'minutes_since_last_reading':null")
                               << type << true;
        QTest::newRow("null readings") << stations("'latest_reading':{'temp':null,'uv':null,'qc_status':null,"
                                                   "'obs_time_utc':null},'last_obs_time_utc':'T0'")
                                       << type << true;
        QTest::newRow("empty reading") << stations("'latest_reading':{}") << type << true;
        // Built by hand because the stations helper always supplies a latitude.
        QTest::newRow("latitude missing") << json("{'data':[{'id':1,'longitude':121}]}") << type << false;
        QTest::newRow("latitude null") << stations("'latitude':null") << type << false;
        QTest::newRow("latitude text") << stations("'latitude':'14.2'") << type << false;
        QTest::newRow("longitude true") << stations("'longitude':true") << type << false;
        QTest::newRow("reading list") << stations("'latest_reading':[]") << type << false;
        QTest::newRow("reading text") << stations("'latest_reading':'none'") << type << false;
        QTest::newRow("temp text") << stations("'latest_reading':{'temp':'31'}") << type << false;
        QTest::newRow("uv object") << stations("'latest_reading':{'uv':{}}") << type << false;
        // Truncated toward zero to 1, as the document rules do. The next rows are reals too large
        // for a signed 64-bit integer, where such a conversion has no valid result.
        QTest::newRow("qc 1.9 truncated") << stations("'latest_reading':{'qc_status':1.9}") << type << true;
        QTest::newRow("qc -1e19") << stations("'latest_reading':{'qc_status':-1e19}") << type << false;
        QTest::newRow("minutes 1e300") << stations("'minutes_since_last_reading':1e300") << type << false;
        // As a double this rounds up to 2^63, one past the largest signed value, so a range check
        // made on doubles has to exclude that bound.
        QTest::newRow("minutes at the signed maximum") << stations("'minutes_since_last_reading':9223372036854775807")
                                                       << type << false;
        QTest::newRow("minutes -2.7") << stations("'minutes_since_last_reading':-2.7") << type << true;
        // Text fields also take numbers and booleans, and both readers must spell them alike: 5.0
        // and 1e2 are the cases where formatting could differ. The large integer that is too big
        // for an id is fine as text.
        QTest::newRow("scalars as texts") << stations("'station_id':5,'station_name':5.0,'neighborhood':true,"
                                                      "'status':18446744073709551615,"
                                                      "'latest_reading':{'obs_time_utc':1e2}")
                                          << type << true;
        // Objects and lists in a text field are left to the document reader, so the direct read
        // need not reproduce their text form.
        QTest::newRow("object as name") << stations("'station_name':{'b':1,'a':[2.0,null]}") << type << false;
        QTest::newRow("list as status") << stations("'status':[1,'x']") << type << false;
        // Unknown fields are skipped at every level, whatever they hold, both before and after the
        // data list.
        QTest::newRow("extra fields") << json("{'meta':{'n':[1,2,{'x':null}]},'data':[" + station +
                                              ",'extra':{'deep':[[1.5e3]]},'latest_reading':{'temp':30,'gust':'x',"
                                              "'more':[]}}],'links':null}")
                                      << type << true;
        // Three latitudes in a row: 14.2 from the base, a text, then 15. The bad one must not fail
        // the read, because a later one replaces it; errors can be judged only once the object is
        // complete.
        QTest::newRow("repeated field, last wins") << stations("'latitude':'x','latitude':15") << type << true;
        // Probes for values carried over: uv stands in the first reading but not in the second,
        // and both readers must agree on what remains.
        QTest::newRow("repeated reading, last wins") << stations("'latest_reading':{'temp':30,'uv':3},"
                                                                 "'latest_reading':{'temp':31}")
                                                     << type << true;
        // The same rule for the list itself: a bad first list is forgiven when a good one follows,
        // while in the next row a good list is undone by a later object.
        QTest::newRow("repeated data, last wins") << json("{'data':[5],'data':[" + station + "}]}") << type << true;
        QTest::newRow("repeated data, last is bad") << json("{'data':[" + station + "}],'data':{}}") << type << false;
        // The doubled backslashes leave the escapes for the JSON reader. They cover a surrogate
        // pair, which makes one character, and a zero character, which must not end the text
        // early.
        QTest::newRow("unicode escapes") << stations("'station_name':'\\u00e9\\ud83d\\ude00\\u0000x\\n\\/'") << type
                                         << true;
        // The literal is split because a hex escape takes in all hex digits that follow; joined,
        // the letters \"ade\" would become part of \\xb1.
        QTest::newRow("raw UTF-8") << stations("'station_name':'Ba\xc3\xb1" "adero \xe2\x82\xac'") << type << true;
        QTest::newRow("noncharacter") << stations("'station_name':'\xef\xbf\xbe'") << type << false;
        QTest::newRow("lone surrogate escape") << stations("'station_name':'\\ud800'") << type << false;
        // The lead byte C3 is followed by the closing quote instead of a continuation byte. Text
        // in a skipped field has to be checked as strictly as text that is used.
        QTest::newRow("invalid UTF-8 in an extra field") << stations("'x':'\xc3'") << type << false;
        // ED A0 80 would be the surrogate U+D800, and C0 AF in the next row a two-byte form of the
        // slash; UTF-8 forbids both.
        QTest::newRow("encoded surrogate") << stations("'x':'\xed\xa0\x80'") << type << false;
        QTest::newRow("overlong encoding") << stations("'x':'\xc0\xaf'") << type << false;
        QTest::newRow("control character") << stations("'x':'a\x01'") << type << false;
        // One mark before the text is skipped; a second one is no longer a mark but stray content.
        QTest::newRow("byte-order mark") << "\xef\xbb\xbf" + stations({}) << type << true;
        QTest::newRow("two byte-order marks") << "\xef\xbb\xbf\xef\xbb\xbf" + stations({}) << type << false;
        // Depths just below, at and above 256, then far beyond it. Whatever the document reader
        // decides at each depth, the public read must decide the same.
        QTest::newRow("depth 255") << nested(255) << type << false;
        QTest::newRow("depth 256") << nested(256) << type << false;
        QTest::newRow("depth 257") << nested(257) << type << false;
        QTest::newRow("depth 5000") << nested(5000) << type << false;
        // Too large for a double, even in an ignored field. The next row is too small for one, and
        // that is no obstacle to a direct read.
        QTest::newRow("huge real") << stations("'x':1e400") << type << false;
        QTest::newRow("tiny real") << stations("'latitude':1e-400,'longitude':-1e-400") << type << true;
        QTest::newRow("integer past 64 bits") << stations("'latitude':123456789012345678901234567890") << type
                                              << false;
        // One below the smallest signed 64-bit integer.
        QTest::newRow("below the signed minimum") << stations("'longitude':-9223372036854775809") << type << false;
        QTest::newRow("trailing comma") << json("{'data':[" + station + "},]}") << type << false;
        QTest::newRow("trailing text") << json("{'data':[]} x") << type << false;
        QTest::newRow("two documents") << json("{'data':[]}{}") << type << false;
        QTest::newRow("root list") << json("[{'data':[]}]") << type << false;
        QTest::newRow("data missing") << json("{'stations':[]}") << type << false;
        QTest::newRow("data object") << json("{'data':{}}") << type << false;
        QTest::newRow("text entry") << json("{'data':['x']}") << type << false;
        QTest::newRow("null entry") << json("{'data':[null]}") << type << false;
        QTest::newRow("empty body") << QByteArray() << type << false;
        QTest::newRow("blank body") << QByteArray(" \r\n\t") << type << false;
        QTest::newRow("NaN") << stations("'latitude':NaN") << type << false;
        QTest::newRow("leading zero") << stations("'latitude':014") << type << false;
        // Parameters and letter case of the content type must not cost a plain reply its direct
        // read.
        QTest::newRow("explicit UTF-8") << stations({}) << QByteArray("application/json; charset=UTF-8") << true;
        QTest::newRow("type in capitals") << stations({}) << QByteArray("Application/JSON") << true;
        // Byte E9 is a letter in Latin-1 but broken UTF-8 here, so the declared charset decides
        // how the body is to be read.
        QTest::newRow("Latin-1") << stations("'station_name':'Caf\xe9'")
                                 << QByteArray("application/json; charset=iso-8859-1") << false;
        QTest::newRow("JSON type without charset") << stations({}) << QByteArray("application/json-seq") << false;
        QTest::newRow("not JSON") << stations({}) << QByteArray("text/plain") << false;
        QTest::newRow("broken type") << stations({}) << QByteArray("json") << false;
    }
    void bothReaders_agree() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, direct);
        // The document reader is the reference for the row; the table holds no expected stations
        // or messages, just whether a direct read is required.
        const Outcome document = outcomeOf([&] { return StationMapReplyReader::readDocument(body, contentType); });
        const Outcome read = outcomeOf([&] { return StationMapReplyReader::read(body, contentType); });
        QVERIFY2(read == document, "read: " + describe(read) + "\ndocument: " + describe(document));
        const auto taken = StationMapReplyReader::readDirect(body, contentType);
        // A direct result is legitimate only if the document reader also succeeds with equal
        // stations. This is checked for every row, whatever its direct column says.
        if (taken) {
            QVERIFY2(document.read && *taken == document.stations,
                     "direct: " + describe({true, *taken, {}, {}}) + "\ndocument: " + describe(document));
        }
        // False in that column means the direct read may decline, not that it must; a row marked
        // false still passes if the reply is taken and agrees.
        if (direct) QVERIFY2(taken, "declined: " + describe(document));
    }

    // A network of thousands, with every field of every kind, read both ways.
    void largeNetwork_readsAlike() {
        QByteArray body = "{\"data\":[";
        // Different divisors vary the fields independently: every 7th name, every 11th reading and
        // every 3rd rain value is null, and every 5th longitude is an integer. Station 0 has no
        // name, longitude 121 and no reading; station 1 has a name, longitude 121.0001,
        // temperature 24.1, rain 1.25 and qc 0.
        for (int i = 0; i < 3000; ++i) {
            if (i) body += ',';
            body += json("{'id':" + QByteArray::number(i) + ",'station_id':'S" + QByteArray::number(i) +
                         "','station_name':" + (i % 7 ? "'Station \\u00f1 " + QByteArray::number(i) + "'" : "null") +
                         ",'neighborhood':'B" + QByteArray::number(i % 30) + "','latitude':" +
                         QByteArray::number(14 + i * 1e-4, 'g', 17) + ",'longitude':" +
                         (i % 5 ? QByteArray::number(121 + i * 1e-4, 'g', 17) : QByteArray::number(121 + i % 2)) +
                         ",'status':'online','minutes_since_last_reading':" + QByteArray::number(i % 90) +
                         ",'latest_reading':" +
                         (i % 11 ? "{'temp':" + QByteArray::number(24 + (i % 120) / 10.0) + ",'precip_rate':" +
                                       (i % 3 ? QByteArray::number(i % 40) + ".25" : "null") + ",'qc_status':" +
                                       QByteArray::number(i % 3 - 1) + ",'obs_time_utc':'2026-03-11T08:40:00Z'}"
                                 : QByteArray("null")) +
                         "}");
        }
        body += "]}";
        const auto document = StationMapReplyReader::readDocument(body, "application/json");
        const auto direct = StationMapReplyReader::readDirect(body, "application/json");
        // Must come before the result is dereferenced below: an empty optional means the reply was
        // declined, which is itself a failure for a body this ordinary.
        QVERIFY(direct);
        QCOMPARE(direct->size(), 3000);
        QVERIFY(*direct == document);
    }
};

QTEST_GUILESS_MAIN(TestStationMapReplyReader)
#include "tst_station_map_reply_reader.moc"
