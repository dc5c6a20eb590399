/*
 * Feeds texts to the two checks of the sign-in form and compares the message each gives. An
 * accepted text is written as an empty message in the tables.
 */
#include "shared/auth/login_field_rules.h"

#include <QTest>

using namespace tovran;

class TestLoginFieldRules : public QObject {
    Q_OBJECT

private slots:
    void email_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Enter your email address.");
        const QString invalid = QStringLiteral("Enter a valid email address.");
        QTest::newRow("empty") << "" << empty;
        QTest::newRow("blanks only") << "  \t " << empty;
        QTest::newRow("plain address") << "admin@tovran.demo" << "";
        QTest::newRow("blanks around") << "  admin@tovran.demo  " << "";
        QTest::newRow("at but no dot") << "admin@localhost" << invalid;
        QTest::newRow("dot but no at") << "admin.tovran.demo" << invalid;
        // The address check asks only for an at sign and a dot, in either order and with nothing
        // around them, so this row and the next pass.
        QTest::newRow("only at and dot") << "@." << "";
        QTest::newRow("dot before at") << "a.b@c" << "";
        QTest::newRow("no at, no dot") << "admin" << invalid;
    }
    void email() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // No error becomes an empty string here, which matches the "" of the accepted rows.
        QCOMPARE(LoginFieldRules::emailError(text).value_or(QString()), message);
    }

    void password_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Enter your password.";
        // Unlike the address, the password is not trimmed before the check for emptiness.
        QTest::newRow("blanks are a password") << "   " << "";
        QTest::newRow("any text") << "x" << "";
    }
    void password() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(LoginFieldRules::passwordError(text).value_or(QString()), message);
    }
};

QTEST_MAIN(TestLoginFieldRules)
#include "tst_login_field_rules.moc"
