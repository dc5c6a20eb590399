#include "shared/widgets/form_keyboard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tovran {

namespace {

bool takesText(const QLineEdit *field) {
    return field && field->isVisible() && field->isEnabled() && !field->isReadOnly();
}

class FirstShowFocus : public QObject {
public:
    FirstShowFocus(QWidget *screen, QWidget *field) : QObject(screen), field_(field) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // After the show has settled: a screen shown inside a stack
            // becomes visible before its window activates.
            QTimer::singleShot(0, this, [this] {
                if (field_ && field_->isVisible() && field_->isEnabled()) field_->setFocus(Qt::OtherFocusReason);
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> field_;
};

} // namespace

void chainEnter(const QList<QLineEdit *> &fields, std::function<void()> submit) {
    QList<QPointer<QLineEdit>> chain;
    for (QLineEdit *field : fields) chain.append(field);
    for (int i = 0; i < fields.size(); ++i) {
        QObject::connect(fields[i], &QLineEdit::returnPressed, fields[i], [chain, i, submit] {
            for (int next = i + 1; next < chain.size(); ++next) {
                if (takesText(chain[next])) {
                    chain[next]->setFocus(Qt::TabFocusReason);
                    return;
                }
            }
            if (submit) submit();
        });
    }
}

std::function<void()> pressing(QAbstractButton *button) {
    return [guard = QPointer<QAbstractButton>(button)] {
        if (guard && guard->isVisible() && guard->isEnabled()) guard->click();
    };
}

void focusOnFirstShow(QWidget *screen, QWidget *field) {
    if (!screen || !field) return;
    screen->installEventFilter(new FirstShowFocus(screen, field));
}

} // namespace tovran
