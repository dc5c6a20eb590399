/*
 * Shows one station's summary in a card dialog that loads its own data. The constructor puts up a
 * spinner and starts loadSummary, which waits for the service and then builds either the summary
 * page or a failure page. Both pages go through setContent, which swaps the widget inside the
 * scroll area and fits a visible dialog to its new height. Closing or destroying the dialog
 * disposes of the service and sets disposed_, after which a late reply is dropped. The label
 * pointers stay null until a summary has been shown, so the text getters return empty strings
 * before that and after a failure.
 */
#include "features/stations/widgets/station_details_dialog.h"

#include "core/network/api_exception.h"
#include "features/stations/data/station_management_api_service.h"
#include "shared/widgets/flow_layout.h"
#include "features/stations/widgets/station_details_rules.h"
#include "features/stations/widgets/station_dialog_frame.h"
#include "features/stations/widgets/station_location_map.h"
#include "shared/widgets/form_widgets.h"
#include "shared/widgets/tone_widgets.h"
#include "shared/theme/app_ui_theme.h"
#include "shared/theme/readable_color.h"
#include "shared/widgets/app_panel.h"
#include "shared/widgets/busy_spinner.h"
#include "shared/widgets/material_icon.h"
#include "shared/widgets/outside_press_dismissal.h"
#include "shared/widgets/state_view.h"
#include "shared/widgets/ui_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tovran {

namespace {

// The least distance between the panel and the window's edges, at the sides and at the top and
// bottom. A window 1000 wide leaves at most 920 for the panel. `gap` separates the blocks of the
// summary page.
constexpr int sideInset = 40;
constexpr int endInset = 30;
constexpr int gap = 18;
const QColor temperatureOrange = QColor::fromRgba(0xFFF97316);

Tone readableOnPanel(QColor color) {
    // The colour is captured by value, but its readable variant is worked out for the theme passed
    // in at each call, so it follows a change of theme.
    return [color](const AppUiTheme &ui) { return readableOn(color, ui.panel); };
}

QWidget *sectionTitle(const QString &text) {
    return new ToneLabel(text, uiFont(15, QFont::Bold), textTone());
}

// Part of a section's padding lies inside its content, so the keyboard's
// focus ring around a control at the content's edge is not cut off.
constexpr int ringRoom = 4;

AppPanel *section(QWidget *content) {
    // These 12 and the ringRoom of 4 inside the bodies make 16 of padding in all. Change them
    // together to keep the total.
    return new AppPanel(content, QMargins(12, 12, 12, 12));
}

// The status of the last observation: its label in the status colour on a
// faint wash of the same colour.
class StatusPill : public QWidget {
public:
    // The key selects the colour and the label is the text shown; neither changes afterwards, so a
    // new status needs a new pill.
    StatusPill(QString key, QString label, QWidget *parent = nullptr)
        : QWidget(parent), key_(std::move(key)), label_(std::move(label)) {
        setObjectName(QStringLiteral("stationStatusPill"));
        setAccessibleName(label_);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString label() const { return label_; }
    QSize sizeHint() const override {
        // Measured with the same font() that paintEvent uses. The width is rounded up so the last
        // letter is not cut: a text of 61.3 gives 62 + 28 = 90.
        const qreal text = QFontMetricsF(font()).horizontalAdvance(label_);
        return {int(std::ceil(text)) + 2 * 14, 32};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const AppUiTheme ui = AppUiTheme::of(this);
        // Looked up at each paint, so the pill follows the theme without being told.
        const QColor color = station_details::statusColor(key_, ui);
        QColor wash = color;
        // The same 0.12, with 0.88 as its remainder, appears in the blend below. Change all of
        // them together, or the label's contrast is checked against a colour that is not on
        // screen.
        wash.setAlphaF(0.12f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        const QRectF box = QRectF(rect());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // What the wash looks like over the dialog, so the label stays legible on it.
        const QColor under = ui.panel;
        const QColor shown = QColor::fromRgbF(color.redF() * 0.12f + under.redF() * 0.88f,
                                              color.greenF() * 0.12f + under.greenF() * 0.88f,
                                              color.blueF() * 0.12f + under.blueF() * 0.88f);
        painter.setPen(readableOn(color, shown));
        painter.setFont(font());
        painter.drawText(box, Qt::AlignCenter, label_);
    }

private:
    // Hides QWidget::font() on purpose of measuring and painting alike: both calls above resolve
    // to this one, and a font set on the widget has no effect.
    static QFont font() { return uiFont(13, QFont::Bold); }
    QString key_;
    QString label_;
};

// A reading: its name in small capitals over the value.
QWidget *metricColumn(const QString &label, ToneLabel **value) {
    // The column has no parent yet, so the caller must add it to a layout. Through `value` the
    // caller gets the empty label to fill; the column owns that label, so it must not be deleted
    // separately.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("stationMetric"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new ToneLabel(label.toUpper(), uiFont(11, QFont::DemiBold, 0.6), mutedTone()));
    *value = new ToneLabel(QString(), uiFont(18, QFont::Bold), textTone());
    layout->addWidget(*value);
    column->setMinimumWidth(130);
    // With the Minimum policy a long value widens the column beyond 130 instead of being cut,
    // while the height stays at its hint.
    column->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return column;
}

// A fact of the footer: a small muted label over a bold value of at most two lines.
QWidget *factColumn(const QString &label, ElidedLabel **value) {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new ToneLabel(label, uiFont(12, QFont::DemiBold), mutedTone()));
    *value = new ElidedLabel(2, uiFont(14, QFont::Bold), textTone());
    layout->addWidget(*value);
    // Keeps label and value at the top when a neighbouring fact runs to two lines and makes the
    // row taller.
    layout->addStretch(1);
    return column;
}

QString failureText(const std::exception &error) {
    // An API error carries its own message; for other exceptions what() is taken as UTF-8.
    if (const auto *api = dynamic_cast<const ApiException *>(&error)) return api->message();
    return QString::fromUtf8(error.what());
}

} // namespace

// An empty clock is replaced by the system time. Passing one fixes the moment against which the
// station's status is judged.
StationDetailsDialog::StationDetailsDialog(StationManagementModel station, QWidget *parent, Clock clock)
    : CardDialog(parent), station_(std::move(station)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      apiService_(new StationManagementApiService(this)) {
    setObjectName(QStringLiteral("stationDetailsDialog"));
    setStyleSheet(QStringLiteral("QDialog#stationDetailsDialog { background-color: transparent; }"));
    setWindowTitle(QStringLiteral("Station Details"));
    setAccessibleName(QStringLiteral("Station Details"));

    panel_ = card();
    panelLayout_ = new QVBoxLayout(panel_);
    // One pixel on each side of the scroll area. fitToWindow counts on it when it takes 2 off the
    // width and adds 2 to the height.
    panelLayout_->setContentsMargins(1, 1, 1, 1);
    scroll_ = new QScrollArea(panel_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(StationDialogFrame::scrollBarStyle());
    // The body scrolls with the wheel; Tab goes to the buttons, not to it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    panelLayout_->addWidget(scroll_);

    loadingView_ = new QWidget;
    loadingView_->setObjectName(QStringLiteral("stationDetailsLoading"));
    loadingView_->setMinimumHeight(220);
    auto *loading = new QVBoxLayout(loadingView_);
    auto *spinner = new BusySpinner(40);
    spinner->setAccessibleName(QStringLiteral("Loading station summary"));
    loading->addWidget(spinner, 0, Qt::AlignCenter);
    // The spinner goes in before the load starts, so that whichever page comes next finds it there
    // to replace.
    setContent(loadingView_);

    // The coroutine starts running at once and goes on after this handle is destroyed. Nothing
    // here waits for it, which is why loadSummary must check for itself that the dialog still
    // exists.
    auto task = loadSummary();
    Q_UNUSED(task);
}

// Covers a dialog that is destroyed without having been closed through done().
StationDetailsDialog::~StationDetailsDialog() { dispose(); }

void StationDetailsDialog::dispose() {
    // A closed dialog comes here twice, from done() and from the destructor; the second call does
    // nothing.
    if (disposed_) return;
    // Set before the service is disposed of, so a load that resumes during that call already sees
    // it.
    disposed_ = true;
    apiService_->dispose();
}

void StationDetailsDialog::open() { openDismissibleOutside(this); }

void StationDetailsDialog::done(int result) {
    // QDialog's accept() and reject() both end in done(), so the close buttons and Escape stop the
    // load here. The flag is not reset: a dialog that has been closed does not show a summary that
    // arrives later.
    dispose();
    CardDialog::done(result);
}

QCoro::Task<void> StationDetailsDialog::loadSummary() {
    // The dialog can be deleted while the request is pending, and `this` would then dangle after
    // the co_await. The pointer lives in the coroutine's frame and turns null instead.
    QPointer<StationDetailsDialog> self(this);
    std::optional<StationSummaryModel> summary;
    QString failure;
    bool refused = false;
    try {
        auto request = apiService_->fetchStationSummary(station_.stationId);
        summary = co_await std::move(request);
    } catch (const ApiException &error) {
        failure = error.message();
        // 401 and 403 mean the server refused access rather than failed, and they get their own
        // failure view. Only ApiException has a status code, so its handler must stay ahead of the
        // general one.
        refused = error.statusCode() == 401 || error.statusCode() == 403;
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    // The order matters: disposed_ may only be read once `self` is known to be alive. The first
    // test covers a deleted dialog, the second one that is closed but not yet deleted.
    if (!self || self->disposed_) co_return;
    // Decided by the summary and not by the failure text, since an exception may come with an
    // empty message.
    if (summary) showSummary(*summary);
    else showFailure(failure, refused);
}

void StationDetailsDialog::setContent(QWidget *content) {
    content->setAutoFillBackground(false);
    // takeWidget hands ownership back, so the old page has to be deleted here. deleteLater puts
    // that off until control returns to the event loop, in case one of the page's own events is
    // still being handled.
    if (QWidget *old = scroll_->takeWidget()) old->deleteLater();
    scroll_->setWidget(content);
    // Before the dialog is shown there is nothing to refit; showEvent does it then.
    if (isVisible()) fitToWindow();
}

void StationDetailsDialog::showFailure(const QString &text, bool refused) {
    state_ = State::failed;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    stateView_ = new StateView;
    stateView_->setObjectName(QStringLiteral("stationDetailsFailure"));
    stateView_->setState(refused ? StateView::Kind::refused : StateView::Kind::failed,
                         QStringLiteral("Failed to load station summary: ") + text);
    // Only a refusal gets the danger colour on its icon; other failures keep the view's own tone.
    if (refused) stateView_->setIconTone([](const AppUiTheme &ui) { return ui.danger; });
    stateView_->setMinimumHeight(188);
    column->addWidget(stateView_);
    // setContent is about to schedule the spinner page for deletion, so the pointer is cleared and
    // cannot be used afterwards.
    loadingView_ = nullptr;
    setContent(content);
}

void StationDetailsDialog::showSummary(const StationSummaryModel &summary) {
    state_ = State::loaded;
    // The copy outlives this call. `conditions` refers to the parameter instead, so neither it nor
    // the lambda below may be kept beyond this method.
    summary_ = summary;
    const Json &conditions = summary.currentConditions;
    const auto number = [&conditions](const char *key, const QString &unit = QString()) {
        // The unit is appended after formatting, so it also follows whatever formatNumber returns
        // for a value that is not there.
        return station_details::formatNumber(jsonMember(conditions, key)) + unit;
    };

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("stationDetailsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(gap);

    // Header: name and position on the left, freshness and close on the right.
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    title_ = new ElidedLabel(1, uiFont(28, QFont::Black), textTone());
    title_->setObjectName(QStringLiteral("stationDetailsTitle"));
    title_->setText(station_details::title(summary, station_));
    subtitle_ = new ElidedLabel(1, uiFont(14, QFont::Medium), mutedTone());
    subtitle_->setText(station_details::subtitle(summary));
    names->addWidget(title_);
    names->addWidget(subtitle_);
    header->addLayout(names, 1);
    // The clock is read once, when the page is built. The pill does not change as the observation
    // grows older.
    const auto status = station_details::resolveStatus(summary.station, clock_());
    statusPill_ = new StatusPill(status.key, status.label);
    header->addWidget(statusPill_, 0, Qt::AlignVCenter);
    closeIcon_ = new QToolButton;
    closeIcon_->setObjectName(QStringLiteral("stationDetailsCloseIcon"));
    closeIcon_->setToolTip(QStringLiteral("Close"));
    closeIcon_->setAccessibleName(QStringLiteral("Close"));
    closeIcon_->setAutoRaise(true);
    closeIcon_->setCursor(Qt::PointingHandCursor);
    closeIcon_->setFocusPolicy(Qt::StrongFocus);
    closeIcon_->setIconSize(QSize(22, 22));
    closeIcon_->setFixedSize(40, 40);
    // Ends in done() by way of reject(), as does the Close button further down.
    connect(closeIcon_, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(closeIcon_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Current conditions and location, side by side in widths 5 : 4.
    auto *panels = new QHBoxLayout;
    panels->setSpacing(gap);

    auto *conditionsBody = new QWidget;
    auto *conditionsColumn = new QVBoxLayout(conditionsBody);
    conditionsColumn->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
    conditionsColumn->setSpacing(12);
    conditionsColumn->addWidget(sectionTitle(QStringLiteral("Current Conditions")));
    auto *lead = new QHBoxLayout;
    lead->setSpacing(24);
    temperature_ = new ToneLabel(station_details::formatNumber(jsonMember(conditions, "temp_c"), QStringLiteral(" °C")),
                                 uiFont(42, QFont::Black), readableOnPanel(temperatureOrange));
    temperature_->setObjectName(QStringLiteral("stationDetailsTemperature"));
    lead->addWidget(temperature_, 0, Qt::AlignVCenter);
    ToneLabel *wind = nullptr;
    lead->addWidget(metricColumn(QStringLiteral("Wind & Gust"), &wind), 0, Qt::AlignVCenter);
    // Both speeds share one unit, so number() is called without it and " kph" is added once at the
    // end.
    wind->setText(number("wind_speed_kph") + QStringLiteral(" / ") + number("wind_gust_kph") + QStringLiteral(" kph"));
    // The label doubles as the key for metricText(), so rewording one changes what callers have to
    // ask for.
    metrics_.insert(QStringLiteral("Wind & Gust"), wind);
    lead->addStretch(1);
    conditionsColumn->addLayout(lead);
    auto *metricsBox = new QWidget;
    auto *metricsFlow = new FlowLayout(metricsBox, 24, 16);
    metricsFlow->setContentsMargins(0, 0, 0, 0);
    // Each row holds the label, the member of the conditions and the unit with its leading blank.
    // A further reading needs only another row. The texts contain a degree sign, so they are read
    // with fromUtf8 below.
    const std::pair<const char *, std::pair<const char *, const char *>> readings[] = {
        {"Feels Like", {"feels_like_c", " °C"}},    {"Dew Point", {"dew_point_c", " °C"}},
        {"Humidity", {"humidity_percent", " %"}},   {"Rain Rate", {"precip_rate_mm_hr", " mm/hr"}},
        {"Rain Total", {"precip_total_mm", " mm"}}, {"Pressure", {"pressure_hpa", " hPa"}},
        {"UV", {"uv", ""}},
    };
    for (const auto &[label, reading] : readings) {
        ToneLabel *value = nullptr;
        metricsFlow->addWidget(metricColumn(QString::fromUtf8(label), &value));
        value->setText(number(reading.first, QString::fromUtf8(reading.second)));
        metrics_.insert(QString::fromUtf8(label), value);
    }
    conditionsColumn->addWidget(metricsBox);
    conditionsColumn->addStretch(1);
    // The stretch factors 5 and 4 divide the width left after the gap: 900 gives 500 and 400, as
    // long as the minimum widths allow it. AlignTop lets each panel keep its own height.
    panels->addWidget(section(conditionsBody), 5, Qt::AlignTop);

    auto *locationBody = new QWidget;
    auto *locationColumn = new QVBoxLayout(locationBody);
    locationColumn->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
    locationColumn->setSpacing(10);
    locationColumn->addWidget(sectionTitle(QStringLiteral("Location")));
    map_ = new StationLocationMap;
    const Json &latitude = jsonMember(summary.station, "latitude");
    const Json &longitude = jsonMember(summary.station, "longitude");
    // The map gets the raw JSON values, while the labels below format the same two, so both
    // describe one position.
    map_->setCoordinates(latitude, longitude);
    locationColumn->addWidget(map_, 1);
    auto *coordinates = new QHBoxLayout;
    coordinates->setSpacing(16);
    latitude_ = new ToneLabel(QStringLiteral("Lat: ") + station_details::coordinateText(latitude), uiFont(13, QFont::DemiBold),
                              textTone());
    longitude_ = new ToneLabel(QStringLiteral("Lng: ") + station_details::coordinateText(longitude),
                               uiFont(13, QFont::DemiBold), textTone());
    coordinates->addWidget(latitude_);
    coordinates->addWidget(longitude_);
    coordinates->addStretch(1);
    locationColumn->addLayout(coordinates);
    closeButton_ = new QPushButton(QStringLiteral("Close"));
    closeButton_->setObjectName(QStringLiteral("stationDetailsClose"));
    closeButton_->setMinimumHeight(38);
    closeButton_->setCursor(Qt::PointingHandCursor);
    styleButton(closeButton_, ButtonKind::outlined);
    // Enter closes the dialog from wherever the focus is, unless the focused widget uses the key
    // itself.
    closeButton_->setDefault(true);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    locationColumn->addWidget(closeButton_);
    auto *location = section(locationBody);
    // With the panel's height fixed, the map, which has the only stretch in its column, takes what
    // the title, coordinates and button leave.
    location->setFixedHeight(300);
    panels->addWidget(location, 4, Qt::AlignTop);
    column->addLayout(panels);

    // Freshness and quality of the data.
    auto *factsBody = new QWidget;
    auto *factsRow = new QHBoxLayout(factsBody);
    factsRow->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
    factsRow->setSpacing(16);
    // These texts are computed once, here. The age is the one the backend sent with the summary
    // and does not count on while the dialog is open.
    const std::pair<QString, QString> facts[] = {
        {QStringLiteral("Last Observation"), station_details::lastObservationText(summary)},
        {QStringLiteral("Data Age"),
         station_details::dataAgeLabel(jsonMember(summary.status, "minutes_since_last_update"))},
        {QStringLiteral("Data Quality"), station_details::dataQualityLabel(jsonMember(conditions, "qc_status"))},
        {QStringLiteral("Expected Update"),
         station_details::expectedUpdateLabel(jsonMember(summary.station, "realtime_frequency_minutes"))},
    };
    for (const auto &[label, text] : facts) {
        ElidedLabel *value = nullptr;
        // Equal stretch factors share the row evenly among the facts, and the labels serve as keys
        // for factText().
        factsRow->addWidget(factColumn(label, &value), 1);
        value->setText(text);
        facts_.insert(label, value);
    }
    column->addWidget(section(factsBody));
    column->addStretch(1);

    loadingView_ = nullptr;
    setContent(content);
    // Has to follow setContent: Qt links the tab order only between widgets of the same window,
    // and until then the new page is not part of the dialog.
    setTabOrder(closeIcon_, closeButton_);
    // The close icon was created without a picture. Without this call it would stay blank until
    // the next theme change.
    applyIcons();
    // Also needs the page to be in place. The loading page offered no button, so the focus is set
    // now that there is one.
    closeButton_->setFocus(Qt::OtherFocusReason);
}

QString StationDetailsDialog::titleText() const { return title_ ? title_->text() : QString(); }
QString StationDetailsDialog::subtitleText() const { return subtitle_ ? subtitle_->text() : QString(); }
QString StationDetailsDialog::statusText() const {
    // The cast holds because showSummary assigns nothing but a StatusPill to this member. Storing
    // another widget there would break it.
    return statusPill_ ? static_cast<StatusPill *>(statusPill_)->label() : QString();
}
QString StationDetailsDialog::temperatureText() const { return temperature_ ? temperature_->text() : QString(); }
QString StationDetailsDialog::metricText(const QString &label) const {
    // An unknown label gives a null pointer and so an empty text, the same as asking before the
    // summary is there.
    const ToneLabel *value = metrics_.value(label);
    return value ? value->text() : QString();
}
QString StationDetailsDialog::factText(const QString &label) const {
    const ElidedLabel *value = facts_.value(label);
    return value ? value->text() : QString();
}
QString StationDetailsDialog::latitudeText() const { return latitude_ ? latitude_->text() : QString(); }
QString StationDetailsDialog::longitudeText() const { return longitude_ ? longitude_->text() : QString(); }

void StationDetailsDialog::fitToWindow() {
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // Centres on the window the dialog belongs to, else on the screen's free area, else on a fixed
    // 1280 x 800. That last one leaves 1280 - 80 = 1200 for the width and 800 - 60 = 740 for the
    // height.
    const QRect area =
        window ? window->geometry() : (screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800));
    const int panelInnerWidth = qMin(panelWidth, area.width() - 2 * sideInset);
    const int maxPanelHeight = area.height() - 2 * endInset;
    QWidget *content = scroll_->widget();
    const int contentWidth = panelInnerWidth - 2;
    // Content that wraps gets taller as it gets narrower, so it is asked for its height at the
    // width it will really have. Other content reports its hint.
    const int contentHeight =
        content && content->hasHeightForWidth() ? content->heightForWidth(contentWidth)
                                                 : (content ? content->sizeHint().height() : 0);
    // With a limit of 740, content of 500 gives a panel of 502, while content of 900 is held at
    // 740 and scrolls.
    const int panelHeight = qMin(maxPanelHeight, contentHeight + 2);
    // The shadow lies outside the panel, so its margin is added on both sides after the limits
    // have been applied.
    resize(panelInnerWidth + 2 * shadowMargin(), panelHeight + 2 * shadowMargin());
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void StationDetailsDialog::showEvent(QShowEvent *event) {
    // A show event from Qt itself comes before the window appears, so the dialog opens at its
    // fitted size.
    fitToWindow();
    CardDialog::showEvent(event);
    // A window manager may place a new window by its own rule once it is
    // mapped: centre it again on the window it belongs to after that.
    QTimer::singleShot(0, this, [self = QPointer<StationDetailsDialog>(this)] {
        // The dialog may have been closed again before the timer fires.
        if (self && self->isVisible()) self->fitToWindow();
    });
}

void StationDetailsDialog::changeEvent(QEvent *event) {
    CardDialog::changeEvent(event);
    // Icons are pictures in the theme's colours: drawn again when the theme changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyIcons();
}

void StationDetailsDialog::applyIcons() {
    // Palette and style changes can arrive while the spinner or a failure is showing, when there
    // is no close icon.
    if (closeIcon_) closeIcon_->setIcon(MaterialIcon::icon(QStringLiteral("close"), 22, AppUiTheme::of(this).text));
}

} // namespace tovran
