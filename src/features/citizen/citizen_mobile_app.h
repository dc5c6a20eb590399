#pragma once

#include <QList>
#include <QWidget>

class QStackedWidget;

namespace tovran {

class CitizenBottomNavigationBar;
class CitizenHomeController;

// The whole app of a signed-in citizen: Dashboard, Map, Report and Profile,
// switched by a floating bar. All four pages are built at once and kept
// while the citizen moves between them, so each keeps its scroll position,
// loaded data and open forms; the forecast state is the shell's, shared by
// the Dashboard and the Map.
class CitizenMobileApp : public QWidget {
    Q_OBJECT
public:
    enum Tab { dashboardTab = 0, mapTab = 1, reportTab = 2, profileTab = 3 };

    explicit CitizenMobileApp(QWidget *parent = nullptr);
    ~CitizenMobileApp() override;

    int selectedTab() const { return selected_; }
    QWidget *page(int tab) const { return pages_.value(tab); }
    CitizenHomeController *homeController() const { return home_; }
    CitizenBottomNavigationBar *navigationBar() const { return bar_; }

    void select(int tab);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeBar();

    CitizenHomeController *home_;
    QStackedWidget *stack_;
    QList<QWidget *> pages_;
    CitizenBottomNavigationBar *bar_;
    int selected_ = dashboardTab;
};

} // namespace tovran
