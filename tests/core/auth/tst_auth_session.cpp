/*
 * Checks how AuthSession turns loosely typed JSON into a strict record and writes it back for
 * storage. Most tests feed a small user object through sessionFrom() and compare the getters; data
 * rows splice one raw JSON value into that object, so a row can hold any JSON type. Replies from
 * the server go through fromAuthResponse(), which throws on a bad envelope, while bad fields
 * inside the user object fall back to defaults. No server or store is involved.
 */
#include "core/auth/auth_session.h"

#include <QtTest>

using namespace tovran;

namespace {

Json parsed(const char *text) { return Json::parse(text); }

// The token is always "t", as these tests look only at the user fields.
AuthSession sessionFrom(const char *user) { return AuthSession::fromUserJson(QStringLiteral("t"), parsed(user)); }

// Keeps the order in which the preferences are iterated, so comparing the result checks the order
// and the exact set of keys at once.
QStringList preferenceKeys(const NotificationPreferences &preferences) {
    QStringList keys;
    for (const auto &[key, enabled] : preferences) keys << key;
    return keys;
}

} // namespace

class AuthSessionTest : public QObject {
    Q_OBJECT

private slots:
    void fromAuthResponse_refusesMalformedReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failure");
        const QString noData = QStringLiteral("Authentication response does not contain valid data.");
        const QString noToken = QStringLiteral("Authentication response does not contain a token.");
        const QString noUser = QStringLiteral("Authentication response does not contain valid user information.");
        // Token and user are present but sit at the top level. Only what is inside "data" counts,
        // so this reads as having no data.
        QTest::newRow("no data") << QByteArray(R"({"token":"t","user":{}})") << noData;
        QTest::newRow("data is a list") << QByteArray(R"({"data":[]})") << noData;
        QTest::newRow("data is null") << QByteArray(R"({"data":null})") << noData;
        QTest::newRow("no token") << QByteArray(R"({"data":{"user":{"id":1}}})") << noToken;
        // The \t is a JSON escape inside a raw string, so the parsed token holds a real tab. A
        // token made only of white space is treated as missing.
        QTest::newRow("blank token") << QByteArray(R"({"data":{"token":"  \t ","user":{"id":1}}})") << noToken;
        QTest::newRow("token is a number") << QByteArray(R"({"data":{"token":123,"user":{"id":1}}})") << noToken;
        // Both parts are unusable here, and the expected sentence fixes the order of the checks:
        // data first, then token, then user.
        QTest::newRow("token checked before user") << QByteArray(R"({"data":{"token":""}})") << noToken;
        QTest::newRow("no user") << QByteArray(R"({"data":{"token":"abc"}})") << noUser;
        QTest::newRow("user is a list") << QByteArray(R"({"data":{"token":"abc","user":[{"id":1}]}})") << noUser;
    }
    void fromAuthResponse_refusesMalformedReplies() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        try {
            AuthSession::fromAuthResponse(Json::parse(reply.toStdString()));
            // Reached only if nothing was thrown. Without it a reply that was wrongly accepted
            // would pass, because the comparison sits in the catch block.
            QFAIL("The reply should be refused.");
        } catch (const AuthResponseFormatError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), failure);
        }
    }

    // White space matters only when deciding whether a token is blank; an accepted token keeps its
    // outer spaces. Trimming is left to AuthTokenStorage::readToken().
    void fromAuthResponse_keepsTokenAsReceived() {
        const AuthSession session = AuthSession::fromAuthResponse(
            parsed(R"({"data":{"token":"  12|abc  ","user":{"id":5,"name":"Ana","role":"citizen"}}})"));
        QCOMPARE(session.token(), QStringLiteral("  12|abc  "));
        QCOMPARE(session.id(), 5);
        QCOMPARE(session.name(), QStringLiteral("Ana"));
        QCOMPARE(session.appRole(), AppRole::citizen);
    }

    void id_readsWholeNumbersOnly_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QByteArray("42") << qint64(42);
        QTest::newRow("negative integer") << QByteArray("-3") << qint64(-3);
        // This is 2^53 + 1, which a double cannot hold: it would come back as 9007199254740992.
        // The row fails if the id passes through floating point on its way.
        QTest::newRow("large integer") << QByteArray("9007199254740993") << qint64(9007199254740993);
        QTest::newRow("text of a whole number") << QByteArray(R"("42")") << qint64(42);
        // Text is trimmed and may carry one sign directly before the digits, so "  +17 " gives 17,
        // while "+-12" and "+ 12" further down give 0.
        QTest::newRow("padded text with sign") << QByteArray(R"("  +17 ")") << qint64(17);
        QTest::newRow("negative text") << QByteArray(R"(" -8")") << qint64(-8);
        QTest::newRow("fraction") << QByteArray("12.5") << qint64(0);
        // A JSON number written with a decimal point is a real, so 12.0 gives 0 even though its
        // value is whole.
        QTest::newRow("real without fraction") << QByteArray("12.0") << qint64(0);
        QTest::newRow("text of a fraction") << QByteArray(R"("12.5")") << qint64(0);
        QTest::newRow("text that is no number") << QByteArray(R"("twelve")") << qint64(0);
        QTest::newRow("digits then letters") << QByteArray(R"("12abc")") << qint64(0);
        QTest::newRow("two signs") << QByteArray(R"("+-12")") << qint64(0);
        QTest::newRow("sign apart from digits") << QByteArray(R"("+ 12")") << qint64(0);
        QTest::newRow("empty text") << QByteArray(R"("")") << qint64(0);
        // A truth value is not read as 1. As with the other unusable values, the result is 0 and
        // no exception.
        QTest::newRow("true") << QByteArray("true") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("list") << QByteArray("[1]") << qint64(0);
    }
    void id_readsWholeNumbersOnly() {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        // Splices the raw JSON of the row into an object, so the bytes "42" with their quotes
        // become {"id":"42"}. The pointer from constData() stays valid because the temporary array
        // lives until parsed() has returned.
        const Json user = parsed((R"({"id":)" + value + "}").constData());
        QCOMPARE(AuthSession::fromUserJson(QStringLiteral("t"), user).id(), expected);
    }

    void textFields_convertAnyValueUntrimmed() {
        const AuthSession session = sessionFrom(
            R"({"name":"  Ana Reyes  ","email":5,"contact_number":9.5,"role":true,"role_label":null,"profile_icon":12.0})");
        // Text fields accept any scalar and are not trimmed. Numbers keep their JSON spelling, so
        // 12.0 becomes "12.0" and not "12", and null becomes empty text.
        QCOMPARE(session.name(), QStringLiteral("  Ana Reyes  "));
        QCOMPARE(session.email(), QStringLiteral("5"));
        QCOMPARE(session.contactNumber(), QStringLiteral("9.5"));
        QCOMPARE(session.role(), QStringLiteral("true"));
        QCOMPARE(session.roleLabel(), QString());
        QCOMPARE(session.profileIcon(), QStringLiteral("12.0"));

        // An empty object is a valid user. Every field falls back to a default, and the defaults
        // grant nothing: no permissions, not active, unknown role.
        const AuthSession empty = sessionFrom("{}");
        QCOMPARE(empty.id(), 0);
        QCOMPARE(empty.name(), QString());
        QCOMPARE(empty.role(), QString());
        QCOMPARE(empty.profileIcon(), QStringLiteral("person"));
        QVERIFY(empty.permissions().isEmpty());
        QVERIFY(!empty.isActive());
        QVERIFY(!empty.barangay());
        QCOMPARE(empty.appRole(), AppRole::unknown);
        // Null counts as absent and gives the default "person", but an empty string is a value and
        // is kept. iconFor() later shows "person" for the empty key as well.
        QCOMPARE(sessionFrom(R"({"profile_icon":null})").profileIcon(), QStringLiteral("person"));
        QCOMPARE(sessionFrom(R"({"profile_icon":""})").profileIcon(), QString());
    }

    void isActive_onlyLiteralTrue_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        // Only the JSON literal true makes an account active. Lookalikes such as the text "true"
        // or the number 1 leave it inactive.
        QTest::newRow("text true") << QByteArray(R"("true")") << false;
        QTest::newRow("number 1") << QByteArray("1") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void isActive_onlyLiteralTrue() {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        QCOMPARE(sessionFrom((R"({"is_active":)" + value + "}").constData()).isActive(), expected);
    }

    void permissions_trimmedUniqueSorted_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QStringList>("expected");
        // Trimming comes before the comparison, so the first two entries become the same
        // permission. The empty text, the null and the blanks drop out, and five entries leave
        // one.
        QTest::newRow("duplicates, blanks, null")
            << QByteArray(R"(["users:manage","  users:manage ","",null,"   "])") << QStringList{"users:manage"};
        // Plain character order, not alphabetical order for a reader: "Z" (90) comes before "a"
        // (97), and "*" (42) before "v" (118).
        QTest::newRow("sorted by character codes")
            << QByteArray(R"(["users:manage","alerts:view","Zones:edit","alerts:*"])")
            << QStringList{"Zones:edit", "alerts:*", "alerts:view", "users:manage"};
        // Numbers are turned into text before sorting, so "1.5" comes before "3" by its first
        // character.
        QTest::newRow("numbers as text") << QByteArray("[3, 1.5]") << QStringList{"1.5", "3"};
        // A bare string is not taken as a list of one, even when its text would be a valid
        // permission.
        QTest::newRow("not a list") << QByteArray(R"("users:manage")") << QStringList{};
        QTest::newRow("object") << QByteArray(R"({"a":"users:manage"})") << QStringList{};
    }
    void permissions_trimmedUniqueSorted() {
        QFETCH(QByteArray, value);
        QFETCH(QStringList, expected);
        QCOMPARE(sessionFrom((R"({"permissions":)" + value + "}").constData()).permissions(), expected);
    }

    void constructor_cleansPermissionsItself() {
        // Builds the session without the JSON reader, so the raw list reaches the constructor. The
        // cleaning has to happen there, or callers of this constructor would keep duplicates and
        // padded names that match no permission check.
        const AuthSession session(QStringLiteral("t"), 1, {}, {}, {}, QStringLiteral("tovran_admin"), {},
                                  {QStringLiteral(" users:manage "), QString(), QStringLiteral("b"),
                                   QStringLiteral("users:manage")},
                                  true, QStringLiteral("person"), AuthSession::defaultNotificationPreferences(),
                                  std::nullopt);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(session.permissions(), (QStringList{"b", "users:manage"}));
        QVERIFY(session.rbac().canManageUsers());
    }

    void notificationPreferences_takeOnlyKnownTruthValues_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QList<bool>>("expected");  // in the fixed key order
        // The expected list here is the set of defaults: push, station offline and sound on, email
        // and severe weather only off. Later rows differ from it only where a key holds a real
        // true or false.
        QTest::newRow("absent") << QByteArray("null") << QList<bool>{true, false, false, true, true};
        QTest::newRow("not an object") << QByteArray("[false]") << QList<bool>{true, false, false, true, true};
        // Only push_alerts changes. The text "false" is no truth value, so sound keeps its default
        // of true, and the unknown sms_alerts is dropped instead of adding a sixth entry.
        QTest::newRow("false push, text sound, unknown key")
            << QByteArray(R"({"push_alerts":false,"sound_enabled":"false","sms_alerts":true})")
            << QList<bool>{false, false, false, true, true};
        // Every value is the opposite of its default, and the keys come in another order than the
        // expected one, so the result must follow the fixed order and not that of the input.
        QTest::newRow("every key flipped")
            << QByteArray(
                   R"({"sound_enabled":false,"push_alerts":false,"email_alerts":true,"severe_weather_only":true,"station_offline_alerts":false})")
            << QList<bool>{false, true, true, false, false};
        QTest::newRow("numbers are no truth values")
            << QByteArray(R"({"email_alerts":1,"station_offline_alerts":0})") << QList<bool>{true, false, false, true, true};
    }
    void notificationPreferences_takeOnlyKnownTruthValues() {
        QFETCH(QByteArray, value);
        QFETCH(QList<bool>, expected);
        const AuthSession session = sessionFrom((R"({"notification_preferences":)" + value + "}").constData());
        const NotificationPreferences &preferences = session.notificationPreferences();
        // Checked on every row: all five keys are present in the same order whatever the input
        // held.
        QCOMPARE(preferenceKeys(preferences), (QStringList{"push_alerts", "email_alerts", "severe_weather_only",
                                                           "station_offline_alerts", "sound_enabled"}));
        QList<bool> values;
        for (const auto &[key, enabled] : preferences) values << enabled;
        QCOMPARE(values, expected);
    }

    void barangayScope_needsIdCodeOrName_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("scoped");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // An object alone is no scope. An id of 0, a blank code and an empty name each count as
        // missing, and one of the three has to be usable.
        QTest::newRow("all empty") << QByteArray(R"({"id":0,"code":"   ","name":""})") << false << qint64(0) << ""
                                   << "";
        // Only a positive id identifies a barangay, so -4 counts as missing here, although the
        // user id accepts negative numbers.
        QTest::newRow("negative id only") << QByteArray(R"({"id":-4})") << false << qint64(0) << "" << "";
        QTest::newRow("id as text only") << QByteArray(R"({"id":"12"})") << true << qint64(12) << "" << "";
        QTest::newRow("code and name trimmed")
            << QByteArray(R"({"code":"  BRGY-07 ","name":" San Roque  "})") << true << qint64(0) << "BRGY-07"
            << "San Roque";
        // A number is accepted as a code and turned into text, so 701 becomes "701".
        QTest::newRow("number as code") << QByteArray(R"({"code":701})") << true << qint64(0) << "701" << "";
        // The fraction reads as id 0, by the same rule as the user id, and so gives no scope.
        QTest::newRow("fractional id only") << QByteArray(R"({"id":3.5})") << false << qint64(0) << "" << "";
        QTest::newRow("not an object") << QByteArray(R"("San Roque")") << false << qint64(0) << "" << "";
        QTest::newRow("null") << QByteArray("null") << false << qint64(0) << "" << "";
    }
    void barangayScope_needsIdCodeOrName() {
        QFETCH(QByteArray, value);
        QFETCH(bool, scoped);
        QFETCH(qint64, id);
        QFETCH(QString, code);
        QFETCH(QString, name);
        const Json json = Json::parse(value.toStdString());
        // Parses the value directly as well as through a session, so the two ways cannot drift
        // apart.
        const auto direct = SessionBarangay::tryParse(json);
        const AuthSession session = sessionFrom((R"({"barangay":)" + value + "}").constData());
        QCOMPARE(bool(direct), scoped);
        QCOMPARE(bool(session.barangayScope()), scoped);
        // The record keeps any object it was given, scope or not.
        QCOMPARE(bool(session.barangay()), json.is_object());
        // Stops here because the optionals dereferenced below are empty without a scope.
        if (!scoped) {
            QVERIFY(!session.barangayName());
            return;
        }
        QCOMPARE(*direct, (SessionBarangay{id, code, name}));
        QCOMPARE(*session.barangayScope(), (SessionBarangay{id, code, name}));
        // With a scope the name is always present, though it may be empty: the row with only the
        // id "12" expects an empty text, not std::nullopt.
        QCOMPARE(session.barangayName(), std::optional<QString>(name));
    }

    void sessionBarangay_toJson_writesIdCodeName() {
        QCOMPARE(SessionBarangay({12, QStringLiteral("B-12"), QStringLiteral("Poblacion")}).toJson().dump(),
                 std::string(R"({"id":12,"code":"B-12","name":"Poblacion"})"));
    }

    void toStorageJson_writesKeysInOrderWithoutToken() {
        // The members come in scrambled order and mixed types so that the output shows each rule:
        // the id "3" becomes the number 3, permissions are sorted, missing preferences are filled
        // in and unknown_member disappears. The barangay object alone is written back as received,
        // with its own key order and the member "extra".
        const AuthSession session = AuthSession::fromAuthResponse(parsed(R"({"data":{"token":"secret","user":{
            "barangay":{"name":"San Roque","id":7,"extra":[1]},
            "notification_preferences":{"sound_enabled":false},
            "is_active":true,"profile_icon":"storm","permissions":["users:manage","alerts:view"],
            "role_label":"TOVRAN Administrator","role":"tovran_admin","contact_number":"0917",
            "email":"ana@example.test","name":"Ana","id":"3","unknown_member":1}}})"));
        QCOMPARE(session.toStorageJson().dump(),
                 std::string(R"({"id":3,"name":"Ana","email":"ana@example.test","contact_number":"0917",)"
                             R"("role":"tovran_admin","role_label":"TOVRAN Administrator",)"
                             R"("permissions":["alerts:view","users:manage"],"is_active":true,"profile_icon":"storm",)"
                             R"("notification_preferences":{"push_alerts":true,"email_alerts":false,)"
                             R"("severe_weather_only":false,"station_offline_alerts":true,"sound_enabled":false},)"
                             R"("barangay":{"name":"San Roque","id":7,"extra":[1]}})"));
        // Without a barangay the last key is still written, holding null, so the stored record has
        // the same keys for every user.
        QCOMPARE(AuthSession::fromUserJson(QStringLiteral("t"), Json::object()).toStorageJson().back(), Json(nullptr));
    }

    // Saving and loading must be a fixed point: a record read back from storage and written again
    // has to be identical, or it would change a little with each restart. The token is passed
    // separately because the stored JSON does not contain it.
    void storageJson_readsBackToTheSameRecord() {
        const AuthSession session = sessionFrom(
            R"({"id":9,"name":" N ","permissions":["b","a"],"is_active":true,"notification_preferences":{"push_alerts":false},"barangay":{"code":"X"}})");
        const AuthSession again = AuthSession::fromUserJson(QStringLiteral("t"), session.toStorageJson());
        QCOMPARE(again.toStorageJson(), session.toStorageJson());
    }

    void iconFor_matchesKeysExactly_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("icon");
        QTest::newRow("person") << "person" << "person";
        // The key saved in the account and the name of the drawn icon are separate sets that only
        // sometimes agree: "admin" maps to "admin_panel_settings", while "shield" maps to itself.
        QTest::newRow("admin") << "admin" << "admin_panel_settings";
        QTest::newRow("shield") << "shield" << "shield";
        QTest::newRow("emergency") << "emergency" << "emergency";
        QTest::newRow("safety") << "safety" << "health_and_safety";
        QTest::newRow("cloud") << "cloud" << "cloud";
        QTest::newRow("storm") << "storm" << "thunderstorm";
        QTest::newRow("rain") << "rain" << "water_drop";
        QTest::newRow("sensors") << "sensors" << "sensors";
        QTest::newRow("city") << "city" << "location_city";
        QTest::newRow("badge") << "badge" << "badge";
        QTest::newRow("account") << "account" << "account_circle";
        // Keys are neither trimmed nor matched without regard to case, unlike the email at login.
        // Anything that is not an exact key falls back to "person".
        QTest::newRow("capital first letter") << "Storm" << "person";
        QTest::newRow("padded") << " storm " << "person";
        QTest::newRow("empty") << "" << "person";
        // An icon name is not accepted in place of its key: "storm" gives "thunderstorm", but
        // "thunderstorm" itself is unknown.
        QTest::newRow("icon name as key") << "thunderstorm" << "person";
    }
    void iconFor_matchesKeysExactly() {
        QFETCH(QString, key);
        QFETCH(QString, icon);
        QCOMPARE(AccountIconMapper::iconFor(key), icon);
    }
};

// These tests only handle values, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(AuthSessionTest)
#include "tst_auth_session.moc"
