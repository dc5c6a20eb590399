/*
 * Attaches a session controller to a widget and looks it up from the widgets below, where the
 * nearest one above wins. A lookup with a callback is told of changes until its widget is deleted,
 * and a lookup after the controller's end gives null.
 */
#include "core/auth/auth_controller.h"
#include "core/platform/encrypted_file_store.h"
#include "shared/auth/auth_scope.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace tovran;

class TestAuthScope : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(dir_.path()));
    }

    void read_findsTheNearestScopeAbove() {
        AuthController outerController, innerController;
        QWidget root;
        // The chain is root, middle, leaf. The leaf reads null first, then the outer controller
        // two levels up, then the inner one a level up.
        auto *middle = new QWidget(&root);
        auto *leaf = new QWidget(middle);
        QVERIFY(!AuthScope::read(leaf));
        AuthScope::install(&root, &outerController);
        QCOMPARE(AuthScope::read(leaf), &outerController);
        AuthScope::install(middle, &innerController);
        QCOMPARE(AuthScope::read(leaf), &innerController);
        QCOMPARE(AuthScope::read(&root), &outerController);
    }

    void of_callsBackOnEveryChange_whileTheWidgetLives() {
        AuthController controller;
        QWidget root;
        AuthScope::install(&root, &controller);
        auto *screen = new QWidget(&root);
        int calls = 0;
        QCOMPARE(AuthScope::of(screen, [&calls] { ++calls; }), &controller);
        emit controller.changed();
        emit controller.changed();
        QCOMPARE(calls, 2);
        // The callback holds a reference to calls, so it must end with the screen: the third
        // emission leaves the count at 2.
        delete screen;
        emit controller.changed();
        QCOMPARE(calls, 2);
    }

    void controllerGone_readsNull() {
        QWidget root;
        {
            // The controller dies with this block while root and its scope live on.
            AuthController controller;
            AuthScope::install(&root, &controller);
        }
        QVERIFY(!AuthScope::read(&root));
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(TestAuthScope)
#include "tst_auth_scope.moc"
