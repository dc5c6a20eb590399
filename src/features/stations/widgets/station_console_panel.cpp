/*
 * Shows the live conditions of one station: a header band, rows of metric cards and a footer, or a
 * page for no selection, loading or failure. setStation() stores the station, redraws the header
 * and starts a load when the id has changed; the refresh and retry buttons start one through
 * reload(). loadSummary() awaits the service and then fills the cards and footer, provided no
 * later load has begun. loadNumber_ is the shared guard for this: each new load, clearing and
 * destruction raises it, which makes older replies stale. Cards carry their JSON key as a
 * property, so renderSummary() needs no separate table.
 */
#include "features/stations/widgets/station_console_panel.h"

#include "core/network/api_exception.h"
#include "core/utils/app_time_formatter.h"
#include "features/stations/controllers/station_status_helper.h"
#include "features/stations/data/station_management_api_service.h"
#include "features/stations/widgets/station_console_parts.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovran {

namespace {

// One card of the console. A row in the table has room for three, and slots left out are
// zero-filled, so a null label marks an unused one that buildConsole() skips.
struct MetricSpec {
    const char *label;
    // Names the member of the summary that supplies the value. It is looked up in the current
    // conditions, except for minutes_since_last_update, which renderSummary() takes from the
    // status part.
    const char *key;
    bool oneDecimal;
    const char *unit;
    // Written as 0xAARRGGBB: 0xFF65A30D is fully opaque with red 0x65, green 0xA3 and blue 0x0D.
    // buildConsole() converts them with fromRgba(), which keeps the alpha byte.
    QRgb accent, fill, border;
    const char *icon;
    int height;
    qreal valueSize;
};

// Rows of the console, top to bottom; the wind direction card closes row 2.
const MetricSpec metricRows[][3] = {
    {{"Outdoor Temp", "temp_c", true, "°C", 0xFF65A30D, 0xFFF7FEE7, 0xFFD9F99D, "", 130, 48},
     {"Humidity", "humidity_percent", false, "%", 0xFF0284C7, 0xFFF0F9FF, 0xFFBAE6FD, "", 130, 48}},
    {{"Wind Speed", "wind_speed_kph", true, "kph", 0xFF059669, 0xFFECFDF5, 0xFFA7F3D0, "air", 112, 34},
     {"Wind Gust", "wind_gust_kph", true, "kph", 0xFF16A34A, 0xFFF0FDF4, 0xFFBBF7D0, "storm", 112, 34}},
    {{"Rain Rate", "precip_rate_mm_hr", true, "mm/hr", 0xFF0EA5E9, 0xFFF0F9FF, 0xFFBAE6FD, "water_drop", 108, 30},
     {"Pressure", "pressure_hpa", true, "hPa", 0xFF2563EB, 0xFFEFF6FF, 0xFFBFDBFE, "speed", 108, 30}},
    {{"Feels Like", "feels_like_c", true, "°C", 0xFF65A30D, 0xFFF7FEE7, 0xFFD9F99D, "", 102, 28},
     {"Dew Point", "dew_point_c", true, "°C", 0xFF059669, 0xFFECFDF5, 0xFFA7F3D0, "", 102, 28},
     {"UV Index", "uv", true, "", 0xFF0284C7, 0xFFF0F9FF, 0xFFBAE6FD, "", 102, 28}},
    {{"Rain Total", "precip_total_mm", true, "mm", 0xFF16A34A, 0xFFF0FDF4, 0xFFBBF7D0, "", 102, 28},
     {"Last Update", "minutes_since_last_update", false, "min ago", 0xFFD97706, 0xFFFFFBEB, 0xFFFDE68A, "", 102,
      28}},
};

// The blue band at the top of the console.
class HeaderBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The gradient runs from corner to corner. Only the rounded shape is filled, so the surface
    // behind shows at the four corners.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor::fromRgb(0x1D, 0x4E, 0xD8));
        gradient.setColorAt(1, QColor::fromRgb(0x25, 0x63, 0xEB));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, gradient);
    }
};

// A name of nothing but spaces counts as missing and gives way to the station id; otherwise the
// trimmed name is used, so " Junction WS " becomes "Junction WS".
QString stationName(const StationManagementModel &station) {
    const QString name = station.stationName.trimmed();
    return name.isEmpty() ? station.stationId : name;
}

} // namespace

StationConsolePanel::StationConsolePanel(QWidget *parent)
    : QWidget(parent), service_(new StationManagementApiService(this)) {
    setObjectName(QStringLiteral("stationConsolePanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The console's own bordered surface.
    auto *surface =
        new ToneBox([](const AppUiTheme &ui) { return ui.panel; }, [](const AppUiTheme &ui) { return ui.border; }, this);
    outer->addWidget(surface);
    auto *surfaceLayout = new QVBoxLayout(surface);
    surfaceLayout->setContentsMargins(14, 14, 14, 14);
    // Two stacks are nested: this one chooses between the empty page and the live page, and body_
    // inside the live page chooses between loading, console and error. The header sits outside
    // body_, so it stays visible while data loads or after a failure.
    pages_ = new QStackedWidget(surface);
    surfaceLayout->addWidget(pages_);

    empty_ = buildEmpty();
    pages_->addWidget(empty_);

    live_ = new QWidget;
    auto *liveLayout = new QVBoxLayout(live_);
    liveLayout->setContentsMargins(0, 0, 0, 0);
    liveLayout->setSpacing(12);
    liveLayout->addWidget(buildHeader());
    body_ = new QStackedWidget;
    loading_ = new StateView;
    loading_->showLoading(QStringLiteral("Loading console data..."));
    body_->addWidget(loading_);
    body_->addWidget(buildConsole());

    error_ = new QWidget;
    auto *errorLayout = new QVBoxLayout(error_);
    errorLayout->setContentsMargins(16, 16, 16, 16);
    errorLayout->setSpacing(8);
    errorLayout->addStretch(1);
    errorLayout->addWidget(MaterialIcon::label(QStringLiteral("warning_amber"), 42, QColor::fromRgb(0xD9, 0x77, 0x06)),
                           0, Qt::AlignHCenter);
    auto *errorTitle = new ToneLabel(QStringLiteral("Unable to load console data"), uiFont(16, QFont::Black),
                                     [](const AppUiTheme &ui) { return ui.text; });
    errorTitle->setAlignment(Qt::AlignHCenter);
    errorLayout->addWidget(errorTitle);
    errorText_ = new ElidedLabel(4, uiFont(12), [](const AppUiTheme &ui) { return ui.textMuted; });
    errorText_->setAlignment(Qt::AlignHCenter);
    errorLayout->addWidget(errorText_);
    retry_ = new QPushButton(QStringLiteral("Retry"));
    styleButton(retry_, ButtonKind::outlined, QStringLiteral("refresh"));
    connect(retry_, &QPushButton::clicked, this, &StationConsolePanel::reload);
    errorLayout->addSpacing(4);
    errorLayout->addWidget(retry_, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    body_->addWidget(error_);
    liveLayout->addWidget(body_, 1);
    pages_->addWidget(live_);

    // Comes last because showView() needs both stacks and their pages to exist.
    showView(View::empty);
}

StationConsolePanel::~StationConsolePanel() {
    // A load still running resumes inside dispose(); the number tells it to stop.
    ++loadNumber_;
    // Must follow the increment. While this destructor body runs, a QPointer to the panel is not
    // yet cleared, so the pointer test in loadSummary() would not stop a load that resumes here;
    // the changed number does.
    service_->dispose();
}

// The stretches at both ends of the column keep the icon and texts centred vertically at any panel
// height.
QWidget *StationConsolePanel::buildEmpty() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new ToneBox([](const AppUiTheme &ui) { return ui.panelMuted; },
                            [](const AppUiTheme &ui) { return ui.border; });
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch(1);
    auto *icon = new IconTile(QStringLiteral("sensors_off"), 56, 46, fixedTone(Qt::transparent),
                              fixedTone(Qt::transparent), [](const AppUiTheme &ui) { return ui.textMuted; });
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new ToneLabel(QStringLiteral("No station selected"), uiFont(18, QFont::Bold),
                                [](const AppUiTheme &ui) { return ui.text; });
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *text = new ToneLabel(QStringLiteral("Select a station from the directory to view live conditions."),
                               uiFont(13), [](const AppUiTheme &ui) { return ui.textMuted; });
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    layout->addWidget(box);
    return page;
}

// Creates the title, subtitle and status pill without text; renderHeader() fills them when a
// station is set.
QWidget *StationConsolePanel::buildHeader() {
    auto *band = new HeaderBand;
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(12);
    row->addWidget(new IconTile(QStringLiteral("memory"), 46, 24, fixedTone(QColor(255, 255, 255, 40)),
                                fixedTone(QColor(255, 255, 255, 70)), fixedTone(Qt::white)));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont titleFont = uiFont(20, QFont::Black);
    title_ = new ElidedLabel(1, titleFont, fixedTone(Qt::white));
    title_->setObjectName(QStringLiteral("consoleTitle"));
    texts->addWidget(title_);
    subtitle_ = new ToneLabel(QString(), uiFont(12, QFont::DemiBold), fixedTone(QColor::fromRgb(0xEF, 0xF6, 0xFF)));
    // An explicit minimum replaces the label's own, which would follow its text. A long id can
    // then be cut off instead of widening the whole panel.
    subtitle_->setMinimumWidth(1);
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    statusPill_ = new QLabel;
    // Plain text, so that a status containing markup characters is shown as written and not
    // interpreted as rich text.
    statusPill_->setTextFormat(Qt::PlainText);
    statusPill_->setFont(uiFont(12, QFont::Black));
    statusPill_->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: rgba(15,23,42,0.25); "
                                              "border: 1px solid rgba(255,255,255,0.45); border-radius: 12px; "
                                              "padding: 3px 10px; }"));
    row->addWidget(statusPill_, 0, Qt::AlignVCenter);
    refresh_ = new QToolButton;
    refresh_->setToolTip(QStringLiteral("Refresh console"));
    // The button has an icon and no text, so this is the name a screen reader can announce.
    refresh_->setAccessibleName(QStringLiteral("Refresh console"));
    refresh_->setIcon(MaterialIcon::icon(QStringLiteral("refresh"), 20, Qt::white));
    refresh_->setAutoRaise(true);
    // The border is always 1 pixel wide and merely changes colour on focus, so the icon does not
    // shift when focus arrives.
    refresh_->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 6px; "
                                           "padding: 5px; background: transparent; } "
                                           "QToolButton:hover { background-color: rgba(255,255,255,0.16); } "
                                           "QToolButton:focus { border-color: white; }"));
    // On the blue band the white border shows focus; the blue ring would not.
    refresh_->setProperty("ownFocusIndicator", true);
    connect(refresh_, &QToolButton::clicked, this, &StationConsolePanel::reload);
    row->addWidget(refresh_, 0, Qt::AlignVCenter);
    return band;
}

// Makes the cards from metricRows and the footer lines, and records them in cards_ and footer_ for
// renderSummary() to fill later. Nothing here depends on a station, so it runs once, from the
// constructor.
QWidget *StationConsolePanel::buildConsole() {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 4, 4);
    column->setSpacing(12);
    int rowIndex = 0;
    for (const auto &specs : metricRows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        for (const MetricSpec &spec : specs) {
            // Rows with two entries leave the third slot zero-filled; without this test they would
            // get a blank card.
            if (!spec.label) continue;
            StationMetricCard::Style style{QColor::fromRgba(spec.accent), QColor::fromRgba(spec.fill),
                                           QColor::fromRgba(spec.border), spec.height, spec.valueSize,
                                           QString::fromLatin1(spec.icon)};
            auto *card = new StationMetricCard(QString::fromUtf8(spec.label), QString::fromUtf8(spec.unit), style);
            // The two properties tie the card to its data: renderSummary() reads the key to find
            // the value and the flag to choose its number format.
            card->setProperty("metricKey", QByteArray(spec.key));
            card->setProperty("oneDecimal", spec.oneDecimal);
            cards_.append(card);
            row->addWidget(card, 1);
        }
        // Row numbers start at 0, so 1 is the row with wind speed and gust. Moving that row in the
        // table means changing this number too.
        if (rowIndex == 1) {
            wind_ = new StationWindDirectionCard;
            row->addWidget(wind_, 1);
        }
        column->addLayout(row);
        ++rowIndex;
    }

    auto *footer = new ToneBox([](const AppUiTheme &ui) { return ui.panel; },
                               [](const AppUiTheme &ui) { return ui.border; });
    auto *lines = new QVBoxLayout(footer);
    lines->setContentsMargins(16, 16, 16, 16);
    lines->setSpacing(10);
    // These labels also serve as keys: renderSummary() compares against the first two and treats
    // whatever is left as the software line, and footerValue() searches by them. A new or renamed
    // line needs a change there as well.
    for (const char *label : {"Last Observation", "Last API Poll", "Software"}) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *name = new ToneLabel(QString::fromLatin1(label), uiFont(12, QFont::Bold),
                                   [](const AppUiTheme &ui) { return ui.textMuted; });
        // The same width for each name makes the values start in one column.
        name->setFixedWidth(130);
        line->addWidget(name, 0, Qt::AlignTop);
        auto *value = new ElidedLabel(2, uiFont(12, QFont::ExtraBold), [](const AppUiTheme &ui) { return ui.text; });
        line->addWidget(value, 1);
        footer_.append({QString::fromLatin1(label), value});
        lines->addLayout(line);
    }
    column->addWidget(footer);
    column->addStretch(1);
    // The content goes in once its cards and footer are complete, because the minimum width that
    // follows is measured from it. The scroll bar's width is added so that the bar does not take
    // space from the cards.
    scroll->setWidget(content);
    // The rows scroll up and down inside the panel; across, the panel asks
    // for the width its cards need, and the page scrolls where it lacks it.
    scroll->setMinimumWidth(content->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    console_ = scroll;
    return scroll;
}

// The empty view switches the outer stack and leaves body_ as it was; the other views show the
// live page and pick a page within it. The signal goes out after both stacks have been set, so a
// listener finds the new view in place.
void StationConsolePanel::showView(View view) {
    view_ = view;
    pages_->setCurrentWidget(view == View::empty ? empty_ : live_);
    if (view == View::loading) body_->setCurrentWidget(loading_);
    else if (view == View::console) body_->setCurrentWidget(console_);
    else if (view == View::error) body_->setCurrentWidget(error_);
    emit viewChanged();
}

// The ids are compared, not the whole stations. A station with the same id but an edited name gets
// a fresh header and no new request, while a different id, or going to or from no station, leads
// to reload().
void StationConsolePanel::setStation(const std::optional<StationManagementModel> &station) {
    const std::optional<QString> before = station_ ? std::optional<QString>(station_->stationId) : std::nullopt;
    const std::optional<QString> after = station ? std::optional<QString>(station->stationId) : std::nullopt;
    // Stored after the old id has been copied and before the calls below, since both
    // renderHeader() and reload() read station_.
    station_ = station;
    renderHeader();
    if (before != after) reload();
}

void StationConsolePanel::reload() {
    if (!station_) {
        // Makes a load still under way stale, so that its reply cannot replace the empty page with
        // data of a station no longer selected.
        ++loadNumber_;
        showView(View::empty);
        return;
    }
    loadSummary();
}

// Needs station_ to be set, which reload() has checked. The part up to the first suspension runs
// within the caller, so the loading page is up when reload() returns.
QCoro::Task<void> StationConsolePanel::loadSummary() {
    QPointer<StationConsolePanel> self(this);
    // Each load keeps its own copy of the number. If load 4 is waiting when another station starts
    // load 5, the reply to 4 finds 4 != 5 and is dropped, whichever of the two replies arrives
    // first.
    const quint64 number = ++loadNumber_;
    ++loadsStarted_;
    showView(View::loading);
    std::optional<StationSummaryModel> summary;
    QString failure;
    try {
        auto request = service_->fetchStationSummary(station_->stationId);
        summary = co_await std::move(request);
    } catch (...) {
        // Writes to a local and to no member, as the panel may be gone by the time the request
        // fails.
        failure = failureDescription(std::current_exception());
    }
    // A newer load, a cleared station or a closing panel owns the view now.
    if (!self || number != loadNumber_ || service_->isDisposed()) co_return;
    // An empty summary means that the request threw, so failure holds the text to show. The values
    // are written before the page is switched, which keeps those of the previous station from
    // appearing.
    if (summary) {
        renderSummary(*summary);
        showView(View::console);
    } else {
        errorText_->setText(failure);
        showView(View::error);
    }
}

void StationConsolePanel::renderHeader() {
    // Clearing the station leaves the old texts in place; they are out of sight, because the empty
    // page covers the live one.
    if (!station_) return;
    title_->setText(stationName(*station_));
    // A station without a country code is shown with PH, so its subtitle reads as the id, a dot
    // and PH.
    const QString country = station_->countryCode.isEmpty() ? QStringLiteral("PH") : station_->countryCode;
    subtitle_->setText(station_->stationId + QStringLiteral(" • ") + country);
    statusPill_->setText(StationStatusHelper::telemetryLabel(*station_));
}

// Spreads one reply over the cards, the wind card and the footer. Each widget is set on every
// call, so no value from an earlier station remains.
void StationConsolePanel::renderSummary(const StationSummaryModel &summary) {
    for (StationMetricCard *card : cards_) {
        const QByteArray key = card->property("metricKey").toByteArray();
        // This key has to be caught before the general lookup: it lives in the status part and is
        // formatted as an age, so the card's oneDecimal flag is not consulted.
        if (key == "minutes_since_last_update") {
            card->setValue(station_console::minutesAgo(jsonMember(summary.status, key.constData())));
            continue;
        }
        const Json &value = jsonMember(summary.currentConditions, key.constData());
        card->setValue(card->property("oneDecimal").toBool() ? station_console::number(value)
                                                             : station_console::whole(value));
    }
    wind_->setDirection(station_console::toDouble(jsonMember(summary.currentConditions, "wind_direction_deg")));

    // The time in the current conditions is preferred, and the one stored with the station stands
    // in when that has no text to show. The poll time below follows the same pattern.
    const auto observed = station_console::presentText(summary.currentConditions, "obs_time_utc");
    const QString lastObservation =
        observed ? *observed : jsonToText(jsonMember(summary.station, "last_obs_time_utc"));
    const auto polled = station_console::presentText(summary.latestPoll, "polled_at");
    const QString lastPoll = polled ? *polled : jsonToText(jsonMember(summary.station, "last_api_pull_at"));
    const Json &software = jsonMember(summary.station, "software_type");
    for (auto &[label, value] : footer_) {
        if (label == QLatin1String("Last Observation")) value->setText(AppTimeFormatter::formatDateTime(lastObservation));
        else if (label == QLatin1String("Last API Poll")) value->setText(AppTimeFormatter::formatDateTime(lastPoll));
        else value->setText(software.is_null() ? QStringLiteral("--") : jsonToText(software));
    }
}

QString StationConsolePanel::errorText() const { return errorText_->text(); }

// Finds the card by its accessible name, which therefore has to equal the label exactly. Callers
// must expect a null pointer when no card matches.
StationMetricCard *StationConsolePanel::card(const QString &label) const {
    for (StationMetricCard *card : cards_)
        if (card->accessibleName() == label) return card;
    return nullptr;
}

QString StationConsolePanel::titleText() const { return title_->text(); }
QString StationConsolePanel::subtitleText() const { return subtitle_->text(); }

// An unknown label gives a null string, which isEmpty() cannot tell from a line whose value is
// empty.
QString StationConsolePanel::footerValue(const QString &label) const {
    for (const auto &[name, value] : footer_)
        if (name == label) return value->text();
    return QString();
}

} // namespace tovran
