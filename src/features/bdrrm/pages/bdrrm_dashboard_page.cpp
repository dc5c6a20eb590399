/*
 * Builds a start page with a scope card and three action cards whose buttons run callbacks given
 * by the caller. The constructor lays everything out before a controller is known, so render()
 * first writes fallback wording. event() then looks for the AuthController when the page gets a
 * parent or is shown, and render() runs again with the barangay's name. Resizing takes a separate
 * path: resizeEvent() passes the usable width to arrangeCards(), which moves the cards only when
 * the column count changes.
 */
#include "features/bdrrm/pages/bdrrm_dashboard_page.h"

#include "core/auth/auth_controller.h"
#include "shared/widgets/flow_layout.h"
#include "features/bdrrm/pages/bdrrm_page_scope.h"
#include "features/bdrrm/widgets/bdrrm_page_blocks.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/ui_font.h"

#include <QGridLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovran {

namespace {

constexpr int cardGap = 14;

PillLabel *scopePill(const QString &icon, const QString &text) {
    PillLabel::Style style;
    style.fill = [](const AppUiTheme &ui) { return ui.panelMuted; };
    style.border = [](const AppUiTheme &ui) { return ui.border; };
    style.foreground = [](const AppUiTheme &ui) { return ui.text; };
    style.icon = [](const AppUiTheme &ui) { return ui.primary; };
    style.fontSize = 12;
    style.fontWeight = QFont::DemiBold;
    style.letterSpacing = 0;
    style.height = 30;
    return new PillLabel(icon, text, style);
}

// Stacks icon, title, text and button in a plain widget and wraps that in a section card. The name
// becomes the button's object name, so the button can be found apart from its visible caption.
QWidget *actionCard(const QString &icon, const QString &title, const QString &text, const QString &button,
                    const QString &name, std::function<void()> open) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *circle = new IconTile(icon, 44, 22, [](const AppUiTheme &ui) { return ui.selected; }, nullptr,
                                [](const AppUiTheme &ui) { return ui.onSelected; });
    column->addWidget(circle);
    column->addWidget(new ToneLabel(title, uiFont(16, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; }));
    auto *description = new ToneLabel(text, uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
    description->setWordWrap(true);
    column->addWidget(description);
    // Takes up spare height, so the button stays at the foot when the card is taller than its
    // content.
    column->addStretch();
    auto *open_ = new QPushButton(button);
    open_->setObjectName(name);
    open_->setFixedHeight(40);
    styleButton(open_, ButtonKind::outlined, QStringLiteral("arrow_forward"));
    // An empty std::function throws when called, so a page built without a callback gets a button
    // that does nothing.
    QObject::connect(open_, &QPushButton::clicked, body, [open] {
        if (open) open();
    });
    column->addWidget(open_, 0, Qt::AlignLeft);
    return new BdrrmSectionCard(body);
}

} // namespace

// The result is at least 1, even for a negative width, and arrangeCards() relies on that because
// it divides by it.
int BdrrmDashboardPage::columnsFor(int width) {
    if (width >= 900) return 3;
    if (width >= 600) return 2;
    return 1;
}

BdrrmDashboardPage::BdrrmDashboardPage(std::function<void()> openMonitoring, std::function<void()> openAlerts,
                                       std::function<void()> openIncidentReports, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bdrrmDashboardPage"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(16);
    header_ = new BdrrmPageHeader(QStringLiteral("dashboard"), QStringLiteral("Dashboard"), QString());
    column->addWidget(header_);

    auto *pills = new QWidget;
    auto *flow = new FlowLayout(pills, 8, 8);
    flow->addWidget(scopePill(QStringLiteral("lock"), QStringLiteral("Barangay-scoped access")));
    flow->addWidget(scopePill(QStringLiteral("verified_user"), QStringLiteral("Server authorized")));
    flow->addWidget(scopePill(QStringLiteral("sensors"), QStringLiteral("Weather monitoring")));
    scope_ = new BdrrmSectionCard(pills, QStringLiteral("Assigned Barangay"),
                                  QStringLiteral("Your BDRRM account is operationally restricted to this assigned barangay."),
                                  QStringLiteral("location_city"));
    column->addWidget(scope_);

    cards_ << actionCard(QStringLiteral("map"), QStringLiteral("Barangay Monitoring"),
                         QStringLiteral("View your barangay boundary and authorized weather station readings."),
                         QStringLiteral("Open Monitoring"), QStringLiteral("openMonitoring"), std::move(openMonitoring))
           << actionCard(QStringLiteral("warning"), QStringLiteral("Alerts"),
                         QStringLiteral("Review operational weather alerts relevant to your barangay."),
                         QStringLiteral("Open Alerts"), QStringLiteral("openAlerts"), std::move(openAlerts))
           << actionCard(QStringLiteral("assignment"), QStringLiteral("Incident Reports"),
                         QStringLiteral("Submit and manage permitted barangay incident-response activities."),
                         QStringLiteral("Open Incidents"), QStringLiteral("openIncidents"),
                         std::move(openIncidentReports));
    cardArea_ = new QWidget;
    cardGrid_ = new QGridLayout(cardArea_);
    cardGrid_->setContentsMargins(0, 0, 0, 0);
    cardGrid_->setSpacing(cardGap);
    // Maximum makes the size hint the upper limit for the height, so spare room goes to the
    // stretch below and not into the cards.
    cardArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(cardArea_);
    column->addStretch();
    // Places the cards before the first resize: 1280 gives three columns. The grid and the card
    // list must be filled by now, because adding the cards to the grid is also what gives them a
    // parent.
    arrangeCards(1280);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bdrrmScrollingPage(content));
    render();
}

// Tries again at each parent change or show until a controller is found, then skips the lookup.
// auth_ is a QPointer, so it reads as null again if the controller is destroyed, and the next such
// event looks anew.
bool BdrrmDashboardPage::event(QEvent *event) {
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) && !auth_) {
        auth_ = AuthScope::of(this, [this] { render(); });
        render();
    }
    return QWidget::event(event);
}

// The 48 taken off is the content's left and right margin, 24 each. A page 948 wide leaves 900 and
// gets three columns; at 947 it drops to two.
void BdrrmDashboardPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The cards share the width left inside the page's margins.
    arrangeCards(event->size().width() - 48);
}

void BdrrmDashboardPage::arrangeCards(int width) {
    const int columns = columnsFor(width);
    // columns_ starts at 0, which columnsFor() cannot return, so the first call gets past this
    // check. Later calls with the same count leave the grid alone.
    if (columns == columns_) return;
    columns_ = columns;
    for (QWidget *card : cards_) cardGrid_->removeWidget(card);
    // Runs over three columns whatever the count, so a column no longer used loses its stretch and
    // takes no share of the width.
    for (int c = 0; c < 3; ++c) cardGrid_->setColumnStretch(c, c < columns ? 1 : 0);
    // Fills row by row: with two columns, card 2 goes to row 1, column 0.
    for (int i = 0; i < cards_.size(); ++i) cardGrid_->addWidget(cards_[i], i / columns, i % columns);
}

void BdrrmDashboardPage::render() {
    // Without a known name the same fallback serves the subtitle and the card title.
    const QString name = bdrrmBarangayName(auth_).value_or(QStringLiteral("Assigned Barangay"));
    header_->setSubtitle(QStringLiteral("Barangay weather monitoring and disaster-response workspace for ") + name +
                         QStringLiteral("."));
    scope_->setTitle(name);
}

} // namespace tovran
