/*
 * A selectable, word-wrapped plain-text label that draws its own rounded background. The
 * background colour is looked up at each paint, while the text colour lives in the palette and is
 * refreshed on the events that can bring a new theme or parent.
 */
#include "features/app_update/widgets/update_message_panel.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tovran {

UpdateMessagePanel::UpdateMessagePanel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(uiFont(13.5));
    setContentsMargins(14, 12, 14, 12);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyColors();
}

bool UpdateMessagePanel::event(QEvent *event) {
    const bool handled = QLabel::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
    case QEvent::Show: applyColors(); break;
    default: break;
    }
    return handled;
}

void UpdateMessagePanel::applyColors() {
    const QColor color = AppTheme::of(this).scheme.onErrorContainer;
    // Setting the palette only on a real difference avoids needless change events and repaints.
    if (palette().color(QPalette::WindowText) == color) return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void UpdateMessagePanel::paintEvent(QPaintEvent *event) {
    {
        // This painter must end before QLabel paints, as a widget takes one active painter at a
        // time; the inner block sees to that.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), AppTheme::panelRadius, AppTheme::panelRadius);
        painter.fillPath(shape, AppTheme::of(this).ui.dangerSurface);
    }
    QLabel::paintEvent(event);
}

} // namespace tovran
