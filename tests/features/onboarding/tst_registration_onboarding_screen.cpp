/*
 * Takes the onboarding screen through its whole course: load the barangays, pick one, confirm
 * residency, then go on to registration or login. A fixture provides a scripted server and a
 * window with a navigator; a test pushes the screen, shows the window and, where it needs rows,
 * waits for the list, which loads asynchronously. The choice is then followed into the state of
 * the buttons, the secure store and the next screen. Further tests cover a failed load, a failed
 * write, leaving early and the width at which the side panel appears. The filter and the continue
 * rule are also tested alone, without a window.
 */
#include "shared/auth/auth_screen_fixture.h"

#include "features/onboarding/barangay_option_list.h"
#include "features/onboarding/registration_onboarding_screen.h"
#include "shared/auth/login_screen.h"
#include "shared/auth/register_screen.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "support/scripted_server.h"
#include "support/test_helpers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include <stdexcept>

using namespace tovran;
using tovran::test::AuthScreenWindow;
using tovran::test::ScriptedResponse;
using tovran::test::ScriptedServer;
using tovran::test::runTask;

namespace {

const QByteArray barangaysPath = "/api/public/barangays";
// Neither the names nor the ids are in sorted order, so a screen that sorted the list would be
// noticed. Three of the four names contain "san", which the search tests count on.
const QByteArray barangayList =
    R"({"data":[{"id":4,"code":"VLM-004","name":"Santa Cruz"},{"id":3,"code":"VLM-003","name":"San Isidro"},)"
    R"({"id":12,"code":"VLM-012","name":"Camp Aguila"},{"id":26,"code":"VLM-026","name":"San Antonio"}]})";

// A store whose writes fail, as a full disk or a locked file would.
class FailingWriteStore : public SecureStore {
public:
    // Reads find nothing and removals succeed, so that a failure can come from the write alone.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override {
        // The co_return below is never reached, but it makes this function a coroutine. The
        // exception is therefore kept in the task and comes out where the task is awaited, not at
        // the call itself.
        throw std::runtime_error("The secure store could not be written.");
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// Ids count from 1 and codes from 0, so the third name gets id 3 and code "C2".
QList<CitizenBarangayOption> options(const QStringList &names) {
    QList<CitizenBarangayOption> list;
    for (int i = 0; i < names.size(); ++i) list << CitizenBarangayOption{i + 1, QStringLiteral("C%1").arg(i), names[i]};
    return list;
}

// Keeps the order of the list, so a comparison of names also checks that filtering didn't reorder
// them.
QStringList names(const QList<CitizenBarangayOption> &list) {
    QStringList result;
    for (const auto &option : list) result << option.name;
    return result;
}

// Searches the rows on show at the moment, so a barangay hidden by the search gives null. Look a
// row up again after the search has changed rather than keeping its pointer.
BarangayOptionRow *rowNamed(RegistrationOnboardingScreen *screen, const QString &name) {
    for (BarangayOptionRow *row : screen->optionList()->rows()) {
        if (row->option().name == name) return row;
    }
    return nullptr;
}

// Sets up the server and the window for one test. With a fixture of its own, a test can change
// routes without touching the others.
struct OnboardingFixture {
    explicit OnboardingFixture(QSize size = QSize(1280, 800)) {
        server.route("GET", barangaysPath, ScriptedResponse::json(200, barangayList));
        // The result is kept for the test to check: a QVERIFY here would leave just the
        // constructor and the test would carry on.
        listening = server.listen();
        // Comes after listen(), as the window is handed the server's address.
        window = std::make_unique<AuthScreenWindow>(server.baseUrl(), size);
    }

    // The navigator takes the screen over and it is destroyed after a pop, so a test that outlives
    // the screen must watch it through a QPointer.
    RegistrationOnboardingScreen *open() {
        auto *screen = new RegistrationOnboardingScreen;
        window->navigator->push(screen);
        return screen;
    }

    // Declared before the window, and so destroyed after it: the screens go first, while the
    // server they talk to still exists.
    ScriptedServer server;
    bool listening = false;
    std::unique_ptr<AuthScreenWindow> window;
};

} // namespace

class TestRegistrationOnboardingScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Sends the standard locations to test folders, so the tests don't touch the user's own
        // settings and data.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        // With no duration, transitions are over at once, and checks made straight after a click
        // see the final state.
        Motion::setDurationScale(0);
    }

    void filteredBarangays_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        // One name starts with a blank and one is in capitals, to show that names come back
        // exactly as they were given.
        const QStringList all{"Santa Cruz", "San Isidro", "Camp Aguila", " Looban", "SAN ANTONIO"};
        QTest::newRow("empty") << "" << all;
        QTest::newRow("blanks only") << "   " << all;
        QTest::newRow("upper-case query, mixed-case names") << "SAN" << QStringList{"Santa Cruz", "San Isidro", "SAN ANTONIO"};
        QTest::newRow("inside a word") << "guil" << QStringList{"Camp Aguila"};
        QTest::newRow("query trimmed") << "  isidro " << QStringList{"San Isidro"};
        // " loo" is trimmed to "loo" and found inside " Looban", which keeps its leading blank in
        // the result.
        QTest::newRow("name not trimmed") << " loo" << QStringList{" Looban"};
        QTest::newRow("nothing matches") << "zzz" << QStringList{};
    }
    void filteredBarangays() {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        const auto list = options({"Santa Cruz", "San Isidro", "Camp Aguila", " Looban", "SAN ANTONIO"});
        QCOMPARE(names(RegistrationOnboardingScreen::filteredBarangays(list, query)), shown);
    }

    void canContinue_data() {
        QTest::addColumn<bool>("resident");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("can");
        QTest::newRow("neither") << false << false << false;
        QTest::newRow("residency only") << true << false << false;
        QTest::newRow("barangay only") << false << true << false;
        QTest::newRow("both") << true << true << true;
    }
    void canContinue() {
        QFETCH(bool, resident);
        QFETCH(bool, selected);
        QFETCH(bool, can);
        std::optional<CitizenBarangayOption> option;
        // Without a selection the option stays empty, which is how the screen expresses that no
        // barangay is chosen.
        if (selected) option = CitizenBarangayOption{3, QStringLiteral("VLM-003"), QStringLiteral("San Isidro")};
        QCOMPARE(RegistrationOnboardingScreen::canContinue(resident, option), can);
    }

    void choosing_enablesBothWaysForward_andSurvivesTheSearch() {
        OnboardingFixture f;
        QVERIFY(f.listening);
        auto *screen = f.open();
        QVERIFY(f.window->show());
        // No rows can be clicked until the server's answer has been turned into the list.
        QTRY_COMPARE(screen->barangayArea(), RegistrationOnboardingScreen::BarangayArea::list);
        // The server's order, not the alphabet's.
        QCOMPARE(screen->optionList()->rows().size(), 4);
        QCOMPARE(screen->optionList()->rows().first()->option().name, QStringLiteral("Santa Cruz"));
        QVERIFY(!screen->continueButton()->isEnabled());
        QVERIFY(!screen->signInButton()->isEnabled());

        // The two conditions are tried one at a time: first the box without a barangay, then the
        // box cleared and a barangay chosen. Neither may open a way forward before the last click
        // on the box makes both true.
        QTest::mouseClick(screen->residencyBox(), Qt::LeftButton);
        QVERIFY(!screen->continueButton()->isEnabled());
        QTest::mouseClick(screen->residencyBox(), Qt::LeftButton);
        QTest::mouseClick(rowNamed(screen, QStringLiteral("San Isidro")), Qt::LeftButton);
        QCOMPARE(screen->selectedStripText(), QStringLiteral("Selected: San Isidro"));
        QVERIFY(!screen->continueButton()->isEnabled());
        QVERIFY(!screen->signInButton()->isEnabled());

        QTest::mouseClick(screen->residencyBox(), Qt::LeftButton);
        QVERIFY(screen->continueButton()->isEnabled());
        QVERIFY(screen->signInButton()->isEnabled());
        // Choosing the chosen row again keeps it.
        QTest::mouseClick(rowNamed(screen, QStringLiteral("San Isidro")), Qt::LeftButton);
        QCOMPARE(screen->selectedBarangay()->id, 3);
        QVERIFY(rowNamed(screen, QStringLiteral("San Isidro"))->isSelected());

        QTest::keyClicks(screen->searchField(), QStringLiteral("ZZZ"));
        QVERIFY(screen->showsNoMatch());
        // The choice is held apart from the rows on show, so a search that hides its row changes
        // neither the strip nor the buttons.
        QCOMPARE(screen->selectedStripText(), QStringLiteral("Selected: San Isidro"));
        QVERIFY(screen->continueButton()->isEnabled());

        screen->searchField()->setText(QStringLiteral("SAN "));
        QVERIFY(!screen->showsNoMatch());
        // The query is trimmed and case is ignored, so "SAN " matches three of the four names.
        QCOMPARE(screen->optionList()->rows().size(), 3);
        // The chosen row was gone while nothing matched; now that it is back it has to be marked
        // as selected again.
        QVERIFY(rowNamed(screen, QStringLiteral("San Isidro"))->isSelected());
        QVERIFY(!rowNamed(screen, QStringLiteral("Santa Cruz"))->isSelected());
    }

    void barangayList_isUsableFromTheKeyboard() {
        OnboardingFixture f;
        QVERIFY(f.listening);
        auto *screen = f.open();
        QVERIFY(f.window->show());
        QTRY_COMPARE(screen->barangayArea(), RegistrationOnboardingScreen::BarangayArea::list);
        // Typing goes straight into the search.
        QTRY_COMPARE(f.window->window->focusWidget(), screen->searchField());

        // Several matches and none reached: Enter chooses nothing.
        QTest::keyClicks(screen->searchField(), QStringLiteral("san"));
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QVERIFY(!screen->selectedBarangay());
        // The arrows move from the search along the matches; Enter takes the one reached.
        QTest::keyClick(screen->searchField(), Qt::Key_Down);
        // The matches for "san" keep the server's order: the first Down reaches Santa Cruz, this
        // one San Isidro.
        QTest::keyClick(screen->searchField(), Qt::Key_Down);
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QCOMPARE(screen->selectedBarangay()->name, QStringLiteral("San Isidro"));
        // Taking a match with Enter leaves the query as typed, so the narrowed list stays in
        // place.
        QCOMPARE(screen->searchField()->text(), QStringLiteral("san"));

        // One match: Enter takes it.
        screen->searchField()->setText(QStringLiteral("guil"));
        // Key_Enter is the keypad's key and Key_Return, used above, the main one; the search
        // accepts both.
        QTest::keyClick(screen->searchField(), Qt::Key_Enter);
        QCOMPARE(screen->selectedBarangay()->name, QStringLiteral("Camp Aguila"));

        // In the list itself: arrows, End and Space.
        screen->searchField()->clear();
        BarangayOptionList *list = screen->optionList();
        QCOMPARE(list->focusPolicy(), Qt::StrongFocus);
        // With the search cleared all four rows are back, and the current one is Camp Aguila, the
        // last choice, at index 2. Up then leads to index 1 and End to index 3, San Antonio, which
        // Space selects.
        QCOMPARE(list->currentIndex(), 2);
        QTest::keyClick(list, Qt::Key_Up);
        QVERIFY(list->rows()[1]->isCurrent());
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(screen->selectedBarangay()->name, QStringLiteral("San Antonio"));
        QVERIFY(list->rows()[3]->isSelected());
    }

    void wayForward_savesTheChoice_thenOpensItsScreen_data() {
        QTest::addColumn<bool>("toRegister");
        QTest::newRow("continue to create account") << true;
        QTest::newRow("already have an account") << false;
    }
    void wayForward_savesTheChoice_thenOpensItsScreen() {
        QFETCH(bool, toRegister);
        OnboardingFixture f;
        QVERIFY(f.listening);
        AuthScreenWindow &w = *f.window;
        auto *screen = f.open();
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayArea(), RegistrationOnboardingScreen::BarangayArea::list);
        screen->residencyBox()->setChecked(true);
        QTest::mouseClick(rowNamed(screen, QStringLiteral("Camp Aguila")), Qt::LeftButton);
        QTest::mouseClick(toRegister ? screen->continueButton() : screen->signInButton(), Qt::LeftButton);

        // One page lies below the onboarding screen, so a depth of 3 means the next screen was
        // pushed on top of it. It is polled because the choice is written to the store first, in a
        // task.
        QTRY_COMPARE(w.navigator->depth(), 3);
        // Once the next screen is up, the choice must already be stored. The text is compared as a
        // whole, so the order of the keys and the spacing count too.
        QCOMPARE(runTask(w.store->read(CitizenOnboardingStorage::selectionKey)),
                 std::optional<QString>(R"({"barangay_id":12,"barangay_code":"VLM-012","barangay_name":"Camp Aguila",)"
                                        R"("confirmed_valmorant_resident":true})"));
        if (toRegister) {
            // The cast gives null for a screen of another type, so it is checked before the
            // selection is read. The form must have received the barangay that was clicked, id 12.
            auto *form = qobject_cast<RegisterScreen *>(w.navigator->top());
            QVERIFY(form);
            QCOMPARE(form->selection().barangayId, 12);
            QCOMPARE(form->selection().barangayName, QStringLiteral("Camp Aguila"));
        } else {
            QVERIFY(qobject_cast<LoginScreen *>(w.navigator->top()));
        }

        // A later visit starts afresh, whatever was saved.
        auto *again = f.open();
        QTRY_COMPARE(again->barangayArea(), RegistrationOnboardingScreen::BarangayArea::list);
        QVERIFY(!again->selectedBarangay());
        QVERIFY(!again->residencyBox()->isChecked());
        QCOMPARE(again->selectedStripText(), QString());
    }

    void failedWrite_isReported_andTheScreenStays_data() {
        QTest::addColumn<bool>("toRegister");
        QTest::newRow("continue to create account") << true;
        QTest::newRow("already have an account") << false;
    }
    void failedWrite_isReported_andTheScreenStays() {
        QFETCH(bool, toRegister);
        OnboardingFixture f;
        QVERIFY(f.listening);
        AuthScreenWindow &w = *f.window;
        // Has to replace the shared store before the button is clicked, since that is when the
        // choice is written.
        SecureStore::setShared(std::make_shared<FailingWriteStore>());
        auto *screen = f.open();
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayArea(), RegistrationOnboardingScreen::BarangayArea::list);
        screen->residencyBox()->setChecked(true);
        QTest::mouseClick(rowNamed(screen, QStringLiteral("San Isidro")), Qt::LeftButton);
        QTest::mouseClick(toRegister ? screen->continueButton() : screen->signInButton(), Qt::LeftButton);

        // The message appears when the failed write has come back, so it is waited for; the checks
        // after it then see the settled state.
        QTRY_VERIFY(w.snackBar->isVisible());
        QCOMPARE(w.snackBar->currentText(), QStringLiteral("Your barangay choice could not be saved. Please try again."));
        QCOMPARE(w.navigator->top(), screen);
        // The starting page and this screen: nothing was pushed after the failure.
        QCOMPARE(w.navigator->depth(), 2);
        // The choice stays on screen for another attempt.
        QCOMPARE(screen->selectedBarangay()->id, 3);
        QVERIFY(screen->continueButton()->isEnabled());
    }

    void failedList_showsItsSentence_andRetryLoadsAgain() {
        OnboardingFixture f;
        QVERIFY(f.listening);
        // Replaces the fixture's good answer for the same path, and must do so before the screen
        // opens and asks for the list.
        f.server.route("GET", barangaysPath,
                       ScriptedResponse::json(422, R"({"message":"Invalid.","errors":{"city":["Unknown city."]}})"));
        auto *screen = f.open();
        QVERIFY(f.window->show());
        QTRY_COMPARE(screen->barangayArea(), RegistrationOnboardingScreen::BarangayArea::failed);
        // The sentence from the field's error is shown, not the general "Invalid." of the message.
        QCOMPARE(screen->errorText(), QStringLiteral("Unknown city."));
        // The rest of the panel stays usable.
        QTest::mouseClick(screen->residencyBox(), Qt::LeftButton);
        QVERIFY(screen->residencyBox()->isChecked());
        QVERIFY(screen->searchField()->isEnabled());
        QVERIFY(!screen->continueButton()->isEnabled());

        // The good answer must be in place before the retry is clicked, or the second load would
        // fail like the first.
        f.server.route("GET", barangaysPath, ScriptedResponse::json(200, barangayList));
        QTest::mouseClick(screen->retryButton(), Qt::LeftButton);
        // Checked without waiting: the click itself has to switch to loading and clear the old
        // sentence, before the new answer can arrive.
        QCOMPARE(screen->barangayArea(), RegistrationOnboardingScreen::BarangayArea::loading);
        QCOMPARE(screen->errorText(), QString());
        QTRY_COMPARE(screen->barangayArea(), RegistrationOnboardingScreen::BarangayArea::list);
        QCOMPARE(screen->optionList()->rows().size(), 4);
        QVERIFY(!screen->selectedBarangay());
    }

    void back_leavesWithoutSaving() {
        OnboardingFixture f;
        QVERIFY(f.listening);
        AuthScreenWindow &w = *f.window;
        auto *screen = f.open();
        QVERIFY(w.show());
        QTRY_COMPARE(screen->barangayArea(), RegistrationOnboardingScreen::BarangayArea::list);
        screen->residencyBox()->setChecked(true);
        QTest::mouseClick(rowNamed(screen, QStringLiteral("San Isidro")), Qt::LeftButton);
        QCOMPARE(screen->backButton()->toolTip(), QStringLiteral("Back"));
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QCOMPARE(w.navigator->depth(), 1);
        // Both conditions were met, yet nothing was stored: choosing alone doesn't write, taking
        // one of the two ways forward does.
        QCOMPARE(runTask(w.store->read(CitizenOnboardingStorage::selectionKey)), std::nullopt);
    }

    void closedWhileLoading_changesNothing() {
        OnboardingFixture f;
        QVERIFY(f.listening);
        f.server.route("GET", barangaysPath, ScriptedResponse{200, {}, {}, 0, true});
        // Turns null when the navigator destroys the screen, which the wait below depends on.
        QPointer<RegistrationOnboardingScreen> screen = f.open();
        QVERIFY(f.window->show());
        // The request must have reached the server before the pop, so that the screen is closed
        // with its load already begun.
        QTRY_COMPARE(f.server.requests().size(), 1);
        QVERIFY(f.window->navigator->pop());
        QTRY_VERIFY(!screen);
        // A load whose screen is gone must not report anything in the window that remains.
        QVERIFY(!f.window->snackBar->isVisible());
    }

    void contextPanel_showsFrom980OfContentWidth_data() {
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<bool>("shown");
        QTest::newRow("979") << 979 << false;
        QTest::newRow("980") << 980 << true;
    }
    void contextPanel_showsFrom980OfContentWidth() {
        QFETCH(int, contentWidth);
        QFETCH(bool, shown);
        // The window is 48 wider than the content width under test: 1027 gives 979, one short of
        // the limit, and 1028 gives 980, which is enough.
        OnboardingFixture f(QSize(contentWidth + 48, 800));
        auto *screen = f.open();
        QVERIFY(f.window->show());
        // Read straight after showing, without waiting for the list, as the panel depends on the
        // width.
        QCOMPARE(screen->isContextPanelShown(), shown);
    }
};

QTEST_MAIN(TestRegistrationOnboardingScreen)
#include "tst_registration_onboarding_screen.moc"
