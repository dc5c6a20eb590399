// How long the UI thread is held, and how much memory the process takes at
// its peak, while a large report export is downloaded, read and saved: a
// server on a thread of its own answers the export with an artifact of the
// given size in base64, and the Reports controller saves it into a fresh
// Downloads folder while a timer on the UI thread records the longest block.
// "--document" reads the reply as a whole document and decodes the artifact
// on the UI thread, as the client once did, for comparison.
// The peak is the process's high-water mark above what it held just before
// the download (the server's copy of the reply included in both).
// Usage: report_export_bench [--megabytes N] [--document]
#include "core/platform/freed_memory.h"
#include "core/config/api_config.h"
#include "core/config/app_config.h"
#include "core/network/reply_on_worker.h"
#include "core/platform/encrypted_file_store.h"
#include "features/reports/controllers/reports_controller.h"

#include "ui_block_probe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <QCoroTask>

#include <cstdio>
#include <memory>

using namespace tovran;

namespace {

// Kilobytes of one line of /proc/self/status ("VmHWM", "VmRSS").
qint64 statusKb(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Answers every request with one reply, written a megabyte at a time so that
// the server holds no second copy of it.
class ReplyServer : public QTcpServer {
public:
    explicit ReplyServer(QByteArray reply) : reply_(std::move(reply)) {}

protected:
    void incomingConnection(qintptr handle) override {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        auto sent = std::make_shared<qsizetype>(-1);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, sent] {
            if (*sent >= 0 || !socket->readAll().contains("\r\n\r\n")) return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(reply_.size()) + "\r\n\r\n");
            *sent = 0;
            writeMore(socket, sent);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, sent] { writeMore(socket, sent); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void writeMore(QTcpSocket *socket, const std::shared_ptr<qsizetype> &sent) {
        if (*sent < 0 || socket->bytesToWrite() > 0) return;
        if (*sent >= reply_.size()) {
            socket->disconnectFromHost();
            return;
        }
        const qsizetype piece = qMin<qsizetype>(1 << 20, reply_.size() - *sent);
        socket->write(reply_.constData() + *sent, piece);
        *sent += piece;
    }
    QByteArray reply_;
};

QCoro::Task<bool> exportAsTheControllerDoes(ReportsController *controller) {
    GeneratedReportModel report;
    report.id = 7;
    report.reportNumber = QStringLiteral("RPT-BENCH");
    auto task = controller->exportReport(report);
    const auto path = co_await std::move(task);
    co_return path.has_value();
}

// The earlier way: the whole document on a worker, the artifact decoded here.
QCoro::Task<bool> exportAsADocument() {
    ApiClient client;
    client.setMaxReplyBytes(96LL << 20);
    auto request = client.getBody(ApiConfig::apiUri(QStringLiteral("/admin/reports/7/export-data")));
    ApiReplyBody body = co_await std::move(request);
    auto reading = readReplyOnWorker(std::move(body), [](const Json &reply) {
        return ReportExportModel::fromJson(reply.value("data", Json::object()));
    });
    const ReportExportModel model = co_await std::move(reading);
    const QByteArray bytes = model.bytes();
    co_return !bytes.isEmpty();
}

} // namespace

int main(int argc, char *argv[]) {
    tovran::returnLargeBlocksOnFree();
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--megabytes"));
    const qint64 megabytes = at >= 0 ? args.value(at + 1).toLongLong() : 34;
    const bool document = args.contains(QStringLiteral("--document"));

    QTemporaryDir home;
    QDir(home.path()).mkdir(QStringLiteral("Downloads"));
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("USERPROFILE");
    auto store = std::make_shared<EncryptedFileStore>(home.path());
    SecureStore::setShared(store);
    QCoro::waitFor(store->write(QStringLiteral("tovran_auth_token"), QStringLiteral("bench")));

    QByteArray artifact(qsizetype(megabytes << 20), Qt::Uninitialized);
    for (qsizetype i = 0; i < artifact.size(); ++i) artifact[i] = char((i * 2654435761u) >> 13);
    QByteArray reply = "{\"data\":{\"filename\":\"bench-export.xlsx\",\"mime_type\":\"application/octet-stream\","
                       "\"content_encoding\":\"base64\",\"content_base64\":\"" +
                       artifact.toBase64() + "\",\"size_bytes\":" + QByteArray::number(artifact.size()) + "}}";
    artifact = QByteArray();

    QThread serving;
    serving.start();
    auto *server = new ReplyServer(std::move(reply));
    server->moveToThread(&serving);
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server, [server, &port] { server->listen(QHostAddress::LocalHost); port = server->serverPort(); },
        Qt::BlockingQueuedConnection);
    AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:%1").arg(port));

    auto controller = std::make_unique<ReportsController>();
    bench_probe::BlockProbe probe(1, 50);
    const qint64 before = statusKb("VmRSS:");
    // Lets the high-water mark start again from what the process holds now.
    if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly)) clear.write("5");
    probe.start();
    auto task = document ? exportAsADocument() : exportAsTheControllerDoes(controller.get());
    const bool saved = QCoro::waitFor(std::move(task));
    probe.stop();
    const qint64 peak = statusKb("VmHWM:");

    std::printf("%s, %lld MB artifact: %s; longest UI block %.1f ms (wall %.1f ms), %d over 50 ms; "
                "peak %.1f MB above the %.1f MB held before (%.2fx the artifact)\n",
                document ? "document read, decoded on the UI thread" : "ReportsController::exportReport",
                megabytes, saved ? "saved" : "FAILED", probe.longestCpu(), probe.longestWall(), probe.overLimit(),
                double(peak - before) / 1024, double(before) / 1024, double(peak - before) / 1024 / double(megabytes));
    controller.reset();
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serving.quit();
    serving.wait();
    return saved ? 0 : 1;
}
