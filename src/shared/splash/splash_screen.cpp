/*
 * Shows the start-up splash: a moving map, a darkening overlay, a centred branding column and the
 * partner credits near the bottom. SplashBranding paints its column by hand from one set of
 * metrics, which its size hints share, and a timer repaints it while it is visible to move the
 * loading bar. SplashScreen stacks the parts, fades the branding in on the first show and places
 * everything again on each resize. The credits are measured first, because their top edge decides
 * how much height the branding may use.
 */
#include "shared/splash/splash_screen.h"

#include "shared/splash/animated_map_background.h"
#include "shared/theme/splash_colors.h"
#include "shared/splash/splash_layout.h"
#include "shared/splash/splash_partner_credits.h"
#include "shared/widgets/entrance_effect.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/soft_shadow.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tovran {

const QString SplashBranding::logoPath = QStringLiteral(":/assets/images/logos/tovran_logo.png");

namespace {

const QString cityName = QStringLiteral("VALMORANT CITY");
const QString systemName = QStringLiteral("ZAVADAV ODEROVAVIZ EVEVOD");
const QString loadingText = QStringLiteral("INITIALIZING MONITORING SERVICES");

constexpr qreal glowReach = SplashBranding::glowReach;
constexpr qreal barWidth = 200;
constexpr qreal barHeight = 4;
constexpr int barCycleMs = 1800;

// Text drawn with its letter spacing, centred without the spacing that
// follows the last letter.
void drawCentredText(QPainter &painter, const QFont &font, qreal centreX, qreal top, const QString &text) {
    // The caller gives the top of the text, but drawText wants the baseline, hence the added
    // ascent.
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text) - font.letterSpacing();
    painter.setFont(font);
    painter.drawText(QPointF(centreX - width / 2, top + metrics.ascent()), text);
}

// Measures the same way as drawCentredText, so the column's width matches what is drawn.
qreal textWidth(const QFont &font, const QString &text) {
    return QFontMetricsF(font).horizontalAdvance(text) - font.letterSpacing();
}

} // namespace

// Sizes of the branding column in its normal or compact form. The size hints and paintEvent both
// work from these values, so the space asked for and the space painted agree.
struct SplashBranding::Metrics {
    qreal logo;
    qreal logoGap;
    QFont title;
    qreal titleHeight;
    qreal ruleWidth;
    QFont subtitle;
    qreal subtitleHeight;
    qreal loaderGap;
    QFont loading;
    qreal loadingHeight;
    qreal contentWidth;
    qreal contentHeight;
};

SplashBranding::SplashBranding(QWidget *parent, const QString &logoImagePath)
    : QWidget(parent), logo_(logoImagePath) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // About sixty repaints a second.
    ticker_.setInterval(16);
    connect(&ticker_, &QTimer::timeout, this, [this] { update(); });
}

SplashBranding::Metrics SplashBranding::metrics() const {
    Metrics m;
    m.logo = compact_ ? 130 : 165;
    m.logoGap = compact_ ? 28 : 36;
    m.title = uiFont(compact_ ? 30 : 54, QFont::ExtraBold, compact_ ? 5 : 10);
    // The title's line is 1.1 times its font size, 59.4 or 33 when compact, whatever height the
    // font itself reports.
    m.titleHeight = (compact_ ? 30 : 54) * 1.1;
    m.ruleWidth = compact_ ? 240 : 430;
    m.subtitle = uiFont(compact_ ? 13 : 19, QFont::Medium, compact_ ? 2.3 : 4.3);
    m.subtitleHeight = QFontMetricsF(m.subtitle).height();
    m.loaderGap = compact_ ? 36 : 46;
    m.loading = uiFont(10, QFont::DemiBold, 1.5);
    m.loadingHeight = QFontMetricsF(m.loading).height();
    // The widest part sets the width; the 12 is the ring of 6 pixels around the logo on each side.
    m.contentWidth = std::max({m.logo + 12, textWidth(m.title, cityName), m.ruleWidth,
                               textWidth(m.subtitle, systemName), barWidth, textWidth(m.loading, loadingText)});
    // This sum repeats the steps by which paintEvent moves down, in the same order. A gap changed
    // in one place only would put the column off centre. In the normal form everything but the two
    // text heights comes to 361.6.
    m.contentHeight = (m.logo + 12) + m.logoGap + m.titleHeight + 10 + 1.2 + 14 + m.subtitleHeight + m.loaderGap +
                      barHeight + 14 + m.loadingHeight;
    return m;
}

void SplashBranding::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // The two forms differ in size, so the surrounding layout has to measure again.
    updateGeometry();
    update();
}

QSize SplashBranding::sizeHint() const {
    const Metrics m = metrics();
    // Room for the glow is added on all sides, since a widget can't paint outside its own area.
    return QSize(qCeil(m.contentWidth + 2 * glowReach), qCeil(m.contentHeight + 2 * glowReach));
}

// Narrow windows may cut into the glow, never into the column itself.
QSize SplashBranding::minimumSizeHint() const {
    const Metrics m = metrics();
    // Only the width gives up the glow's margins; the height keeps them.
    return QSize(qCeil(m.contentWidth), sizeHint().height());
}

void SplashBranding::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The clock starts once and keeps running while the widget is hidden, whereas the repaint
    // timer stops, so a hidden splash costs no painting.
    if (!clock_.isValid()) clock_.start();
    ticker_.start();
}

void SplashBranding::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    ticker_.stop();
}

const QImage &SplashBranding::glow(qreal circleSize) {
    // Blurring is too costly for every frame, so the image is kept until the circle's size
    // changes, as it does between 177 and 142 when compact mode switches. The returned reference
    // is to the member and shows the new image after a rebuild.
    if (glowFor_ == circleSize && !glow_.isNull()) return glow_;
    glowFor_ = circleSize;
    const qreal dpr = devicePixelRatioF();
    const qreal side = circleSize + 2 * glowReach;
    glow_ = QImage(QSizeF(side * dpr, side * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    glow_.fill(Qt::transparent);
    // Set before the painter opens, so the drawing below uses logical units while the image holds
    // device pixels.
    glow_.setDevicePixelRatio(dpr);
    QPainter painter(&glow_);
    QPainterPath circle;
    circle.addEllipse(QRectF(glowReach, glowReach, circleSize, circleSize));
    // Two halos: a tighter, brighter one and a wide faint one.
    for (const auto &[alpha, blur] : {std::pair{0.18, 18.0}, std::pair{0.08, 32.0}}) {
        const QImage halo =
            softShadowImage(circle, SplashColors::withAlpha(SplashColors::lightCyan, alpha), blur / 2, dpr);
        // Each halo image sits half its blur above and to the left of the circle, 9 and 16 pixels,
        // the same length that is passed to softShadowImage.
        painter.drawImage(QPointF(glowReach - blur / 2, glowReach - blur / 2), halo);
    }
    return glow_;
}

void SplashBranding::paintLogo(QPainter &painter, const QRectF &circle, qreal logoSize) {
    // The glow image begins glowReach outside the circle, so it is shifted back by that much to
    // line up.
    painter.drawImage(circle.topLeft() - QPointF(glowReach, glowReach), glow(circle.width()));
    const QRectF logoBox(circle.center().x() - logoSize / 2, circle.center().y() - logoSize / 2, logoSize, logoSize);
    if (logo_.isNull()) {
        // Without a logo image a shield icon stands in, at 0.72 of the logo's size: about 119 for
        // 165.
        const qreal icon = logoSize * 0.72;
        MaterialIcon::paint(&painter,
                            QRectF(circle.center().x() - icon / 2, circle.center().y() - icon / 2, icon, icon),
                            QStringLiteral("shield"), Qt::white);
        return;
    }
    painter.save();
    QPainterPath clip;
    // Cuts off the corners: a square logo of 165 reaches about 117 from the centre, but the circle
    // of 177 only 88.5.
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    const QSizeF fitted = QSizeF(logo_.size()).scaled(logoBox.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRectF(logoBox.center().x() - fitted.width() / 2, logoBox.center().y() - fitted.height() / 2,
                              fitted.width(), fitted.height()),
                       logo_, QRectF(logo_.rect()));
    painter.restore();
}

// The endless bar: a light segment that grows, travels and shrinks across
// the track, over and over.
void SplashBranding::paintLoadingBar(QPainter &painter, const QRectF &track) {
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(trackPath, SplashColors::withAlpha(Qt::white, 0.12));
    // Position within the 1800 ms cycle, from 0 up to just under 1; it stays 0 until the first
    // show starts the clock.
    const qreal phase = clock_.isValid() ? (clock_.elapsed() % barCycleMs) / qreal(barCycleMs) : 0.0;
    // The front edge moves during the first three quarters of the cycle, up to 1350 ms, and the
    // back edge during the last three, from 450 ms. The segment grows while only the front moves
    // and shrinks while only the back does.
    const qreal head = Motion::easeInOut().valueForProgress(qMin(1.0, phase / 0.75));
    const qreal tail = Motion::easeInOut().valueForProgress(qMax(0.0, (phase - 0.25) / 0.75));
    // Maps 0 to 1 onto -0.3 to 1.0 of the track. On a track of 200 by 4 the segment starts at -60
    // to -56 and ends at 200 to 204, both outside, so the jump back to the start of the cycle is
    // not seen.
    const qreal left = track.left() + (tail * 1.3 - 0.3) * track.width();
    const qreal right = track.left() + (head * 1.3 - 0.3) * track.width() + track.height();
    painter.save();
    // Hides the parts of the segment that lie beyond the track's rounded ends.
    painter.setClipPath(trackPath);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(left, track.top(), qMax(0.0, right - left), track.height()), track.height() / 2,
                       track.height() / 2);
    painter.fillPath(bar, SplashColors::lightCyan);
    painter.restore();
}

void SplashBranding::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Metrics m = metrics();
    const qreal cx = width() / 2.0;
    // Centres the column; from here on y is the top of the next part and moves down by each height
    // and gap counted in contentHeight.
    qreal y = (height() - m.contentHeight) / 2;

    const qreal circle = m.logo + 12;
    paintLogo(painter, QRectF(cx - circle / 2, y, circle, circle), m.logo);
    y += circle + m.logoGap;

    // The name, over a soft dark shadow.
    const qreal titleTop = y + (m.titleHeight - QFontMetricsF(m.title).height()) / 2;
    painter.setPen(SplashColors::withAlpha(Qt::black, 0.10));
    // Four faint copies stand in for a blur: where all of them overlap the black adds up to about
    // 34 percent, and it thins out towards the edges.
    for (const QPointF &shift : {QPointF(0, 3), QPointF(0, 4), QPointF(1, 3), QPointF(-1, 3)}) {
        drawCentredText(painter, m.title, cx + shift.x(), titleTop + shift.y(), cityName);
    }
    painter.setPen(Qt::white);
    drawCentredText(painter, m.title, cx, titleTop, cityName);
    y += m.titleHeight + 10;

    painter.fillRect(QRectF(cx - m.ruleWidth / 2, y, m.ruleWidth, 1.2), SplashColors::withAlpha(Qt::white, 0.26));
    y += 1.2 + 14;

    painter.setPen(SplashColors::withAlpha(Qt::white, 0.90));
    // The second line is placed by its top, and its measured height then carries y to the loading
    // bar.
    drawCentredText(painter, m.subtitle, cx, y, systemName);
    y += m.subtitleHeight + m.loaderGap;

    paintLoadingBar(painter, QRectF(cx - barWidth / 2, y, barWidth, barHeight));
    y += barHeight + 14;

    painter.setPen(SplashColors::withAlpha(Qt::white, 0.68));
    drawCentredText(painter, m.loading, cx, y, loadingText);
}

namespace {

// The vignette and the band that lifts the credits off the map.
class SplashOverlay : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QRectF area = rect();
        // Half the diagonal, so the last stop falls exactly on the corners. At 1280 by 720 the
        // radius is about 734, and the darkening begins about 404 from the centre.
        QRadialGradient vignette(area.center(), 0.5 * std::hypot(area.width(), area.height()));
        vignette.setColorAt(0.0, Qt::transparent);
        vignette.setColorAt(0.55, Qt::transparent);
        vignette.setColorAt(1.0, SplashColors::withAlpha(SplashColors::darkNavy, 0.38));
        painter.fillRect(area, vignette);

        // The band is always 340 high; in a lower window it starts above the top edge, and only
        // the stronger part of the fade shows.
        const QRectF band(0, area.height() - 340, area.width(), 340);
        QLinearGradient fade(band.topLeft(), band.bottomLeft());
        fade.setColorAt(0.0, Qt::transparent);
        fade.setColorAt(0.5, SplashColors::withAlpha(SplashColors::darkNavy, 0.26));
        fade.setColorAt(1.0, SplashColors::withAlpha(SplashColors::darkNavy, 0.76));
        painter.fillRect(band, fade);
    }
};

} // namespace

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent), background_(new AnimatedMapBackground(this)), overlay_(new SplashOverlay(this)),
      scroll_(new QScrollArea(this)), branding_(new SplashBranding), credits_(new SplashPartnerCredits(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *centre = new QWidget;
    centre->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout gives branding_ its parent, and the scroll area takes over centre below, so
    // neither has to be deleted here.
    layout->addWidget(branding_, 0, Qt::AlignCenter);
    scroll_->setWidget(centre);
    // Lets centre grow with the viewport, which keeps the branding in the middle; when the
    // viewport is lower than the branding's minimum height, centre stays taller and can be
    // scrolled.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAlignment(Qt::AlignCenter);
    // A window that is too narrow cuts the sides off and shows no bar.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The splash takes no input: a focused scroll area would wear the focus
    // ring, whose lower edge cuts across the picture. The wheel still scrolls.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);

    entranceEffect_ = EntranceEffect::attach(branding_);
    // Hidden and shifted from the outset, so the branding isn't seen at full strength before the
    // animation's first step.
    entranceEffect_->setState(0.0, QPointF(0, 0.08));
    entrance_ = new EntranceAnimation(
        entranceMs,
        [this](qreal t) {
            if (!entranceEffect_) return;
            const qreal opacity = Motion::easeInOut().valueForProgress(t);
            // The slide runs against its curve, from 1 down to 0, so the branding reaches its
            // final place as it becomes fully opaque.
            const qreal slide = 1.0 - Motion::easeOutCubic().valueForProgress(t);
            entranceEffect_->setState(opacity, QPointF(0, 0.08 * slide));
        },
        this);
    // The scroll area can fill the whole window, so the credits have to lie above it.
    credits_->raise();
}

void SplashScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The entrance plays once; showing the splash again doesn't repeat it.
    if (started_) return;
    started_ = true;
    entrance_->start();
}

void SplashScreen::resizeEvent(QResizeEvent *) { placeChildren(); }

void SplashScreen::placeChildren() {
    const QRect area = rect();
    background_->setGeometry(area);
    overlay_->setGeometry(area);
    // The form and the scale are set before any size is asked for, because sizeHint() and
    // heightForWidth() below depend on them.
    branding_->setCompact(SplashLayout::isCompactBranding(width()));
    credits_->setWindowWidth(width());
    const int creditsWidth = int(SplashLayout::creditsWidth(width()));
    const int creditsHeight = credits_->heightForWidth(creditsWidth);
    // Measured from the bottom, so a second row of logos pushes the top edge up; in a very low
    // window it can become negative.
    const int creditsTop = height() - int(SplashLayout::creditsBottomMargin) - creditsHeight;
    credits_->setGeometry((width() - creditsWidth) / 2, creditsTop, creditsWidth, creditsHeight);
    // Centred in the window; in a short window the branding moves up to stay
    // clear of the credits, and scrolls when even that is not enough.
    const int brandingHeight = branding_->sizeHint().height() - 2 * SplashBranding::glowReach;
    // Where the column would end if centred in the window. A column of 440 in a window of 720
    // would end at 580; if the credits began at 490, the scroll area would be cut to the 490 above
    // them.
    const int centredBottom = (height() + brandingHeight) / 2;
    scroll_->setGeometry(centredBottom <= creditsTop ? area : QRect(0, 0, width(), qMax(0, creditsTop)));
}

} // namespace tovran
