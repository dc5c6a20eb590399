/*
 * Implements small self-painting pieces for dashboard cards: text, a bar, a surface, icons and a
 * tap ripple. Setters that change only the looks store the value and ask for a repaint, while
 * changes to the text's size also notify the layout. Colours held as DashboardColor are resolved
 * against the painting widget on each paint. The text caches its measurements, so whatever alters
 * them has to clear that cache first. The ripple is no widget: its animation asks the host to
 * repaint, and the host has to call the ripple's paint while doing so.
 */
#include "shared/widgets/dashboard_card_parts.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/ui_font.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tovran {

QColor dashboardThemeColor(const QWidget *widget, DashboardThemeColor role) {
    const AppColorScheme &scheme = AppTheme::of(widget).scheme;
    switch (role) {
    case DashboardThemeColor::onSurface: return scheme.onSurface;
    case DashboardThemeColor::onSurfaceVariant: return scheme.onSurfaceVariant;
    case DashboardThemeColor::surface: return scheme.surface;
    case DashboardThemeColor::outlineVariant: return scheme.outlineVariant;
    case DashboardThemeColor::surfaceContainerLow: return scheme.surfaceContainerLow;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return scheme.onSurface;
}

QColor DashboardColor::resolve(const QWidget *widget) const {
    // A fixed colour wins over a role.
    if (fixed) return *fixed;
    return dashboardThemeColor(widget, role.value_or(DashboardThemeColor::onSurface));
}

QString dashboardFixed(double value, int decimals) {
    // Qt writes the exact binary value and rounds a tie away from zero.
    return QString::number(value, 'f', decimals);
}

void dashboardAddFlex(QBoxLayout *row, QWidget *child, int flex) {
    // Ignored makes the layout disregard the child's size hints, so the stretch factors alone
    // divide the width: factors 2 and 1 in a 300-wide row without gaps give 200 and 100.
    QSizePolicy policy = child->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    policy.setHorizontalStretch(flex);
    child->setSizePolicy(policy);
    row->addWidget(child, flex);
}

// --- DashboardText ---

DashboardText::DashboardText(const QString &text, qreal size, int weight, DashboardColor color, QWidget *parent)
    : QWidget(parent), text_(text), font_(uiFont(size, weight)), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DashboardText::forgetSizes() {
    // -1 marks the width as not yet measured. Callers clear the caches before updateGeometry(),
    // because the layout then asks for the sizes again and would otherwise get the old ones.
    advance_ = -1;
    wrappedHeights_.clear();
}

void DashboardText::setText(const QString &text) {
    // Setting the same text again costs neither a new measurement nor a layout pass.
    if (text_ == text) return;
    text_ = text;
    forgetSizes();
    updateGeometry();
    update();
}

void DashboardText::setColor(DashboardColor color) {
    color_ = std::move(color);
    update();
}

void DashboardText::setLineHeight(qreal lineHeight) {
    lineHeight_ = lineHeight;
    // The cached wrapped heights have the line height as their floor, so they go stale along with
    // it.
    forgetSizes();
    updateGeometry();
    update();
}

void DashboardText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void DashboardText::setWordWrap(bool wrap) {
    wrap_ = wrap;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(wrap);
    // Turning wrapping on replaces the whole policy, its horizontal part included, so
    // setExpanding(true) has to be called after this to last.
    if (wrap) setSizePolicy(policy);
    updateGeometry();
}

void DashboardText::setExpanding(bool expanding) {
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(expanding ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    setSizePolicy(policy);
}

void DashboardText::setKeptTail(qsizetype characters) {
    if (keptTail_ == characters) return;
    keptTail_ = characters;
    update();
}

QString DashboardText::shownText() const {
    if (wrap_) return text_;
    // Takes the same text, tail, font and width as paintEvent, so the two have to stay in step;
    // only painting passes the widget itself.
    return elideKeepingTailWithToolTip(nullptr, text_, keptTail_, QFontMetricsF(font_), width());
}

int DashboardText::lineHeightPixels() const {
    // pixelSize() is -1 for a font set in points, whose size is then converted at 96 pixels per 72
    // points: 12 points become 16 pixels, and a line height of 1.5 gives 24. Fractions round up,
    // so 13 pixels at 1.5 give 20.
    if (lineHeight_ > 0) return qCeil(font_.pixelSize() > 0 ? font_.pixelSize() * lineHeight_
                                                            : font_.pointSizeF() / 0.75 * lineHeight_);
    return QFontMetrics(font_).height();
}

QSize DashboardText::sizeHint() const {
    if (advance_ < 0) advance_ = QFontMetrics(font_).horizontalAdvance(text_);
    // The integer advance is rounded while painting measures in fractions; the spare pixel keeps
    // text at its own hinted width from being cut.
    const int width = advance_ + 1;
    if (wrap_) return {width, heightForWidth(width)};
    return {width, lineHeightPixels()};
}

QSize DashboardText::minimumSizeHint() const {
    if (wrap_) return {40, lineHeightPixels()};
    // One-line text may shrink to nothing because painting cuts it to the width there is.
    return {0, lineHeightPixels()};
}

int DashboardText::heightForWidth(int width) const {
    if (!wrap_) return lineHeightPixels();
    if (const auto known = wrappedHeights_.find(width)) return *known;
    // The width is kept at 1 or more, and the huge height only leaves the paragraph room to grow.
    const QRect bounds =
        QFontMetrics(font_).boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text_);
    const int height = std::max(bounds.height(), lineHeightPixels());
    wrappedHeights_.remember(width, height);
    return height;
}

void DashboardText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    painter.setPen(color_.resolve(this));
    const QFontMetricsF metrics(font_);
    if (wrap_) {
        // Only the horizontal part of the alignment counts for a paragraph; it starts at the top.
        painter.drawText(rect(), (alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextWordWrap, text_);
        return;
    }
    const QString shown = elideKeepingTailWithToolTip(this, text_, keptTail_, metrics, width());
    // The line box is placed first, then the baseline within it. A 24-high box centred in a
    // 30-high widget starts at 3; with an ascent of 15 in a font height of 20, the baseline lies
    // at 3 + 15 * 24 / 20 = 21.
    const qreal box = lineHeightPixels();
    qreal top = 0;
    if (alignment_ & Qt::AlignVCenter) top = (height() - box) / 2;
    else if (alignment_ & Qt::AlignBottom) top = height() - box;
    // A line box shorter or taller than the font's own keeps the glyphs in
    // proportion inside it.
    const qreal baseline = top + metrics.ascent() * box / metrics.height();
    const qreal advance = metrics.horizontalAdvance(shown);
    qreal x = 0;
    if (alignment_ & Qt::AlignRight) x = width() - advance;
    else if (alignment_ & Qt::AlignHCenter) x = (width() - advance) / 2;
    painter.drawText(QPointF(x, baseline), shown);
}

// --- DashboardBar ---

DashboardBar::DashboardBar(int height, DashboardColor track, DashboardColor fill, QWidget *parent)
    : QWidget(parent), track_(std::move(track)), fill_(std::move(fill)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashboardBar::setValue(double value) {
    value_ = std::clamp(value, 0.0, 1.0);
    update();
}

void DashboardBar::setFill(DashboardColor fill) {
    fill_ = std::move(fill);
    update();
}

void DashboardBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const qreal radius = box.height() / 2;
    QPainterPath track;
    track.addRoundedRect(box, radius, radius);
    painter.fillPath(track, track_.resolve(this));
    if (value_ <= 0) return;
    // Clipping to the track makes the fill follow the rounded end; a small share would otherwise
    // show square corners outside it.
    painter.setClipPath(track);
    painter.fillRect(QRectF(0, 0, box.width() * value_, box.height()), fill_.resolve(this));
}

// --- DashboardSurface ---

DashboardSurface::DashboardSurface(QWidget *parent) : QWidget(parent) {}

DashboardSurface *DashboardSurface::themedCard(QWidget *parent) {
    auto *card = new DashboardSurface(parent);
    card->setFill(DashboardThemeColor::surface);
    card->setBorder(DashboardColor(DashboardThemeColor::outlineVariant));
    return card;
}

void DashboardSurface::setFill(DashboardColor fill) {
    fill_ = std::move(fill);
    // Painting looks at the gradient first, so one left in place would hide the new fill.
    gradient_.reset();
    update();
}

void DashboardSurface::setGradient(const QColor &topLeft, const QColor &bottomRight) {
    gradient_ = std::make_pair(topLeft, bottomRight);
    fill_.reset();
    update();
}

void DashboardSurface::setBorder(std::optional<DashboardColor> border, qreal width) {
    border_ = std::move(border);
    borderWidth_ = width;
    update();
}

void DashboardSurface::setRadius(qreal radius) {
    radius_ = radius;
    update();
}

void DashboardSurface::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its outline, so moving the outline in by half the border width keeps
    // the whole stroke inside the widget.
    const qreal inset = border_ ? borderWidth_ / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Taking the inset off keeps the border's outer edge at the requested radius: 6 with a 1-wide
    // border draws at 5.5.
    const qreal radius = radius_ < 0 ? box.height() / 2 : std::max(0.0, radius_ - inset);
    if (gradient_) {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, gradient_->first);
        gradient.setColorAt(1, gradient_->second);
        painter.setBrush(gradient);
    } else if (fill_) {
        painter.setBrush(fill_->resolve(this));
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    painter.setPen(border_ ? QPen(border_->resolve(this), borderWidth_) : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, radius, radius);
}

// --- DashboardIconBadge ---

DashboardIconBadge::DashboardIconBadge(int size, const QString &icon, int iconSize, DashboardColor iconColor,
                                       DashboardColor fill, QWidget *parent)
    : QWidget(parent), icon_(icon), iconSize_(iconSize), iconColor_(std::move(iconColor)), fill_(std::move(fill)) {
    setFixedSize(size, size);
}

void DashboardIconBadge::setIcon(const QString &icon, DashboardColor color) {
    icon_ = icon;
    iconColor_ = std::move(color);
    update();
}

void DashboardIconBadge::setFill(DashboardColor fill) {
    fill_ = std::move(fill);
    update();
}

void DashboardIconBadge::setBorder(std::optional<DashboardColor> border, qreal width) {
    border_ = std::move(border);
    borderWidth_ = width;
    update();
}

void DashboardIconBadge::setRadius(qreal radius) {
    radius_ = radius;
    update();
}

void DashboardIconBadge::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = border_ ? borderWidth_ / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setBrush(fill_.resolve(this));
    painter.setPen(border_ ? QPen(border_->resolve(this), borderWidth_) : QPen(Qt::NoPen));
    if (radius_ < 0) painter.drawEllipse(box);
    else painter.drawRoundedRect(box, radius_, radius_);
    const QPointF centre = QRectF(rect()).center();
    // Halving as a floating-point number keeps an odd icon size centred: 15 reaches 7.5 to each
    // side.
    const QRectF iconBox(centre.x() - iconSize_ / 2.0, centre.y() - iconSize_ / 2.0, iconSize_, iconSize_);
    MaterialIcon::paint(&painter, iconBox, icon_, iconColor_.resolve(this));
}

// --- DashboardIcon ---

DashboardIcon::DashboardIcon(const QString &icon, int size, DashboardColor color, QWidget *parent)
    : QWidget(parent), icon_(icon), color_(std::move(color)) {
    setFixedSize(size, size);
}

void DashboardIcon::setIcon(const QString &icon, DashboardColor color) {
    icon_ = icon;
    color_ = std::move(color);
    update();
}

void DashboardIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MaterialIcon::paint(&painter, rect(), icon_, color_.resolve(this));
}

// --- DashboardRipple ---

DashboardRipple::DashboardRipple(QWidget *host, qreal radius) : QObject(host), host_(host), radius_(radius) {
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, host_, qOverload<>(&QWidget::update));
    // By this signal the animation is no longer running, so the repaint makes paint() skip the
    // wave and leaves the host clean.
    connect(&animation_, &QVariantAnimation::finished, host_, qOverload<>(&QWidget::update));
}

void DashboardRipple::start(const QPointF &origin) {
    origin_ = origin;
    // start() does nothing on a running animation, so stopping first lets a second tap begin again
    // from its own origin. The duration is asked for on each tap, not once at construction.
    animation_.stop();
    animation_.setDuration(Motion::duration(450));
    animation_.start();
}

void DashboardRipple::paint(QPainter *painter, const QColor &color) const {
    if (animation_.state() != QAbstractAnimation::Running) return;
    const qreal t = animation_.currentValue().toReal();
    const QRectF box = host_->rect();
    // The distance to the farthest corner, so the circle covers the host at the end. A tap at (20,
    // 10) on a 100 by 60 host gives hypot(80, 50), about 94.
    const qreal reach = std::hypot(std::max(origin_.x(), box.width() - origin_.x()),
                                   std::max(origin_.y(), box.height() - origin_.y()));
    // The clip, pen and brush set below must not leak into what the host paints afterwards.
    painter->save();
    QPainterPath clip;
    clip.addRoundedRect(box, radius_, radius_);
    painter->setClipPath(clip);
    QColor wave = color;
    // Replaces the alpha of the given colour: the wave starts at 0.22, is at 0.11 when t is 0.5
    // and fades to nothing as it reaches full size.
    wave.setAlphaF(0.22 * (1 - t));
    painter->setPen(Qt::NoPen);
    painter->setBrush(wave);
    painter->drawEllipse(origin_, reach * t, reach * t);
    painter->restore();
}

} // namespace tovran
