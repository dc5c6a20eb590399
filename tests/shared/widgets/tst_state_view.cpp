/*
 * Checks what a page shows while its data is loading, missing, failed or out of date. presentLoad
 * turns the facts of a load into a kind, a message and an action; StateView fills the page with a
 * state, and NotCurrentStrip marks data that is still shown after a failure. A refused session
 * changes the offered action from a retry to signing in again. The refusal and the sign-in handler
 * are set through static calls and outlive a test, so the test that sets them also clears them.
 */
#include "shared/widgets/state_view.h"

#include "core/auth/session_refusal.h"
#include "shared/theme/app_theme.h"
#include "support/text_contrast.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace tovran;

class TestStateView : public QObject {
    Q_OBJECT

private slots:
    void failed_showsServerTextLiterallyWithTryAgain() {
        StateView view;
        // isVisible() is false for a child of a hidden widget, so the view is shown before its
        // button is checked.
        view.show();
        // Text with markup in it, as a server might send. A label left on automatic format would
        // take it for rich text and draw it large and bold.
        const QString hostile = QStringLiteral("<b style=\"font-size:40px\">SYSTEM NOTICE</b>");
        view.showFailed(QStringLiteral("Could not load"), hostile);
        QCOMPARE(view.kind(), StateView::Kind::failed);
        QCOMPARE(view.text(), hostile);
        for (QLabel *label : view.findChildren<QLabel *>()) {
            // Only labels that carry the server's text are checked; the title and others may use
            // another format.
            if (label->text() == hostile) QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QVERIFY(view.actionButton()->isVisible());
        // showFailed was given no action text, so this is the label it supplies itself.
        QCOMPARE(view.actionButton()->text(), QStringLiteral("Try again"));
        QSignalSpy spy(&view, &StateView::actionTriggered);
        QTest::mouseClick(view.actionButton(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }

    void loadingAndEmpty_haveNoAction() {
        StateView view;
        view.show();
        view.showLoading(QStringLiteral("Loading stations"));
        QCOMPARE(view.kind(), StateView::Kind::loading);
        QVERIFY(!view.actionButton()->isVisible());
        view.setState(StateView::Kind::empty, QStringLiteral("No stations"));
        // The view is on screen, so this can only mean that the button itself is hidden.
        QVERIFY(!view.actionButton()->isVisible());
        QCOMPARE(view.text(), QString());
    }

    // What a page shows for each state of its data: never loaded, loading,
    // loaded, failed with data held, failed without, and after a 401.
    void presentLoad_data() {
        using Kind = LoadPresentation::Kind;
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QString>("failure");  // empty: none
        QTest::addColumn<bool>("refused");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        const QString down = QStringLiteral("The server is temporarily unavailable.");
        // Before the first load starts there is neither data nor a failure, and the page reads as
        // loading rather than as empty.
        QTest::newRow("never loaded") << false << false << QString() << false << Kind::loading << "" << "";
        QTest::newRow("first load") << true << false << QString() << false << Kind::loading << "" << "";
        QTest::newRow("loaded") << false << true << QString() << false << Kind::content << "" << "";
        // Data already held stays on the page during a refresh, so it does not flicker back to the
        // loading state.
        QTest::newRow("refreshing held data") << true << true << QString() << false << Kind::content << "" << "";
        QTest::newRow("failed without data") << false << false << down << false << Kind::failed << down << "Try again";
        // With no data to show, a running retry takes precedence over the failure before it, and
        // message and action are both gone.
        QTest::newRow("retrying a failure") << true << false << down << false << Kind::loading << "" << "";
        // A failure does not take held data off the page; it only adds the note that the data is
        // not current.
        QTest::newRow("failed with data") << false << true << down << false << Kind::notCurrent
                                          << "Not current: " + down << "Try again";
        QTest::newRow("401 without data") << false << false << "Unauthenticated." << true << Kind::failed
                                          << "Unauthenticated." << "Sign in again";
        QTest::newRow("401 with data") << false << true << "Unauthenticated." << true << Kind::notCurrent
                                       << "Not current: Unauthenticated." << "Sign in again";
    }
    void presentLoad() {
        QFETCH(bool, loading);
        QFETCH(bool, hasData);
        QFETCH(QString, failure);
        QFETCH(bool, refused);
        QFETCH(LoadPresentation::Kind, kind);
        QFETCH(QString, message);
        QFETCH(QString, action);
        // The qualified name is needed because this slot has the same name and hides the free
        // function. An empty failure from the table is passed as no failure at all.
        const LoadPresentation shown = tovran::presentLoad(
            {loading, hasData, failure.isEmpty() ? std::nullopt : std::optional(failure), refused});
        QCOMPARE(shown.kind, kind);
        QCOMPARE(shown.message, message);
        QCOMPARE(shown.actionText, action);
        // A refusal shows only through a failure that is on view: the first load and a retry
        // without data show loading and offer nothing to press.
        QCOMPARE(shown.signInAgain, refused && !failure.isEmpty() && !(loading && !hasData));
        QCOMPARE(shown.showsData(), kind == LoadPresentation::Kind::content || kind == LoadPresentation::Kind::notCurrent);
    }

    // Held data says since when it is not current: the time alone today, the date too before.
    void notCurrent_namesTheLastUpdate() {
        // Passing a fixed present keeps the result independent of the day the test is run.
        const QDateTime now(QDate(2026, 3, 2), QTime(10, 0));
        QCOMPARE(lastUpdatedText(QDateTime(QDate(2026, 3, 2), QTime(9, 5)), now), QStringLiteral("9:05 AM"));
        // 21:40 the evening before is little more than twelve hours back, yet the date is named:
        // the calendar day decides, not the hours passed.
        QCOMPARE(lastUpdatedText(QDateTime(QDate(2026, 3, 1), QTime(21, 40)), now), QStringLiteral("Mar 1, 9:40 PM"));
        const LoadPresentation shown = tovran::presentLoad(loadFacts(false, true, QStringLiteral("Down.")),
                                                           QDateTime::currentDateTime().addSecs(-60));
        // The time in the middle follows the clock, and just after midnight it includes a date, so
        // only the text around it is compared.
        QVERIFY2(shown.message.startsWith(QStringLiteral("Not current (last updated ")) &&
                     shown.message.endsWith(QStringLiteral("): Down.")),
                 qPrintable(shown.message));
    }

    void counters_readDashWithoutData() {
        // Zero is a real count when there is data and must not look the same as a count that is
        // not known.
        QCOMPARE(countText(0, true), QStringLiteral("0"));
        QCOMPARE(countText(0, false), QStringLiteral("\u2014"));
        QCOMPARE(countText(std::optional<qint64>(12)), QStringLiteral("12"));
    }

    // After a 401 every failed view offers "Sign in again" and runs the
    // application's sign-in instead of a retry; once a session works again it retries.
    void refusedSession_failedViewsOfferSignInAgain() {
        QWidget *signInFrom = nullptr;
        SignInAgain::setHandler([&signInFrom](QWidget *from) { signInFrom = from; });
        // Noted before setState, because the view settles its action when the state is set.
        SessionRefusal::noteRefused();
        StateView view;
        QSignalSpy retries(&view, &StateView::actionTriggered);
        view.setState(StateView::Kind::failed, QStringLiteral("Unable to load users"),
                      QStringLiteral("Unauthenticated."), QStringLiteral("Retry"));
        QVERIFY(view.offersSignInAgain());
        QCOMPARE(view.actionButton()->text(), QStringLiteral("Sign in again"));
        view.actionButton()->click();
        QCOMPARE(signInFrom, &view);
        // The click went to the handler instead of the signal, so the page does not retry with a
        // session that was refused.
        QCOMPARE(retries.count(), 0);

        NotCurrentStrip strip;
        strip.showFor(tovran::presentLoad(loadFacts(false, true, QStringLiteral("Unauthenticated."))));
        QVERIFY(!strip.isHidden());
        QCOMPARE(strip.actionButton()->text(), QStringLiteral("Sign in again"));
        // Reset so that the next value can only come from the strip's own button.
        signInFrom = nullptr;
        strip.actionButton()->click();
        QCOMPARE(signInFrom, &strip);

        SessionRefusal::clear();
        // With the refusal cleared, the state is set again and the caller's own action text is
        // back in use, with the click leading to a retry.
        view.setState(StateView::Kind::failed, QStringLiteral("Unable to load users"),
                      QStringLiteral("The server is temporarily unavailable."), QStringLiteral("Retry"));
        QCOMPARE(view.actionButton()->text(), QStringLiteral("Retry"));
        view.actionButton()->click();
        QCOMPARE(retries.count(), 1);
        // With no failure the data is current, so the strip has nothing to say and hides itself.
        strip.showFor(tovran::presentLoad(loadFacts(false, true, std::nullopt)));
        QVERIFY(strip.isHidden());
        // The handler holds a reference to a local variable of this test, so it has to be removed
        // before the test returns.
        SignInAgain::setHandler({});
    }

    // The not-current strip's sentence reads on its band in both themes, as drawn.
    void notCurrentStrip_readsOnItsBand() {
        for (const bool dark : {false, true}) {
            QWidget window;
            AppTheme::apply(&window, AppTheme::theme(dark));
            auto *column = new QVBoxLayout(&window);
            auto *strip = new NotCurrentStrip;
            column->addWidget(strip);
            const QString failure = QStringLiteral("A network communication error occurred.");
            strip->showFor(tovran::presentLoad(loadFacts(false, true, failure)));
            window.resize(520, 60);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Looked up by object name, so renaming that widget in the strip breaks this test.
            auto *message = strip->findChild<QWidget *>(QStringLiteral("notCurrentMessage"));
            const QImage picture = strip->grab().toImage();
            // The picture is of the strip alone, so the message's corner is converted to the
            // strip's coordinates before measuring.
            const double contrast =
                test::measuredTextContrast(picture, QRect(message->mapTo(strip, QPoint()), message->size()));
            // Measured from the drawn pixels, not from the theme's colour values; on failure the
            // theme and the ratio found are printed.
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("dark %1: %2").arg(dark).arg(contrast)));
        }
    }
};

QTEST_MAIN(TestStateView)
#include "tst_state_view.moc"
