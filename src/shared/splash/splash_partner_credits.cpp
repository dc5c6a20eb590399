/*
 * Draws a heading with a short rule and four partner logos below it, all timed by a single
 * progress value that runs from 0 to 1 after the first show. The logo definitions give each logo
 * its sizes and its part of that run, and paintEvent lays the logos out in one row or two and
 * hands each box to paintLogo. The scale follows the window's width while the row count follows
 * the widget's own, so setWindowWidth has to come before the height is asked for.
 */
#include "shared/splash/splash_partner_credits.h"

#include "shared/theme/splash_colors.h"
#include "shared/splash/splash_layout.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tovran {

const QList<PartnerLogoDefinition> &PartnerLogoDefinition::all() {
    // The order matters: logos_ and the rows in paintEvent use the same indexes. The outer two
    // logos enter first, from 0.28 to 0.54 of the run, the inner two from 0.36 to 0.62. Negative
    // offsets bring the first two in from the left, positive ones the last two from the right.
    static const QList<PartnerLogoDefinition> definitions = {
        {QStringLiteral(":/assets/images/partners/Brisamont.png"), QStringLiteral("Brisamont"), 188, 176, 50, 0.12,
         0.28, 0.54, -0.34},
        {QStringLiteral(":/assets/images/partners/Morvessa.png"), QStringLiteral("Morvessa"), 154, 140, 48, 0.13, 0.36,
         0.62, -0.28},
        {QStringLiteral(":/assets/images/partners/TheWeatherCompany.png"), QStringLiteral("The Weather Company"), 156,
         126, 62, 0.22, 0.36, 0.62, 0.28},
        {QStringLiteral(":/assets/images/partners/WeatherUnderground.png"), QStringLiteral("Weather Underground"), 188,
         170, 50, 0.12, 0.28, 0.54, 0.34},
    };
    return definitions;
}

namespace {

constexpr qreal headingSize = 10.5;
constexpr qreal headingRuleGap = 5;
constexpr qreal headingToLogos = 8;

QFont headingFont() { return uiFont(headingSize, QFont::Bold, 2.4); }

} // namespace

SplashPartnerCredits::SplashPartnerCredits(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // One entry per definition, even when an image fails to load; the null pixmap then makes
    // paintLogo write the label.
    for (const auto &definition : PartnerLogoDefinition::all()) logos_ << QPixmap(definition.assetPath);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(Motion::duration(durationMs));
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        progress_ = value.toReal();
        update();
    });
}

void SplashPartnerCredits::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    // Without a running time the credits appear complete at once.
    if (animation_.duration() <= 0) {
        progress_ = 1.0;
        update();
    } else {
        animation_.start();
    }
}

void SplashPartnerCredits::setWindowWidth(qreal width) {
    if (qFuzzyCompare(width, windowWidth_)) return;
    windowWidth_ = width;
    // The scale may have changed, and the size hint with it, so the layout is told as well as the
    // painting.
    updateGeometry();
    update();
}

qreal SplashPartnerCredits::scale() const { return SplashLayout::creditsScale(windowWidth_); }

// Rows and scale can change at different widths: a 740 wide window leaves 692 for the credits,
// hence two rows, while the scale is 0.9 as it is for 1000.
int SplashPartnerCredits::rowCount() const { return SplashLayout::creditsInOneRow(width()) ? 1 : 2; }

qreal SplashPartnerCredits::headingHeight() const {
    // The last 1 is the thickness of the rule that paintEvent draws under the gap.
    return QFontMetricsF(headingFont()).height() + headingRuleGap + 1;
}

int SplashPartnerCredits::heightForWidth(int width) const {
    // Uses the width asked about, not the current one, so the splash can size the credits before
    // placing them. At scale 0.96 one row of logos takes 72.96 pixels and two take 145.92, plus
    // the heading.
    const int rows = SplashLayout::creditsInOneRow(width) ? 1 : 2;
    return qCeil(headingHeight() + headingToLogos + rows * logoBoxHeight * scale());
}

QSize SplashPartnerCredits::sizeHint() const {
    const int width = int(SplashLayout::creditsWidth(windowWidth_));
    return {width, heightForWidth(width)};
}

void SplashPartnerCredits::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal w = width();
    const qreal s = scale();

    // Heading.
    const qreal headingOpacity = Motion::interval(progress_, 0.1, 0.3, Motion::easeOut());
    const QFont font = headingFont();
    const QFontMetricsF metrics(font);
    painter.setOpacity(headingOpacity);
    painter.setFont(font);
    painter.setPen(SplashColors::withAlpha(Qt::white, 0.78));
    const QString heading = QStringLiteral("POWERED BY");
    // Letter spacing also follows the last letter; leave it out when centring.
    const qreal textWidth = metrics.horizontalAdvance(heading) - font.letterSpacing();
    painter.drawText(QPointF((w - textWidth) / 2, metrics.ascent()), heading);
    const qreal ruleY = metrics.height() + headingRuleGap;
    painter.fillRect(QRectF((w - 46) / 2, ruleY, 46, 1), SplashColors::withAlpha(Qt::white, 0.24));
    painter.setOpacity(1.0);

    // Logos, in one row or two (the first two above the last two).
    const auto &definitions = PartnerLogoDefinition::all();
    QList<QList<int>> rows;
    if (SplashLayout::creditsInOneRow(w)) {
        rows = {{0, 1, 2, 3}};
    } else {
        rows = {{0, 1}, {2, 3}};
    }
    // Starts where heightForWidth assumes the logos start; the two must change together.
    qreal y = headingHeight() + headingToLogos;
    const qreal gap = 10 * s;
    for (const auto &row : rows) {
        qreal rowWidth = 0;
        for (int index : row) rowWidth += definitions[index].slotWidth * s;
        // With all four in one row at scale 0.96, the slots take 658.56 and the three gaps 28.8,
        // together 687.36, which fits the 700 from which one row is used.
        rowWidth += gap * (row.size() - 1);
        qreal x = (w - rowWidth) / 2;
        for (int index : row) {
            const QRectF box(x, y, definitions[index].slotWidth * s, logoBoxHeight * s);
            paintLogo(painter, index, box, s);
            x += box.width() + gap;
        }
        y += logoBoxHeight * s;
    }
}

void SplashPartnerCredits::paintLogo(QPainter &painter, int index, const QRectF &box, qreal s) {
    const PartnerLogoDefinition &d = PartnerLogoDefinition::all()[index];
    const qreal t = Motion::interval(progress_, d.intervalStart, d.intervalEnd, Motion::easeOutCubic());
    // Before its part of the run a logo draws nothing, its glow included.
    if (t <= 0) return;
    // Starts off by a share of the box and ends at 0: a box 188 wide with offset -0.34 begins
    // about 64 pixels to the left.
    const qreal slide = d.slideOffset * box.width() * (1 - t);
    const qreal zoom = 0.96 + 0.04 * t;

    painter.save();
    painter.setOpacity(t);
    // Puts the origin at the box's centre, so the zoom works around the middle and everything
    // below is placed relative to 0, 0.
    painter.translate(box.center() + QPointF(slide, 0));
    painter.scale(zoom, zoom);
    const QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());

    // The glow may reach beyond the logo's box.
    const qreal glowWidth = qMin(1.58 * d.slotWidth * s, 1.7 * d.slotWidth * s);
    const qreal glowHeight = qMin(112 * s, 128 * s);
    const QRectF glow(-glowWidth / 2, -glowHeight / 2, glowWidth, glowHeight);
    // The radius follows the glow's height: at scale 1 it is 0.78 of 112, about 87, and the light
    // is gone at 0.68 of that, about 59. The glow is thus a round spot in the middle of the wider
    // pill.
    QRadialGradient gradient(QPointF(0, 0), 0.78 * qMin(glowWidth, glowHeight));
    gradient.setColorAt(0.0, SplashColors::withAlpha(Qt::white, d.glowStrength));
    gradient.setColorAt(0.3, SplashColors::withAlpha(SplashColors::lightBlue, 0.28 * d.glowStrength));
    gradient.setColorAt(0.68, Qt::transparent);
    gradient.setColorAt(1.0, Qt::transparent);
    QPainterPath pill;
    pill.addRoundedRect(glow, glowHeight / 2, glowHeight / 2);
    painter.fillPath(pill, gradient);

    const QPixmap &logo = logos_[index];
    if (!logo.isNull()) {
        // Fits the image into the logo's limits without distorting it; smaller images are enlarged
        // too.
        const QSizeF fitted = QSizeF(logo.size()).scaled(QSizeF(d.logoWidth * s, d.logoHeight * s), Qt::KeepAspectRatio);
        painter.drawPixmap(QRectF(-fitted.width() / 2, -fitted.height() / 2, fitted.width(), fitted.height()), logo,
                           QRectF(logo.rect()));
    } else {
        painter.setFont(uiFont(10 * s, QFont::DemiBold));
        painter.setPen(SplashColors::withAlpha(Qt::white, 0.72));
        painter.drawText(local, Qt::AlignCenter, d.label);
    }
    // Undoes the opacity, shift and zoom, which would otherwise add up from logo to logo.
    painter.restore();
}

} // namespace tovran
