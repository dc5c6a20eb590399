#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

namespace tovran {

// The shade laid over a window while a modal sheet or question of it is open,
// so that the page behind reads as out of reach and the card stands out. It is
// drawn inside that window, not as a window of its own: it needs no
// see-through windows from the desktop, and it takes no input (the dialog's
// modality holds the window).
class DialogScrim : public QWidget {
    Q_OBJECT
public:
    // Shades `window` at once, until deleted.
    explicit DialogScrim(QWidget *window);

    // Shades the window `dialog` belongs to whenever the dialog is shown, until
    // it is hidden or goes.
    static void attach(QDialog *dialog);
    // The shade over `window` now, or none.
    static DialogScrim *over(const QWidget *window);

    static QColor color(bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tovran
