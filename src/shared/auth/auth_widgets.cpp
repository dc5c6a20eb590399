/*
 * Supplies the themed parts of the sign-in screens: labels, pills, tiles, boxes, and style sheets
 * for standard controls. Colours are mostly passed as tones, functions that pick a colour from the
 * theme's set, and are resolved late against the widget itself. Painted widgets resolve them on
 * each paint, while labels and styled controls do so on events such as polish and show. The hover
 * helper works apart from this and only feeds a value from 0 to 1 to its callback.
 */
#include "shared/auth/auth_widgets.h"

#include "shared/widgets/material_icon.h"
#include "shared/widgets/motion.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace tovran {

// For a colour that must stay the same in every theme: the theme's set is ignored.
Tone fixedTone(QColor color) {
    return [color](const UiColors &) { return color; };
}

ToneLabel::ToneLabel(const QString &text, const QFont &font, Tone tone, QWidget *parent)
    : QLabel(text, parent), tone_(std::move(tone)) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    applyTone();
}

void ToneLabel::setTone(Tone tone) {
    tone_ = std::move(tone);
    applyTone();
}

// The base class handles the event first, so the tone is applied on top of whatever palette that
// leaves. A new style or parent can change which colours apply, hence the lookup on these events.
bool ToneLabel::event(QEvent *event) {
    const bool handled = QLabel::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
    case QEvent::Show:
        applyTone();
        break;
    default:
        break;
    }
    return handled;
}

void ToneLabel::applyTone() {
    if (!tone_) return;
    const QColor color = tone_(AppColors::ui(this));
    // Skips a palette change, and the repaint it causes, when the colour is already right, as on
    // most repeated shows.
    if (palette().color(QPalette::WindowText) == color) return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

PillLabel::PillLabel(const QString &icon, const QString &text, Style style, QWidget *parent)
    : QWidget(parent), icon_(icon), text_(text), style_(std::move(style)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A dot takes the place of the icon in both measuring and painting. The width may change with it,
// so the layout is told as well as the painter.
void PillLabel::setDot(QColor dotColor, int dotSize) {
    dot_ = dotColor;
    dotSize_ = dotSize;
    updateGeometry();
    update();
}

QFont PillLabel::font() const { return uiFont(style_.fontSize, style_.fontWeight, style_.letterSpacing); }

QSize PillLabel::sizeHint() const {
    // Letter spacing is also added after the last letter, where it would push the text off centre,
    // so one is taken back.
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text_) - style_.letterSpacing;
    // The gaps of 7 and 6 and the margin of 12 must match those in paintEvent(). A dot of 8 before
    // a text of 60 gives 12 + 15 + 60 + 12 = 99.
    const int lead = dot_ ? dotSize_ + 7 : (icon_.isEmpty() ? 0 : style_.iconSize + 6);
    return QSize(qCeil(12 + lead + textWidth + 12), style_.height);
}

void PillLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const UiColors ui = AppColors::ui(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    if (style_.fill) painter.fillPath(path, style_.fill(ui));
    if (style_.border) {
        painter.setPen(QPen(style_.border(ui), 1));
        painter.drawPath(path);
    }
    qreal x = 12;
    const qreal cy = height() / 2.0;
    if (dot_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*dot_);
        painter.drawEllipse(QPointF(x + dotSize_ / 2.0, cy), dotSize_ / 2.0, dotSize_ / 2.0);
        x += dotSize_ + 7;
    } else if (!icon_.isEmpty()) {
        // The icon follows the text colour unless it has its own tone. The foreground tone is
        // called unchecked and must be set, while fill and border may be empty.
        const QColor iconColor = style_.icon ? style_.icon(ui) : style_.foreground(ui);
        MaterialIcon::paint(&painter, QRectF(x, cy - style_.iconSize / 2.0, style_.iconSize, style_.iconSize), icon_,
                            iconColor);
        x += style_.iconSize + 6;
    }
    const QFont f = font();
    painter.setFont(f);
    painter.setPen(style_.foreground(ui));
    const QFontMetricsF metrics(f);
    // drawText() takes the baseline, so the text is centred by its ascent and descent. In a pill
    // 28 high with ascent 12 and descent 3, the baseline is at 14 + 4.5 = 18.5.
    painter.drawText(QPointF(x, cy + (metrics.ascent() - metrics.descent()) / 2), text_);
}

IconTile::IconTile(const QString &icon, int size, int iconSize, Tone fill, Tone border, Tone iconColor,
                   QWidget *parent)
    : QWidget(parent), icon_(icon), iconSize_(iconSize), fill_(std::move(fill)), border_(std::move(border)),
      iconColor_(std::move(iconColor)) {
    setFixedSize(size, size);
}

// The tile's size is fixed, so new tones need a repaint but no new layout. Fill and border may be
// empty; the icon colour may not.
void IconTile::setTones(Tone fill, Tone border, Tone iconColor) {
    fill_ = std::move(fill);
    border_ = std::move(border);
    iconColor_ = std::move(iconColor);
    update();
}

void IconTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const UiColors ui = AppColors::ui(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    if (fill_) painter.fillPath(path, fill_(ui));
    if (border_) {
        painter.setPen(QPen(border_(ui), 1));
        painter.drawPath(path);
    }
    const qreal x = (width() - iconSize_) / 2.0, y = (height() - iconSize_) / 2.0;
    MaterialIcon::paint(&painter, QRectF(x, y, iconSize_, iconSize_), icon_, iconColor_(ui));
}

namespace {

// Keeps the alpha, which the plain colour name would drop; the disabled colours depend on it.
QString css(const QColor &color) { return color.name(QColor::HexArgb); }

QString buttonSheet(ButtonKind kind, const UiColors &ui) {
    // Disabled colours are the theme's text colour at 12% for the fill and 38% for the label, so
    // they follow light and dark themes.
    const QColor disabledFill = QColor::fromRgbF(ui.text.redF(), ui.text.greenF(), ui.text.blueF(), 0.12f);
    const QColor disabledText = QColor::fromRgbF(ui.text.redF(), ui.text.greenF(), ui.text.blueF(), 0.38f);
    switch (kind) {
    case ButtonKind::filled:
        return QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; border-radius: 4px;"
                              " padding: 8px 13px; font-size: 13px; font-weight: 600; }"
                              "QPushButton:hover { background-color: %3; }"
                              "QPushButton:disabled { background-color: %4; color: %5; }")
            .arg(css(ui.primary), css(ui.onPrimary), css(ui.primary.lighter(110)), css(disabledFill),
                 css(disabledText));
    // Padding is one pixel less than on the filled kind to make up for the border: 7 + 1 equals 8
    // and 12 + 1 equals 13. Both kinds therefore come out the same size side by side.
    case ButtonKind::outlined:
        return QStringLiteral("QPushButton { background-color: transparent; color: %1; border: 1px solid %2;"
                              " border-radius: 4px; padding: 7px 12px; font-size: 13px; font-weight: 600; }"
                              "QPushButton:hover { background-color: %3; }"
                              "QPushButton:disabled { color: %4; }")
            .arg(css(ui.text), css(ui.borderStrong), css(ui.panelMuted), css(disabledText));
    case ButtonKind::text:
        return QStringLiteral("QPushButton { background-color: transparent; color: %1; border: none;"
                              " border-radius: 4px; padding: 0px 10px; min-height: 34px; font-size: 13px;"
                              " font-weight: 600; }"
                              "QPushButton:hover { background-color: %2; }"
                              "QPushButton:disabled { color: %3; }")
            .arg(css(ui.primary), css(ui.panelMuted), css(disabledText));
    }
    return {};
}

// Must match the label colours in buttonSheet(), or an icon would differ from the text beside it.
QColor buttonForeground(ButtonKind kind, const UiColors &ui) {
    switch (kind) {
    case ButtonKind::filled: return ui.onPrimary;
    case ButtonKind::outlined: return ui.text;
    case ButtonKind::text: return ui.primary;
    }
    return ui.text;
}

// Rebuilds a widget's style sheet from the current theme on polish and on each show. It is a child
// of the widget, so it needs no other owner. It replaces the whole sheet, so a sheet set
// elsewhere, or by a second instance on the same widget, would be overwritten.
class ToneSheet : public QObject {
public:
    ToneSheet(QWidget *widget, std::function<QString(const UiColors &)> sheet, std::function<void(QWidget *)> extra)
        : QObject(widget), sheet_(std::move(sheet)), extra_(std::move(extra)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
            auto *widget = static_cast<QWidget *>(watched);
            const QString sheet = sheet_(AppColors::ui(widget));
            // Setting a sheet restyles the widget even when the text is the same, so an unchanged
            // one is left alone.
            if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
            if (extra_) extra_(widget);
        }
        // The event is only observed and still reaches the widget.
        return false;
    }

private:
    std::function<QString(const UiColors &)> sheet_;
    std::function<void(QWidget *)> extra_;
};

QColor faded(const QColor &color, qreal alpha) {
    QColor c = color;
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

void applyToneSheet(QWidget *widget, std::function<QString(const UiColors &)> sheet) {
    new ToneSheet(widget, std::move(sheet), nullptr);
}

void styleButton(QPushButton *button, ButtonKind kind, const QString &iconName) {
    auto setIcon = [kind, iconName](QWidget *widget) {
        if (iconName.isEmpty()) return;
        auto *button = static_cast<QPushButton *>(widget);
        // A button showing a busy spinner keeps it.
        if (button->property("busyIcon").toBool()) return;
        const UiColors ui = AppColors::ui(button);
        QIcon icon = MaterialIcon::icon(iconName, 18, buttonForeground(kind, ui));
        // Gives the disabled state its own pixmap at the same 38% as the disabled label; otherwise
        // Qt would derive a greyed one.
        icon.addPixmap(MaterialIcon::pixmap(iconName, 18, faded(ui.text, 0.38), 1.0), QIcon::Disabled);
        button->setIcon(icon);
        button->setIconSize(QSize(18, 18));
    };
    new ToneSheet(button, [kind](const UiColors &ui) { return buttonSheet(kind, ui); }, setIcon);
    button->setCursor(Qt::PointingHandCursor);
}

// On focus the border grows from 1 to 2 px and the side padding shrinks from 8 to 7, so the text
// does not shift sideways. The error rules come after the plain focus rule and also match a
// focused field, so a field with an error keeps the danger colour while typing.
void styleLineEdit(QLineEdit *field) {
    applyToneSheet(field, [](const UiColors &ui) {
        return QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3; border-radius: 4px;"
                              " padding: 0px 8px; min-height: 38px; font-size: 13.5px;"
                              " selection-background-color: %4; selection-color: %5; }"
                              "QLineEdit:focus { border: 2px solid %6; padding: 0px 7px; }"
                              "QLineEdit[appError=\"true\"] { border: 1px solid %7; }"
                              "QLineEdit[appError=\"true\"]:focus { border: 2px solid %7; padding: 0px 7px; }"
                              "QLineEdit:disabled { color: %8; }")
            .arg(css(ui.inputFill), css(ui.text), css(ui.border), css(ui.selected), css(ui.onSelected),
                 css(ui.primary), css(ui.danger), css(faded(ui.text, 0.38)));
    });
}

// The sheet selects on the "appError" property, but Qt does not re-evaluate such selectors when a
// property changes. Unpolishing and polishing again makes the new border appear. A field never
// marked reads as false, so clearing it does nothing.
void setFieldError(QLineEdit *field, bool hasError) {
    if (field->property("appError").toBool() == hasError) return;
    field->setProperty("appError", hasError);
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

void styleCheckBox(QCheckBox *box) {
    // The sheet has no rule for the box itself, so its colours are supplied through the palette.
    auto boxColours = [](QWidget *widget) {
        const UiColors ui = AppColors::ui(widget);
        QPalette p = widget->palette();
        p.setColor(QPalette::Base, ui.inputFill);
        p.setColor(QPalette::Text, ui.primary);
        p.setColor(QPalette::Window, ui.panel);
        if (p != widget->palette()) widget->setPalette(p);
    };
    new ToneSheet(box, [](const UiColors &ui) {
        return QStringLiteral("QCheckBox { color: %1; spacing: 10px; font-size: 13px; }"
                              "QCheckBox:disabled { color: %2; }")
            .arg(css(ui.text), css(faded(ui.text, 0.38)));
    }, boxColours);
    box->setCursor(Qt::PointingHandCursor);
}

// Uses fixed pale colours instead of the theme's, with a fill that fades from 11% at the top to 6%
// at the bottom so the backdrop shows through.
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

// An empty fill or border tone leaves that part out, so the box can be an outline or a plain
// surface.
void ToneBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const UiColors ui = AppColors::ui(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (fill_) painter.fillPath(shape, fill_(ui));
    if (border_) {
        painter.setPen(QPen(border_(ui), 1));
        painter.drawPath(shape);
    }
}

// Watches the widget's enter and leave events through a filter and lives as its child. The
// callback is called unchecked, so it must be set.
HoverAnimator::HoverAnimator(QWidget *widget, int durationMs, std::function<void(qreal)> onValue)
    : QObject(widget), onValue_(std::move(onValue)) {
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(Motion::duration(durationMs));
    animation_.setEasingCurve(Motion::easeOut());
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
    // With no duration there is nothing to animate, so the end value is reported at once.
    if (animation_.duration() <= 0) {
        value_ = hovered ? 1.0 : 0.0;
        onValue_(value_);
        return;
    }
    // Starts from the value reached so far, so a quick leave does not jump: left at 0.4, it runs
    // from 0.4 down to 0. The run still takes the full duration.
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
