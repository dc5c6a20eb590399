/*
 * Spares unchanged widgets their painting by keeping the result as an image. `KeptPicture::draw`
 * is called by the painting code, which describes the look in a string. `KeptControlLook` works
 * from outside on standard controls: its event filter compares the control's present state with
 * the string stored beside the picture, and on a match draws the image in place of the control's
 * own painting. On a mismatch the control paints itself, and `takePicture` renders it anew once
 * the event loop turns.
 */
#include "shared/widgets/kept_picture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tovran {

void KeptPicture::draw(QPainter &painter, const QWidget *widget, const QString &look,
                       const std::function<void(QPainter &)> &paint) {
    // A widget rendered into a sharper image paints through a scaled painter
    // on a device of its own ratio: the larger of the two is what lands.
    const QTransform device = painter.deviceTransform();
    // The hypotenuse is the painter's horizontal scale, even when rotated. A painter scaled by 2
    // on a device of ratio 1 gives max(1, 2) = 2, so a 100 by 40 widget gets a 200 by 80 image.
    const qreal ratio = std::max(painter.device()->devicePixelRatioF(), std::hypot(device.m11(), device.m12()));
    const QSize pixels = (QSizeF(widget->size()) * ratio).toSize();
    // `paint` runs only when this test fails to match, so `look` must name everything the painting
    // depends on apart from size and ratio.
    if (image_.isNull() || look != look_ || image_.size() != pixels || image_.devicePixelRatio() != ratio) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        image_.fill(Qt::transparent);
        QPainter picture(&image_);
        // A painter opened on an image does not start with the widget's font.
        picture.setFont(widget->font());
        paint(picture);
        look_ = look;
        ++paintCount_;
    }
    painter.drawImage(QPointF(0, 0), image_);
}

namespace {

// An unset flag still takes a place, so "e-" and "-h" stay distinct.
QString flag(bool on, char letter) { return on ? QString(QLatin1Char(letter)) : QStringLiteral("-"); }

// Everything a style sheet or the style reads when painting the control.
QString controlLook(const QWidget *control) {
    QStringList look{QString::number(control->width()),
                     QString::number(control->height()),
                     flag(control->isEnabled(), 'e') + flag(control->testAttribute(Qt::WA_UnderMouse), 'h') +
                         flag(control->hasFocus(), 'f') + flag(control->isActiveWindow(), 'a') +
                         // Styles ring the focus only once the keyboard moved it.
                         flag(control->window()->testAttribute(Qt::WA_KeyboardFocusChange), 'k') +
                         flag(control->layoutDirection() == Qt::RightToLeft, 'r'),
                     QString::number(control->palette().cacheKey()),
                     control->font().key(),
                     control->styleSheet(),
                     QString::number(quintptr(control->style()), 16)};
    for (const QByteArray &name : control->dynamicPropertyNames())
        look << QString::fromLatin1(name) << control->property(name).toString();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        look << button->text() << QString::number(button->icon().cacheKey())
             << QStringLiteral("%1x%2").arg(button->iconSize().width()).arg(button->iconSize().height())
             << flag(button->isCheckable(), 'c') + flag(button->isChecked(), 'C') + flag(button->isDown(), 'd');
        if (const auto *push = qobject_cast<const QPushButton *>(control))
            look << flag(push->isDefault(), 'D') + flag(push->isFlat(), 'F') + flag(push->menu(), 'm');
        if (const auto *tool = qobject_cast<const QToolButton *>(control))
            look << QString::number(int(tool->toolButtonStyle())) << QString::number(int(tool->arrowType()))
                 << flag(tool->autoRaise(), 'r') + flag(tool->menu(), 'm') << QString::number(int(tool->popupMode()));
    } else if (const auto *label = qobject_cast<const QLabel *>(control)) {
        look << label->text() << QString::number(label->pixmap().cacheKey()) << QString::number(int(label->alignment()))
             << flag(label->wordWrap(), 'w') << QString::number(label->margin()) << QString::number(label->indent())
             << QString::number(int(label->textFormat()));
    } else if (const auto *combo = qobject_cast<const QComboBox *>(control)) {
        look << combo->currentText() << QString::number(combo->currentIndex())
             << QString::number(combo->itemIcon(combo->currentIndex()).cacheKey())
             << flag(combo->isEditable(), 'E') + flag(combo->view() && combo->view()->isVisible(), 'o') +
                    flag(combo->count() > 0, 'n');
    }
    // The separator keeps neighbouring values apart: widths and heights of 12, 3 and 1, 23 would
    // otherwise both read "123".
    return look.join(QLatin1Char('\x1f'));
}

bool keepable(const QWidget *control) {
    // Comparing meta-objects asks for the exact class: a subclass with its own may paint from
    // state that `controlLook` does not read.
    const QMetaObject *kind = control->metaObject();
    if (kind == &QPushButton::staticMetaObject || kind == &QToolButton::staticMetaObject ||
        kind == &QComboBox::staticMetaObject)
        return true;
    // A label whose text can be selected or edited, or whose links take the
    // keyboard, draws a selection or a focus frame of its own.
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return kind == &QLabel::staticMetaObject &&
               (label->textInteractionFlags() & ~Qt::TextInteractionFlags(Qt::LinksAccessibleByMouse)) == 0;
    return false;
}

} // namespace

KeptControlLook::KeptControlLook(QWidget *control) : QObject(control), control_(control) {
    control->installEventFilter(this);
}

void KeptControlLook::keep(QWidget *control) {
    // Calling this again for the same control does nothing, as the first watch is found among its
    // children.
    if (!control || of(control) || !keepable(control)) return;
    new KeptControlLook(control);
}

const KeptControlLook *KeptControlLook::of(const QWidget *control) {
    // Searches direct children only, or a container could be given the watch of a control inside
    // it.
    return control ? control->findChild<KeptControlLook *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool KeptControlLook::eventFilter(QObject *watched, QEvent *event) {
    if (watched != control_) return false;
    switch (event->type()) {
    case QEvent::Paint: {
        // The render in `takePicture` sends its paint event through this filter too; it must reach
        // the control, and would otherwise queue another picture.
        if (rendering_) return false;
        const qreal ratio = control_->devicePixelRatioF();
        // The cheap checks come first, so the look string is built only when an image of the right
        // size exists.
        if (!image_.isNull() && image_.devicePixelRatio() == ratio &&
            image_.size() == (QSizeF(control_->size()) * ratio).toSize() && controlLook(control_) == look_) {
            QPainter painter(control_);
            painter.drawImage(QPoint(0, 0), image_);
            ++keptPaints_;
            // Returning true ends the event here, so the control's own paint handler does not run.
            return true;
        }
        image_ = QImage();
        if (!pictureDue_) {
            pictureDue_ = true;
            // Rendering at once would start painting the control again inside its own paint event.
            // The flag lets several paints before the timer fires share one picture.
            QTimer::singleShot(0, this, &KeptControlLook::takePicture);
        }
        return false;
    }
    // What the look string cannot see: the application's style sheet, theme
    // or language changing.
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ApplicationFontChange:
    case QEvent::LanguageChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ThemeChange:
    case QEvent::ScreenChangeInternal:
        // The event still goes on to the control; its next paint finds no image and queues a new
        // one.
        image_ = QImage();
        return false;
    default:
        return false;
    }
}

void KeptControlLook::takePicture() {
    // Cleared before the early return, so a control hidden in the meantime can queue a picture
    // when it is painted again.
    pictureDue_ = false;
    if (!control_->isVisible() || control_->size().isEmpty()) return;
    const qreal ratio = control_->devicePixelRatioF();
    // The size is rounded just as in the paint check; a different rounding would make the image
    // fail that check every time.
    QImage image((QSizeF(control_->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Only what the control paints itself: a styled background is drawn
    // before its paint event, on screen as ever.
    const bool background = !control_->testAttribute(Qt::WA_NoSystemBackground);
    control_->setAttribute(Qt::WA_NoSystemBackground, true);
    rendering_ = true;
    // Empty flags leave out the window background and the child widgets, which go on painting
    // themselves.
    control_->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    rendering_ = false;
    // Puts the attribute back as it was: if it was off, `background` is true and this sets false.
    control_->setAttribute(Qt::WA_NoSystemBackground, !background);
    image_ = std::move(image);
    // Stored with the image it describes; the pair is used only while the control still yields the
    // same string.
    look_ = controlLook(control_);
}

} // namespace tovran
