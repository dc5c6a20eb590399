#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QVariant>

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>

namespace tovran {

// A modal dialog that closes with a value: a choice, a form's result. Closing
// it any other way (Escape, the close button, reject()) gives no value. The
// control it was opened from gets the focus back when it closes.
//
// Every dialog has the application's one look: a frameless window drawn as one
// card, with no window buttons of its own. Where the desktop blends
// see-through windows, the card floats with a soft shadow in a clear margin
// of its window (added around the dialog's own layout). Where it does not
// (X11 without a compositing manager) that margin would show as a solid black
// frame, so the card fills its window instead, opaque and without the shadow.
// Which of the two is decided each time the dialog opens.
class ValueDialog : public QDialog {
    Q_OBJECT
public:
    explicit ValueDialog(QWidget *parent = nullptr);
    ~ValueDialog() override;

    // Closes the dialog with `value` as its result.
    void closeWith(const QVariant &value);
    std::optional<QVariant> value() const { return value_; }
    bool isBeingDestroyed() const { return destroying_; }

    // Whether the window is see-through around the card.
    bool isSeeThrough() const { return seeThrough_; }
    // The room around the card on each side: the shadow's, or 0 when the card
    // fills the window.
    int shadowMargin() const;

    void done(int result) override;
    void setVisible(bool visible) override;

signals:
    // Once per dialog: when it closes, or when it is destroyed while open
    // (its window went away), so that nobody waits for it forever.
    void ended();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Decides whether the window is see-through and gives the dialog's layout
    // the shadow's room around it.
    void applyChrome();

private:
    bool seeThrough_ = false;
    // The shadow's room added to the layout's own margins so far.
    int appliedMargin_ = 0;
    std::optional<QVariant> value_;
    // The control the dialog was opened from: it has the focus again once the dialog closes.
    QPointer<QWidget> opener_;
    bool openerRinged_ = false;
    bool ended_ = false;
    bool destroying_ = false;
};

namespace detail {
template <typename T>
std::optional<T> valueAs(const std::optional<QVariant> &value) {
    if (!value || !value->canConvert<T>()) return std::nullopt;
    return value->value<T>();
}
} // namespace detail

// Shows `dialog` modally, waits in a local event loop and deletes it.
template <typename T>
std::optional<T> showModal(ValueDialog *dialog) {
    QPointer<ValueDialog> guard(dialog);
    dialog->exec();
    if (!guard) return std::nullopt;
    auto result = detail::valueAs<T>(dialog->value());
    dialog->deleteLater();
    return result;
}

namespace detail {
// Waits for a dialog's end. The wait is resumed from the event loop, never
// from inside the dialog's destructor (and a queued signal of the dialog
// itself would be lost while it is being destroyed).
struct DialogEnd {
    ValueDialog *dialog;
    std::optional<QVariant> *value;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(
            dialog, &ValueDialog::ended, QCoreApplication::instance(),
            [this, waiter, connection] {
                QObject::disconnect(*connection);
                *value = dialog->value();
                QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); },
                                          Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }
    void await_resume() const noexcept {}
};
} // namespace detail

// Shows `dialog` window-modally without a nested event loop; completes when
// it closes (or is destroyed with its window) and deletes it.
template <typename T>
QCoro::Task<std::optional<T>> showModalAsync(ValueDialog *dialog) {
    QPointer<ValueDialog> guard(dialog);
    std::optional<QVariant> value;
    dialog->open();
    co_await detail::DialogEnd{dialog, &value};
    if (guard && !guard->isBeingDestroyed()) guard->deleteLater();
    co_return detail::valueAs<T>(value);
}

} // namespace tovran
