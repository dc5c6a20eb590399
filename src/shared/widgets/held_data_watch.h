#pragma once

#include "shared/widgets/load_state.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

namespace tovran {

// What a view of data held from an earlier answer must notice without asking
// the backend anything. A page refreshed on a SessionRefreshTimer hears no
// failure of its own once the session is refused (the timer holds its
// ticks), yet what it shows stops being current there and then; and while
// nothing arrives, its "ago" texts must go on counting from the times it
// holds rather than stay as the last answer left them.
//
// The watch says when to show either: `refusalChanged` as the session is
// refused or accepted again, and `aged` on a clock of its own, which the
// refusal does not hold (it asks nothing) and which ticks while the view is
// shown and once more as it is shown again. `facts` gives the view's load
// with the refusal standing for a failure it has not heard itself.
class HeldDataWatch : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Ages read in whole minutes: at most a quarter of one behind.
    static constexpr int defaultAgeTickMs = 15000;

    // `view` ticks only while shown; the watch is its child.
    explicit HeldDataWatch(QWidget *view);

    // "Now" for the view's ages; the device's clock unless set.
    void setClock(Clock clock);
    QDateTime now() const;
    // Reads this watch's clock for as long as the watch lives, for the view's
    // controllers and painters.
    Clock clock() const;
    void setAgeTickInterval(int milliseconds);
    int ageTickInterval() const { return ageTimer_.interval(); }

    // The failure that data held by such a view has: its own last load's,
    // else the session's refusal while it lasts, else none.
    static std::optional<QString> failure(const std::optional<QString> &own);
    // `loadFacts` with that failure.
    static LoadFacts facts(bool loading, bool hasData, const std::optional<QString> &ownFailure);

signals:
    void refusalChanged();
    void aged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *view_;
    Clock clock_;
    QTimer ageTimer_;
};

} // namespace tovran
