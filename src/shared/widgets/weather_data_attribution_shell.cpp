/*
 * Stacks a page over a strip that holds the centred credit. The page takes the spare height, while
 * the strip stays as high as its content asks. The strip reads its colours from the theme at each
 * paint, so a palette or style change needs no more than a repaint.
 */
#include "shared/widgets/weather_data_attribution_shell.h"

#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/weather_data_attribution.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tovran {

namespace {

// The strip: panel fill with a 1-pixel top border.
class AttributionFooter : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        QPainter painter(this);
        painter.fillRect(rect(), ui.panel);
        painter.fillRect(QRect(0, 0, width(), 1), ui.border);
    }

    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
        QWidget::changeEvent(event);
    }
};

} // namespace

// A null child leaves the strip alone in the column. Otherwise the layout makes the page a child
// of the shell, and child_ turns null if the page is deleted first.
WeatherDataAttributionShell::WeatherDataAttributionShell(QWidget *child, QWidget *parent)
    : QWidget(parent), child_(child) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (child) column->addWidget(child, 1);

    footer_ = new AttributionFooter(this);
    footer_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *footerLayout = new QVBoxLayout(footer_);
    // The border takes the strip's first pixel row.
    footerLayout->setContentsMargins(0, 1, 0, 0);
    attribution_ = new WeatherDataAttribution(Qt::AlignHCenter, QMargins(16, 6, 16, 6), footer_);
    footerLayout->addWidget(attribution_);
    column->addWidget(footer_, 0);
}

} // namespace tovran
