/*
 * Asks a citizen to confirm residency and pick a barangay before going on to register or sign in.
 * The list is loaded on construction; render() then derives the visible area, the selection strip
 * and the enabled buttons from the current state, while renderList() rebuilds the rows for the
 * search text. Both ways forward first store the selection and open the next screen only if that
 * worked. Loading and saving are coroutines that can outlive the screen, so after each wait they
 * check that it still exists before touching it.
 */
#include "features/onboarding/registration_onboarding_screen.h"

#include "core/network/api_exception.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/busy_spinner.h"
#include "features/onboarding/barangay_option_list.h"
#include "shared/widgets/form_widgets.h"
#include "shared/auth/auth_screen_frame.h"
#include "shared/auth/auth_screen_layout.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/auth/login_screen.h"
#include "shared/auth/register_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/theme/splash_colors.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace tovran {

using SplashColors::withAlpha;

namespace {

constexpr int loadingHeight = 160;
// Room for four rows of 40 with gaps of 4, which is 172, and the top of a fifth that hints at more
// below.
constexpr int listHeight = 190;

// A tone is a function of the theme rather than a colour, so the colour is worked out from
// whichever theme it is given.
Tone borderTone() {
    return [](const AppUiTheme &ui) { return ui.border; };
}

// A numbered step of the explanatory panel.
QWidget *onboardingStep(const QString &number, const QString &title, const QString &description) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The step uses fixed tones because it sits on the glass panel, whose text colours here do not
    // follow the theme.
    auto *tile = new ToneBox(fixedTone(withAlpha(QColor(0x3b, 0x82, 0xf6), 0.22)),
                             fixedTone(withAlpha(SplashColors::lightBlue, 0.40)));
    tile->setFixedSize(30, 30);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    auto *digit = new ToneLabel(number, uiFont(13, QFont::Bold), fixedTone(SplashColors::lightCyan));
    digit->setAlignment(Qt::AlignCenter);
    tileLayout->addWidget(digit);
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ToneLabel(title, uiFont(13.5, QFont::Bold), fixedTone(glassText)));
    auto *line = new ToneLabel(description, uiFont(12.5), fixedTone(withAlpha(glassText, 0.70)));
    line->setWordWrap(true);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

// The order matters: the panels create the widgets that render() updates, so they come before the
// first render and before the loader's signal is connected. The load starts last, when everything
// it may update exists.
RegistrationOnboardingScreen::RegistrationOnboardingScreen(QWidget *parent)
    : QWidget(parent), barangayList_(new BarangayListLoader(this)) {
    panel_ = buildPanel();
    context_ = buildContextPanel();
    frame_ = new AuthScreenFrame(this, context_, panel_,
                                 {AuthScreenLayout::onboardingPanelWidth, AuthScreenLayout::onboardingRowMaxWidth,
                                  AuthScreenLayout::onboardingPanelAloneMaxWidth},
                                 &AuthScreenLayout::onboardingShowsContextPanel, entranceMs);
    render();
    connect(barangayList_, &BarangayListLoader::changed, this, &RegistrationOnboardingScreen::render);
    loadBarangays();
}

RegistrationOnboardingScreen::~RegistrationOnboardingScreen() {
    // Closing the client resumes a pending list load at once, while this
    // screen is being destroyed: the flag tells that load to stop.
    disposed_ = true;
    // The guarded pointers in the coroutines do not cover this moment, because a QPointer is
    // cleared only by the base class destructor, which runs after this body. That is why they test
    // disposed_ as well.
    barangayList_->dispose();
}

// Matches the query anywhere in the name, ignoring case and surrounding blanks, and keeps the
// order of the list. The query " EL " is compared as "el"; a blank query returns the whole list.
QList<CitizenBarangayOption> RegistrationOnboardingScreen::filteredBarangays(const QList<CitizenBarangayOption> &list,
                                                                             const QString &query) {
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) return list;
    QList<CitizenBarangayOption> matches;
    for (const auto &option : list) {
        if (option.name.toLower().contains(needle)) matches << option;
    }
    return matches;
}

// The one rule for going on, used by render() to enable the buttons and by saveSelection() as a
// guard.
bool RegistrationOnboardingScreen::canContinue(bool residencyConfirmed,
                                               const std::optional<CitizenBarangayOption> &selected) {
    return residencyConfirmed && selected.has_value();
}

// Builds the form from top to bottom and keeps the widgets that change later as members. Nothing
// is filled in here: the strip's text, the visible area and the enabled state come from render().
QWidget *RegistrationOnboardingScreen::buildPanel() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    back_ = new QToolButton;
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setToolTip(QStringLiteral("Back"));
    back_->setCursor(Qt::PointingHandCursor);
    back_->setIconSize(QSize(22, 22));
    connect(back_, &QToolButton::clicked, this, &RegistrationOnboardingScreen::goBack);
    header->addWidget(back_, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(new ToneLabel(QStringLiteral("Citizen registration"), uiFont(22, QFont::Bold), textTone()));
    auto *subtitle = new ToneLabel(QStringLiteral("Confirm your location before creating an account."), uiFont(13),
                                   mutedTone());
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addSpacing(20);

    residency_ = new ConfirmationBox(QStringLiteral("I confirm that I am a resident of Valmorant City."));
    residency_->checkBox()->setObjectName(QStringLiteral("residencyBox"));
    connect(residency_->checkBox(), &QCheckBox::toggled, this, &RegistrationOnboardingScreen::render);
    column->addWidget(residency_);
    column->addSpacing(20);

    column->addWidget(new ToneLabel(QStringLiteral("Select your barangay"), uiFont(15, QFont::Bold), textTone()));
    column->addSpacing(10);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(QStringLiteral("Search barangay..."));
    addLeadingIcon(search_, QStringLiteral("search"));
    // Typing filters the list already held and starts no new load. The text is kept in query_, so
    // whatever was typed while the list was still loading applies once it arrives.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        query_ = text;
        renderList();
    });
    column->addWidget(search_);
    column->addSpacing(12);

    // Needs the search field to exist already, because the option list takes arrow keys from it.
    column->addWidget(buildBarangayArea());
    column->addSpacing(12);

    selectedStrip_ = new ToneBox([](const AppUiTheme &ui) { return ui.selected; },
                                 [](const AppUiTheme &ui) { return withAlpha(ui.primary, 0.30); });
    auto *stripRow = new QHBoxLayout(selectedStrip_);
    stripRow->setContentsMargins(12, 9, 12, 9);
    stripRow->setSpacing(8);
    stripRow->addWidget(new IconTile(QStringLiteral("check_circle"), 18, 18, nullptr, nullptr,
                                     [](const AppUiTheme &ui) { return ui.primary; }));
    selectedText_ = new ToneLabel(QString(), uiFont(13, QFont::DemiBold), [](const AppUiTheme &ui) {
        return ui.onSelected;
    });
    selectedText_->setWordWrap(true);
    stripRow->addWidget(selectedText_, 1);
    column->addWidget(selectedStrip_);
    column->addSpacing(16);

    continue_ = new QPushButton(QStringLiteral("Continue to Create Account"));
    continue_->setObjectName(QStringLiteral("continueButton"));
    continue_->setFixedHeight(40);
    styleButton(continue_, ButtonKind::filled, QStringLiteral("person_add"));
    // The returned task is dropped on purpose of the signal's signature: the coroutine runs on by
    // itself after the click handler returns.
    connect(continue_, &QPushButton::clicked, this, [this] { goToRegister(); });
    column->addWidget(continue_);
    column->addSpacing(6);

    signIn_ = new QPushButton(QStringLiteral("Already have an account? Sign in"));
    signIn_->setObjectName(QStringLiteral("signInButton"));
    styleButton(signIn_, ButtonKind::text);
    connect(signIn_, &QPushButton::clicked, this, [this] { goToLogin(); });
    column->addWidget(signIn_);
    return new AppPanel(body, QMargins(24, 22, 24, 22));
}

// Stacks the spinner, the failure box and the list in one column. render() shows exactly one of
// them, so they share the same place in the form.
QWidget *RegistrationOnboardingScreen::buildBarangayArea() {
    auto *area = new QWidget;
    auto *stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    loadingBox_ = new QWidget;
    loadingBox_->setFixedHeight(loadingHeight);
    auto *loadingLayout = new QVBoxLayout(loadingBox_);
    loadingLayout->addWidget(new BusySpinner(28), 0, Qt::AlignCenter);
    stack->addWidget(loadingBox_);

    failedBox_ = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; }, borderTone());
    auto *failedLayout = new QVBoxLayout(failedBox_);
    failedLayout->setContentsMargins(16, 18, 16, 18);
    failedLayout->setSpacing(10);
    failedLayout->addWidget(new IconTile(QStringLiteral("error_outline"), 30, 30, nullptr, nullptr,
                                         [](const AppUiTheme &ui) { return ui.danger; }),
                            0, Qt::AlignHCenter);
    failureText_ = new ToneLabel(QString(), uiFont(13), textTone());
    failureText_->setWordWrap(true);
    failureText_->setAlignment(Qt::AlignCenter);
    failedLayout->addWidget(failureText_);
    retry_ = new QPushButton(QStringLiteral("Retry"));
    retry_->setObjectName(QStringLiteral("retryButton"));
    styleButton(retry_, ButtonKind::outlined, QStringLiteral("refresh"));
    connect(retry_, &QPushButton::clicked, this, [this] { loadBarangays(); });
    failedLayout->addWidget(retry_, 0, Qt::AlignHCenter);
    stack->addWidget(failedBox_);

    // The fixed height keeps the form from jumping as a search shortens the list or swaps it for
    // the no-match text.
    listBox_ = new QWidget;
    listBox_->setFixedHeight(listHeight);
    auto *listLayout = new QVBoxLayout(listBox_);
    listLayout->setContentsMargins(0, 0, 0, 0);
    list_ = new BarangayOptionList;
    connect(list_, &BarangayOptionList::chosen, this, &RegistrationOnboardingScreen::selectBarangay);
    // Lets the user move through the matches and choose one without leaving the search field.
    list_->takeKeysFrom(search_);
    focusOnFirstShow(this, search_);
    listLayout->addWidget(list_);
    noMatch_ = new ToneLabel(QStringLiteral("No barangays match your search."), uiFont(13), mutedTone());
    noMatch_->setAlignment(Qt::AlignCenter);
    listLayout->addWidget(noMatch_);
    stack->addWidget(listBox_);
    return area;
}

QWidget *RegistrationOnboardingScreen::buildContextPanel() {
    auto *panel = new GlassPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(28, 26, 28, 28);
    column->setSpacing(0);

    auto *badgeRow = new QHBoxLayout;
    badgeRow->addWidget(new PillLabel(QStringLiteral("location_city"), QStringLiteral("LOCAL CITIZEN REGISTRATION"),
                                      glassBadgeStyle()));
    badgeRow->addStretch(1);
    column->addLayout(badgeRow);
    column->addSpacing(22);
    addGlassHeading(column, QStringLiteral("Connect your account to your Valmorant barangay."),
                    QStringLiteral("Your barangay provides local context for citizen weather information and future "
                                   "community services."));
    column->addSpacing(26);
    column->addWidget(onboardingStep(QStringLiteral("1"), QStringLiteral("Confirm residency"),
                                     QStringLiteral("Citizen registration is intended for Valmorant City residents.")));
    column->addSpacing(14);
    column->addWidget(onboardingStep(QStringLiteral("2"), QStringLiteral("Select your barangay"),
                                     QStringLiteral("Choose the barangay that represents your local residence.")));
    column->addSpacing(14);
    column->addWidget(
        onboardingStep(QStringLiteral("3"), QStringLiteral("Create or access your account"),
                       QStringLiteral("Continue with email registration, sign in, or supported Google access.")));
    // Takes up the spare height so that the heading and steps stay together at the top.
    column->addStretch(1);
    return panel;
}

void RegistrationOnboardingScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    refreshFieldIcons(search_);
    // The icon is a picture drawn in one colour, so it is made again on each show to match the
    // theme of that moment.
    back_->setIcon(MaterialIcon::icon(QStringLiteral("arrow_back"), 22, AppUiTheme::of(this).text));
    frame_->startEntrance();
}

QCheckBox *RegistrationOnboardingScreen::residencyBox() const { return residency_->checkBox(); }
bool RegistrationOnboardingScreen::isContextPanelShown() const { return frame_->isContextPanelShown(); }

RegistrationOnboardingScreen::BarangayArea RegistrationOnboardingScreen::barangayArea() const {
    // Loading is tested before the error, so a retry shows the spinner even if the previous error
    // is still recorded.
    if (barangayList_->isLoading()) return BarangayArea::loading;
    if (barangayList_->error()) return BarangayArea::failed;
    return BarangayArea::list;
}

// Asks for the label's own hidden flag, since isVisible() would also be false whenever a parent or
// the window is not shown.
bool RegistrationOnboardingScreen::showsNoMatch() const { return !noMatch_->isHidden(); }

QString RegistrationOnboardingScreen::selectedStripText() const {
    return selectedStrip_->isHidden() ? QString() : selectedText_->text();
}

// Brings the widgets in line with the loader, the checkbox and the selection. It can be called at
// any time after construction of the panels and as often as needed; it leaves the rows alone,
// which are the business of renderList().
void RegistrationOnboardingScreen::render() {
    const BarangayArea area = barangayArea();
    loadingBox_->setVisible(area == BarangayArea::loading);
    failedBox_->setVisible(area == BarangayArea::failed);
    listBox_->setVisible(area == BarangayArea::list);
    failureText_->setText(errorText());
    selectedStrip_->setVisible(selected_.has_value());
    // Without a selection the old text stays in place, but the strip is hidden and
    // selectedStripText() returns an empty string.
    if (selected_) selectedText_->setText(QStringLiteral("Selected: ") + selected_->name);
    const bool ready = canContinue(residency_->checkBox()->isChecked(), selected_);
    continue_->setEnabled(ready);
    // Signing in has the same condition as registering, because goToLogin() also saves the
    // selection and hands it to the next screen.
    signIn_->setEnabled(ready);
}

// Rebuilds the rows from the loaded list and the search text, showing either the list or the
// no-match label. A selection that the search filters out is kept: no row is marked, but the strip
// still names it and the buttons stay enabled.
void RegistrationOnboardingScreen::renderList() {
    const auto shown = filteredBarangays(barangays(), query_);
    list_->setOptions(shown, selected_ ? std::optional(selected_->id) : std::nullopt);
    list_->setVisible(!shown.isEmpty());
    noMatch_->setVisible(shown.isEmpty());
}

void RegistrationOnboardingScreen::selectBarangay(const CitizenBarangayOption &option) {
    selected_ = option;
    // Only moves the mark instead of calling renderList(), so the row that is emitting this choice
    // stays alive and the scroll position is not lost.
    list_->setSelectedId(option.id);
    render();
}

// Runs for the first load and for each retry. A load that does not succeed ends here without
// touching the rows; the failure box is shown by render(), which reads the loader's error.
QCoro::Task<void> RegistrationOnboardingScreen::loadBarangays() {
    // Taken before the wait, because afterwards the screen may be gone and its members may be
    // reached only through this pointer.
    QPointer<RegistrationOnboardingScreen> self(this);
    auto load = barangayList_->load();
    const bool loaded = co_await std::move(load);
    // A screen that was closed meanwhile changes nothing. Nothing is
    // preselected, whatever an earlier visit saved.
    if (!self || self->disposed_ || !loaded) co_return;
    // The loader's signal leads only to render(), so the rows have to be built here.
    self->renderList();
}

// Stores the selection and returns it, or returns nothing if the form is incomplete, the write
// failed or the screen has gone. Callers open the next screen only when they get a value.
QCoro::Task<std::optional<CitizenOnboardingSelection>> RegistrationOnboardingScreen::saveSelection() {
    if (!canContinue(residency_->checkBox()->isChecked(), selected_)) {
        // The ways forward are disabled then; this only guards them.
        showSnackBar(QStringLiteral("Please confirm that you are from Valmorant City and select your barangay."));
        co_return std::nullopt;
    }
    // Copied before the wait, so a different row chosen during the write cannot make the stored
    // selection differ from the one passed on.
    const CitizenOnboardingSelection selection{selected_->id, selected_->code, selected_->name, true};
    QPointer<RegistrationOnboardingScreen> self(this);
    bool saved = false;
    // An exception from the write only leaves saved at false. The message has to wait until the
    // check below has shown that the screen still exists.
    try {
        auto write = storage_.saveSelection(selection);
        co_await std::move(write);
        saved = true;
    } catch (...) {
    }
    if (!self || self->disposed_) co_return std::nullopt;
    if (!saved) {
        // Going on would leave the citizen believing the choice was kept.
        self->showSnackBar(QStringLiteral("Your barangay choice could not be saved. Please try again."));
        co_return std::nullopt;
    }
    co_return selection;
}

// Saves first and opens the registration screen with the very selection that was stored. The
// screen is checked again after this wait, and the pointer has to be tested before disposed_ is
// read through it. Without a navigator above the screen nothing opens.
QCoro::Task<void> RegistrationOnboardingScreen::goToRegister() {
    QPointer<RegistrationOnboardingScreen> self(this);
    auto save = saveSelection();
    const auto selection = co_await std::move(save);
    if (!selection || !self || self->disposed_) co_return;
    if (Navigator *navigator = Navigator::of(self)) navigator->push(new RegisterScreen(*selection));
}

// Takes the same path as goToRegister() but opens the login screen, so the stored choice reaches
// either form.
QCoro::Task<void> RegistrationOnboardingScreen::goToLogin() {
    QPointer<RegistrationOnboardingScreen> self(this);
    auto save = saveSelection();
    const auto selection = co_await std::move(save);
    if (!selection || !self || self->disposed_) co_return;
    if (Navigator *navigator = Navigator::of(self)) navigator->push(new LoginScreen(*selection));
}

void RegistrationOnboardingScreen::showSnackBar(const QString &text) { SnackBarHost::showMessage(this, text); }

void RegistrationOnboardingScreen::goBack() {
    // Leaving saves nothing.
    Navigator *navigator = Navigator::of(this);
    // Pops only while this screen is on top; otherwise a late click would close whichever screen
    // has been opened over it.
    if (navigator && navigator->canPop() && navigator->top() == this) navigator->pop();
}

} // namespace tovran
