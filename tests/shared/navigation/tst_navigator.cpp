/*
 * Exercises a page stack through pushing, replacing, popping, resetting to a new root and the
 * Escape key, checking which page ends on top and when the pages that left are destroyed. QPointer
 * handles stand for the pages whose lifetime matters, because they turn null when the widget dies.
 * The deletion tests run no event loop of their own, so flushDeletes() has to come before a page
 * is expected to be gone.
 */
#include "shared/navigation/navigator.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace tovran;

namespace {

QWidget *page(const QString &name) {
    auto *widget = new QLabel(name);
    widget->setObjectName(name);
    return widget;
}

// Pages handed back by the navigator go with deleteLater().
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT

private slots:
    void pushReplacePop_keepTheStackAndDeleteWhatLeaves() {
        Navigator navigator;
        navigator.push(page("root"));
        QPointer<QWidget> login = page("login");
        navigator.push(login);
        QCOMPARE(navigator.top(), login.data());
        QCOMPARE(Navigator::of(login), &navigator);

        // The new page takes the place of login: the stack goes from root, login to root,
        // register, so the depth stays 2.
        QPointer<QWidget> register_ = page("register");
        navigator.replace(register_);
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.top(), register_.data());
        flushDeletes();
        QVERIFY(!login);

        QVERIFY(navigator.pop());
        flushDeletes();
        QVERIFY(!register_);
        QCOMPARE(navigator.top()->objectName(), QStringLiteral("root"));
        // The first page stays.
        QVERIFY(!navigator.pop());
        QCOMPARE(navigator.depth(), 1);
    }

    void popToFirst_closesEveryPageAbove() {
        Navigator navigator;
        QPointer<QWidget> root = page("root");
        navigator.push(root);
        QList<QPointer<QWidget>> above;
        for (int i = 0; i < 3; ++i) {
            above << QPointer<QWidget>(page(QString::number(i)));
            navigator.push(above.last());
        }
        // Created after the pushes, so the count covers popToFirst() alone: three pages leave, yet
        // listeners hear of it once.
        QSignalSpy changes(&navigator, &Navigator::pagesChanged);
        navigator.popToFirst();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.top(), root.data());
        flushDeletes();
        for (const auto &widget : above) QVERIFY(!widget);
        QVERIFY(root);
    }

    void setRoot_replacesTheWholeStack() {
        Navigator navigator;
        QPointer<QWidget> splash = page("splash");
        QPointer<QWidget> login = page("login");
        navigator.push(splash);
        navigator.push(login);
        navigator.setRoot(page("home"));
        flushDeletes();
        QVERIFY(!splash);
        QVERIFY(!login);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.top()->objectName(), QStringLiteral("home"));
    }

    // A page may close itself from one of its own slots.
    void pageThatPopsItself_isDeletedAfterItsSlotReturns() {
        Navigator navigator;
        navigator.push(page("root"));
        QPointer<QWidget> dialogPage = page("self");
        navigator.push(dialogPage);
        // Having the page as context ties this connection to its life: once the page is destroyed
        // the slot can no longer run.
        QObject::connect(&navigator, &Navigator::pagesChanged, dialogPage, [&] { QVERIFY(dialogPage); });
        // In the page's own thread invokeMethod() runs the function at once, so pop() is called
        // while the page is still the receiver of a running call.
        QMetaObject::invokeMethod(dialogPage, [&] {
            Navigator::of(dialogPage)->pop();
            QVERIFY(dialogPage); // still alive inside its own slot
        });
        flushDeletes();
        QVERIFY(!dialogPage);
    }

    void escape_goesBackButNeverBelowTheFirstPage() {
        QWidget window;
        auto *navigator = new Navigator(&window);
        navigator->resize(300, 200);
        navigator->push(page("root"));
        navigator->push(page("login"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        navigator->top()->setFocus();
        QTest::keyClick(navigator->top(), Qt::Key_Escape);
        QCOMPARE(navigator->depth(), 1);
        // The first Escape takes the depth from 2 to 1; this one finds a single page and must
        // leave it.
        QTest::keyClick(navigator->top(), Qt::Key_Escape);
        QCOMPARE(navigator->depth(), 1);
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
