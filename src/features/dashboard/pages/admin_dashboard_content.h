#pragma once

#include "features/dashboard/widgets/system_status_card.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QStackedLayout;

namespace tovran {

class AdminDashboardController;
class DashboardText;
class StateView;

enum class DashboardContentState { loading, error, noData, dashboard };
// Wide: weather, forecast and rainfall side by side over health and status.
// Medium: weather and forecast, then rainfall alone, then health and status.
// Narrow: one column.
enum class DashboardCardArrangement { wide, medium, narrow };

// The cards below the key figures, placed by the width they have.
class DashboardCardArea : public QWidget {
    Q_OBJECT

public:
    struct Cards {
        QWidget *currentWeather = nullptr;
        QWidget *forecast = nullptr;
        QWidget *rainfall = nullptr;
        QWidget *stationHealth = nullptr;
        QWidget *systemStatus = nullptr;
    };
    // The cards come later, each best made with the area as its parent, so
    // that it takes its style once, where it stays.
    explicit DashboardCardArea(QWidget *parent = nullptr);
    void setCards(Cards cards);
    bool hasCards() const;

    static DashboardCardArrangement arrangementFor(qreal width);
    DashboardCardArrangement arrangement() const { return arrangementFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the cards for `width` (when `apply`) and answers the height used.
    int layOut(int width, bool apply) const;

    Cards cards_;
};

// The operations dashboard, console page 0: it creates its controller and
// service, starts the one load, and shows a spinner, the error, "no data" or
// the key figures above the cards. The figures and cards are built a piece
// per turn of the event loop, out of sight, and shown only once whole: until
// then the spinner (or the body shown before) stays.
class AdminDashboardContent : public QWidget {
    Q_OBJECT

public:
    explicit AdminDashboardContent(QWidget *parent = nullptr, DashboardClock clock = {});
    ~AdminDashboardContent() override;

    AdminDashboardController *controller() const { return controller_; }
    // What the page shows now; a dashboard still being built is not shown yet.
    DashboardContentState contentState() const { return shown_; }
    // The body being built, hidden (null when none is).
    QWidget *pendingBody() const { return pendingBody_; }

    static DashboardContentState contentStateFor(const AdminDashboardController &controller);
    static constexpr int pageMargin = 16;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void startBody();
    void runNextStep();
    void finishBody();
    void dropPendingBody();
    void fitBody();

    AdminDashboardController *controller_;
    DashboardClock clock_;
    QStackedLayout *stack_;
    QWidget *loading_;
    StateView *error_;
    DashboardText *noData_;
    QScrollArea *scroll_;
    QPointer<QWidget> body_;
    DashboardContentState shown_ = DashboardContentState::loading;
    QPointer<QWidget> pendingBody_;
    // Work that waits for turns of its own: a timer, not a posted call, so
    // that input and painting get their turns in between.
    QList<std::function<void()>> pendingSteps_;
    QTimer stepTurn_;
};

} // namespace tovran
