#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace tovran {

// Makes a dialog close (rejected) on a press in the window it was opened
// over, while still blocking that window: a modal dialog never sees clicks on
// the window it blocks, so the dialog is shown without modality and this
// swallows the window's input itself. Call before showing the dialog; it lasts
// as long as the dialog.
class OutsidePressDismissal : public QObject {
    Q_OBJECT
public:
    static OutsidePressDismissal *install(QDialog *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OutsidePressDismissal(QDialog *dialog);

    QPointer<QDialog> dialog_;
    QPointer<QWidget> owner_;
};

} // namespace tovran
