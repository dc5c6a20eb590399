#include "features/console/admin_dashboard_pages.h"

#include "core/auth/auth_controller.h"

#include "features/alerts/pages/alerts_page.h"
#include "features/analytics/pages/heat_temperature_analytics_page.h"
#include "features/analytics/pages/rainfall_analytics_page.h"
#include "features/analytics/pages/wind_analytics_page.h"
#include "features/dashboard/pages/admin_dashboard_content.h"
#include "features/monitoring_map/pages/monitoring_map_page.h"
#include "features/operations_center/pages/operations_center_page.h"
#include "features/reports/pages/reports_page.h"
#include "features/integrations/pages/api_management_page.h"
#include "features/account/pages/my_profile_page.h"
#include "features/account/pages/account_settings_page.h"
#include "features/stations/pages/stations_page.h"
#include "features/users/pages/users_page.h"
#include "features/console/models/admin_dashboard_page_index.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tovran {

namespace {

// Where each page comes from while it is not part of this build; every page
// of the console is built now.
QString arrivingWith(int) { return QString(); }

// The page must not have a layout yet, as this installs one. The content needs no parent
// beforehand: it becomes a child of the page when the row joins the column.
QWidget *centred(QWidget *content, QWidget *page, int maxWidth) {
    // As wide as the page allows up to `maxWidth`, centred both ways.
    content->setMaximumWidth(maxWidth);
    // The stretches of 1, 100 and 1 give the content nearly all the width until it reaches its
    // maximum, and the side stretches share the rest. With a maximum of 520, a page 1000 wide has
    // 952 inside its margins, so 216 is left free on each side; a page 400 wide gives the content
    // about 345 of its 352.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(content, 100);
    row->addStretch(1);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

// A rounded card in fixed colours, optionally with a dashed border.
class CardFrame : public QWidget {
public:
    // Fill and border are kept as functions of the theme, not as colours, and are asked at each
    // paint, so a repaint after a theme change picks up the new colours.
    CardFrame(Tone fill, Tone border, bool dashed) : fill_(std::move(fill)), border_(std::move(border)), dashed_(dashed) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppUiTheme ui = AppUiTheme::of(this);
        // Inset by half a pixel so that the one-pixel outline is not blurred across two pixels or
        // cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        painter.fillPath(path, fill_(ui));
        QPen pen(border_(ui), 1);
        // Dashes are measured in pen widths; with a pen of 1 this is 5 pixels drawn and 4 left
        // open.
        if (dashed_) pen.setDashPattern({5, 4});
        painter.setPen(pen);
        painter.drawPath(path);
    }

private:
    Tone fill_;
    Tone border_;
    bool dashed_;
};

} // namespace

// Every path returns a widget, so an unknown index ends in a message and not in null.
QWidget *buildAdminDashboardPage(int index, const AdminDashboardPageContext &context) {
    // The one place where the console's pages are plugged in. Pages of areas
    // that are not part of this build stand as marked placeholders.
    switch (index) {
    case AdminDashboardPage::dashboard: return new AdminDashboardContent;
    case AdminDashboardPage::stations: return new StationsPage;
    case AdminDashboardPage::monitoringMap: return new MonitoringMapPage;
    case AdminDashboardPage::rainfallAnalytics: return new RainfallAnalyticsPage;
    case AdminDashboardPage::heatTemperatureAnalytics: return new HeatTemperatureAnalyticsPage;
    case AdminDashboardPage::windAnalytics: return new WindAnalyticsPage;
    // The session controller may be null here, as it is by default in the context; it is passed on
    // unchecked.
    case AdminDashboardPage::alerts: return new AlertsPage(context.auth);
    case AdminDashboardPage::users: return new UsersPage(context.auth);
    case AdminDashboardPage::settings: return new AccountSettingsPage(context.branding);
    case AdminDashboardPage::myProfile: return new MyProfilePage(context.chooseAccountIcon);
    case AdminDashboardPage::manageApis: return new ApiManagementPage;
    case AdminDashboardPage::monitoringWorkspace: {
        OperationsCenterPage::Options options;
        options.data = context.operationsCenterData;
        // The user id is filled in only while someone is signed in; otherwise it keeps the default
        // of Options.
        if (context.auth && context.auth->session()) options.userId = context.auth->session()->id();
        return new OperationsCenterPage(options);
    }
    case AdminDashboardPage::reports: return new ReportsPage;
    // The reserved modules take their heading from the index, so it matches the title the
    // console's top bar shows for the same page.
    case AdminDashboardPage::warningAlertsAnalytics:
        return new AdminComingSoonModule(
            QStringLiteral("This module is reserved for reviewing warning patterns, alert history, and advisory "
                           "analytics."),
            QStringLiteral("warning_amber"), adminDashboardPageTitle(index));
    case AdminDashboardPage::forecastOutlook:
        return new AdminComingSoonModule(
            QStringLiteral("This module is reserved for forecast-based planning and operational weather outlook "
                           "summaries."),
            QStringLiteral("cloud"), adminDashboardPageTitle(index));
    default: break;
    }
    // Reached by indexes without a case above. An empty source means there is nothing to announce,
    // so the page says it is not connected.
    const QString source = arrivingWith(index);
    if (source.isEmpty()) return new AdminCentredMessage(adminPageNotConnectedText());
    return new AdminPendingPage(index, source);
}

// The sentence is put together once and kept, so message() returns exactly what the card shows.
// The colours come from the theme, unlike those of AdminComingSoonModule.
AdminPendingPage::AdminPendingPage(int index, const QString &arrivesWith, QWidget *parent)
    : QWidget(parent), index_(index),
      message_(QStringLiteral("This page arrives with %1.").arg(arrivesWith)) {
    setObjectName(QStringLiteral("adminPendingPage"));
    auto *card = new CardFrame([](const AppUiTheme &ui) { return ui.panel; },
                               [](const AppUiTheme &ui) { return ui.borderStrong; }, true);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 26, 28, 26);
    column->setSpacing(8);
    // The alignment keeps the tile at its own size in the middle; without it the layout would give
    // it the full width of the column.
    column->addWidget(new IconTile(QStringLiteral("construction"), 48, 24,
                                   [](const AppUiTheme &ui) { return ui.panelMuted; },
                                   [](const AppUiTheme &ui) { return ui.border; },
                                   [](const AppUiTheme &ui) { return ui.textMuted; }),
                      0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto *title = new ToneLabel(adminDashboardPageTitle(index), uiFont(17, QFont::Bold),
                                [](const AppUiTheme &ui) { return ui.text; });
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *text = new ToneLabel(message_, uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
    text->setObjectName(QStringLiteral("adminPendingPageMessage"));
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    // Gives the card its parent and this widget its layout, so no other layout may be set on this
    // widget.
    centred(card, this, 520);
}

// The colours are written out here and not read from the theme, so the card keeps its white and
// blue look whatever theme is set.
AdminComingSoonModule::AdminComingSoonModule(const QString &description, const QString &icon, const QString &title,
                                             QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("adminComingSoonModule"));
    const QColor blue = QColor::fromRgb(0x25, 0x63, 0xEB);
    const QColor lightBlue = QColor::fromRgb(0xEF, 0xF6, 0xFF);
    auto *card = new CardFrame(fixedTone(Qt::white), fixedTone(QColor::fromRgb(0xE2, 0xE8, 0xF0)), false);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    // No general spacing: the gaps of 18, 8 and 18 below are set one by one, which holds the
    // description closer to its heading than to the tile or the pill.
    column->setSpacing(0);
    column->addWidget(new IconTile(icon, 72, 36, fixedTone(lightBlue), fixedTone(QColor::fromRgb(0xBF, 0xDB, 0xFE)),
                                   fixedTone(blue)),
                      0, Qt::AlignHCenter);
    column->addSpacing(18);
    auto *heading = new ToneLabel(title, uiFont(20, QFont::ExtraBold), fixedTone(QColor::fromRgb(0x0F, 0x17, 0x2A)));
    heading->setObjectName(QStringLiteral("adminComingSoonTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addSpacing(8);
    auto *text = new ToneLabel(description, uiFont(13.5), fixedTone(QColor::fromRgb(0x47, 0x55, 0x69)));
    text->setObjectName(QStringLiteral("adminComingSoonDescription"));
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(18);
    // The pill repeats the fill and border of the icon tile, with a darker blue for its small
    // text.
    PillLabel::Style pill;
    pill.fill = fixedTone(lightBlue);
    pill.border = fixedTone(QColor::fromRgb(0xBF, 0xDB, 0xFE));
    pill.foreground = fixedTone(QColor::fromRgb(0x1D, 0x4E, 0xD8));
    pill.fontSize = 11.5;
    pill.fontWeight = QFont::Bold;
    pill.letterSpacing = 0.2;
    pill.height = 28;
    auto *badge = new PillLabel(QStringLiteral("schedule"), QStringLiteral("Module in preparation"), pill);
    badge->setObjectName(QStringLiteral("adminComingSoonPill"));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    centred(card, this, 560);
}

// The label is the only item in the layout, so it fills the page inside the margins and centres
// its text both ways. Long text wraps at the page's width, with no maximum as on the cards.
AdminCentredMessage::AdminCentredMessage(const QString &text, QWidget *parent) : QWidget(parent), text_(text) {
    setObjectName(QStringLiteral("adminCentredMessage"));
    auto *label = new ToneLabel(text, uiFont(14, QFont::DemiBold), [](const AppUiTheme &ui) { return ui.textMuted; });
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(label);
}

} // namespace tovran
