#pragma once

#include <QTimer>

namespace tovran {

// The timer of a periodic refresh that asks the backend with the session's
// token. While the backend refuses the session its ticks are held: each would
// only fetch the 401 the view already shows with "Sign in again". Once a
// session is accepted the next tick loads as before. Used in place of a
// QTimer, so every timed refresh pauses the same way.
class SessionRefreshTimer : public QTimer {
    Q_OBJECT
public:
    using QTimer::QTimer;

    // A refresh fed by the main window rather than by the backend keeps
    // ticking while the session is refused: each answer then carries the
    // main window's reason, where a held timer would let its view go quiet.
    void setHeldWhileRefused(bool held) { heldWhileRefused_ = held; }
    bool isHeldWhileRefused() const { return heldWhileRefused_; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool heldWhileRefused_ = true;
};

} // namespace tovran
