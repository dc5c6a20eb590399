// Whole numbers read from replies that may carry any number at all: the edges
// of a 64-bit integer are where a conversion turns into undefined behaviour.
#include "core/json/lenient_json_reader.h"

#include <QTest>

#include <limits>

using namespace tovran;

class TestLenientJsonReader : public QObject {
    Q_OBJECT

private slots:
    void wholeNumber_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("integer") << "42" << std::optional<qint64>(42);
        QTest::newRow("real cut toward zero") << "-5.9" << std::optional<qint64>(-5);
        QTest::newRow("text") << "\" +7 \"" << std::optional<qint64>(7);
        QTest::newRow("fraction in text") << "\"5.0\"" << none;
        QTest::newRow("boolean") << "true" << none;
        QTest::newRow("null") << "null" << none;
        QTest::newRow("2^63 as a real") << "9223372036854775808.0" << none;
        QTest::newRow("-2^63 as a real") << "-9223372036854775808.0"
                                         << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("1e19") << "1e19" << none;
        QTest::newRow("-1e300") << "-1e300" << none;
    }
    void wholeNumber() {
        QFETCH(QString, json);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(lenient::wholeNumber(parseJson(json.toStdString())), expected);
    }

    // The analytics documents read an oversized count as the largest one.
    void integer_saturatesBeyond64Bits() {
        const Json object = parseJson(std::string("{\"up\":1e300,\"down\":-1e19,\"cut\":7.9}"));
        QCOMPARE(lenient::integer(object, "up"), std::numeric_limits<qint64>::max());
        QCOMPARE(lenient::integer(object, "down"), std::numeric_limits<qint64>::min());
        QCOMPARE(lenient::optionalInteger(object, "up"), std::numeric_limits<qint64>::max());
        QCOMPARE(lenient::integer(object, "cut"), 7);
    }
};

QTEST_GUILESS_MAIN(TestLenientJsonReader)
#include "tst_lenient_json_reader.moc"
