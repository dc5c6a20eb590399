#include "features/console/admin_dashboard_screen.h"

#include "core/auth/auth_controller.h"
#include "features/console/widgets/admin_sidebar.h"
#include "features/console/widgets/console_dialogs.h"
#include "features/console/widgets/dashboard_top_bar.h"
#include "features/application_branding/controllers/application_branding_controller.h"
#include "features/operations_center/controllers/operations_center_main_data_hub.h"
#include "features/operations_center/controllers/operations_center_window_controller.h"
#include "features/operations_center/widgets/operations_center_title_bar.h"
#include "shared/auth/auth_scope.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/page_leave_guard.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/weather_data_attribution_shell.h"
#include "shared/widgets/focus_keeper.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tovran {

namespace {

const QColor &successGreen = SnackBarHost::successColor;
const QColor &failureRed = SnackBarHost::failureColor;

// Gives the window its normal policy back after the console is gone: the
// controller lives until its deactivation has finished, then goes.
QCoro::Task<void> restoreThenRelease(OperationsCenterWindowController *controller) {
    QPointer<OperationsCenterWindowController> guard(controller);
    auto restore = controller->deactivateOperationsMode();
    controller->dispose();
    co_await std::move(restore);
    if (guard) guard->deleteLater();
}

QCoro::Task<void> nothing() { co_return; }

} // namespace

AdminDashboardScreen::AdminDashboardScreen(QWidget *parent) : AdminDashboardScreen(Options{}, parent) {}

AdminDashboardScreen::AdminDashboardScreen(Options options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("adminDashboardScreen"));
    brandingController_ = new ApplicationBrandingController(new ApplicationBrandingApiService, this);
    windowController_ = options_.windowControl
                            ? new OperationsCenterWindowController(options_.windowControl, this)
                            : new OperationsCenterWindowController(this);

    rootColumn_ = new QVBoxLayout(this);
    rootColumn_->setContentsMargins(0, 0, 0, 0);
    rootColumn_->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rootColumn_->addLayout(row, 1);

    QPointer<AdminDashboardScreen> self(this);
    sidebar_ = new AdminSidebar(
        AdminSidebar::Config{}, [self](int index) { if (self) self->selectDashboardPage(index); },
        [self] { if (self) self->toggleSidebarCollapsed(); });
    sidebar_->setFixedWidth(adminSidebarExpandedWidth);
    row->addWidget(sidebar_);
    sidebarWidth_.setEasingCurve(QEasingCurve::InOutCubic);
    readyTurn_.setSingleShot(true);
    readyTurn_.setInterval(0);
    connect(&readyTurn_, &QTimer::timeout, this, &AdminDashboardScreen::readyNextStep);
    connect(&sidebarWidth_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { sidebar_->setFixedWidth(value.toInt()); });

    contentColumn_ = new QVBoxLayout;
    contentColumn_->setContentsMargins(0, 0, 0, 0);
    contentColumn_->setSpacing(0);
    row->addLayout(contentColumn_, 1);
    // A page never gets less than the least it needs: where the window is
    // too small for that, the page scrolls as a whole.
    pageArea_ = new QScrollArea;
    pageArea_->setObjectName(QStringLiteral("adminDashboardPageArea"));
    pageArea_->setFrameShape(QFrame::NoFrame);
    pageArea_->setWidgetResizable(true);
    pageArea_->setFocusPolicy(Qt::NoFocus);
    pageArea_->viewport()->setAutoFillBackground(false);
    FocusKeeper::markPageArea(pageArea_);
    pageShell_ = new WeatherDataAttributionShell(pageArea_);
    contentColumn_->addWidget(pageShell_, 1);

    // Made after the page area, so that a page still there when the console
    // goes (one on its way out, say) goes before the data it shows.
    operationsCenterData_ = new OperationsCenterMainDataHub(this);

    // The branding request runs alongside the window set-up; neither waits.
    brandingController_->loadBranding();
    subscribeToSession();
    rebuild();
}

AdminDashboardScreen::~AdminDashboardScreen() { dispose(); }

void AdminDashboardScreen::dispose() {
    if (disposed_) return;
    disposed_ = true;
    sidebarWidth_.stop();
    // A page still out of the page area is no child of ours to go with us.
    dropUnplacedPage();
    // A session that ended elsewhere (the profile page's sign-out, say) must
    // not leave a window that cannot be moved or closed normally.
    if (windowController_->isOperationsModeActive() || windowController_->isShellConfigured()) {
        windowController_->setParent(nullptr);
        restoreThenRelease(windowController_);
    } else {
        windowController_->dispose();
    }
    brandingController_->dispose();
    // The page goes before the data it shows; then, as the session ends here,
    // detached displays close with no data left on them.
    readyTurn_.stop();
    delete page_.data();
    delete placedPage_.data();
    operationsCenterData_->dispose();
}

AuthController *AdminDashboardScreen::auth() const { return AuthScope::read(this); }

bool AdminDashboardScreen::isAdministrator() const {
    const AuthController *controller = auth();
    return controller && controller->rbac().role() == AppRole::tovranAdmin;
}

void AdminDashboardScreen::subscribeToSession() {
    AuthController *controller = AuthScope::read(this);
    if (!controller || controller == subscribed_) return;
    if (subscribed_) disconnect(subscribed_, nullptr, this, nullptr);
    subscribed_ = controller;
    connect(controller, &AuthController::changed, this, &AdminDashboardScreen::rebuild);
}

bool AdminDashboardScreen::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // The session is found through the window the console is placed in.
        const QPointer<AuthController> before = subscribed_;
        subscribeToSession();
        if (subscribed_ != before) rebuild();
    }
    return handled;
}

void AdminDashboardScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::of(this).inputs.background);
    if (!firstFrameDrawn_) {
        firstFrameDrawn_ = true;
        QPointer<AdminDashboardScreen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->initializeWindowsShell();
        });
    }
}

void AdminDashboardScreen::rebuild() {
    if (disposed_) return;
    AuthController *controller = auth();
    QPointer<AdminDashboardScreen> self(this);

    if (isOperationsShellActive_ && !titleBar_) {
        titleBar_ = new OperationsCenterTitleBar(brandingController_, windowController_, [self] {
            if (self) self->showCloseOperationsCenterDialog();
        });
        rootColumn_->insertWidget(0, titleBar_);
    } else if (!isOperationsShellActive_ && titleBar_) {
        titleBar_->hide();
        titleBar_->deleteLater();
        titleBar_ = nullptr;
    }

    sidebar_->rebuild(AdminSidebar::Config{
        selectedIndex_,
        isSidebarCollapsed_,
        controller && controller->isTovranAdmin(),
        controller && controller->rbac().isTovranAdmin(),
    });

    const std::optional<AuthSession> session = controller ? controller->session() : std::nullopt;
    if (session) {
        if (!topBar_) {
            DashboardTopBar::Callbacks callbacks;
            callbacks.onProfile = [self] { if (self) self->selectDashboardPage(AdminDashboardPage::myProfile); };
            callbacks.onChooseIcon = [self] { if (self) self->showAccountIconPicker(); };
            callbacks.onSettings = [self] { if (self) self->selectDashboardPage(AdminDashboardPage::settings); };
            callbacks.onLogout = [self] { if (self) self->confirmLogout(); };
            callbacks.onLogoutAll = [self] { if (self) self->confirmLogoutAll(); };
            topBar_ = new DashboardTopBar(std::move(callbacks));
            topBar_->setMenuActionDelayMs(options_.accountMenuActionDelayMs);
            contentColumn_->insertWidget(0, topBar_);
        }
        topBar_->setContent(adminDashboardPageTitle(selectedIndex_), adminDashboardPageSubtitle(selectedIndex_),
                            *session, AccountIconMapper::iconFor(session->profileIcon()));
        if (!displaysReopened_) {
            displaysReopened_ = true;
            operationsCenterData_->reopenDisplaysKeptFor(session->id());
        }
    } else if (topBar_) {
        topBar_->hide();
        topBar_->deleteLater();
        topBar_ = nullptr;
    }

    rebuildPage();
    // The title bar and the top bar arrive after the sidebar and the first
    // page; Tab still goes the way the screen reads.
    orderTabRegions({titleBar_, topBar_, sidebar_, pageShell_});
}

void AdminDashboardScreen::rebuildPage() {
    const AdminPageContent content = adminPageContentFor(selectedIndex_, isAdministrator());
    // The same index with the same kind of content keeps the page and its state.
    if (page_ && pageIndex_ == selectedIndex_ && pageContent_ == content) return;

    QWidget *next = nullptr;
    switch (content) {
    case AdminPageContent::page: {
        QPointer<AdminDashboardScreen> self(this);
        AdminDashboardPageContext context;
        context.auth = auth();
        context.branding = brandingController_;
        context.operationsCenterData = operationsCenterData_;
        context.chooseAccountIcon = [self] {
            if (self) self->showAccountIconPicker();
        };
        next = options_.pageBuilder ? options_.pageBuilder(selectedIndex_, context)
                                    : buildAdminDashboardPage(selectedIndex_, context);
        break;
    }
    case AdminPageContent::refusal: next = new AdminCentredMessage(adminPageRefusalText(selectedIndex_)); break;
    case AdminPageContent::notConnected: next = new AdminCentredMessage(adminPageNotConnectedText()); break;
    }
    if (!next) next = new AdminCentredMessage(adminPageNotConnectedText());

    // A page still being readied was never seen: it makes way at once.
    dropUnplacedPage();
    page_ = next;
    pageIndex_ = selectedIndex_;
    pageContent_ = content;
    if (!placedPage_) {
        // Nothing on screen to keep meanwhile: the page takes its place now.
        placePage(next);
        return;
    }
    // The page shown so far stays until this one is whole. Polishing a page
    // against the window's style sheet costs about half as much as building
    // it, and showing it lays it out and paints it: each in a turn of its own.
    readyTurn_.start();
}

void AdminDashboardScreen::readyNextStep() {
    QWidget *next = page_;
    if (disposed_ || !next || next == placedPage_) return;
    QWidget *area = pageArea_->viewport();
    if (next->parentWidget() == area) {
        placePage(next);
        return;
    }
    // In the page area, hidden, at the size it will have (before it joins,
    // for a page that arranges itself as it finds its window): it takes the
    // window's style once, where it stays.
    next->setGeometry(pageRect(next));
    next->setParent(area);
    next->ensurePolished();
    readyTurn_.start();
}

void AdminDashboardScreen::placePage(QWidget *page) {
    if (placedPage_) {
        // Leaving a page disposes it with everything it created; out of
        // sight at once, gone on a timer turn after the new page's first
        // frame rather than in the same turn.
        QWidget *old = placedPage_;
        old->hide();
        if (pageArea_->widget() == old) pageArea_->takeWidget();
        // Still a child of the page area until it goes, like a page being readied.
        old->setParent(pageArea_->viewport());
        QTimer::singleShot(1, old, &QObject::deleteLater);
    }
    placedPage_ = page;
    // The page starts at the size it will have: one that arranges itself by
    // width does so once, not first for a new widget's default size.
    page->setGeometry(pageRect(page));
    // The scroll area would fill the page with the window colour; the page
    // keeps its own say over its background.
    const bool fills = page->autoFillBackground();
    pageArea_->setWidget(page);
    page->setAutoFillBackground(fills);
    page->show();
}

QRect AdminDashboardScreen::pageRect(const QWidget *page) const {
    // The viewport's size, or more where the page needs more.
    const QSize least = page->minimumSizeHint().expandedTo(page->minimumSize());
    return QRect(QPoint(0, 0), pageArea_->viewport()->size().expandedTo(least));
}

void AdminDashboardScreen::dropUnplacedPage() {
    readyTurn_.stop();
    if (!page_ || page_ == placedPage_) return;
    QWidget *unplaced = page_;
    unplaced->hide();
    unplaced->deleteLater();
}

void AdminDashboardScreen::selectDashboardPage(int index) {
    if (disposed_ || leaveQuestionOpen_) return;
    if (decideAdminPageSwitch(selectedIndex_, index, isAdministrator()) != AdminPageSwitch::switched) return;
    const auto *guard = dynamic_cast<const PageLeaveGuard *>(page_.data());
    if (guard && guard->hasWorkToLose()) {
        leavePageThenSelect(index);
        return;
    }
    switchToPage(index);
}

void AdminDashboardScreen::switchToPage(int index) {
    if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
    selectedIndex_ = index;
    rebuild();
}

QCoro::Task<void> AdminDashboardScreen::leavePageThenSelect(int index) {
    QPointer<AdminDashboardScreen> self(this);
    auto asking = mayLeavePage();
    const bool mayLeave = co_await std::move(asking);
    if (!self || self->disposed_ || !mayLeave) co_return;
    // The same rules again: the session may have changed while the question was open.
    if (decideAdminPageSwitch(selectedIndex_, index, isAdministrator()) != AdminPageSwitch::switched) co_return;
    switchToPage(index);
}

QCoro::Task<bool> AdminDashboardScreen::mayLeavePage() {
    auto *guard = dynamic_cast<PageLeaveGuard *>(page_.data());
    if (disposed_ || !guard || !guard->hasWorkToLose()) co_return true;
    // One question at a time, whichever way leaving was asked for.
    if (leaveQuestionOpen_) co_return false;
    QPointer<AdminDashboardScreen> self(this);
    QPointer<QWidget> page(page_);
    leaveQuestionOpen_ = true;
    auto question = guard->confirmLeaving();
    const bool mayLeave = co_await std::move(question);
    if (!self) co_return mayLeave;
    leaveQuestionOpen_ = false;
    // A page that went away meanwhile has nothing left to lose.
    co_return mayLeave || !page;
}

void AdminDashboardScreen::toggleSidebarCollapsed() {
    if (disposed_) return;
    isSidebarCollapsed_ = !isSidebarCollapsed_;
    const int target = isSidebarCollapsed_ ? adminSidebarCollapsedWidth : adminSidebarExpandedWidth;
    sidebarWidth_.stop();
    const int ms = Motion::duration(220);
    if (ms <= 0) {
        sidebar_->setFixedWidth(target);
    } else {
        sidebarWidth_.setDuration(ms);
        sidebarWidth_.setStartValue(sidebar_->width());
        sidebarWidth_.setEndValue(target);
        sidebarWidth_.start();
    }
    rebuild();
}

QCoro::Task<void> AdminDashboardScreen::initializeWindowsShell() {
    if (disposed_ || isOperationsShellActive_) co_return;
    QPointer<AdminDashboardScreen> self(this);
    // The short name known at this moment; later branding changes redraw the
    // title bar but leave the window title alone.
    const QString title = operationsWindowTitle(brandingController_->branding().shortName);
    CloseRequestHandler onCloseRequested = [self]() -> QCoro::Task<void> {
        if (!self) return nothing();
        return self->handleWindowCloseRequested();
    };
    auto configure = windowController_->configureShell(std::move(onCloseRequested), title);
    const bool configured = co_await std::move(configure);
    if (!self || self->disposed_ || !configured) co_return;
    auto activate = windowController_->activateOperationsMode();
    const bool activated = co_await std::move(activate);
    if (!self || self->disposed_ || !activated) co_return;
    isOperationsShellActive_ = true;
    rebuild();
}

QCoro::Task<bool> AdminDashboardScreen::restoreWindowsShellBeforeSessionExit() {
    QPointer<AdminDashboardScreen> self(this);
    if (disposed_) co_return false;
    if (windowController_->isOperationsModeActive() || windowController_->isShellConfigured()) {
        auto deactivate = windowController_->deactivateOperationsMode();
        const bool restored = co_await std::move(deactivate);
        if (restored && self && !self->disposed_) {
            isOperationsShellActive_ = false;
            rebuild();
        }
        co_return restored;
    }
    if (isOperationsShellActive_) {
        isOperationsShellActive_ = false;
        rebuild();
    }
    co_return true;
}

void AdminDashboardScreen::keepDisplaysForSignIn() {
    const qint64 account = AuthScope::signedInAccount(this);
    if (!disposed_ && account >= 0) operationsCenterData_->keepDisplaysFor(account);
}

QCoro::Task<void> AdminDashboardScreen::confirmLogout() { return confirmSignOut(false); }

QCoro::Task<void> AdminDashboardScreen::confirmLogoutAll() { return confirmSignOut(true); }

QCoro::Task<void> AdminDashboardScreen::confirmSignOut(bool everywhere) {
    if (disposed_) co_return;
    QPointer<AdminDashboardScreen> self(this);
    // Signing out closes the page: unsaved work there is named in the one
    // question, rather than asked about again after it.
    const auto *guard = dynamic_cast<const PageLeaveGuard *>(page_.data());
    const QPointer<QWidget> losing(guard && guard->hasWorkToLose() ? page_.data() : nullptr);
    auto question = showModalAsync<bool>(createSignOutDialog(this, everywhere, losing ? guard->workToLose() : QString()));
    const std::optional<bool> answer = co_await std::move(question);
    if (!answer.value_or(false)) co_return;
    if (!self || self->disposed_) co_return;
    QPointer<AuthController> controller = AuthScope::read(this);
    if (!controller) co_return;
    if (auto *agreed = dynamic_cast<PageLeaveGuard *>(losing.data()); agreed && losing == page_) {
        agreed->leavingAgreed();
    } else {
        // Work that came after the question is still asked about.
        auto leaving = mayLeavePage();
        const bool mayLeave = co_await std::move(leaving);
        if (!mayLeave || !self || self->disposed_ || !controller) co_return;
    }

    // The window gets its normal policy back first; a failure does not stop the sign-out.
    auto restore = restoreWindowsShellBeforeSessionExit();
    co_await std::move(restore);
    if (!controller) co_return;
    if (everywhere) {
        auto signOut = controller->logoutAll();
        co_await std::move(signOut);
    } else {
        auto signOut = controller->logout();
        co_await std::move(signOut);
    }
    // Still signed in: the controller was busy and ignored the request.
    if (self && !self->disposed_ && controller && controller->session()) self->initializeWindowsShell();
}

QCoro::Task<void> AdminDashboardScreen::showAccountIconPicker() {
    if (disposed_) co_return;
    QPointer<AdminDashboardScreen> self(this);
    AuthController *controller = auth();
    const QString current =
        controller && controller->session() ? controller->session()->profileIcon() : QStringLiteral("person");
    auto choice = showModalAsync<QString>(createAccountIconDialog(this, current));
    const std::optional<QString> key = co_await std::move(choice);
    if (!key || !self || self->disposed_) co_return;
    QPointer<AuthController> session = auth();
    if (!session) co_return;
    // Saved even when it is the current icon.
    auto update = session->updateSettings(std::nullopt, *key);
    const bool saved = co_await std::move(update);
    if (!self || self->disposed_) co_return;
    if (saved) {
        SnackBarHost::showMessage(this, QStringLiteral("Account icon updated."), successGreen);
        co_return;
    }
    QString message = QStringLiteral("Unable to update icon.");
    if (session && session->errorMessage() && !session->errorMessage()->trimmed().isEmpty()) {
        message = *session->errorMessage();
    }
    SnackBarHost::showMessage(this, message, failureRed);
}

QCoro::Task<void> AdminDashboardScreen::handleWindowCloseRequested() {
    if (disposed_) co_return;
    auto ask = showCloseOperationsCenterDialog();
    co_await std::move(ask);
}

QCoro::Task<void> AdminDashboardScreen::showCloseOperationsCenterDialog() {
    // One close dialog at a time, whichever way it was asked for.
    if (disposed_ || closeDialogOpen_) co_return;
    QPointer<AdminDashboardScreen> self(this);
    closeDialogOpen_ = true;
    auto question = showModalAsync<int>(createOperationsCenterCloseDialog(this));
    const std::optional<int> answer = co_await std::move(question);
    if (!self || self->disposed_) co_return;
    closeDialogOpen_ = false;
    if (!answer) co_return;
    switch (OperationsCenterCloseAction(*answer)) {
    case OperationsCenterCloseAction::close: {
        auto leaving = mayLeavePage();
        const bool mayLeave = co_await std::move(leaving);
        if (!mayLeave || !self || self->disposed_) co_return;
        // Closing the window does not sign out.
        auto closing = windowController_->closeWindow();
        co_await std::move(closing);
        break;
    }
    case OperationsCenterCloseAction::minimize: {
        auto minimizing = windowController_->minimize();
        co_await std::move(minimizing);
        break;
    }
    case OperationsCenterCloseAction::cancel: break;
    }
}

} // namespace tovran
