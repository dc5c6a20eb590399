/*
 * Lays out a wrapping bar of map controls: a station count, a basemap list, two switches, a
 * barangay button and an advisory button. Control runs in a loop: a click calls one of the bar's
 * callbacks, the page decides, and setState() hands the result back to the controls. The switch
 * chips therefore do not change by themselves when clicked. The painted controls draw through a
 * kept picture, identified by a string of the theme and whatever else the drawing depends on.
 */
#include "features/monitoring_map/widgets/map_floating_controls.h"

#include "shared/widgets/flow_layout.h"
#include "features/monitoring_map/widgets/facebook_post_dialog.h"
#include "features/monitoring_map/widgets/map_card_painting.h"
#include "features/monitoring_map/models/barangay_focus_rules.h"
#include "core/config/map_config.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QToolButton>

namespace tovran {

namespace {

constexpr int chipHeight = 36;
// Used twice, as extra bottom margin in the layout and as the strip paintEvent() leaves under the
// card; both must match or the chips sit off centre.
constexpr int controlShadowRoom = 3;
const QColor kBlue = QColor::fromRgba(0xFF2563EB);

QFont chipFont() { return uiFont(12, QFont::DemiBold); }

// A Material switch drawn small: a rounded track and a round thumb.
void paintSwitch(QPainter &painter, const QRectF &box, bool on, const AppUiTheme &ui) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(on ? Qt::NoPen : QPen(ui.textMuted, 1.5));
    painter.setBrush(on ? ui.primary : ui.panelStrong);
    const qreal r = box.height() / 2;
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), r, r);
    // The thumb is larger when on. A switch 20 high gets a thumb of 14 when on and 10 when off,
    // centred half the height in from its end of the track.
    const qreal thumb = on ? box.height() - 6 : box.height() - 10;
    const QPointF centre(on ? box.right() - r : box.left() + r, box.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? ui.panelRaised : ui.textMuted);
    painter.drawEllipse(centre, thumb / 2, thumb / 2);
    painter.restore();
}

} // namespace

// "<n> Stations" with a sensors symbol.
class MapFloatingControls::InfoChip : public QWidget {
public:
    explicit InfoChip(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(chipHeight); }
    void setText(const QString &text) {
        // Without a change there is nothing to measure or repaint. Otherwise text_ is stored
        // first, because sizeHint() measures it.
        if (text == text_) return;
        text_ = text;
        setAccessibleName(text);
        setFixedWidth(sizeHint().width());
        update();
    }
    QString text() const { return text_; }
    QSize sizeHint() const override {
        // Left margin, symbol, gap, text and right margin. The paint code uses the same numbers:
        // text starts at 36 and has the width less 48, so rounding up keeps it from being elided.
        return {int(std::ceil(12 + 18 + 6 + QFontMetricsF(chipFont()).horizontalAdvance(text_) + 12)), chipHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const AppUiTheme ui = AppUiTheme::of(this);
        // The key holds the theme and the text, which are what the drawing varies with besides the
        // size. Anything new that changes the look has to join it.
        picture_.draw(painter, this, ui.key() + text_, [&](QPainter &p) {
            MapCardPainting::paintCard(p, QRectF(rect()), ui.panelMuted, ui.border, 6);
            MaterialIcon::paint(&p, QRectF(12, (height() - 18) / 2.0, 18, 18), QStringLiteral("sensors"), kBlue);
            MapCardPainting::paintLine(p, QRectF(36, 0, width() - 48, height()), text_, chipFont(), ui.text);
        });
    }

private:
    QString text_;
    KeptPicture picture_;
};

MapSwitchChip::MapSwitchChip(const QString &icon, const QString &text, std::optional<QColor> accent,
                             qreal switchScale, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), text_(text), accent_(accent), switchScale_(switchScale) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text);
    // Set once, since the width depends on the text and switch scale given here and not on the
    // state.
    setFixedSize(sizeHint());
}

// Shows the tip for the present state at once; setOn() swaps it on later changes.
void MapSwitchChip::setToolTips(const QString &whenOn, const QString &whenOff) {
    tipOn_ = whenOn;
    tipOff_ = whenOff;
    setToolTip(isChecked() ? tipOn_ : tipOff_);
}

// setChecked() does not pass through nextCheckState(), so handing a state back does not call
// onSwitched again.
void MapSwitchChip::setOn(bool on) {
    setChecked(on);
    setToolTip(on ? tipOn_ : tipOff_);
    setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
    update();
}

// QAbstractButton calls this on a click, and its own version would toggle the button. Here a chip
// that is off calls onSwitched(true) and stays off until setOn(true) arrives, so a refused change
// leaves nothing to undo.
void MapSwitchChip::nextCheckState() {
    // The page decides: the chip shows the new state once it is handed back.
    if (onSwitched) onSwitched(!isChecked());
}

QSize MapSwitchChip::sizeHint() const {
    const qreal text = QFontMetricsF(chipFont()).horizontalAdvance(text_);
    // The fixed parts add up to 50. At a scale of 0.76 the switch adds 34.96, so a text 60 wide
    // gives 144.96, rounded up to 145.
    return {int(std::ceil(10 + 18 + 6 + text + 8 + 46 * switchScale_ + 8)), chipHeight};
}

void MapSwitchChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    const bool on = isChecked();
    // Focus is the application's shared ring's to show; an outline of the
    // chip's own would draw a second ring inside it.
    const QString look = ui.key() + text_ + icon_ + (on ? QStringLiteral("|on") : QStringLiteral("|off"));
    picture_.draw(painter, this, look, [&](QPainter &p) {
        const QRectF box(rect());
        // A chip with an accent keeps its outline and symbol colour in both states, and the switch
        // alone shows which it is. Without an accent, both turn to the primary colour when on.
        const QColor outline = accent_ ? ui.border : (on ? ui.primary : ui.border);
        const QColor symbol = accent_ ? *accent_ : (on ? ui.primary : ui.textMuted);
        MapCardPainting::paintCard(p, box, ui.panelMuted, outline, 6);
        MaterialIcon::paint(&p, QRectF(10, (height() - 18) / 2.0, 18, 18), icon_, symbol);
        const qreal switchWidth = 46 * switchScale_;
        const qreal switchHeight = 26 * switchScale_;
        const qreal textLeft = 10 + 18 + 6;
        // Takes off the same margins, symbol and switch that sizeHint() adds, so the text has its
        // full width.
        MapCardPainting::paintLine(p, QRectF(textLeft, 0, width() - textLeft - 8 - switchWidth - 8, height()), text_,
                                   chipFont(), ui.text);
        paintSwitch(p, QRectF(width() - 8 - switchWidth, (height() - switchHeight) / 2, switchWidth, switchHeight), on,
                    ui);
    });
}

BarangaySelectorControlButton::BarangaySelectorControlButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("barangayButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A child of the button that takes its own clicks, so clearing does not also call onPressed.
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("clearBarangay"));
    clear_->setToolTip(QStringLiteral("Clear selected barangay"));
    clear_->setAccessibleName(QStringLiteral("Clear selected barangay"));
    clear_->setAutoRaise(true);
    clear_->setFixedSize(22, 22);
    clear_->setIconSize(QSize(16, 16));
    clear_->setCursor(Qt::PointingHandCursor);
    connect(clear_, &QToolButton::clicked, this, [this] {
        if (onClear) onClear();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onPressed) onPressed();
    });
    // Comes last because setChosen() shows or hides clear_ and restyles it.
    setChosen(std::nullopt);
}

bool BarangaySelectorControlButton::hasSelection() const { return hasBarangaySelection(chosen_); }

QString BarangaySelectorControlButton::label() const { return barangayButtonLabel(chosen_); }

void BarangaySelectorControlButton::setChosen(const std::optional<QString> &chosen) {
    // Stored first: hasSelection(), label() and sizeHint() below all read it.
    chosen_ = chosen;
    clear_->setVisible(hasSelection());
    setAccessibleName(label());
    setFixedSize(sizeHint());
    restyle();
    update();
}

QSize BarangaySelectorControlButton::sizeHint() const {
    // The text counts for at most 170 pixels. A label 200 wide gives a button of 216, or 242 with
    // a selection, which adds a gap of 4 and the 22-pixel clear button.
    const qreal text = std::min<qreal>(170, QFontMetricsF(chipFont()).horizontalAdvance(label()));
    return {int(std::ceil(12 + 18 + 6 + text + (hasSelection() ? 4 + 22 : 0) + 10)), chipHeight};
}

// The icon is a picture in a fixed colour, so it must be made again for a new theme. It uses the
// colour meant for the selected fill, since the clear button shows just when there is a selection.
// The style sheet is set on the child, so the change event it causes does not come back to this
// button's event().
void BarangaySelectorControlButton::restyle() {
    const AppUiTheme ui = AppUiTheme::of(this);
    clear_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 16, ui.onSelected));
    clear_->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 11px; }"
                                         "QToolButton:hover { background: rgba(127,127,127,40); }"));
}

void BarangaySelectorControlButton::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    // Holds the clear button 10 from the right edge, where paintEvent() ends the text early to
    // make room. In a button of 242 × 36 it sits at 210, 7.
    clear_->move(width() - 10 - 22, (height() - 22) / 2);
}

bool BarangaySelectorControlButton::event(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) restyle();
    return QAbstractButton::event(event);
}

void BarangaySelectorControlButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    const bool selected = hasSelection();
    const QString look = ui.key() + label() + (selected ? QStringLiteral("|chosen") : QString());
    picture_.draw(painter, this, look, [&](QPainter &p) {
        const QRectF box(rect());
        MapCardPainting::paintCard(p, box, selected ? ui.selected : ui.panelRaised, selected ? ui.primary : ui.border,
                                   6);
        MaterialIcon::paint(&p, QRectF(12, (height() - 18) / 2.0, 18, 18), QStringLiteral("location_city"),
                            selected ? ui.onSelected : ui.primary);
        const qreal textLeft = 12 + 18 + 6;
        // With a selection the text stops 36 short of the right edge: at a width of 242 it runs
        // from 36 to 206, the full 170.
        const qreal textRight = width() - 10 - (selected ? 22 + 4 : 0);
        const QFontMetricsF metrics(chipFont());
        // A long name is cut; the whole label then shows as the tooltip.
        const QString shown = elideWithToolTip(this, label(), metrics, std::min<qreal>(170, textRight - textLeft));
        p.setFont(chipFont());
        p.setPen(selected ? ui.onSelected : ui.text);
        p.drawText(QRectF(textLeft, 0, textRight - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    });
}

// The order is that of the combo box entries; the bar turns a chosen index into a name and a name
// from the state back into an index through this list.
const QStringList MapFloatingControls::basemapNames{QStringLiteral("Standard"), QStringLiteral("Light"),
                                                    QStringLiteral("Liberty"), QStringLiteral("Dark")};

MapFloatingControls::MapFloatingControls(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mapFloatingControls"));
    auto *flow = new FlowLayout(this, 6, 6);
    flow->setContentsMargins(6, 6, 6, 6 + controlShadowRoom);

    count_ = new InfoChip;
    count_->setObjectName(QStringLiteral("stationCountChip"));
    flow->addWidget(count_);

    basemap_ = new QComboBox;
    basemap_->setObjectName(QStringLiteral("basemapChoice"));
    basemap_->setToolTip(QStringLiteral("Basemap"));
    basemap_->setAccessibleName(QStringLiteral("Basemap"));
    basemap_->addItems(basemapNames);
    basemap_->setFixedHeight(chipHeight);
    basemap_->setCursor(Qt::PointingHandCursor);
    // activated fires for a choice by the user and not for setCurrentIndex(), so setState() can
    // move the selection without reporting it as a new choice.
    connect(basemap_, &QComboBox::activated, this, [this](int index) {
        if (onBasemapChosen) onBasemapChosen(basemapNames.value(index, QStringLiteral("Light")));
    });
    flow->addWidget(basemap_);

    cityFocus_ = new MapSwitchChip(QStringLiteral("center_focus_strong"), QStringLiteral("City Focus"), std::nullopt,
                                   0.76);
    cityFocus_->setObjectName(QStringLiteral("cityFocusChip"));
    cityFocus_->setToolTips(QStringLiteral("Show surrounding areas outside Valmorant City"),
                            QStringLiteral("Focus the map on Valmorant City"));
    // The chip's callback is fixed here, while the bar's own is looked up on each click, so the
    // page may set it after construction. The other controls are forwarded in the same way.
    cityFocus_->onSwitched = [this](bool on) {
        if (onCityFocusSwitched) onCityFocusSwitched(on);
    };
    flow->addWidget(cityFocus_);

    barangay_ = new BarangaySelectorControlButton;
    barangay_->onPressed = [this] {
        if (onBarangayPressed) onBarangayPressed();
    };
    barangay_->onClear = [this] {
        if (onClearBarangay) onClearBarangay();
    };
    flow->addWidget(barangay_);

    labels_ = new MapSwitchChip(QStringLiteral("label"), QStringLiteral("Labels"), kBlue, 0.78);
    labels_->setObjectName(QStringLiteral("labelsChip"));
    labels_->onSwitched = [this](bool on) {
        if (onLabelsSwitched) onLabelsSwitched(on);
    };
    flow->addWidget(labels_);

    advisory_ = new FacebookPostControlButton;
    advisory_->onPressed = [this] {
        if (onAdvisoryPressed) onAdvisoryPressed();
    };
    flow->addWidget(advisory_);
    KeptControlLook::keep(basemap_);
    KeptControlLook::keep(barangay_->clearButton());
    setState({});
}

void MapFloatingControls::setState(const State &state) {
    // Done before the comparison below, because the combo box changes by itself when the user
    // picks an entry. If the page then hands back the same state as before, the box still returns
    // to it.
    const int index = basemapNames.indexOf(MapConfig::normalizeBasemap(state.basemap));
    if (basemap_->currentIndex() != index) basemap_->setCurrentIndex(index);
    // The page hands its whole state over on every change, twice in each
    // refresh; restyling the barangay button and repainting the chips for
    // the same state would cost the refresh more than the rest of the bar.
    if (state == state_) return;
    state_ = state;
    count_->setText(QString::number(state.stationCount) + QStringLiteral(" Stations"));
    cityFocus_->setOn(state.cityFocus);
    labels_->setOn(state.showBarangayLabels);
    barangay_->setChosen(state.selectedBarangay);
    // New texts change the widths of the chips, and with them the rows and the bar's height.
    updateGeometry();
}

QString MapFloatingControls::stationCountText() const { return count_->text(); }

int MapFloatingControls::heightForWidth(int width) const { return layout()->heightForWidth(width); }

// Replays the row breaking to find the widest row, so the bar need not be wider than its contents.
// With items of 100, 120 and 90 and a limit of 250, the margins leave 238: the first two make 226,
// the third would make 322 and starts a new row, and the result is 226 + 12 = 238.
int MapFloatingControls::preferredWidth(int limit) const {
    const QMargins m = layout()->contentsMargins();
    const int room = limit - m.left() - m.right();
    int widest = 0;
    int row = 0;
    for (int i = 0; i < layout()->count(); ++i) {
        const int item = layout()->itemAt(i)->sizeHint().width();
        // The 6 is the spacing given to the FlowLayout in the constructor; the two must stay equal
        // for the rows to break at the same places.
        const int extended = row == 0 ? item : row + 6 + item;
        if (row > 0 && extended > room) {
            widest = std::max(widest, row);
            row = item;
        } else {
            row = extended;
        }
    }
    // The last row is not closed by a break, so it is compared here.
    widest = std::max(widest, row);
    return std::min(limit, widest + m.left() + m.right());
}

void MapFloatingControls::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppUiTheme ui = AppUiTheme::of(this);
    card_.draw(painter, this, ui.key(), [&](QPainter &p) {
        MapCardPainting::paintCard(p, QRectF(rect()).adjusted(0, 0, 0, -controlShadowRoom), ui.panelRaised, ui.border, 6, 1);
    });
}

} // namespace tovran
