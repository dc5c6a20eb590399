/*
 * Draws the raised buttons that float over the map: a general action button whose look can be
 * replaced, and a column of weather layer buttons that show whether their layer is on. Each button
 * paints through a kept picture, keyed by a string of the content and colours it is drawn from.
 * State flows one way in the layer column: a click only reports the layer's id through onToggle,
 * and the buttons change when the owner calls setLayers with the new state.
 */
#include "features/monitoring_map/widgets/floating_map_buttons.h"

#include "features/monitoring_map/widgets/map_card_painting.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/theme/readable_color.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tovran {

namespace {
// Extra height below a button's 40-pixel face. It enters the size, the painted box, the focus
// ring's margins and the column's spacing, which must all use the same value.
constexpr int shadowRoom = 3;

// A labelled pill fits its label; without one the button is a square.
QSize actionButtonSize(const QString &label) {
    if (label.trimmed().isEmpty()) return {40, 40 + shadowRoom};
    const qreal text = QFontMetricsF(uiFont(12, QFont::ExtraBold)).horizontalAdvance(label);
    // Left inset, badge, gap, text and right inset, matching the 45 and 55 used when painting. A
    // text 60.2 pixels wide gives 115.2, so the button is 116 x 43 and the text gets 116 - 55 = 61
    // pixels.
    return {int(std::ceil(10 + 26 + 9 + text + 10)), 40 + shadowRoom};
}

// The card takes the widget's area less the strip at the bottom, so a 43-pixel button has a
// 40-pixel face.
void paintButtonFrame(QPainter &painter, const QWidget *button, const QColor &outline) {
    const AppUiTheme ui = AppUiTheme::of(button);
    const QRectF box = QRectF(button->rect()).adjusted(0, 0, 0, -shadowRoom);
    // Focus is the application's shared ring's to show: an outline of the
    // button's own would draw a second ring inside it.
    MapCardPainting::paintCard(painter, box, ui.panelRaised, outline, 6, 1);
}

// Draws a disc 26 pixels across with a 15-pixel icon centred on it. The painter is restored
// afterwards, so the missing pen and the fill do not reach what the caller draws next.
void paintBadge(QPainter &painter, const QPointF &centre, const QColor &fill, const QString &icon, const QColor &color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, 13, 13);
    MaterialIcon::paint(&painter, QRectF(centre.x() - 7.5, centre.y() - 7.5, 15, 15), icon, color);
    painter.restore();
}

// What a floating button's picture depends on besides its own content.
QString lookOf(const AppUiTheme &ui, const QStringList &content) {
    QStringList look = content;
    for (const QColor &color : {ui.panelRaised, ui.border, ui.text}) look << color.name(QColor::HexArgb);
    // The separator keeps neighbouring parts apart: without it "ab", "c" and "a", "bc" would give
    // the same look. A new theme colour used in these buttons has to join the list above, or a
    // picture could outlive a change of it.
    return look.join(QLatin1Char('\x1f'));
}

// Replaces the colour's alpha and does not multiply it, so a colour that was already translucent
// gets exactly the given fraction.
QColor withAlpha(QColor color, double fraction) {
    color.setAlphaF(float(fraction));
    return color;
}
} // namespace

FloatingMapActionButton::FloatingMapActionButton(const QString &icon, const QString &label, const QString &tooltip,
                                                 QColor foreground, QColor background, QWidget *parent)
    : QAbstractButton(parent) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::setShadowMargins(this, QMargins(0, 0, 0, shadowRoom));
    // Seeds the hint with the 40 x 43 square, because setLook returns before measuring when the
    // first look equals the fields' initial values.
    sizeHint_ = actionButtonSize(QString());
    setLook(icon, label, foreground, background);
}

// Changes only what is drawn and the size. The tooltip and accessible name stay as the constructor
// set them.
void FloatingMapActionButton::setLook(const QString &icon, const QString &label, QColor foreground, QColor background) {
    // Handed over on every change of the page: the same look repaints nothing.
    if (icon == icon_ && label == label_ && foreground == foreground_ && background == background_) return;
    icon_ = icon;
    label_ = label;
    foreground_ = foreground;
    background_ = background;
    // Measured once per label: the page lays the button out on every change.
    sizeHint_ = actionButtonSize(label_);
    setFixedSize(sizeHint_);
    update();
}

QSize FloatingMapActionButton::sizeHint() const { return sizeHint_; }

void FloatingMapActionButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    picture_.draw(painter, this, lookOf(ui, {icon_, label_, foreground_.name(QColor::HexArgb),
                                                    background_.name(QColor::HexArgb)}),
                  [&](QPainter &p) {
                      paintButtonFrame(p, this, ui.border);
                      const bool square = label_.trimmed().isEmpty();
                      // Without a label the badge sits in the middle of the 40-pixel square. With
                      // one it is centred at 10 + 13 = 23, and ends at 36, nine pixels before the
                      // text.
                      paintBadge(p, QPointF(square ? 20 : 23, 20), background_, icon_, foreground_);
                      if (!square)
                          MapCardPainting::paintLine(p, QRectF(45, 0, width() - 55, 40), label_,
                                                     uiFont(12, QFont::ExtraBold), ui.text);
                  });
}

FloatingWeatherLayerButton::FloatingWeatherLayerButton(const WeatherLayerOptionModel &layer, QWidget *parent)
    : QAbstractButton(parent), layer_(layer) {
    setToolTip(layer.label);
    setAccessibleName(layer.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::setShadowMargins(this, QMargins(0, 0, 0, shadowRoom));
    // One width for both states, so toggling never shifts the column. The text has 156 - 55 = 101
    // pixels whichever wording is shown.
    setFixedSize(156, 40 + shadowRoom);
    setObjectName(QStringLiteral("layerButton_") + layer.id);
}

// Two layers get wording of their own, chosen by id. Others get a suffix: a label "Clouds" becomes
// "Clouds On".
QString FloatingWeatherLayerButton::activeLabel(const WeatherLayerOptionModel &layer) {
    if (layer.id == QLatin1String("rainfall")) return QStringLiteral("Hide Rainfall");
    if (layer.id == QLatin1String("wind_direction")) return QStringLiteral("Hide Wind Direction");
    return layer.label + QStringLiteral(" On");
}

// Sets the state without calling onToggle, so an owner can refresh the buttons from its callback
// without starting a loop.
void FloatingWeatherLayerButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    setAccessibleDescription(active ? QStringLiteral("On") : QStringLiteral("Off"));
    update();
}

QString FloatingWeatherLayerButton::shownText() const { return active_ ? activeLabel(layer_) : layer_.label; }

void FloatingWeatherLayerButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    // The on/off state enters the look only through the shown text. The two wordings of a layer
    // must therefore differ, or the outline and badge of the previous state could stay.
    picture_.draw(painter, this, lookOf(ui, {layer_.icon, shownText(), layer_.color.name(QColor::HexArgb)}),
                  [&](QPainter &p) {
                      paintButtonFrame(p, this, active_ ? withAlpha(layer_.color, 0.38) : ui.border);
                      paintBadge(p, QPointF(10 + 13, 20), withAlpha(layer_.color, active_ ? 0.18 : 0.12),
                                 layer_.icon, layer_.color);
                      // The accent colour as text, darkened or lightened where it would not read.
                      const QColor textColor = active_ ? readableOn(layer_.color, ui.panelRaised) : ui.text;
                      MapCardPainting::paintLine(p, QRectF(45, 0, width() - 55, 40), shownText(),
                                                 uiFont(12, QFont::ExtraBold), textColor);
                  });
}

WeatherLayerFloatingButtons::WeatherLayerFloatingButtons(const QList<WeatherLayerOptionModel> &layers, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The strip under each face counts towards the gap: 9 pixels of spacing plus 3 of strip leave
    // 12 between faces.
    column->setSpacing(12 - shadowRoom);
    for (const auto &layer : layers) {
        auto *button = new FloatingWeatherLayerButton(layer, this);
        const QString id = layer.id;
        // The id is captured by value, since the loop's layer is gone by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            if (onToggle) onToggle(id);
        });
        // Ids have to be unique: with a repeated one both buttons would stand in the column, but
        // only the later one would follow setLayers.
        buttons_.insert(id, button);
        column->addWidget(button, 0, Qt::AlignRight);
    }
    setLayers(layers);
}

// Updates the on/off state alone and adds or removes no buttons. An id without a button is
// skipped, and a button whose layer is not in the list keeps its state.
void WeatherLayerFloatingButtons::setLayers(const QList<WeatherLayerOptionModel> &layers) {
    for (const auto &layer : layers)
        if (auto *button = buttons_.value(layer.id)) button->setActive(layer.enabled);
}

} // namespace tovran
