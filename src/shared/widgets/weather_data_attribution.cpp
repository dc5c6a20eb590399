/*
 * Lays out a fixed caption with the provider's logo beside it, or the provider's name as text when
 * the logo file yields no usable picture. The constructor makes that choice once, and showsLogo_
 * keeps it for later styling. Fonts and colours come from the theme through applyTheme(), which
 * runs at construction, at each show and on palette, style or parent changes.
 */
#include "shared/widgets/weather_data_attribution.h"

#include "shared/theme/app_theme.h"
#include "shared/widgets/plain_text.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace tovran {

namespace {

constexpr int logoHeight = 20;
constexpr int gapBeforeLogo = 8;

// Draws the logo itself at paint time, so it stays sharp at any scale: a
// vector logo is rendered, a raster one is scaled with smooth filtering.
class LogoLabel : public QLabel {
public:
    explicit LogoLabel(const QString &path, QWidget *parent) : QLabel(parent) {
        // Only the extension picks the branch. A file that cannot be read leaves aspect_ at 0,
        // which isLoaded() takes as failure.
        if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            auto renderer = std::make_unique<QSvgRenderer>(path);
            if (renderer->isValid()) {
                const QRectF box = renderer->viewBoxF();
                // A view box without height would mean dividing by zero, so it counts as not
                // loaded. A 120 x 40 box gives 3, hence a label of 60 x 20.
                aspect_ = box.height() > 0 ? box.width() / box.height() : 0;
                svg_ = std::move(renderer);
            }
        } else {
            QImageReader reader(path);
            image_ = reader.read();
            // The cast keeps the fraction: a 50 x 100 image gives 0.5, where integer division
            // would give 0 and reject it.
            if (!image_.isNull()) aspect_ = qreal(image_.width()) / image_.height();
        }
        if (!isLoaded()) return;
        const QSize logical(qMax(1, qRound(logoHeight * aspect_)), logoHeight);
        setFixedSize(logical);
        // A picture is what assistive technology should announce.
        setPixmap(render(logical, devicePixelRatioF()));
    }

    bool isLoaded() const { return aspect_ > 0; }

protected:
    // Replaces QLabel's own painting, so the pixmap set in the constructor is not what appears on
    // screen.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(painter, QRectF(rect()));
    }

private:
    void draw(QPainter &painter, const QRectF &target) const {
        if (svg_) {
            svg_->render(&painter, target);
        } else {
            painter.drawImage(target, image_);
        }
    }

    // With the ratio set on the pixmap, drawing stays in logical units: 60 x 20 at ratio 2
    // allocates 120 x 40 pixels but is still drawn into a 60 x 20 target.
    QPixmap render(QSize logical, qreal ratio) const {
        QPixmap pixmap(logical * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        draw(painter, QRectF(QPointF(0, 0), QSizeF(logical)));
        return pixmap;
    }

    std::unique_ptr<QSvgRenderer> svg_;
    QImage image_;
    qreal aspect_ = 0;
};

AppTextStyle creditStyle(const AppThemeData &theme, int weight) {
    return theme.textTheme.bodySmall.withSize(10.5)
        .withWeight(weight)
        .withLineHeight(1.0)
        .withColor(theme.scheme.onSurfaceVariant);
}

} // namespace

const QString WeatherDataAttribution::providerName = QStringLiteral("Weather Underground");

QString WeatherDataAttribution::defaultLogoPath() {
    return QStringLiteral(":/assets/images/partners/WeatherUnderground.svg");
}

WeatherDataAttribution::WeatherDataAttribution(Qt::Alignment textAlignment, QMargins padding, QWidget *parent,
                                               const QString &logoPath)
    : QWidget(parent) {
    const bool centred = textAlignment & Qt::AlignHCenter;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(0);

    text_ = new PlainLabel(QStringLiteral("Data provided by"), this);
    // Only the horizontal part of the caller's alignment is kept.
    text_->setAlignment((textAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);

    auto *logo = new LogoLabel(logoPath, this);
    showsLogo_ = logo->isLoaded();
    if (showsLogo_) {
        provider_ = logo;
        provider_->setAccessibleName(providerName);
    } else {
        // Already a child of this widget, the empty label would otherwise stay in it outside the
        // layout.
        delete logo;
        provider_ = new PlainLabel(providerName, this);
        provider_->setAlignment(Qt::AlignVCenter);
    }

    // Two equal stretches share the spare width and so centre the row; the trailing one alone
    // pushes it to the start.
    if (centred) row->addStretch(1);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    row->addSpacing(gapBeforeLogo);
    row->addWidget(provider_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    applyTheme();
}

bool WeatherDataAttribution::showsLogo() const { return showsLogo_; }

void WeatherDataAttribution::applyTheme() {
    const AppThemeData &theme = AppTheme::of(this);
    creditStyle(theme, 600).withLetterSpacing(0.15).applyTo(text_);
    if (!showsLogo_) creditStyle(theme, 700).applyTo(provider_);
}

void WeatherDataAttribution::changeEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange: applyTheme(); break;
    default: break;
    }
    QWidget::changeEvent(event);
}

void WeatherDataAttribution::showEvent(QShowEvent *event) {
    // Picks up a theme that changed while the widget was hidden.
    applyTheme();
    QWidget::showEvent(event);
}

} // namespace tovran
