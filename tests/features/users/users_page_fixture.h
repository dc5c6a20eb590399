/*
 * Runs a real UsersPage over HTTP-style round trips to a backend held in the same fixture, and
 * gives tests helpers to find and drive its widgets. The calls build on one another:
 * prepareApplication() sets up the shared store, startBackend() makes the backend and the auth
 * controller, signIn() puts a token in that store, and openPage() hands the controller to the
 * page. waitForLoads() then lets the page settle before widgets are inspected, and closeAll() ends
 * the case.
 */
#pragma once

// The users page against a stand-in backend of its own, for the page's tests
// and for the tool that takes its pictures.

#include "backend_state.h"
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "features/users/pages/users_page.h"
#include "features/users/widgets/admin_user_form_dialog.h"
#include "features/users/widgets/confirm_dialog.h"
#include "features/users/widgets/user_approval_panel.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/snack_bar_host.h"
#include "support/backend_sign_in.h"
#include "support/test_helpers.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran::test {

// Visibility is judged relative to the given widget, so labels count even if that widget itself is
// not on screen.
inline QStringList visibleTexts(QWidget *in) {
    QStringList texts;
    for (auto *label : in->findChildren<QLabel *>()) {
        if (label->isVisibleTo(in) && !label->text().isEmpty()) texts << label->text();
    }
    return texts;
}

// Gives the first visible top-level widget of type T or a subclass, or null; with two such dialogs
// open, which one comes back is not fixed.
template <typename T>
T *openDialog() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(widget); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

// The text must match exactly; hidden buttons are passed over, and null means none was found.
inline QPushButton *button(QWidget *in, const QString &text) {
    for (auto *candidate : in->findChildren<QPushButton *>()) {
        if (candidate->text() == text && candidate->isVisibleTo(in)) return candidate;
    }
    return nullptr;
}

// Labels that would render their text as markup rather than show its characters.
inline QStringList markupLabels(QWidget *in) {
    QStringList found;
    for (auto *label : in->findChildren<QLabel *>()) {
        // AutoText leaves the choice to the content: "Ana" stays plain, while "<b>Ana</b>" would
        // be rendered and is reported.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich) found << label->text();
    }
    return found;
}

inline int labelsShowing(QWidget *in, const QString &text) {
    int count = 0;
    // contains() adds 0 or 1, so a label repeating the text still counts once; hidden labels count
    // too.
    for (auto *label : in->findChildren<QLabel *>()) count += label->text().contains(text);
    return count;
}

inline void choose(QComboBox *box, const QString &label) {
    box->setCurrentIndex(box->findText(label));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so it is
    // emitted by hand to reach handlers connected to it.
    emit box->activated(box->currentIndex());
}

// QVERIFY returns only from the helper it stands in, so a caller runs on after a failed step, and
// helpers using it must return void.
class UsersPageFixture {
protected:
    QTemporaryDir storeDir_;
    std::unique_ptr<devbackend::DevBackend> backend_;
    std::unique_ptr<AuthController> auth_;
    // Owned here and deleted in closeAll(); page_ is its child and must not be used after that.
    QWidget *window_ = nullptr;
    SnackBarHost *snackBar_ = nullptr;
    UsersPage *page_ = nullptr;

    // Bypasses any login form: the token goes into the shared store first, then refreshSession()
    // has to succeed with it.
    void signIn(const char *email, const char *password) {
        const QString token = signInToken(backend_->baseUrl(), email, password);
        QVERIFY(!token.isEmpty());
        runTask(SecureStore::shared()->write(QStringLiteral("tovran_auth_token"), token));
        QVERIFY(runTask(auth_->refreshSession()));
    }

    void openPage(int width = 1340, int height = 820, bool dark = false) {
        window_ = new QWidget;
        AppTheme::apply(window_, dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(window_);
        layout->setContentsMargins(20, 20, 20, 20);
        page_ = new UsersPage(auth_.get(), window_);
        layout->addWidget(page_);
        snackBar_ = SnackBarHost::install(window_);
        window_->resize(width, height);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    void waitForLoads() {
        // Both loading flags can also be false before a load begins, so a total above zero is
        // required too; a backend without users would time out here.
        QTRY_VERIFY(!page_->controller()->isLoadingUsers() && !page_->controller()->isLoadingApprovals() &&
                    page_->controller()->usersMeta().total > 0);
    }

    void addApplicants(int count) {
        AdminUserManagementController controller;
        for (int i = 0; i < count; ++i) {
            // For i = 3 this gives "Applicant 3", phone "0917 555 0103", role bdrrm and the number
            // 4 (1 + 3 % 5). Numbering restarts at 0, so a second call repeats the same emails.
            AdminUserUpsertPayload payload{QStringLiteral("Applicant %1").arg(i), QStringLiteral("applicant%1@x.ph").arg(i),
                                           QStringLiteral("0917 555 01%1").arg(i, 2, 10, QLatin1Char('0')),
                                           i % 2 ? AppRole::bdrrm : AppRole::tovranStaff,
                                           qint64(1 + i % 5), true, QStringLiteral("Secure1234x"),
                                           QStringLiteral("Secure1234x")};
            QVERIFY(runTask(controller.createUser(payload)));
        }
    }

    // "Create User" from the toolbar, filled in for a staff account.
    AdminUserFormDialog *openCreateFormFilled() {
        QTest::mouseClick(button(page_, "Create User"), Qt::LeftButton);
        // The dialog may not be up right after the click; on timeout the caller gets null. The
        // filled form is returned unsubmitted.
        if (!QTest::qWaitFor([] { return openDialog<AdminUserFormDialog>() != nullptr; })) return nullptr;
        auto *dialog = openDialog<AdminUserFormDialog>();
        dialog->findChild<QLineEdit *>("nameField")->setText(QStringLiteral("Jose Rizal"));
        dialog->findChild<QLineEdit *>("emailField")->setText(QStringLiteral("jose@x.ph"));
        choose(dialog->findChild<QComboBox *>("roleField"), "TOVRAN Staff");
        dialog->findChild<QLineEdit *>("passwordField")->setText(QStringLiteral("Secure1234x"));
        dialog->findChild<QLineEdit *>("confirmationField")->setText(QStringLiteral("Secure1234x"));
        return dialog;
    }

    // The signed-in user's entry is recognised by its badge, in rows first, then in cards. Null
    // means no badge, or a badged entry without a delete button.
    QWidget *ownRowDeleteButton() {
        for (auto *row : page_->findChildren<QWidget *>(QStringLiteral("userRow"))) {
            if (row->findChild<QWidget *>(QStringLiteral("youBadge"))) return row->findChild<QWidget *>(QStringLiteral("deleteUser"));
        }
        for (auto *card : page_->findChildren<QWidget *>(QStringLiteral("userCard"))) {
            if (card->findChild<QWidget *>(QStringLiteral("youBadge"))) return card->findChild<QWidget *>(QStringLiteral("deleteUser"));
        }
        return nullptr;
    }

    // Once per program: test paths, a store, the theme, plain tooltips, no motion.
    void prepareApplication() {
        // Test mode keeps standard paths away from the user's real settings and data.
        QStandardPaths::setTestModeEnabled(true);
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_.path()));
        AppTheme::prepareApplication();
        installPlainToolTips();
        MaterialIcon::loadFont();
        Motion::setDurationScale(0);
    }
    // A fresh backend and a fresh session for every case.
    void startBackend() {
        backend_ = std::make_unique<devbackend::DevBackend>();
        // The address is read only once the backend listens, and the controller is made after the
        // config points there.
        QVERIFY(backend_->listen());
        AppConfig::overrideCurrent(backend_->baseUrl());
        auth_ = std::make_unique<AuthController>();
    }
    void closeAll() {
        // The page holds a raw pointer to the auth controller, so the window goes first, then the
        // controller, then the backend. Deleting a null window is harmless if no page was opened.
        delete window_;
        window_ = nullptr;
        auth_.reset();
        backend_.reset();
    }
};

} // namespace tovran::test
