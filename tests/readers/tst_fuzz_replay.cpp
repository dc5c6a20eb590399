// Every reply that once broke a reader, run again through the reply fuzz
// target's own code: the suite's timeout catches a reader that no longer
// ends, and the sanitizer build a crash or undefined behaviour.
#include "core/network/api_client.h"
#include "features/operations_center/data/operations_center_trend_data_api_service.h"
#include "features/operations_center/widgets/operations_center_trend_chart_model.h"
#include "features/operations_center/widgets/operations_center_trend_tile_rules.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

using namespace tovran;

namespace {
// The project's own found inputs, then those beside the clone when present.
QStringList foundReplies() {
    QStringList paths;
    for (const QString &dir : {QStringLiteral(TOVRAN_SOURCE_DIR "/fuzz/found"),
                               QStringLiteral(TOVRAN_SHARED_FIXTURES_DIR "/fuzz-found")}) {
        for (const QString &name : QDir(dir).entryList({QStringLiteral("api_*.txt")}, QDir::Files))
            paths << dir + QLatin1Char('/') + name;
    }
    return paths;
}

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestFuzzReplay : public QObject {
    Q_OBJECT

private slots:
    void foundReplies_readToTheEnd_data() {
        QTest::addColumn<QString>("path");
        for (const QString &path : foundReplies()) QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }
    void foundReplies_readToTheEnd() {
        QFETCH(QString, path);
        const QByteArray input = contentOf(path);
        QVERIFY(!input.isEmpty());
        QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())),
                 0);
    }

    // Temperatures 1e17 and 1e17 + 16 apart by less than a tick can step read
    // as one value: a few ticks, each with a short label of its own.
    void trendBelowResolution_readsAsOneValue() {
        const QByteArray input = contentOf(QStringLiteral(TOVRAN_SOURCE_DIR "/fuzz/found/api_trend_ticks_below_resolution.txt"));
        const qsizetype newline = input.indexOf('\n');
        const auto trend = OperationsCenterTrendDataApiService::readReply(
            ApiClient::decodeResponse(input.mid(newline + 1), input.left(newline).trimmed()));
        const auto model = OperationsCenterTrendChartModel::build(
            trend.windowStart, trend.windowEnd,
            operationsCenterTrendSeriesFor(OperationsCenterWidgetType::temperature, trend));
        QVERIFY(!model.message());
        QVERIFY(model.valueTicks().size() >= 2 && model.valueTicks().size() <= 5);
        QStringList labels;
        for (const auto &tick : model.valueTicks()) {
            QVERIFY2(tick.label.size() <= 12 && !labels.contains(tick.label), qPrintable(tick.label));
            labels << tick.label;
        }
    }
};

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzz_replay.moc"
