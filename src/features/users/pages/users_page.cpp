/*
 * Builds the user administration page: a filter toolbar, a directory shown as table or cards and
 * an approval queue, with a refusal view in their place for anyone who may not manage users. The
 * controller holds the data: widgets call it, its changed signal leads to render(), and render()
 * rebuilds the rows only when something they show has changed. relayout() sets the panels'
 * geometry by hand, after a resize of the content and after a render. Dialogs and saves run in
 * coroutines that can outlive the page, so they test a guarded pointer after waiting.
 */
#include "features/users/pages/users_page.h"

#include "core/auth/auth_controller.h"
#include "core/utils/app_time_formatter.h"
#include "features/users/widgets/admin_user_form_dialog.h"
#include "features/users/widgets/confirm_dialog.h"
#include "features/users/widgets/user_approval_panel.h"
#include "features/users/widgets/user_badges.h"
#include "core/network/api_exception.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/kept_forms.h"
#include "shared/theme/app_text_theme.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/plain_text.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {
// The space between toolbar and directory; both the placing and the minimum height in relayout()
// count it, so the two must use the same value.
constexpr int toolbarGap = 12;
// Between the filter row's controls, across and down.
constexpr int filterGap = 8;
// Shared by the header and the rows so that their last columns line up; the six other columns
// divide what remains.
constexpr int actionsWidth = 86;
// Shares of the width left beside the actions column, 14 in all: of 1400 pixels the user column
// gets 400 and each other column 200.
const int columnStretch[] = {4, 2, 2, 2, 2, 2};

// The key is stored as the item's data and is what the controller receives; the label is only
// shown.
struct Choice {
    const char *key;
    const char *label;
};
// "all" has to stay first in each of the three lists, because clearFilters() goes back to index 0.
const Choice roleChoices[] = {{"all", "All roles"},
                              {"tovran_admin", "TOVRAN Admin"},
                              {"tovran_staff", "TOVRAN Staff"},
                              {"bdrrm", "BDRRM User"},
                              {"citizen", "Citizen"}};
// applyFilters() compares with "active" and "inactive" by name, so a renamed key here would
// silently stop filtering.
const Choice statusChoices[] = {{"all", "Any account status"}, {"active", "Active"}, {"inactive", "Inactive"}};
const Choice approvalChoices[] = {
    {"all", "Any approval status"}, {"pending", "Pending"}, {"approved", "Approved"}, {"rejected", "Rejected"}};

// Fixed-width choice boxes end a label that does not fit with an ellipsis
// instead of cutting it off.
class ElidingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Draws frame and arrow as usual, then the label with its text shortened to the room that is
    // left. A field of 150 pixels with a 16 pixel icon leaves 150 - 20 = 130 for the text.
    void paintEvent(QPaintEvent *) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - iconRoom);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// The one-pixel line between two table rows, painted: a style sheet of its
// own for each line would be parsed and matched once per row.
class RowRule : public QWidget {
public:
    RowRule(const QColor &color, QWidget *parent) : QWidget(parent), color_(color) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

// The number of choices comes from the array's type, so a list can grow without a count to keep in
// step.
template <size_t N>
QComboBox *choiceBox(const Choice (&choices)[N], int width, QWidget *parent) {
    auto *box = new ElidingComboBox(parent);
    for (const Choice &choice : choices) box->addItem(QString::fromLatin1(choice.label), QString::fromLatin1(choice.key));
    // At least `width`, and wide enough for its longest choice.
    box->setMinimumWidth(width);
    // Makes the size hint follow the longest label; the fixed policy below then holds the box to
    // that hint, or to the minimum width if that is larger.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

// A cleared choice counts as "all".
QString choiceKey(const QComboBox *box) {
    // With no item selected the data is invalid and reads as an empty string.
    const QString key = box->currentData().toString();
    return key.isEmpty() ? QStringLiteral("all") : key;
}

// Wraps the content of one column so that its own width no longer counts: with the Ignored policy
// the stretch factors alone divide a row, which keeps the columns aligned from row to row. The 8
// pixels on the right keep neighbours apart.
QWidget *cell(QWidget *content, QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->addWidget(content);
    // Content that does not grow, such as a fixed-size badge, is pushed to the left edge instead
    // of floating in the column.
    if (content->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed) layout->addStretch(1);
    return holder;
}

// A label that gives way to its column: the minimum of 1 and the Ignored policy let a long text be
// narrower than it would like, and the tooltip still holds it in full.
QLabel *oneLine(const QString &text, QWidget *parent) {
    auto *label = new PlainLabel(text, parent);
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(text);
    return label;
}

// Goes by the barangay alone and not by the role, so a citizen without one also reads "City-wide".
QString scopeOf(const AdminUserModel &user) {
    return user.barangay ? user.barangay->name : QStringLiteral("City-wide");
}

// A task that completes at once without a decision, for a page already gone.
QCoro::Task<bool> noDecision() { co_return false; }

// The account form as it was when its user was sent to sign in again.
const QString keptFormName = QStringLiteral("users/account-form");
// An unset editedId marks a form for a new account, so saving after a reopen goes to createUser()
// and not to updateUser().
struct KeptAccountForm {
    AdminUserFormState state;
    std::optional<qint64> editedId;
};
} // namespace

// build() comes first because applyStyles() and render() both use the widgets it creates. The
// changed signals are connected before the loads are started, so that no result goes unnoticed.
UsersPage::UsersPage(AuthController *auth, QWidget *parent)
    : QWidget(parent), auth_(auth), controller_(new AdminUserManagementController(nullptr, this)) {
    build();
    applyStyles();
    connect(controller_, &AdminUserManagementController::changed, this, &UsersPage::handleControllerChanged);
    if (auth_) connect(auth_, &AuthController::changed, this, &UsersPage::render);
    render();
    // The loads start whatever the role; a refusal then arrives as a message.
    QTimer::singleShot(0, this, [this] { controller_->loadInitialData(); });
    KeptForms::reopenOnFirstShow(this, [this] { reopenKeptForm(); });
}

UsersPage::~UsersPage() {
    // First, so that no answer still in flight reaches a half-destroyed page.
    controller_->dispose();
}

// Both the refusal and the content are built whatever the role, and render() chooses between them.
// The other methods can therefore use every widget made here without asking which one is showing.
void UsersPage::build() {
    root_ = new QStackedLayout(this);
    refusal_ = buildRefusal();
    root_->addWidget(refusal_);

    content_ = new QWidget(this);
    // content_ has no layout of its own; its resize events, caught in eventFilter(), are what
    // places the three panels.
    content_->installEventFilter(this);
    // The cast holds because buildToolbar() ends by returning an AppPanel; returning another
    // widget there would break it without a compile error.
    toolbar_ = static_cast<AppPanel *>(buildToolbar());
    toolbar_->setParent(content_);
    QWidget *directory = buildDirectory();
    directory->setParent(content_);
    queue_ = new UserApprovalPanel(content_);
    // The guard makes a call that comes after the page is gone answer false instead of reaching
    // into it. Approval and rejection share reviewFromQueue() and differ in the flag and the
    // reason.
    queue_->onApprove = [self = QPointer(this)](AdminUserModel user) -> QCoro::Task<bool> {
        return self ? self->reviewFromQueue(std::move(user), true, std::nullopt) : noDecision();
    };
    queue_->onReject = [self = QPointer(this)](AdminUserModel user,
                                               std::optional<QString> reason) -> QCoro::Task<bool> {
        return self ? self->reviewFromQueue(std::move(user), false, std::move(reason)) : noDecision();
    };
    connect(queue_, &UserApprovalPanel::refreshRequested, this, [this] { controller_->loadPendingApprovals(true); });
    connect(queue_, &UserApprovalPanel::previousPageRequested, this, [this] { controller_->previousApprovalsPage(); });
    connect(queue_, &UserApprovalPanel::nextPageRequested, this, [this] { controller_->nextApprovalsPage(); });
    // A window too short for the queue and five directory rows scrolls the
    // page as a whole; the directory never shrinks to nothing.
    contentScroll_ = new QScrollArea(this);
    // Lets content_ follow the viewport's size down to its minimum height. relayout() sets that
    // minimum, and so decides when the page begins to scroll.
    contentScroll_->setWidgetResizable(true);
    contentScroll_->setFrameShape(QFrame::NoFrame);
    contentScroll_->viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    contentScroll_->setWidget(content_);
    root_->addWidget(contentScroll_);
}

QWidget *UsersPage::buildRefusal() {
    auto *holder = new QWidget(this);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    refusalView_ = new StateView(holder);
    refusalView_->setObjectName(QStringLiteral("usersRefusal"));
    // The panel around the view brings 28 pixels of padding, so the view's own margins would add
    // to it.
    refusalView_->layout()->setContentsMargins(0, 0, 0, 0);
    refusalView_->setIconTone([](const AppUiTheme &ui) { return ui.danger; });
    refusalView_->setState(StateView::Kind::refused, QStringLiteral("TOVRAN Administrator access required"),
                           QStringLiteral("User account management is restricted to TOVRAN Administrator accounts."),
                           QStringLiteral("Refresh Session"), QStringLiteral("admin_panel_settings"));
    AppTheme::setRole(refusalView_->actionButton(), AppWidgetRole::outlinedButton);
    // Re-reads the session quietly: the console and this page stay, and only a
    // refused token ends the session.
    connect(refusalView_, &StateView::actionTriggered, this, [this] {
        if (auth_) auth_->refreshSession();
    });
    auto *panel = new AppPanel(refusalView_, QMargins(28, 28, 28, 28), holder);
    panel->setMaximumWidth(520);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // Centred, as wide as 520 allows.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // 100 shares against 1 on either side give the panel nearly the whole row until it reaches its
    // maximum; the surplus then goes to the two sides evenly.
    row->addWidget(panel, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    return holder;
}

// A title row with counts and buttons stands above a row of filters that wraps, so the toolbar's
// height depends on its width and relayout() has to ask for it. Icons and colours come from
// applyStyles(), counts and enabled states from renderToolbar().
QWidget *UsersPage::buildToolbar() {
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    toolbarTile_ = new PlainLabel(body);
    toolbarTile_->setFixedSize(40, 40);
    toolbarTile_->setAlignment(Qt::AlignCenter);
    first->addWidget(toolbarTile_);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    toolbarTitle_ = new PlainLabel(QStringLiteral("Account Directory"), body);
    titles->addWidget(toolbarTitle_);
    counts_ = new PlainLabel(body);
    titles->addWidget(counts_);
    first->addLayout(titles, 1);
    refresh_ = new QPushButton(QStringLiteral("Refresh"), body);
    AppTheme::setRole(refresh_, AppWidgetRole::outlinedButton);
    // A layout inside the button holds the spinner over its left side, where the icon is drawn
    // otherwise; renderToolbar() shows one or the other.
    auto *refreshLayout = new QHBoxLayout(refresh_);
    refreshLayout->setContentsMargins(12, 0, 0, 0);
    refreshSpinner_ = new BusySpinner(16, refresh_);
    refreshSpinner_->hide();
    refreshLayout->addWidget(refreshSpinner_);
    refreshLayout->addStretch(1);
    connect(refresh_, &QPushButton::clicked, this, [this] { controller_->refresh(); });
    first->addWidget(refresh_);
    create_ = new QPushButton(QStringLiteral("Create User"), body);
    connect(create_, &QPushButton::clicked, this, [this] { openCreateUser(); });
    first->addWidget(create_);
    layout->addLayout(first);

    auto *filters = new QWidget(body);
    auto *wrap = new FlowLayout(filters, filterGap, filterGap);
    search_ = new QLineEdit(filters);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(QStringLiteral("Search name or email"));
    // Only the starting width: fitSearchTo() sets a new one whenever the page is laid out.
    search_->setFixedWidth(usersSearchWidth);
    // The window's style sheet sizes icon buttons for toolbars; the field's own stays bare.
    search_->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; min-width: 0px; "
                                          "min-height: 0px; border: none; background: transparent; }"));
    // Return does the same as the Apply button. Typing or choosing alone sends nothing, since no
    // change signal of these controls is connected.
    connect(search_, &QLineEdit::returnPressed, this, &UsersPage::applyFilters);
    wrap->addWidget(search_);
    roleFilter_ = choiceBox(roleChoices, 170, filters);
    statusFilter_ = choiceBox(statusChoices, 155, filters);
    approvalFilter_ = choiceBox(approvalChoices, 180, filters);
    roleFilter_->setObjectName(QStringLiteral("roleFilter"));
    statusFilter_->setObjectName(QStringLiteral("statusFilter"));
    approvalFilter_->setObjectName(QStringLiteral("approvalFilter"));
    for (QComboBox *box : {roleFilter_, statusFilter_, approvalFilter_}) wrap->addWidget(box);
    // Apply and Clear wrap as one: the clear button alone on a line reads as
    // a stray control rather than the filters' second action.
    filterActions_ = new QWidget(filters);
    auto *actions = new QHBoxLayout(filterActions_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(filterGap);
    apply_ = new QPushButton(QStringLiteral("Apply"), filterActions_);
    connect(apply_, &QPushButton::clicked, this, &UsersPage::applyFilters);
    actions->addWidget(apply_);
    clear_ = new QToolButton(filterActions_);
    clear_->setToolTip(QStringLiteral("Clear filters"));
    clear_->setObjectName(QStringLiteral("clearFilters"));
    connect(clear_, &QToolButton::clicked, this, &UsersPage::clearFilters);
    actions->addWidget(clear_);
    wrap->addWidget(filterActions_);
    layout->addWidget(filters);

    // Returned without a parent; build() puts it under content_ and so settles who deletes it.
    return new AppPanel(body, QMargins(16, 16, 16, 16));
}

// The state panel is added first and becomes index 0, the rows panel index 1. renderDirectory()
// switches by these numbers, so the order of the two must stay.
QWidget *UsersPage::buildDirectory() {
    directory_ = new QStackedWidget;

    // Loading, failed and empty: one state view in place of the rows.
    directoryState_ = new StateView;
    directoryState_->setObjectName(QStringLiteral("directoryState"));
    connect(directoryState_, &StateView::actionTriggered, this, [this] { controller_->loadUsers(); });
    directory_->addWidget(new AppPanel(directoryState_, QMargins(16, 16, 16, 16), directory_));

    // Rows.
    auto *rowsBody = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rowsBody);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    progress_ = new QProgressBar(rowsBody);
    // An empty range makes Qt show a moving busy bar instead of a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(3);
    progress_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rowsLayout->addWidget(progress_);
    notCurrent_ = new NotCurrentStrip(rowsBody);
    connect(notCurrent_, &NotCurrentStrip::actionTriggered, this, [this] { controller_->loadUsers(); });
    rowsLayout->addWidget(notCurrent_);
    rowsScroll_ = new QScrollArea(rowsBody);
    rowsScroll_->setWidgetResizable(true);
    rowsScroll_->setFrameShape(QFrame::NoFrame);
    // Rows have to fit the width given to them, which the shrinking labels of oneLine() make
    // possible in the table.
    rowsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsScroll_->viewport()->setAutoFillBackground(false);
    rowsLayout->addWidget(rowsScroll_, 1);
    pagination_ = new QWidget(rowsBody);
    pagination_->setObjectName(QStringLiteral("directoryPagination"));
    auto *paginationLayout = new QHBoxLayout(pagination_);
    paginationLayout->setContentsMargins(16, 8, 10, 8);
    paginationLayout->setSpacing(4);
    range_ = new PlainLabel(pagination_);
    paginationLayout->addWidget(range_, 1);
    pageLabel_ = new PlainLabel(pagination_);
    paginationLayout->addWidget(pageLabel_);
    paginationLayout->addSpacing(6);
    previous_ = new QToolButton(pagination_);
    previous_->setToolTip(QStringLiteral("Previous page"));
    connect(previous_, &QToolButton::clicked, this, [this] { controller_->previousPage(); });
    paginationLayout->addWidget(previous_);
    next_ = new QToolButton(pagination_);
    next_->setToolTip(QStringLiteral("Next page"));
    connect(next_, &QToolButton::clicked, this, [this] { controller_->nextPage(); });
    paginationLayout->addWidget(next_);
    rowsLayout->addWidget(pagination_);
    directory_->addWidget(new AppPanel(rowsBody, QMargins(1, 1, 1, 1), directory_));

    return directory_;
}

// Runs at construction and again at each palette change, because colours are fixed into the icons
// and style sheets when they are made. Each step therefore has to bear repeating.
void UsersPage::applyStyles() {
    const AppUiTheme ui = AppUiTheme::of(this);
    const AppTextTheme text = AppTextTheme::of(this);
    const QColor onPrimary = AppTheme::of(this).filledButtonForeground;

    refusalView_->actionButton()->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 18, ui.text));

    toolbarTile_->setPixmap(MaterialIcon::pixmap(QStringLiteral("manage_accounts"), 22, ui.primary));
    toolbarTile_->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; border-radius: 6px; }").arg(ui.panelMuted.name()));
    text.titleMedium.withWeight(QFont::Bold).applyTo(toolbarTitle_);
    text.bodySmall.withColor(ui.textMuted).applyTo(counts_);
    refresh_->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 18, ui.text));
    create_->setIcon(MaterialIcon::icon(QStringLiteral("person_add"), 18, onPrimary));
    // addAction() adds to what is there, so without this each palette change would put one more
    // magnifier in the field. The loop runs over the list that actions() returned, which removing
    // does not alter.
    for (QAction *action : search_->actions()) search_->removeAction(action);
    search_->addAction(MaterialIcon::icon(QStringLiteral("search"), 18, ui.textMuted), QLineEdit::LeadingPosition);
    roleFilter_->setItemIcon(0, QIcon());
    const std::pair<QComboBox *, const char *> boxes[] = {
        {roleFilter_, "admin_panel_settings"}, {statusFilter_, "toggle_on"}, {approvalFilter_, "verified_user"}};
    for (const auto &[box, icon] : boxes) {
        const QIcon shown = MaterialIcon::icon(QString::fromLatin1(icon), 16, ui.textMuted);
        // A closed box shows the icon of its current item, so each item carries the same one and
        // the icon stays put whatever is chosen.
        for (int i = 0; i < box->count(); ++i) box->setItemIcon(i, shown);
    }
    apply_->setIcon(MaterialIcon::icon(QStringLiteral("filter_alt"), 18, onPrimary));
    clear_->setIcon(MaterialIcon::icon(QStringLiteral("filter_alt_off"), 20, ui.textMuted));
    AppTheme::setRole(clear_, AppWidgetRole::none);
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; padding: 8px; }").arg(ui.borderStrong.name()));

    directoryState_->actionButton()->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 18, onPrimary));
    progress_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; } "
                                            "QProgressBar::chunk { background: %2; }")
                                 .arg(ui.panelMuted.name(), ui.primary.name()));
    pagination_->setStyleSheet(
        QStringLiteral("QWidget#directoryPagination { border-top: 1px solid %1; }").arg(ui.border.name()));
    text.bodySmall.withColor(ui.textMuted).applyTo(range_);
    text.bodySmall.applyTo(pageLabel_);
    previous_->setIcon(MaterialIcon::icon(QStringLiteral("chevron_left"), 20, ui.text));
    next_->setIcon(MaterialIcon::icon(QStringLiteral("chevron_right"), 20, ui.text));
    for (QToolButton *button : {previous_, next_}) {
        button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; }").arg(ui.border.name()));
    }
}

// applyStyles() needs the widgets of build(), hence the test for toolbar_ before restyling.
void UsersPage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && toolbar_) {
        applyStyles();
        // The users are the same as before and would not cause a rebuild by themselves; a
        // deliberate mismatch here is what renderDirectory() then detects.
        renderedAsTable_ = !rowsAsTable_;  // rebuild the rows in the new colours
        render();
    }
}

// Only listens: the event goes on to content_ as the base class decides.
bool UsersPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == content_ && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

// Puts the queue to the right of toolbar and directory where the width allows it, otherwise below
// them across the full width. Heights are settled before anything is placed, because a changed
// minimum height can resize content_ and start a layout of its own.
void UsersPage::relayout() {
    const QRect area = content_->rect();
    const bool beside = usersQueueBeside(area.width());
    const bool queueHasRows = !controller_->pendingApprovals().isEmpty();
    QRect left = area;
    if (beside) left.setWidth(area.width() - usersQueueWidth - usersColumnGap);
    // Must come before the toolbar's height is asked for: the width of the search field decides
    // how the filters wrap.
    fitSearchTo(left.width());
    // heightForWidth() is not positive when a widget's height does not depend on its width; the
    // size hint serves then.
    const int toolbarHeight = toolbar_->heightForWidth(left.width()) > 0 ? toolbar_->heightForWidth(left.width())
                                                                          : toolbar_->sizeHint().height();
    const int queueHeight = usersQueueHeight(beside, queueHasRows, area.height());
    const int minimumHeight = usersContentMinimumHeight(beside, toolbarHeight, toolbarGap, queueHeight);
    // Setting the minimum only when it differs keeps a settled layout from setting off further
    // resizes.
    if (content_->minimumHeight() != minimumHeight) {
        content_->setMinimumHeight(minimumHeight);
        // Growing resizes the page at once, and that resize has laid it out.
        if (content_->height() != area.height()) return;
    }
    if (beside) {
        // QRect::right() is the last pixel inside, so the next column starts one further on: a
        // column 800 wide from 0 has right() 799, and the gap begins at 800. The same holds for
        // bottom() below.
        queue_->setGeometry(left.right() + 1 + usersColumnGap, area.top(), usersQueueWidth, queueHeight);
    } else {
        // Below the directory the queue takes its height first; what is left for the column above
        // is held at 0 or more.
        left.setHeight(qMax(0, area.height() - queueHeight - usersColumnGap));
        queue_->setGeometry(area.left(), left.bottom() + 1 + usersColumnGap, area.width(), queueHeight);
    }
    toolbar_->setGeometry(left.left(), left.top(), left.width(), toolbarHeight);
    const int directoryTop = left.top() + toolbarHeight + toolbarGap;
    directory_->setGeometry(left.left(), directoryTop, left.width(), qMax(0, left.bottom() + 1 - directoryTop));
    // Judged by the directory's own column and not by the window, so a queue standing beside it
    // can turn the table into cards. The rows are rebuilt only when this answer changes, not at
    // every step of a resize.
    rowsAsTable_ = usersDirectoryAsTable(left.width());
    if (rowsAsTable_ != renderedAsTable_) renderRows();
}

// Adds up the other filters, each with the gap before it, and has the search width chosen from the
// room inside the panel's padding. Controls of 170, 155, 180 and 130 pixels come to 635, and with
// four gaps of 8 to 667.
void UsersPage::fitSearchTo(int toolbarWidth) {
    const QMargins padding = toolbar_->layout()->contentsMargins();
    int others = 0;
    for (const QWidget *item : std::initializer_list<const QWidget *>{roleFilter_, statusFilter_, approvalFilter_,
                                                                      filterActions_})
        others += filterGap + qMax(item->sizeHint().width(), item->minimumWidth());
    const int width = usersSearchWidthFor(toolbarWidth - padding.left() - padding.right(), others);
    // A fixed width is also the minimum width, so this compares with the last value set and avoids
    // a needless new layout.
    if (search_->minimumWidth() != width) search_->setFixedWidth(width);
}

// Shows the new state first, then the message that came with it. If both an error and a success
// are set, the error is the one shown.
void UsersPage::handleControllerChanged() {
    render();
    const auto &message = controller_->errorMessage() ? controller_->errorMessage() : controller_->successMessage();
    // Each message the controller sets is shown once, even when its text
    // repeats an earlier one.
    if (!message || controller_->messageEvent() == lastShownMessage_) return;
    // Noted before the message is shown and cleared, so that a further changed signal during
    // either finds it already dealt with.
    lastShownMessage_ = controller_->messageEvent();
    // The form that sent it shows why its save failed; a snack bar would sit under it.
    if (savingFromForm_ && controller_->errorMessage()) {
        // Nothing is lost to the form: saveFromForm() takes the reason from saveFailure(), not
        // from the message cleared here.
        controller_->clearMessages();
        return;
    }
    if (auto *host = SnackBarHost::of(this)) {
        host->hideCurrent();
        // An error is tinted with the danger colour; a success passes no colour and keeps the
        // host's own.
        host->show(*message, controller_->errorMessage() ? std::optional(AppUiTheme::of(this).danger) : std::nullopt);
    }
    controller_->clearMessages();
}

// Brings the content up to date even while the refusal is showing, so a role granted later only
// has to switch the view. Without an auth controller the page stays refused.
void UsersPage::render() {
    const bool allowed = auth_ && auth_->canManageUsers();
    root_->setCurrentWidget(allowed ? static_cast<QWidget *>(contentScroll_) : refusal_);
    renderToolbar();
    renderDirectory();
    queue_->setData(controller_->pendingApprovals(), controller_->approvalsMeta(), controller_->isLoadingApprovals(),
                    controller_->isReviewing(), controller_->hasLoadedApprovals(), controller_->approvalsLoadFailure());
    // The queue's height depends on whether it has rows, so new data can move the panels although
    // nothing was resized.
    if (content_->isVisible()) relayout();
}

// Loading, refreshing and saving all lock the filters and Create User, whereas Refresh is locked
// only by a refresh and can still be pressed during a plain load.
void UsersPage::renderToolbar() {
    const bool busy = controller_->isLoadingUsers() || controller_->isRefreshing() || controller_->isMutating();
    const int total = controller_->usersMeta().total;
    // Each number goes to countText() with word of whether its list has loaded, which tells a real
    // 0 from a count not yet known. One account gets the singular, 0 and 2 the plural.
    counts_->setText(QStringLiteral("%1 %2 \u2022 %3 pending approval")
                         .arg(countText(total, controller_->hasLoadedUsers()))
                         .arg(total == 1 ? QStringLiteral("account") : QStringLiteral("accounts"))
                         .arg(countText(controller_->approvalsMeta().total, controller_->hasLoadedApprovals())));
    const bool refreshing = controller_->isRefreshing();
    refresh_->setEnabled(!refreshing);
    refreshSpinner_->setVisible(refreshing);
    // The leading blanks move the caption clear of the spinner, which lies over the button and
    // takes no room from the text.
    refresh_->setText(refreshing ? QStringLiteral("     Refresh") : QStringLiteral("Refresh"));
    refresh_->setIcon(refreshing ? QIcon() : MaterialIcon::icon(QStringLiteral("refresh"), 18, AppUiTheme::of(this).text));
    create_->setEnabled(!busy);
    for (QWidget *control : std::initializer_list<QWidget *>{search_, roleFilter_, statusFilter_, approvalFilter_, apply_, clear_}) {
        control->setEnabled(!busy);
    }
}

// Decides in two steps: the facts of the load become one kind of presentation, and that together
// with whether there are rows becomes one of four views. Rows from an earlier load can thus stay
// in view with the strip above them.
void UsersPage::renderDirectory() {
    const bool hasRows = !controller_->users().isEmpty();
    const LoadPresentation shown = presentLoad(
        loadFacts(controller_->isLoadingUsers(), controller_->hasLoadedUsers(), controller_->usersLoadFailure()));
    // The shared rule decides loading: a first load that failed is a failure
    // to show, not a load still under way.
    const UserDirectoryView view = userDirectoryView(shown.kind == LoadPresentation::Kind::loading,
                                                     shown.kind == LoadPresentation::Kind::failed, hasRows);
    notCurrent_->showFor(shown);
    // 1 is the rows panel and 0 the state panel, in the order buildDirectory() added them.
    directory_->setCurrentIndex(view == UserDirectoryView::rows ? 1 : 0);
    switch (view) {
    case UserDirectoryView::loading: directoryState_->showLoading(QString()); break;
    case UserDirectoryView::error:
        directoryState_->showFailure(shown, QStringLiteral("Unable to load users"));
        break;
    case UserDirectoryView::empty:
        directoryState_->setState(StateView::Kind::empty, QStringLiteral("No matching users"),
                                  QStringLiteral("Clear the filters or refresh the directory."), QString(),
                                  QStringLiteral("person_off"));
        break;
    // Nothing to fill in here: the rows are handled at the end, where a rebuild may not even be
    // needed.
    case UserDirectoryView::rows: break;
    }
    progress_->setVisible(controller_->isLoadingUsers() || controller_->isRefreshing());
    const AdminUsersPaginationMeta &meta = controller_->usersMeta();
    range_->setText(meta.rangeLabel());
    pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(meta.currentPage).arg(meta.lastPage));
    // Page 1 of 1 disables both buttons, page 2 of 3 enables both. While a load runs they stay
    // off, so that no further page is asked for before the last one has arrived.
    previous_->setEnabled(meta.currentPage >= 2 && !controller_->isLoadingUsers());
    next_->setEnabled(meta.currentPage < meta.lastPage && !controller_->isLoadingUsers());
    // Rows depend on the users, on table or cards, and on who is signed in, which decides the YOU
    // badge and the Delete button. If none of these changed, the widgets stay, and with them the
    // scroll position and the focus.
    if (!renderedUsers_ || *renderedUsers_ != controller_->users() || renderedAsTable_ != rowsAsTable_ ||
        renderedSignedInId_ != signedInId())
        renderRows();
}

// -1 stands for no session and differs from the 0 that an unreadable account id becomes;
// reopenKeptForm() takes a negative value as signed out.
qint64 UsersPage::signedInId() const { return auth_ && auth_->session() ? auth_->session()->id() : -1; }

// Replaces the rows as a whole. It first records what it is about to show, since renderDirectory()
// and relayout() compare with these values to decide whether another rebuild is due.
void UsersPage::renderRows() {
    renderedAsTable_ = rowsAsTable_;
    renderedUsers_ = controller_->users();
    renderedSignedInId_ = signedInId();
    // Needs no parent: the scroll area takes ownership at the end.
    auto *host = new QWidget;
    host->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(host);
    if (rowsAsTable_) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(tableHeader(host));
        const AppUiTheme ui = AppUiTheme::of(this);
        bool first = true;
        for (const AdminUserModel &user : controller_->users()) {
            // Lines go between rows only, so three users get two of them.
            if (!first) {
                layout->addWidget(new RowRule(ui.border, host));
            }
            first = false;
            layout->addWidget(tableRow(user, host));
        }
    } else {
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(10);
        for (const AdminUserModel &user : controller_->users()) layout->addWidget(card(user, host));
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading over the
    // panel.
    layout->addStretch(1);
    // The old rows may be running the click that led here; let them finish.
    if (QWidget *old = rowsScroll_->takeWidget()) old->deleteLater();
    // setWidget() deletes a widget that is still in place at once, which is why the old one has to
    // be taken out beforehand.
    rowsScroll_->setWidget(host);
}

// Decides the YOU badge, the disabled Delete button and the refusal in confirmDeleteUser().
// Without a session it is false for each account.
bool UsersPage::isSignedInAccount(const AdminUserModel &user) const {
    return auth_ && auth_->session() && auth_->session()->id() == user.id;
}

// The block that table rows and cards share: initial, name, email and, if there is one, the
// contact number. It is two or three lines high accordingly.
QWidget *UsersPage::identity(const AdminUserModel &user, QWidget *parent) const {
    const AppUiTheme ui = AppUiTheme::of(this);
    const AppTextTheme text = AppTextTheme::of(this);
    auto *block = new QWidget(parent);
    auto *layout = new QHBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QString name = user.name.trimmed();
    // Receives the trimmed name even when that is empty, not the "Unnamed user" shown beside it.
    // The top alignment keeps the tile level with the name when a third line makes the block
    // taller.
    layout->addWidget(userInitialTile(name, 36, 15, {ui.primary, ui.panelMuted, QColor()}, block), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto *nameLabel = oneLine(name.isEmpty() ? QStringLiteral("Unnamed user") : name, block);
    nameLabel->setObjectName(QStringLiteral("userName"));
    text.bodyMedium.withWeight(QFont::Bold).applyTo(nameLabel);
    // The name takes all the spare width and gives way first, so the badge after it stays whole.
    nameLine->addWidget(nameLabel, 1);
    if (isSignedInAccount(user)) {
        auto *you = new UserPillBadge(QStringLiteral("YOU"), {ui.onSelected, ui.selected, ui.selected}, block);
        you->setObjectName(QStringLiteral("youBadge"));
        nameLine->addWidget(you);
    }
    texts->addLayout(nameLine);
    auto *email = oneLine(user.email, block);
    text.bodySmall.withColor(ui.textMuted).applyTo(email);
    texts->addWidget(email);
    if (!user.contactNumber.trimmed().isEmpty()) {
        auto *contact = oneLine(user.contactNumber, block);
        text.bodySmall.withColor(ui.textMuted).applyTo(contact);
        texts->addWidget(contact);
    }
    layout->addLayout(texts, 1);
    return block;
}

// Margins, spacing, stretch factors and the actions width must equal those of tableRow(), or the
// titles drift away from their columns. The header is part of the scrolled content and moves with
// the rows.
QWidget *UsersPage::tableHeader(QWidget *parent) const {
    const AppUiTheme ui = AppUiTheme::of(this);
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("tableHeader"));
    // Has Qt paint the style sheet's background and border on this bare widget.
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("QWidget#tableHeader { background-color: %1; border-bottom: 1px solid %2; }")
                              .arg(ui.panelMuted.name(), ui.border.name()));
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 10, 12, 10);
    layout->setSpacing(0);
    const QString titles[] = {QStringLiteral("User"),    QStringLiteral("Role"),     QStringLiteral("Scope"),
                              QStringLiteral("Account"), QStringLiteral("Approval"), QStringLiteral("Last Login")};
    // The loop counts six because titles and columnStretch have six entries each; a new column
    // needs an entry in both, this number raised and a cell in tableRow().
    for (int i = 0; i < 6; ++i) {
        auto *label = oneLine(titles[i], header);
        AppTextTheme::of(this).labelMedium.withColor(ui.textMuted).withWeight(QFont::Bold).applyTo(label);
        layout->addWidget(cell(label, header), columnStretch[i]);
    }
    auto *actions = new PlainLabel(QStringLiteral("Actions"), header);
    actions->setFixedWidth(actionsWidth);
    AppTextTheme::of(this).labelMedium.withColor(ui.textMuted).withWeight(QFont::Bold).applyTo(actions);
    layout->addWidget(actions);
    return header;
}

// The cells must be added in the order of the header's titles, each with the stretch of its
// column.
QWidget *UsersPage::tableRow(const AdminUserModel &user, QWidget *parent) {
    const AppUiTheme ui = AppUiTheme::of(this);
    const AppTextTheme text = AppTextTheme::of(this);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("userRow"));
    // focusUserRow() finds an account's row by this property, so cards set it as well.
    row->setProperty("userId", user.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 12, 10);
    layout->setSpacing(0);
    layout->addWidget(cell(identity(user, row), row), columnStretch[0]);
    layout->addWidget(cell(new UserRoleChip(user.role, user.displayRoleLabel(), row), row), columnStretch[1]);
    auto *scope = oneLine(scopeOf(user), row);
    text.bodySmall.applyTo(scope);
    layout->addWidget(cell(scope, row), columnStretch[2]);
    layout->addWidget(cell(new UserStatusBadge(user.isActive, row), row), columnStretch[3]);
    layout->addWidget(
        cell(new UserApprovalStatusBadge(user.approvalStatus, user.displayApprovalStatusLabel(), row), row),
        columnStretch[4]);
    auto *lastLogin = oneLine(AppTimeFormatter::formatDateTime(user.lastLoginAt.value_or(QString())), row);
    lastLogin->setObjectName(QStringLiteral("lastLogin"));
    text.bodySmall.applyTo(lastLogin);
    layout->addWidget(cell(lastLogin, row), columnStretch[5]);

    auto *actions = new QWidget(row);
    actions->setFixedWidth(actionsWidth);
    auto *actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(2);
    auto *edit = new QToolButton(actions);
    edit->setObjectName(QStringLiteral("editUser"));
    edit->setIcon(MaterialIcon::icon(QStringLiteral("edit"), 18, ui.text));
    edit->setToolTip(QStringLiteral("Edit user"));
    // The handler holds its own copy of the user, so it does not depend on the controller's list,
    // which a later load may replace.
    connect(edit, &QToolButton::clicked, this, [this, user] { openEditUser(user); });
    actionsLayout->addWidget(edit);
    auto *remove = new QToolButton(actions);
    remove->setObjectName(QStringLiteral("deleteUser"));
    // For one's own account the button is only a disabled hint and has no handler.
    // confirmDeleteUser() asks again, since the session can change after the row was built.
    if (isSignedInAccount(user)) {
        remove->setIcon(MaterialIcon::icon(QStringLiteral("delete"), 18, ui.textMuted));
        remove->setToolTip(QStringLiteral("You cannot delete your own account"));
        remove->setEnabled(false);
    } else {
        remove->setIcon(MaterialIcon::icon(QStringLiteral("delete"), 18, ui.danger));
        remove->setToolTip(QStringLiteral("Delete user"));
        connect(remove, &QToolButton::clicked, this, [this, user] { confirmDeleteUser(user); });
    }
    actionsLayout->addWidget(remove);
    actionsLayout->addStretch(1);
    layout->addWidget(actions);
    return row;
}

// Shows the same facts as a table row, one below another, for a column too narrow for the table.
// The object names and the userId property match too, so focusUserRow() works with either form.
QWidget *UsersPage::card(const AdminUserModel &user, QWidget *parent) {
    const AppTextTheme text = AppTextTheme::of(this);
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("userCard"));
    frame->setProperty("userId", user.id);
    AppTheme::setRole(frame, AppWidgetRole::card);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(identity(user, frame));
    auto *badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(new UserRoleChip(user.role, user.displayRoleLabel(), frame));
    badges->addWidget(new UserStatusBadge(user.isActive, frame));
    badges->addWidget(new UserApprovalStatusBadge(user.approvalStatus, user.displayApprovalStatusLabel(), frame));
    badges->addStretch(1);
    layout->addLayout(badges);
    auto *scope = new PlainLabel(QStringLiteral("Scope: ") + scopeOf(user), frame);
    text.bodySmall.applyTo(scope);
    layout->addWidget(scope);
    auto *lastLogin = new PlainLabel(
        QStringLiteral("Last login: ") + AppTimeFormatter::formatDateTime(user.lastLoginAt.value_or(QString())), frame);
    lastLogin->setObjectName(QStringLiteral("lastLogin"));
    text.bodySmall.applyTo(lastLogin);
    layout->addWidget(lastLogin);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto *edit = new QPushButton(QStringLiteral("Edit"), frame);
    edit->setObjectName(QStringLiteral("editUser"));
    AppTheme::setRole(edit, AppWidgetRole::outlinedButton);
    connect(edit, &QPushButton::clicked, this, [this, user] { openEditUser(user); });
    actions->addWidget(edit);
    auto *remove = new QPushButton(QStringLiteral("Delete"), frame);
    remove->setObjectName(QStringLiteral("deleteUser"));
    AppTheme::setRole(remove, AppWidgetRole::textButton);
    // The handler is connected even for one's own account; a disabled button sends no click, and
    // confirmDeleteUser() tests again.
    remove->setEnabled(!isSignedInAccount(user));
    connect(remove, &QPushButton::clicked, this, [this, user] { confirmDeleteUser(user); });
    actions->addWidget(remove);
    actions->addStretch(1);
    layout->addLayout(actions);
    return frame;
}

// Hands over all four filters before the last call, which then works with the complete set and not
// with a mix of old and new values.
void UsersPage::applyFilters() {
    controller_->setSearchQuery(search_->text());
    controller_->setRoleFilter(choiceKey(roleFilter_));
    controller_->setApprovalStatusFilter(choiceKey(approvalFilter_));
    // Three cases are kept apart: "active" becomes true, "inactive" false and "all" unset, the
    // same three that directoryQuery() turns into 1, 0 and no parameter.
    const QString status = choiceKey(statusFilter_);
    controller_->setIsActiveFilter(status == QLatin1String("active")     ? std::optional(true)
                                   : status == QLatin1String("inactive") ? std::optional(false)
                                                                         : std::nullopt);
    controller_->applyFilters();
}

// Resets what is shown as well as what the controller holds; leaving out one of them would make
// the boxes disagree with the list.
void UsersPage::clearFilters() {
    search_->clear();
    for (QComboBox *box : {roleFilter_, statusFilter_, approvalFilter_}) box->setCurrentIndex(0);
    controller_->clearFilters();
}

namespace {
// Binds the page and the account to a function, so that the dialog gets an action needing nothing
// but the payload. The lambda is no coroutine itself: save copies its arguments into its own
// frame, so a running save does not depend on the lambda still being there.
AdminUserFormDialog::SubmitAction savingFrom(QPointer<UsersPage> page, std::optional<qint64> editedId,
                                             QCoro::Task<std::optional<AdminUserModel>> (*save)(
                                                 QPointer<UsersPage>, std::optional<qint64>, AdminUserUpsertPayload)) {
    return [page, editedId, save](AdminUserUpsertPayload payload) { return save(page, editedId, std::move(payload)); };
}
} // namespace

// Takes a guarded page instead of relying on this, because the page may go while the save runs. It
// ends with the saved account, with nothing when there is no failure of its own to report, or with
// an exception that carries the failure's sentence to the form.
QCoro::Task<std::optional<AdminUserModel>> UsersPage::saveFromForm(QPointer<UsersPage> page,
                                                                   std::optional<qint64> editedId,
                                                                   AdminUserUpsertPayload payload) {
    if (!page) co_return std::nullopt;
    // Guarded on its own, because it is used again after the wait, when page and controller may be
    // gone.
    QPointer<AdminUserManagementController> controller(page->controller_);
    // Set before the save starts, so that handleControllerChanged() already leaves a failure to
    // the form, even one reported at once.
    page->savingFromForm_ = true;
    // Tells a new failure from one left by an earlier save: if the number was 7 and is 8
    // afterwards, the failure belongs to this save and is thrown; if it is still 7, the result is
    // simply empty.
    const quint64 messagesBefore = controller->messageEvent();
    auto saving = editedId ? controller->updateUser(*editedId, std::move(payload))
                           : controller->createUser(std::move(payload));
    const std::optional<AdminUserModel> saved = co_await std::move(saving);
    if (page) page->savingFromForm_ = false;
    // Only a failure of this save (one refused at once for a save under way is none).
    if (!saved && controller && controller->messageEvent() != messagesBefore && controller->saveFailure())
        throw ApiException(*controller->saveFailure());
    co_return saved;
}

// The common part of creating, editing and reopening: it prepares the dialog and waits until it is
// closed.
QCoro::Task<void> UsersPage::openUserForm(AdminUserFormDialog *dialog, std::optional<qint64> editedId) {
    // While the controller is already saving something, the form is opened so that it cannot be
    // dismissed.
    dialog->setDismissible(!controller_->isMutating());
    // Read while the session still exists, because the form may be kept just when it has ended.
    // The kept form is stored under this account and looked up again under the same one.
    const qint64 account = signedInId();
    dialog->setKeepForm([editedId, account](const AdminUserFormState &state) {
        KeptForms::keep(keptFormName, account, KeptAccountForm{state, editedId});
    });
    // A success is reported by the controller's messages, a failure in the form.
    auto showing = showModalAsync<bool>(dialog);
    co_await std::move(showing);
}

// No account id is passed, neither to the save action nor to the kept form, and that is what makes
// this a creation.
QCoro::Task<void> UsersPage::openCreateUser() {
    auto opening = openUserForm(AdminUserFormDialog::create(savingFrom(this, std::nullopt, &saveFromForm), this),
                                std::nullopt);
    co_await std::move(opening);
}

// The user is the coroutine's own copy, so rebuilding the rows while the dialog is open does not
// affect it. It is passed on without a move because its id is needed once more on the next line.
QCoro::Task<void> UsersPage::openEditUser(AdminUserModel user) {
    auto *dialog = AdminUserFormDialog::edit(isSignedInAccount(user), savingFrom(this, user.id, &saveFromForm), user, this);
    auto opening = openUserForm(dialog, user.id);
    co_await std::move(opening);
}

// Brings back a form that was open when the session ended, but only for the account that had
// filled it in: with nobody signed in there is nothing to look up, and a form kept under another
// account is not found.
void UsersPage::reopenKeptForm() {
    const qint64 account = signedInId();
    if (account < 0) return;
    auto kept = KeptForms::take<KeptAccountForm>(keptFormName, account);
    if (!kept) return;
    // Only the state is moved out of kept, so editedId can still be read after it. The task is not
    // awaited; a QCoro task starts at once and runs on when its handle is dropped.
    openUserForm(AdminUserFormDialog::reopen(std::move(kept->state), savingFrom(this, kept->editedId, &saveFromForm), this),
                 kept->editedId);
}

// One path for both decisions; the answer goes back to the queue, which awaits it. The page may be
// closed meanwhile, hence the guard before the focus is moved.
QCoro::Task<bool> UsersPage::reviewFromQueue(AdminUserModel user, bool approve, std::optional<QString> reason) {
    QPointer<UsersPage> self(this);
    // Copied out first, because user is moved into the controller's call on the next line.
    const qint64 id = user.id;
    auto deciding = approve ? controller_->approveUser(std::move(user))
                            : controller_->rejectUser(std::move(user), std::move(reason));
    const bool decided = co_await std::move(deciding);
    // The card it was decided on has left the queue; the account's row shows the decision.
    if (self && decided) self->focusUserRow(id);
    co_return decided;
}

// Moves the keyboard focus from the decided card to the account's row. Rows replaced by a rebuild
// are not found, since takeWidget() has already removed them from the scroll area.
void UsersPage::focusUserRow(qint64 id) {
    for (QWidget *row : rowsScroll_->findChildren<QWidget *>()) {
        // isVisibleTo() is false for rows on a panel that is not the current one, so hidden rows
        // do not receive the focus while a loading or failure view stands in for them.
        if (row->property("userId").toLongLong() != id || !row->isVisibleTo(this)) continue;
        if (auto *edit = row->findChild<QWidget *>(QStringLiteral("editUser")); edit && edit->isEnabled()) {
            focusAndReveal(edit, row);
            return;
        }
    }
    // Not on the directory's page: the queue it left.
    queue_->setFocus(Qt::OtherFocusReason);
}

// Asks for confirmation and deletes only after a clear yes. The user is held by value, because the
// row that was clicked can be replaced while the dialog is open.
QCoro::Task<void> UsersPage::confirmDeleteUser(AdminUserModel user) {
    QPointer<UsersPage> self(this);
    // Repeats the check behind the disabled button: a row built before the session changed may
    // still offer Delete for what is now one's own account.
    if (isSignedInAccount(user)) {
        if (auto *host = SnackBarHost::of(this)) {
            host->hideCurrent();
            host->show(QStringLiteral("You cannot delete your own active administrator account."));
        }
        co_return;
    }
    const AppUiTheme ui = AppUiTheme::of(this);
    const AppTextTheme text = AppTextTheme::of(this);
    auto *dialog = new ConfirmDialog(QStringLiteral("Delete user account?"), QStringLiteral("Delete User"),
                                     QStringLiteral("delete"), ui.danger, this);
    dialog->setTitleIcon(QStringLiteral("delete"), ui.danger);
    dialog->addText(QStringLiteral("This permanently removes the account and revokes all active sessions."));
    auto *summary = new QFrame(dialog);
    summary->setObjectName(QStringLiteral("deleteSummary"));
    summary->setMaximumWidth(480);
    // Selecting by object name keeps the border off the labels inside, which are frames to Qt as
    // well.
    summary->setStyleSheet(QStringLiteral("QFrame#deleteSummary { border: 1px solid %1; border-radius: 6px; }")
                               .arg(ui.border.name()));
    auto *summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setContentsMargins(12, 10, 12, 10);
    summaryLayout->setSpacing(4);
    auto *name = new PlainLabel(user.name, summary);
    text.bodyMedium.withWeight(QFont::Bold).applyTo(name);
    summaryLayout->addWidget(name);
    auto *email = new PlainLabel(user.email, summary);
    text.bodySmall.withColor(ui.textMuted).applyTo(email);
    summaryLayout->addWidget(email);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(new UserRoleChip(user.role, user.displayRoleLabel(), summary));
    badges->addWidget(new UserStatusBadge(user.isActive, summary));
    badges->addStretch(1);
    summaryLayout->addLayout(badges);
    dialog->body()->addWidget(summary);

    auto answering = showModalAsync<bool>(dialog);
    const std::optional<bool> answer = co_await std::move(answering);
    // Three outcomes end here: the page is gone, the answer was no, or the dialog closed without
    // an answer, since an unset optional is not equal to true either.
    if (!self || answer != true) co_return;
    // Goes through self and not this, because the page was last known to exist at the test above.
    auto deleting = self->controller_->deleteUser(user.id);
    co_await std::move(deleting);
}

} // namespace tovran
