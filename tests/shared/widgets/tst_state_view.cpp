#include "shared/widgets/state_view.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tovran;

class TestStateView : public QObject {
    Q_OBJECT

private slots:
    void failed_showsServerTextLiterallyWithTryAgain() {
        StateView view;
        view.show();
        const QString hostile = QStringLiteral("<b style=\"font-size:40px\">SYSTEM NOTICE</b>");
        view.showFailed(QStringLiteral("Could not load"), hostile);
        QCOMPARE(view.kind(), StateView::Kind::failed);
        QCOMPARE(view.text(), hostile);
        for (QLabel *label : view.findChildren<QLabel *>()) {
            if (label->text() == hostile) QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QVERIFY(view.actionButton()->isVisible());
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
        QVERIFY(!view.actionButton()->isVisible());
        QCOMPARE(view.text(), QString());
    }
};

QTEST_MAIN(TestStateView)
#include "tst_state_view.moc"
