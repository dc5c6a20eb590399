#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace tovran {

// Opens `dialog` so that a press anywhere on the window it belongs to closes
// it without a value (reject), while every other input to that window is
// swallowed as a modal dialog would. A modal window never sees the clicks on
// the window it blocks, so the dialog blocks its window itself. The watch ends
// when the dialog finishes or goes.
void openDismissibleOutside(QDialog *dialog);

class OutsidePressDismissal : public QObject {
    Q_OBJECT
public:
    explicit OutsidePressDismissal(QDialog *dialog);
    ~OutsidePressDismissal() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QDialog> dialog_;
    QPointer<QWidget> ownerWindow_;
};

} // namespace tovran
