#include "features/citizen/citizen_mobile_app.h"

#include "features/citizen/controllers/citizen_home_controller.h"
#include "features/citizen/pages/citizen_forecast_page.h"
#include "features/citizen/pages/citizen_incident_report_page.h"
#include "features/citizen/pages/citizen_map_slot.h"
#include "features/citizen/pages/citizen_profile_page.h"
#include "features/citizen/widgets/citizen_bottom_navigation_bar.h"
#include "features/citizen/widgets/citizen_card.h"
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/snack_bar_host.h"

#include <QPainter>
#include <QStackedWidget>

namespace tovran {

namespace {
constexpr int barMaxWidth = 520;
constexpr int barSideGap = 16;
} // namespace

CitizenMobileApp::CitizenMobileApp(QWidget *parent) : QWidget(parent), home_(new CitizenHomeController(this)) {
    setObjectName(QStringLiteral("citizenMobileApp"));
    stack_ = new QStackedWidget(this);
    pages_ = {new CitizenForecastPage(home_), createCitizenMapPage(home_), new CitizenIncidentReportPage,
              new CitizenProfilePage};
    for (QWidget *page : pages_) stack_->addWidget(page);
    stack_->setCurrentIndex(dashboardTab);
    // A control that goes from a page hands the focus on within the page,
    // not to the bar, where Space would leave it.
    FocusKeeper::markPageArea(stack_);

    bar_ = new CitizenBottomNavigationBar(
        {{QStringLiteral("Dashboard"), QStringLiteral("grid_view"), QStringLiteral("dashboard")},
         {QStringLiteral("Map"), QStringLiteral("map"), QStringLiteral("map")},
         {QStringLiteral("Report"), QStringLiteral("report_gmailerrorred"), QStringLiteral("report")},
         {QStringLiteral("Profile"), QStringLiteral("person_outline"), QStringLiteral("person")}},
        this);
    bar_->setSelectedIndex(dashboardTab);
    connect(bar_, &CitizenBottomNavigationBar::selected, this, &CitizenMobileApp::select);
    SnackBarHost::keepClearOf(bar_);
    // Tab reads the page first, then the bar laid over it.
    orderTabRegions({stack_, bar_});
    placeBar();
}

CitizenMobileApp::~CitizenMobileApp() {
    // An answer still on its way must find the state disposed, not the pages gone.
    home_->dispose();
}

void CitizenMobileApp::select(int tab) {
    if (tab == selected_ || tab < 0 || tab >= pages_.size()) return;
    selected_ = tab;
    stack_->setCurrentIndex(tab);
    bar_->setSelectedIndex(tab);
}

void CitizenMobileApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeBar();
}

void CitizenMobileApp::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), citizenPageColor(AppUiTheme::of(this)));
}

void CitizenMobileApp::placeBar() {
    stack_->setGeometry(rect());
    // The bar's widget carries its shadow's room around the drawn bar.
    const int shadowRoom = (bar_->height() - CitizenBottomNavigationBar::barHeight) / 2;
    const int width = qMin(barMaxWidth, this->width() - 2 * barSideGap) + 2 * shadowRoom;
    bar_->setGeometry((this->width() - width) / 2, height() - CitizenBottomNavigationBar::bottomGap - bar_->height() + shadowRoom, width,
                      bar_->height());
    bar_->raise();
}

} // namespace tovran
