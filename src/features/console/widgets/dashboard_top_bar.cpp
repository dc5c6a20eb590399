/*
 * Draws the strip above the console's pages and runs its account menu. setContent() stores the
 * session and the labels, then fitToWidth() shares out the width, as it does again on each resize.
 * A click on the account button builds a new popup from the stored session; the chosen item
 * returns as an int, becomes an AccountMenuAction and leads to the matching callback after a short
 * delay. The pure function fitDashboardTopBar() holds the width rules, apart from the widgets that
 * apply them.
 */
#include "features/console/widgets/dashboard_top_bar.h"

#include "features/console/widgets/shell_popup_menu.h"
#include "features/console/widgets/shell_widgets.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace tovran {

namespace {

const QColor menuBlue = QColor::fromRgb(0x25, 0x63, 0xEB);
const QColor menuRed = QColor::fromRgb(0xDC, 0x26, 0x26);
// Upper limit for the name and role text, shared by sizeHint() and paintEvent(); longer text is
// elided.
constexpr int accountNameMaxWidth = 175;
// The bar's margins and the gap between its parts.
constexpr int barLeft = 24;
constexpr int barRight = 20;
constexpr int barGap = 12;
// The search box takes between 160 and 280 px; with less than 160 to spare it is hidden rather
// than squeezed.
constexpr int searchWidest = 280;
constexpr int searchNarrowest = 160;
// Room for the first words of a title such as "Heat Index & Temperature".
constexpr int titleLeast = 120;
// The account button's face as an icon and a chevron.
constexpr int accountCompactWidth = 6 + 30 + 6 + 16 + 8;

// The strings are plain pointers that the item converts from UTF-8, so an entry must point at text
// that outlives it, such as literals.
struct MenuEntry {
    AccountMenuAction action;
    const char *title;
    const char *description;
    const char *icon;
    QColor color;
};

// One choice of the account menu: a tinted icon tile, a title and a description.
class AccountMenuItem : public ShellPopupItem {
public:
    explicit AccountMenuItem(const MenuEntry &entry)
        : ShellPopupItem(48), title_(QString::fromUtf8(entry.title)),
          description_(QString::fromUtf8(entry.description)), icon_(QString::fromUtf8(entry.icon)),
          color_(entry.color) {
        // The text is set for the button's own interface only: painting goes through
        // paintContent(), which uses the members.
        setText(title_);
        setAccessibleName(title_);
        setAccessibleDescription(description_);
    }

protected:
    void paintContent(QPainter &painter) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        // In an item 48 px high the tile sits 8 px from the top and spans x 14 to 46. The text
        // then starts at 58 and stops 14 px before the right edge, so an item 288 px wide leaves
        // it 216.
        const QRectF tile(14, (height() - 32) / 2.0, 32, 32);
        QColor wash = color_;
        wash.setAlphaF(0.10f);
        QPainterPath path;
        path.addRoundedRect(tile, 8, 8);
        painter.fillPath(path, wash);
        MaterialIcon::paint(&painter, tile.adjusted(6, 6, -6, -6), icon_, color_);
        const qreal left = tile.right() + 12;
        const qreal available = width() - left - 14;
        const QFont titleFont = uiFont(13, QFont::Bold);
        const QFont descriptionFont = uiFont(10.5);
        const QFontMetricsF titleMetrics(titleFont), descriptionMetrics(descriptionFont);
        // Title, 1 px gap and description are centred as one block, so the pair stays in the
        // middle whatever heights the fonts have.
        const qreal block = titleMetrics.height() + 1 + descriptionMetrics.height();
        const qreal top = (height() - block) / 2.0;
        painter.setFont(titleFont);
        painter.setPen(ui.text);
        painter.drawText(QRectF(left, top, available, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         elideWithToolTip(this, title_, titleMetrics, available));
        painter.setFont(descriptionFont);
        painter.setPen(ui.textMuted);
        painter.drawText(QRectF(left, top + titleMetrics.height() + 1, available, descriptionMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         elideWithToolTip(this, description_, descriptionMetrics, available));
    }

private:
    QString title_;
    QString description_;
    QString icon_;
    QColor color_;
};

// The account's own summary at the top of the menu; not a choice.
QWidget *accountMenuHeader(const AuthSession &session, const QString &icon) {
    // Three lines beside a 46 px badge. The name and role go through the same fallback functions
    // as the button, so both show the same text; the email is shown as it is, even when empty.
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("accountMenuHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    row->addWidget(new AccountIconBadge(icon, 46), 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *name = new ShellElidedLabel(uiFont(14, QFont::ExtraBold), [](const AppUiTheme &ui) { return ui.text; });
    name->setObjectName(QStringLiteral("accountMenuHeaderName"));
    name->setText(accountDisplayName(session));
    auto *email = new ShellElidedLabel(uiFont(11), [](const AppUiTheme &ui) { return ui.textMuted; });
    email->setObjectName(QStringLiteral("accountMenuHeaderEmail"));
    email->setText(session.email());
    auto *role = new ShellElidedLabel(uiFont(11, QFont::DemiBold), fixedTone(menuBlue));
    role->setObjectName(QStringLiteral("accountMenuHeaderRole"));
    role->setText(accountRoleText(session));
    lines->addWidget(name);
    lines->addWidget(email);
    lines->addWidget(role);
    row->addLayout(lines, 1);
    return header;
}

} // namespace

QString accountDisplayName(const AuthSession &session) {
    // Trimming serves the test only: a name of blanks gets the fallback, while a name with spaces
    // around it is returned with them.
    if (session.name().trimmed().isEmpty()) return QStringLiteral("Authenticated User");
    return session.name();
}

QString accountRoleText(const AuthSession &session) {
    // A blank label falls back to the raw role, which may itself be empty.
    if (session.roleLabel().trimmed().isEmpty()) return session.role();
    return session.roleLabel();
}

AccountMenuButton::AccountMenuButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("accountMenuButton"));
    setToolTip(QStringLiteral("Account menu"));
    setAccessibleName(QStringLiteral("Account menu"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void AccountMenuButton::setAccount(const QString &name, const QString &role, const QString &icon) {
    name_ = name;
    role_ = role;
    icon_ = icon;
    // The size hint depends on the name and role, so the layout has to ask for it again; update()
    // alone would repaint at the old width.
    updateGeometry();
    update();
}

void AccountMenuButton::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    updateGeometry();
    update();
}

// The fixed parts add up to 75 px: margin, icon, gap, gap, chevron and margin. A name 120 px wide
// over a shorter role gives 195, and text of 300 px is cut to 175, giving 250. Rounding up keeps a
// fraction of a pixel from eliding text that should fit.
QSize AccountMenuButton::sizeHint() const {
    if (compact_) return QSize(accountCompactWidth, 42);
    const qreal nameWidth = QFontMetricsF(uiFont(13, QFont::ExtraBold)).horizontalAdvance(name_);
    const qreal roleWidth = QFontMetricsF(uiFont(10.5)).horizontalAdvance(role_);
    const int textWidth = qMin(accountNameMaxWidth, qCeil(qMax(nameWidth, roleWidth)));
    return QSize(6 + 30 + 9 + textWidth + 6 + 16 + 8, 42);
}

bool AccountMenuButton::event(QEvent *event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        hovered_ = event->type() == QEvent::Enter;
        update();
    }
    return QAbstractButton::event(event);
}

void AccountMenuButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppThemeData &theme = AppTheme::of(this);
    // Half a pixel inwards puts the 1 px border on whole pixels, inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    if (hovered_ || isDown()) {
        QColor wash = theme.ui.text;
        // Pressed wins over hovered, so the wash darkens while the button is held.
        wash.setAlphaF(isDown() ? 0.10f : 0.05f);
        painter.fillPath(path, wash);
    }
    // Focus is the application's shared ring's to show; a primary border as
    // well would draw a second ring inside it.
    painter.setPen(QPen(theme.ui.border, 1));
    painter.drawPath(path);
    paintAccountIcon(painter, QRectF(6, (height() - 30) / 2.0, 30, 30), icon_);
    MaterialIcon::paint(&painter, QRectF(width() - 8 - 16, (height() - 16) / 2.0, 16, 16),
                        QStringLiteral("expand_more"), theme.ui.textMuted);
    // The icon and chevron are already drawn by now, and they are the whole compact face.
    if (compact_) return;
    const qreal left = 6 + 30 + 9;
    // Mirrors the sums in sizeHint(): at a width of 195 this gives 195 - 45 - 30 = 120, just the
    // text that was measured. Change the paddings in both places together.
    const qreal available = qMin<qreal>(accountNameMaxWidth, width() - left - 6 - 16 - 8);
    const QFont nameFont = uiFont(13, QFont::ExtraBold);
    const QFont roleFont = uiFont(10.5);
    const QFontMetricsF nameMetrics(nameFont), roleMetrics(roleFont);
    const qreal block = nameMetrics.height() + roleMetrics.height();
    const qreal top = (height() - block) / 2.0;
    painter.setFont(nameFont);
    painter.setPen(theme.ui.text);
    painter.drawText(QRectF(left, top, available, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     elideWithToolTip(this, name_, nameMetrics, available));
    painter.setFont(roleFont);
    painter.setPen(theme.ui.textMuted);
    painter.drawText(QRectF(left, top + nameMetrics.height(), available, roleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, elideWithToolTip(this, role_, roleMetrics, available));
}

// Works from widths alone and expects the account button's full width. With a bell of 40 and an
// account of 195, a bar of 800 leaves 497 free and a search box at its limit of 280. At 600 the
// box gets 165. At 590 only 155 would remain, so it is hidden. At 400 just 97 is free and the
// account button turns compact too.
DashboardTopBarFit fitDashboardTopBar(int barWidth, int bellWidth, int accountWidth) {
    DashboardTopBarFit fit;
    // What the title has beside the bell and the account button.
    const int free = barWidth - barLeft - barRight - bellWidth - accountWidth - 2 * barGap;
    // The search box needs the title's minimum and one more gap set aside first.
    const int searchRoom = free - titleLeast - barGap;
    if (searchRoom >= searchNarrowest) {
        fit.searchWidth = qMin(searchWidest, searchRoom);
        return fit;
    }
    // Reached only once the search box is gone, so the name is never dropped while the box is
    // still shown.
    fit.compactAccount = free < titleLeast;
    return fit;
}

DashboardTopBar::DashboardTopBar(Callbacks callbacks, QWidget *parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("dashboardTopBar"));
    setFixedHeight(64);
    auto *row = new QHBoxLayout(this);
    // The 1 px bottom margin keeps the children off the line that paintEvent() draws there.
    row->setContentsMargins(barLeft, 0, barRight, 1);
    row->setSpacing(barGap);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    title_ = new ShellElidedLabel(uiFont(18, QFont::ExtraBold), [](const AppUiTheme &ui) { return ui.text; });
    title_->setObjectName(QStringLiteral("dashboardTopBarTitle"));
    subtitle_ = new ShellElidedLabel(uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
    subtitle_->setObjectName(QStringLiteral("dashboardTopBarSubtitle"));
    lines->addStretch(1);
    lines->addWidget(title_);
    lines->addWidget(subtitle_);
    lines->addStretch(1);
    // The title column alone has a stretch factor, so it takes the width the other parts leave.
    row->addLayout(lines, 1);

    // Typing is allowed; nothing reads the text yet and Enter does nothing.
    search_ = new ShellSearchField(QStringLiteral("Search stations, alerts, reports..."));
    search_->setObjectName(QStringLiteral("dashboardSearchField"));
    search_->setFixedSize(searchWidest, 32);
    row->addWidget(search_, 0, Qt::AlignVCenter);

    notifications_ = new ShellIconButton(QStringLiteral("notifications_none"), QStringLiteral("Notifications"));
    notifications_->setObjectName(QStringLiteral("dashboardNotificationsButton"));
    row->addWidget(notifications_, 0, Qt::AlignVCenter);

    account_ = new AccountMenuButton;
    connect(account_, &QAbstractButton::clicked, this, &DashboardTopBar::openAccountMenu);
    row->addWidget(account_, 0, Qt::AlignVCenter);
}

void DashboardTopBar::setContent(const QString &title, const QString &subtitle, const AuthSession &session,
                                 const QString &accountIcon) {
    title_->setText(title);
    subtitle_->setText(subtitle);
    // Until a session is stored here, openAccountMenu() returns without showing anything.
    session_ = session;
    accountIcon_ = accountIcon;
    // Has to come before fitToWidth(), which measures the button with its new name and role.
    account_->setAccount(accountDisplayName(session), accountRoleText(session), accountIcon);
    fitToWidth();
}

void DashboardTopBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitToWidth();
}

void DashboardTopBar::fitToWidth() {
    // Measured with the account button's full face, whatever it shows now.
    const bool wasCompact = account_->isCompact();
    // Measuring the compact face would make the bar flip between states. At 400 px with a bell of
    // 40, the compact 66 leaves 226 free, which seems room enough for the name; the full 195
    // leaves 97, which is not.
    account_->setCompact(false);
    const int accountWidth = account_->sizeHint().width();
    const DashboardTopBarFit fit = fitDashboardTopBar(width(), notifications_->width(), accountWidth);
    account_->setCompact(fit.compactAccount);
    // A width of 0 means hidden, so the box keeps its last real width instead of being set to 0.
    if (fit.searchWidth > 0) search_->setFixedWidth(fit.searchWidth);
    // A search box that goes takes the focus with it to the next control.
    if (fit.searchWidth == 0 && search_->hasFocus()) notifications_->setFocus(Qt::OtherFocusReason);
    // Hidden only after the focus has been moved above, as Qt would otherwise pick the next focus
    // widget itself.
    search_->setVisible(fit.searchWidth > 0);
    // Applies the button's new width at once instead of waiting for the posted layout request.
    if (wasCompact != fit.compactAccount) layout()->activate();
}

QString DashboardTopBar::title() const { return title_->text(); }
QString DashboardTopBar::subtitle() const { return subtitle_->text(); }

void DashboardTopBar::openAccountMenu() {
    if (!session_) return;
    // The menu deletes itself once closed, and the QPointer then turns null, so a stale pointer is
    // never used here.
    if (menu_) menu_->close();
    static const MenuEntry entries[] = {
        {AccountMenuAction::profile, "My Profile", "View your account information", "person_outline", menuBlue},
        {AccountMenuAction::icon, "Choose Account Icon", "Select an icon for your account", "face", menuBlue},
        {AccountMenuAction::settings, "Account Settings", "Preferences and security controls", "settings", menuBlue},
        {AccountMenuAction::logout, "Sign Out", "Sign out from this device", "logout", menuRed},
        {AccountMenuAction::logoutAll, "Sign Out All Devices", "Revoke all active login sessions", "phonelink_erase",
         menuRed},
    };
    auto *menu = new ShellPopupMenu(290, 330, this);
    menu->setObjectName(QStringLiteral("accountMenu"));
    // Added as a plain widget, so it is not among the items that the menu's arrow keys step
    // through.
    menu->addWidget(accountMenuHeader(*session_, accountIcon_));
    menu->addDivider();
    for (const MenuEntry &entry : entries) {
        // Sets the two sign-out entries apart. This relies on logout coming right before logoutAll
        // in the table.
        if (entry.action == AccountMenuAction::logout) menu->addDivider();
        auto *item = new AccountMenuItem(entry);
        // The number is the enum's value, so settings becomes "accountMenu-2"; reordering
        // AccountMenuAction renames the items.
        item->setObjectName(QStringLiteral("accountMenu-%1").arg(int(entry.action)));
        menu->addItem(item, int(entry.action));
    }
    connect(menu, &ShellPopupMenu::chosen, this, [this](int value) { choose(AccountMenuAction(value)); });
    menu_ = menu;
    // Below the button, kept inside the window with a small margin.
    const int menuWidth = qBound(290, menu->sizeHint().width(), 330);
    const QPoint buttonTopLeft = account_->mapToGlobal(QPoint(0, 0));
    const int windowRight = window()->mapToGlobal(QPoint(window()->width(), 0)).x();
    // With the button at 1000, the window's right edge at 1200 and a menu 300 wide, x becomes 892,
    // which leaves the 8 px margin.
    const int x = qMin(buttonTopLeft.x(), windowRight - 8 - menuWidth);
    menu->popupAt(QPoint(x, buttonTopLeft.y() + 40), account_);
}

void DashboardTopBar::choose(AccountMenuAction action) {
    std::function<void()> callback;
    switch (action) {
    case AccountMenuAction::profile: callback = callbacks_.onProfile; break;
    case AccountMenuAction::icon: callback = callbacks_.onChooseIcon; break;
    case AccountMenuAction::settings: callback = callbacks_.onSettings; break;
    case AccountMenuAction::logout: callback = callbacks_.onLogout; break;
    case AccountMenuAction::logoutAll: callback = callbacks_.onLogoutAll; break;
    }
    // A callback that was not supplied makes the choice do nothing, and no timer starts.
    if (!callback) return;
    // The bar is the timer's context, so if it is destroyed during the pause the callback is
    // dropped. The callback is a copy, which leaves callbacks_ intact for the next choice.
    QTimer::singleShot(menuActionDelayMs_, this, std::move(callback));
}

void DashboardTopBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppThemeData &theme = AppTheme::of(this);
    painter.fillRect(rect(), theme.scheme.surface);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme.scheme.outlineVariant);
}

} // namespace tovran
