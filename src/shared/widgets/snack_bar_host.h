#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tovran {

// The message bar of one window: one short message at a time, centred at the
// bottom, closing by itself. A new message replaces the one showing. It never
// covers what it is about (the field a message names) nor the controls marked
// to be kept clear (a bottom navigation bar): it rises above them.
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    // The fills of messages that report a success or a failure of the user's own action.
    static inline const QColor successColor = QColor::fromRgb(0x15, 0x80, 0x3D);
    static inline const QColor failureColor = QColor::fromRgb(0xDC, 0x26, 0x26);

    static constexpr int defaultDurationMs = 4000;

    // Puts a host over `window` (a top-level widget), sized with it.
    static SnackBarHost *install(QWidget *window);
    // The host of the window `widget` sits in, or null.
    static SnackBarHost *of(const QWidget *widget);
    // Shows `text` through the host of `widget`'s window; does nothing without
    // one. `about` is the control the message concerns, left uncovered.
    static void showMessage(const QWidget *widget, const QString &text,
                            std::optional<QColor> background = std::nullopt, const QWidget *about = nullptr);
    // Marks `widget` as one no message of its window ever covers.
    static void keepClearOf(QWidget *widget);

    void show(const QString &text, std::optional<QColor> background = std::nullopt, const QWidget *about = nullptr);
    // A message that stays `durationMs` and offers one action (such as
    // opening the folder of a saved file); the bar closes when it is pressed.
    struct Action {
        QString text;
        std::function<void()> run;
    };
    void show(const QString &text, std::optional<QColor> background, int durationMs,
              std::optional<Action> action = std::nullopt, const QWidget *about = nullptr);
    void hideCurrent();

    bool isShowing() const;
    QString currentText() const;
    std::optional<QColor> currentBackground() const { return background_; }
    // How long the current message stays.
    int currentDurationMs() const { return timer_.interval(); }
    // The current message's action button, or null when it offers none.
    QPushButton *actionButton() const;

    void setDurationMs(int ms) { duration_ = ms; }
    int durationMs() const { return duration_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit SnackBarHost(QWidget *window);
    void place();
    // Where, in the window, the controls the bar keeps clear of are.
    QList<QRect> obstacles() const;
    QColor effectiveBackground() const;

    QPointer<QWidget> window_;
    QPointer<const QWidget> about_;
    QLabel *label_;
    QPushButton *action_;
    std::function<void()> runAction_;
    QTimer timer_;
    int duration_ = defaultDurationMs;
    std::optional<QColor> background_;
};

// Where a bar of `size` goes in `window`: centred at the bottom, or raised
// above each of `obstacles` it would cover; at the top when none leave room.
// Raised above `about` (the control the message concerns, one of the
// obstacles), it is centred over that control, within the window.
QRect snackBarPlace(const QRect &window, QSize size, const QList<QRect> &obstacles,
                    std::optional<QRect> about = std::nullopt);

} // namespace tovran
