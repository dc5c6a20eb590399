/*
 * Builds the frame around five pages: a title bar, a side panel or bottom bar for navigation, and
 * a stack that shows one page at a time. Clicks in either bar and the dashboard's shortcuts all
 * end in select(), which swaps the map page in or out, switches the stack, adjusts the page sizes
 * and then calls render(). render() copies the current destination and the signed-in user's
 * details into the title bar and both navigation bars. The numeric value of a destination serves
 * as stack index and as entry index, so these orders must agree. The window's width alone decides
 * which navigation bar is visible.
 */
#include "features/bdrrm/bdrrm_app.h"

#include "core/auth/auth_controller.h"
#include "features/bdrrm/pages/bdrrm_alerts_page.h"
#include "features/bdrrm/pages/bdrrm_dashboard_page.h"
#include "features/bdrrm/pages/bdrrm_incident_reports_page.h"
#include "features/bdrrm/pages/bdrrm_monitoring_page.h"
#include "features/bdrrm/pages/bdrrm_my_account_page.h"
#include "features/bdrrm/pages/bdrrm_page_scope.h"
#include "features/bdrrm/widgets/bdrrm_page_blocks.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/initials_avatar.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/focus_keeper.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// The bottom bar's entries, icon over label, and the bar's room above and below them.
constexpr int navigationEntryHeight = 66;
// Counted twice in the bar's fixed height: 66 + 2 * 4 = 74.
constexpr int bottomBarPadding = 4;

// The order must follow the enumerators' values from zero. Entries are created in this order, and
// the highlight is found by comparing an entry's position with int(destination).
constexpr BdrrmDestination destinations[] = {BdrrmDestination::dashboard, BdrrmDestination::monitoring,
                                             BdrrmDestination::alerts, BdrrmDestination::incidentReports,
                                             BdrrmDestination::myAccount};

// One destination of the side panel or the bottom bar.
class NavigationEntry : public QToolButton {
public:
    // Takes no parent: the layout an entry is added to gives it one. The vertical form, with the
    // icon over the text, is for the bottom bar, the other for the side panel.
    NavigationEntry(BdrrmDestination destination, bool vertical) : destination_(destination), vertical_(vertical) {
        setCheckable(true);
        // Qt does not uncheck the neighbours. The owner calls setCurrent() on each entry of a bar
        // instead, so one pass both sets the new entry and clears the old one.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        // A click takes the focus too: it would otherwise stay, ringed, on the
        // entry chosen before while another page shows.
        setFocusPolicy(Qt::StrongFocus);
        setText(bdrrmDestinationLabel(destination));
        setAccessibleName(text());
        setToolButtonStyle(vertical ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(22, 22));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(vertical ? navigationEntryHeight : 44);
        // The callback ignores the theme it is handed, because restyle() looks it up again and can
        // therefore also be called without one.
        followTheme(this, [this](const AppUiTheme &) { restyle(); });
    }

    // The checked state has to be set first, since restyle() reads its colours and font weight
    // from it.
    void setCurrent(bool current) {
        setChecked(current);
        restyle();
    }

    // Redraws the icon as well as the sheet: its colour is part of the pixmap, so a style sheet
    // could not change it. The current entry of the bottom bar, for example, gets an 11 bold font
    // and the onSelected colour for icon and text, on the selected background.
    void restyle() {
        const AppUiTheme ui = AppUiTheme::of(this);
        const bool on = isChecked();
        setIcon(QIcon(MaterialIcon::pixmap(bdrrmDestinationIcon(destination_), 22, on ? ui.onSelected : ui.textMuted)));
        setFont(uiFont(vertical_ ? 11 : 13, on ? QFont::Bold : QFont::Medium));
        setStyleSheet(QStringLiteral("QToolButton{background:%1;color:%2;border:none;border-radius:12px;"
                                     "padding:4px 12px;text-align:left;}")
                          .arg(on ? ui.selected.name() : QStringLiteral("transparent"),
                               (on ? ui.onSelected : ui.text).name()));
    }

private:
    BdrrmDestination destination_;
    bool vertical_;
};

} // namespace

// The labels are also part of the entries' object names, such as "side:Alerts" and
// "bottom:Alerts", so rewording one renames the widgets too.
QString bdrrmDestinationLabel(BdrrmDestination destination) {
    switch (destination) {
    case BdrrmDestination::dashboard: return QStringLiteral("Dashboard");
    case BdrrmDestination::monitoring: return QStringLiteral("Monitoring");
    case BdrrmDestination::alerts: return QStringLiteral("Alerts");
    case BdrrmDestination::incidentReports: return QStringLiteral("Incident Reports");
    case BdrrmDestination::myAccount: return QStringLiteral("My Account");
    }
    // Reached only by a value outside the listed cases. Having no default case lets a compiler
    // warn when a new enumerator is left out.
    return QString();
}

// Returns the name that MaterialIcon draws from, not text for the user.
QString bdrrmDestinationIcon(BdrrmDestination destination) {
    switch (destination) {
    case BdrrmDestination::dashboard: return QStringLiteral("dashboard");
    case BdrrmDestination::monitoring: return QStringLiteral("map");
    case BdrrmDestination::alerts: return QStringLiteral("warning");
    case BdrrmDestination::incidentReports: return QStringLiteral("assignment");
    case BdrrmDestination::myAccount: return QStringLiteral("account_circle");
    }
    return QString();
}

// The panel holds no current destination of its own. A click emits selected(), and the owner
// answers by calling setCurrent(), so the side panel and the bottom bar follow the same value.
BdrrmNavigationSidebar::BdrrmNavigationSidebar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bdrrmSidebar"));
    setFixedWidth(248);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 14);
    column->setSpacing(12);

    auto *brand = new QHBoxLayout;
    brand->setSpacing(12);
    // Colours are passed as functions of the theme and not as fixed values, so they can be worked
    // out again for another theme.
    brand->addWidget(new IconTile(QStringLiteral("shield"), 42, 24, [](const AppUiTheme &ui) { return ui.selected; },
                                  nullptr, [](const AppUiTheme &ui) { return ui.onSelected; }));
    auto *brandTexts = new QVBoxLayout;
    brandTexts->setSpacing(0);
    brandTexts->addWidget(new ToneLabel(QStringLiteral("BDRRM"), uiFont(16, QFont::Bold), textTone()));
    brandTexts->addWidget(new ToneLabel(QStringLiteral("Barangay Operations"), uiFont(12), mutedTone()));
    brand->addLayout(brandTexts, 1);
    column->addLayout(brand);

    auto *tile = new QWidget;
    auto *tileRow = new QHBoxLayout(tile);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(10);
    // Aligned to the top so that the pin stays beside the caption when the name below it wraps to
    // a second line.
    tileRow->addWidget(new IconTile(QStringLiteral("location_on"), 20, 20, fixedTone(Qt::transparent), nullptr,
                                    [](const AppUiTheme &ui) { return ui.primary; }),
                       0, Qt::AlignTop);
    auto *tileTexts = new QVBoxLayout;
    tileTexts->setSpacing(1);
    tileTexts->addWidget(new ToneLabel(QStringLiteral("Assigned Barangay"), uiFont(11), mutedTone()));
    barangay_ = new ToneLabel(QString(), uiFont(14, QFont::Bold), textTone());
    barangay_->setObjectName(QStringLiteral("bdrrmBarangay"));
    barangay_->setWordWrap(true);
    // Room for two lines and 2 pixels to spare: a line spacing of 18 would give 38. A longer name
    // is cut here, but setBarangayLabel() puts the whole of it in the tooltip.
    barangay_->setMaximumHeight(QFontMetrics(barangay_->font()).lineSpacing() * 2 + 2);
    tileTexts->addWidget(barangay_);
    tileRow->addLayout(tileTexts, 1);
    auto *tilePanel = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                                  [](const AppUiTheme &ui) { return ui.border; });
    auto *tilePanelLayout = new QVBoxLayout(tilePanel);
    tilePanelLayout->setContentsMargins(12, 10, 12, 10);
    tilePanelLayout->addWidget(tile);
    column->addWidget(tilePanel);

    // A box one pixel high, filled with the border colour, serves as the dividing line.
    auto *line = new ToneBox([](const AppUiTheme &ui) { return ui.border; }, nullptr);
    line->setFixedHeight(1);
    column->addWidget(line);

    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(4);
    for (BdrrmDestination destination : destinations) {
        auto *entry = new NavigationEntry(destination, false);
        entry->setObjectName(QStringLiteral("side:") + bdrrmDestinationLabel(destination));
        // The destination is captured by value, as the loop variable is gone by the time of a
        // click.
        connect(entry, &QToolButton::clicked, this, [this, destination] { emit selected(destination); });
        // Appended in the order of destinations, which setCurrent() relies on.
        entries_.append(entry);
        listColumn->addWidget(entry);
    }
    listColumn->addStretch();
    // Only the entries scroll. The brand and the assigned area above and the caption below stay in
    // place on a low window.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control, and the area scrolls to each by itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The entries sit on the column's own surface in either theme.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    // Must come after setWidget(), which turns the background filling of its widget on; set
    // earlier, it would be undone and the list would cover the panel's surface.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    column->addWidget(new ToneLabel(QStringLiteral("TOVRAN Valmorant City"), uiFont(11), mutedTone()));
}

// Visits every entry, so the one chosen before is cleared in the same pass. The cast is unchecked:
// entries_ may hold nothing but NavigationEntry objects.
void BdrrmNavigationSidebar::setCurrent(BdrrmDestination destination) {
    for (int i = 0; i < entries_.size(); ++i) static_cast<NavigationEntry *>(entries_[i])->setCurrent(i == int(destination));
}

void BdrrmNavigationSidebar::setBarangayLabel(const QString &label) {
    barangay_->setText(label);
    barangay_->setToolTip(label);
}

QString BdrrmNavigationSidebar::barangayLabel() const { return barangay_->text(); }

// Paints the surface itself and draws the dividing line in the last pixel column, x = 247 for the
// width of 248, so that it stays inside the widget.
void BdrrmNavigationSidebar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    painter.fillRect(rect(), ui.panelRaised);
    painter.setPen(ui.border);
    painter.drawLine(width() - 1, 0, width() - 1, height());
}

// Builds everything before the three calls at the end, because applyWidth() and render() use the
// bars, labels and avatar without testing for null.
BdrrmApp::BdrrmApp(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bdrrmApp"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *titleBar = new ToneBox([](const AppUiTheme &ui) { return ui.panelRaised; },
                                 [](const AppUiTheme &ui) { return ui.border; });
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(20, 10, 16, 10);
    titleRow->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = new ToneLabel(QStringLiteral("BDRRM Operations"), uiFont(17, QFont::Bold), textTone());
    title_->setObjectName(QStringLiteral("bdrrmTitle"));
    // A small minimum lets the title give way on a narrow window instead of forcing the whole bar
    // wider.
    title_->setMinimumWidth(60);
    subtitle_ = new ToneLabel(QString(), uiFont(12), mutedTone());
    subtitle_->setObjectName(QStringLiteral("bdrrmDestinationLabel"));
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    titleRow->addLayout(titles, 1);
    chip_ = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                        [](const AppUiTheme &ui) { return ui.border; });
    chip_->setObjectName(QStringLiteral("bdrrmBarangayChip"));
    chip_->setMaximumWidth(180);
    auto *chipRow = new QHBoxLayout(chip_);
    chipRow->setContentsMargins(8, 4, 10, 4);
    chipRow->setSpacing(4);
    chipRow->addWidget(new IconTile(QStringLiteral("location_on"), 16, 16, fixedTone(Qt::transparent), nullptr,
                                    [](const AppUiTheme &ui) { return ui.primary; }));
    chipText_ = new ToneLabel(QString(), uiFont(12, QFont::DemiBold), textTone());
    chipText_->setMinimumWidth(20);
    chipRow->addWidget(chipText_, 1);
    titleRow->addWidget(chip_);
    avatar_ = new InitialsAvatar(34, 12);
    avatar_->setObjectName(QStringLiteral("bdrrmAvatar"));
    titleRow->addWidget(avatar_);
    root->addWidget(titleBar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    sidebar_ = new BdrrmNavigationSidebar;
    connect(sidebar_, &BdrrmNavigationSidebar::selected, this, &BdrrmApp::select);
    body->addWidget(sidebar_);
    pages_ = new QStackedWidget;
    // The dashboard knows nothing of this class: its shortcuts are three callbacks that go through
    // select() like a click in a navigation bar.
    dashboard_ = new BdrrmDashboardPage([this] { select(BdrrmDestination::monitoring); },
                                        [this] { select(BdrrmDestination::alerts); },
                                        [this] { select(BdrrmDestination::incidentReports); });
    monitoringSlot_ = new QWidget;
    alerts_ = new BdrrmAlertsPage(false);
    incidents_ = new BdrrmIncidentReportsPage;
    account_ = new BdrrmMyAccountPage;
    // The order of these five calls must match the enumerators, since select() uses
    // int(destination) as the index.
    pages_->addWidget(dashboard_);
    pages_->addWidget(monitoringSlot_);
    pages_->addWidget(alerts_);
    pages_->addWidget(incidents_);
    pages_->addWidget(account_);
    // On a low window the page scrolls under the title and the bottom bar
    // rather than squeezing them and its own blocks into each other.
    auto *pagesScroll = new QScrollArea;
    pagesScroll->setObjectName(QStringLiteral("bdrrmPagesScroll"));
    pagesScroll->setWidgetResizable(true);
    pagesScroll->setFrameShape(QFrame::NoFrame);
    pagesScroll->setFocusPolicy(Qt::NoFocus);
    pagesScroll->setWidget(pages_);
    FocusKeeper::markPageArea(pagesScroll);
    body->addWidget(pagesScroll, 1);
    root->addLayout(body, 1);

    bottomBar_ = new ToneBox([](const AppUiTheme &ui) { return ui.panelRaised; },
                             [](const AppUiTheme &ui) { return ui.border; });
    bottomBar_->setObjectName(QStringLiteral("bdrrmBottomBar"));
    SnackBarHost::keepClearOf(bottomBar_);
    auto *bottomRow = new QHBoxLayout(bottomBar_);
    bottomRow->setContentsMargins(8, bottomBarPadding, 8, bottomBarPadding);
    bottomRow->setSpacing(4);
    for (BdrrmDestination destination : destinations) {
        auto *entry = new NavigationEntry(destination, true);
        entry->setObjectName(QStringLiteral("bottom:") + bdrrmDestinationLabel(destination));
        // Calls select() directly, where the side panel goes through its signal; from there on
        // both take the same path.
        connect(entry, &QToolButton::clicked, this, [this, destination] { select(destination); });
        bottomEntries_.append(entry);
        bottomRow->addWidget(entry);
    }
    // Held at its entries' height: the theme's sheet sizes tool buttons by
    // their text alone, which cut the labels under the icons.
    bottomBar_->setFixedHeight(navigationEntryHeight + 2 * bottomBarPadding);
    root->addWidget(bottomBar_);

    sizePagesToCurrent();
    // Gives the width-dependent parts a definite state before the first resize event brings the
    // real width.
    applyWidth(1280);
    render();
}

// Also serves as the text shown while no name is known, so the labels filled from it are not left
// blank.
QString BdrrmApp::barangayTitle(const AuthController *auth) {
    return bdrrmBarangayName(auth).value_or(QStringLiteral("Assigned Barangay"));
}

// Covers both a missing controller and a controller without a session. The avatar's initials are
// then made from the fallback text.
QString BdrrmApp::userName(const AuthController *auth) {
    return auth && auth->session() ? auth->session()->name() : QStringLiteral("BDRRM");
}

bool BdrrmApp::event(QEvent *event) {
    // The constructor may run before the widget has its place in the window, so the lookup waits
    // for a new parent or for being shown. It is tried again at each such event until a controller
    // is found. The base class still gets the event afterwards.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !auth_) {
        auth_ = AuthScope::of(this, [this] { render(); });
        render();
    }
    return QWidget::event(event);
}

void BdrrmApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyWidth(event->size().width());
}

// There are three ranges, with chipFrom below wideFrom. From wideFrom on, the side panel and the
// subtitle show. Between the two limits the bottom bar and the chip do. Below chipFrom only the
// bottom bar is left. The chip repeats the name shown in the side panel, so the two are not shown
// together.
void BdrrmApp::applyWidth(int width) {
    wide_ = width >= wideFrom;
    sidebar_->setVisible(wide_);
    bottomBar_->setVisible(!wide_);
    subtitle_->setVisible(wide_);
    chip_->setVisible(!wide_ && width >= chipFrom);
}

// isHidden() tells what applyWidth() decided even before the window is on screen; isVisible()
// would be false until all parents are shown.
bool BdrrmApp::isChipShown() const { return !chip_->isHidden(); }
bool BdrrmApp::isBottomBarShown() const { return !bottomBar_->isHidden(); }
bool BdrrmApp::isSidebarShown() const { return !sidebar_->isHidden(); }
QString BdrrmApp::avatarText() const { return avatar_->text(); }
QString BdrrmApp::chipText() const { return chipText_->text(); }
QWidget *BdrrmApp::currentPage() const { return pages_->currentWidget(); }
// Null unless the map is the current destination. Leaving the map deletes the page, so do not keep
// the pointer across a call of select().
BdrrmMonitoringPage *BdrrmApp::monitoringPage() const { return monitoring_; }

// Single way to change the page. The map page is created on arrival and deleted on leaving, while
// the other four live as long as the app widget.
void BdrrmApp::select(BdrrmDestination destination) {
    // Choosing the page already shown stops here, so an open map is not thrown away and built
    // anew.
    if (destination == current_) return;
    // Kept because current_ is overwritten before the page being left is dealt with.
    const BdrrmDestination previous = current_;
    current_ = destination;
    if (previous == BdrrmDestination::monitoring && monitoring_) {
        // Leaving the map ends it: its timer stops and its data goes.
        pages_->removeWidget(monitoring_);
        // Puts the empty holder at the index the map just freed, so the pages behind it return to
        // their own indexes.
        pages_->insertWidget(int(BdrrmDestination::monitoring), monitoringSlot_);
        // The deletion waits for the event loop, as this call may have come from a handler of the
        // page itself.
        monitoring_->deleteLater();
        // Taking a page out of the stack leaves it a child widget there, so it has to be hidden
        // until it is deleted.
        monitoring_->hide();
        // Cleared at once, so openStationId() and showStation() cannot reach a page that is about
        // to go.
        monitoring_ = nullptr;
    }
    if (destination == BdrrmDestination::monitoring) {
        monitoring_ = new BdrrmMonitoringPage(true);
        // Removed from the stack but not deleted: the holder goes back in when the map is left.
        pages_->removeWidget(monitoringSlot_);
        pages_->insertWidget(int(BdrrmDestination::monitoring), monitoring_);
    }
    // Comes after the swaps, which shift the pages; only now does each index stand for its
    // destination again.
    pages_->setCurrentIndex(int(destination));
    // Needs the new current index, so it cannot run before the switch.
    sizePagesToCurrent();
    // Called on every change and not only on arrival, so the alerts page also learns that it was
    // left.
    alerts_->setActive(destination == BdrrmDestination::alerts);
    render();
}

void BdrrmApp::sizePagesToCurrent() {
    // A stack is as large as its largest page: the pages not shown are
    // ignored, so that one never makes another scroll or stretch.
    static const char *const ownPolicy = "bdrrmOwnSizePolicy";
    // Goes over all pages each time, because the page left must be set to ignored as the new one
    // gets its own policy back.
    for (int i = 0; i < pages_->count(); ++i) {
        QWidget *page = pages_->widget(i);
        // Saves a page's policy once, on its first pass, while it is still the page's own. Saving
        // again later could store the ignored policy, and the page would never regain its size. A
        // newly made map page has no such property yet and is saved on its first pass.
        if (!page->property(ownPolicy).isValid()) page->setProperty(ownPolicy, QVariant::fromValue(page->sizePolicy()));
        page->setSizePolicy(i == pages_->currentIndex() ? page->property(ownPolicy).value<QSizePolicy>()
                                                        : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    }
}

// Empty whenever the map is not the current page, as no map page exists then.
QString BdrrmApp::openStationId() const { return monitoring_ ? monitoring_->openStationId() : QString(); }

// select() comes first because it creates the map page. If the map is already open it returns
// early, and the existing page takes the request. A new page may have no stations yet, so the id
// is handed over to be shown once they are loaded.
void BdrrmApp::showStation(const QString &stationId) {
    select(BdrrmDestination::monitoring);
    if (monitoring_) monitoring_->showStationWhenLoaded(stationId);
}

// Writes every text and highlight from auth_ and current_ alone, so it can be called at any time
// and repeated without harm. It runs after construction, on a change of destination and when the
// auth scope calls back.
void BdrrmApp::render() {
    const QString barangay = barangayTitle(auth_);
    subtitle_->setText(bdrrmDestinationLabel(current_));
    // Cut to 140 pixels so that it fits the chip's limit of 180: with margins of 8 and 10, the 16
    // wide icon and a gap of 4 it comes to 178. chipText() returns this shortened text; the
    // tooltip has the full name.
    chipText_->setText(QFontMetrics(chipText_->font()).elidedText(barangay, Qt::ElideRight, 140));
    chip_->setToolTip(barangay);
    avatar_->setText(bdrrmInitials(userName(auth_)));
    sidebar_->setBarangayLabel(barangay);
    sidebar_->setCurrent(current_);
    // The bottom bar is updated even while hidden, so applyWidth() only has to show it when the
    // window becomes narrow.
    for (int i = 0; i < bottomEntries_.size(); ++i)
        static_cast<NavigationEntry *>(bottomEntries_[i])->setCurrent(i == int(current_));
}

} // namespace tovran
