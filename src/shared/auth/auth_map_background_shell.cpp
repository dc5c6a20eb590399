/*
 * Stacks the animated map, a painted tint and a transparent scroll area, each as large as the
 * shell, and centres the given content in the scrolled page. Each resize fits the three layers,
 * reports a changed available width, and only then measures the content to set the spacer above
 * it. That order matters, because a listener may rearrange the content and so change its height.
 */
#include "shared/auth/auth_map_background_shell.h"

#include "shared/splash/animated_map_background.h"
#include "shared/theme/splash_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace tovran {

using SplashColors::withAlpha;

namespace {

// Painted as a layer of its own between map and content, so neither has to know of the tint.
class ShellOverlay : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const QRectF area = rect();
        // Darkest at the top left, where the eye starts reading.
        QLinearGradient tint(area.topLeft(), area.bottomRight());
        tint.setColorAt(0.0, QColor(0x04, 0x0c, 0x1c, 214));
        tint.setColorAt(0.55, QColor(0x07, 0x16, 0x30, 150));
        tint.setColorAt(1.0, QColor(0x0a, 0x22, 0x48, 112));
        painter.fillRect(area, tint);
        // The radius is half the diagonal, so the last stop falls on the corners: an 800 by 600
        // shell gives 500, clear at 300 and darkest at 500.
        QRadialGradient vignette(area.center(), 0.5 * std::hypot(area.width(), area.height()));
        vignette.setColorAt(0.0, withAlpha(SplashColors::lightBlue, 0.05));
        vignette.setColorAt(0.6, Qt::transparent);
        vignette.setColorAt(1.0, QColor(0, 0, 0, 90));
        painter.fillRect(area, vignette);
    }
};

// The scrolled page: as tall as its content needs at the view's width. Its
// minimum is left out on purpose: a layout's minimum height is taken at its
// narrowest width, where every text wraps, and would leave a tall gap.
class ShellPage : public QWidget {
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override { return {0, 0}; }
};

const QString scrollSheet = QStringLiteral(
    "QScrollArea { background: transparent; border: none; }"
    "QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px; }"
    "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; min-height: 40px; }"
    "QScrollBar::handle:vertical:hover { background: rgba(255,255,255,100); }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");

} // namespace

// The three layers are created back to front, and later siblings stack above earlier ones.
// Reordering these members would change what covers what.
AuthMapBackgroundShell::AuthMapBackgroundShell(QWidget *content, QWidget *parent)
    : QWidget(parent), background_(new AnimatedMapBackground(this)), overlay_(new ShellOverlay(this)),
      scroll_(new QScrollArea(this)), content_(content) {
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Tab goes from control to control, and the area scrolls to each by itself.
    scroll_->setFocusPolicy(Qt::NoFocus);

    auto *page = new ShellPage;
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(page);
    column_ = column;
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    // The column owns this spacer once it is added; the pointer is kept so that centre() can
    // resize it.
    topSpace_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(topSpace_);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addStretch(1);
    // With stretch 100 against 1 on each side, the content takes nearly all the width until it
    // reaches its maximum. The side stretches then share the remainder equally.
    row->addWidget(content, 100);
    row->addStretch(1);
    column->addLayout(row);
    // Takes up the height left below, so the content stays at the top offset that centre() sets.
    column->addStretch(1);

    scroll_->setWidget(page);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(scrollSheet);
    scroll_->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns the page's background filling on and would hide the
    // map.
    page->setAutoFillBackground(false);
}

int AuthMapBackgroundShell::availableWidth() const { return availableWidthFor(width()); }

void AuthMapBackgroundShell::resizeEvent(QResizeEvent *) {
    background_->setGeometry(rect());
    overlay_->setGeometry(rect());
    scroll_->setGeometry(rect());
    // The layout choice goes by the whole width, whether or not a scroll bar shows.
    const int available = availableWidthFor(width());
    // The last width starts at -1, so the first resize always reports. Shells up to 48 px wide all
    // count as 0.
    if (available != lastWidth_) {
        lastWidth_ = available;
        emit availableWidthChanged(available);
    }
    centre();
}

void AuthMapBackgroundShell::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Measures again, since the content may have changed while hidden without any resize.
    centre();
}

void AuthMapBackgroundShell::centre() {
    const int width = qMin(content_->maximumWidth(), availableWidth());
    const int contentHeight =
        content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    // A shell 800 high with content of 500 gives (800 - 48 - 500) / 2 = 126. Content taller than
    // the room gives 0 and scrolls.
    const int top = qMax(0, (height() - 2 * padding - contentHeight) / 2);
    if (top == topSpace_->sizeHint().height()) return;
    topSpace_->changeSize(0, top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // A spacer changed after it was added takes effect only once its layout is invalidated.
    column_->invalidate();
}

} // namespace tovran
