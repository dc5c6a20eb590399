/*
 * Shows the integrations as cards and opens the credential form for one of them. Each change the
 * controller signals goes through handleChanged to render, which picks between the state panel and
 * the cards. Cards are built one per turn of the event loop into a second, hidden set (madeRows_,
 * madeCards_), and that set replaces the visible one (shownRows_, cards_) only when it is
 * complete. The form runs as a coroutine, so the page may be gone by the time it closes.
 */
#include "features/integrations/pages/api_management_page.h"

#include "features/integrations/models/api_management_page_rules.h"
#include "shared/widgets/account_widgets.h"
#include "features/integrations/widgets/credential_management_dialog.h"
#include "shared/widgets/form_widgets.h"
#include "shared/theme/app_theme.h"
#include "shared/auth/auth_scope.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/kept_forms.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

namespace tovran {

namespace {

using ApiManagementPageRules::Content;

constexpr int contentMaxWidth = 1120;
// Used twice, and both must agree: as the margin of a card body and as the amount taken off its
// width before the layout is chosen.
constexpr int cardPadding = 20;

// The form is kept and taken back under this one name; with two different names it would not be
// found again.
const QString keptFormName = QStringLiteral("integrations/credential-form");

// Which credential form was open: never the credential typed into it.
struct KeptCredentialForm {
    // A copy of the whole row, so the form can open again before the list has been loaded.
    ThirdPartyIntegrationStatus integration;
    bool allowActivation = false;
};

// The amber of the administration notice, by theme.
struct NoticeColours {
    QColor fill;
    QColor border;
    QColor accent;
};
// Called from inside tone functions with the theme they are given, so the notice is not tied to
// the theme it was built under.
NoticeColours noticeColours(const AppUiTheme &ui) {
    if (ui.isDark) return {QColor(0x2B, 0x21, 0x11), QColor(0x6B, 0x4F, 0x19), QColor(0xFF, 0xD8, 0x8A)};
    return {QColor(0xFF, 0xF7, 0xE6), QColor(0xF2, 0xC6, 0x6D), QColor(0x7A, 0x4B, 0x00)};
}

// Returned without a parent; the layout it is added to passes it to the widget that owns that
// layout.
ToneLabel *wrapped(const QString &text, const QFont &font, Tone tone) {
    auto *label = new ToneLabel(text, font, std::move(tone));
    label->setWordWrap(true);
    return label;
}

QFrame *divider() {
    auto *line = new QFrame;
    AppTheme::setRole(line, AppWidgetRole::divider);
    return line;
}

// A filled icon button in the selected colours, with a spinner in place of
// its icon while busy.
class TonalIconButton : public QToolButton {
public:
    // The spinner is a child of the button and lies exactly where the icon is painted: (40 - 18) /
    // 2 = 11 pixels from each edge.
    TonalIconButton(const QString &icon, const QString &tooltip) : icon_(icon), spinner_(new BusySpinner(18, this)) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        spinner_->move(11, 11);
        spinner_->hide();
    }
    // Disabling the button also keeps a second load from being started by a click while one is
    // running. The repaint is needed because paintEvent leaves the icon out according to the
    // spinner's visibility.
    void setBusy(bool busy) {
        spinner_->setVisible(busy);
        setEnabled(!busy);
        update();
    }

protected:
    // Paints the whole button without calling the base class, so no style frame or native icon
    // appears beneath it.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        QColor fill = ui.selected;
        // A factor below 100 makes darker() lighten: 85 gives about 1.18 times the brightness in
        // the dark theme, while 106 takes off about 6 percent in the light one. A disabled button
        // does not react to the pointer.
        if (underMouse() && isEnabled()) fill = fill.darker(ui.isDark ? 85 : 106);
        // Focus is the application's shared ring's to show: an outline of the
        // button's own would draw a second ring inside it.
        painter.fillPath(shape, fill);
        if (!spinner_->isVisible()) {
            QColor iconColour = ui.onSelected;
            if (!isEnabled()) iconColour.setAlphaF(0.45);
            MaterialIcon::paint(&painter, QRectF(11, 11, 18, 18), icon_, iconColour);
        }
    }

private:
    QString icon_;
    BusySpinner *spinner_;
};

// The body of a card: details beside the actions when there is room, else above them.
class CardBody : public QWidget {
public:
    CardBody(QWidget *details, QWidget *actions) {
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
        layout_->addWidget(details);
        layout_->addWidget(actions);
        // Sets a first arrangement before any size is known; the first resize corrects it if the
        // card turns out narrow.
        arrange(true);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        // The event's width includes the padding, but the rule wants the width inside it. A body
        // 800 pixels wide gives 800 - 40 = 760 and stands side by side; one of 799 gives 759 and
        // is stacked.
        arrange(ApiManagementPageRules::actionsBesideDetails(event->size().width() - 2 * cardPadding));
    }

private:
    void arrange(bool beside) {
        // While beside_ is still unset it equals neither true nor false, so the first call always
        // goes through. After that, resizes that do not cross the threshold leave the layout
        // untouched.
        if (beside == beside_) return;
        beside_ = beside;
        layout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        layout_->setSpacing(beside ? 32 : 20);
        // The indexes follow the order in which the constructor added the widgets: 0 is the
        // details, 1 the actions. With 832 pixels inside the padding, 800 remain after the gap of
        // 32 and are shared 500 to 300, as far as the contents' minimum widths allow. Stacked, the
        // stretch would act on heights, so it is cleared.
        layout_->setStretch(0, beside ? 5 : 0);
        layout_->setStretch(1, beside ? 3 : 0);
        setProperty("actionsBesideDetails", beside);
    }

    QBoxLayout *layout_;
    std::optional<bool> beside_;
};

QWidget *infoRow(const QString &label, const QString &value) {
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *name = new ToneLabel(label, uiFont(12.5, QFont::DemiBold), mutedTone());
    // One fixed width for the names makes the values line up from row to row, since each row has a
    // layout of its own.
    name->setFixedWidth(150);
    line->addWidget(name, 0, Qt::AlignTop);
    auto *text = wrapped(value, uiFont(12.5, QFont::Bold), textTone());
    // Named after its row, so that a value can be looked up inside a card by its label.
    text->setObjectName(label);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1);
    return row;
}

QWidget *statusBadge(bool configured) {
    PillLabel::Style style;
    if (configured) {
        style.fill = [](const AppUiTheme &ui) { return ui.selected; };
        style.border = [](const AppUiTheme &ui) { return ui.selected; };
        style.foreground = [](const AppUiTheme &ui) { return ui.onSelected; };
    } else {
        style.fill = [](const AppUiTheme &ui) { return ui.panelStrong; };
        style.border = [](const AppUiTheme &ui) { return ui.border; };
        style.foreground = [](const AppUiTheme &ui) { return ui.textMuted; };
    }
    // Must follow the branch above, which sets the foreground that the icon shares.
    style.icon = style.foreground;
    style.fontSize = 11;
    style.fontWeight = QFont::ExtraBold;
    style.letterSpacing = 0.2;
    auto *badge = new PillLabel(configured ? QStringLiteral("check_circle") : QStringLiteral("remove_circle_outline"),
                                configured ? QStringLiteral("Configured") : QStringLiteral("Not configured"), style);
    badge->setObjectName(QStringLiteral("statusBadge"));
    return badge;
}

// The colours are passed as functions of the theme rather than as fixed values, with the accent
// shared by the icon, the heading and the closing line.
QWidget *administrationNotice() {
    const auto accent = [](const AppUiTheme &ui) { return noticeColours(ui).accent; };
    auto *box = new ToneBox([](const AppUiTheme &ui) { return noticeColours(ui).fill; },
                            [](const AppUiTheme &ui) { return noticeColours(ui).border; });
    box->setObjectName(QStringLiteral("administrationNotice"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    row->addWidget(new IconTile(QStringLiteral("admin_panel_settings"), 24, 24, Tone(), Tone(), accent), 0,
                   Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(wrapped(QStringLiteral("SYSTEM ADMINISTRATION AREA"), uiFont(13, QFont::Black, 0.35), accent));
    texts->addWidget(wrapped(QStringLiteral("API credentials directly affect live weather ingestion and other external "
                                            "services used by TOVRAN-AWS."),
                             uiFont(14, QFont::Bold), textTone()));
    texts->addWidget(wrapped(
        QStringLiteral("Do not test, replace, deactivate, or otherwise change a credential unless instructed or "
                       "authorized by the designated System Administrator. Incorrect configuration may interrupt "
                       "operational monitoring, alerts, analytics, and reports."),
        uiFont(13), mutedTone()));
    texts->addWidget(wrapped(QStringLiteral("Credential tests and activations are protected by server authorization, "
                                            "rate limiting, controlled provider testing, and audit records."),
                             uiFont(12, QFont::Bold), accent));
    row->addLayout(texts, 1);
    return box;
}

QWidget *policyCard() {
    const auto primary = [](const AppUiTheme &ui) { return ui.primary; };
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new IconTile(QStringLiteral("policy"), 21, 21, Tone(), Tone(), primary));
    heading->addWidget(new ToneLabel(QStringLiteral("Credential Management Policy"), uiFont(16, QFont::ExtraBold),
                                     textTone()),
                       1);
    column->addLayout(heading);
    column->addSpacing(8);
    column->addWidget(wrapped(QStringLiteral("Operational credentials are security-sensitive system configuration and "
                                             "must be handled under controlled administration."),
                              uiFont(12.5), mutedTone()));
    column->addSpacing(16);
    // The loop below makes one row for each text, so an item is added or removed here alone.
    const QString items[] = {
        QStringLiteral("Contact the authorized System Administrator before changing a third-party credential."),
        QStringLiteral("Never send API credentials through chat, email, screenshots, documents, or incident reports."),
        QStringLiteral("Never place provider credentials in the client application, in local.json, in APK or Windows "
                       "builds, or in source control."),
        QStringLiteral("A replacement credential must pass a controlled provider test before activation."),
        QStringLiteral("The complete credential is never returned by the server after activation."),
        QStringLiteral("Provider quotas, rate limits, and usage restrictions must always be respected."),
        QStringLiteral("Repeated authentication, quota, timeout, or polling failures must be investigated instead of "
                       "repeatedly rotating credentials."),
    };
    for (const QString &text : items) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new IconTile(QStringLiteral("check_circle"), 17, 17, Tone(), Tone(), primary), 0, Qt::AlignTop);
        row->addWidget(wrapped(text, uiFont(12.5), textTone()), 1);
        column->addLayout(row);
        column->addSpacing(10);
    }
    // The bottom margin is 10 where the others are 20, because the loop leaves 10 pixels of
    // spacing after the last item as well: 10 + 10 = 20.
    auto *panel = new AppPanel(body, QMargins(20, 20, 20, 10));
    panel->setObjectName(QStringLiteral("credentialPolicyCard"));
    return panel;
}

} // namespace

// The order matters: build makes the widgets that render uses, and the changed signal is connected
// before the first load can send it.
ApiManagementPage::ApiManagementPage(QWidget *parent)
    : QWidget(parent), controller_(new ApiManagementController(nullptr, this)) {
    setObjectName(QStringLiteral("apiManagementPage"));
    build();
    cardTurn_.setSingleShot(true);
    // A zero interval fires when the event loop next comes round, so input and painting get their
    // chance between two cards instead of waiting for the whole list.
    cardTurn_.setInterval(0);
    connect(&cardTurn_, &QTimer::timeout, this, &ApiManagementPage::makeNextCard);
    connect(controller_, &ApiManagementController::changed, this, &ApiManagementPage::handleChanged);
    render();
    // The first load waits until the constructor has returned to the event loop. With the page as
    // the timer's context, it is dropped if the page is destroyed before then.
    QTimer::singleShot(0, this, [this] { controller_->load(); });
    // The credential form its user left to sign in again opens again, empty.
    KeptForms::reopenOnFirstShow(this, [this] {
        // Asks with the account signed in now, whereas the form was stored with the account that
        // opened it. Nothing happens when no form was kept.
        if (auto kept = KeptForms::take<KeptCredentialForm>(keptFormName, AuthScope::signedInAccount(this)))
            openCredentialDialog(kept->allowActivation, std::move(kept->integration));
    });
}

ApiManagementPage::~ApiManagementPage() {
    // The dialog goes first, emptying its field, then no answer still in
    // flight may reach a half-destroyed page.
    delete dialog_.data();
    // openCredentialDialog checks isDisposed after its wait, so a form that ends from here on
    // shows no message.
    controller_->dispose();
}

// Makes the fixed frame once. The state panel, the strip and the card holder sit in the same
// column, and render later decides which of them show; the notice and the policy card stay in
// place in every state.
void ApiManagementPage::build() {
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll);

    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 22, 24, 32);
    auto *content = new QWidget;
    content->setMaximumWidth(contentMaxWidth);
    centring->addStretch(1);
    // With stretches of 1, 100 and 1 the content takes nearly all the width until it reaches its
    // maximum of 1120. Beyond that, the two equal stretches share what is left and keep it
    // centred.
    centring->addWidget(content, 100);
    centring->addStretch(1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(wrapped(QStringLiteral("Third-Party API Management"), uiFont(24, QFont::ExtraBold), textTone()));
    titles->addWidget(wrapped(QStringLiteral("Review and safely manage external service credentials used by TOVRAN-AWS."),
                              uiFont(13.5), mutedTone()));
    header->addLayout(titles, 1);
    auto *refresh = new TonalIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh integration status"));
    refresh->setObjectName(QStringLiteral("refreshIntegrations"));
    // Kept through a base class pointer, since TonalIconButton is known only in this file. render
    // casts it back, so nothing but a TonalIconButton may be stored here.
    refresh_ = refresh;
    connect(refresh_, &QToolButton::clicked, this, [this] { controller_->load(); });
    header->addWidget(refresh_, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(20);
    column->addWidget(administrationNotice());
    column->addSpacing(20);

    stateView_ = new StateView;
    stateView_->setObjectName(QStringLiteral("integrationStateView"));
    styleButton(stateView_->actionButton(), ButtonKind::filled, QStringLiteral("refresh"));
    connect(stateView_, &StateView::actionTriggered, this, [this] { controller_->load(); });
    // The panel must stay the direct parent of the state view, because render hides and shows it
    // through parentWidget().
    auto *statePanel = new AppPanel(stateView_, QMargins(0, 0, 0, 0));
    statePanel->setMinimumHeight(180);
    statePanel->setObjectName(QStringLiteral("integrationStatePanel"));
    column->addWidget(statePanel);
    notCurrent_ = new NotCurrentStrip;
    connect(notCurrent_, &NotCurrentStrip::actionTriggered, this, [this] { controller_->load(); });
    column->addWidget(notCurrent_);
    cardsHolder_ = new QWidget;
    cardsLayout_ = new QVBoxLayout(cardsHolder_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(16);
    column->addWidget(cardsHolder_);
    column->addSpacing(20);
    column->addWidget(policyCard());
    column->addStretch(1);
    scroll->setWidget(page);
}

// Builds a complete card from one row and returns it without a parent; makeNextCard places it. A
// card is never updated afterwards: changed rows get new cards.
QWidget *ApiManagementPage::buildCard(const ThirdPartyIntegrationStatus &integration) {
    using namespace ApiManagementPageRules;
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(20, 18, 20, 16);
    top->setSpacing(14);
    top->addWidget(new IconTile(QStringLiteral("cloud"), 42, 22, [](const AppUiTheme &ui) { return ui.selected; },
                                Tone(), [](const AppUiTheme &ui) { return ui.onSelected; }),
                   0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    auto *name = wrapped(integration.displayName, uiFont(16, QFont::ExtraBold), textTone());
    name->setObjectName(QStringLiteral("integrationName"));
    names->addWidget(name);
    if (integration.purpose) names->addWidget(wrapped(*integration.purpose, uiFont(12.5), mutedTone()));
    top->addLayout(names, 1);
    top->addWidget(statusBadge(integration.configured), 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(divider());

    auto *details = new QWidget;
    auto *rows = new QVBoxLayout(details);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    // This text depends on the masked credential alone, while the badge above follows
    // `configured`; the two are read from separate members.
    rows->addWidget(infoRow(QStringLiteral("Credential"), integration.maskedCredential.value_or(QStringLiteral("Not configured"))));
    rows->addWidget(infoRow(QStringLiteral("Authority"), credentialSourceLabel(integration.credentialSource)));
    rows->addWidget(infoRow(QStringLiteral("Version"), QString::number(integration.credentialVersion)));
    rows->addWidget(infoRow(QStringLiteral("Last changed"), dateTimeText(integration.credentialUpdatedAt)));
    rows->addWidget(infoRow(QStringLiteral("Changed by"),
                            integration.updatedByName.value_or(QStringLiteral("Server environment / not recorded"))));
    rows->addWidget(infoRow(QStringLiteral("Last test"), lastTestLabel(integration)));
    rows->addStretch(1);

    auto *actions = new QWidget;
    auto *buttons = new QVBoxLayout(actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(new ToneLabel(QStringLiteral("Protected Actions"), uiFont(13.5, QFont::ExtraBold), textTone()));
    buttons->addSpacing(10);
    auto *test = new QPushButton(QStringLiteral("Test Connection"));
    // showMadeCards finds the focused button again in the new card by its object name, so these
    // names must stay the same from build to build and be unique within a card.
    test->setObjectName(QStringLiteral("testConnectionButton"));
    styleToneButton(test, ButtonKind::outlined, QStringLiteral("health_and_safety"), ButtonTones{});
    // Captures a copy of the row. The reference points into madeRows_, which is cleared when the
    // cards are shown, long before a click can arrive.
    connect(test, &QPushButton::clicked, this, [this, integration] { openCredentialDialog(false, integration); });
    buttons->addWidget(test);
    buttons->addSpacing(8);
    auto *update = new QPushButton(QStringLiteral("Update Credential"));
    update->setObjectName(QStringLiteral("updateCredentialButton"));
    styleToneButton(update, ButtonKind::filled, QStringLiteral("key"), ButtonTones{});
    // Opens the same form as the button above, but with activation allowed.
    connect(update, &QPushButton::clicked, this, [this, integration] { openCredentialDialog(true, integration); });
    buttons->addWidget(update);
    buttons->addSpacing(10);
    buttons->addWidget(wrapped(QStringLiteral("A replacement credential cannot be activated until that same credential "
                                              "passes a controlled provider connection test."),
                               uiFont(12), mutedTone()));
    buttons->addStretch(1);

    auto *body = new CardBody(details, actions);
    body->setObjectName(QStringLiteral("integrationCardBody"));
    column->addWidget(body);
    auto *panel = new AppPanel(card, QMargins(0, 0, 0, 0));
    panel->setObjectName(QStringLiteral("integrationCard"));
    // Set on the panel, the widget that is kept in cards_, because showMadeCards reads it there to
    // match an old card with its replacement.
    panel->setProperty("provider", integration.provider);
    return panel;
}

void ApiManagementPage::handleChanged() {
    // Must be worked out before wasLoading_ is overwritten. It is true only for the signal that
    // ends a load, so an error that stays set through later signals is announced once.
    const bool finishedLoading = wasLoading_ && !controller_->isLoading();
    wasLoading_ = controller_->isLoading();
    render();
    // With cards on screen a failed refresh would otherwise go unnoticed.
    if (finishedLoading && controller_->errorMessage() && !controller_->integrations().isEmpty() && !dialog_) {
        SnackBarHost::showMessage(this, *controller_->errorMessage(), SnackBarHost::failureColor);
    }
}

// May run at any time and any number of times: it derives what is visible from the controller and
// the card sets, and starts new cards only when the rows call for them.
void ApiManagementPage::render() {
    using ApiManagementPageRules::contentFor;
    const auto &rows = controller_->integrations();
    static_cast<TonalIconButton *>(refresh_)->setBusy(controller_->isLoading());
    const Content content = contentFor(!rows.isEmpty(), controller_->isLoading(), controller_->errorMessage().has_value());
    switch (content) {
    case Content::loadFailure:
        // The error message is dereferenced without a check, so contentFor may answer loadFailure
        // only when it was told there is an error.
        stateView_->setState(StateView::Kind::failed, QStringLiteral("Integration status could not be shown"),
                             *controller_->errorMessage(), QStringLiteral("Retry"), QStringLiteral("cloud_off"));
        break;
    case Content::loading: stateView_->showLoading(QString()); break;
    case Content::empty:
        stateView_->setState(StateView::Kind::empty, QString(),
                             QStringLiteral("No third-party integrations are currently registered on the server."));
        break;
    case Content::integrations: break;
    }
    if (content != Content::integrations) {
        // The list gave way to another state, so a half-made set has no use any more.
        dropUnshownCards();
    } else if (cardsShown_ && shownRows_ == rows) {
        // The list is again what the screen shows, for example after changing and changing back,
        // so a set begun in between is discarded.
        dropUnshownCards();
    } else if (!makingCards_ || madeRows_ != rows) {
        // Reached only when no set for exactly these rows is under way. Such a set is left to
        // finish; starting over on every signal could keep the cards from ever being completed.
        startCards();
    }
    // Cards on screen stay while newer ones are made; without any, the
    // spinner stays until they are whole.
    const bool showCards =
        content == Content::integrations && cardsShown_ && (!makingCards_ || !cardsHolder_->isHidden());
    // There are rows but no cards fit to show: either the first set is unfinished, or older cards
    // were hidden in the meantime and should not flash up before the new ones. isHidden() is asked
    // above because isVisible() would also be false whenever the page itself is not on screen.
    if (content == Content::integrations && !showCards) stateView_->showLoading(QString());
    stateView_->parentWidget()->setVisible(!showCards);
    notCurrent_->showFor(presentLoad(loadFacts(controller_->isLoading(), !rows.isEmpty(), controller_->loadFailure())));
    cardsHolder_->setVisible(showCards);
}

void ApiManagementPage::startCards() {
    dropUnshownCards();
    // A copy, so that row and card positions keep matching over several turns even if the
    // controller's list changes in between.
    madeRows_ = controller_->integrations();
    makingCards_ = true;
    cardTurn_.start();
}

void ApiManagementPage::makeNextCard() {
    if (!makingCards_) return;
    // The number of cards made so far is also the index of the next row. Three rows take four
    // turns: one for each card, then one for the exchange.
    if (madeCards_.size() == madeRows_.size()) {
        showMadeCards();
        return;
    }
    // Hidden where it will stay, so that it takes the window's style once.
    QWidget *card = buildCard(madeRows_.at(madeCards_.size()));
    // Changing the parent leaves the card hidden even while the holder is visible, and since it is
    // not in the layout yet, the cards on screen do not move. The holder now owns it.
    card->setParent(cardsHolder_);
    card->ensurePolished();
    madeCards_ << card;
    // The timer is single-shot, so each turn has to ask for the next one, the last card included.
    cardTurn_.start();
}

void ApiManagementPage::showMadeCards() {
    // The refresh after a test or an activation rebuilds the cards: the button
    // the user worked with keeps the window's focus in its new card, instead
    // of focus falling to whatever comes first in the window.
    QString focusedProvider;
    // Must be read while cards_ still holds the old cards.
    QString focusedName;
    // The window's focus widget is remembered even while another window is active, so the place is
    // kept in that case too.
    if (QWidget *focused = window()->focusWidget()) {
        for (QWidget *card : std::as_const(cards_)) {
            if (!card->isAncestorOf(focused)) continue;
            focusedProvider = card->property("provider").toString();
            focusedName = focused->objectName();
        }
    }
    // The old cards are destroyed only when control returns to the event loop; until then they
    // still exist beside the new ones.
    for (QWidget *card : cards_) card->deleteLater();
    cards_ = madeCards_;
    shownRows_ = madeRows_;
    // Has to be emptied before render is called. render ends in dropUnshownCards when the rows
    // match, and that would delete the cards just put on screen.
    madeCards_.clear();
    madeRows_.clear();
    makingCards_ = false;
    cardsShown_ = true;
    for (QWidget *card : std::as_const(cards_)) cardsLayout_->addWidget(card);
    // Shows the holder first, so that the focus below goes to a card that can be seen.
    render();
    for (QWidget *card : std::as_const(cards_)) {
        // The name is empty when the focus was outside the cards or on an unnamed widget; then
        // focus is left alone. The same holds when the provider is no longer in the list, since no
        // card matches.
        if (focusedName.isEmpty() || card->property("provider").toString() != focusedProvider) continue;
        if (auto *same = card->findChild<QWidget *>(focusedName)) {
            // Qt shows a widget added to a visible parent's layout only in a later turn, so the
            // card is shown now for its button to take the focus at once.
            if (cardsHolder_->isVisible()) card->show();
            same->setFocus(Qt::OtherFocusReason);
        }
    }
}

// Gives up the set being made and leaves the visible cards as they are. With nothing under way it
// changes nothing, so render can call it freely.
void ApiManagementPage::dropUnshownCards() {
    // Stops a turn that is already due, which would otherwise come after the set is gone.
    cardTurn_.stop();
    makingCards_ = false;
    madeRows_.clear();
    for (QWidget *card : std::as_const(madeCards_)) card->deleteLater();
    madeCards_.clear();
}

// The row is taken by value, since a coroutine keeps its own copy across the wait; a reference
// could outlive the card it came from.
QCoro::Task<void> ApiManagementPage::openCredentialDialog(bool allowActivation, ThirdPartyIntegrationStatus integration) {
    // One form at a time: a second request is dropped while the first is open.
    if (dialog_) co_return;
    QPointer<ApiManagementPage> self(this);
    // Whatever an earlier form left behind is cleared before the new one opens, so the success
    // message read at the end cannot stem from a previous round.
    controller_->clearPendingActivation();
    controller_->clearMessages();
    const qint64 account = AuthScope::signedInAccount(this);
    auto *dialog = new CredentialManagementDialog(controller_, integration, allowActivation, this);
    // Holds the account from the moment of opening, so the form is stored for the user who opened
    // it, whoever is signed in when this runs. The typed credential is not among the captures.
    dialog->setKeepForm([account, integration, allowActivation] {
        KeptForms::keep(keptFormName, account, KeptCredentialForm{integration, allowActivation});
    });
    // Set before the form is shown, so that handleChanged and a second request see it as open from
    // the start.
    dialog_ = dialog;
    auto shown = showModalAsync<bool>(dialog);
    const auto result = co_await std::move(shown);
    // The page may have been destroyed during the wait. `self` has to be tested first, because
    // reading controller_ already touches the page.
    if (!self || controller_->isDisposed()) co_return;
    // A form closed without a result counts as false and ends without a message.
    if (result.value_or(false)) {
        SnackBarHost::showMessage(this, controller_->successMessage().value_or(QStringLiteral("Credential updated successfully.")),
                                  SnackBarHost::successColor);
    }
}

} // namespace tovran
