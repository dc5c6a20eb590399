#pragma once

#include "features/app_update/models/app_release_model.h"
#include "shared/widgets/value_dialog.h"

class QLabel;
class QPushButton;

namespace tovran {

// Offers an optional newer build once per run. Only its two buttons end it:
// Escape and the window's close do nothing, so the offer is never dismissed
// without an answer; Enter gives its default one, "Later". It closes itself
// with the choice as its value and also signals the choice.
class UpdateAvailableDialog : public ValueDialog {
    Q_OBJECT
public:
    enum class Choice { later, update };
    Q_ENUM(Choice)

    static constexpr int contentWidth = 460;
    static constexpr int maximumNotesHeight = 260;

    UpdateAvailableDialog(const AppReleaseModel &release, const QString &installedVersion, int installedBuild,
                          QWidget *parent = nullptr);

    QPushButton *laterButton() const { return later_; }
    QPushButton *updateButton() const { return update_; }
    QLabel *installedLabel() const { return installed_; }
    QLabel *availableLabel() const { return available_; }
    QWidget *notesSection() const { return notesSection_; }
    QLabel *notesLabel() const { return notes_; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

signals:
    void laterRequested();
    void updateRequested();

private:
    void choose(Choice choice);

    QLabel *installed_;
    QLabel *available_;
    QWidget *notesSection_;
    QLabel *notes_;
    QPushButton *later_;
    QPushButton *update_;
};

} // namespace tovran
