/*
 * Drives the citizen registration screen with simulated keys and clicks, and checks both what it
 * shows and what it sends. Most tests script their own server: they set its routes, push the
 * screen on the window's navigator, show the window and wait for the barangay list before touching
 * the form. The server keeps the requests it got, so counting them by path shows whether a form
 * went out once or not at all. One test talks to a development backend shared by the class
 * instead, because it needs an account that already exists there.
 */
#include "auth_screen_fixture.h"

#include "dev_backend.h"
#include "shared/auth/login_screen.h"
#include "shared/auth/register_screen.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

using namespace tovran;
using tovran::test::AuthScreenWindow;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

// Both paths serve as route keys and are compared whole with the recorded request paths, so a
// change here moves the scripted answer and the count together.
const QByteArray barangaysPath = "/api/public/barangays";
const QByteArray registerPath = "/api/auth/register/citizen";

// Not in alphabetical order: the form keeps the server's order.
const QByteArray barangayList =
    R"({"data":[{"id":4,"code":"VLM-004","name":"Santa Cruz"},{"id":3,"code":"VLM-003","name":"San Isidro"},)"
    R"({"id":9,"code":"VLM-009","name":"Tibag"}]})";

// The role matters: the test that registers successfully expects isCitizen() to hold once this
// reply is taken in.
QByteArray registeredReply() {
    return R"({"data":{"token":"token-9","user":{"id":41,"name":"Ana Reyes","email":"ana@valmorant.ph",
        "role":"citizen","role_label":"Citizen","permissions":[],"is_active":true}}})";
}

// The code is the id padded to three digits, so 3 gives VLM-003 and 77 gives VLM-077. The defaults
// equal the second entry of barangayList. With only the id changed to 77 the name is still San
// Isidro, so a form that matched by name would wrongly preselect it.
CitizenOnboardingSelection chosen(qint64 id = 3, const QString &name = QStringLiteral("San Isidro")) {
    return {id, QStringLiteral("VLM-%1").arg(id, 3, 10, QLatin1Char('0')), name, true};
}

// Gives null when the server cannot listen, so callers verify the pointer first. The parent owns
// the server; tests declare that parent before the window, so the window is destroyed first and
// its server outlives it.
ScriptedServer *listServer(QObject *parent, const ScriptedResponse &list = ScriptedResponse::json(200, barangayList)) {
    auto *server = new ScriptedServer(parent);
    if (!server->listen()) return nullptr;
    server->route("GET", barangaysPath, list);
    return server;
}

// The screen belongs to the navigator once pushed. The returned pointer is good only while the
// screen stays there: popping it, or registering successfully, ends its life.
RegisterScreen *openRegister(AuthScreenWindow &w, const CitizenOnboardingSelection &selection = chosen()) {
    auto *screen = new RegisterScreen(selection);
    w.navigator->push(screen);
    return screen;
}

// Leaves the mobile number empty, which the form accepts, and does not touch the barangay or the
// residency box. Those come from the preselection, so the form is complete only after the list has
// loaded with the chosen barangay in it.
void fillValid(RegisterScreen *screen) {
    QTest::keyClicks(screen->nameField(), QStringLiteral("Ana Reyes"));
    QTest::keyClicks(screen->emailField(), QStringLiteral("ana@valmorant.ph"));
    QTest::keyClicks(screen->passwordField(), QStringLiteral("Valmorant1"));
    QTest::keyClicks(screen->confirmationField(), QStringLiteral("Valmorant1"));
}

// The comparison adds 1 or 0 for each request. The method is not looked at, so a GET and a POST to
// one path would count alike.
int requestsTo(const ScriptedServer &server, const QByteArray &path) {
    int count = 0;
    for (const auto &request : server.requests()) count += request.path == path;
    return count;
}

} // namespace

// Each test builds its own window, and a scripted server where it needs one, so no form text or
// session passes between tests. The development backend is the one member they share.
class TestRegisterScreen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, and a failure here keeps them from running. Test
    // mode moves the standard paths away from the user's real files. With the duration scale at
    // zero, tests can check the navigator right after a click instead of waiting for a transition.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
        QVERIFY(backend_.listen());
    }

    // An empty text stands for no selection. The same value then decides whether a barangay is
    // selected and whether the residency box is ticked, as the three go together.
    void preselection_needsTheChosenBarangayInTheList_data() {
        QTest::addColumn<qint64>("chosenId");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in the list") << qint64(3) << QStringLiteral("San Isidro");
        QTest::newRow("not in the list") << qint64(77) << QString();
    }
    void preselection_needsTheChosenBarangayInTheList() {
        QFETCH(qint64, chosenId);
        QFETCH(QString, shown);
        QObject owner;
        ScriptedServer *server = listServer(&owner);
        QVERIFY(server);
        AuthScreenWindow w(server->baseUrl());
        auto *screen = openRegister(w, chosen(chosenId));
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayField(), RegisterScreen::BarangayField::dropDown);

        QComboBox *dropDown = screen->barangayDropDown();
        QCOMPARE(dropDown->count(), 3);
        // Santa Cruz has id 4 and San Isidro id 3, so sorting by id or by name would both put
        // another entry first.
        QCOMPARE(dropDown->itemText(0), QStringLiteral("Santa Cruz"));
        QCOMPARE(dropDown->currentText(), shown);
        QCOMPARE(screen->selectedBarangay().has_value(), !shown.isEmpty());
        QCOMPARE(screen->residencyBox()->isChecked(), !shown.isEmpty());
    }

    void registers_withTheBarangayOfTheForm_andTheTextsAsTyped() {
        QObject owner;
        ScriptedServer *server = listServer(&owner);
        QVERIFY(server);
        server->route("POST", registerPath, ScriptedResponse::json(201, registeredReply()));
        AuthScreenWindow w(server->baseUrl());
        auto *screen = openRegister(w);
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayField(), RegisterScreen::BarangayField::dropDown);

        // Another barangay than the onboarding choice goes with the form.
        QTest::keyClick(screen->barangayDropDown(), Qt::Key_Down);
        // The preselected San Isidro is at index 1 of the list; one Down moves to index 2, Tibag,
        // whose id is 9.
        QCOMPARE(screen->selectedBarangay()->id, 9);
        QTest::keyClicks(screen->nameField(), QStringLiteral(" Ana Reyes "));
        QTest::keyClicks(screen->emailField(), QStringLiteral("ana@valmorant.ph"));
        QTest::keyClicks(screen->mobileField(), QStringLiteral("0917 555 0101"));
        // Eight characters with the blanks at its ends.
        QTest::keyClicks(screen->passwordField(), QStringLiteral(" Abcde1 "));
        QTest::keyClicks(screen->confirmationField(), QStringLiteral(" Abcde1 "));
        // Enter in the last text field submits the form, so the button is not needed here.
        QTest::keyClick(screen->confirmationField(), Qt::Key_Return);

        QTRY_VERIFY(w.auth->session().has_value());
        QVERIFY(w.auth->isCitizen());
        // The navigator starts with a root, and the screen made the depth 2. Back at 1 the screen
        // has been taken off, so the checks below use the server and the window, no longer the
        // screen.
        QTRY_COMPARE(w.navigator->depth(), 1);
        QCOMPARE(requestsTo(*server, registerPath), 1);
        nlohmann::ordered_json body;
        // The count above has shown there is exactly one such request, so the body is filled. Left
        // null, its value() calls would throw instead of failing a comparison.
        for (const auto &request : server->requests()) {
            if (request.path == registerPath) body = nlohmann::ordered_json::parse(request.body.toStdString());
        }
        QCOMPARE(body.value("barangay_id", 0), 9);
        // Trimmed, the password would be the six characters Abcde1. The name has blanks at its
        // ends too, but what is sent for it is not checked here.
        QCOMPARE(body.value("password", ""), std::string(" Abcde1 "));
        QCOMPARE(body.value("password_confirmation", ""), std::string(" Abcde1 "));
        QCOMPARE(body.value("device_name", ""), std::string("android-citizen-app"));
        // The form never writes the onboarding choice.
        QCOMPARE(runTask(w.store->read(CitizenOnboardingStorage::selectionKey)), std::nullopt);
    }

    void enter_movesThroughTheTextFields_andNeverIntoTheBarangayDropDown() {
        QObject owner;
        ScriptedServer *server = listServer(&owner);
        QVERIFY(server);
        AuthScreenWindow w(server->baseUrl());
        auto *screen = openRegister(w);
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayField(), RegisterScreen::BarangayField::dropDown);
        // The loop below sends each key to whatever has the focus, so it must start from the name
        // field. Focus arrives with the window's activation, hence the wait.
        QTRY_COMPARE(w.window->focusWidget(), screen->nameField());

        // The drop-down sits out of this chain: Enter in the mobile number leads straight to the
        // password.
        const QList<QLineEdit *> order{screen->nameField(), screen->emailField(), screen->mobileField(),
                                       screen->passwordField(), screen->confirmationField()};
        // Five fields take four Enters. The loop stops before one is pressed in the confirmation,
        // where it would submit.
        for (int i = 0; i + 1 < order.size(); ++i) {
            QTest::keyClick(w.window->focusWidget(), Qt::Key_Return);
            QCOMPARE(w.window->focusWidget(), order[i + 1]);
        }
        // Typed after the Enter from the mobile number: a password, not a barangay.
        QCOMPARE(screen->barangayDropDown()->currentText(), QStringLiteral("San Isidro"));
        QTest::keyClicks(screen->passwordField(), QStringLiteral("Tibag"));
        QCOMPARE(screen->barangayDropDown()->currentText(), QStringLiteral("San Isidro"));
    }

    void fieldMessages_appearOnlyOnSubmit_andNothingIsSent() {
        QObject owner;
        ScriptedServer *server = listServer(&owner);
        QVERIFY(server);
        AuthScreenWindow w(server->baseUrl());
        // Id 77 is not in the list, so no barangay is selected and its message is due as well.
        auto *screen = openRegister(w, chosen(77));
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayField(), RegisterScreen::BarangayField::dropDown);

        QTest::keyClicks(screen->emailField(), QStringLiteral("ana@localhost"));
        QTest::keyClicks(screen->mobileField(), QString(31, u'9'));
        QTest::keyClicks(screen->passwordField(), QStringLiteral("Abcdefg1"));
        // Differs from the password in the case of one letter, so the comparison must respect
        // case. The password itself is valid, and the message falls to the confirmation alone.
        QTest::keyClicks(screen->confirmationField(), QStringLiteral("abcdefg1"));
        QCOMPARE(screen->emailMessage(), QString());
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

        QCOMPARE(screen->nameMessage(), QStringLiteral("Full name is required."));
        QCOMPARE(screen->emailMessage(), QStringLiteral("Enter a valid email address."));
        QCOMPARE(screen->mobileMessage(), QStringLiteral("Mobile number is too long."));
        QCOMPARE(screen->barangayMessage(), QStringLiteral("Select your barangay in Valmorant City."));
        QCOMPARE(screen->passwordMessage(), QString());
        QCOMPARE(screen->confirmationMessage(), QStringLiteral("Passwords do not match."));
        QVERIFY(screen->nameField()->property("appError").toBool());

        // Fixing a field does not clear its message until the next attempt.
        QTest::keyClicks(screen->nameField(), QStringLiteral("Ana Reyes"));
        QCOMPARE(screen->nameMessage(), QStringLiteral("Full name is required."));
        // The name is now valid, but the other errors remain, so this second attempt renews the
        // messages and still sends nothing.
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QCOMPARE(screen->nameMessage(), QString());
        // A count of zero right after the click could just mean that a request had not arrived
        // yet, so the server settles first.
        QVERIFY(server->settle());
        QCOMPARE(requestsTo(*server, registerPath), 0);
        // Errors that belong to a field are shown at the field, not in the snack bar as well.
        QVERIFY(!w.snackBar->isVisible());
    }

    void withoutTheDropDown_orTheConfirmation_nothingIsSent_data() {
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("list failed") << true << QStringLiteral("Please select your barangay in Valmorant City.");
        QTest::newRow("residency unticked") << false
                                            << QStringLiteral("Please confirm your Valmorant City residency and barangay.");
    }
    // Both rows fill every text field validly, so the only thing holding the form back is the
    // row's own reason. Unlike field errors, these two are told in the snack bar.
    void withoutTheDropDown_orTheConfirmation_nothingIsSent() {
        QFETCH(bool, listFails);
        QFETCH(QString, message);
        QObject owner;
        ScriptedServer *server =
            listServer(&owner, listFails ? ScriptedResponse::json(503, R"({"message":"Barangays are resting."})")
                                         : ScriptedResponse::json(200, barangayList));
        QVERIFY(server);
        // The low window makes the form scroll. At 1280 wide the content is 1280 - 48 = 1232, past
        // the 1000 at which the context panel shows, so the form does not have the whole width and
        // the message's position across it can be checked.
        AuthScreenWindow w(server->baseUrl(), QSize(1280, 600));
        auto *screen = openRegister(w);
        QVERIFY(w.show());
        QTRY_VERIFY(screen->barangayField() != RegisterScreen::BarangayField::loading);
        if (listFails) {
            QCOMPARE(screen->barangayField(), RegisterScreen::BarangayField::failed);
            QCOMPARE(screen->barangayErrorText(), QStringLiteral("Barangays are resting."));
            // A failed list leaves the box unticked. Ticking it by hand rules out the residency
            // message, leaving the missing barangay as the reason.
            screen->residencyBox()->setChecked(true);
        } else {
            QVERIFY(screen->residencyBox()->isChecked());
            QTest::mouseClick(screen->residencyBox(), Qt::LeftButton);
            QVERIFY(!screen->residencyBox()->isChecked());
        }
        fillValid(screen);
        // The box at the foot of the window, where the message would show.
        auto *area = screen->findChild<QScrollArea *>();
        // Scrolling from the top, ensureWidgetVisible moves just far enough to show the box with
        // 12 pixels to spare, which puts it at the lower edge. From further down it could stop
        // with the box elsewhere.
        area->verticalScrollBar()->setValue(0);
        area->ensureWidgetVisible(screen->residencyBox(), 0, 12);
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

        QVERIFY(w.snackBar->isVisible());
        QCOMPARE(w.snackBar->currentText(), message);
        // The message leaves the field it is about in sight.
        if (!listFails) {
            const QWidget *box = screen->residencyBox();
            const QRect boxArea(box->mapTo(w.window.get(), QPoint(0, 0)), box->size());
            QVERIFY(!w.snackBar->geometry().intersects(boxArea));
            // Over the form that holds the box, not across its edge.
            const QWidget *submit = screen->submitButton();
            const int formLeft = submit->mapTo(w.window.get(), QPoint(0, 0)).x();
            // The submit button's edges stand for the form's. QRect::right() is left + width - 1,
            // so for a form from 100 with width 400 the message may end at 499 at most.
            QVERIFY(w.snackBar->x() >= formLeft && w.snackBar->geometry().right() < formLeft + submit->width());
        }
        QVERIFY(server->settle());
        QCOMPARE(requestsTo(*server, registerPath), 0);
    }

    void retry_afterAFailedList_bringsTheDropDownWithThePreselection() {
        QObject owner;
        // The empty body carries no sentence from the server, so the error text checked below has
        // to come from the app itself.
        ScriptedServer *server = listServer(&owner, ScriptedResponse::json(500, QByteArray()));
        QVERIFY(server);
        AuthScreenWindow w(server->baseUrl());
        auto *screen = openRegister(w);
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayField(), RegisterScreen::BarangayField::failed);
        QVERIFY(!screen->barangayErrorText().isEmpty());
        QVERIFY(!screen->residencyBox()->isChecked());

        // Setting the route again replaces the failing answer, so the retry gets the list.
        server->route("GET", barangaysPath, ScriptedResponse::json(200, barangayList));
        QTest::mouseClick(screen->retryButton(), Qt::LeftButton);
        // Compared without waiting: the click itself must switch to loading, before any answer can
        // come.
        QCOMPARE(screen->barangayField(), RegisterScreen::BarangayField::loading);
        QTRY_COMPARE(screen->barangayField(), RegisterScreen::BarangayField::dropDown);
        QCOMPARE(screen->barangayDropDown()->currentText(), QStringLiteral("San Isidro"));
        QVERIFY(screen->residencyBox()->isChecked());
    }

    // Relies on the development backend already having an account with the email typed here. The
    // refusal must leave the screen on top, its texts in place and the button ready for another
    // attempt.
    void refusedRegistration_showsTheServersSentence_andKeepsTheForm() {
        AuthScreenWindow w(backend_.baseUrl());
        auto *screen = openRegister(w);
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayField(), RegisterScreen::BarangayField::dropDown);
        QTest::keyClicks(screen->nameField(), QStringLiteral("Ana Reyes"));
        QTest::keyClicks(screen->emailField(), QStringLiteral("admin@tovran.demo"));
        QTest::keyClicks(screen->passwordField(), QStringLiteral("Valmorant1"));
        QTest::keyClicks(screen->confirmationField(), QStringLiteral("Valmorant1"));
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);

        QTRY_VERIFY(w.snackBar->isVisible());
        QCOMPARE(w.snackBar->currentText(), QStringLiteral("The email has already been taken."));
        QVERIFY(!w.auth->session());
        QCOMPARE(w.navigator->top(), screen);
        QCOMPARE(screen->emailField()->text(), QStringLiteral("admin@tovran.demo"));
        QCOMPARE(screen->confirmationField()->text(), QStringLiteral("Valmorant1"));
        QVERIFY(screen->submitButton()->isEnabled());
        QCOMPARE(screen->submitButton()->text(), QStringLiteral("Create Citizen Account"));
    }

    void whileRegistering_theFormIsBusy_butItsTextsStayUsable() {
        QObject owner;
        ScriptedServer *server = listServer(&owner);
        QVERIFY(server);
        ScriptedResponse slow = ScriptedResponse::json(201, registeredReply());
        // Keeps the answer away long enough for the checks between the Enter and the reply. A slow
        // step added among them could let the registration finish first.
        slow.delayMs = 300;
        server->route("POST", registerPath, slow);
        AuthScreenWindow w(server->baseUrl());
        auto *screen = openRegister(w);
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayField(), RegisterScreen::BarangayField::dropDown);
        fillValid(screen);
        QTest::keyClick(screen->confirmationField(), Qt::Key_Return);

        QVERIFY(w.auth->isSubmitting());
        QCOMPARE(screen->submitButton()->text(), QStringLiteral("Creating account..."));
        QVERIFY(!screen->submitButton()->isEnabled());
        QVERIFY(!screen->barangayDropDown()->isEnabled());
        QVERIFY(!screen->residencyBox()->isEnabled());
        QVERIFY(!screen->signInButton()->isEnabled());
        QVERIFY(screen->nameField()->isEnabled());
        // Each password field has its own toggle: this one uncovers the confirmation and leaves
        // the password hidden.
        screen->confirmationToggle()->trigger();
        QCOMPARE(screen->confirmationField()->echoMode(), QLineEdit::Normal);
        QCOMPARE(screen->passwordField()->echoMode(), QLineEdit::Password);
        // A second Enter while the first request is under way must not send another; the count of
        // one at the end proves it.
        QTest::keyClick(screen->confirmationField(), Qt::Key_Return);

        QTRY_VERIFY(w.auth->session().has_value());
        QCOMPARE(requestsTo(*server, registerPath), 1);
    }

    void answersAfterTheScreenClosed_changeNothing() {
        QObject owner;
        ScriptedServer *server = listServer(&owner);
        QVERIFY(server);
        // On an open screen a refusal like this would show its sentence in the snack bar, so a
        // hidden snack bar means the late answer was dropped.
        ScriptedResponse slow = ScriptedResponse::json(422, R"({"message":"Nope."})");
        slow.delayMs = 200;
        server->route("POST", registerPath, slow);
        AuthScreenWindow w(server->baseUrl());
        // Gives the pop a known screen to return to, so a late answer that moved the navigator
        // would show up in top().
        auto *below = new QWidget;
        w.navigator->push(below);
        auto *screen = openRegister(w);
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayField(), RegisterScreen::BarangayField::dropDown);
        fillValid(screen);
        QTest::mouseClick(screen->submitButton(), Qt::LeftButton);
        QVERIFY(w.navigator->pop());
        // The submission ends although its screen is gone, since that state is kept by auth and
        // not by the screen.
        QTRY_VERIFY(!w.auth->isSubmitting());
        // A message that must not appear cannot be waited for, so this leaves a moment in which a
        // late one would show.
        QTest::qWait(20);
        QVERIFY(!w.snackBar->isVisible());
        QCOMPARE(w.navigator->top(), below);

        // A list that never answers is cut off when its screen goes.
        server->route("GET", barangaysPath, ScriptedResponse{200, {}, {}, 0, true});
        // QPointer turns null when the screen is deleted, so the deletion can be watched without
        // touching a dead object.
        QPointer<RegisterScreen> waiting = openRegister(w);
        // The first screen's list was request one. Waiting for the second makes sure the
        // unanswered request is under way before its screen is popped.
        QTRY_COMPARE(requestsTo(*server, barangaysPath), 2);
        QVERIFY(w.navigator->pop());
        QTRY_VERIFY(!waiting);
        QCOMPARE(w.navigator->top(), below);
    }

    void signIn_andCreateAccount_takeEachOthersPlace() {
        QObject owner;
        ScriptedServer *server = listServer(&owner);
        QVERIFY(server);
        AuthScreenWindow w(server->baseUrl());
        // Not the default barangay, so finding id 4 on the last screen shows that the choice
        // travelled through the sign-in screen.
        auto *screen = openRegister(w, chosen(4, QStringLiteral("Santa Cruz")));
        QVERIFY(w.show());
        QTest::keyClicks(screen->nameField(), QStringLiteral("Ana Reyes"));
        QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
        // Still the root and one screen: sign-in replaces the form instead of stacking on it, so
        // going back and forth does not pile up screens.
        QCOMPARE(w.navigator->depth(), 2);
        auto *login = qobject_cast<LoginScreen *>(w.navigator->top());
        QVERIFY(login);

        QTest::mouseClick(login->createAccountButton(), Qt::LeftButton);
        QCOMPARE(w.navigator->depth(), 2);
        auto *fresh = qobject_cast<RegisterScreen *>(w.navigator->top());
        QVERIFY(fresh);
        QVERIFY(fresh != screen);
        QCOMPARE(fresh->selection().barangayId, 4);
        // Only the onboarding choice is carried over; the name typed before is gone with the old
        // form.
        QCOMPARE(fresh->nameField()->text(), QString());
        QTRY_COMPARE(fresh->barangayDropDown()->currentText(), QStringLiteral("Santa Cruz"));
    }

    void contextPanel_showsFrom1000OfContentWidth_data() {
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<bool>("shown");
        QTest::newRow("999") << 999 << false;
        QTest::newRow("1000") << 1000 << true;
    }
    void contextPanel_showsFrom1000OfContentWidth() {
        QFETCH(int, contentWidth);
        QFETCH(bool, shown);
        // The window is 48 wider than its content, so the rows give windows of 1047 and 1048 on
        // either side of the limit. No server is started, as the panel depends on the width and
        // not on the list.
        AuthScreenWindow w(QStringLiteral("http://127.0.0.1:9"), QSize(contentWidth + 48, 800));
        auto *screen = openRegister(w);
        QVERIFY(w.show());
        QCOMPARE(screen->isContextPanelShown(), shown);
    }

private:
    // Starts listening in initTestCase and lives as long as the test object, so it has to be up
    // before a window is given its base URL.
    devbackend::DevBackend backend_;
};

// Supplies main(), which creates the application and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRegisterScreen)
#include "tst_register_screen.moc"
