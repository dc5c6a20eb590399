/*
 * Draws small themed widgets whose colours come from Tone functions called with the theme where
 * the widget sits. The pill, the tile and the box call them on each paint, so a new theme needs
 * only a repaint. ToneLabel and ButtonIcon store the result in a palette or an icon, so they watch
 * the widget's events and apply it again when the colour differs. While a button's busyIcon
 * property is true, its icon is left alone. HoverAnimator stands apart: it turns Enter and Leave
 * into a running value for a callback.
 */
#include "shared/widgets/tone_widgets.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace tovran {

// The colour is copied into the function, which ignores the theme passed to it.
Tone fixedTone(QColor color) {
    return [color](const AppUiTheme &) { return color; };
}

ToneLabel::ToneLabel(const QString &text, const QFont &font, Tone tone, QWidget *parent)
    : QLabel(text, parent), tone_(std::move(tone)) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    // The label may not sit in its window yet, so event() applies the tone again on ParentChange
    // and Show.
    applyTone();
}

void ToneLabel::setTone(Tone tone) {
    tone_ = std::move(tone);
    applyTone();
}

// QLabel handles the event first, so the tone and the remembered heights are dealt with after the
// label's own state has changed.
bool ToneLabel::event(QEvent *event) {
    const bool handled = QLabel::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
        // A style sheet may give the text other room without a change event of its own.
        heightsFor_.reset();
        applyTone();
        break;
    case QEvent::ParentChange:
    case QEvent::Show:
        applyTone();
        break;
    // These change the text's room or shape but not its colour. The layout direction is not part
    // of HeightKey, so heights for the old one would survive without this reset.
    case QEvent::FontChange:
    case QEvent::ContentsRectChange:
    case QEvent::LayoutDirectionChange: heightsFor_.reset(); break;
    default:
        break;
    }
    return handled;
}

// Setters such as setText() and setWordWrap() are not virtual, so the label cannot catch each
// change. It compares these values at every request instead; a property that affects the height
// and sends no event handled in event() belongs in here.
ToneLabel::HeightKey ToneLabel::heightKey() const {
    return {text(),   font(),     contentsMargins(),   margin(), indent(),
            alignment(), wordWrap(), buddy() != nullptr, textFormat()};
}

int ToneLabel::heightForWidth(int width) const {
    HeightKey key = heightKey();
    // An empty heightsFor_ differs from every key, so a reset in event() clears the heights at the
    // next request. The heights of all widths go together, as they share one key.
    if (heightsFor_ != key) {
        heightsFor_ = std::move(key);
        heights_.clear();
    }
    if (const auto known = heights_.find(width)) return *known;
    const int height = QLabel::heightForWidth(width);
    heights_.remember(width, height);
    return height;
}

void ToneLabel::applyTone() {
    if (!tone_) return;
    const QColor color = tone_(AppUiTheme::of(this));
    // Stops a needless palette change on each Show or StyleChange. Checking WindowText is enough
    // because both roles are set together below.
    if (palette().color(QPalette::WindowText) == color) return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

PillLabel::PillLabel(const QString &icon, const QString &text, Style style, QWidget *parent)
    : QWidget(parent), icon_(icon), text_(text), style_(std::move(style)) {
    // With a fixed policy the layout takes sizeHint() as it is, so each change of content must
    // call updateGeometry() or the pill keeps its old width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A dot takes precedence over the icon in both sizeHint() and paintEvent(), also when
// setIconAndText() gives another icon later.
void PillLabel::setDot(QColor dotColor, int dotSize) {
    dot_ = dotColor;
    dotSize_ = dotSize;
    updateGeometry();
    update();
}

void PillLabel::setIconAndText(const QString &icon, const QString &text) {
    if (icon == icon_ && text == text_) return;
    icon_ = icon;
    text_ = text;
    updateGeometry();
    update();
}

QFont PillLabel::font() const { return uiFont(style_.fontSize, style_.fontWeight, style_.letterSpacing); }

QSize PillLabel::sizeHint() const {
    // The advance counts the letter spacing after the last character too; taking it off keeps the
    // right padding at 12. With the default style, an icon and an advance of 40.2, the width is 12
    // + 20 + 39.6 + 12 = 83.6, rounded up to 84.
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text_) - style_.letterSpacing;
    const int lead = dot_ ? dotSize_ + 7 : (icon_.isEmpty() ? 0 : style_.iconSize + 6);
    return QSize(qCeil(12 + lead + textWidth + 12), style_.height);
}

void PillLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    // The half pixel inset puts the 1 pixel border on whole pixels and inside the widget, so it is
    // neither blurred nor cut off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // Fill and border are optional and skipped when empty. The foreground is called without a
    // check, so each style must set it; it also colours the icon when the style has no icon tone.
    if (style_.fill) painter.fillPath(path, style_.fill(ui));
    if (style_.border) {
        painter.setPen(QPen(style_.border(ui), 1));
        painter.drawPath(path);
    }
    // These offsets must match those in sizeHint(): 12 of padding, then the dot and 7 or the icon
    // and 6. Otherwise the text runs past the pill's end.
    qreal x = 12;
    const qreal cy = height() / 2.0;
    if (dot_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*dot_);
        painter.drawEllipse(QPointF(x + dotSize_ / 2.0, cy), dotSize_ / 2.0, dotSize_ / 2.0);
        x += dotSize_ + 7;
    } else if (!icon_.isEmpty()) {
        const QColor iconColor = style_.icon ? style_.icon(ui) : style_.foreground(ui);
        MaterialIcon::paint(&painter, QRectF(x, cy - style_.iconSize / 2.0, style_.iconSize, style_.iconSize), icon_,
                            iconColor);
        x += style_.iconSize + 6;
    }
    const QFont f = font();
    painter.setFont(f);
    painter.setPen(style_.foreground(ui));
    const QFontMetricsF metrics(f);
    // The point given is the text's baseline. With a height of 26, an ascent of 10 and a descent
    // of 3 it lies at 13 + 3.5 = 16.5, so the text spans 6.5 to 19.5 and is centred on 13.
    painter.drawText(QPointF(x, cy + (metrics.ascent() - metrics.descent()) / 2), text_);
}

// All four tones are fixed, so the badge looks the same under every theme. The icon size keeps the
// default of Style.
PillLabel::Style glassBadgeStyle() {
    PillLabel::Style style;
    style.fill = fixedTone(QColor(255, 255, 255, 20));
    style.border = fixedTone(QColor(255, 255, 255, 46));
    style.foreground = fixedTone(QColor(0xf8, 0xfa, 0xfc, 235));
    style.icon = fixedTone(QColor(0x67, 0xe8, 0xf9));
    style.fontSize = 10.5;
    style.fontWeight = QFont::Bold;
    style.letterSpacing = 1.0;
    style.height = 28;
    return style;
}

IconTile::IconTile(const QString &icon, int size, int iconSize, Tone fill, Tone border, Tone iconColor,
                   QWidget *parent)
    : QWidget(parent), icon_(icon), iconSize_(iconSize), fill_(std::move(fill)), border_(std::move(border)),
      iconColor_(std::move(iconColor)) {
    setFixedSize(size, size);
}

void IconTile::setTones(Tone fill, Tone border, Tone iconColor) {
    fill_ = std::move(fill);
    border_ = std::move(border);
    iconColor_ = std::move(iconColor);
    update();
}

void IconTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    if (fill_) painter.fillPath(path, fill_(ui));
    if (border_) {
        painter.setPen(QPen(border_(ui), 1));
        painter.drawPath(path);
    }
    // Centres the icon: a tile of 40 with an icon of 24 leaves 8 on each side. Unlike the fill and
    // the border, the icon's tone must not be empty.
    const qreal x = (width() - iconSize_) / 2.0, y = (height() - iconSize_) / 2.0;
    MaterialIcon::paint(&painter, QRectF(x, y, iconSize_, iconSize_), icon_, iconColor_(ui));
}

namespace {

// Replaces the colour's own alpha rather than multiplying it.
QColor faded(const QColor &color, qreal alpha) {
    QColor c = color;
    c.setAlphaF(float(alpha));
    return c;
}

// Serves both ButtonIcon and buttonTextColor(), so that an icon and text painted elsewhere get one
// colour for a kind.
QColor buttonForeground(ButtonKind kind, const QWidget *button) {
    const AppThemeData &theme = AppTheme::of(button);
    switch (kind) {
    case ButtonKind::filled: return theme.filledButtonForeground;
    case ButtonKind::outlined: return theme.ui.text;
    case ButtonKind::text: return theme.ui.primary;
    }
    return theme.ui.text;
}

// Draws a button's icon again in its text colour whenever the theme of its
// window changes.
class ButtonIcon : public QObject {
public:
    // The button owns this object. No icon is drawn here: the first comes with the next watched
    // event, such as Polish or Show.
    ButtonIcon(QPushButton *button, ButtonKind kind, QString icon)
        : QObject(button), kind_(kind), icon_(std::move(icon)) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::Show: apply(static_cast<QPushButton *>(watched)); break;
        // A busy spinner held the icon: the theme may have changed meanwhile.
        case QEvent::DynamicPropertyChange:
            if (static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "busyIcon")
                apply(static_cast<QPushButton *>(watched));
            break;
        default: break;
        }
        // The filter only observes; the button still gets each event.
        return false;
    }

private:
    void apply(QPushButton *button) {
        // Returns before applied_ is updated, so a colour that changed while the button was busy
        // still counts as new when busyIcon is cleared.
        if (button->property("busyIcon").toBool()) return;
        const QColor color = buttonForeground(kind_, button);
        // applied_ starts as an invalid colour, which equals no theme colour, so the first call
        // draws.
        if (applied_ == color) return;
        applied_ = color;
        setButtonIcon(button, icon_, 18, color, faded(AppUiTheme::of(button).text, 0.38));
    }

    ButtonKind kind_;
    QString icon_;
    QColor applied_;
};

} // namespace

void styleButton(QPushButton *button, ButtonKind kind, const QString &icon) {
    switch (kind) {
    case ButtonKind::filled: AppTheme::setRole(button, AppWidgetRole::none); break;
    case ButtonKind::outlined: AppTheme::setRole(button, AppWidgetRole::outlinedButton); break;
    case ButtonKind::text: AppTheme::setRole(button, AppWidgetRole::textButton); break;
    }
    // Pass an icon only once per button: each such call adds another ButtonIcon, and the earlier
    // one goes on drawing its own icon.
    if (!icon.isEmpty()) new ButtonIcon(button, kind, icon);
    button->setCursor(Qt::PointingHandCursor);
}

QColor buttonTextColor(ButtonKind kind, const QWidget *button) { return buttonForeground(kind, button); }

void setButtonIcon(QPushButton *button, const QString &icon, int size, const QColor &color,
                   const QColor &disabledColor) {
    if (button->property("busyIcon").toBool()) return;
    QIcon drawn = MaterialIcon::icon(icon, size, color);
    // A pixmap of its own for the disabled mode fixes that colour, instead of leaving QIcon to
    // derive one from the normal pixmap.
    drawn.addPixmap(MaterialIcon::pixmap(icon, size, disabledColor, 1.0), QIcon::Disabled);
    button->setIcon(drawn);
    button->setIconSize(QSize(size, size));
}

// Takes no colour from the theme: a pale tint fades from 0.11 alpha at the top to 0.06 at the
// bottom, under a faint white border.
void GlassPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, faded(QColor(0xe0, 0xf2, 0xfe), 0.11));
    fill.setColorAt(1, faded(QColor(0xe0, 0xf2, 0xfe), 0.06));
    painter.fillPath(shape, fill);
    painter.setPen(QPen(faded(Qt::white, 0.16), 1));
    painter.drawPath(shape);
}

ToneBox::ToneBox(Tone fill, Tone border, QWidget *parent)
    : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)) {}

void ToneBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // Either tone may be empty, which leaves out the fill or the border.
    if (fill_) painter.fillPath(shape, fill_(ui));
    if (border_) {
        painter.setPen(QPen(border_(ui), 1));
        painter.drawPath(shape);
    }
}

HoverAnimator::HoverAnimator(QWidget *widget, int durationMs, std::function<void(qreal)> onValue)
    : QObject(widget), onValue_(std::move(onValue)) {
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(Motion::duration(durationMs));
    animation_.setEasingCurve(Motion::easeOut());
    // value_ is stored before the callback runs, so value() is already current inside it.
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        value_ = value.toReal();
        onValue_(value_);
    });
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

void HoverAnimator::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    // With no duration there is nothing to run, so the end value is reported at once, in a single
    // call.
    if (animation_.duration() <= 0) {
        value_ = hovered ? 1.0 : 0.0;
        onValue_(value_);
        return;
    }
    // A turn halfway starts from the value reached, so nothing jumps: if the pointer leaves at
    // 0.4, the value runs from 0.4 to 0. The duration stays the same for the shorter way.
    const qreal from = value_;
    animation_.stop();
    animation_.setStartValue(from);
    animation_.setEndValue(hovered ? 1.0 : 0.0);
    animation_.start();
}

bool HoverAnimator::eventFilter(QObject *, QEvent *event) {
    if (event->type() == QEvent::Enter) setHovered(true);
    if (event->type() == QEvent::Leave) setHovered(false);
    return false;
}

} // namespace tovran
