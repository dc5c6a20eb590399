/*
 * Pins down how a reply body becomes JSON under a cap on list length, and how that work runs on
 * another thread. The decode tests are table-driven: each row sends a body through
 * ApiClient::decodeReply and compares the result, or the failure, with what the row expects. The
 * last test goes through readReplyOnWorker, which decodes the body, hands the JSON to a reader and
 * gives back a task; its outcome is looked at once runTask has brought that task to its end.
 */
#include "core/network/api_exception.h"
#include "core/network/reply_on_worker.h"
#include "support/test_helpers.h"

#include <QTest>
#include <QThread>

#include <stdexcept>

using namespace tovran;
using tovran::test::runTask;

namespace {
const QByteArray kJson = "application/json";
}

class TstReplyOnWorker : public QObject {
    Q_OBJECT

private slots:
    // Lists keep their first elements, at every depth; what they hold past
    // the limit is dropped whole, and everything else reads as usual.
    void decode_keepsTheFirstElementsOfEveryList_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("short list untouched") << QByteArray("{\"data\":[1,2]}") << 2 << QByteArray("{\"data\":[1,2]}");
        QTest::newRow("long list cut") << QByteArray("{\"data\":[1,2,3,4]}") << 2 << QByteArray("{\"data\":[1,2]}");
        // With a limit of 2, "a" loses [5,[6]] and 7, the "x" inside its first element is cut from
        // three to two, and "b" after the list must still be read.
        QTest::newRow("dropped objects and lists inside")
            << QByteArray("{\"a\":[{\"x\":[1,2,3]},{\"y\":{\"z\":[4]}},[5,[6]],7],\"b\":true}") << 2
            << QByteArray("{\"a\":[{\"x\":[1,2]},{\"y\":{\"z\":[4]}}],\"b\":true}");
        QTest::newRow("members after a cut list")
            << QByteArray("{\"a\":[[1,2,3],[4],[5]],\"b\":{\"c\":[6,7,8]},\"d\":null}") << 2
            << QByteArray("{\"a\":[[1,2],[4]],\"b\":{\"c\":[6,7]},\"d\":null}");
        // 12 and 12.0 stay apart, and a repeated key keeps its first place with the last value.
        QTest::newRow("numbers and repeated keys") << QByteArray("{\"n\":12,\"r\":12.0,\"n\":3,\"u\":18446744073709551615}")
                                                   << 5 << QByteArray("{\"n\":3,\"r\":12.0,\"u\":18446744073709551615}");
        // A limit of 0 empties the outer list of "b" as well, so [[]] becomes [].
        QTest::newRow("empty lists") << QByteArray("{\"a\":[],\"b\":[[]]}") << 0 << QByteArray("{\"a\":[],\"b\":[]}");
    }
    void decode_keepsTheFirstElementsOfEveryList() {
        QFETCH(QByteArray, body);
        QFETCH(int, keep);
        QFETCH(QByteArray, expected);
        const Json decoded = ApiClient::decodeReply(body, kJson, std::size_t(keep));
        // Comparing the dumped text tells 12 from 12.0 and checks the order of members too.
        QCOMPARE(QByteArray::fromStdString(decoded.dump()), expected);
        QVERIFY(decoded == ApiClient::decodeReply(expected, kJson));
    }

    // A broken reply fails as it always did, also where the broken part lies
    // in what would have been dropped.
    void decode_malformedAfterTheLimit_stillFails_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("unclosed") << QByteArray("{\"data\":[1,2,3,{\"a\":");
        QTest::newRow("bad token in a dropped element") << QByteArray("{\"data\":[1,2,{\"a\":nul}]}");
        QTest::newRow("trailing text") << QByteArray("{\"data\":[1,2,3]} x");
        // The brackets balance and no list here has more than one element, so depth alone makes
        // this row fail.
        QTest::newRow("too deep") << QByteArray(300, '[') + QByteArray(300, ']');
    }
    void decode_malformedAfterTheLimit_stillFails() {
        QFETCH(QByteArray, body);
        try {
            ApiClient::decodeReply(body, kJson, 2);
            QFAIL("A malformed reply was read.");
        } catch (const ApiException &error) {
            QCOMPARE(error.message(), ApiClient::invalidResponseSentence);
        }
    }

    void readOnWorker_readsOffThisThread_andCarriesFailuresBack() {
        QThread *readOn = nullptr;
        // The reader sets readOn from the worker through a reference, so the variable must outlive
        // the task and is looked at only after runTask returns.
        auto reading = readReplyOnWorker(ApiReplyBody{"{\"data\":[1,2,3]}", kJson}, [&readOn](const Json &reply) {
            readOn = QThread::currentThread();
            return reply["data"].size();
        }, 2);
        QCOMPARE(runTask(std::move(reading)), std::size_t(2));
        QVERIFY(readOn && readOn != QThread::currentThread());

        // The return type is spelled out because a lambda that only throws would be deduced as
        // void.
        auto failing = readReplyOnWorker(ApiReplyBody{"{}", kJson}, [](const Json &) -> int {
            throw ApiException(QStringLiteral("The list response has an invalid format."));
        });
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(std::move(failing)));
        // This reader would succeed with 1, so the exception has to come from decoding the body.
        auto undecodable = readReplyOnWorker(ApiReplyBody{"<html>", "text/html"}, [](const Json &) { return 1; });
        QVERIFY_THROWS_EXCEPTION(ApiException, runTask(std::move(undecodable)));
    }
};

QTEST_GUILESS_MAIN(TstReplyOnWorker)
#include "tst_reply_on_worker.moc"
