/*
 * Drives the branding settings dialog against a development backend that runs inside the test
 * process. Before each test a new store, backend, signed-in session and loaded branding controller
 * are set up, and a fake picker stands in for the system's file dialog. Tests fill in fields or
 * choose a logo, run the dialog's tasks to their end with runTask, then compare three views: the
 * dialog, the shared controller and a separate read from the server. The dialog's value tells how
 * it ended: unset while open, true after a save, false after cancelling.
 */
#include "backend_state.h"
#include "core/auth/auth_controller.h"
#include "core/config/app_config.h"
#include "core/platform/encrypted_file_store.h"
#include "dev_backend.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "features/application_branding/widgets/application_branding_settings_dialog.h"
#include "features/application_branding/controllers/application_branding_controller.h"
#include "features/application_branding/widgets/application_branding_logo_tile.h"
#include "support/fake_file_open_dialog.h"
#include "support/logo_fixtures.h"
#include "support/test_helpers.h"

#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QToolButton>

using namespace tovran;
using tovran::test::encodedImage;
using tovran::test::FakeChosenFile;
using tovran::test::FakeFileOpenDialog;
using tovran::test::runTask;
using tovran::test::writeFixture;

namespace {

// Downloads a URL and blocks for up to five seconds. A timeout returns an empty array, so a caller
// comparing bytes fails instead of hanging. The reply is a child of the local manager, which also
// cleans it up on the timeout path.
QByteArray fetch(const QString &url) {
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(5000)) return {};
    // Deletion is only queued here; the reply lives on until the event loop runs or the manager
    // goes, so it can still be read below.
    reply->deleteLater();
    return reply->readAll();
}

// Presses the confirm (or cancel) button of the question the dialog is asking.
void answerQuestion(QWidget *owner, bool confirm) {
    // Must be called before the task that asks the question, because the zero timer fires once
    // that task lets the event loop run. It looks for the question a single time; if none is up by
    // then, nothing is pressed. With owner as context, the callback is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, owner, [owner, confirm] {
        auto *question = owner->findChild<AccountConfirmDialog *>();
        if (!question) return;
        (confirm ? question->confirmButton() : question->cancelButton())->click();
    });
}

} // namespace

class TstApplicationBrandingSettingsDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> storeDir_;
    // The dialogs hold a plain pointer to branding_, and the controllers talk to backend_, so
    // these members have to outlive whatever uses them. cleanup() takes them down in that order.
    std::unique_ptr<devbackend::DevBackend> backend_;
    std::unique_ptr<AuthController> auth_;
    std::unique_ptr<ApplicationBrandingController> branding_;
    std::shared_ptr<FakeFileOpenDialog> picker_;
    std::unique_ptr<QWidget> host_;
    QTemporaryDir files_;

    // The dialog has host_ as its parent, but callers put it in a unique_ptr. That deletes it at
    // the end of the test, before cleanup() resets host_, and a deleted child removes itself from
    // its parent, so it is not deleted twice.
    ApplicationBrandingSettingsDialog *openDialog() {
        return new ApplicationBrandingSettingsDialog(branding_.get(), host_.get(), picker_);
    }

    // Asks the server through a service of its own instead of reading branding_, so a test can
    // tell what was really stored from what the controller holds.
    ApplicationBrandingModel serverBranding() {
        ApplicationBrandingApiService service;
        return runTask(service.fetchCurrentBranding());
    }

    void signIn(const QString &email, const QString &password) {
        QVERIFY(runTask(auth_->login(email, password)));
    }

    // The format must fit the extension in name, since the logo check refuses a mismatch: a .webp
    // name needs "WEBP". files_ lasts for the whole run, so tests may write the same name again.
    QString logoFile(const QString &name, QSize size, const char *format = "PNG") {
        return writeFixture(files_, name, encodedImage(format, size));
    }

private slots:
    // Test mode moves the standard paths to separate locations, which keeps the tests off the
    // user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The order matters: store, backend and address are in place before a controller is built, and
    // the sign-in comes before the branding is loaded.
    void init() {
        storeDir_ = std::make_unique<QTemporaryDir>();
        SecureStore::setShared(std::make_shared<EncryptedFileStore>(storeDir_->path()));
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen());
        AppConfig::overrideCurrent(backend_->baseUrl());
        auth_ = std::make_unique<AuthController>();
        signIn(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"));
        branding_ = std::make_unique<ApplicationBrandingController>(new ApplicationBrandingApiService);
        runTask(branding_->loadBranding());
        // Later tests compare with the server's starting values, such as the short name TOVRAN
        // AWS, so stop here if the branding did not come from the server.
        QVERIFY(branding_->hasLoadedFromServer());
        picker_ = std::make_shared<FakeFileOpenDialog>();
        host_ = std::make_unique<QWidget>();
    }

    // Takes things down from user to used: the host window first, then the controllers, then the
    // backend they call, and last the address override.
    void cleanup() {
        host_.reset();
        branding_.reset();
        auth_.reset();
        backend_.reset();
        AppConfig::resetCurrent();
    }

    void fieldRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("full name blank") << "app" << "   " << "Full application name is required.";
        QTest::newRow("full name 120") << "app" << QString(120, 'a') << "";
        QTest::newRow("full name 121") << "app" << QString(121, 'a') << "Use no more than 120 characters.";
        // The text is 122 characters long as typed, but the length is counted after trimming,
        // which leaves exactly the 120 allowed.
        QTest::newRow("full name trimmed to 120") << "app" << " " + QString(120, 'a') + " " << "";
        QTest::newRow("short name blank") << "short" << "" << "Sidebar short name is required.";
        QTest::newRow("short name 41") << "short" << QString(41, 'b') << "Use no more than 40 characters.";
        // Unlike the two names, the subtitle may be blank.
        QTest::newRow("subtitle blank") << "subtitle" << "  " << "";
        QTest::newRow("subtitle 161") << "subtitle" << QString(161, 'c') << "Use no more than 160 characters.";
    }
    void fieldRules() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        // A field other than "app" or "short" falls through to the subtitle rule, so a misspelt
        // row would be judged by the wrong function.
        const auto error = field == "app"     ? ApplicationBrandingSettingsDialog::appNameError(text)
                           : field == "short" ? ApplicationBrandingSettingsDialog::shortNameError(text)
                                              : ApplicationBrandingSettingsDialog::subtitleError(text);
        // No error is an empty optional, which becomes the empty message of the accepted rows.
        QTEST(error.value_or(QString()), "message");
    }

    void hasChanges_data() {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("logo");  // "", "select" or "remove"
        QTest::addColumn<bool>("changed");
        const QString app = ApplicationBrandingModel::defaultAppName;
        QTest::newRow("nothing") << app << "TOVRAN AWS" << "Admin Control Panel" << "" << false;
        // Texts are trimmed before they are compared with the starting values, so added outer
        // spaces are no change.
        QTest::newRow("spaces around the names") << "  " + app + " " << " TOVRAN AWS " << "Admin Control Panel  "
                                                 << "" << false;
        QTest::newRow("short name") << app << "Valmorant AWS" << "Admin Control Panel" << "" << true;
        // Clearing the subtitle is a change, even though a blank one is displayed as the same
        // default text.
        QTest::newRow("subtitle cleared") << app << "TOVRAN AWS" << "" << "" << true;
        QTest::newRow("logo chosen") << app << "TOVRAN AWS" << "Admin Control Panel" << "select" << true;
    }
    void hasChanges() {
        QFETCH(QString, appName);
        QFETCH(QString, shortName);
        QFETCH(QString, subtitle);
        QFETCH(QString, logo);
        QFETCH(bool, changed);
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        // A newly opened dialog starts unchanged, so whatever is found below comes from this row's
        // input.
        QVERIFY(!dialog->hasChanges());
        QVERIFY(!dialog->saveButton()->isEnabled());
        dialog->appNameField()->setText(appName);
        dialog->shortNameField()->setText(shortName);
        dialog->subtitleField()->setPlainText(subtitle);
        if (logo == "select") {
            picker_->chooseFile(logoFile(QStringLiteral("mark.png"), {64, 64}));
            runTask(dialog->selectLogo());
        }
        // Save, reset and the unsaved note have to agree with hasChanges(); a row fails as soon as
        // one of them goes its own way.
        QCOMPARE(dialog->hasChanges(), changed);
        QCOMPARE(dialog->saveButton()->isEnabled(), changed);
        QCOMPARE(dialog->resetButton()->isEnabled(), changed);
        QCOMPARE(dialog->showsUnsavedNote(), changed);
    }

    void preview_followsTypingWithDefaultsForBlanks() {
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        dialog->subtitleField()->setPlainText(QStringLiteral("   "));
        dialog->shortNameField()->clear();
        QTest::keyClicks(dialog->shortNameField(), QStringLiteral("Ops"));
        QCOMPARE(dialog->previewShortName(), QStringLiteral("Ops"));
        // A blank subtitle previews as the default text, as it will look once saved, while the
        // field itself stays blank.
        QCOMPARE(dialog->previewSubtitle(), QStringLiteral("Admin Control Panel"));
        // Typing stops at the field's limit.
        dialog->subtitleField()->setPlainText(QString(170, 'x'));
        // Text set by code is cut as well: of 170 characters 160 remain. The 161-character row of
        // fieldRules therefore calls the rule directly.
        QCOMPARE(dialog->subtitleField()->toPlainText().size(), 160);
    }

    void saveText_reachesServerAndEveryReader() {
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        dialog->appNameField()->setText(QStringLiteral("  Valmorant Weather Office  "));
        dialog->shortNameField()->setText(QStringLiteral("VWO"));
        dialog->subtitleField()->setPlainText(QStringLiteral("   "));
        runTask(dialog->saveBranding());
        // The value is set to true when the save has succeeded, which is how the caller learns
        // that the dialog closed with new branding.
        QCOMPARE(dialog->value(), std::optional<QVariant>(true));
        QCOMPARE(branding_->branding().appName, QStringLiteral("Valmorant Weather Office"));
        const auto stored = serverBranding();
        QCOMPARE(stored.appName, QStringLiteral("Valmorant Weather Office"));
        QCOMPARE(stored.shortName, QStringLiteral("VWO"));
        // A blank subtitle is stored as no value, not as an empty string; effectiveSubtitle() then
        // supplies the default.
        QVERIFY(!stored.subtitle);
        QCOMPARE(stored.effectiveSubtitle(), QStringLiteral("Admin Control Panel"));
    }

    void keyboard_opensInTheNameAndEnterMovesThenSaves() {
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        dialog->show();
        // Qt reports a focus widget only for the active window, so the dialog is activated before
        // focus is checked. The focus arrives through events, hence the retrying comparison.
        QApplication::setActiveWindow(dialog.get());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->appNameField()));
        // Nothing changed yet: Enter from the last field cannot save.
        QTest::keyClick(dialog->appNameField(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->shortNameField()));
        QTest::keyClick(dialog->shortNameField(), Qt::Key_Return);
        // The second Enter came from the last field, where it would save, but without changes the
        // dialog stays open and its value unset.
        QVERIFY(!dialog->value());
        dialog->shortNameField()->setText(QStringLiteral("VWO"));
        QTest::keyClick(dialog->shortNameField(), Qt::Key_Return);
        // Enter starts the save without handing its task to the test, so the result has to be
        // waited for.
        QTRY_COMPARE(dialog->value(), std::optional<QVariant>(true));
        QCOMPARE(serverBranding().shortName, QStringLiteral("VWO"));
    }

    void saveWithLogo_uploadsTheFileAndServesIt() {
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        const QString path = logoFile(QStringLiteral("office-mark.png"), {128, 96});
        picker_->chooseFile(path);
        runTask(dialog->selectLogo());
        // One selection opens the picker once, with a single group whose extensions are compared
        // in order.
        QCOMPARE(picker_->shownGroups.size(), 1);
        QCOMPARE(picker_->shownGroups.first().label, QStringLiteral("Application logo"));
        QCOMPARE(picker_->shownGroups.first().extensions,
                 QStringList({QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                              QStringLiteral("webp")}));
        QCOMPARE(dialog->logoInfoTitle(), QStringLiteral("office-mark.png"));
        // Copied before saving, to be compared later with the stored size and with the file the
        // server hands out.
        const QByteArray bytes = dialog->selectedLogo()->bytes;
        QCOMPARE(dialog->logoInfoDetail(),
                 QStringLiteral("%1 • 128×96 px").arg(ApplicationBrandingLogoCheck::formatFileSize(bytes.size())));
        QCOMPARE(dialog->chooseLogoButton()->text(), QStringLiteral("Choose Another Logo"));
        QVERIFY(dialog->logoTile()->showsImage());

        runTask(dialog->saveBranding());
        QCOMPARE(dialog->value(), std::optional<QVariant>(true));
        const auto stored = serverBranding();
        QVERIFY(stored.hasUsableLogo());
        QCOMPARE(stored.logoOriginalName, std::optional<QString>(QStringLiteral("office-mark.png")));
        QCOMPARE(stored.logoMimeType, std::optional<QString>(QStringLiteral("image/png")));
        QCOMPARE(stored.logoSizeBytes, std::optional<qint64>(bytes.size()));
        // The logo is stored byte for byte; re-encoding it on the way would fail here even if the
        // picture looked the same.
        QCOMPARE(fetch(*stored.logoUrl), bytes);
        QCOMPARE(branding_->branding().logoUrl, stored.logoUrl);
    }

    void removeLogo_afterConfirmation_onlyOnSave() {
        {
            // The first dialog serves to put a logo on the server. The inner scope destroys it
            // before the second one opens, which then starts from the branding that the save left
            // in the controller.
            std::unique_ptr<ApplicationBrandingSettingsDialog> first(openDialog());
            picker_->chooseFile(logoFile(QStringLiteral("first.png"), {64, 64}));
            runTask(first->selectLogo());
            runTask(first->saveBranding());
            QVERIFY(branding_->branding().hasCustomLogo);
        }
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        QCOMPARE(dialog->logoInfoTitle(), QStringLiteral("first.png"));
        QVERIFY(dialog->logoInfoDetail().endsWith(QStringLiteral(" • Stored custom logo")));
        QCOMPARE(dialog->chooseLogoButton()->text(), QStringLiteral("Replace Logo"));
        // The dialog is not shown in this test, so isVisible() would be false for its children.
        // isVisibleTo() asks whether the button would appear if the dialog did.
        QVERIFY(dialog->removeLogoButton()->isVisibleTo(dialog.get()));

        // The answer is queued first, because confirmRemoveCurrentLogo() does not finish until its
        // question is answered. Declining must leave no pending removal.
        answerQuestion(dialog.get(), false);
        runTask(dialog->confirmRemoveCurrentLogo());
        QVERIFY(!dialog->isRemovingCurrentLogo());

        answerQuestion(dialog.get(), true);
        runTask(dialog->confirmRemoveCurrentLogo());
        // Confirming merely marks the logo for removal: the tile goes blank and the keep button
        // replaces the remove button, while the request waits for the save.
        QVERIFY(dialog->isRemovingCurrentLogo());
        QCOMPARE(dialog->logoInfoTitle(), QStringLiteral("Custom logo will be removed"));
        QVERIFY(dialog->keepLogoButton()->isVisibleTo(dialog.get()));
        QVERIFY(!dialog->removeLogoButton()->isVisibleTo(dialog.get()));
        QVERIFY(!dialog->logoTile()->showsImage());
        QVERIFY(serverBranding().hasCustomLogo);  // nothing sent yet

        runTask(dialog->saveBranding());
        QCOMPARE(dialog->value(), std::optional<QVariant>(true));
        QVERIFY(!serverBranding().hasCustomLogo);
        QVERIFY(!branding_->branding().hasCustomLogo);
    }

    void choosingALogo_cancelsAPendingRemoval() {
        {
            std::unique_ptr<ApplicationBrandingSettingsDialog> first(openDialog());
            picker_->chooseFile(logoFile(QStringLiteral("first.png"), {64, 64}));
            runTask(first->selectLogo());
            runTask(first->saveBranding());
        }
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        answerQuestion(dialog.get(), true);
        runTask(dialog->confirmRemoveCurrentLogo());
        picker_->chooseFile(logoFile(QStringLiteral("second.webp"), {48, 48}, "WEBP"));
        runTask(dialog->selectLogo());
        // Removal and a new logo exclude each other, so a successful choice drops the pending
        // removal.
        QVERIFY(!dialog->isRemovingCurrentLogo());
        QVERIFY(dialog->hasSelectedLogo());
        QVERIFY(dialog->discardLogoButton()->isVisibleTo(dialog.get()));
        dialog->discardSelectedLogo();
        QVERIFY(!dialog->hasSelectedLogo());
        // Discarding the new logo leads back to the stored one. The earlier removal does not
        // return, otherwise there would still be a change to save.
        QVERIFY(!dialog->hasChanges());
    }

    // Cancelling changes nothing; a failed choice changes only the message.
    void failedOrCancelledChoice_keepsTheEarlierSelection() {
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        picker_->chooseFile(logoFile(QStringLiteral("good.png"), {64, 64}));
        runTask(dialog->selectLogo());
        picker_->cancel();
        runTask(dialog->selectLogo());
        // Cancelling the picker is not an error, so no banner appears and the earlier logo stays
        // selected.
        QCOMPARE(dialog->logoErrorBannerText(), QString());
        QCOMPARE(dialog->selectedLogo()->name, QStringLiteral("good.png"));

        picker_->chooseFile(logoFile(QStringLiteral("small.png"), {16, 16}));
        runTask(dialog->selectLogo());
        QCOMPARE(dialog->logoErrorBannerText(), QStringLiteral("The logo must be at least 32×32 pixels."));
        QCOMPARE(dialog->selectedLogo()->name, QStringLiteral("good.png"));
        // The picking state must end after a refused file too, not just after a successful choice.
        QVERIFY(!dialog->isPickingLogo());

        // A picker that cannot open has its own message, separate from those of the logo check,
        // and it replaces the size message shown before.
        picker_->failToOpen();
        runTask(dialog->selectLogo());
        QCOMPARE(dialog->logoErrorBannerText(),
                 QStringLiteral("The logo file picker could not be opened. Please try again."));
        QCOMPARE(dialog->selectedLogo()->name, QStringLiteral("good.png"));
    }

    void invalidFields_sendNothing() {
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        dialog->appNameField()->setText(QStringLiteral("   "));
        // Forty characters are exactly the limit, so the app name is the one invalid field. The
        // unchanged short name on the server then shows that a single error holds back the whole
        // save.
        dialog->shortNameField()->setText(QString(40, 'S'));
        runTask(dialog->saveBranding());
        QCOMPARE(dialog->appNameFieldError(), QStringLiteral("Full application name is required."));
        QCOMPARE(dialog->shortNameFieldError(), QString());
        QVERIFY(!dialog->value());
        QCOMPARE(serverBranding().shortName, QStringLiteral("TOVRAN AWS"));
        // Messages stay until the next save or a reset.
        dialog->appNameField()->setText(QStringLiteral("Fixed"));
        QCOMPARE(dialog->appNameFieldError(), QStringLiteral("Full application name is required."));
        // A reset restores the stored texts and clears the field messages together.
        dialog->resetChanges();
        QCOMPARE(dialog->appNameFieldError(), QString());
        QCOMPARE(dialog->appNameField()->text(), ApplicationBrandingModel::defaultAppName);
        QCOMPARE(dialog->shortNameField()->text(), QStringLiteral("TOVRAN AWS"));
    }

    // A refused save keeps the dialog open with the server's sentence; editing clears it.
    void refusedSave_showsServerSentenceUntilEdited() {
        // Changes the account after init() has loaded the branding, so the dialog opens filled in
        // and the refusal comes from the server at the save.
        runTask(auth_->logout());
        signIn(QStringLiteral("staff@tovran.demo"), QStringLiteral("StaffDemo2025"));
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        dialog->shortNameField()->setText(QStringLiteral("Staff AWS"));
        runTask(dialog->saveBranding());
        QVERIFY(!dialog->value());
        QCOMPARE(dialog->feedbackBannerText(), QStringLiteral("This action is unauthorized."));
        // The typed text survives the refusal, so the user need not enter it again.
        QCOMPARE(dialog->shortNameField()->text(), QStringLiteral("Staff AWS"));
        QTest::keyClicks(dialog->shortNameField(), QStringLiteral("!"));
        QCOMPARE(dialog->feedbackBannerText(), QString());
        // The shared controller keeps the old name, since a refused save must not reach its other
        // readers.
        QCOMPARE(branding_->branding().shortName, QStringLiteral("TOVRAN AWS"));
    }

    void whileSaving_everythingIsDisabledAndTheDialogStays() {
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        dialog->shortNameField()->setText(QStringLiteral("Busy AWS"));
        // The task is kept instead of being run to its end, so the checks below meet the dialog in
        // the middle of a save. The saving state has to be set before the first wait for this to
        // hold.
        auto saving = dialog->saveBranding();
        QVERIFY(dialog->isSaving());
        for (QWidget *control : QList<QWidget *>{dialog->appNameField(), dialog->shortNameField(),
                                                 dialog->subtitleField(), dialog->saveButton(),
                                                 dialog->resetButton(), dialog->cancelButton(), dialog->closeButton(),
                                                 dialog->chooseLogoButton()}) {
            // Names the control in the failure text, as the loop would otherwise not tell which
            // one was still enabled.
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        }
        QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Saving..."));
        QCOMPARE(dialog->closeButton()->toolTip(), QStringLiteral("Saving branding"));
        // Both ways of closing are ignored during a save; the value stays unset until the server
        // has answered.
        dialog->reject();
        dialog->closeDialog();
        QVERIFY(!dialog->value());
        runTask(std::move(saving));
        QCOMPARE(dialog->value(), std::optional<QVariant>(true));
    }

    void cancel_closesWithFalse() {
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        dialog->shortNameField()->setText(QStringLiteral("Dropped"));
        dialog->cancelButton()->click();
        // False means closed without saving, which differs from the unset value of a dialog that
        // is still open.
        QCOMPARE(dialog->value(), std::optional<QVariant>(false));
        QCOMPARE(serverBranding().shortName, QStringLiteral("TOVRAN AWS"));
    }

    void narrowDialog_putsThePreviewAboveTheFields() {
        std::unique_ptr<ApplicationBrandingSettingsDialog> dialog(openDialog());
        dialog->resize(780, 700);
        dialog->show();
        // The layout follows resize events, so both widths are checked with retries. The switch
        // lies somewhere between 600 and 780; its exact width is not fixed here.
        QTRY_VERIFY(dialog->isSideBySide());
        dialog->resize(600, 700);
        QTRY_VERIFY(!dialog->isSideBySide());
    }

    void dialogSize_followsTheScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("size");
        QTest::newRow("tall screen caps at 760") << QSize(1920, 1080) << QSize(780, 760);
        // 88 percent of 768 is 675.84, rounded to 676. For 1080 it would be 950.4, which the row
        // above caps at 760.
        QTest::newRow("88 percent") << QSize(1366, 768) << QSize(780, 676);
        // 88 percent of 480 is 422.4, which the minimum would raise to 440. Keeping 48 pixels free
        // leaves 432, and that bound wins.
        QTest::newRow("short screen keeps its edges before 440") << QSize(1024, 480) << QSize(780, 432);
        // The width keeps the same 48 pixels free: 700 - 48 = 652. The height, 792 at 88 percent,
        // is capped at 760.
        QTest::newRow("narrow screen keeps its edges") << QSize(700, 900) << QSize(652, 760);
    }
    void dialogSize_followsTheScreen() {
        QFETCH(QSize, screen);
        QTEST(ApplicationBrandingSettingsDialog::dialogSizeFor(screen), "size");
    }
};

// Widgets need a QApplication, which this main creates before the tests run.
QTEST_MAIN(TstApplicationBrandingSettingsDialog)
#include "tst_application_branding_settings_dialog.moc"
