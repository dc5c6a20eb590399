#include "shared/widgets/form_keyboard.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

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
                if (field_ && field_->isVisible() && field_->isEnabled()) {
                    field_->setFocus(Qt::OtherFocusReason);
                    // In a low window the field may start below the fold: the user types into what they see.
                    for (QWidget *at = field_->parentWidget(); at; at = at->parentWidget()) {
                        auto *scroll = qobject_cast<QScrollArea *>(at);
                        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(field_)) {
                            // The whole field, not only its text cursor as ensureWidgetVisible() would.
                            const QPoint centre = field_->mapTo(scroll->widget(), field_->rect().center());
                            scroll->ensureVisible(centre.x(), centre.y(), 0, field_->height() / 2 + 12);
                            break;
                        }
                    }
                }
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> field_;
};

// Enter in a chained field is that field's alone: the line edit handles it
// (its returnPressed runs the chain) and it goes no further, so a dialog
// around the form never also presses its default button for the same key.
class EnterStaysInField : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        watched->event(event);
        // The line edit leaves Enter unaccepted, which would pass it on.
        event->accept();
        return true;
    }
};

} // namespace

void chainEnter(const QList<QLineEdit *> &fields, std::function<void()> submit) {
    QList<QPointer<QLineEdit>> chain;
    for (QLineEdit *field : fields) chain.append(field);
    for (int i = 0; i < fields.size(); ++i) {
        fields[i]->installEventFilter(new EnterStaysInField(fields[i]));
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

QKeySequence passwordToggleKeys() { return QKeySequence(Qt::ALT | Qt::Key_F8); }

void toggleByShortcut(QLineEdit *field, QAction *action) {
    if (!field || !action) return;
    const QKeySequence keys = passwordToggleKeys();
    const QString named = keys.toString(QKeySequence::NativeText);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    // The tooltip names the keys whatever the caller writes in it later
    // (Show, then Hide, password); writing it again ends at once, as it then
    // already names them.
    const QString suffix = QStringLiteral(" (%1)").arg(named);
    const auto nameKeys = [action, suffix] {
        const QString tip = action->toolTip();
        if (!tip.endsWith(suffix)) action->setToolTip(tip + suffix);
    };
    QObject::connect(action, &QAction::changed, action, nameKeys);
    nameKeys();
    const QString description = QStringLiteral("%1 shows or hides the password.").arg(named);
    for (QToolButton *button : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (button->defaultAction() != action) continue;
        // Never a stop of its own: keys it does not take would go on to the
        // field under it, which the user has left.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleDescription(description);
    }
    // Told where the keys are used, as the button is never reached itself.
    if (field->accessibleDescription().isEmpty()) field->setAccessibleDescription(description);
}

void orderTabRegions(const QList<QWidget *> &regions) {
    QWidget *window = nullptr;
    for (QWidget *region : regions) {
        if (region) {
            window = region->window();
            break;
        }
    }
    if (!window) return;
    QList<QWidget *> chain;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) chain << w;
    QList<QWidget *> stops;
    for (QWidget *region : regions) {
        if (!region) continue;
        for (QWidget *w : chain) {
            // A widget with a focus proxy is placed through the proxy.
            if (w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            if (w == region || region->isAncestorOf(w)) stops << w;
        }
    }
    for (qsizetype i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void focusAndReveal(QWidget *field, QWidget *message) {
    if (!field) return;
    field->setFocus(Qt::OtherFocusReason);
    // Every scroll area around it, the innermost first: a list that scrolls
    // inside a page that scrolls shows the field only when both do.
    for (QWidget *at = field->parentWidget(); at; at = at->parentWidget()) {
        auto *scroll = qobject_cast<QScrollArea *>(at);
        if (!scroll) continue;
        // The message first, then the field: the field wins when both cannot show.
        if (message && message->isVisibleTo(scroll)) scroll->ensureWidgetVisible(message, 0, 12);
        scroll->ensureWidgetVisible(field, 0, 12);
    }
}

void focusOnFirstShow(QWidget *screen, QWidget *field) {
    if (!screen || !field) return;
    screen->installEventFilter(new FirstShowFocus(screen, field));
}

} // namespace tovran
