#include "shared/widgets/dialog_scrim.h"

#include "shared/theme/app_ui_theme.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>

namespace tovran {

namespace {

// Follows one dialog: lays the shade when it shows, lifts it when it hides.
// A child of the dialog, so the shade also goes when the dialog does.
class ScrimKeeper : public QObject {
public:
    explicit ScrimKeeper(QDialog *dialog) : QObject(dialog), watched_(dialog), dialog_(dialog) {
        dialog->installEventFilter(this);
    }
    ~ScrimKeeper() override { delete scrim_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Compared as the object it was: events still arrive while the dialog
        // is torn down, when it is no longer a dialog to cast to.
        if (watched == watched_ && event->type() == QEvent::Show) lay();
        else if (watched == watched_ && event->type() == QEvent::Hide) delete scrim_;
        return QObject::eventFilter(watched, event);
    }

private:
    void lay();

    QObject *const watched_;
    QPointer<QDialog> dialog_;
    QPointer<DialogScrim> scrim_;
};

} // namespace

void DialogScrim::attach(QDialog *dialog) {
    if (dialog) new ScrimKeeper(dialog);
}

DialogScrim *DialogScrim::over(const QWidget *window) {
    if (!window) return nullptr;
    for (DialogScrim *scrim : window->findChildren<DialogScrim *>(Qt::FindDirectChildrenOnly))
        if (!scrim->isHidden()) return scrim;
    return nullptr;
}

QColor DialogScrim::color(bool dark) { return QColor(0, 0, 0, dark ? 140 : 82); }

DialogScrim::DialogScrim(QWidget *window) : QWidget(window) {
    setObjectName(QStringLiteral("dialogScrim"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    raise();
    show();
}

bool DialogScrim::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void DialogScrim::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), color(AppUiTheme::of(this).isDark));
}

void ScrimKeeper::lay() {
    QWidget *owner = dialog_ && dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr;
    // A dialog of its own window (no parent) has nothing behind it to shade.
    if (!owner || owner == dialog_ || scrim_) return;
    scrim_ = new DialogScrim(owner);
}

} // namespace tovran
