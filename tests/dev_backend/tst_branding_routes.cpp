/*
 * Talks to a listening backend over HTTP to check who may change the application branding, how
 * names and logos are validated, and that a stored logo can be fetched and removed. Requests are
 * built by request, sent as JSON or as a multipart form, and collected by finish, which turns each
 * answer into a WireReply for the checks. Writing needs an administrator's token, so signIn comes
 * before the writes that must succeed. The last test calls the multipart parser directly, without
 * the network. Every test and data row gets a new backend.
 */
#include "branding_routes.h"
#include "dev_backend.h"
#include "support/logo_fixtures.h"

#include <nlohmann/json.hpp>

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Json = nlohmann::ordered_json;
using tovran::test::encodedImage;
using tovran::test::paddedTo;

namespace {

// One answer as it came over the wire. When the payload isn't JSON, as with a served image, body
// is a discarded value and raw has the bytes.
struct WireReply {
    int status = 0;
    QByteArray contentType;
    QByteArray raw;
    Json body;

    // Gives the first entry of "errors" as "field: message", such as "app_name: The app name field
    // is required.", or an empty string when there is none. ordered_json keeps the order of the
    // reply, so with several errors the first one sent counts.
    QString firstError() const {
        const auto errors = body.find("errors");
        if (errors == body.end() || !errors->is_object() || errors->empty()) return {};
        return QString::fromStdString(errors->begin().key()) + QStringLiteral(": ") +
               QString::fromStdString(errors->begin()->at(0).get<std::string>());
    }
    // The branding is found under data.branding or directly in data, depending on the reply.
    // Values that aren't strings come back as their JSON text: null as "null", true as "true". A
    // missing key makes at() throw.
    QString text(const char *key) const {
        const Json &branding = body.at("data").contains("branding") ? body.at("data").at("branding") : body.at("data");
        const Json &value = branding.at(key);
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    }
};

// One upload part: a text field, or the "logo" file.
struct Part {
    QString name;
    QByteArray value;
    QString fileName;  // set for the file part
};

} // namespace

class TstBrandingRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<devbackend::DevBackend> backend_;
    QNetworkAccessManager network_;

    // Waits up to five seconds in the event loop, reads everything out, and only then schedules
    // the reply for deletion. After a timeout there is no status attribute, so status stays 0 and
    // matches none of the expected codes.
    WireReply finish(QNetworkReply *reply) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished()) finished.wait(5000);
        WireReply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        result.raw = reply->readAll();
        result.body = Json::parse(result.raw.toStdString(), nullptr, false);
        reply->deleteLater();
        return result;
    }

    QNetworkRequest request(const QString &path, const QString &token = {}) {
        QNetworkRequest request(QUrl(backend_->baseUrl() + path));
        request.setRawHeader("Accept", "application/json");
        // An empty token sends no Authorization header at all, which is the signed-out case.
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        return request;
    }

    QString signIn(const char *email, const char *password) {
        QNetworkRequest login = request(QStringLiteral("/api/auth/login"));
        login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const Json body{{"email", email}, {"password", password}, {"device_name", "android-citizen-app"}};
        const WireReply reply = finish(network_.post(login, QByteArray::fromStdString(body.dump())));
        // A reply without data.token makes at() throw here rather than hand on an empty token,
        // which would look like a signed-out request.
        return QString::fromStdString(reply.body.at("data").at("token").get<std::string>());
    }

    WireReply postJson(const QString &token, const Json &body) {
        QNetworkRequest post = request(QStringLiteral("/api/admin/application-branding"), token);
        post.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return finish(network_.post(post, QByteArray::fromStdString(body.dump())));
    }

    WireReply postForm(const QString &token, const QList<Part> &parts) {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const Part &part : parts) {
            QHttpPart http;
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(part.name);
            // A null file name marks a text field; an empty one would still send a file part.
            if (!part.fileName.isNull()) {
                disposition += QStringLiteral("; filename=\"%1\"").arg(part.fileName);
                // Each file goes out with this same neutral type, so the part's header says
                // nothing about the image format.
                http.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
            }
            http.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            http.setBody(part.value);
            form->append(http);
        }
        QNetworkReply *reply = network_.post(request(QStringLiteral("/api/admin/application-branding"), token), form);
        // The form has to live until the upload is done; as a child of the reply it is deleted
        // along with it.
        form->setParent(reply);
        return finish(reply);
    }

    // Puts valid names before the given parts, so an error in the reply comes from those parts.
    // The empty subtitle is read back as null.
    static QList<Part> namesAnd(QList<Part> more) {
        QList<Part> parts{{QStringLiteral("app_name"), "Valmorant Weather Office", {}},
                          {QStringLiteral("short_name"), "VWO", {}},
                          {QStringLiteral("subtitle"), "", {}}};
        parts << more;
        return parts;
    }

private slots:
    // A new backend per row means that branding saved by one row can't reach the next, and that
    // the built-in names are there at first.
    void init() {
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen());
    }

    void publicBranding_isTheBuiltInOneAtFirst() {
        const WireReply reply = finish(network_.get(request(QStringLiteral("/api/public/application-branding"))));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.text("app_name"), QStringLiteral("TOVRAN Weather Station Monitoring System"));
        QCOMPARE(reply.text("short_name"), QStringLiteral("TOVRAN AWS"));
        QCOMPARE(reply.text("has_custom_logo"), QStringLiteral("false"));
        QCOMPARE(reply.text("logo_url"), QStringLiteral("null"));
    }

    void onlyAdministratorsMayWrite() {
        const Json body{{"app_name", "A"}, {"short_name", "B"}};
        QCOMPARE(postJson(QString(), body).status, 401);
        const WireReply staff = postJson(signIn("staff@tovran.demo", "StaffDemo2025"), body);
        QCOMPARE(staff.status, 403);
        QCOMPARE(QString::fromStdString(staff.body.at("message").get<std::string>()),
                 QStringLiteral("This action is unauthorized."));
        QCOMPARE(postJson(signIn("admin@tovran.demo", "AdminDemo2025"), body).status, 200);
    }

    void jsonUpdate_validatesNames_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const auto body = [](Json object) { return QByteArray::fromStdString(object.dump()); };
        QTest::newRow("valid, blank subtitle")
            << body({{"app_name", " Office "}, {"short_name", "AWS"}, {"subtitle", nullptr}}) << 200 << "";
        QTest::newRow("blank full name") << body({{"app_name", "  "}, {"short_name", "AWS"}}) << 422
                                         << "app_name: The app name field is required.";
        QTest::newRow("short name 41") << body({{"app_name", "A"}, {"short_name", std::string(41, 'x')}}) << 422
                                       << "short_name: The short name field must not be greater than 40 characters.";
        QTest::newRow("subtitle 161")
            << body({{"app_name", "A"}, {"short_name", "B"}, {"subtitle", std::string(161, 'x')}}) << 422
            << "subtitle: The subtitle field must not be greater than 160 characters.";
        QTest::newRow("remove flag not boolean") << body({{"app_name", "A"}, {"short_name", "B"}, {"remove_logo", "x"}})
                                                 << 422 << "remove_logo: The remove logo field must be true or false.";
    }
    void jsonUpdate_validatesNames() {
        QFETCH(QByteArray, body);
        const WireReply reply = postJson(signIn("admin@tovran.demo", "AdminDemo2025"), Json::parse(body.toStdString()));
        QTEST(reply.status, "status");
        QTEST(reply.firstError(), "error");
        // Only the first row gets here: " Office " comes back trimmed and the null subtitle stays
        // null.
        if (reply.status == 200) {
            QCOMPARE(reply.text("app_name"), QStringLiteral("Office"));
            QCOMPARE(reply.text("subtitle"), QStringLiteral("null"));
        }
    }

    void logoUpload_isCheckedByContent_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray png = encodedImage("PNG", {64, 64});
        QTest::newRow("png") << png << "";
        QTest::newRow("jpeg") << encodedImage("JPEG", {64, 64}) << "";
        QTest::newRow("webp") << encodedImage("WEBP", {64, 64}) << "";
        // The length is given because the bytes contain a zero, at which the constructor would
        // otherwise stop.
        QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00", 10)
                             << "logo: The logo field must be a file of type: png, jpg, jpeg, webp.";
        // Thirty bytes keep the 8-byte PNG signature but end inside the first chunk, which needs
        // 33, so the error is about the image and not about the file type.
        QTest::newRow("truncated png") << png.left(30) << "logo: The logo field must be an image.";
        // Only the width is out of range here; 40 by 40 is accepted in the removal test.
        QTest::newRow("31 pixels") << encodedImage("PNG", {31, 64}) << "logo: The logo field has invalid image dimensions.";
        QTest::newRow("2049 pixels") << encodedImage("PNG", {2049, 40})
                                     << "logo: The logo field has invalid image dimensions.";
        // 2048 * 1024 = 2097152 bytes, so the limit itself passes and one more byte fails.
        QTest::newRow("exactly 2 MiB") << paddedTo(png, 2097152) << "";
        QTest::newRow("over 2 MiB") << paddedTo(png, 2097153)
                                    << "logo: The logo field must not be greater than 2048 kilobytes.";
        QTest::newRow("empty") << QByteArray() << "logo: The logo failed to upload.";
    }
    void logoUpload_isCheckedByContent() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString token = signIn("admin@tovran.demo", "AdminDemo2025");
        // The name stays mark.png even for JPEG and WebP, so acceptance can't hinge on a matching
        // extension.
        const WireReply reply = postForm(token, namesAnd({{QStringLiteral("logo"), bytes, QStringLiteral("mark.png")}}));
        QCOMPARE(reply.firstError(), error);
        QCOMPARE(reply.status, error.isEmpty() ? 200 : 422);
        if (!error.isEmpty()) return;

        QCOMPARE(reply.text("has_custom_logo"), QStringLiteral("true"));
        QCOMPARE(reply.text("logo_original_name"), QStringLiteral("mark.png"));
        QCOMPARE(reply.text("logo_size_bytes"), QString::number(bytes.size()));
        QCOMPARE(reply.text("subtitle"), QStringLiteral("null"));
        // No token is sent: the logo can be read without signing in. It must come back byte for
        // byte, padding included, under the MIME type that the upload reported.
        const WireReply served = finish(network_.get(QNetworkRequest(QUrl(reply.text("logo_url")))));
        QCOMPARE(served.status, 200);
        QCOMPARE(served.raw, bytes);
        QCOMPARE(served.contentType, reply.text("logo_mime_type").toUtf8());
    }

    void removeLogo_dropsTheStoredFile() {
        const QString token = signIn("admin@tovran.demo", "AdminDemo2025");
        const WireReply uploaded =
            postForm(token, namesAnd({{QStringLiteral("logo"), encodedImage("PNG", {40, 40}), QStringLiteral("a.png")}}));
        const QString url = uploaded.text("logo_url");

        // Asking for removal and a new logo at once is refused; in a form the text "1" counts as
        // true.
        const WireReply both = postForm(token, namesAnd({{QStringLiteral("remove_logo"), "1", {}},
                                                         {QStringLiteral("logo"), encodedImage("PNG", {40, 40}),
                                                          QStringLiteral("b.png")}}));
        QCOMPARE(both.firstError(), QStringLiteral("remove_logo: The remove logo field is prohibited when logo is present."));

        const WireReply removed =
            postJson(token, Json{{"app_name", "A"}, {"short_name", "B"}, {"subtitle", nullptr}, {"remove_logo", true}});
        QCOMPARE(removed.status, 200);
        QCOMPARE(removed.text("has_custom_logo"), QStringLiteral("false"));
        QCOMPARE(finish(network_.get(QNetworkRequest(QUrl(url)))).status, 404);
    }

    void multipartParser_readsFieldsAndFiles() {
        // The file's content holds a line break and "--XY", the start of the delimiter "--XYZ",
        // which must not end the part. The line break before a real delimiter belongs to the
        // delimiter, so "Office" comes out without it.
        const QByteArray body = "--XYZ\r\nContent-Disposition: form-data; name=\"app_name\"\r\n\r\nOffice\r\n"
                                "--XYZ\r\nContent-Disposition: form-data; name=\"logo\"; filename=\"a.png\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n\x01\r\n--XY\x02\r\n--XYZ--\r\n";
        const auto parts = devbackend::parseMultipartForm(body, "XYZ");
        QVERIFY(parts);
        QCOMPARE(parts->size(), 2);
        QCOMPARE(parts->at(0).name, QStringLiteral("app_name"));
        QVERIFY(!parts->at(0).fileName);
        QCOMPARE(parts->at(0).body, QByteArray("Office"));
        QCOMPARE(parts->at(1).name, QStringLiteral("logo"));
        QCOMPARE(parts->at(1).fileName, std::optional<QString>(QStringLiteral("a.png")));
        QCOMPARE(parts->at(1).body, QByteArray("\x01\r\n--XY\x02"));
        // Headers that never end and a missing closing delimiter give no result rather than an
        // empty list.
        QVERIFY(!devbackend::parseMultipartForm("--XYZ\r\nno end", "XYZ"));
    }
};

QTEST_MAIN(TstBrandingRoutes)
#include "tst_branding_routes.moc"
