#pragma once

#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tovran {

// The message bar of one window: one short message at a time, centred at the
// bottom, closing by itself. A new message replaces the one showing.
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
    // Shows `text` through the host of `widget`'s window; does nothing without one.
    static void showMessage(const QWidget *widget, const QString &text,
                            std::optional<QColor> background = std::nullopt);

    void show(const QString &text, std::optional<QColor> background = std::nullopt);
    // A message that stays `durationMs` and offers one action (such as
    // opening the folder of a saved file); the bar closes when it is pressed.
    struct Action {
        QString text;
        std::function<void()> run;
    };
    void show(const QString &text, std::optional<QColor> background, int durationMs,
              std::optional<Action> action = std::nullopt);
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
    QColor effectiveBackground() const;

    QPointer<QWidget> window_;
    QLabel *label_;
    QPushButton *action_;
    std::function<void()> runAction_;
    QTimer timer_;
    int duration_ = defaultDurationMs;
    std::optional<QColor> background_;
};

} // namespace tovran
