/*
 * Builds the page a signed-out user lands on: a glass hero panel and an access panel with two
 * cards, held by one content widget inside a map background shell. The constructor makes both
 * panels first, then the content and shell, then the layout, and attaches the entrance effects
 * last. From then on the shell's width signal decides through applyLayout whether the same two
 * panels stand side by side or stacked. The first show starts the entrance animation, and each of
 * its steps sets both effects and repaints the hero's shadow. The card buttons leave the page by
 * pushing a new screen on the navigator.
 */
#include "shared/auth/landing_screen.h"

#include "shared/auth/auth_map_background_shell.h"
#include "shared/auth/auth_routes.h"
#include "shared/auth/auth_screen_layout.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/auth/landing_components.h"
#include "shared/auth/login_screen.h"
#include "shared/navigation/navigator.h"
#include "shared/theme/splash_colors.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/entrance_effect.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/soft_shadow.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

using SplashColors::withAlpha;

namespace {

// Margin on each side of the two panels, so that the hero's shadow has somewhere to fall inside
// the content widget. The width caps in applyLayout add it twice, once for each side.
constexpr int shadowRoom = 12;

// Holds the two panels and paints the hero's soft shadow around it.
class LandingContent : public QWidget {
public:
    // Both arguments are functions because they are read at paint time. The opacity in particular
    // comes from an effect that is attached only after this widget has been built.
    LandingContent(std::function<QWidget *()> hero, std::function<qreal()> heroOpacity)
        : hero_(std::move(hero)), heroOpacity_(std::move(heroOpacity)) {}

protected:
    // A parent paints before its children, so the shadow ends up beneath the hero. It is placed by
    // the hero's laid-out position and takes only the opacity from the entrance, not the slide.
    void paintEvent(QPaintEvent *) override {
        QWidget *hero = hero_();
        const qreal opacity = heroOpacity_();
        if (!hero || opacity <= 0) return;
        const QSize size = hero->size();
        // The image depends on the hero's size, so it is made again only when that changes.
        // Entrance steps change just the opacity and reuse it, which keeps each frame cheap.
        if (size != cachedFor_) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 6, 6);
            shadow_ = softShadowImage(shape, QColor(0, 0, 0, 110), 10, devicePixelRatioF());
            cachedFor_ = size;
        }
        QPainter painter(this);
        painter.setOpacity(opacity);
        // The -10 matches the 10 given to softShadowImage, and the 6 moves the shadow down. A hero
        // at (30, 30) gets its image drawn at (20, 26).
        painter.drawImage(QPointF(hero->pos()) + QPointF(-10, -10 + 6), shadow_);
    }

private:
    std::function<QWidget *()> hero_;
    std::function<qreal()> heroOpacity_;
    QImage shadow_;
    QSize cachedFor_;
};

// Two badges on one line, the second at the right end, or one under the
// other where the line is too short for both.
class BadgeRow : public QWidget {
public:
    // The row has no layout: setParent makes it the owner of both badges, and resizeEvent places
    // them by hand.
    BadgeRow(QWidget *first, QWidget *second) : first_(first), second_(second) {
        first->setParent(this);
        second->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // For badges of 200x28 and 150x26 one line needs 200 + 12 + 150 = 362. At 362 the height is
    // 28; at 361 the badges stack and it is 28 + 8 + 26 = 62.
    int heightForWidth(int width) const override {
        const QSize a = first_->sizeHint(), b = second_->sizeHint();
        return fitsOneLine(width) ? qMax(a.height(), b.height()) : a.height() + stackGap + b.height();
    }
    // The preferred width is exactly what one line needs, so the height that goes with it is the
    // single-line one.
    QSize sizeHint() const override {
        const int width = first_->sizeHint().width() + lineGap + second_->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    // The row can shrink to its wider badge. That is too narrow for one line, so this height is
    // the stacked one.
    QSize minimumSizeHint() const override {
        const int width = qMax(first_->sizeHint().width(), second_->sizeHint().width());
        return {width, heightForWidth(width)};
    }

protected:
    // Places the badges by the same test that heightForWidth uses. On one line each is centred in
    // the taller one's height, and the second ends at the right edge: 150 wide in a row of 400, it
    // starts at 250. Stacked badges are cut to the row's width.
    void resizeEvent(QResizeEvent *) override {
        const QSize a = first_->sizeHint(), b = second_->sizeHint();
        if (fitsOneLine(width())) {
            const int line = qMax(a.height(), b.height());
            first_->setGeometry(0, (line - a.height()) / 2, a.width(), a.height());
            second_->setGeometry(width() - b.width(), (line - b.height()) / 2, b.width(), b.height());
        } else {
            first_->setGeometry(0, 0, qMin(a.width(), width()), a.height());
            second_->setGeometry(0, a.height() + stackGap, qMin(b.width(), width()), b.height());
        }
    }

private:
    static constexpr int lineGap = 12;
    static constexpr int stackGap = 8;
    // Shared by the height calculation and the placement. If the two used different tests, the row
    // could reserve one line and fill two. An exact fit counts as fitting.
    bool fitsOneLine(int width) const {
        return first_->sizeHint().width() + lineGap + second_->sizeHint().width() <= width;
    }

    QWidget *first_;
    QWidget *second_;
};

} // namespace

// The order matters: the content's paint functions and applyLayout use hero_ and access_, and
// applyLayout also needs content_, so these must exist before it is called.
LandingScreen::LandingScreen(QWidget *parent) : QWidget(parent) {
    hero_ = buildHeroPanel();
    access_ = buildAccessPanel();
    // heroEffect_ is still null here and is looked up at each paint; until it is attached the
    // shadow counts as fully opaque.
    content_ = new LandingContent([this] { return hero_; },
                                  [this] { return heroEffect_ ? heroEffect_->opacity() : 1.0; });
    // Set on the widget and not on a layout, so the margins survive when applyLayout replaces the
    // layout.
    content_->setContentsMargins(shadowRoom, shadowRoom, shadowRoom, shadowRoom);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    shell_ = new AuthMapBackgroundShell(content_, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(shell_);
    connect(shell_, &AuthMapBackgroundShell::availableWidthChanged, this, &LandingScreen::applyLayout);
    // One call by hand gives the panels a layout from the start, without waiting for the shell to
    // report a width. Later reports that give the same arrangement change nothing.
    applyLayout(AuthMapBackgroundShell::availableWidthFor(width()));

    heroEffect_ = EntranceEffect::attach(hero_);
    accessEffect_ = EntranceEffect::attach(access_);
    entrance_ = new EntranceAnimation(entranceMs, [this](qreal t) { applyEntrance(t); }, this);
    // Puts both panels into their starting state before the first show; otherwise they could
    // appear in place and then jump back when the animation starts.
    applyEntrance(0.0);
}

// A widget gets a show event each time it is shown again, so started_ keeps the entrance to a
// single run.
void LandingScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    entrance_->start();
}

// Turns the progress t, from 0 to 1, into an opacity and an offset for each panel. With a run of
// 760 ms the access panel's part begins at 0.2, or 152 ms.
void LandingScreen::applyEntrance(qreal t) {
    // The hero comes first; the access panel follows from a fifth of the run.
    const qreal leftOpacity = Motion::interval(t, 0.0, 0.72, Motion::easeOut());
    // The slide factor runs from 1 down to 0, so the offset fades out and each panel ends where
    // its layout put it. The hero comes in from (-0.035, 0.015), left and below, and the access
    // panel from (0.045, 0.015), right and below.
    const qreal leftSlide = 1.0 - Motion::interval(t, 0.0, 0.78, Motion::easeOutCubic());
    const qreal rightOpacity = Motion::interval(t, 0.2, 1.0, Motion::easeOut());
    const qreal rightSlide = 1.0 - Motion::interval(t, 0.2, 1.0, Motion::easeOutCubic());
    if (heroEffect_) heroEffect_->setState(leftOpacity, QPointF(-0.035 * leftSlide, 0.015 * leftSlide));
    if (accessEffect_) accessEffect_->setState(rightOpacity, QPointF(0.045 * rightSlide, 0.015 * rightSlide));
    // The content widget paints the hero's shadow, so it has to be repainted at each step for the
    // shadow to keep up with the hero's opacity.
    content_->update();
}

void LandingScreen::applyLayout(int availableWidth) {
    const bool wide = AuthScreenLayout::landingIsSideBySide(availableWidth);
    // sideBySide_ starts as false, so without layoutSet_ a narrow first call would look like no
    // change and leave the content with no layout at all.
    if (layoutSet_ && wide == sideBySide_) return;
    layoutSet_ = true;
    sideBySide_ = wide;
    // A widget can hold only one layout, so the old one must go before the next is made on
    // content_. Deleting a layout leaves its widgets alive, and on the first call the pointer is
    // null, which delete ignores.
    delete layout_;
    if (wide) {
        layout_ = new QHBoxLayout(content_);
        layout_->setSpacing(24);
        // The hero takes the stretch and so the width left over, while the access panel keeps a
        // fixed one.
        layout_->addWidget(hero_, 1, Qt::AlignVCenter);
        layout_->addWidget(access_, 0, Qt::AlignVCenter);
        access_->setFixedWidth(AuthScreenLayout::landingAccessPanelWidth);
        content_->setMaximumWidth(AuthScreenLayout::landingRowMaxWidth + 2 * shadowRoom);
    } else {
        layout_ = new QVBoxLayout(content_);
        layout_->setSpacing(16);
        layout_->addWidget(hero_);
        layout_->addWidget(access_);
        // Undoes setFixedWidth from the wide arrangement, which had set both limits. Without this
        // the panel would stay at that width in the column.
        access_->setMinimumWidth(0);
        access_->setMaximumWidth(QWIDGETSIZE_MAX);
        content_->setMaximumWidth(AuthScreenLayout::landingColumnMaxWidth + 2 * shadowRoom);
    }
    content_->updateGeometry();
}

// Returns a panel without a parent; it gets one when applyLayout adds it to the content's layout.
// Sets grid_ on the way.
QWidget *LandingScreen::buildHeroPanel() {
    auto *panel = new GlassPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 22, 24, 24);
    // With no automatic spacing, each gap in the column is the addSpacing call written between its
    // widgets.
    column->setSpacing(0);

    PillLabel::Style indicatorStyle = glassBadgeStyle();
    indicatorStyle.fontWeight = QFont::DemiBold;
    indicatorStyle.letterSpacing = 0.2;
    indicatorStyle.fontSize = 11.5;
    auto *indicator = new PillLabel(QString(), QStringLiteral("Operational platform"), indicatorStyle);
    indicator->setDot(QColor(0x22, 0xc5, 0x5e), 7);
    column->addWidget(new BadgeRow(
        new PillLabel(QStringLiteral("public"), QStringLiteral("TOVRAN WEATHER MONITORING"), glassBadgeStyle()),
        indicator));
    column->addSpacing(22);

    auto *heading = new ToneLabel(QStringLiteral("Weather intelligence built for local response."),
                                  uiFont(34, QFont::ExtraBold), fixedTone(glassText));
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addSpacing(12);

    auto *text = new ToneLabel(QStringLiteral("Monitor field stations, understand changing weather conditions, and "
                                              "support barangay-level decisions from one operational platform."),
                               uiFont(14.5), fixedTone(withAlpha(glassText, 0.76)));
    text->setWordWrap(true);
    text->setMaximumWidth(650);
    column->addWidget(text);
    column->addSpacing(22);

    column->addWidget(new WeatherIntelligenceGraphic);
    column->addSpacing(14);
    grid_ = new CapabilityGrid;
    column->addWidget(grid_);
    column->addSpacing(12);
    column->addWidget(new PlatformSummaryStrip);
    return panel;
}

// Fills personnelCard_ and citizenCard_ as it builds. The card actions capture this, which holds
// because the cards end up as descendants of this screen and are destroyed with it.
QWidget *LandingScreen::buildAccessPanel() {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    // Colours are given here as functions of the theme, unlike the fixed tones of the hero's text.
    header->addWidget(new IconTile(QStringLiteral("shield"), 42, 22, [](const AppUiTheme &ui) { return ui.selected; },
                                   [](const AppUiTheme &ui) { return withAlpha(ui.primary, 0.25); },
                                   [](const AppUiTheme &ui) { return ui.primary; }));
    header->addStretch(1);
    PillLabel::Style secure;
    secure.fill = [](const AppUiTheme &ui) { return ui.panelMuted; };
    secure.border = [](const AppUiTheme &ui) { return ui.border; };
    secure.foreground = [](const AppUiTheme &ui) { return ui.textMuted; };
    secure.icon = [](const AppUiTheme &ui) { return ui.primary; };
    secure.fontSize = 11.5;
    secure.fontWeight = QFont::DemiBold;
    secure.letterSpacing = 0.2;
    secure.height = 28;
    header->addWidget(new PillLabel(QStringLiteral("lock"), QStringLiteral("Secure access"), secure), 0,
                      Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(16);

    auto *heading = new ToneLabel(QStringLiteral("Enter the platform"), uiFont(20, QFont::Bold),
                                  [](const AppUiTheme &ui) { return ui.text; });
    column->addWidget(heading);
    column->addSpacing(4);
    auto *text = new ToneLabel(QStringLiteral("Choose the access path that matches your role."), uiFont(13),
                               [](const AppUiTheme &ui) { return ui.textMuted; });
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(16);

    auto *cards = new AccessCardColumn;
    // The values follow the order of the fields in AccessGatewayCard::Definition; the lone bool is
    // primary, true for this card and false for the citizen one.
    personnelCard_ = new AccessGatewayCard(
        {QStringLiteral("admin_panel_settings"), QStringLiteral("TOVRAN personnel"), QStringLiteral("OPERATIONAL"),
         QStringLiteral("For authorized TOVRAN and BDRRM personnel using monitoring, alerts, reports, and response "
                        "tools."),
         {QStringLiteral("Operational dashboards"), QStringLiteral("Weather monitoring"),
          QStringLiteral("Role-scoped alerts")},
         true, QStringLiteral("Login to Dashboard"), QStringLiteral("login")},
        [this] { openSignIn(); });
    citizenCard_ = new AccessGatewayCard(
        {QStringLiteral("person_add"), QStringLiteral("Citizen access"), QStringLiteral("PUBLIC"),
         QStringLiteral("Create a citizen account for advisories, notifications, maps, and public-facing services."),
         {QStringLiteral("Weather information"), QStringLiteral("Public advisories"),
          QStringLiteral("Citizen services")},
         false, QStringLiteral("Create Citizen Account"), QStringLiteral("person_add")},
        [this] { openCitizenOnboarding(); });
    cards->addCard(personnelCard_);
    cards->addCard(citizenCard_);
    column->addWidget(cards);
    // The card column's own shadowRoom of 10 counts towards the gap of 14, so only 4 is added
    // here.
    column->addSpacing(14 - AccessCardColumn::shadowRoom);

    auto *note = new ToneBox([](const AppUiTheme &ui) { return ui.selected; }, nullptr);
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->setSpacing(10);
    auto *noteIcon = new IconTile(QStringLiteral("verified_user"), 20, 18, nullptr, nullptr,
                                  [](const AppUiTheme &ui) { return ui.primary; });
    noteRow->addWidget(noteIcon, 0, Qt::AlignTop);
    auto *noteText = new ToneLabel(
        QStringLiteral("Permissions, operational roles, and barangay assignments are enforced by the backend."),
        uiFont(12.5, QFont::Medium), [](const AppUiTheme &ui) { return ui.onSelected; });
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);

    auto *panel = new AppPanel(body, QMargins(22, 22, 22, 22));
    return panel;
}

// The screen is created only once a navigator has been found, so without one nothing happens and
// nothing is left unowned.
void LandingScreen::openSignIn() {
    if (auto *navigator = Navigator::of(this)) navigator->push(new LoginScreen());
}

void LandingScreen::openCitizenOnboarding() {
    if (auto *navigator = Navigator::of(this)) navigator->push(AuthRoutes::registrationOnboardingScreen());
}

} // namespace tovran
