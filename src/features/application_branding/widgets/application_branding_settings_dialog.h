/*
 * Declares a dialog that edits branding texts and a logo as a draft held in its own members, apart
 * from the controller it was given. The draft is spread over three input fields, an optional
 * chosen logo and a flag for removing the current one, with the original texts kept beside them.
 * Picking a logo, saving and confirming a removal are coroutines, so the event loop keeps running
 * while they wait and the state can change between their steps. The const accessors let callers
 * read that state and reach the widgets without taking ownership of either.
 */
#pragma once

#include "shared/platform/file_open_dialog.h"
#include "features/application_branding/models/application_branding_logo_check.h"
#include "shared/widgets/value_dialog.h"

#include <QPointer>

#include <QCoroTask>

#include <memory>
#include <optional>

// Pointers are all this header needs of these types. A source that calls something on a widget
// returned by an accessor has to include that widget's own header.
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tovran {

// These belong to the namespace and must be declared inside it; placed with the Qt classes above
// they would name different, global types.
class ApplicationBrandingController;
class ApplicationBrandingLogoTile;
class ApplicationBrandingSettingsController;
class ButtonBusyIndicator;
class ElidedLabel;

// The modal editor of the application's names, subtitle and logo. It keeps
// the edits to itself, previews them, checks a chosen logo completely before
// anything is sent, and closes with true once the branding was saved.
class ApplicationBrandingSettingsDialog : public ValueDialog {
    Q_OBJECT
public:
    static constexpr int appNameMaxLength = 120;
    static constexpr int shortNameMaxLength = 40;
    static constexpr int subtitleMaxLength = 160;
    // The body puts the preview beside the fields from this width on.
    static constexpr int sideBySideMinWidth = 680;

    // The default picker is asked for at each call that leaves the argument out. Passing another
    // one replaces the file dialog for this instance, and the shared pointer keeps it alive as
    // long as the dialog holds it.
    ApplicationBrandingSettingsDialog(ApplicationBrandingController *branding, QWidget *parent,
                                      std::shared_ptr<FileOpenDialog> filePicker = FileOpenDialog::shared());
    ~ApplicationBrandingSettingsDialog() override;

    // The field rules, checked only when saving; each takes the text trimmed.
    static std::optional<QString> appNameError(const QString &text);
    // Static like its neighbours, so a text can be tested without building a dialog. An accepted
    // text gives nullopt, not an empty message.
    static std::optional<QString> shortNameError(const QString &text);
    static std::optional<QString> subtitleError(const QString &text);
    // 88 % of the screen's height, kept from 440 to 760 and 24 from its edges.
    static QSize dialogSizeFor(const QSize &screen);

    bool hasChanges() const;
    bool hasSelectedLogo() const;
    bool isRemovingCurrentLogo() const { return removeCurrentLogo_; }
    bool isPickingLogo() const { return isPickingLogo_; }
    bool isSaving() const;
    bool isSideBySide() const { return sideBySide_; }
    // Both this and selectedLogo() return references into the dialog. They follow later changes
    // and end with it, so copy the value before keeping it across a wait.
    const std::optional<QString> &logoSelectionError() const { return logoSelectionError_; }
    const std::optional<ApplicationBrandingLogoSelection> &selectedLogo() const { return selectedLogo_; }

    QString previewAppName() const;
    QString previewShortName() const;
    QString previewSubtitle() const;

    // A QCoro task starts at the call and runs up to its first suspension, so part of the work is
    // done before the caller gets the task back. Dropping the task does not cancel the rest.
    QCoro::Task<void> selectLogo();
    QCoro::Task<void> saveBranding();
    QCoro::Task<void> confirmRemoveCurrentLogo();
    // This and the three below return nothing to await, unlike the coroutines above.
    void resetChanges();
    void discardSelectedLogo();
    void keepCurrentLogo();
    void closeDialog();

    ApplicationBrandingSettingsController *settingsController() const { return settings_; }
    QLineEdit *appNameField() const { return appName_; }
    QLineEdit *shortNameField() const { return shortName_; }
    QPlainTextEdit *subtitleField() const { return subtitle_; }
    QString appNameFieldError() const;
    QString shortNameFieldError() const;
    QString subtitleFieldError() const;
    QPushButton *saveButton() const { return save_; }
    QPushButton *resetButton() const { return reset_; }
    QPushButton *cancelButton() const { return cancel_; }
    QToolButton *closeButton() const { return close_; }
    QPushButton *chooseLogoButton() const { return chooseLogo_; }
    QPushButton *discardLogoButton() const { return discardLogo_; }
    QPushButton *removeLogoButton() const { return removeLogo_; }
    QPushButton *keepLogoButton() const { return keepLogo_; }
    QString logoInfoTitle() const;
    QString logoInfoDetail() const;
    // The texts of the two banners; empty while hidden.
    QString feedbackBannerText() const;
    QString logoErrorBannerText() const;
    bool showsUnsavedNote() const;
    ApplicationBrandingLogoTile *logoTile() const { return logoTile_; }

public slots:
    // Escape reaches a QDialog through reject(), so overriding it puts that key under the same
    // control as the dialog's own buttons.
    void reject() override;

protected:
    // Closing the window from its frame arrives as this event and not as a direct call of
    // reject(), which is why both are overridden.
    void closeEvent(QCloseEvent *event) override;
    // Sees only events of objects the filter was installed on; returning true keeps an event from
    // its target.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildPreview();
    QWidget *buildFields();
    QWidget *buildFooter();
    void render();
    void renderLogoTile();
    void applyBodyWidth(int width);
    void handleDraftChanged();
    bool validateFields();
    void clearFieldErrors();
    void clearSelectedLogo();

    // Turns null by itself when the controller is destroyed. Test it before use, and again after
    // each co_await, since the controller may go while a coroutine waits.
    QPointer<ApplicationBrandingController> branding_;
    // Has no initializer here, unlike the widget pointers below, so the constructor must set it
    // before anything reads it.
    ApplicationBrandingSettingsController *settings_;
    std::shared_ptr<FileOpenDialog> filePicker_;
    bool disposed_ = false;

    QString originalAppName_;
    QString originalShortName_;
    QString originalSubtitle_;
    // Empty means that no new logo is chosen, which differs from removeCurrentLogo_: that flag
    // concerns the logo already in use.
    std::optional<ApplicationBrandingLogoSelection> selectedLogo_;
    bool removeCurrentLogo_ = false;
    bool isPickingLogo_ = false;
    std::optional<QString> logoSelectionError_;
    bool sideBySide_ = true;
    QString tileSource_;

    // The widgets are held by plain pointers, null until they are built. Qt deletes a child with
    // its parent, so the dialog must not delete them a second time.
    QScrollArea *scroll_ = nullptr;
    QBoxLayout *bodyLayout_ = nullptr;
    QWidget *preview_ = nullptr;
    QWidget *fields_ = nullptr;
    QLineEdit *appName_ = nullptr;
    QLineEdit *shortName_ = nullptr;
    QPlainTextEdit *subtitle_ = nullptr;
    QLabel *appNameHelp_ = nullptr;
    QLabel *shortNameHelp_ = nullptr;
    QLabel *subtitleHelp_ = nullptr;
    QLabel *appNameCounter_ = nullptr;
    QLabel *shortNameCounter_ = nullptr;
    QLabel *subtitleCounter_ = nullptr;
    QString appNameError_;
    QString shortNameError_;
    QString subtitleError_;
    QWidget *feedbackBanner_ = nullptr;
    QLabel *feedbackText_ = nullptr;
    ElidedLabel *previewShortName_ = nullptr;
    ElidedLabel *previewSubtitle_ = nullptr;
    QLabel *previewAppName_ = nullptr;
    ApplicationBrandingLogoTile *logoTile_ = nullptr;
    QLabel *logoTitle_ = nullptr;
    QLabel *logoDetail_ = nullptr;
    QPushButton *chooseLogo_ = nullptr;
    ButtonBusyIndicator *chooseBusy_ = nullptr;
    QPushButton *discardLogo_ = nullptr;
    QPushButton *removeLogo_ = nullptr;
    QPushButton *keepLogo_ = nullptr;
    QWidget *logoErrorBanner_ = nullptr;
    QLabel *logoErrorText_ = nullptr;
    QWidget *unsavedNote_ = nullptr;
    QToolButton *close_ = nullptr;
    QPushButton *reset_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
    ButtonBusyIndicator *saveBusy_ = nullptr;
};

} // namespace tovran
