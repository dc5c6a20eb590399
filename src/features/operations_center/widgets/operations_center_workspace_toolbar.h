#pragma once

#include "features/operations_center/models/operations_center_workspace_mode.h"
#include "features/operations_center/models/operations_center_workspace_rules.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace tovran {

class PillLabel;

// The row above the workspace: which saved workspace is open, view or edit
// mode, save and discard, a new workspace and the presets note.
class OperationsCenterWorkspaceToolbar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString &layoutId)> selectLayout;
        std::function<void(OperationsCenterWorkspaceMode)> setMode;
        std::function<void()> save;
        std::function<void()> discard;
        std::function<void()> newWorkspace;
        std::function<void()> presets;
    };

    explicit OperationsCenterWorkspaceToolbar(Actions actions, QWidget *parent = nullptr);

    void setState(const OperationsCenterToolbarState &state);

    QComboBox *selector() const { return selector_; }
    QPushButton *viewButton() const { return view_; }
    QPushButton *editButton() const { return edit_; }
    QPushButton *saveButton() const { return save_; }
    QPushButton *discardButton() const { return discard_; }
    QPushButton *newButton() const { return new_; }
    QPushButton *presetsButton() const { return presets_; }
    QString modeIndicatorText() const;
    // The selector's text as drawn: a long name is cut short, the version stays.
    QString selectorShownText() const;
    bool showsLocalDraft() const;
    bool showsWorking() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Actions actions_;
    bool filling_ = false;
    QComboBox *selector_;
    QPushButton *view_;
    QPushButton *edit_;
    QLabel *modeIndicator_;
    QPushButton *save_;
    QPushButton *discard_;
    QPushButton *new_;
    QPushButton *presets_;
    QLabel *localDraft_;
    QLabel *working_;
};

} // namespace tovran
