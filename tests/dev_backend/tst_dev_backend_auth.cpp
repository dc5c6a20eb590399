/*
 * Runs a dev backend and checks its sign-in, account and barangay endpoints over real HTTP. A new
 * backend and network manager are built before a test function or data row runs and dropped after
 * it, so a changed password or an ended session does not leak into the next one. Requests go
 * through one blocking helper that returns the status and the parsed body; the sign-in and token
 * probes build on it. Protected calls need a token from an earlier sign-in. Some tests also reach
 * into the backend's state directly, to count accounts or to set its clock.
 */
#include "backend_state.h"
#include "dev_backend.h"

#include <nlohmann/json.hpp>

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

// One HTTP answer. The status stays 0 when no HTTP status line arrived, so a timeout shows up as a
// failed status comparison.
struct WireReply {
    int status = 0;
    Json body;

    // Returns the first key of the errors object in the order the server wrote it, which works
    // because Json is the ordered variant; the default one would sort the keys. With errors for
    // current_password and then password, the result is current_password. A body that is not an
    // object, or has no errors, gives an empty string.
    QString firstErrorField() const {
        const auto errors = body.find("errors");
        return errors != body.end() && errors->is_object() && !errors->empty()
                   ? QString::fromStdString(errors->begin().key())
                   : QString();
    }
};

Json credentials(const char *email, const char *password) {
    return Json{{"email", email}, {"password", password}, {"device_name", "android-citizen-app"}};
}

// Strings as their text, anything else as its JSON text, so comparisons print readably.
QString str(const Json &value) {
    // Asking a non-string for std::string would throw, hence the check. JSON null becomes the text
    // null and true becomes true. Objects are dumped with their keys in order, so comparing two of
    // them also compares key order.
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// The confirmation copies the password, so a test that wants a mismatch must overwrite that key
// afterwards. The defaults form a request the backend accepts, which lets a rejection row spoil a
// single value.
Json registration(const char *email, qint64 barangayId = 3, const char *password = "NewCitizen1") {
    return Json{{"name", "Maria Clara Reyes"},     {"email", email},
                {"contact_number", "09171234567"}, {"barangay_id", barangayId},
                {"password", password},            {"password_confirmation", password},
                {"device_name", "android-citizen-app"}};
}

} // namespace

// Qt Test calls the private slots itself. A slot ending in _data fills the table for the slot of
// the same name without the suffix, which then runs once per row.
class TstDevBackendAuth : public QObject {
    Q_OBJECT

    std::unique_ptr<devbackend::DevBackend> backend_;
    // Declared after the backend so that it is also destroyed before it when the object goes away,
    // the same order cleanup() uses.
    std::unique_ptr<QNetworkAccessManager> network_;

    // Sends one request and waits for the answer. A given body wins over rawBody; rawBody exists
    // for payloads passed as bytes, including text that is not JSON and could not be held in a
    // Json value.
    WireReply send(const QByteArray &method, const QString &path, const std::optional<Json> &body = std::nullopt,
                   const QString &token = {}, const QByteArray &rawBody = {}) {
        QNetworkRequest request(QUrl(backend_->baseUrl() + QStringLiteral("/api") + path));
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Content-Type", "application/json");
        // An empty token leaves the header out altogether, which is how the tests make an
        // anonymous request.
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : rawBody;
        QNetworkReply *reply = network_->sendCustomRequest(request, method, payload);
        // The request is asynchronous, so a local loop runs until the reply finishes or five
        // seconds pass. Without the timer a server that never answers would hang the test run. The
        // timer is bound to the loop, so it cannot fire into it after this function has returned.
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        WireReply result;
        // After a timeout the attribute is an invalid variant and toInt() yields 0.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray text = reply->readAll();
        // With exceptions switched off, malformed text gives a discarded value instead of
        // throwing. An empty answer becomes an empty object, so key lookups still work on it.
        result.body = text.isEmpty() ? Json::object() : Json::parse(text.toStdString(), nullptr, false);
        reply->deleteLater();
        return result;
    }

    // Returns an empty string for a status other than 200, so callers test isEmpty() both to
    // require a sign-in and to require its refusal.
    QString signIn(const char *email, const char *password) {
        auto reply = send("POST", QStringLiteral("/auth/login"), credentials(email, password));
        if (reply.status != 200) return {};
        // A 200 answer without a token string makes get() throw, which fails the test rather than
        // passing for a refusal.
        return QString::fromStdString(reply.body["data"]["token"].get<std::string>());
    }

    // Probes whether a token is still accepted: the tests expect 200 for a live one and 401
    // otherwise.
    int meStatus(const QString &token) { return send("GET", QStringLiteral("/auth/me"), std::nullopt, token).status; }

private slots:
    // The backend must be listening before the first send(), which builds its address from
    // baseUrl(). If listening fails, QVERIFY leaves init() and Qt Test does not run the test
    // function.
    void init() {
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen());
        network_ = std::make_unique<QNetworkAccessManager>();
    }

    // Runs after a failed test too. The client goes first, so its connections are closed while the
    // server still exists.
    void cleanup() {
        network_.reset();
        backend_.reset();
    }

    // Bodies are stored as bytes rather than Json so that the malformed row fits the same column.
    // An empty errorField means that no field error is expected.
    void login_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorField");
        const auto row = [](const char *name, const Json &body, int status, const char *field) {
            QTest::newRow(name) << QByteArray::fromStdString(body.dump()) << status << QString::fromLatin1(field);
        };
        row("demo admin", credentials("admin@tovran.demo", "AdminDemo2025"), 200, "");
        // The address is trimmed and compared without regard to case. The password is not: the row
        // with a trailing blank below must fail.
        row("e-mail in other case with blanks", credentials("  Citizen@TOVRAN.demo ", "CitizenDemo2025"), 200, "");
        row("wrong password", credentials("admin@tovran.demo", "AdminDemo2024"), 422, "email");
        row("password with a trailing blank", credentials("admin@tovran.demo", "AdminDemo2025 "), 422, "email");
        // Same status and field as a wrong password, so those two do not reveal whether an address
        // has an account.
        row("unknown e-mail", credentials("nobody@tovran.demo", "AdminDemo2025"), 422, "email");
        row("inactive account", credentials("inactive@tovran.demo", "InactiveDemo2025"), 403, "");
        // With every field absent, email has to be the first error listed; the next row supplies
        // it and expects password instead.
        row("nothing given", Json::object(), 422, "email");
        row("password missing", Json{{"email", "admin@tovran.demo"}, {"device_name", "x"}}, 422, "password");
        // Added without the row helper, which accepts only Json values. Unreadable JSON is a 400
        // without field errors, as opposed to the 422 for readable but unacceptable input.
        QTest::newRow("body not JSON") << QByteArray("{email:") << 400 << QString();
    }

    void login() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, errorField);
        auto reply = send("POST", QStringLiteral("/auth/login"), std::nullopt, {}, body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.firstErrorField(), errorField);
        if (status == 200) {
            QVERIFY(!reply.body["data"]["token"].get<std::string>().empty());
            QVERIFY(reply.body["data"]["user"].is_object());
        } else {
            QVERIFY(!reply.body["message"].get<std::string>().empty());
            // Uses contains() because operator[] on a non-const Json would insert the missing key.
            QVERIFY(!reply.body.contains("data"));
        }
    }

    // An empty barangay stands for an account without one, for which the answer must hold JSON
    // null.
    void userRecord_data() {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("roleLabel");
        QTest::addColumn<QString>("barangay");
        QTest::addColumn<bool>("managesUsers");
        const auto row = [](const char *name, const char *email, const char *password, const char *role,
                            const char *label, const char *barangay, bool managesUsers) {
            QTest::newRow(name) << QByteArray(email) << QByteArray(password) << QString::fromUtf8(role)
                                << QString::fromUtf8(label) << QString::fromUtf8(barangay) << managesUsers;
        };
        row("admin", "admin@tovran.demo", "AdminDemo2025", "tovran_admin", "TOVRAN Administrator", "", true);
        row("staff", "staff@tovran.demo", "StaffDemo2025", "tovran_staff", "TOVRAN Staff", "", false);
        row("bdrrm", "bdrrm@tovran.demo", "BdrrmDemo2025", "bdrrm", "BDRRM User", "Santa Cruz", false);
        row("citizen", "citizen@tovran.demo", "CitizenDemo2025", "citizen", "Citizen", "San Isidro", false);
    }

    void userRecord() {
        QFETCH(QByteArray, email);
        QFETCH(QByteArray, password);
        QFETCH(QString, role);
        QFETCH(QString, roleLabel);
        QFETCH(QString, barangay);
        QFETCH(bool, managesUsers);
        const QString token = signIn(email.constData(), password.constData());
        QVERIFY(!token.isEmpty());
        auto me = send("GET", QStringLiteral("/auth/me"), std::nullopt, token);
        QCOMPARE(me.status, 200);
        const Json &user = me.body["data"]["user"];
        QStringList keys;
        for (const auto &[key, value] : user.items()) keys << QString::fromStdString(key);
        // Checks the key order as well as the names. It has to come before the reads below:
        // operator[] on a const Json requires the key to exist, and QCOMPARE leaves the function
        // on a mismatch.
        QCOMPARE(keys, QStringList({"id", "name", "email", "contact_number", "role", "role_label", "permissions",
                                    "is_active", "profile_icon", "notification_preferences", "barangay"}));
        QCOMPARE(QString::fromStdString(user["email"].get<std::string>()), QString::fromLatin1(email));
        QCOMPARE(QString::fromStdString(user["role"].get<std::string>()), role);
        QCOMPARE(QString::fromStdString(user["role_label"].get<std::string>()), roleLabel);
        QCOMPARE(str(user["is_active"]), QStringLiteral("true"));
        QCOMPARE(user["notification_preferences"].size(), 5u);
        bool hasUsersManage = false;
        // Accumulates over the whole list, so an empty permission list leaves the flag false.
        for (const auto &permission : user["permissions"]) hasUsersManage |= permission == "users:manage";
        QCOMPARE(hasUsersManage, managesUsers);
        if (barangay.isEmpty()) {
            QVERIFY(user["barangay"].is_null());
        } else {
            QCOMPARE(QString::fromStdString(user["barangay"]["name"].get<std::string>()), barangay);
            QVERIFY(user["barangay"]["id"].get<qint64>() > 0);
            QVERIFY(user["barangay"]["code"].get<std::string>().starts_with("VLM-"));
        }
    }

    // Covers a request without the header and one with a token that was never issued. Logging out
    // needs a valid token as well.
    void me_refusesMissingOrUnknownToken() {
        QCOMPARE(meStatus({}), 401);
        QCOMPARE(meStatus(QStringLiteral("1|not-a-token")), 401);
        auto reply = send("POST", QStringLiteral("/auth/logout"), Json::object());
        QCOMPARE(reply.status, 401);
        QCOMPARE(str(reply.body["message"]), QStringLiteral("Unauthenticated."));
    }

    // Each row breaks one rule while the rest of the input stays valid. The too-short password,
    // for example, has nine characters with upper case, lower case and a digit, so only its length
    // can cause the refusal.
    void changePassword_rejects_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("errorField");
        const auto row = [](const char *name, const char *current, const char *password, const char *confirmation,
                            const char *field) {
            QTest::newRow(name) << QString::fromUtf8(current) << QString::fromUtf8(password)
                                << QString::fromUtf8(confirmation) << QString::fromUtf8(field);
        };
        row("wrong current", "StaffDemo2024", "BrandNew2026x", "BrandNew2026x", "current_password");
        row("current missing", "", "BrandNew2026x", "BrandNew2026x", "current_password");
        row("too short", "StaffDemo2025", "Short1abc", "Short1abc", "password");
        row("no upper case", "StaffDemo2025", "brandnew2026x", "brandnew2026x", "password");
        row("no digit", "StaffDemo2025", "BrandNewPassword", "BrandNewPassword", "password");
        row("confirmation differs in case", "StaffDemo2025", "BrandNew2026x", "brandNew2026x", "password");
    }

    void changePassword_rejects() {
        QFETCH(QString, current);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, errorField);
        const QString token = signIn("staff@tovran.demo", "StaffDemo2025");
        auto reply = send("PUT", QStringLiteral("/auth/password"),
                                Json{{"current_password", current.toStdString()},
                                     {"password", password.toStdString()},
                                     {"password_confirmation", confirmation.toStdString()}},
                                token);
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.firstErrorField(), errorField);
        // A refused change must leave the stored password alone, so the old one still signs in.
        QVERIFY(!signIn("staff@tovran.demo", "StaffDemo2025").isEmpty());
    }

    void changePassword_newPasswordWorksAtNextSignIn() {
        const QString token = signIn("staff@tovran.demo", "StaffDemo2025");
        auto reply = send("PUT", QStringLiteral("/auth/password"),
                                Json{{"current_password", "StaffDemo2025"},
                                     {"password", "BrandNew2026x"},
                                     {"password_confirmation", "BrandNew2026x"}},
                                token);
        QCOMPARE(reply.status, 200);
        QVERIFY(signIn("staff@tovran.demo", "StaffDemo2025").isEmpty());
        QVERIFY(!signIn("staff@tovran.demo", "BrandNew2026x").isEmpty());
        // Changing the password does not end the session that asked for it.
        QCOMPARE(meStatus(token), 200);
    }

    void logout_invalidatesOnlyThatToken() {
        const QString first = signIn("citizen@tovran.demo", "CitizenDemo2025");
        const QString second = signIn("citizen@tovran.demo", "CitizenDemo2025");
        // Two sign-ins to one account must give distinct tokens; otherwise ending the first
        // session would end the second too.
        QVERIFY(first != second);
        QCOMPARE(send("POST", QStringLiteral("/auth/logout"), Json::object(), first).status, 200);
        QCOMPARE(meStatus(first), 401);
        QCOMPARE(meStatus(second), 200);
        // The ended token no longer authenticates, so repeating the logout is refused instead of
        // succeeding again.
        QCOMPARE(send("POST", QStringLiteral("/auth/logout"), Json::object(), first).status, 401);
    }

    void logoutAll_invalidatesEveryTokenOfThatUserOnly() {
        const QString first = signIn("citizen@tovran.demo", "CitizenDemo2025");
        const QString second = signIn("citizen@tovran.demo", "CitizenDemo2025");
        // A session of a different account, needed to show that logging out everywhere stops at
        // the account that asked.
        const QString other = signIn("admin@tovran.demo", "AdminDemo2025");
        QCOMPARE(send("POST", QStringLiteral("/auth/logout-all"), Json::object(), first).status, 200);
        QCOMPARE(meStatus(first), 401);
        QCOMPARE(meStatus(second), 401);
        QCOMPARE(meStatus(other), 200);
        QVERIFY(!signIn("citizen@tovran.demo", "CitizenDemo2025").isEmpty());
    }

    void registerCitizen_signsInTheNewCitizen() {
        auto reply = send("POST", QStringLiteral("/auth/register/citizen"), registration("maria@example.ph"));
        QCOMPARE(reply.status, 201);
        const Json &user = reply.body["data"]["user"];
        QCOMPARE(str(user["role"]), QStringLiteral("citizen"));
        QCOMPARE(str(user["email"]), QStringLiteral("maria@example.ph"));
        // Compared as JSON text, so id, code and name must also arrive in this order.
        QCOMPARE(str(user["barangay"]), str(Json({{"id", 3}, {"code", "VLM-003"}, {"name", "San Isidro"}})));
        const QString token = QString::fromStdString(reply.body["data"]["token"].get<std::string>());
        QCOMPARE(meStatus(token), 200);
        // The token above came with the registration; a separate sign-in shows that the password
        // was stored too.
        QVERIFY(!signIn("maria@example.ph", "NewCitizen1").isEmpty());
    }

    void registerCitizen_rejects_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorField");
        const auto row = [](const char *name, const Json &body, const char *field) {
            QTest::newRow(name) << QByteArray::fromStdString(body.dump()) << QString::fromLatin1(field);
        };
        row("e-mail taken, other case", registration("CITIZEN@tovran.demo"), "email");
        row("unknown barangay", registration("new@example.ph", 9999), "barangay_id");
        row("weak password", registration("new@example.ph", 3, "alllowercase1"), "password");
        Json unconfirmed = registration("new@example.ph");
        // Replaces the copy made by registration(). The error is expected under password, not
        // under password_confirmation.
        unconfirmed["password_confirmation"] = "Different1";
        row("confirmation differs", unconfirmed, "password");
        Json nameless = registration("new@example.ph");
        // Blanks alone count as no name.
        nameless["name"] = "   ";
        row("blank name", nameless, "name");
        Json longContact = registration("new@example.ph");
        // Builds 31 nines, which is refused, while the 11 digits of the default number pass.
        longContact["contact_number"] = std::string(31, '9');
        row("contact number too long", longContact, "contact_number");
    }

    void registerCitizen_rejects() {
        QFETCH(QByteArray, body);
        QFETCH(QString, errorField);
        auto reply = send("POST", QStringLiteral("/auth/register/citizen"), std::nullopt, {}, body);
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.firstErrorField(), errorField);
        QVERIFY(reply.body["errors"][errorField.toStdString()][0].is_string());
        // Six is the number of accounts a new backend starts with, so a refused registration must
        // not have added one. Changing the starting accounts means changing this number.
        QCOMPARE(backend_->state().accounts.size(), size_t(6));
    }

    // The steps build on each other: a taken address with the right password, a free address with
    // the wrong password, then both right. Each refusal therefore has a single cause.
    void updateProfile_checksPasswordAndUniqueEmail() {
        const QString token = signIn("bdrrm@tovran.demo", "BdrrmDemo2025");
        auto profile = [&](const char *email, const char *password) {
            return send("PUT", QStringLiteral("/auth/profile"),
                        Json{{"name", " Lorna V. Villareal "}, {"email", email}, {"contact_number", nullptr},
                             {"current_password", password}},
                        token);
        };
        auto reply = profile("staff@tovran.demo", "BdrrmDemo2025");
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.firstErrorField(), QStringLiteral("email"));
        reply = profile("lorna@tovran.demo", "wrong");
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.firstErrorField(), QStringLiteral("current_password"));

        reply = profile("lorna@tovran.demo", "BdrrmDemo2025");
        QCOMPARE(reply.status, 200);
        // Refers into reply.body, so reply must not be assigned again while this is in use.
        const Json &user = reply.body["data"]["user"];
        QCOMPARE(str(user["name"]), QStringLiteral("Lorna V. Villareal"));
        QVERIFY(user["contact_number"].is_null());
        // The barangay was not part of the request and must survive the update.
        QCOMPARE(str(user["barangay"]["name"]), QStringLiteral("Santa Cruz"));
        // The new address replaces the old one for signing in; the password stays the same.
        QVERIFY(!signIn("lorna@tovran.demo", "BdrrmDemo2025").isEmpty());
        QVERIFY(signIn("bdrrm@tovran.demo", "BdrrmDemo2025").isEmpty());
        // Keeping one's own address is no conflict.
        QCOMPARE(profile("lorna@tovran.demo", "BdrrmDemo2025").status, 200);
    }

    void updateSettings_mergesGivenValuesOnly() {
        const QString token = signIn("citizen@tovran.demo", "CitizenDemo2025");
        auto reply = send("PUT", QStringLiteral("/auth/settings"),
                          Json{{"profile_icon", "storm"},
                               {"notification_preferences", {{"push_alerts", false}, {"unknown_switch", true}}}},
                          token);
        QCOMPARE(reply.status, 200);
        QCOMPARE(str(reply.body["data"]["user"]["profile_icon"]), QStringLiteral("storm"));
        // Only push_alerts comes from the request. The other four switches keep their earlier
        // values, and the unknown one is dropped rather than stored. The text comparison also
        // fixes the order of the switches.
        QCOMPARE(str(reply.body["data"]["user"]["notification_preferences"]),
                 str(Json{{"push_alerts", false},
                       {"email_alerts", true},
                       {"severe_weather_only", false},
                       {"station_offline_alerts", true},
                       {"sound_enabled", true}}));

        // Both values are invalid: the icon name is case-sensitive, and a switch takes a boolean,
        // not a string. Both errors must be reported together, the nested one under a single
        // dotted key.
        reply = send("PUT", QStringLiteral("/auth/settings"),
                     Json{{"profile_icon", "Storm"}, {"notification_preferences", {{"sound_enabled", "yes"}}}}, token);
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.firstErrorField(), QStringLiteral("profile_icon"));
        QVERIFY(reply.body["errors"].contains("notification_preferences.sound_enabled"));
        auto me = send("GET", QStringLiteral("/auth/me"), std::nullopt, token);
        // The icon accepted by the first request is still stored after the refused one.
        QCOMPARE(str(me.body["data"]["user"]["profile_icon"]), QStringLiteral("storm"));
    }

    void publicBarangays_listedWithoutTokenAndMatchTheBoundaryFile() {
        auto reply = send("GET", QStringLiteral("/public/barangays"));
        QCOMPARE(reply.status, 200);
        const Json &list = reply.body["data"];
        QCOMPARE(list.size(), 30u);
        QSet<QString> names;
        QString previous;
        for (const auto &item : list) {
            QVERIFY(item["id"].get<qint64>() > 0);
            const QString code = QString::fromStdString(item["code"].get<std::string>());
            QVERIFY2(code.contains(QRegularExpression("^VLM-\\d{3}$")), qPrintable(code));
            const QString name = QString::fromStdString(item["name"].get<std::string>());
            // Strictly less, so the list must be sorted without regard to case and hold no name
            // twice. The first pass compares against an empty string, which sorts before a name.
            QVERIFY(previous.compare(name, Qt::CaseInsensitive) < 0);
            previous = name;
            names.insert(name);
        }
        // Shows that a non-ASCII letter survives the trip through JSON as UTF-8.
        QVERIFY(names.contains(QStringLiteral("Santo Niño")));

        // The maps match boundary names against these, so both must name the same barangays.
        QFile file(QStringLiteral(TOVRAN_SOURCE_DIR "/assets/geojson/valmorant_city_barangays.geojson"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json geojson = Json::parse(file.readAll().toStdString());
        QSet<QString> boundaryNames;
        int multiPolygons = 0, holes = 0;
        for (const auto &feature : geojson["features"]) {
            const auto &properties = feature["properties"];
            QCOMPARE(str(properties["name"]), str(properties["barangay"]));
            boundaryNames.insert(QString::fromStdString(properties["name"].get<std::string>()));
            const auto &geometry = feature["geometry"];
            multiPolygons += geometry["type"] == "MultiPolygon";
            // In GeoJSON the first ring of a polygon is its outline and further rings are holes.
            // The comparison adds 0 or 1, so this counts polygons with holes, not the holes
            // themselves; those inside a MultiPolygon are not counted.
            holes += geometry["type"] == "Polygon" && geometry["coordinates"].size() > 1;
        }
        // Sets are compared, so a name used by several features counts once.
        QCOMPARE(boundaryNames, names);
        QVERIFY(multiPolygons >= 2);
        QVERIFY(holes >= 1);
    }

    // A sign-in is recorded and shows in the administration's user record.
    void login_recordsLastLogin() {
        const QDateTime moment(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        // The clock is set before the first sign-in so that the recorded time can be compared
        // exactly.
        backend_->state().setNow(moment);
        const auto lastLoginOf = [this](const QString &token, const char *email) {
            const auto reply = send("GET", QStringLiteral("/admin/users?search=") + QString::fromLatin1(email),
                                    std::nullopt, token);
            // A search may return more than one user, so the exact address is picked out here. The
            // text missing means the user was not listed, while null means listed but without a
            // recorded sign-in.
            for (const auto &user : reply.body["data"]) {
                if (user["email"] == email) return str(user["last_login_at"]);
            }
            return QStringLiteral("missing");
        };
        const QString admin = signIn("admin@tovran.demo", "AdminDemo2025");
        QVERIFY(!admin.isEmpty());
        QCOMPARE(lastLoginOf(admin, "citizen@tovran.demo"), QStringLiteral("null"));
        QVERIFY(!signIn("citizen@tovran.demo", "CitizenDemo2025").isEmpty());
        QCOMPARE(lastLoginOf(admin, "citizen@tovran.demo"), QStringLiteral("2026-03-04T05:06:07.000000Z"));
        // A refused attempt records nothing.
        backend_->state().setNow(moment.addDays(1));
        // The clock is now a day later, so a wrongly recorded attempt would show 5 March instead
        // of 4 March. At an unchanged time the two would look the same.
        QVERIFY(signIn("citizen@tovran.demo", "wrong").isEmpty());
        QCOMPARE(lastLoginOf(admin, "citizen@tovran.demo"), QStringLiteral("2026-03-04T05:06:07.000000Z"));
    }
};

// Creates a QCoreApplication, which the event loops and network classes need, without requiring a
// display. The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstDevBackendAuth)
#include "tst_dev_backend_auth.moc"
