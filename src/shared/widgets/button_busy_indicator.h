#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QTimer>

#include <functional>

class QPushButton;

namespace tovran {

// Shows a turning arc in place of a button's icon while busy; the button's
// own icon comes back when it is no longer busy. The theme's icon keepers
// leave a busy button's icon alone.
class ButtonBusyIndicator : public QObject {
    Q_OBJECT
public:
    // The arc's colour as the button is now; unset, the colour its text has.
    using SpinnerColor = std::function<QColor(const QPushButton *)>;

    ButtonBusyIndicator(QPushButton *button, int iconSize = 16, SpinnerColor color = {});
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

private:
    void turn();
    QPushButton *button_;
    int iconSize_;
    SpinnerColor color_;
    QIcon savedIcon_;
    QTimer timer_;
    int step_ = 0;
    bool busy_ = false;
};

} // namespace tovran
