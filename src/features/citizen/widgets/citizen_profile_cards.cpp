/*
 * Builds the cards of the citizen's profile page and keeps them free of any saving or sign-in
 * logic. State comes in through setSession(), setPreferences() and setBusy(), which only rewrite
 * widgets created once in the constructors. User actions go out as signals, and the owner has to
 * do the work and then push the new state back in. The preferenceRows table feeds both the
 * switches and the defaults of citizenPreferenceValue(), so the two stay in step. The cards with a
 * white background share titledCard() for their frame and header.
 */
#include "features/citizen/widgets/citizen_profile_cards.h"

#include "features/citizen/widgets/citizen_card.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/toggle_switch.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tovran {

namespace {

const QColor dangerRed = QColor::fromRgba(0xFFDC2626);

// The key is the name looked up in NotificationPreferences and also the key of the switch map. The
// fallback is the value used while the stored preferences hold no entry for that key.
struct PreferenceRow {
    const char *key;
    const char *icon;
    const char *title;
    const char *description;
    bool fallback;
};

// The order here is the order of the rows on the card. Adding an entry gives both a new switch and
// its default, since the card and citizenPreferenceValue() loop over this table.
constexpr PreferenceRow preferenceRows[] = {
    {"push_alerts", "notifications_active", "Push alerts", "Receive important weather alerts on this phone.", true},
    {"severe_weather_only", "thunderstorm", "Severe weather only", "Limit alerts to higher-risk weather advisories.",
     false},
    {"sound_enabled", "volume_up", "Alert sound", "Allow sound for citizen weather notifications.", true},
    {"email_alerts", "mail", "Email advisories", "Receive email advisories when this feature is enabled.", false},
};

// A white card with an icon, a title and a subtitle at its top.
CitizenCard *titledCard(const QString &icon, const QString &title, const QString &subtitle, QVBoxLayout **body,
                        QWidget *trailing = nullptr) {
    auto *card = new CitizenCard(citizenCardFill(), citizenCardBorder(), 18);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(citizenSectionTitle(icon, title, subtitle), 1);
    // The title has the stretch factor, so it takes the spare width and the trailing widget ends
    // up at the right edge, level with the top of the title.
    if (trailing) header->addWidget(trailing, 0, Qt::AlignTop);
    column->addLayout(header);
    *body = column;
    // The column handed out through body is the one that already holds the header. Rows a caller
    // adds land below it, and a change to the column's spacing also moves the gap under the
    // header.
    return card;
}

// One row of the security card: icon, title, description and a chevron; the
// whole row is the button.
class ActionRow : public QPushButton {
public:
    ActionRow(const QString &icon, const QString &title, const QString &description, bool danger) {
        setObjectName(QStringLiteral("citizenAction"));
        // The button has no text of its own because its title is a child label, so a screen reader
        // needs the name set here.
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
        // Marks the row's height as depending on its width, in step with the hasHeightForWidth()
        // and heightForWidth() overrides below.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(12);
        // The tone is a function of the theme rather than a fixed colour, so the red is worked out
        // against the panel colour of the theme in use. A danger row uses it for icon and title,
        // while the description stays muted in both kinds of row.
        Tone ink = danger ? Tone([](const AppUiTheme &ui) { return citizenReadable(dangerRed, ui.panel); }) : textTone();
        row->addWidget(new IconTile(icon, 38, 20,
                                    [danger](const AppUiTheme &ui) {
                                        return danger ? citizenTint(QColor::fromRgba(0xFFFEE2E2), dangerRed, ui)
                                                      : ui.panelMuted;
                                    },
                                    nullptr, danger ? ink : mutedTone()));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *heading = new ToneLabel(title, uiFont(14.5, QFont::Bold), ink);
        // The label takes no mouse events, so a press or a hover over the title counts for the row
        // underneath.
        heading->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Inside a button a label would take the button's text role, not its own tone.
        heading->setForegroundRole(QPalette::WindowText);
        texts->addWidget(heading);
        auto *text = new ToneLabel(description, uiFont(12.5), mutedTone());
        text->setWordWrap(true);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setForegroundRole(QPalette::WindowText);
        texts->addWidget(text);
        row->addLayout(texts, 1);
        auto *chevron = new IconTile(QStringLiteral("chevron_right"), 22, 22, nullptr, nullptr, mutedTone());
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron);
        // Makes Qt repaint the row when the mouse enters or leaves. paintEvent() depends on this,
        // since it reads underMouse() to decide whether to draw the fill.
        setAttribute(Qt::WA_Hover);
    }

    // Drawn here rather than by a style sheet: a sheet on the row would
    // restyle its labels too and lose their theme colours.
    void paintEvent(QPaintEvent *) override {
        // The base class's paintEvent() is not called, so no button frame appears. A row that is
        // idle or disabled paints nothing, and only its child widgets show on the card.
        if (!underMouse() || !isEnabled()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, AppUiTheme::of(this).panelMuted);
    }

    // QPushButton would measure its own text and icon, which are empty here. The size has to come
    // from the layout that holds the labels.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    // The description wraps on a narrow window; the row grows with it.
    bool hasHeightForWidth() const override { return true; }
    // Keeps the 64-pixel floor when the text is short. If the layout needs 50 pixels at this width
    // the row gets 64, and if a wrapped description needs 90 it gets 90.
    int heightForWidth(int width) const override { return qMax(64, layout()->totalHeightForWidth(width)); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
};

} // namespace

// The profile icon in a 64-pixel tile on the blue card.
class ProfileIconTile : public QWidget {
public:
    ProfileIconTile() { setFixedSize(64, 64); }
    void setIcon(const QString &icon) {
        icon_ = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the middle of the 1-pixel outline at 0.5 and 63.5, so the line
        // fills whole pixels and is not cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        painter.fillPath(shape, QColor(255, 255, 255, 46));
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
        painter.drawPath(shape);
        // The 36-pixel icon sits in the middle of the tile: 14 + 36 + 14 = 64.
        MaterialIcon::paint(&painter, QRectF(14, 14, 36, 36), icon_, Qt::white);
    }

private:
    QString icon_;
};

// Stored entries win over the table, and the first entry with a matching name decides. With empty
// preferences "sound_enabled" gives true and "email_alerts" gives false, both from the table. A
// key found in neither place gives false.
bool citizenPreferenceValue(const NotificationPreferences &preferences, const QString &key) {
    for (const auto &[name, value] : preferences) {
        if (name == key) return value;
    }
    for (const PreferenceRow &row : preferenceRows) {
        if (key == QLatin1String(row.key)) return row.fallback;
    }
    return false;
}

// Works on its own copy, so the caller's list stays as it was until it takes the result. A key
// already present is changed in place and keeps its position, and a new key goes to the end. If a
// name occurs twice only the first entry changes, which is the one citizenPreferenceValue() reads.
NotificationPreferences citizenPreferencesWith(NotificationPreferences preferences, const QString &key, bool value) {
    for (auto &[name, current] : preferences) {
        if (name == key) {
            current = value;
            return preferences;
        }
    }
    preferences.emplace_back(key, value);
    return preferences;
}

// --- CitizenProfileHeaderCard -----------------------------------------------

CitizenProfileHeaderCard::CitizenProfileHeaderCard(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    icon_ = new ProfileIconTile;
    top->addWidget(icon_, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The texts on this card use fixed white tones instead of theme tones, because they stand on
    // the blue that paintEvent() draws behind them.
    name_ = new ElidedLabel(2, uiFont(20, QFont::Bold), fixedTone(Qt::white));
    name_->setObjectName(QStringLiteral("citizenProfileName"));
    texts->addWidget(name_);
    email_ = new ElidedLabel(1, uiFont(13.5), fixedTone(QColor(255, 255, 255, 225)));
    texts->addWidget(email_);
    top->addLayout(texts, 1);
    column->addLayout(top);

    auto *strip = new CitizenCard(fixedTone(QColor(255, 255, 255, 36)), fixedTone(QColor(255, 255, 255, 60)), 12);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 8, 8, 8);
    stripRow->setSpacing(8);
    auto *pin = new QLabel;
    MaterialIcon::setOn(pin, QStringLiteral("location_on"), 18, Qt::white);
    stripRow->addWidget(pin);
    // Starts empty; setSession() fills it in.
    barangay_ = citizenWhiteLabel(QString(), uiFont(13.5, QFont::DemiBold));
    barangay_->setObjectName(QStringLiteral("citizenBarangay"));
    stripRow->addWidget(barangay_, 1);
    auto *active = new CitizenCard(fixedTone(QColor::fromRgba(0xFF16A34A)), nullptr, 11);
    auto *activeRow = new QHBoxLayout(active);
    activeRow->setContentsMargins(10, 3, 10, 3);
    activeRow->addWidget(citizenWhiteLabel(QStringLiteral("Active"), uiFont(12, QFont::Bold)));
    stripRow->addWidget(active);
    column->addWidget(strip);
}

void CitizenProfileHeaderCard::setSession(const AuthSession &session) {
    icon_->setIcon(AccountIconMapper::iconFor(session.profileIcon()));
    // A name made only of spaces counts as missing and shows as "Citizen". Other names are shown
    // without their outer spaces.
    const QString name = session.name().trimmed();
    name_->setText(name.isEmpty() ? QStringLiteral("Citizen") : name);
    email_->setText(session.email());
    // A session without a barangay hands an empty Json to the parser, so a missing value and one
    // that does not parse end in the same "not assigned" text.
    const auto barangay = SessionBarangay::tryParse(session.barangay().value_or(Json()));
    barangay_->setText(barangay ? barangay->name : QStringLiteral("Barangay not assigned"));
}

QString CitizenProfileHeaderCard::nameText() const { return name_->text(); }
QString CitizenProfileHeaderCard::barangayText() const { return barangay_->text(); }

void CitizenProfileHeaderCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    // The background is painted before the child widgets draw themselves, so the labels and the
    // strip land on top of it.
    paintCitizenBlueCard(painter, box, AppUiTheme::of(this));
}

// --- CitizenProfileInfoCard -------------------------------------------------

CitizenProfileInfoCard::CitizenProfileInfoCard(QWidget *parent) : QWidget(parent) {
    // Created before the card because titledCard() places it in the header as the trailing widget.
    edit_ = new QPushButton(QStringLiteral("Edit"));
    edit_->setObjectName(QStringLiteral("citizenEditProfile"));
    styleButton(edit_, ButtonKind::text, QStringLiteral("edit"));
    connect(edit_, &QPushButton::clicked, this, &CitizenProfileInfoCard::editRequested);
    QVBoxLayout *body = nullptr;
    auto *card = titledCard(QStringLiteral("badge"), QStringLiteral("Account Information"),
                            QStringLiteral("Your citizen account details"), &body, edit_);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    // Each label is both the caption on screen and the key in values_. setSession() and the
    // barangay check below repeat the same strings, so renaming one here means renaming it there
    // too.
    const QList<std::pair<QString, QString>> tiles = {{QStringLiteral("Full name"), QStringLiteral("person")},
                                                      {QStringLiteral("Email address"), QStringLiteral("mail")},
                                                      {QStringLiteral("Contact number"), QStringLiteral("phone")},
                                                      {QStringLiteral("Selected barangay"),
                                                       QStringLiteral("location_on")}};
    for (const auto &[label, icon] : tiles) {
        auto *tile = new CitizenCard([](const AppUiTheme &ui) { return citizenPageColor(ui); }, nullptr, 12);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(new IconTile(icon, 34, 20, [](const AppUiTheme &ui) { return ui.selected; }, nullptr,
                                    [](const AppUiTheme &ui) { return ui.onSelected; }),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new ToneLabel(label, uiFont(11.5, QFont::DemiBold), mutedTone()));
        auto *value = new ToneLabel(QString(), uiFont(14, QFont::DemiBold), textTone());
        value->setWordWrap(true);
        texts->addWidget(value);
        // Only this tile carries a note, because the profile edit sheet has no field for the
        // barangay.
        if (label == QLatin1String("Selected barangay")) {
            auto *note = new ToneLabel(QStringLiteral("Barangay changes are managed separately."), uiFont(11.5),
                                       mutedTone());
            note->setWordWrap(true);
            texts->addWidget(note);
        }
        row->addLayout(texts, 1);
        body->addWidget(tile);
        // Keeps the value label, not the caption, so that setSession() can replace its text and
        // valueOf() can read it back.
        values_.insert(label, value);
    }
}

void CitizenProfileInfoCard::setSession(const AuthSession &session) {
    const auto barangay = SessionBarangay::tryParse(session.barangay().value_or(Json()));
    const QString notProvided = QStringLiteral("Not provided");
    // Trimming is only used to test for blank text: "   " shows as "Not provided", while " abc "
    // is shown with its spaces. The label must be one of the tiles made in the constructor,
    // because the looked-up pointer is used without a check.
    auto show = [&](const QString &label, const QString &value) {
        values_.value(label)->setText(value.trimmed().isEmpty() ? notProvided : value);
    };
    show(QStringLiteral("Full name"), session.name());
    show(QStringLiteral("Email address"), session.email());
    show(QStringLiteral("Contact number"), session.contactNumber());
    // A missing barangay brings its own wording, "Not assigned". One that parses but has a blank
    // name still falls through to "Not provided".
    show(QStringLiteral("Selected barangay"), barangay ? barangay->name : QStringLiteral("Not assigned"));
}

QString CitizenProfileInfoCard::valueOf(const QString &label) const {
    // QMap gives a null pointer for a label it does not hold, and that becomes an empty string.
    const ToneLabel *value = values_.value(label);
    return value ? value->text() : QString();
}

// --- CitizenNotificationPreferencesCard -------------------------------------

CitizenNotificationPreferencesCard::CitizenNotificationPreferencesCard(QWidget *parent) : QWidget(parent) {
    QVBoxLayout *body = nullptr;
    auto *card = titledCard(QStringLiteral("notifications"), QStringLiteral("Notification Preferences"),
                            QStringLiteral("Control citizen alert behavior"), &body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    for (const PreferenceRow &entry : preferenceRows) {
        const QString key = QString::fromLatin1(entry.key);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new IconTile(QString::fromLatin1(entry.icon), 34, 20,
                                    [](const AppUiTheme &ui) { return ui.panelMuted; }, nullptr, mutedTone()),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QString title = QString::fromUtf8(entry.title);
        texts->addWidget(new ToneLabel(title, uiFont(14, QFont::Bold), textTone()));
        auto *text = new ToneLabel(QString::fromUtf8(entry.description), uiFont(12.5), mutedTone());
        text->setWordWrap(true);
        texts->addWidget(text);
        row->addLayout(texts, 1);
        auto *toggle = new ToggleSwitch;
        // Gives each switch a name of its own, such as "citizenPreference-push_alerts".
        toggle->setObjectName(QStringLiteral("citizenPreference-") + key);
        toggle->setAccessibleName(title);
        // The key is captured by value because the lambda outlives this pass of the loop. Qt's
        // buttons emit clicked for a press but not for setChecked(), so refreshing the switches in
        // setPreferences() does not come back as a change request.
        connect(toggle, &ToggleSwitch::clicked, this, [this, key](bool checked) { emit changeRequested(key, checked); });
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        body->addLayout(row);
        switches_.insert(key, toggle);
    }
}

void CitizenNotificationPreferencesCard::setPreferences(const NotificationPreferences &preferences, bool saving) {
    // Each switch is set from the given preferences, whatever position it was left in. Passing the
    // old preferences after a failed save therefore turns a flipped switch back. While saving is
    // true every switch is disabled, so no second change can start from a list that is still being
    // saved.
    for (auto it = switches_.cbegin(); it != switches_.cend(); ++it) {
        it.value()->setChecked(citizenPreferenceValue(preferences, it.key()));
        it.value()->setEnabled(!saving);
    }
}

// --- CitizenAccountActionsCard ----------------------------------------------

CitizenAccountActionsCard::CitizenAccountActionsCard(QWidget *parent) : QWidget(parent) {
    QVBoxLayout *body = nullptr;
    auto *card = titledCard(QStringLiteral("shield"), QStringLiteral("Security & Account"),
                            QStringLiteral("Manage sign-in and account access"), &body);
    // Tightens the 12 pixels set by titledCard(), as each row already has 8 pixels of margin above
    // and below its content.
    body->setSpacing(4);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    changePassword_ = new ActionRow(QStringLiteral("lock_reset"), QStringLiteral("Change password"),
                                    QStringLiteral("Update your account password securely."), false);
    signOut_ = new ActionRow(QStringLiteral("logout"), QStringLiteral("Sign out"),
                             QStringLiteral("Sign out from this phone only."), false);
    // The only row built with danger set to true, so its icon and title are red.
    signOutEverywhere_ = new ActionRow(QStringLiteral("phonelink_erase"), QStringLiteral("Sign out from all devices"),
                                       QStringLiteral("Use this if your account was opened elsewhere."), true);
    for (QPushButton *button : {changePassword_, signOut_, signOutEverywhere_}) body->addWidget(button);
    // Each click is passed straight on as the card's own signal. The card asks for no confirmation
    // and does not disable itself; the owner decides both and calls setBusy().
    connect(changePassword_, &QPushButton::clicked, this, &CitizenAccountActionsCard::changePasswordRequested);
    connect(signOut_, &QPushButton::clicked, this, &CitizenAccountActionsCard::signOutRequested);
    connect(signOutEverywhere_, &QPushButton::clicked, this, &CitizenAccountActionsCard::signOutEverywhereRequested);
}

void CitizenAccountActionsCard::setBusy(bool busy) {
    // Disabling a row also removes its hover fill, because ActionRow::paintEvent() draws nothing
    // for a disabled row.
    for (QPushButton *button : {changePassword_, signOut_, signOutEverywhere_}) button->setEnabled(!busy);
}

} // namespace tovran
