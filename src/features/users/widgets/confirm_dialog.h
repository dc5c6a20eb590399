#pragma once

#include "shared/widgets/confirmation_dialog.h"

#include <QColor>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tovran {

// A question with a body, "Cancel" (answers no) and one filled confirming
// button (answers yes); dismissing it answers nothing. A coloured confirming
// button is the red one of a destructive question, which keeps Enter on "Cancel".
class ConfirmDialog : public ConfirmationDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString &title, const QString &confirmText, const QString &confirmIcon,
                  std::optional<QColor> confirmColor, QWidget *parent);

    // Where the caller puts the body.
    QVBoxLayout *body() const { return body_; }
    // A wrapped line of body text in the theme's text style.
    QLabel *addText(const QString &text);
    void setTitleIcon(const QString &icon, const QColor &color);

private:
    QVBoxLayout *body_;
    QLabel *titleIcon_;
};

} // namespace tovran
