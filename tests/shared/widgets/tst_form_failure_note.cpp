/*
 * Runs the failure note, the dialog that closes around it and the store of kept forms against real
 * widgets. The refused session, the sign-in handler and the kept forms are reached through static
 * calls, so they outlive any one test and are reset after each. The note tests set the session
 * state first, then show a failure, then read the note's text, visibility and sign-in offer. Where
 * the effect comes after the call that causes it, the test waits with a retrying check.
 */
#include "core/auth/session_refusal.h"
#include "core/network/api_exception.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/form_failure_note.h"
#include "shared/widgets/kept_forms.h"
#include "shared/widgets/load_state.h"
#include "shared/widgets/value_dialog.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace tovran;

// The one piece every form dialog shows its failure with, and the store that
// keeps a form while its user signs in again.
class TstFormFailureNote : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::prepareApplication(); }
    // Qt Test calls this after each test function and each data row, also when one fails. Dropping
    // the handler matters most: one test installs a lambda that holds references to its own
    // locals, which are gone once it returns.
    void cleanup() {
        SessionRefusal::clear();
        SignInAgain::setHandler({});
        KeptForms::clear();
    }

    void offersSignInAgain_onlyWhileTheSessionIsRefused() {
        FormFailureNote note;
        QVERIFY(note.isHidden());
        note.showFailure(QStringLiteral("The email has already been taken."));
        QCOMPARE(note.text(), QStringLiteral("The email has already been taken."));
        QVERIFY(!note.offersSignInAgain());
        SessionRefusal::noteRefused();
        note.showFailure(QStringLiteral("Your session has expired. Please sign in again."));
        QVERIFY(note.offersSignInAgain());
        // Accepted again (another call went through): nothing to sign in for.
        SessionRefusal::clear();
        // The note is not touched between the two checks, so its answer has to follow the session
        // state and not what was true when the failure was shown.
        QVERIFY(!note.offersSignInAgain());
        note.clear();
        QCOMPARE(note.text(), QString());
    }

    // Once the note has offered "Sign in again", a form clearing its messages
    // leaves the refusal and its button for as long as the session is refused;
    // accepted again, the note goes. A failure of another kind clears as before.
    void clearedByItsForm_keepsTheRefusalUntilAccepted_data() {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("afterClear");
        const QString refusal = QStringLiteral("Your session has expired. Please sign in again.");
        QTest::newRow("the refusal") << true << refusal << refusal;
        // The expected text differs from the shown one: clearing drops the form's own message and
        // puts the refusal wording in its place, though this row never passes that wording to the
        // note.
        QTest::newRow("the form's own check, while refused")
            << true << QStringLiteral("Enter a name for the cloned template.") << refusal;
        QTest::newRow("another failure") << false << QStringLiteral("The email has already been taken.") << QString();
    }
    void clearedByItsForm_keepsTheRefusalUntilAccepted() {
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        QFETCH(QString, afterClear);
        QWidget form;
        auto *note = new FormFailureNote;
        (new QVBoxLayout(&form))->addWidget(note);
        // A child counts as visible only when its parents are shown, so without this the
        // visibility check would fail for the refused rows.
        form.show();
        if (refused) SessionRefusal::noteRefused();
        note->showFailure(shown);
        note->clear();
        QCOMPARE(note->text(), afterClear);
        QCOMPARE(note->isVisible(), refused);
        QCOMPARE(note->offersSignInAgain(), refused);
        // Clearing a second time must change nothing, since a form may clear its messages
        // repeatedly while the session stays refused.
        note->clear();
        QCOMPARE(note->text(), afterClear);

        // The note has to empty and hide itself here, with no further call from the form.
        SessionRefusal::clear();
        QVERIFY(note->isHidden());
        QCOMPARE(note->text(), QString());
    }

    // The form is kept first, its dialog closes, and sign-in opens after the click.
    void signInAgain_keepsTheForm_closesItsDialog_thenSignsIn() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.show();
        auto *dialog = new ValueDialog(&window);
        auto *layout = new QVBoxLayout(dialog);
        auto *note = new FormFailureNote;
        layout->addWidget(note);
        QStringList steps;
        note->setKeepForm([&steps, dialog] { steps << (dialog->isVisible() ? "kept while open" : "kept too late"); });
        // By the time this runs the dialog must be closed, so the widget passed on is expected to
        // be the window beneath it.
        SignInAgain::setHandler([&steps, dialog, &window](QWidget *from) {
            steps << (from == &window && !dialog->isVisible() ? "signed in from the window" : "signed in wrongly");
        });
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        SessionRefusal::noteRefused();
        note->showFailure(QStringLiteral("Your session has expired. Please sign in again."));
        QTest::mouseClick(note->signInAgainButton(), Qt::LeftButton);
        // Read straight after the click, the list holds one step. A sign-in started inside the
        // click would already have added the second.
        QCOMPARE(steps, QStringList{"kept while open"});
        QVERIFY(!dialog->isVisible());
        // The dialog closes without a value, so it can't be mistaken for a completed form.
        QVERIFY(!dialog->value());
        // Retrying runs the event loop, which lets the deferred sign-in happen. The extra
        // parentheses keep the macro from splitting the list at its comma.
        QTRY_COMPARE(steps, (QStringList{"kept while open", "signed in from the window"}));
        // Deleted while the step list still exists, because the note's callback refers to it; the
        // window would delete its child only after the list is gone.
        delete dialog;
    }

    // Shown at the end of a form taller than its dialog, the note scrolls into view.
    void failureAtTheEndOfALongForm_isBroughtIntoView() {
        QWidget window;
        AppTheme::apply(&window, AppTheme::lightTheme());
        window.resize(500, 300);
        auto *scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        scroll->resize(480, 200);
        auto *form = new QWidget;
        auto *layout = new QVBoxLayout(form);
        auto *fields = new QWidget;
        // At 900 pixels the fields push the note well below the 200 pixel scroll area, so it can't
        // be in view unless something scrolls.
        fields->setMinimumHeight(900);
        layout->addWidget(fields);
        auto *note = new FormFailureNote;
        layout->addWidget(note);
        scroll->setWidget(form);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        note->showFailure(QStringLiteral("The email has already been taken."));
        // The note's position is mapped to the viewport, so it already includes the scroll offset:
        // unscrolled, its top is at 900 or more. The whole note must fit, not just an edge.
        const auto inView = [&] {
            const QRect onViewport(note->mapTo(scroll->viewport(), QPoint(0, 0)), note->size());
            return scroll->viewport()->rect().contains(onViewport);
        };
        QTRY_VERIFY(inView());
    }

    void failure_carriesTheServersFieldMessages() {
        ApiException refusal(QStringLiteral("The email has already been taken."), 422);
        refusal.setFieldErrors({{QStringLiteral("email"), QStringLiteral("The email has already been taken.")}});
        const FormFailure failure = FormFailure::from(std::make_exception_ptr(refusal));
        QCOMPARE(failure.message, QStringLiteral("The email has already been taken."));
        QCOMPARE(failure.fieldErrors.size(), 1);
        QCOMPARE(failure.fieldErrors.first().first, QStringLiteral("email"));
        // An exception that isn't an API one still gives a message, taken from its what() text.
        QCOMPARE(FormFailure::from(std::make_exception_ptr(std::runtime_error("Broken."))).message,
                 QStringLiteral("Broken."));
    }

    void keptForm_isForTheSameAccount_once() {
        KeptForms::keep(QStringLiteral("form"), 1, QStringLiteral("typed"));
        QCOMPARE(KeptForms::take<QString>(QStringLiteral("form"), 1), std::optional<QString>(QStringLiteral("typed")));
        // Taking a form removes it, so a second take with the same key and account finds nothing.
        QCOMPARE(KeptForms::take<QString>(QStringLiteral("form"), 1), std::nullopt);

        // Another account never sees it, and it is gone for the first one too.
        KeptForms::keep(QStringLiteral("form"), 1, QStringLiteral("typed"));
        QCOMPARE(KeptForms::take<QString>(QStringLiteral("form"), 2), std::nullopt);
        QCOMPARE(KeptForms::take<QString>(QStringLiteral("form"), 1), std::nullopt);

        KeptForms::keep(QStringLiteral("form"), 1, QStringLiteral("typed"));
        KeptForms::clear();
        QCOMPARE(KeptForms::take<QString>(QStringLiteral("form"), 1), std::nullopt);
        QCOMPARE(KeptForms::take<int>(QStringLiteral("other"), 1), std::nullopt);
    }
};

QTEST_MAIN(TstFormFailureNote)
#include "tst_form_failure_note.moc"
