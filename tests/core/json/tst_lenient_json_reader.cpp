// Whole numbers read from replies that may carry any number at all: the edges
// of a 64-bit integer are where a conversion turns into undefined behaviour.
#include "core/json/lenient_json_reader.h"

#include <QTest>

#include <limits>

using namespace tovran;

// The readers differ in what they do with a number that does not fit: wholeNumber and jsonToNumber
// give no value, while integer and optionalInteger give the nearest limit. Replacing one by
// another changes what callers see for such input.
class TestLenientJsonReader : public QObject {
    Q_OBJECT

private slots:
    void wholeNumber_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("integer") << "42" << std::optional<qint64>(42);
        // The fraction is dropped, not rounded: rounding would give -6.
        QTest::newRow("real cut toward zero") << "-5.9" << std::optional<qint64>(-5);
        // The inner quotes make this a JSON text. Blanks around the number and a leading plus are
        // accepted.
        QTest::newRow("text") << "\" +7 \"" << std::optional<qint64>(7);
        // A text must be a whole number as written, although a bare real is cut to one.
        QTest::newRow("fraction in text") << "\"5.0\"" << none;
        QTest::newRow("boolean") << "true" << none;
        QTest::newRow("null") << "null" << none;
        // 2^63 is one more than the largest qint64. That largest value has no exact double and
        // rounds up to 2^63, so a range check done in doubles must exclude its upper bound.
        QTest::newRow("2^63 as a real") << "9223372036854775808.0" << none;
        // The lower bound is included: -2^63 is exactly the smallest qint64 and is exact as a
        // double.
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

    // A number reads the same whether it came bare or as a text.
    void numberOrText_readsTheSameBothWays_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<double>>("expected");
        const std::optional<double> none;
        QTest::newRow("real") << "31.5" << std::optional<double>(31.5);
        QTest::newRow("text with blanks") << "\" +31.5 \"" << std::optional<double>(31.5);
        // Too small for a double is read as zero, while too large gives no value.
        QTest::newRow("too small, bare") << "1e-999" << std::optional<double>(0.0);
        QTest::newRow("too small, text") << "\"1e-999\"" << std::optional<double>(0.0);
        // The same underflow without an exponent: 400 zeros after the point make this 1e-401,
        // below the smallest double.
        QTest::newRow("too small, long fraction") << "\"0." + QString(400, QLatin1Char('0')) + "1\""
                                                  << std::optional<double>(0.0);
        QTest::newRow("too large, text") << "\"1e999\"" << none;
        QTest::newRow("nan text") << "\"-nan\"" << none;
        QTest::newRow("infinity text") << "\"Infinity\"" << none;
        QTest::newRow("empty text") << "\"\"" << none;
        QTest::newRow("word") << "\"N/A\"" << none;
        // There are no digits before the exponent, so this is no number at all and must not pass
        // for an underflow to zero.
        QTest::newRow("zero exponent only") << "\"e-999\"" << none;
        QTest::newRow("boolean") << "true" << none;
    }
    void numberOrText_readsTheSameBothWays() {
        QFETCH(QString, json);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(jsonToNumber(parseJson(json.toStdString())), expected);
    }

    // The analytics documents read an oversized count as the largest one.
    void integer_saturatesBeyond64Bits() {
        const Json object = parseJson(std::string("{\"up\":1e300,\"down\":-1e19,\"cut\":7.9}"));
        QCOMPARE(lenient::integer(object, "up"), std::numeric_limits<qint64>::max());
        // -1e19 lies below the smallest qint64, about -9.22e18, so it stops there.
        QCOMPARE(lenient::integer(object, "down"), std::numeric_limits<qint64>::min());
        // The optional form limits the value as well; an empty result is not its answer to an
        // oversized number.
        QCOMPARE(lenient::optionalInteger(object, "up"), std::numeric_limits<qint64>::max());
        // Within range the fraction is cut, as in wholeNumber.
        QCOMPARE(lenient::integer(object, "cut"), 7);
    }

    // Only values that no double holds become texts; keys, texts and numbers
    // that read stay as they came, and a document broken elsewhere stays broken.
    void quoteNonFiniteNumbers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected");
        // Only quotes are added. The spelling, such as "-2E+400", and the blanks and commas around
        // each value stay.
        QTest::newRow("values") << QByteArray("{\"a\": NaN, \"b\": [1, Infinity,-Infinity ,1e999], \"c\": -2E+400}")
                                << QByteArray("{\"a\": \"NaN\", \"b\": [1, \"Infinity\",\"-Infinity\" ,\"1e999\"], "
                                              "\"c\": \"-2E+400\"}");
        // An empty expected value in this table means that the document comes back unchanged.
        QTest::newRow("numbers that read") << QByteArray("[1e308, 1e-999, -0.5e3, 12]") << QByteArray();
        // The escaped quote does not end the text, so the NaN after it is still inside and must be
        // left alone.
        QTest::newRow("inside texts") << QByteArray("{\"NaN\": \"1e999 \\\" NaN\"}") << QByteArray();
        // Quoting a key here would turn a broken document into one that parses.
        QTest::newRow("in place of a key") << QByteArray("{NaN: 1, \"a\": 1, Infinity: 2}") << QByteArray();
        // None of these is a complete number: "1e999x" has a letter after it, "01" a leading zero,
        // and "1.e5" no digit after the point.
        QTest::newRow("not a number") << QByteArray("[Nonsense, 1e999x, 01, 1e, -, 1.e5]") << QByteArray();
        // Out of range is decided from where the first digit stands and the
        // exponent, and from the digits only next to the largest double.
        QTest::newRow("edge of range") << QByteArray("[1.7976931348623157e308, 1.7976931348623159e308, "
                                                     "0.00017976931348623157e312, 179769313486231581e291]")
                                       << QByteArray("[1.7976931348623157e308, \"1.7976931348623159e308\", "
                                                     "0.00017976931348623157e312, \"179769313486231581e291\"]");
        // A one and 309 zeros is 1e309, past the largest double without any exponent.
        const QByteArray longInteger = "1" + QByteArray(309, '0');
        // Length alone does not decide: 309 nines with "e-2" come to about 1e307, which fits, so
        // that number stays bare.
        QTest::newRow("long digits") << QByteArray("[" + longInteger + ", 0." + QByteArray(400, '0') + "1, " +
                                                   QByteArray(309, '9') + "e-2]")
                                     << QByteArray("[\"" + longInteger + "\", 0." + QByteArray(400, '0') + "1, " +
                                                   QByteArray(309, '9') + "e-2]");
        // These exponents do not fit a 64-bit integer, so reading them must not wrap round. A zero
        // stays zero whatever its exponent and is not quoted.
        QTest::newRow("huge exponents") << QByteArray("[1e99999999999999999999, -1E-99999999999999999999, 0e99999]")
                                        << QByteArray("[\"1e99999999999999999999\", -1E-99999999999999999999, "
                                                      "0e99999]");
    }
    void quoteNonFiniteNumbers() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        const QByteArray quoted = tovran::quoteNonFiniteNumbers(json);
        QCOMPARE(quoted, expected.isEmpty() ? json : expected);
        // Changed documents must now parse. Unchanged rows are not checked, since some of them are
        // broken on purpose.
        if (!expected.isEmpty()) QVERIFY(!parseJson(quoted).is_discarded());
    }
};

QTEST_GUILESS_MAIN(TestLenientJsonReader)
#include "tst_lenient_json_reader.moc"
