#pragma once

#include <QDialog>
#include <QTimer>
#include <QPointer>
#include <QVariant>

#include <QCoroSignal>
#include <QCoroTask>

#include <optional>

namespace tovran {

// A modal dialog that closes with a value: a choice, a form's result. Closing
// it any other way (Escape, the close button, reject()) gives no value.
class ValueDialog : public QDialog {
    Q_OBJECT
public:
    explicit ValueDialog(QWidget *parent = nullptr);
    ~ValueDialog() override;

    // Closes the dialog with `value` as its result.
    void closeWith(const QVariant &value);
    std::optional<QVariant> value() const { return value_; }
    bool isBeingDestroyed() const { return destroying_; }

    void done(int result) override;

signals:
    // Once per dialog: when it closes, or when it is destroyed while open
    // (its window went away), so that nobody waits for it forever.
    void ended();

private:
    std::optional<QVariant> value_;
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

// Shows `dialog` window-modally without a nested event loop; completes when
// it closes and deletes it.
template <typename T>
QCoro::Task<std::optional<T>> showModalAsync(ValueDialog *dialog) {
    QPointer<ValueDialog> guard(dialog);
    std::optional<QVariant> value;
    // The end is relayed through a timer of our own: a queued signal of the
    // dialog itself would be lost when the dialog is being destroyed.
    QTimer ended;
    ended.setSingleShot(true);
    QObject::connect(dialog, &ValueDialog::ended, &ended, [&value, &ended, dialog] {
        value = dialog->value();
        ended.start(0);
    });
    dialog->open();
    co_await qCoro(&ended, &QTimer::timeout);
    if (guard && !guard->isBeingDestroyed()) guard->deleteLater();
    co_return detail::valueAs<T>(value);
}

} // namespace tovran
