#pragma once

#include "shared/widgets/confirmation_dialog.h"

class QVBoxLayout;

namespace tovran {

// A dialog (of the application's one look, see ValueDialog) whose content
// goes into a card widget: a dialog that sizes its window itself does so as
// the card plus twice shadowMargin(), and may open as a sheet. A question on
// a card names its answer buttons as any confirmation does.
class CardDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    explicit CardDialog(QWidget *parent = nullptr);

    // The card: the dialog's content goes into a layout set on it.
    QWidget *card() const { return card_; }

    void setVisible(bool visible) override;

    // Opens as a sheet over the parent's window rather than a window of its
    // own: the card `size` at most, as narrow and low as that window needs,
    // risen from its bottom edge. Placed again each time the dialog opens.
    void setSheetSize(QSize size) { sheetSize_ = size; }
    // Places the card so now.
    void placeAsSheet(QSize size);

private:
    void centreOnWindow();

    QSize sheetSize_;
    QVBoxLayout *outer_;
    QWidget *card_;
};

} // namespace tovran
