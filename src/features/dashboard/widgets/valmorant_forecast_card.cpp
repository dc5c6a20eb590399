/*
 * Shows a forecast one day at a time, with a strip of chips and two arrow buttons to change the
 * day. The constructor cuts the list to the visible days and builds the widgets once; after that
 * only selectedIndex_ changes. Chips and arrows go through selectDay(), which rejects an index out
 * of range and calls render() to write the chosen day into the existing widgets. Panel colours,
 * graphic and chip icons are each derived from the free-text weather label by searching it for
 * words. With no days only a message is built, so render() and selectDay() return before touching
 * the other widgets.
 */
#include "features/dashboard/widgets/valmorant_forecast_card.h"

#include "core/json/json.h"
#include "core/utils/app_time_formatter.h"
#include "features/dashboard/widgets/valmorant_current_weather_card.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tovran {

namespace {

constexpr int kChipWidth = 72;
constexpr int kStripHeight = 68;
constexpr qreal kGraphicSize = 150;

// The caller must lower the label first and pass a lower-case word, as the comparison is
// case-sensitive.
bool contains(const QString &lowerLabel, const char *word) { return lowerLabel.contains(QLatin1String(word)); }

// A date-time that names its zone ("Z" or an offset) after its time part.
bool hasZone(const QString &text) {
    // The leading "T" or space and the hour are required so that the last "-DD" of a plain date is
    // not taken for an offset. "T20:00Z", "T20:00+08" and "T20:00+08:00" match; "T20:00" does not.
    static const QRegularExpression zone(QStringLiteral(R"([T ]\d{2}[\d:.,]*\s?(?:[zZ]|[-+]\d{2}(?::?\d{2})?)$)"));
    return zone.match(text.trimmed()).hasMatch();
}

// Hands the value text back through the pointer so that render() can fill it later. The card owns
// that text, so the pointer is good only while the card lives. The label becomes part of the
// object name, for example "metricValue_Min".
DashboardSurface *bottomMetricCard(const QString &label, DashboardText **value, QWidget *parent) {
    auto *card = new DashboardSurface(parent);
    card->setFill(heroWhite(0.14));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    auto *labelText = new DashboardText(label, 12, 400, QColor(0xFFDCE8F8), card);
    labelText->setAlignment(Qt::AlignCenter);
    layout->addWidget(labelText);
    *value = new DashboardText(QString(), 16, 700, heroWhite(), card);
    (*value)->setAlignment(Qt::AlignCenter);
    (*value)->setObjectName(QStringLiteral("metricValue_") + label);
    layout->addWidget(*value);
    return card;
}

} // namespace

// --- logic ---

QList<ForecastDayModel> ValmorantForecastCard::visibleDays(const QList<ForecastDayModel> &days) {
    // A list shorter than the maximum comes back whole, since mid() stops at the end.
    return days.mid(0, maximumDays);
}

// A selection past the end returns to the first day, not the last. Negative values pass through
// unchanged, so callers have to exclude them, as selectDay() does.
int ValmorantForecastCard::clampedSelection(int index, int dayCount) { return index >= dayCount ? 0 : index; }

bool ValmorantForecastCard::canGoPrevious(int index) { return index > 0; }

// With seven days, index 5 can still move on and 6 cannot. For no days the limit is -1, so the
// answer is false.
bool ValmorantForecastCard::canGoNext(int index, int dayCount) { return index < dayCount - 1; }

// The first match wins, so the order matters: "Overcast clouds" takes the overcast pair because
// that test stands before "cloud". Labels without a listed word, such as "Fog", get the last pair.
std::pair<QColor, QColor> ValmorantForecastCard::backgroundColors(const QString &label) {
    const QString text = label.toLower();
    if (contains(text, "thunder")) return {QColor(0xFF312E81), QColor(0xFF1E1B4B)};
    if (contains(text, "rain")) return {QColor(0xFF1D4ED8), QColor(0xFF1E3A8A)};
    if (contains(text, "drizzle")) return {QColor(0xFF0F766E), QColor(0xFF155E75)};
    if (contains(text, "overcast")) return {QColor(0xFF475569), QColor(0xFF334155)};
    if (contains(text, "cloud")) return {QColor(0xFF3B82F6), QColor(0xFF1D4ED8)};
    if (contains(text, "clear")) return {QColor(0xFFF59E0B), QColor(0xFFF97316)};
    return {QColor(0xFF2563EB), QColor(0xFF1E40AF)};
}

ForecastWeatherGraphic::Kind ValmorantForecastCard::weatherGraphic(const QString &label) {
    const QString text = label.toLower();
    // A clear sky wins here even over thunder.
    if (contains(text, "clear")) return ForecastWeatherGraphic::Kind::sun;
    // Thunder is tested before rain, so "Thunderstorm with rain" gets the bolt rather than the
    // drops. Whatever matches nothing here, such as "Overcast" or "Fog", is drawn as a single icon
    // chosen from the label.
    if (contains(text, "thunder")) return ForecastWeatherGraphic::Kind::thunderCloud;
    if (contains(text, "rain") || contains(text, "drizzle")) return ForecastWeatherGraphic::Kind::rainCloud;
    if (contains(text, "partly")) return ForecastWeatherGraphic::Kind::partlyCloudy;
    return ForecastWeatherGraphic::Kind::icon;
}

// std::round takes halves away from zero, so 30.5 becomes 31 and -2.5 becomes -3. A value that
// yields no integer shows as missing too.
QString ValmorantForecastCard::formatTemp(const std::optional<double> &celsius) {
    if (!celsius) return QStringLiteral("--");
    const auto whole = truncatedInteger(std::round(*celsius));
    if (!whole) return QStringLiteral("--");
    return QString::number(*whole) + QStringLiteral("°");
}

QString ValmorantForecastCard::formatRain(const std::optional<double> &millimetres) {
    if (!millimetres) return QStringLiteral("--");
    return dashboardFixed(*millimetres, 1) + QStringLiteral(" mm");
}

// A text that cannot be parsed is shown as it came. For a zoned time the UTC day can differ from
// the written one: 02:00 at +08:00 is 18:00 UTC on the day before, and that earlier day is shown.
QString ValmorantForecastCard::formatDate(const QString &date) {
    const auto parsed = AppTimeFormatter::parseApiDateTime(date);
    if (!parsed) return date;
    // The calendar day as written, or the UTC day of a zoned time: never the
    // viewer's local day.
    const QDate day = hasZone(date) ? parsed->toUTC().date() : parsed->date();
    // A fixed locale keeps the month names English whatever language the system uses.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(day, QStringLiteral("MMM d"));
}

// --- ForecastWeatherGraphic ---

ForecastWeatherGraphic::ForecastWeatherGraphic(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The kind is worked out once here rather than at each repaint. The label is kept as well because
// Kind::icon needs it to choose its icon.
void ForecastWeatherGraphic::setLabel(const QString &label) {
    label_ = label;
    kind_ = ValmorantForecastCard::weatherGraphic(label);
    update();
}

void ForecastWeatherGraphic::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing shrinks to fit but never grows past 150 pixels. In a 300 by 120 widget the scale
    // is 0.8, the circle is 120 wide, and the translation of 90 and 0 centres it.
    const qreal scale = std::min(1.0, std::min(width(), height()) / kGraphicSize);
    painter.translate((width() - kGraphicSize * scale) / 2, (height() - kGraphicSize * scale) / 2);
    painter.scale(scale, scale);
    // Everything below is in the circle's own 150-pixel square.
    painter.setPen(Qt::NoPen);
    painter.setBrush(heroWhite(kind_ == Kind::sun ? 0.12 : 0.10));
    painter.drawEllipse(QRectF(0, 0, kGraphicSize, kGraphicSize));
    const auto icon = [&](const QString &name, qreal size, const QColor &color, qreal left, qreal top) {
        MaterialIcon::paint(&painter, QRectF(left, top, size, size), name, color);
    };
    const auto centred = [&](const QString &name, qreal size, const QColor &color) {
        icon(name, size, color, (kGraphicSize - size) / 2, (kGraphicSize - size) / 2);
    };
    switch (kind_) {
    case Kind::sun: centred(QStringLiteral("wb_sunny"), 92, heroWhite()); break;
    case Kind::thunderCloud:
        centred(QStringLiteral("cloud"), 90, heroWhite());
        // Drawn after the cloud so that it lies on top: the cloud spans 30 to 120 from the top,
        // and the bolt starts at 150 - 26 - 46 = 78.
        icon(QStringLiteral("bolt"), 46, QColor(0xFFFACC15), (kGraphicSize - 46) / 2, kGraphicSize - 26 - 46);
        break;
    case Kind::rainCloud: {
        centred(QStringLiteral("cloud"), 90, heroWhite());
        // Three drops of 22 with two gaps of 6 make 78, so the row starts at (150 - 78) / 2 = 36.
        // The step of 28 is one drop plus one gap, which puts the drops at 36, 64 and 92.
        const qreal rowWidth = 3 * 22 + 2 * 6;
        for (int i = 0; i < 3; ++i)
            icon(QStringLiteral("water_drop"), 22, QColor(0xFFBFDBFE), (kGraphicSize - rowWidth) / 2 + i * 28,
                 kGraphicSize - 20 - 22);
        break;
    }
    case Kind::partlyCloudy:
        // The sun goes first so that the cloud, drawn next, covers its lower part.
        icon(QStringLiteral("wb_sunny"), 42, QColor(0xFFFDE68A), 48, 40);
        icon(QStringLiteral("cloud"), 88, heroWhite(), (kGraphicSize - 88) / 2, 46);
        break;
    // Uses the same lookup as the day chips, so here the large picture and the small icon agree.
    case Kind::icon: centred(ValmorantCurrentWeatherCard::weatherIcon(label_), 90, heroWhite()); break;
    }
}

// --- ForecastDayChip ---

ForecastDayChip::ForecastDayChip(const ForecastDayModel &day, QWidget *parent)
    : QWidget(parent), dayName_(day.dayName), icon_(ValmorantCurrentWeatherCard::weatherIcon(day.weatherLabel)),
      ripple_(new DashboardRipple(this, 6)) {
    setFixedSize(kChipWidth, kStripHeight);
    setCursor(Qt::PointingHandCursor);
    // Each day is a stop of its own for the keyboard, as it is for the mouse.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(dayName_);
}

// Gives the keyboard the same clicked() signal as the mouse. Other keys go to the base class,
// which leaves them unhandled so that a parent can still receive them.
void ForecastDayChip::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: emit clicked(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void ForecastDayChip::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void ForecastDayChip::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Remembers that the press began on this chip; the release counts as a click only then.
    pressed_ = true;
    ripple_->start(event->position());
}

void ForecastDayChip::mouseReleaseEvent(QMouseEvent *event) {
    // The flag is cleared on any release, but clicked() also needs the left button and a pointer
    // still inside the chip. Dragging off before letting go therefore cancels the click.
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ForecastDayChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill(selected_ ? 0xFFDBEAFE : 0xFFF3F4F6);
    const QColor border(selected_ ? 0xFF60A5FA : 0xFFE5E7EB);
    const QColor text(selected_ ? 0xFF1D4ED8 : 0xFF4B5563);
    const QColor iconColor(selected_ ? 0xFF1D4ED8 : 0xFF6B7280);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // Half a pixel of inset keeps the one-pixel border, which is centred on its path, fully inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    ripple_->paint(&painter, text);

    const QFont font = uiFont(12, 700);
    const QFontMetricsF metrics(font);
    // Name, gap of 4 and icon of 18 are centred as one block. With a font height of 15 that is 37,
    // leaving 15.5 above and below in the 68-pixel chip.
    const qreal contentHeight = metrics.height() + 4 + 18;
    const qreal top = (height() - contentHeight) / 2;
    const QRectF textBox(10, top, width() - 20, metrics.height());
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignVCenter,
                     metrics.elidedText(dayName_, Qt::ElideRight, textBox.width()));
    MaterialIcon::paint(&painter, QRectF((width() - 18) / 2.0, textBox.bottom() + 4, 18, 18), icon_, iconColor);
}

// --- ValmorantForecastCard ---

ValmorantForecastCard::ValmorantForecastCard(const QList<ForecastDayModel> &days, QWidget *parent)
    : DashboardSurface(parent), days_(visibleDays(days)) {
    setFill(DashboardThemeColor::surface);
    setBorder(DashboardColor(DashboardThemeColor::outlineVariant));
    setFixedHeight(cardHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // Leaves before any button, panel, chip or strip is made, so methods that may run on an empty
    // card have to check before using them.
    if (days_.isEmpty()) {
        layout->setContentsMargins(20, 20, 20, 20);
        auto *empty = new DashboardText(QStringLiteral("No forecast data available."), 14, 400,
                                        DashboardThemeColor::onSurfaceVariant, this);
        empty->setObjectName(QStringLiteral("forecastEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty, 1);
        return;
    }
    layout->setContentsMargins(18, 18, 18, 18);

    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    auto *title = new DashboardText(QStringLiteral("7-Day Forecast"), 18, 800, DashboardThemeColor::onSurface, this);
    title->setExpanding(true);
    header->addWidget(title, 1);
    previous_ = new QToolButton(this);
    previous_->setObjectName(QStringLiteral("previousDay"));
    next_ = new QToolButton(this);
    next_->setObjectName(QStringLiteral("nextDay"));
    for (QToolButton *button : {previous_, next_}) {
        button->setFixedSize(36, 36);
        button->setIconSize(QSize(24, 24));
        button->setCursor(Qt::PointingHandCursor);
        header->addWidget(button);
    }
    // The arrows do no range check of their own: render() disables them at the ends, and
    // selectDay() ignores an index outside the list.
    connect(previous_, &QToolButton::clicked, this, [this] { selectDay(selectedIndex_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { selectDay(selectedIndex_ + 1); });
    refreshButtonIcons();
    layout->addLayout(header);
    layout->addSpacing(10);

    panel_ = new DashboardSurface(this);
    panel_->setObjectName(QStringLiteral("forecastPanel"));
    auto *panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(22, 22, 22, 22);
    panelLayout->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *names = new QVBoxLayout;
    names->setSpacing(8);
    dayName_ = new DashboardText(QString(), 34, 800, heroWhite(), panel_);
    dayName_->setLineHeight(1.0);
    dayName_->setObjectName(QStringLiteral("dayName"));
    dayName_->setExpanding(true);
    names->addWidget(dayName_);
    date_ = new DashboardText(QString(), 15, 400, QColor(0xFFE5EEF9), panel_);
    date_->setObjectName(QStringLiteral("dayDate"));
    date_->setExpanding(true);
    names->addWidget(date_);
    top->addLayout(names, 1);
    auto *pill = new DashboardSurface(panel_);
    pill->setFill(heroWhite(0.14));
    pill->setRadius(-1);
    auto *pillLayout = new QHBoxLayout(pill);
    pillLayout->setContentsMargins(14, 8, 14, 8);
    pill_ = new DashboardText(QString(), 13, 600, heroWhite(), pill);
    pill_->setObjectName(QStringLiteral("weatherPill"));
    pillLayout->addWidget(pill_);
    top->addWidget(pill, 0, Qt::AlignTop);
    panelLayout->addLayout(top);
    panelLayout->addSpacing(12);
    graphic_ = new ForecastWeatherGraphic(panel_);
    panelLayout->addWidget(graphic_, 1);
    panelLayout->addSpacing(10);
    auto *metrics = new QHBoxLayout;
    metrics->setSpacing(12);
    // Each call stores its text pointer in a member, and render() relies on all three being set.
    dashboardAddFlex(metrics, bottomMetricCard(QStringLiteral("Min"), &minValue_, panel_), 1);
    dashboardAddFlex(metrics, bottomMetricCard(QStringLiteral("Max"), &maxValue_, panel_), 1);
    dashboardAddFlex(metrics, bottomMetricCard(QStringLiteral("Rain"), &rainValue_, panel_), 1);
    panelLayout->addLayout(metrics);
    layout->addWidget(panel_, 1);
    layout->addSpacing(14);

    auto *strip = new QWidget;
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(10);
    // Chips are made from the shortened list in the same order, so position i in chips_ and in
    // days_ is the same day. The lambda captures i by value, since the loop variable is gone when
    // a click arrives.
    for (int i = 0; i < days_.size(); ++i) {
        auto *chip = new ForecastDayChip(days_[i], strip);
        chip->setObjectName(QStringLiteral("forecastDayChip"));
        connect(chip, &ForecastDayChip::clicked, this, [this, i] { selectDay(i); });
        chips_ << chip;
        stripRow->addWidget(chip);
    }
    stripRow->addStretch();
    auto *scroll = strip_ = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dayStrip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(kStripHeight);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selector reaches the scroll area and the strip widget inside its viewport, so the card's
    // own fill shows between the chips.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership here, which is why the strip was created without a parent.
    // Its layout must already be set at this point for the strip to be sized properly.
    scroll->setWidget(strip);
    // Tab goes from chip to chip, and the strip scrolls to each by itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Wheel events over the strip are delivered to the viewport, not to the scroll area or this
    // card, so the filter has to sit there.
    scroll->viewport()->installEventFilter(this);
    layout->addWidget(scroll);

    // Has to stay last: it writes to the panel texts, graphic, chips and strip built above.
    render();
}

// The single way to change the day. Choosing the current day again does nothing, so repeated
// clicks or a held key cause no redraw.
void ValmorantForecastCard::selectDay(int index) {
    if (days_.isEmpty() || index < 0 || index >= days_.size() || index == selectedIndex_) return;
    selectedIndex_ = index;
    render();
}

void ValmorantForecastCard::render() {
    if (days_.isEmpty()) return;
    selectedIndex_ = clampedSelection(selectedIndex_, static_cast<int>(days_.size()));
    const ForecastDayModel &day = days_[selectedIndex_];
    previous_->setEnabled(canGoPrevious(selectedIndex_));
    next_->setEnabled(canGoNext(selectedIndex_, static_cast<int>(days_.size())));
    const auto colors = backgroundColors(day.weatherLabel);
    panel_->setGradient(colors.first, colors.second);
    dayName_->setText(day.dayName);
    date_->setText(formatDate(day.date));
    pill_->setText(day.weatherLabel);
    graphic_->setLabel(day.weatherLabel);
    minValue_->setText(formatTemp(day.tempMinC));
    maxValue_->setText(formatTemp(day.tempMaxC));
    rainValue_->setText(formatRain(day.precipitationSumMm));
    // Runs over all chips, so the old highlight is removed in the same pass that sets the new one.
    for (int i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(i == selectedIndex_);
    // Brings the chosen chip into view when an arrow moves to a day that is scrolled out of sight.
    strip_->ensureWidgetVisible(chips_[selectedIndex_], 0, 0);
}

// The colour is drawn into the icons, so they must be made again when the theme changes. An empty
// card has no buttons and returns at once.
void ValmorantForecastCard::refreshButtonIcons() {
    if (!previous_) return;
    const QColor color = dashboardThemeColor(this, DashboardThemeColor::onSurface);
    previous_->setIcon(MaterialIcon::icon(QStringLiteral("chevron_left"), 24, color));
    next_->setIcon(MaterialIcon::icon(QStringLiteral("chevron_right"), 24, color));
}

bool ValmorantForecastCard::eventFilter(QObject *watched, QEvent *event) {
    // The strip only scrolls sideways, so the wheel moves it sideways.
    if (strip_ && watched == strip_->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A real sideways movement wins; otherwise the vertical one is used. A usual wheel notch
        // is 120, which moves the strip 60 pixels, and the subtraction makes wheel-up go left. The
        // scroll bar itself stops at its ends.
        const int delta = wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
        QScrollBar *bar = strip_->horizontalScrollBar();
        bar->setValue(bar->value() - delta / 2);
        // Consumes the event, so a scrolling page around the card does not move at the same time.
        return true;
    }
    return DashboardSurface::eventFilter(watched, event);
}

void ValmorantForecastCard::changeEvent(QEvent *event) {
    // Both events can change the colour the arrows are drawn in. The base class still gets every
    // change event afterwards.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refreshButtonIcons();
    DashboardSurface::changeEvent(event);
}

} // namespace tovran
