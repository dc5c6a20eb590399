#include "shared/widgets/card_dialog.h"

#include "shared/platform/window_translucency.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/soft_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace tovran {

namespace {
constexpr int seeThroughMargin = 18;
constexpr qreal cornerRadius = 6;
constexpr qreal shadowBlur = 14;
constexpr qreal shadowDrop = 4;
// A sheet leaves this much of its window showing at either side and above it.
constexpr int sheetInset = 12;
} // namespace

CardDialog::CardDialog(QWidget *parent) : ConfirmationDialog(parent) {
    setWindowFlag(Qt::FramelessWindowHint);
    outer_ = new QVBoxLayout(this);
    card_ = new QWidget(this);
    outer_->addWidget(card_);
    applyChrome();
}

int CardDialog::shadowMargin() const { return seeThrough_ ? seeThroughMargin : 0; }

void CardDialog::setVisible(bool visible) {
    // Before the window exists: a see-through window needs an alpha channel
    // from the moment it is created.
    if (visible && !isVisible()) {
        applyChrome();
        if (sheetSize_.isValid()) placeAsSheet(sheetSize_);
    }
    ValueDialog::setVisible(visible);
}

void CardDialog::placeAsSheet(QSize size) {
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = window ? window->geometry()
                              : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800));
    const int margin = shadowMargin();
    const int width = qMax(1, qMin(size.width(), area.width() - 2 * sheetInset)) + 2 * margin;
    const int height = qMax(1, qMin(size.height(), area.height() - sheetInset)) + 2 * margin;
    resize(width, height);
    // The card's foot on the window's bottom edge; its shadow may fall beyond.
    move(area.center().x() - width / 2, area.bottom() + 1 - height + margin);
}

void CardDialog::applyChrome() {
    // A window made opaque keeps no alpha channel, so it cannot turn
    // see-through later; one made see-through can always turn opaque.
    const bool created = testAttribute(Qt::WA_WState_Created);
    const bool seeThrough =
        translucentWindowsComposited(this) && (!created || testAttribute(Qt::WA_TranslucentBackground));
    seeThrough_ = seeThrough;
    setAttribute(Qt::WA_TranslucentBackground, seeThrough);
    // Qt sets this with the translucency but never clears it again.
    setAttribute(Qt::WA_NoSystemBackground, seeThrough);
    const int margin = shadowMargin();
    outer_->setContentsMargins(margin, margin, margin, margin);
    update();
}

void CardDialog::paintEvent(QPaintEvent *) {
    const AppUiTheme ui = AppUiTheme::of(parentWidget() ? parentWidget() : this);
    QPainter painter(this);
    const QRectF box = QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!seeThrough_) {
        painter.fillRect(rect(), ui.panel);
        painter.setPen(QPen(ui.border, 1));
        painter.drawRect(box);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    const QImage shadow = softShadowImage(shape.translated(0, shadowDrop), QColor(0, 0, 0, ui.isDark ? 110 : 45),
                                          shadowBlur, devicePixelRatioF());
    painter.drawImage(box.topLeft() - QPointF(shadowBlur, shadowBlur) + QPointF(0, shadowDrop), shadow);
    painter.fillPath(shape, ui.panel);
    painter.setPen(QPen(ui.border, 1));
    painter.drawPath(shape);
}

} // namespace tovran
