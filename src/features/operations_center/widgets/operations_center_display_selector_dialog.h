#pragma once

#include "core/platform/windows/windows_display_info.h"
#include "shared/widgets/card_dialog.h"

#include <QCoroTask>

#include <optional>

class QVBoxLayout;

namespace tovran {

class OperationsCenterDisplayTopologyController;
class ToneLabel;

// "Send to Display": the displays the desktop reports now, one choice each,
// kept current while the dialog is open.
class OperationsCenterDisplaySelectorDialog : public CardDialog {
    Q_OBJECT
public:
    static constexpr int contentWidth = 520;

    // Takes ownership of `controller` when one is given (tests); otherwise
    // makes its own. Either way it is started at once.
    explicit OperationsCenterDisplaySelectorDialog(QWidget *parent = nullptr,
                                                   OperationsCenterDisplayTopologyController *controller = nullptr);
    ~OperationsCenterDisplaySelectorDialog() override;

    // Shows the dialog modally; the chosen display, or none when cancelled.
    static QCoro::Task<std::optional<WindowsDisplayInfo>> ask(OperationsCenterDisplaySelectorDialog *dialog);

    OperationsCenterDisplayTopologyController *controller() const { return controller_; }
    // What the body shows now.
    bool showsProgress() const;
    QString message() const;
    QList<QWidget *> choices() const;
    // Closes the dialog with the display at `index` of the list.
    void choose(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    OperationsCenterDisplayTopologyController *controller_;
    QVBoxLayout *body_;
    QWidget *content_ = nullptr;
    QWidget *progress_ = nullptr;
    ToneLabel *message_ = nullptr;
    QList<QWidget *> choices_;
    std::optional<WindowsDisplayInfo> chosen_;
};

} // namespace tovran
