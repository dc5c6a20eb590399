#pragma once

#include "shared/widgets/confirmation_dialog.h"

class QVBoxLayout;

namespace tovran {

// A frameless dialog drawn as one rounded card. Where the desktop blends
// see-through windows, the card floats with a soft shadow in a clear margin
// of its window. Where it does not (X11 without a compositing manager) that
// margin would show as a solid black frame, so the card fills its window
// instead, opaque and without the shadow. Which of the two is decided each
// time the dialog opens. A question on a card names its answer buttons as
// any confirmation does.
class CardDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    explicit CardDialog(QWidget *parent = nullptr);

    // The card: the dialog's content goes into a layout set on it.
    QWidget *card() const { return card_; }
    // Whether the window is see-through around the card.
    bool isSeeThrough() const { return seeThrough_; }
    // The room around the card on each side: the shadow's, or 0 when the card
    // fills the window. A dialog sizes its window as the card plus twice this.
    int shadowMargin() const;

    void setVisible(bool visible) override;

    // Opens as a sheet over the parent's window rather than a window of its
    // own: the card `size` at most, as narrow and low as that window needs,
    // risen from its bottom edge. Placed again each time the dialog opens.
    void setSheetSize(QSize size) { sheetSize_ = size; }
    // Places the card so now.
    void placeAsSheet(QSize size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyChrome();

    bool seeThrough_ = false;
    QSize sheetSize_;
    QVBoxLayout *outer_;
    QWidget *card_;
};

} // namespace tovran
