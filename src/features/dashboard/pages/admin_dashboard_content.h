#pragma once

#include "features/dashboard/widgets/system_status_card.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QStackedLayout;

namespace tovran {

class AdminDashboardController;
class DashboardText;
class NotCurrentStrip;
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
    explicit DashboardCardArea(Cards cards, QWidget *parent = nullptr);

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
// the key figures above the cards.
class AdminDashboardContent : public QWidget {
    Q_OBJECT

public:
    explicit AdminDashboardContent(QWidget *parent = nullptr, DashboardClock clock = {});
    ~AdminDashboardContent() override;

    AdminDashboardController *controller() const { return controller_; }
    DashboardContentState contentState() const;

    static DashboardContentState contentStateFor(const AdminDashboardController &controller);
    static constexpr int pageMargin = 16;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();
    void fitBody();

    AdminDashboardController *controller_;
    DashboardClock clock_;
    QStackedLayout *stack_;
    QWidget *loading_;
    StateView *error_;
    NotCurrentStrip *notCurrent_ = nullptr;
    DashboardText *noData_;
    QScrollArea *scroll_;
    QPointer<QWidget> body_;
};

} // namespace tovran
