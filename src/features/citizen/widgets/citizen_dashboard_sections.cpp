/*
 * Builds the blocks of the citizen dashboard: greeting, current weather, advisories, official
 * pages, the daily forecast strip and the data credit. The constructors lay out the fixed parts,
 * and setters later pour model data into them; the greeting and weather blocks update their
 * existing widgets, while advisories and forecast days delete their cards and build new ones.
 * Colours are mostly tones that capture the data's accent by value and are worked out against the
 * theme when painted. The blocks share no state with each other. The greeting header needs its
 * first setGreeting before it is painted, as its pill starts without tones.
 */
#include "features/citizen/widgets/citizen_dashboard_sections.h"

#include "core/config/official_pages_config.h"
#include "core/platform/url_opener.h"
#include "features/citizen/widgets/citizen_card.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/side_scroll_row.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/theme_follower.h"
#include "shared/widgets/ui_font.h"
#include "shared/widgets/weather_data_attribution.h"

#include <QFontMetricsF>
#include <QtMath>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tovran {

namespace {

const QColor accentBlue = QColor::fromRgba(0xFF1D4ED8);

// The blue is checked against the same surface citizenCardFill() paints, because it is used for
// text, icons and the border on those cards.
Tone blueTone() {
    return [](const AppUiTheme &ui) { return citizenReadable(accentBlue, ui.isDark ? ui.panel : QColor(Qt::white)); };
}

// Works on its own copy and replaces the alpha instead of multiplying it, so a colour that was
// already translucent does not get fainter still.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(alpha);
    return color;
}

struct SeverityStyle {
    QColor accent;
    QColor background;
    QColor border;
    QString icon;
};

// The accent serves both themes; background and border are the light theme's colours. In the dark
// theme the callers mix or fade the accent instead of using those two directly.
SeverityStyle severityStyle(CitizenAdvisorySeverity severity) {
    switch (severity) {
    case CitizenAdvisorySeverity::info:
        return {QColor::fromRgba(0xFF1D4ED8), QColor::fromRgba(0xFFEFF6FF), QColor::fromRgba(0xFFBFDBFE),
                QStringLiteral("check_circle")};
    case CitizenAdvisorySeverity::watch:
        return {QColor::fromRgba(0xFFCA8A04), QColor::fromRgba(0xFFFEFCE8), QColor::fromRgba(0xFFFEF08A),
                QStringLiteral("visibility")};
    case CitizenAdvisorySeverity::warning:
        return {QColor::fromRgba(0xFFF97316), QColor::fromRgba(0xFFFFF7ED), QColor::fromRgba(0xFFFED7AA),
                QStringLiteral("report_problem")};
    case CitizenAdvisorySeverity::danger:
        return {QColor::fromRgba(0xFFDC2626), QColor::fromRgba(0xFFFEF2F2), QColor::fromRgba(0xFFFECACA),
                QStringLiteral("warning")};
    }
    // Reached only by a value outside the four cases, which is then shown as info. The second call
    // returns from its own case, so the recursion ends there.
    return severityStyle(CitizenAdvisorySeverity::info);
}

// The forecast's strip: the wheel scrolls the page, as everywhere on the
// dashboard; a sideways wheel, Shift with the wheel, the edge chevrons and
// the keyboard move the row.
class DailyStripRow : public SideScrollRow {
public:
    using SideScrollRow::SideScrollRow;

protected:
    bool viewportEvent(QEvent *event) override {
        if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // A plain wheel step of (0, -120) is left unhandled here and travels up to the page. A
            // step of (120, 0), or (0, -120) with Shift held, goes on to the row.
            if (wheel->angleDelta().x() == 0 && !(wheel->modifiers() & Qt::ShiftModifier)) {
                event->ignore();
                return false;
            }
        }
        return SideScrollRow::viewportEvent(event);
    }
};

} // namespace

// --- CitizenPill -----------------------------------------------------------

CitizenPill::CitizenPill(Tone fill, Tone foreground, int maxWidth, QWidget *parent)
    : QWidget(parent), fill_(std::move(fill)), foreground_(std::move(foreground)), maxWidth_(maxWidth) {
    // The pill never grows beyond its size hint but may shrink down to its minimum hint, where
    // paintEvent shortens the text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void CitizenPill::setContent(const QString &icon, const QString &text) {
    icon_ = icon;
    text_ = text;
    // The tooltip keeps the full text within reach when the painted one is shortened.
    setToolTip(text);
    // The size hint depends on icon and text, so the layout has to ask for it again; update()
    // alone would repaint at the old width.
    updateGeometry();
    update();
}

void CitizenPill::setTones(Tone fill, Tone foreground) {
    fill_ = std::move(fill);
    foreground_ = std::move(foreground);
    update();
}

QSize CitizenPill::sizeHint() const {
    const QFontMetricsF metrics(uiFont(12, QFont::Bold));
    const int iconRoom = icon_.isEmpty() ? 0 : 20;
    // The 20 is a 15 wide icon and a gap of 5, the 22 the padding of 11 on both sides. A text of
    // 80 with an icon asks for 122. Rounding up keeps a fraction of a pixel from shortening a text
    // that should fit. The padding and icon room here must agree with paintEvent.
    const int width = qCeil(metrics.horizontalAdvance(text_)) + iconRoom + 22;
    return {qMin(width, maxWidth_), 26};
}

// A long pill may be squeezed to 60, while one that is naturally narrower, say 45, keeps its 45 as
// minimum.
QSize CitizenPill::minimumSizeHint() const { return {qMin(sizeHint().width(), 60), 26}; }

void CitizenPill::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppUiTheme ui = AppUiTheme::of(this);
    QPainterPath shape;
    const QRectF box(rect());
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // Both tones are called without a null test, so they have to be set before the pill is first
    // painted.
    painter.fillPath(shape, fill_(ui));
    const QColor ink = foreground_(ui);
    qreal x = 11;
    if (!icon_.isEmpty()) {
        MaterialIcon::paint(&painter, QRectF(x, (height() - 15) / 2.0, 15, 15), icon_, ink);
        x += 20;
    }
    const QFont font = uiFont(12, QFont::Bold);
    painter.setFont(font);
    painter.setPen(ink);
    const QFontMetricsF metrics(font);
    // What remains after the start offset and the right padding. In a pill 122 wide with an icon,
    // x is 31 and the room 80, just what sizeHint() counted for the text.
    const QString shown = metrics.elidedText(text_, Qt::ElideRight, width() - x - 11);
    painter.drawText(QRectF(x, 0, width() - x - 11, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

// --- CitizenWeatherGreetingHeader -------------------------------------------

class GreetingTile : public QWidget {
public:
    GreetingTile() { setFixedSize(48, 48); }
    void setGreeting(const CitizenWeatherGreeting &greeting) {
        greeting_ = greeting;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppUiTheme ui = AppUiTheme::of(this);
        const QColor fill = citizenTint(greeting_.background, greeting_.accent, ui);
        QPainterPath shape;
        // Half a pixel in on each side keeps the one pixel outline inside the fixed 48 by 48 box.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(withAlpha(greeting_.accent, 0.28), 1));
        painter.drawPath(shape);
        // The icon is adjusted against the tint actually painted under it, so it has to be drawn
        // with the same `fill` and not with the light surface.
        MaterialIcon::paint(&painter, QRectF(11, 11, 26, 26), greeting_.icon, citizenReadable(greeting_.accent, fill));
        if (greeting_.badgeIcon) {
            // The badge covers 30 to 47 in both directions, the bottom right corner of the tile,
            // overlapping the main icon, which ends at 37. It is therefore painted last.
            const QRectF badge(30, 30, 17, 17);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawEllipse(badge);
            // The circle is white in both themes, so the accent is used as it is. Three pixels in
            // on each side leave an icon of 11.
            MaterialIcon::paint(&painter, badge.adjusted(3, 3, -3, -3), *greeting_.badgeIcon, greeting_.accent);
        }
    }

private:
    CitizenWeatherGreeting greeting_;
};

CitizenWeatherGreetingHeader::CitizenWeatherGreetingHeader(QWidget *parent) : QWidget(parent) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    headline_ = new ElidedLabel(2, uiFont(25, QFont::ExtraBold), textTone());
    headline_->setObjectName(QStringLiteral("citizenGreetingHeadline"));
    texts->addWidget(headline_);
    message_ = new ElidedLabel(3, uiFont(13.5), mutedTone());
    texts->addWidget(message_);
    // Made without tones, since they depend on the greeting; setGreeting supplies them.
    metric_ = new CitizenPill(nullptr, nullptr, 270);
    texts->addSpacing(2);
    texts->addWidget(metric_, 0, Qt::AlignLeft);
    row_->addLayout(texts, 1);
    tile_ = new GreetingTile;
    row_->addWidget(tile_, 0, Qt::AlignTop);
}

// Widgets are appended to the right of the icon tile in the order of the calls, and the layout
// makes them children of this header. The texts hold the stretch and give up the width.
void CitizenWeatherGreetingHeader::addTrailing(QWidget *widget) { row_->addWidget(widget, 0, Qt::AlignTop); }

void CitizenWeatherGreetingHeader::setGreeting(const CitizenWeatherGreeting &greeting) {
    greeting_ = greeting;
    headline_->setText(greeting.headline);
    message_->setText(greeting.message);
    tile_->setGreeting(greeting);
    // Copies for the tones below, which are called at later paints and must not refer to the
    // caller's greeting.
    const QColor accent = greeting.accent;
    const QColor background = greeting.background;
    metric_->setTones(
        [accent, background](const AppUiTheme &ui) {
            return ui.isDark ? citizenTint(background, accent, ui) : withAlpha(accent, 0.10);
        },
        [accent](const AppUiTheme &ui) {
            // These are the two colours citizenPageColor() returns: the ink is checked against the
            // page, which shows through the faint light theme fill.
            return citizenReadable(accent, ui.isDark ? ui.panelMuted : QColor::fromRgba(0xFFF4F7FB));
        });
    metric_->setContent(greeting.metricIcon, greeting.metricText.value_or(QString()));
    // A greeting without a metric hides the pill; the empty content set just before also clears
    // the last greeting's text and tooltip.
    metric_->setVisible(greeting.metricText.has_value());
}

QString CitizenWeatherGreetingHeader::headline() const { return greeting_.headline; }
QString CitizenWeatherGreetingHeader::message() const { return greeting_.message; }
QString CitizenWeatherGreetingHeader::metricText() const { return greeting_.metricText.value_or(QString()); }
QString CitizenWeatherGreetingHeader::iconName() const { return greeting_.icon; }

// --- CitizenCurrentWeatherCard ----------------------------------------------

CitizenCurrentWeatherCard::CitizenCurrentWeatherCard(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *pin = new QLabel;
    MaterialIcon::setOn(pin, QStringLiteral("location_on"), 20, Qt::white);
    titleRow->addWidget(pin, 0, Qt::AlignTop);
    auto *title = citizenWhiteLabel(QStringLiteral("Valmorant City Weather"), uiFont(18, QFont::Bold));
    title->setWordWrap(true);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto *placeRow = new QHBoxLayout;
    placeRow->setSpacing(8);
    place_ = citizenWhiteLabel(QString(), uiFont(13, QFont::Medium));
    placeRow->addWidget(place_);
    // Fixed tones, because the blue card behind stays blue in both themes. The fill is white at 46
    // of 255, which lightens the gradient without hiding it.
    condition_ = new CitizenPill(fixedTone(QColor(255, 255, 255, 46)), fixedTone(Qt::white), 160);
    condition_->setObjectName(QStringLiteral("citizenWeatherCondition"));
    placeRow->addWidget(condition_);
    placeRow->addStretch(1);
    column->addLayout(placeRow);

    // The credit needs its own light backing to stay legible on the blue.
    auto *credit = new CitizenCard(citizenCardFill(), nullptr, 8);
    auto *creditRow = new QHBoxLayout(credit);
    creditRow->setContentsMargins(8, 3, 8, 3);
    creditRow->addWidget(new WeatherDataAttribution(Qt::AlignLeft));
    column->addWidget(credit, 0, Qt::AlignLeft);

    auto *temperatureRow = new QHBoxLayout;
    temperatureRow->setSpacing(14);
    temperature_ = citizenWhiteLabel(QString(), uiFont(44, QFont::ExtraBold));
    temperature_->setObjectName(QStringLiteral("citizenTemperature"));
    temperatureRow->addWidget(temperature_, 0, Qt::AlignVCenter);
    auto *feels = new CitizenCard(fixedTone(QColor(255, 255, 255, 40)), fixedTone(QColor(255, 255, 255, 70)), 12);
    auto *feelsColumn = new QVBoxLayout(feels);
    feelsColumn->setContentsMargins(12, 8, 12, 8);
    feelsColumn->setSpacing(2);
    feelsColumn->addWidget(citizenWhiteLabel(QStringLiteral("Feels like"), uiFont(12, QFont::Medium)));
    feelsLike_ = citizenWhiteLabel(QString(), uiFont(16, QFont::Bold));
    feelsColumn->addWidget(feelsLike_);
    temperatureRow->addWidget(feels, 0, Qt::AlignVCenter);
    temperatureRow->addStretch(1);
    column->addLayout(temperatureRow);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // The order is relied on by setForecast(), which writes the values by index: 0 humidity, 1
    // rain, 2 wind, 3 clouds. Moving an entry means moving its index there too.
    const QList<std::pair<QString, QString>> metrics = {{QStringLiteral("Humidity"), QStringLiteral("water_drop")},
                                                        {QStringLiteral("Rain"), QStringLiteral("grain")},
                                                        {QStringLiteral("Wind"), QStringLiteral("air")},
                                                        {QStringLiteral("Clouds"), QStringLiteral("cloud")}};
    for (int i = 0; i < metrics.size(); ++i) {
        auto *chip = new CitizenCard(fixedTone(QColor(255, 255, 255, 36)), nullptr, 12);
        auto *chipRow = new QHBoxLayout(chip);
        chipRow->setContentsMargins(10, 8, 10, 8);
        chipRow->setSpacing(8);
        auto *icon = new QLabel;
        MaterialIcon::setOn(icon, metrics[i].second, 20, Qt::white);
        chipRow->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(citizenWhiteLabel(metrics[i].first, uiFont(11.5, QFont::Medium)));
        auto *value = citizenWhiteLabel(QString(), uiFont(14, QFont::Bold));
        texts->addWidget(value);
        chipRow->addLayout(texts, 1);
        // Two chips to a row: index 2, wind, lands in row 1, column 0.
        grid->addWidget(chip, i / 2, i % 2);
        // Values and labels are appended together, so the same index in both lists means the same
        // chip; metricTexts() pairs them that way.
        metricValues_ << value;
        metricLabels_ << metrics[i].first;
    }
    // Equal stretches keep both columns equally wide when one value is longer than the other.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
}

void CitizenCurrentWeatherCard::setForecast(const CitizenForecastModel &forecast) {
    const CitizenCurrentWeather &now = forecast.current;
    place_->setText(forecast.location.province + QStringLiteral(", ") + forecast.location.country);
    // No icon in this pill: the condition's icon is kept in icon_ and painted large across the
    // card's corner.
    condition_->setContent(QString(), citizenWeatherLabel(now.weatherCode));
    icon_ = citizenWeatherIcon(now.weatherCode);
    // Each figure is passed with its unit and with a dashed text such as "--°C" to stand in for a
    // missing reading.
    temperature_->setText(citizenFigure(now.temperature, 1, QStringLiteral("°C"), QStringLiteral("--°C")));
    feelsLike_->setText(citizenFigure(now.apparentTemperature, 1, QStringLiteral("°C"), QStringLiteral("--°C")));
    metricValues_[0]->setText(citizenFigure(now.humidity, 0, QStringLiteral("%"), QStringLiteral("--%")));
    metricValues_[1]->setText(
        citizenFigure(now.rainOrPrecipitation(), 1, QStringLiteral(" mm"), QStringLiteral("-- mm")));
    metricValues_[2]->setText(citizenFigure(now.windSpeed, 1, QStringLiteral(" kph"), QStringLiteral("-- kph")));
    metricValues_[3]->setText(citizenFigure(now.cloudCover, 0, QStringLiteral("%"), QStringLiteral("--%")));
    // The labels repaint themselves when their text changes, but icon_ is drawn by this card's own
    // paintEvent and needs the call.
    update();
}

QString CitizenCurrentWeatherCard::temperatureText() const { return temperature_->text(); }
QString CitizenCurrentWeatherCard::feelsLikeText() const { return feelsLike_->text(); }
QString CitizenCurrentWeatherCard::conditionText() const { return condition_->text(); }

// Joins each label with its value as shown on screen, for example "Humidity 80%", or "Humidity
// --%" when there is no reading.
QStringList CitizenCurrentWeatherCard::metricTexts() const {
    QStringList texts;
    for (int i = 0; i < metricValues_.size(); ++i) texts << metricLabels_[i] + QLatin1Char(' ') + metricValues_[i]->text();
    return texts;
}

void CitizenCurrentWeatherCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    paintCitizenBlueCard(painter, box, AppUiTheme::of(this));
    QPainterPath shape;
    shape.addRoundedRect(box, 22, 22);
    // The icon below runs past the card's edges; the clip cuts it along the rounded corner. It
    // must be set after the gradient and before the icon.
    painter.setClipPath(shape);
    // Follows the card's height up to a limit: 200 high gives 120, 400 high would give 240 and is
    // held at 170. At 120 the icon hangs 18 over the right edge and 24 over the bottom.
    const qreal size = qMin(170.0, box.height() * 0.6);
    MaterialIcon::paint(&painter, QRectF(box.right() - size * 0.85, box.bottom() - size * 0.8, size, size), icon_,
                        QColor(255, 255, 255, 34));
}

// --- CitizenAdvisorySection -------------------------------------------------

CitizenAdvisorySection::CitizenAdvisorySection(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(citizenSectionTitle(QStringLiteral("campaign"), QStringLiteral("Alerts & Advisories"),
                                          QStringLiteral("Citizen-safe guidance from latest weather values")));
    // The cards get a layout of their own, so replacing them leaves the section title in place.
    cards_ = new QVBoxLayout;
    cards_->setSpacing(10);
    column->addLayout(cards_);
}

void CitizenAdvisorySection::setAdvisories(const QList<CitizenAdvisoryModel> &advisories) {
    QStringList titles;
    for (const auto &advisory : advisories.mid(0, 3)) titles << advisory.title + advisory.metricLabel;
    // The same advisories draw the same cards: a refresh with unchanged
    // weather keeps them as they are.
    if (titles == titles_) return;
    titles_ = titles;
    // Deleting a widget also takes it out of its layout. The list is cleared straight after, as
    // its pointers are no longer valid.
    for (QWidget *card : shown_) delete card;
    shown_.clear();
    for (const auto &advisory : advisories.mid(0, 3)) {
        // A local of this loop turn; the tones below capture copies, because they are called long
        // after it has gone.
        const SeverityStyle style = severityStyle(advisory.severity);
        auto *card = new CitizenCard(
            [style](const AppUiTheme &ui) { return citizenTint(style.background, style.accent, ui); },
            [style](const AppUiTheme &ui) {
                return ui.isDark ? withAlpha(style.accent, 0.45) : style.border;
            },
            16);
        card->setObjectName(QStringLiteral("citizenAdvisory-") + advisory.code);
        // titles() reads this name back, so it has to stay the bare title. The entries of titles_
        // carry the metric as well and are not what titles() returns.
        card->setAccessibleName(advisory.title);
        // One ink for the icons, the pill's text and the action line, adjusted against the card's
        // tint. The tint is worked out again at each call because it changes with the theme.
        auto ink = [style](const AppUiTheme &ui) {
            return citizenReadable(style.accent, citizenTint(style.background, style.accent, ui));
        };
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        // In the light theme a white tile stands out from the pale card; in the dark one a white
        // square would glare, so a translucent accent is laid over the tint.
        row->addWidget(new IconTile(style.icon, 42, 24,
                                    [style](const AppUiTheme &ui) {
                                        return ui.isDark ? withAlpha(style.accent, 0.22) : QColor(Qt::white);
                                    },
                                    [style](const AppUiTheme &) { return withAlpha(style.accent, 0.35); }, ink),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        auto *title = new ToneLabel(advisory.title, uiFont(15, QFont::Bold), textTone());
        title->setWordWrap(true);
        texts->addWidget(title);
        auto *pill = new CitizenPill(
            [style](const AppUiTheme &ui) { return ui.isDark ? withAlpha(style.accent, 0.22) : QColor(Qt::white); },
            ink, 132);
        pill->setContent(QString(), advisory.metricLabel);
        texts->addWidget(pill, 0, Qt::AlignLeft);
        auto *message = new ToneLabel(advisory.message, uiFont(13), textTone());
        message->setWordWrap(true);
        texts->addWidget(message);
        auto *actionRow = new QHBoxLayout;
        actionRow->setSpacing(6);
        actionRow->addWidget(new IconTile(QStringLiteral("info"), 18, 16, nullptr, nullptr, ink), 0, Qt::AlignTop);
        auto *action = new ToneLabel(advisory.action, uiFont(12.5, QFont::DemiBold), ink);
        action->setWordWrap(true);
        actionRow->addWidget(action, 1);
        texts->addLayout(actionRow);
        row->addLayout(texts, 1);
        cards_->addWidget(card);
        shown_ << card;
    }
}

QStringList CitizenAdvisorySection::titles() const {
    QStringList titles;
    for (QWidget *card : shown_) titles << card->accessibleName();
    return titles;
}

// --- CitizenOfficialPagesSection --------------------------------------------

CitizenOfficialPagesSection::CitizenOfficialPagesSection(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(citizenSectionTitle(QStringLiteral("language"), QStringLiteral("Official Advisory Pages"),
                                          QStringLiteral("For posted advisories, announcements, and public weather "
                                                         "updates")));
    // Captures by reference because it runs only within this constructor. It returns the button so
    // that the caller can keep hold of it.
    auto addPage = [&](const QString &icon, const QString &title, const QString &description, const QString &button,
                       const QUrl &url) {
        auto *card = new CitizenCard(citizenCardFill(), citizenCardBorder(), 16);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        row->addWidget(new IconTile(icon, 42, 24, [](const AppUiTheme &ui) { return ui.selected; }, nullptr,
                                    [](const AppUiTheme &ui) { return ui.onSelected; }),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(6);
        auto *heading = new ToneLabel(title, uiFont(15, QFont::Bold), textTone());
        heading->setWordWrap(true);
        texts->addWidget(heading);
        auto *text = new ToneLabel(description, uiFont(13), mutedTone());
        text->setWordWrap(true);
        texts->addWidget(text);
        auto *open = new QPushButton(button);
        open->setMinimumHeight(36);
        styleButton(open, ButtonKind::outlined, QStringLiteral("open_in_new"));
        // The address is captured by value: the click comes long after addPage has returned.
        connect(open, &QPushButton::clicked, this, [this, url] { openLink(url); });
        texts->addWidget(open, 0, Qt::AlignLeft);
        row->addLayout(texts, 1);
        column->addWidget(card);
        return open;
    };
    tovran_ = addPage(QStringLiteral("campaign"), QStringLiteral("TOVRAN Valmorant"),
                      QStringLiteral("Primary source for local advisories, emergency announcements, and "
                                     "weather-related guidance."),
                      QStringLiteral("Open TOVRAN Page"), OfficialPagesConfig::tovranPage());
    cityGovernment_ = addPage(QStringLiteral("account_balance"), QStringLiteral("City Government of Valmorant"),
                              QStringLiteral("Official city-wide announcements and public information updates."),
                              QStringLiteral("Open City Government Page"), OfficialPagesConfig::cityGovernmentPage());
}

void CitizenOfficialPagesSection::openLink(const QUrl &url) {
    // Opening a page hands control to the platform, and the section might be gone when the call
    // returns. The guarded pointer turns null in that case, and the message is skipped instead of
    // being shown on a deleted widget.
    QPointer<CitizenOfficialPagesSection> self(this);
    const bool opened = UrlOpener::shared()->openExternal(url);
    if (!opened && self)
        SnackBarHost::showMessage(self, QStringLiteral("Unable to open the Facebook page."),
                                  SnackBarHost::failureColor);
}

// --- CitizenDailyForecastSection --------------------------------------------

CitizenDailyForecastSection::CitizenDailyForecastSection(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(citizenSectionTitle(QStringLiteral("calendar_month"), QStringLiteral("7-Day Forecast"), QString()));
    auto *content = new QWidget;
    row_ = new QHBoxLayout(content);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
    // A trailing stretch keeps the cards to the left when there are too few to fill the row. It
    // stays the last item, and setDays() relies on that when it inserts cards.
    row_->addStretch(1);
    strip_ = new DailyStripRow(content);
    // The same height as the cards, which setDays() fixes at 164; the two have to change together.
    strip_->setFixedHeight(164);
    strip_->setEdgesBeside(true);
    column->addWidget(strip_);
}

void CitizenDailyForecastSection::setDays(const QList<CitizenDailyForecast> &days) {
    // The strip is rebuilt on each call, so cards, headings and layout stay in step. An empty list
    // leaves just the stretch.
    for (QWidget *card : cards_) delete card;
    cards_.clear();
    headings_.clear();
    for (int i = 0; i < days.size(); ++i) {
        const CitizenDailyForecast &day = days[i];
        const bool first = i == 0;
        // The first day is marked by a blue border, slightly thicker at 1.4, and by blue in its
        // day label. The code goes by position alone, so the list must arrive in day order.
        auto *card = new CitizenCard(citizenCardFill(), first ? blueTone() : citizenCardBorder(), 16);
        card->setBorderWidth(first ? 1.4 : 1);
        card->setFixedSize(126, 164);
        // Reachable from the keyboard, so the row scrolls to it.
        card->setFocusPolicy(Qt::TabFocus);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(10, 12, 10, 12);
        column->setSpacing(4);
        const QString label = citizenDayLabel(day, first);
        const QString date = citizenDayDate(day);
        auto *dayLabel = new ToneLabel(label, uiFont(14, QFont::Bold), first ? blueTone() : textTone());
        dayLabel->setAlignment(Qt::AlignHCenter);
        column->addWidget(dayLabel);
        auto *dateLabel = new ToneLabel(date, uiFont(12), mutedTone());
        dateLabel->setAlignment(Qt::AlignHCenter);
        column->addWidget(dateLabel);
        column->addWidget(new IconTile(citizenWeatherIcon(day.weatherCode), 36, 30, nullptr, nullptr, blueTone()), 0,
                          Qt::AlignHCenter);
        auto *temperatures = new ToneLabel(citizenDayTemperatures(day), uiFont(14, QFont::Bold), textTone());
        temperatures->setAlignment(Qt::AlignHCenter);
        column->addWidget(temperatures);
        auto *rainRow = new QHBoxLayout;
        rainRow->setSpacing(3);
        rainRow->addStretch(1);
        rainRow->addWidget(new IconTile(QStringLiteral("water_drop"), 16, 14, nullptr, nullptr, blueTone()));
        rainRow->addWidget(new ToneLabel(citizenDayRain(day), uiFont(12, QFont::DemiBold), mutedTone()));
        rainRow->addStretch(1);
        column->addLayout(rainRow);
        card->setAccessibleName(label + QStringLiteral(", ") + date);
        // Inserted just before the stretch: the first card goes to index 0 with one item present,
        // the third to index 2 with three. Appending would put cards to the right of the stretch.
        row_->insertWidget(row_->count() - 1, card);
        // Shown now, not when the layout gets round to it: the row is sized from its shown cards.
        card->show();
        cards_ << card;
        headings_ << label + QLatin1Char(' ') + date;
    }
    // The row scrolls a content of its own size: it grows with its cards.
    QWidget *content = row_->parentWidget();
    // Seven cards of 126 with six gaps of 10 make 942. This must follow the loop, once the new
    // cards are in the layout and shown.
    content->resize(content->sizeHint());
    placeCardsInTabOrder();
}

// May be called before or after setDays(): both end by placing the cards, so whichever comes
// second sets the order.
void CitizenDailyForecastSection::setTabPredecessor(QWidget *control) {
    tabPredecessor_ = control;
    placeCardsInTabOrder();
}

void CitizenDailyForecastSection::placeCardsInTabOrder() {
    // New widgets join the end of the window's Tab order, after the bottom
    // bar: the cards go right after the control above the strip instead.
    QWidget *before = tabPredecessor_;
    // Without a control to follow, the cards keep the place they were given on creation.
    if (!before) return;
    for (QWidget *card : std::as_const(cards_)) {
        // Each card is placed behind the one before it, giving control, day 1, day 2 and so on.
        // Placing them all behind the control itself would reverse the days.
        QWidget::setTabOrder(before, card);
        before = card;
    }
}

QStringList CitizenDailyForecastSection::cardHeadings() const { return headings_; }

// Returns a box without a parent; the caller places it and so takes it over.
QWidget *citizenFullAttribution() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(6);
    auto *logo = new QLabel;
    // A picture has no text for a screen reader, so the provider's name is given separately.
    logo->setAccessibleName(WeatherDataAttribution::providerName);
    const QPixmap picture = QIcon(WeatherDataAttribution::defaultLogoPath()).pixmap(QSize(140, 22));
    // A logo that cannot be loaded gives a null pixmap; the name then appears as text, so the
    // credit is still shown.
    if (picture.isNull())
        logo->setText(WeatherDataAttribution::providerName);
    else
        logo->setPixmap(picture);
    column->addWidget(logo, 0, Qt::AlignLeft);
    auto *sentence = new ToneLabel(
        QStringLiteral("Weather station observations are provided by Weather Underground. Data is used for monitoring "
                       "and decision support and should be verified with official advisories when needed."),
        uiFont(12), mutedTone());
    sentence->setWordWrap(true);
    column->addWidget(sentence);
    return box;
}

} // namespace tovran
