/*
 * Shows the signed-in account and lets the user edit profile details, notification switches and
 * password, or sign out. Three working cards are built once in the constructor and moved between a
 * wide and a narrow arrangement, each of which is created when first needed. render() carries the
 * session into the labels, avatars and enabled states, and it runs after attaching, after a layout
 * change and as the callback given to AuthScope. The editable fields are separate: they are filled
 * once from the session and afterwards by a reset. Saving and signing out are coroutines, which
 * must allow for the page being destroyed while they wait.
 */
#include "features/account/pages/my_profile_page.h"

#include "core/auth/auth_controller.h"
#include "features/account/pages/my_profile_rules.h"
#include "shared/widgets/account_confirm_dialog.h"
#include "shared/widgets/account_widgets.h"
#include "shared/widgets/flow_layout.h"
#include "features/account/widgets/account_change.h"
#include "features/account/widgets/password_change_form.h"
#include "features/account/widgets/preference_switch.h"
#include "shared/auth/auth_scope.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/form_keyboard.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedLayout>

namespace tovran {

namespace {

const QColor &failureRed = SnackBarHost::failureColor;
// The number reads alpha, red, green, blue: 0xFF is fully opaque, then 0xDC, 0x26 and 0x26 give
// 220, 38 and 38. These two colours are constants, so they stay the same in every theme.
const QColor signOutAllRed = QColor::fromRgba(0xFFDC2626);
const QColor signOutAllBorder = QColor::fromRgba(0xFFFCA5A5);

constexpr int pageMargin = 14;
constexpr int partGap = 12;

// A Tone is a function from the theme to a colour, not a colour. The widget holding it can ask
// again with another theme, which a stored QColor would not allow.
Tone primaryTone() {
    return [](const AppUiTheme &ui) { return ui.primary; };
}
Tone selectedTone() {
    return [](const AppUiTheme &ui) { return ui.selected; };
}

// The account icon on a light-blue circle.
class AvatarCircle : public QWidget {
public:
    AvatarCircle(int size, int iconSize) : iconSize_(iconSize) { setFixedSize(size, size); }
    // render() calls this on each run, so the comparison avoids a repaint when the icon has not
    // changed.
    void setIcon(const QString &icon) {
        if (icon == icon_) return;
        icon_ = icon;
        update();
    }
    QString icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppUiTheme ui = AppUiTheme::of(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui.selected);
        // The half-pixel inset keeps the antialiased edge inside the widget, where it would
        // otherwise be clipped flat on the four sides.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // Centres the icon: a 60-pixel circle with a 32-pixel icon starts it at (60 - 32) / 2 =
        // 14. Dividing by 2.0 keeps a half pixel when the difference is odd.
        const qreal x = (width() - iconSize_) / 2.0, y = (height() - iconSize_) / 2.0;
        MaterialIcon::paint(&painter, QRectF(x, y, iconSize_, iconSize_), icon_, ui.primary);
    }

private:
    int iconSize_;
    QString icon_;
};

QFrame *horizontalRule() {
    auto *line = new QFrame;
    AppTheme::setRole(line, AppWidgetRole::divider);
    return line;
}

QScrollArea *scrollArea() {
    auto *scroll = new QScrollArea;
    // Lets the content widget follow the viewport's size. Without it the content would keep its
    // own size, and the stretches in the wide and narrow columns would have no spare room to share
    // out.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QWidget *transparentWidget() {
    auto *widget = new QWidget;
    widget->setAutoFillBackground(false);
    return widget;
}

// A tinted rule that follows the theme's border colour.
class ToneRule : public QWidget {
public:
    // Only the width is fixed here. The height is left to the caller: buildDetailsStrip() sets it
    // to 60.
    ToneRule() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppUiTheme::of(this).border);
    }
};

} // namespace

// The order matters: attachSession() can fill the fields and switches at once, so the three cards
// must exist before it runs. They are created without a parent and get one when applyLayout() adds
// them to an arrangement. If no session can be found yet, the page shows the label, and event()
// tries again later.
MyProfilePage::MyProfilePage(std::function<void()> onChooseIcon, QWidget *parent)
    : QWidget(parent), onChooseIcon_(std::move(onChooseIcon)) {
    setObjectName(QStringLiteral("myProfilePage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stack_ = new QStackedLayout(this);

    noSession_ = new ToneLabel(QStringLiteral("No authenticated session is available."), uiFont(14), mutedTone());
    noSession_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(noSession_);

    personalCard_ = buildPersonalCard();
    notificationsCard_ = buildNotificationsCard();
    securityCard_ = buildSecurityCard();
    // The wide and the narrow arrangement are each built the first time the
    // page is that wide: a page opened on a desktop never builds the narrow one.
    attachSession();
    render();
}

// Leaves the row of working cards empty, since applyLayout() puts them in right afterwards. The
// session labels made here have no text until the next render(). A set wideScroll_ also marks this
// arrangement as built, so it must not be called twice.
void MyProfilePage::buildWideLayout() {
    // Overview strip, the three working cards side by side, account details strip.
    wideScroll_ = scrollArea();
    auto *wide = transparentWidget();
    auto *wideColumn = new QVBoxLayout(wide);
    wideColumn->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    wideColumn->setSpacing(partGap);
    wideColumn->addWidget(buildOverviewStrip());
    wideCards_ = new QHBoxLayout;
    wideCards_->setSpacing(partGap);
    // The stretch gives this row all the height the strips leave. In a viewport 800 high, margins
    // take 28, two gaps 24 and the strips 100 and 118, so the cards get 530 if their minimum
    // height allows it.
    wideColumn->addLayout(wideCards_, 1);
    wideColumn->addWidget(buildDetailsStrip());
    wideScroll_->setWidget(wide);
    stack_->addWidget(wideScroll_);
}

// Index 0 holds the overview card, followed by the details card and a stretch. applyLayout()
// relies on this order when it inserts the working cards at 1, 2 and 3, so anything added before
// the details card would shift them.
void MyProfilePage::buildNarrowLayout() {
    // One scrolling column of cards.
    narrowScroll_ = scrollArea();
    auto *narrow = transparentWidget();
    narrowColumn_ = new QVBoxLayout(narrow);
    narrowColumn_->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    narrowColumn_->setSpacing(partGap);
    overviewCard_ = buildOverviewCard();
    narrowColumn_->addWidget(overviewCard_);
    narrowColumn_->addWidget(buildDetailsCard());
    narrowColumn_->addStretch(1);
    narrowScroll_->setWidget(narrow);
    stack_->addWidget(narrowScroll_);
}

MyProfilePage::~MyProfilePage() = default;

// Creates a label and registers it under its key, so that render() can fill it. The same key may
// be used for several labels. A key other than "contact" must be in the map built by render(),
// because the lookup there uses at(), which throws for an unknown key.
ElidedLabel *MyProfilePage::sessionText(const QString &key, const QFont &font, int maxLines) {
    auto *label = new ElidedLabel(maxLines, font, textTone());
    sessionTexts_[key] << label;
    return label;
}

// Each arrangement has its own button, and all of them are kept in chooseIconButtons_ so that they
// are disabled together while a request runs. With an empty callback, a click does nothing.
QPushButton *MyProfilePage::newChooseIconButton() {
    auto *button = new QPushButton(QStringLiteral("Choose Icon"));
    styleToneButton(button, ButtonKind::outlined, QStringLiteral("palette"), {});
    connect(button, &QPushButton::clicked, this, [this] {
        if (onChooseIcon_) onChooseIcon_();
    });
    chooseIconButtons_ << button;
    return button;
}

// Wraps content under a header with an icon, a title and a one-line subtitle. The content gets the
// stretch, so extra card height goes to it and the header keeps its own height.
QWidget *MyProfilePage::buildCard(const QString &icon, const QString &title, const QString &subtitle,
                                  QWidget *content) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconTile(icon, 36, 20, selectedTone(), Tone(), primaryTone()), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(new ToneLabel(title, uiFont(15, QFont::Bold), textTone()));
    texts->addWidget(newElidedLabel(subtitle, uiFont(12.5), mutedTone(), 1));
    header->addLayout(texts, 1);
    column->addLayout(header);
    column->addWidget(content, 1);
    auto *card = new AppPanel(body, QMargins(16, 16, 16, 16));
    // The title doubles as the object name, so changing the visible text also changes the name by
    // which the card can be looked up.
    card->setObjectName(title);
    return card;
}

QWidget *MyProfilePage::buildPersonalCard() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    name_ = new FormTextField(QStringLiteral("Full Name"));
    email_ = new FormTextField(QStringLiteral("Email Address"));
    // Input method hints only guide on-screen keyboards and similar input methods; a physical
    // keyboard can still type anything. The address is therefore checked again in saveProfile().
    email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    contact_ = new FormTextField(QStringLiteral("Contact Number"));
    contact_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    profilePassword_ = new FormTextField(QStringLiteral("Current Password"));
    profilePassword_->enableObscureToggle();
    for (FormTextField *field : {name_, email_, contact_, profilePassword_}) column->addWidget(field);
    auto *fill = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    // The spacer is remembered because applyLayout() switches it: expanding in the wide row to
    // push the buttons down, fixed in the column so that it takes no height.
    fillSpacers_ << fill;
    column->addItem(fill);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    reset_ = new QPushButton(QStringLiteral("Reset"));
    styleToneButton(reset_, ButtonKind::outlined, QStringLiteral("restart_alt"), {});
    connect(reset_, &QPushButton::clicked, this, &MyProfilePage::resetProfileForm);
    buttons->addWidget(reset_);
    saveProfile_ = new QPushButton(QStringLiteral("Save Changes"));
    styleToneButton(saveProfile_, ButtonKind::filled, QStringLiteral("save"), {});
    // The returned task is dropped on purpose of the slot's signature alone: a QCoro task starts
    // at once and runs on to its end without anyone holding it.
    connect(saveProfile_, &QPushButton::clicked, this, [this] { saveProfile(); });
    // The chain ends by pressing the save button, so this has to come after saveProfile_ has been
    // created.
    chainEnter({name_->edit(), email_->edit(), contact_->edit(), profilePassword_->edit()}, pressing(saveProfile_));
    buttons->addWidget(saveProfile_);
    column->addLayout(buttons);
    return buildCard(QStringLiteral("person"), QStringLiteral("Personal Information"),
                     QStringLiteral("Update your account and contact details."), content);
}

// Builds one row for each entry of MyProfileRules::preferenceRows(), with the entry's key tying
// together the switch, its object name and its value in preferences_. Flipping a switch changes
// only that local list; nothing is sent until Save Preferences is pressed.
QWidget *MyProfilePage::buildNotificationsCard() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    notificationRows_ = new QVBoxLayout;
    notificationRows_->setSpacing(6);
    for (const auto &entry : MyProfileRules::preferenceRows()) {
        auto *row = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                                [](const AppUiTheme &ui) { return ui.border; });
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 7, 10, 7);
        line->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addStretch(1);
        texts->addWidget(new ToneLabel(entry.title, uiFont(13, QFont::DemiBold), textTone()));
        texts->addWidget(newElidedLabel(entry.subtitle, uiFont(11.5), mutedTone(), 1));
        texts->addStretch(1);
        line->addLayout(texts, 1);
        auto *toggle = new PreferenceSwitch;
        toggle->setObjectName(entry.key);
        toggle->setAccessibleName(entry.title);
        // A copy of the key for the lambda, which runs long after the loop variable has gone.
        const QString key = entry.key;
        connect(toggle, &QAbstractButton::toggled, this, [this, key](bool on) {
            bool found = false;
            for (auto &[name, value] : preferences_) {
                if (name == key) {
                    value = on;
                    found = true;
                }
            }
            // A key the session did not list is appended on its first change. Entries without a
            // switch on this page stay in the list untouched, and saveNotificationPreferences()
            // sends them along with the rest.
            if (!found) preferences_.emplace_back(key, on);
        });
        switches_[entry.key] = toggle;
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        notificationRows_->addWidget(row, 1);
    }
    column->addLayout(notificationRows_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    savePreferences_ = new QPushButton(QStringLiteral("Save Preferences"));
    styleToneButton(savePreferences_, ButtonKind::filled, QStringLiteral("save"), {});
    connect(savePreferences_, &QPushButton::clicked, this, [this] { saveNotificationPreferences(); });
    buttons->addWidget(savePreferences_);
    column->addLayout(buttons);
    return buildCard(QStringLiteral("notifications_active"), QStringLiteral("Notification Preferences"),
                     QStringLiteral("Control operational alerts."), content);
}

QWidget *MyProfilePage::buildSecurityCard() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    PasswordChangeForm::Style style;
    style.currentAlwaysHidden = true;
    style.buttonIcon = QStringLiteral("lock_reset");
    style.failureSentence = QStringLiteral("Password change failed.");
    // The first failing check, as a message: the profile shows no field errors here.
    passwordForm_ = new PasswordChangeForm(this, style, [this](const PasswordChangeForm &form) {
        const auto error = MyProfileRules::passwordChangeError(form.currentField()->text(), form.newField()->text(),
                                                               form.confirmationField()->text());
        if (error) SnackBarHost::showMessage(this, *error, failureRed);
        return !error;
    });
    // The form supplies the fields and the button, while this card only decides where they go.
    for (FormTextField *field : {passwordForm_->currentField(), passwordForm_->newField(), passwordForm_->confirmationField()})
        column->addWidget(field);
    column->addWidget(passwordForm_->button());
    auto *fill = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    fillSpacers_ << fill;
    column->addItem(fill);
    column->addWidget(horizontalRule());
    signOut_ = new QPushButton(QStringLiteral("Sign Out"));
    styleToneButton(signOut_, ButtonKind::outlined, QStringLiteral("logout"), {});
    connect(signOut_, &QPushButton::clicked, this, [this] { confirmLogout(); });
    column->addWidget(signOut_);
    signOutAll_ = new QPushButton(QStringLiteral("Sign Out All Devices"));
    styleToneButton(signOutAll_, ButtonKind::outlined, QStringLiteral("phonelink_erase"),
                    {fixedTone(signOutAllRed), fixedTone(signOutAllBorder), Tone(), Tone()});
    connect(signOutAll_, &QPushButton::clicked, this, [this] { confirmLogoutAll(); });
    column->addWidget(signOutAll_);
    return buildCard(QStringLiteral("security"), QStringLiteral("Security"),
                     QStringLiteral("Manage password and sessions."), content);
}

QWidget *MyProfilePage::buildOverviewStrip() {
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *avatar = new AvatarCircle(60, 32);
    avatars_ << avatar;
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto *identity = new QVBoxLayout;
    identity->setSpacing(3);
    identity->addStretch(1);
    identity->addWidget(sessionText(QStringLiteral("name"), uiFont(20, QFont::Bold), 1));
    ElidedLabel *role = sessionText(QStringLiteral("role"), uiFont(13, QFont::Bold), 1);
    role->setTone(primaryTone());
    identity->addWidget(role);
    identity->addStretch(1);
    // The stretches are 3 for the identity and 2 for each of the three tiles, 9 in total. If 900
    // pixels are to be shared and no minimum width interferes, the identity gets 300 and each tile
    // 200.
    row->addLayout(identity, 3);

    const struct {
        const char *icon;
        const char *caption;
        const char *key;
    } tiles[] = {{"mail", "Email", "email"}, {"phone", "Contact", "contact"}, {"location_on", "Barangay", "barangay"}};
    for (const auto &tile : tiles) {
        auto *box = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                                [](const AppUiTheme &ui) { return ui.border; });
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(10);
        line->addWidget(new IconTile(QString::fromLatin1(tile.icon), 30, 18, selectedTone(), Tone(), primaryTone()),
                        0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(new ToneLabel(QString::fromLatin1(tile.caption), uiFont(11.5, QFont::DemiBold), mutedTone()));
        ElidedLabel *value = sessionText(QString::fromLatin1(tile.key), uiFont(13, QFont::DemiBold), 1);
        // render() reads this property back for the contact label and hands it to contactText(),
        // so each arrangement can have its own wording without render() knowing which label
        // belongs where.
        value->setProperty("blankText", QStringLiteral("Not provided"));
        texts->addWidget(value);
        line->addLayout(texts, 1);
        row->addWidget(box, 2, Qt::AlignVCenter);
    }
    row->addWidget(newChooseIconButton(), 0, Qt::AlignVCenter);
    auto *panel = new AppPanel(strip, QMargins(18, 12, 18, 12));
    panel->setFixedHeight(100);
    return panel;
}

// Lays out avatar, texts and button in one box whose direction can change, so a narrow card stacks
// the same widgets instead of needing a second set. The direction set here is only a start; the
// card's first resize settles it.
QWidget *MyProfilePage::buildOverviewCard() {
    auto *card = new QWidget;
    overviewCardLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, card);
    overviewCardLayout_->setContentsMargins(0, 0, 0, 0);
    overviewCardLayout_->setSpacing(16);
    auto *avatar = new AvatarCircle(84, 44);
    avatars_ << avatar;
    overviewCardLayout_->addWidget(avatar, 0, Qt::AlignTop | Qt::AlignLeft);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(sessionText(QStringLiteral("name"), uiFont(22, QFont::Bold), 2));
    ElidedLabel *role = sessionText(QStringLiteral("role"), uiFont(13, QFont::Bold), 1);
    role->setTone(primaryTone());
    texts->addWidget(role);
    texts->addSpacing(6);
    auto *badges = new QWidget;
    auto *flow = new FlowLayout(badges, 8, 8);
    const struct {
        const char *icon;
        const char *key;
    } entries[] = {{"mail", "email"}, {"phone", "contact"}, {"location_on", "barangay"}};
    for (const auto &entry : entries) {
        auto *badge = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                                  [](const AppUiTheme &ui) { return ui.border; });
        badge->setMaximumWidth(260);
        auto *line = new QHBoxLayout(badge);
        line->setContentsMargins(10, 5, 12, 5);
        line->setSpacing(6);
        line->addWidget(new IconTile(QString::fromLatin1(entry.icon), 16, 16, Tone(), Tone(), primaryTone()));
        ElidedLabel *value = sessionText(QString::fromLatin1(entry.key), uiFont(12.5, QFont::DemiBold), 1);
        value->setProperty("blankText", QStringLiteral("No contact number"));
        line->addWidget(value, 1);
        flow->addWidget(badge);
    }
    texts->addWidget(badges);
    overviewCardLayout_->addLayout(texts, 1);
    overviewCardLayout_->addWidget(newChooseIconButton(), 0, Qt::AlignTop | Qt::AlignLeft);
    auto *panel = new AppPanel(card, QMargins(18, 18, 18, 18));
    // The card's own width decides between row and stack, and the page's resizeEvent() does not
    // give it, so the page watches the panel. The filter compares against overviewCard_, which is
    // assigned once this method has returned.
    panel->installEventFilter(this);
    return panel;
}

QWidget *MyProfilePage::buildDetailsStrip() {
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new IconTile(QStringLiteral("manage_accounts"), 38, 22, selectedTone(), Tone(), primaryTone()), 0,
                   Qt::AlignVCenter);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addStretch(1);
    heading->addWidget(new ToneLabel(QStringLiteral("Account Details"), uiFont(15, QFont::Bold), textTone()));
    heading->addWidget(new ToneLabel(QStringLiteral("System-assigned information"), uiFont(12.5), mutedTone()));
    heading->addStretch(1);
    row->addLayout(heading);
    auto *rule = new ToneRule;
    // The panel is fixed at 118 high with 12 of margin above and below, leaving 94, so the rule
    // stands centred with some space at both ends.
    rule->setFixedHeight(60);
    row->addWidget(rule, 0, Qt::AlignVCenter);
    const struct {
        const char *caption;
        const char *key;
    } tiles[] = {{"User ID", "userId"}, {"Role", "role"}, {"Email", "email"}, {"Barangay", "barangay"},
                 {"Status", "status"}};
    for (const auto &tile : tiles) {
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addStretch(1);
        texts->addWidget(new ToneLabel(QString::fromLatin1(tile.caption), uiFont(11.5, QFont::DemiBold), mutedTone()));
        texts->addWidget(sessionText(QString::fromLatin1(tile.key), uiFont(13.5, QFont::Bold), 1));
        texts->addStretch(1);
        // Equal stretches give the five columns the same share of the width, whatever the length
        // of their values; a long value is elided instead of pushing its neighbours away.
        row->addLayout(texts, 1);
    }
    auto *panel = new AppPanel(strip, QMargins(18, 12, 18, 12));
    panel->setFixedHeight(118);
    return panel;
}

QWidget *MyProfilePage::buildDetailsCard() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const struct {
        const char *caption;
        const char *key;
    } rows[] = {{"User ID", "userId"},          {"Role", "role"},         {"Email", "email"},
                {"Contact Number", "contact"}, {"Barangay", "barangay"}, {"Account Status", "status"}};
    // Puts a rule between rows but not above the first one: six rows get five rules.
    bool first = true;
    for (const auto &entry : rows) {
        if (!first) column->addWidget(horizontalRule());
        first = false;
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(new ToneLabel(QString::fromLatin1(entry.caption), uiFont(13), mutedTone()));
        ElidedLabel *value = sessionText(QString::fromLatin1(entry.key), uiFont(13, QFont::Bold), 1);
        value->setAlignment(Qt::AlignRight);
        value->setProperty("blankText", QStringLiteral("Not provided"));
        line->addWidget(value, 1);
        column->addLayout(line);
    }
    return buildCard(QStringLiteral("manage_accounts"), QStringLiteral("Account Details"),
                     QStringLiteral("Read-only information assigned by the system."), content);
}

// A page created outside the widget tree may find no session source in its constructor. Being
// given a parent or being shown are the moments when one can become reachable, so both try again.
// The base class handles the event first, and attachSession() returns at once when already
// attached.
bool MyProfilePage::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show: attachSession(); break;
    default: break;
    }
    return handled;
}

// Only observes: the result comes from the base class, so the card still receives its resize
// event.
bool MyProfilePage::eventFilter(QObject *watched, QEvent *event) {
    if (overviewCard_ && watched == overviewCard_ && event->type() == QEvent::Resize) applyOverviewCardWidth(overviewCard_->width());
    return QWidget::eventFilter(watched, event);
}

void MyProfilePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyLayout(width());
}

void MyProfilePage::applyOverviewCardWidth(int width) {
    const auto direction = width >= MyProfileRules::overviewRowMinWidth ? QBoxLayout::LeftToRight
                                                                        : QBoxLayout::TopToBottom;
    // Changing the direction only when it differs avoids a needless new layout on every pixel of a
    // window drag. The limit itself counts as wide enough for the row.
    if (overviewCardLayout_->direction() != direction) overviewCardLayout_->setDirection(direction);
}

// Switches arrangement when the width crosses the limit in MyProfileRules::isWide(), and does
// nothing for a resize on the same side. layoutSet_ marks the first call, when wide_ does not yet
// describe a real arrangement and must not be compared.
void MyProfilePage::applyLayout(int width) {
    const bool wide = MyProfileRules::isWide(width);
    if (layoutSet_ && wide == wide_) return;
    // Must be set before the render() at the end: render() calls back here while it is false, and
    // the two would call each other without end.
    layoutSet_ = true;
    wide_ = wide;
    if (wide && !wideScroll_) buildWideLayout();
    if (!wide && !narrowScroll_) buildNarrowLayout();
    // The three working cards move between the wide row and the narrow column.
    if (wide) {
        // Adding a card to this layout takes it out of the column it was in, so its typed text and
        // switch states survive the move. The stretches 12, 10 and 10 share 960 pixels as 360, 300
        // and 300 when no minimum width interferes.
        wideCards_->addWidget(personalCard_, 12);
        wideCards_->addWidget(notificationsCard_, 10);
        wideCards_->addWidget(securityCard_, 10);
    } else {
        // The cards go in ascending order after the overview card at 0, which moves the details
        // card to 4 and the closing stretch to 5.
        narrowColumn_->insertWidget(1, personalCard_);
        narrowColumn_->insertWidget(2, notificationsCard_);
        narrowColumn_->insertWidget(3, securityCard_);
    }
    // In the wide row the cards fill its height: the switch rows share it and the
    // buttons sit at the bottom. In the column each card is as tall as its content.
    for (QSpacerItem *spacer : fillSpacers_) {
        spacer->changeSize(0, 0, QSizePolicy::Minimum, wide ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    }
    for (int i = 0; i < notificationRows_->count(); ++i) notificationRows_->setStretch(i, wide ? 1 : 0);
    for (QWidget *card : {personalCard_, notificationsCard_, securityCard_}) {
        // Maximum keeps a card from growing beyond its size hint, so spare height in the column
        // goes to the stretch at its end. Expanding lets the cards fill the wide row.
        card->setSizePolicy(QSizePolicy::Preferred, wide ? QSizePolicy::Expanding : QSizePolicy::Maximum);
        if (auto *layout = card->layout()) layout->invalidate();
    }
    // Needed because the arrangement may have just been built with empty labels, and because the
    // stack still shows the previous one.
    render();
}

// Looks for the controller until one is found and then keeps it. render() runs in either case, so
// a page without a controller shows the no-session text.
void MyProfilePage::attachSession() {
    if (auth_) return;
    auth_ = AuthScope::of(this, [this] { render(); });
    if (auth_) fillFromSession();
    render();
}

void MyProfilePage::fillFromSession() {
    // Runs its body once. Later session changes reach the labels through render() but leave the
    // fields alone, so a background update cannot overwrite what the user is typing.
    if (initialized_) return;
    const auto &session = auth_ ? auth_->session() : std::nullopt;
    name_->setText(session ? session->name() : QString());
    email_->setText(session ? session->email() : QString());
    contact_->setText(session ? session->contactNumber() : QString());
    setPreferences(session ? session->notificationPreferences() : AuthSession::defaultNotificationPreferences());
    initialized_ = true;
}

// Replaces the whole list and brings the switches in line with it. A switch whose key is missing
// from the list is shown as off.
void MyProfilePage::setPreferences(const NotificationPreferences &preferences) {
    preferences_ = preferences;
    for (auto &[key, toggle] : switches_) {
        bool value = false;
        for (const auto &[name, enabled] : preferences_) {
            if (name == key) value = enabled;
        }
        // Without the blocker, setChecked() would fire the toggled handler, which writes back into
        // preferences_ and would append keys that the given list did not contain.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(value);
    }
}

bool MyProfilePage::showsNoSessionText() const { return stack_->currentWidget() == noSession_; }

FormTextField *MyProfilePage::currentPasswordField() const { return passwordForm_->currentField(); }
FormTextField *MyProfilePage::newPasswordField() const { return passwordForm_->newField(); }
FormTextField *MyProfilePage::confirmPasswordField() const { return passwordForm_->confirmationField(); }
QPushButton *MyProfilePage::changePasswordButton() const { return passwordForm_->button(); }

bool MyProfilePage::preferenceValue(const QString &key) const {
    for (const auto &[name, value] : preferences_) {
        if (name == key) return value;
    }
    return false;
}

PreferenceSwitch *MyProfilePage::preferenceSwitch(const QString &key) const {
    const auto it = switches_.find(key);
    return it == switches_.end() ? nullptr : it->second;
}

// Lists what is disabled while a request runs. The text fields are not included, so typing remains
// possible during a save. The list is built afresh on each call because the second arrangement can
// add another icon button later.
QList<QWidget *> MyProfilePage::actionControls() const {
    QList<QWidget *> controls;
    for (QPushButton *button : chooseIconButtons_) controls << button;
    controls << reset_ << saveProfile_;
    for (const auto &[key, toggle] : switches_) controls << toggle;
    controls << savePreferences_ << passwordForm_->button() << signOut_ << signOutAll_;
    return controls;
}

// Both arrangements may hold a label for the same key, so labels in the hidden one are left out.
// isVisibleTo() asks relative to the page, which works even while the page itself is not on
// screen. An unknown key gives an empty list.
QStringList MyProfilePage::shownTexts(const QString &key) const {
    QStringList texts;
    const auto it = sessionTexts_.find(key);
    if (it == sessionTexts_.end()) return texts;
    for (const ElidedLabel *label : it->second) {
        if (label->isVisibleTo(this)) texts << label->text();
    }
    return texts;
}

void MyProfilePage::render() {
    // The two arms have different types, so the result is a temporary optional that this reference
    // keeps alive. The session used below is thus a copy that cannot change halfway through.
    const auto &session = auth_ ? auth_->session() : std::nullopt;
    if (!session) {
        stack_->setCurrentWidget(noSession_);
        return;
    }
    // Sessions arrive before the page has a size of its own, as it joins the window.
    if (!layoutSet_) applyLayout(width());
    stack_->setCurrentWidget(wide_ ? static_cast<QWidget *>(wideScroll_) : narrowScroll_);

    const QString icon = AccountIconMapper::iconFor(session->profileIcon());
    // The cast holds because buildOverviewStrip() and buildOverviewCard() add nothing but
    // AvatarCircle objects to avatars_.
    for (QWidget *avatar : avatars_) static_cast<AvatarCircle *>(avatar)->setIcon(icon);
    // "contact" is left out because its text depends on the individual label. A new key passed to
    // sessionText() needs an entry here.
    const std::map<QString, QString> values = {
        {QStringLiteral("name"), MyProfileRules::displayName(*session)},
        {QStringLiteral("role"), MyProfileRules::roleText(*session)},
        {QStringLiteral("email"), session->email()},
        {QStringLiteral("barangay"), MyProfileRules::barangayText(*session)},
        {QStringLiteral("userId"), QString::number(session->id())},
        {QStringLiteral("status"), MyProfileRules::statusText(*session)},
    };
    for (auto &[key, labels] : sessionTexts_) {
        for (ElidedLabel *label : labels) {
            if (key == QLatin1String("contact")) {
                label->setText(MyProfileRules::contactText(*session, label->property("blankText").toString()));
            } else {
                label->setText(values.at(key));
            }
            if (key == QLatin1String("status")) {
                const bool active = session->isActive();
                // The flag is captured by value because the label calls this tone when it needs
                // the colour, after the local session has gone.
                label->setTone([active](const AppUiTheme &ui) { return active ? ui.success : ui.danger; });
            }
        }
    }

    // auth_ cannot be null here, since a session was obtained through it above.
    const bool busy = auth_->isSubmitting();
    for (QWidget *control : actionControls()) control->setEnabled(!busy);
}

// Runs all three checks before giving up, so every wrong field is marked in one go; a field that
// passes gets an empty error text. The contact number is sent without a check here.
QCoro::Task<void> MyProfilePage::saveProfile() {
    const auto nameError = MyProfileRules::nameError(name_->text());
    const auto emailError = MyProfileRules::emailError(email_->text());
    const auto passwordError = MyProfileRules::currentPasswordError(profilePassword_->text());
    name_->setErrorText(nameError.value_or(QString()));
    email_->setErrorText(emailError.value_or(QString()));
    profilePassword_->setErrorText(passwordError.value_or(QString()));
    if (nameError || emailError || passwordError) co_return;
    // The page may be destroyed while the request is running, and QPointer then turns null. After
    // the wait, members may be touched only once self has been tested.
    QPointer<MyProfilePage> self(this);
    auto save = sendAccountChange(
        this,
        [contact = contact_->text(), password = profilePassword_->text(), email = email_->text(),
         name = name_->text()](AuthController *auth) { return auth->updateProfile(contact, password, email, name); },
        QStringLiteral("Profile updated successfully."), QStringLiteral("Profile update failed."));
    const bool saved = co_await std::move(save);
    // The password is cleared only after a successful save; after a failure it stays so that the
    // user can try again without retyping it.
    if (self && saved) profilePassword_->setText(QString());
}

// Goes back to the session's values, including switches that were flipped but not saved, although
// the button sits on the personal card. Without a session it leaves everything as it is and shows
// no message.
void MyProfilePage::resetProfileForm() {
    const auto &session = auth_ ? auth_->session() : std::nullopt;
    if (!session) return;
    name_->setText(session->name());
    email_->setText(session->email());
    contact_->setText(session->contactNumber());
    profilePassword_->setText(QString());
    setPreferences(session->notificationPreferences());
    for (FormTextField *field : {name_, email_, contact_, profilePassword_}) field->clearError();
    SnackBarHost::showMessage(this, QStringLiteral("Unsaved profile changes were reset."));
}

// Sends the complete list, not just the changed switches. The lambda holds a copy, so flipping a
// switch during the request does not affect it.
QCoro::Task<void> MyProfilePage::saveNotificationPreferences() {
    auto save = sendAccountChange(
        this,
        [preferences = preferences_](AuthController *auth) { return auth->updateSettings(preferences, std::nullopt); },
        QStringLiteral("Notification preferences updated."),
        QStringLiteral("Notification preferences could not be updated."));
    co_await std::move(save);
}

QCoro::Task<void> MyProfilePage::changePassword() { return passwordForm_->submit(); }

// Asks first and goes on only when the user confirms and the page still exists. self is tested
// before anything uses this. The controller is read again after the dialog, which may have been
// open for a long time. Nothing touches the page after logout(), as signing out may remove it.
QCoro::Task<void> MyProfilePage::confirmLogout() {
    QPointer<MyProfilePage> self(this);
    AccountConfirmDialog::Options options;
    options.title = QStringLiteral("Sign out?");
    options.text = QStringLiteral("You will need to sign in again to access the TOVRAN dashboard.");
    options.confirmLabel = QStringLiteral("Sign Out");
    auto ask = AccountConfirmDialog::ask(this, std::move(options));
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed) co_return;
    AuthController *auth = AuthScope::read(this);
    if (!auth) co_return;
    auto task = auth->logout();
    co_await std::move(task);
}

// Follows the same steps as confirmLogout(), but marks the dialog as destructive and calls
// logoutAll(). The order of the checks after the wait matters here in the same way.
QCoro::Task<void> MyProfilePage::confirmLogoutAll() {
    QPointer<MyProfilePage> self(this);
    AccountConfirmDialog::Options options;
    options.title = QStringLiteral("Sign out from all devices?");
    options.text = QStringLiteral("All active login sessions connected to this account will be revoked.");
    options.confirmLabel = QStringLiteral("Sign Out All");
    options.destructive = true;
    auto ask = AccountConfirmDialog::ask(this, std::move(options));
    const bool confirmed = co_await std::move(ask);
    if (!self || !confirmed) co_return;
    AuthController *auth = AuthScope::read(this);
    if (!auth) co_return;
    auto task = auth->logoutAll();
    co_await std::move(task);
}

} // namespace tovran
