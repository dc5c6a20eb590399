/*
 * Feeds texts to the checks of the registration form and compares their messages, with an empty
 * message for an accepted text. The name, email and mobile checks share one table whose first
 * column picks the function; the password, its confirmation and the barangay have their own tests.
 * Length limits are tested at the last accepted value and the first refused one.
 */
#include "shared/auth/register_field_rules.h"

#include <QTest>

using namespace tovran;

namespace {

QString repeated(int count, QChar c = u'a') { return QString(count, c); }

} // namespace

class TestRegisterFieldRules : public QObject {
    Q_OBJECT

private slots:
    void textFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString emailTooLong = QStringLiteral("Email address is too long.");
        const QString emailInvalid = QStringLiteral("Enter a valid email address.");
        const QString domain = QStringLiteral("@valmorant.ph");

        QTest::newRow("name empty") << "name" << "" << "Full name is required.";
        QTest::newRow("name blanks") << "name" << "  \t " << "Full name is required.";
        // The text is 259 characters long with its blanks, but the limit applies to the trimmed
        // 255.
        QTest::newRow("name 255 after trimming") << "name" << "  " + repeated(255) + "  " << "";
        QTest::newRow("name 256") << "name" << repeated(256) << "Full name is too long.";

        QTest::newRow("email empty") << "email" << " " << "Email address is required.";
        QTest::newRow("email no dot") << "email" << "ana@localhost" << emailInvalid;
        QTest::newRow("email no at") << "email" << "ana.valmorant.ph" << emailInvalid;
        // As on the sign-in form, an at sign and a dot are enough, in either order.
        QTest::newRow("email dot before at") << "email" << "a.b@c" << "";
        QTest::newRow("email blanks around") << "email" << "  ana@valmorant.ph " << "";
        // The domain has 13 characters, so 242 letters before it make exactly 255. One letter
        // more, in the next row, is too long.
        QTest::newRow("email 255") << "email" << repeated(255 - domain.size()) + domain << "";
        QTest::newRow("email 256") << "email" << repeated(256 - domain.size()) + domain << emailTooLong;
        // The shape is judged before the length.
        QTest::newRow("email 300 without at") << "email" << repeated(296) + ".com" << emailInvalid;

        // The mobile number is optional: an empty one is accepted, where an empty name or email is
        // refused.
        QTest::newRow("mobile empty") << "mobile" << "" << "";
        QTest::newRow("mobile 30 after trimming") << "mobile" << " " + repeated(30, u'9') + " " << "";
        QTest::newRow("mobile 31") << "mobile" << repeated(31, u'9') << "Mobile number is too long.";
    }
    void textFields() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        std::optional<QString> result;
        // A field name that matches none of these lines leaves the result empty, which reads as
        // accepted, so new rows must use one of the three names.
        if (field == QLatin1String("name")) result = RegisterFieldRules::nameError(text);
        if (field == QLatin1String("email")) result = RegisterFieldRules::emailError(text);
        if (field == QLatin1String("mobile")) result = RegisterFieldRules::mobileError(text);
        QCOMPARE(result.value_or(QString()), message);
    }

    void password_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString weak = QStringLiteral("Use 8+ characters with uppercase, lowercase, and a number.");
        QTest::newRow("empty") << "" << "Password is required.";
        QTest::newRow("exactly 8 of each kind") << "Abcdefg1" << "";
        // Has all three kinds of character and lacks only the length; the three rows after it have
        // the length and lack one kind each.
        QTest::newRow("7 characters") << "Abcdef1" << weak;
        QTest::newRow("no uppercase") << "abcdefg1" << weak;
        QTest::newRow("no lowercase") << "ABCDEFG1" << weak;
        QTest::newRow("no digit") << "Abcdefgh" << weak;
        // Only A to Z and a to z count as letters of either case.
        QTest::newRow("accented upper only") << "Ébcdefg1" << weak;
        // Eight characters with capitals and a digit, but the only small letter is accented and
        // does not count.
        QTest::newRow("accented lower only") << "ABCDEFé1" << weak;
        QTest::newRow("greek letters") << "ΑΒγδεζη1" << weak;
        // Blanks at the ends are part of the password and count.
        QTest::newRow("blanks make up the length") << " Abcde1 " << "";
        // Not reported as missing, since it is not trimmed, but it has none of the three kinds of
        // character.
        QTest::newRow("only blanks") << "        " << weak;
    }
    void password() {
        QFETCH(QString, password);
        QFETCH(QString, message);
        QCOMPARE(RegisterFieldRules::passwordError(password).value_or(QString()), message);
    }

    void confirmation_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << "Abcdefg1" << "Abcdefg1" << true;
        QTest::newRow("case differs") << "Abcdefg1" << "abcdefg1" << false;
        QTest::newRow("trailing blank") << "Abcdefg1" << "Abcdefg1 " << false;
        // This check only compares the two texts. That a password is missing is for the password
        // check to say.
        QTest::newRow("both empty") << "" << "" << true;
    }
    void confirmation() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, matches);
        // The confirmation comes first and the password second. Both are strings, so the compiler
        // would not notice a swap.
        QCOMPARE(RegisterFieldRules::confirmationError(confirmation, password).value_or(QString()),
                 matches ? QString() : QStringLiteral("Passwords do not match."));
    }

    void barangay() {
        // The argument tells whether a barangay has been chosen; without one the check gives the
        // message, with one no value at all.
        QCOMPARE(RegisterFieldRules::barangayError(false), std::optional<QString>("Select your barangay in Valmorant City."));
        QCOMPARE(RegisterFieldRules::barangayError(true), std::nullopt);
    }
};

QTEST_MAIN(TestRegisterFieldRules)
#include "tst_register_field_rules.moc"
