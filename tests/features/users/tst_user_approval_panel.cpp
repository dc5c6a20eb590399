/*
 * Drives the approval panel without a backend: tests hand it made-up users and page numbers
 * through setData, click its buttons, and read back the visible labels or what the onApprove and
 * onReject callbacks received. A decision is a coroutine that waits for its dialog, so a click is
 * followed by a QTRY_ macro, which runs the event loop until the dialog has opened, closed or
 * called back. init and cleanup build and delete the window around each test, so no panel state
 * carries over. The card's text functions and the badge colours are checked directly, with no
 * panel involved.
 */
#include "features/users/widgets/confirm_dialog.h"
#include "features/users/widgets/user_approval_panel.h"
#include "features/users/widgets/user_badges.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace tovran;

namespace {
AdminUserModel applicant(qint64 id, AppRole role = AppRole::tovranStaff) {
    AdminUserModel user;
    user.id = id;
    user.name = QStringLiteral("Applicant %1").arg(id);
    user.email = QStringLiteral("a%1@x.ph").arg(id);
    user.role = role;
    user.approvalStatus = UserApprovalStatus::pending;
    user.approvalStatusLabel = QStringLiteral("Pending Approval");
    return user;
}

// `from` and `to` are optional because an empty page has no first or last row. A middle page reads
// meta(2, 3, 45, 21, 40): the second of three, rows 21 to 40 of 45.
AdminUsersPaginationMeta meta(int page, int lastPage, int total, std::optional<int> from, std::optional<int> to) {
    AdminUsersPaginationMeta m;
    m.currentPage = page;
    m.lastPage = lastPage;
    m.total = total;
    m.from = from;
    m.to = to;
    return m;
}

// A dialog is a window of its own, so it is looked up among the top-level widgets and not under
// the panel. The visibility check skips one that is closed but not yet deleted. Null means none is
// open, which lets QTRY_VERIFY(!openDialog()) wait for the closing.
ConfirmDialog *openDialog() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<ConfirmDialog *>(widget); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

// Matches the whole text exactly and returns null when no button has it; `in` itself must not be
// null.
QPushButton *button(QWidget *in, const QString &text) {
    for (auto *candidate : in->findChildren<QPushButton *>()) {
        if (candidate->text() == text) return candidate;
    }
    return nullptr;
}

// isVisibleTo asks whether the label would show if `in` did, so the result leaves out labels
// hidden inside `in` without depending on the window being on screen.
QStringList visibleTexts(QWidget *in) {
    QStringList texts;
    for (auto *label : in->findChildren<QLabel *>()) {
        if (label->isVisibleTo(in) && !label->text().isEmpty()) texts << label->text();
    }
    return texts;
}
} // namespace

class TstUserApprovalPanel : public QObject {
    Q_OBJECT

    QWidget *window_ = nullptr;
    // A child of window_, deleted with it; the pointer is stale from cleanup until the next init.
    UserApprovalPanel *panel_ = nullptr;

private slots:
    // These settings belong to the whole process, so they are made once, before init builds the
    // first widget.
    void initTestCase() {
        AppTheme::prepareApplication();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
    }
    // Qt Test calls this before each test function and again for each data row, so every row of
    // rejectReason starts with a new panel.
    void init() {
        window_ = new QWidget;
        AppTheme::apply(window_, AppTheme::lightTheme());
        panel_ = new UserApprovalPanel(window_);
        window_->resize(360, 700);
        // The window has no layout to stretch its child, so the panel gets the same size by hand.
        panel_->resize(360, 700);
        window_->show();
    }
    void cleanup() {
        delete window_;
        // A dialog closed with its window resumes its waiting decision from the
        // event loop; let that run here, so no decision outlives its test.
        QCoreApplication::processEvents();
    }

    // The column is optional so that an absent date and a blank one are separate rows, though both
    // must read "Not recorded".
    void formatDateTime_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("shown");
        // Tests run at UTC+8 (Asia/Manila).
        QTest::newRow("utc converted") << std::optional<QString>("2025-03-05T01:07:00Z") << "Mar 5, 2025 \u2022 9:07 AM";
        // 13:07 UTC plus eight hours is 21:07, shown as 9:07 PM; the fraction of a second must not
        // stop the parsing.
        QTest::newRow("microseconds") << std::optional<QString>("2025-03-05T13:07:00.000000Z") << "Mar 5, 2025 \u2022 9:07 PM";
        // The text already carries +08:00, so nothing is added, and hour 0 is written as 12 AM.
        QTest::newRow("offset") << std::optional<QString>("2025-03-05T00:30:00+08:00") << "Mar 5, 2025 \u2022 12:30 AM";
        QTest::newRow("no zone is local") << std::optional<QString>("2025-12-01T12:05:00") << "Dec 1, 2025 \u2022 12:05 PM";
        QTest::newRow("absent") << std::optional<QString>() << "Not recorded";
        QTest::newRow("blank") << std::optional<QString>("  ") << "Not recorded";
        // Text that is no date comes back unchanged, so the card still shows what it was given.
        QTest::newRow("unreadable") << std::optional<QString>("yesterday") << "yesterday";
    }
    void formatDateTime() {
        QFETCH(std::optional<QString>, text);
        QTEST(UserApprovalCard::formatDateTime(text), "shown");
    }

    void cardTexts() {
        AdminUserModel staff = applicant(1);
        // A barangay on a staff account does not narrow its scope. The same barangay on a BDRRM
        // account below does, and without one that account is city-wide as well.
        staff.barangay = AdminUserBarangay{4, "B4", "Poblacion"};
        QCOMPARE(UserApprovalCard::scopeText(staff), QStringLiteral("City-wide"));
        AdminUserModel responder = applicant(2, AppRole::bdrrm);
        QCOMPARE(UserApprovalCard::scopeText(responder), QStringLiteral("City-wide"));
        responder.barangay = AdminUserBarangay{4, "B4", "Poblacion"};
        QCOMPARE(UserApprovalCard::scopeText(responder), QStringLiteral("Poblacion"));
        QCOMPARE(UserApprovalCard::contactText(staff), QStringLiteral("No contact number"));
        staff.contactNumber = QStringLiteral(" 0917 ");
        QCOMPARE(UserApprovalCard::contactText(staff), QStringLiteral("0917"));
        QCOMPARE(UserApprovalCard::createdByText(staff), QStringLiteral("System / Unknown"));
        // A creator that is present but has no name gives an empty text; "System / Unknown" is
        // kept for an account with no creator at all.
        staff.createdByUser = AdminUserCompactUser{};
        QCOMPARE(UserApprovalCard::createdByText(staff), QString());
        // With no request time set, the creation time stands in for it. Once approvalRequestedAt
        // is set below, it wins: Mar 6 replaces Mar 5.
        staff.createdAt = QStringLiteral("2025-03-05T01:07:00Z");
        QCOMPARE(UserApprovalCard::requestedText(staff), QStringLiteral("Mar 5, 2025 \u2022 9:07 AM"));
        staff.approvalRequestedAt = QStringLiteral("2025-03-06T01:07:00Z");
        QCOMPARE(UserApprovalCard::requestedText(staff), QStringLiteral("Mar 6, 2025 \u2022 9:07 AM"));
    }

    void headerEmptyStateAndFooter() {
        panel_->setData({}, meta(1, 1, 0, std::nullopt, std::nullopt), false, false);
        QStringList texts = visibleTexts(panel_);
        QVERIFY(texts.contains("0 accounts require review"));
        QVERIFY(texts.contains("Approval queue clear"));
        QVERIFY(texts.contains("New TOVRAN Staff and BDRRM accounts will appear here."));
        QVERIFY(!texts.contains("No users"));  // no footer

        // One account switches both noun and verb to the singular, "account requires", where zero
        // took the plural.
        panel_->setData({applicant(7)}, meta(1, 1, 1, 1, 1), false, false);
        texts = visibleTexts(panel_);
        QVERIFY(texts.contains("1 account requires review"));
        QVERIFY(texts.contains("1-1 of 1 users"));
        QVERIFY(texts.contains("1/1"));
        QCOMPARE(panel_->cards().size(), 1);

        // The last page came back empty while others remain: the empty state
        // with a footer that still leads back.
        panel_->setData({}, meta(2, 2, 20, std::nullopt, std::nullopt), false, false);
        texts = visibleTexts(panel_);
        QVERIFY(texts.contains("Approval queue clear"));
        QVERIFY(texts.contains("2/2"));
        QToolButton *previous = nullptr;
        for (auto *tool : panel_->findChildren<QToolButton *>()) {
            // Found by tooltip, and the same pointer is used again after the next setData, so the
            // panel has to keep this button and update it in place.
            if (tool->toolTip() == "Previous approval page") previous = tool;
        }
        QVERIFY(previous && previous->isEnabled());
        // A spy counts from its construction on, so it has to exist before the click.
        QSignalSpy spy(panel_, &UserApprovalPanel::previousPageRequested);
        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);

        // Loading disables paging and refresh; reviewing disables every decision.
        panel_->setData({applicant(7), applicant(8)}, meta(2, 3, 45, 21, 40), true, true);
        // Page 2 of 3 has a page before it, so it is the loading flag that disables the button
        // here, not the position.
        QVERIFY(!previous->isEnabled());
        for (auto *card : panel_->cards()) {
            QVERIFY(!card->approveButton()->isEnabled());
            QVERIFY(!card->rejectButton()->isEnabled());
        }
    }

    void approveAsksFirst() {
        QList<qint64> approved;
        // The captured reference lives in the closure held by onApprove, not in the coroutine's
        // own frame, so the callback has to stay set while its task runs.
        panel_->onApprove = [&approved](AdminUserModel user) -> QCoro::Task<bool> {
            approved << user.id;
            co_return true;
        };
        panel_->setData({applicant(7)}, meta(1, 1, 1, 1, 1), false, false);
        QTest::mouseClick(panel_->cards().first()->approveButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        QVERIFY(visibleTexts(openDialog())
                    .contains("Approve Applicant 7 as TOVRAN Staff? The account can sign in after approval when it is active."));
        QTest::mouseClick(button(openDialog(), "Cancel"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog());
        // Checked once the dialog is gone: cancelling has not called the callback, and the same
        // card can be used again below.
        QVERIFY(approved.isEmpty());

        QTest::mouseClick(panel_->cards().first()->approveButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        QTest::mouseClick(button(openDialog(), "Approve"), Qt::LeftButton);
        QTRY_COMPARE(approved, QList<qint64>{7});
    }

    // A blank reason is sent as no reason at all, not as an empty string. Others lose their outer
    // white space, and of 1001 characters the first 1000 are kept.
    void rejectReason_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::newRow("blank") << "   \n " << std::optional<QString>();
        QTest::newRow("trimmed") << "  Not on staff list \n" << std::optional<QString>("Not on staff list");
        QTest::newRow("capped at 1000") << QString(1001, QLatin1Char('r')) << std::optional<QString>(QString(1000, QLatin1Char('r')));
    }
    void rejectReason() {
        QFETCH(QString, typed);
        // The outer optional tells whether the callback ran, the inner one is the reason it got.
        // With a single optional, a blank reason, sent as nullopt, would look like no call.
        std::optional<std::optional<QString>> received;
        panel_->onReject = [&received](AdminUserModel, std::optional<QString> reason) -> QCoro::Task<bool> {
            received = reason;
            co_return true;
        };
        panel_->setData({applicant(7, AppRole::bdrrm)}, meta(1, 1, 1, 1, 1), false, false);
        QTest::mouseClick(panel_->cards().first()->rejectButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        ConfirmDialog *dialog = openDialog();
        QVERIFY(visibleTexts(dialog).contains("Reject Applicant 7 as BDRRM User? The account will not be permitted to sign in."));
        auto *reason = dialog->findChild<QPlainTextEdit *>("rejectionReason");
        reason->setFocus();
        // Inserts the text in one go, as a paste does, so the limit has to hold for more than
        // single keystrokes.
        reason->insertPlainText(typed);
        // The limit applies in the field itself, before Reject is pressed.
        QVERIFY(reason->toPlainText().size() <= UserApprovalPanel::reasonMaxLength);
        QTest::mouseClick(button(dialog, "Reject"), Qt::LeftButton);
        QTRY_VERIFY(received.has_value());
        QTEST(*received, "sent");
    }

    // Tab leaves the reason for the buttons, as from any field; it is never typed.
    void rejectReason_tabMovesOnToTheButtons() {
        panel_->setData({applicant(7)}, meta(1, 1, 1, 1, 1), false, false);
        QTest::mouseClick(panel_->cards().first()->rejectButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        ConfirmDialog *dialog = openDialog();
        // Keyboard focus needs an active window: without this, hasFocus and
        // QApplication::focusWidget would not report the field.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *reason = dialog->findChild<QPlainTextEdit *>("rejectionReason");
        reason->setFocus();
        QTRY_VERIFY(reason->hasFocus());
        QTest::keyClicks(reason, QStringLiteral("Duplicate"));
        QTest::keyClick(reason, Qt::Key_Tab);
        QCOMPARE(reason->toPlainText(), QStringLiteral("Duplicate"));
        // QCOMPARE needs both sides to have one type, hence the cast to QWidget.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button(dialog, "Cancel")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button(dialog, "Reject")));
        // Ends the waiting decision inside this test; onReject was never set here.
        dialog->reject();
        QTRY_VERIFY(!openDialog());
    }

    void rejectCancelled_sendsNothing() {
        bool called = false;
        panel_->onReject = [&called](AdminUserModel, std::optional<QString>) -> QCoro::Task<bool> {
            called = true;
            co_return true;
        };
        panel_->setData({applicant(7)}, meta(1, 1, 1, 1, 1), false, false);
        QTest::mouseClick(panel_->cards().first()->rejectButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog());
        // This reject() is the dialog's own dismissal and not its "Reject" button, so it must
        // count as a cancel.
        openDialog()->reject();  // dismissed
        QTRY_VERIFY(!openDialog());
        QVERIFY(!called);
    }

    void badgeColours() {
        // QColor takes a plain RGB number as opaque and ignores its alpha bits, so six digits are
        // enough.
        QCOMPARE(userRoleChipColors(AppRole::bdrrm),
                 (UserBadgeColors{QColor(0x7C2D12), QColor(0xFFEDD5), QColor(0xFDBA74)}));
        QCOMPARE(userApprovalBadgeColors(UserApprovalStatus::pending),
                 (UserBadgeColors{QColor(0xB45309), QColor(0xFEF3C7), QColor(0xFCD34D)}));
        // An inactive account and a rejected one share their colours.
        QCOMPARE(userStatusBadgeColors(false), userApprovalBadgeColors(UserApprovalStatus::rejected));
        // A blank label falls back to the role's own name, while the label below is trimmed and
        // shown even though its status is unknown.
        QCOMPARE(UserRoleChip(AppRole::citizen, "  ").text(), QStringLiteral("Citizen"));
        QCOMPARE(UserApprovalStatusBadge(UserApprovalStatus::unknown, " On hold ").text(), QStringLiteral("On hold"));
    }
};

QTEST_MAIN(TstUserApprovalPanel)
#include "tst_user_approval_panel.moc"
