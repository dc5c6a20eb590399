#pragma once

#include "features/app_update/models/app_release_model.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tovran {

class UpdateMessagePanel;
class UpdateProgressBar;
class VersionRow;

// Fills the main window while the installed build is below the published
// minimum. It only presents: the root owns the release, the download state
// and what the two buttons set off.
class UpdateRequiredPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumCardWidth = 560;

    UpdateRequiredPage(const AppReleaseModel &release, const QString &installedVersion, int installedBuild,
                       QWidget *parent = nullptr);

    void setRelease(const AppReleaseModel &release);
    // `progress` absent while the fraction is unknown; a blank `message` shows no panel.
    void setState(bool isInstalling, std::optional<double> progress, const std::optional<QString> &message);

    bool isInstalling() const { return isInstalling_; }
    QPushButton *updateButton() const { return update_; }
    QPushButton *retryButton() const { return retry_; }
    UpdateProgressBar *progressBar() const { return progressBar_; }
    QLabel *progressLabel() const { return progressLabel_; }
    UpdateMessagePanel *messagePanel() const { return message_; }
    QWidget *progressSection() const { return progressSection_; }
    QWidget *notesSection() const { return notesSection_; }
    QWidget *messageSection() const { return messageSection_; }
    QLabel *notesLabel() const { return notes_; }
    QWidget *card() const { return card_; }
    QScrollArea *scrollArea() const { return scroll_; }
    QList<VersionRow *> versionRows() const;

signals:
    void updateRequested();
    void retryRequested();

private:
    QWidget *buildCard();

    QString installedVersion_;
    int installedBuild_;
    bool isInstalling_ = false;
    QScrollArea *scroll_;
    QWidget *card_;
    VersionRow *installedRow_;
    VersionRow *availableRow_;
    VersionRow *minimumRow_;
    QWidget *notesSection_;
    QLabel *notes_;
    QWidget *progressSection_;
    UpdateProgressBar *progressBar_;
    QLabel *progressLabel_;
    QWidget *messageSection_;
    UpdateMessagePanel *message_;
    QPushButton *update_;
    QPushButton *retry_;
};

} // namespace tovran
