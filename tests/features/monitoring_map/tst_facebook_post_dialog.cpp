/*
 * Tests the dialog that shows a finished post caption, with a fake clipboard in place of the
 * system one. The dialog reaches the clipboard through the shared instance, so a fresh fake is
 * installed before each test. The tests then read back what was written and what the snack bar
 * shows.
 */
#include "features/monitoring_map/widgets/facebook_post_dialog.h"

#include "core/platform/clipboard.h"
#include "shared/widgets/snack_bar_host.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tovran;

namespace {
class FakeClipboard : public Clipboard {
public:
    bool writeText(const QString &text) override {
        if (refuse) return false;
        written = text;
        return true;
    }
    QString written;
    bool refuse = false;
};
} // namespace

class TestFacebookPostDialog : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeClipboard> clipboard_;

private slots:
    void init() {
        // A new fake for each run keeps the refuse flag and the written text of one test out of
        // the next.
        clipboard_ = std::make_shared<FakeClipboard>();
        Clipboard::setShared(clipboard_);
    }
    void cleanupTestCase() { Clipboard::setShared(nullptr); }

    void dateTimeLabels_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("label");
        // Month and day are padded to two digits, and hour 0 reads as 12 AM.
        QTest::newRow("midnight") << QDateTime(QDate(2026, 3, 4), QTime(0, 5)) << "03/04/2026 • 12:05 AM";
        QTest::newRow("noon") << QDateTime(QDate(2026, 11, 14), QTime(12, 0)) << "11/14/2026 • 12:00 PM";
        QTest::newRow("evening") << QDateTime(QDate(2026, 1, 1), QTime(23, 59)) << "01/01/2026 • 11:59 PM";
    }
    void dateTimeLabels() {
        QFETCH(QDateTime, time);
        QFETCH(QString, label);
        QCOMPARE(facebookPostDateTimeLabel(time), label);
    }

    void copy_putsTheCaptionOnTheClipboard_andStaysOpen() {
        // The caption carries markup on purpose: a label left to detect the format itself could
        // render the tags, so plain text is required for the caption to look the same as what is
        // copied.
        const QString caption = QStringLiteral("TITLE\n\n<b>North</b> & co");
        FacebookPostDialog dialog(QStringLiteral("Rainfall"), false, QDateTime(QDate(2026, 3, 4), QTime(14, 0)),
                                  caption);
        dialog.show();
        QCOMPARE(dialog.captionLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.captionLabel()->text(), caption);
        QVERIFY(!dialog.downloadButton()->isEnabled());
        QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
        QCOMPARE(clipboard_->written, caption);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.snackBar()->currentText(), QStringLiteral("Facebook caption copied to the clipboard."));
        QCOMPARE(dialog.snackBar()->durationMs(), 2000);
    }

    void refusedCopy_showsNothing() {
        clipboard_->refuse = true;
        FacebookPostDialog dialog(QStringLiteral("Rainfall"), true, QDateTime::currentDateTime(), QStringLiteral("x"));
        dialog.show();
        QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
        // With the write refused there must be no message that claims success, and the dialog
        // stays open.
        QVERIFY(!dialog.snackBar()->isShowing());
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TestFacebookPostDialog)
#include "tst_facebook_post_dialog.moc"
