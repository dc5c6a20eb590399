#include "shared/auth/auth_screen_fixture.h"

#include "dev_backend.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "features/citizen/citizen_mobile_app.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/test_helpers.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

using namespace tovran;
using tovran::test::AuthScreenWindow;
using tovran::test::runTask;

class TestCitizenMobileApp : public QObject {
    Q_OBJECT

    devbackend::DevBackend backend_;

    static AccountConfirmDialog *openQuestion() {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<AccountConfirmDialog *>(top); dialog && dialog->isVisible()) return dialog;
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
        QVERIFY(backend_.listen());
    }

    void signOutEverywhere_asksWithTheApplicationsOwnDialog_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed with Enter") << true;
    }
    void signOutEverywhere_asksWithTheApplicationsOwnDialog() {
        QFETCH(bool, confirm);
        AuthScreenWindow w(backend_.baseUrl());
        AppTheme::apply(w.window.get(), AppTheme::darkTheme());
        QVERIFY(runTask(w.auth->login(QStringLiteral("citizen@tovran.demo"), QStringLiteral("CitizenDemo2025"))));
        auto *home = new CitizenMobileApp;
        w.navigator->push(home);
        QVERIFY(w.show());

        auto *signOutAll = home->findChild<QPushButton *>(QStringLiteral("citizenSignOutAll"));
        QVERIFY(signOutAll);
        QTest::mouseClick(signOutAll, Qt::LeftButton);
        QTRY_VERIFY(openQuestion());
        AccountConfirmDialog *question = openQuestion();
        QVERIFY(!w.window->findChild<QMessageBox *>());
        QCOMPARE(question->windowTitle(), QStringLiteral("Sign out from all devices?"));
        // An ordinary question: Enter confirms.
        QCOMPARE(question->defaultAnswerButton(), question->confirmButton());
        if (confirm) {
            QTRY_COMPARE(question->focusWidget(), question->confirmButton());
            QTest::keyClick(question->focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!w.auth->session().has_value());
        } else {
            QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!openQuestion());
            QVERIFY(w.auth->session().has_value());
        }
    }
};

QTEST_MAIN(TestCitizenMobileApp)
#include "tst_citizen_mobile_app.moc"
