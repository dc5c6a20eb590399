/*
 * Lets the user pick a weather station and, for tile types with trends, a trend window, then turns
 * the choice into a configuration for the item. station_ and window_ hold the choice and start
 * from what the item already has. takeCatalog checks a catalogue against the item's type and keeps
 * it, buildContent fills the pickers from it, and their handlers write the choice back and call
 * refreshApply. canApply and buildResult read the same two fields.
 */
#include "features/operations_center/widgets/operations_center_station_configuration_dialog.h"

#include "shared/widgets/form_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tovran {

namespace rules = operations_center_configuration;

OperationsCenterStationConfigurationDialog::OperationsCenterStationConfigurationDialog(
    const OperationsCenterLayoutItem &item, OperationsCenterCatalogFetch fetch, QWidget *parent)
    : OperationsCenterConfigurationDialog(item, std::move(fetch), QStringLiteral("operations-center-station-config-dialog"),
                                          520, parent),
      station_(rules::initialStation(item)), window_(rules::initialTrendWindow(item)) {
    // Virtual calls made while the base constructor runs do not reach this class's overrides, so
    // the first render is started here, after station_ and window_ have their values.
    render();
}

QList<rules::StationChoice> OperationsCenterStationConfigurationDialog::stationChoices() const {
    // Without a catalogue the list is empty, and buildContent then shows its message in place of
    // the pickers.
    if (!catalog_) return {};
    return rules::stationChoices(catalog_->stations(), station_);
}

std::optional<QString> OperationsCenterStationConfigurationDialog::takeCatalog(const OperationsCenterConfigurationCatalog &catalog) {
    const auto check = rules::checkStationCatalog(item().type(), catalog, window_);
    // An error returns before anything is changed, so the old window, notice and catalogue stay.
    // After a passed check the window comes from the result, not from the earlier choice.
    if (check.error) return check.error;
    window_ = check.selectedWindow;
    setNotice(check.notice);
    catalog_ = catalog;
    return std::nullopt;
}

void OperationsCenterStationConfigurationDialog::buildContent(QVBoxLayout *body) {
    const auto choices = stationChoices();
    if (choices.isEmpty()) {
        auto *empty = new ToneLabel(QStringLiteral("No registered weather stations are currently available."),
                                    uiFont(13), mutedTone());
        empty->setObjectName(QStringLiteral("operationsCenterStationConfigEmpty"));
        empty->setWordWrap(true);
        body->addWidget(empty);
        return;
    }
    const bool trends = rules::supportsTrendWindow(item().type());
    body->addWidget(new ToneLabel(QStringLiteral("Data source"), uiFont(14, QFont::Bold), textTone()));
    body->addSpacing(4);
    auto *intro = new ToneLabel(trends ? QStringLiteral("Choose the registered weather station and historical window "
                                                        "this monitoring object will represent.")
                                       : QStringLiteral("Choose the registered weather station this monitoring object "
                                                        "will represent."),
                                uiFont(12.5), mutedTone());
    intro->setWordWrap(true);
    body->addWidget(intro);
    if (notice()) {
        body->addSpacing(12);
        body->addWidget(noticeBox(*notice(), true));
    }
    body->addSpacing(12);
    auto *stations = picker(QStringLiteral("operations-center-station-config-picker"), QStringLiteral("Weather station"),
                            QString(), body);
    stations->setPlaceholderText(QStringLiteral("Select a weather station"));
    for (const auto &choice : choices) stations->addItem(choice.label, choice.value);
    // Selected before the signal is connected, so filling the picker does not count as a choice.
    // With no station, or one that is not in the list, the index is -1 and the placeholder shows.
    stations->setCurrentIndex(station_ ? stations->findData(*station_) : -1);
    body->addSpacing(8);
    detail_ = new ToneLabel(QString(), uiFont(12), mutedTone());
    detail_->setTextFormat(Qt::PlainText);
    detail_->setObjectName(QStringLiteral("operationsCenterStationConfigDetail"));
    body->addWidget(detail_);
    // The signal handler keeps a copy of this lambda and runs after buildContent has returned, so
    // the choices are captured by value.
    const auto showDetail = [this, choices] {
        QString text;
        for (const auto &choice : choices) {
            if (station_ && choice.value == *station_) text = choice.detail;
        }
        detail_->setText(text);
        detail_->setVisible(station_.has_value());
    };
    showDetail();
    connect(stations, &QComboBox::currentIndexChanged, this, [this, stations, showDetail](int index) {
        // An index of -1 means nothing is selected; the last chosen station is kept.
        if (index < 0) return;
        station_ = stations->itemData(index).toString();
        showDetail();
        refreshApply();
    });
    if (trends && catalog_) {
        body->addSpacing(16);
        auto *windows = picker(QStringLiteral("operations-center-station-trend-window-picker"),
                               QStringLiteral("Trend window"),
                               QStringLiteral("Historical observation window. Approved values come from the server."), body);
        for (const auto &window : catalog_->trendWindows()) windows->addItem(window.label, window.value);
        windows->setCurrentIndex(window_ ? windows->findData(*window_) : -1);
        connect(windows, &QComboBox::currentIndexChanged, this, [this, windows](int index) {
            if (index < 0) return;
            // Stored trimmed and in lower case: an item value of " 24H " would become "24h".
            window_ = windows->itemData(index).toString().trimmed().toLower();
            refreshApply();
        });
    }
}

bool OperationsCenterStationConfigurationDialog::canApply() const {
    // A station taken from the item is not enough: a catalogue must be held as well. The window
    // counts only for types that have trends.
    if (!catalog_ || !station_) return false;
    return !rules::supportsTrendWindow(item().type()) || window_.has_value();
}

std::optional<OperationsCenterWidgetConfig> OperationsCenterStationConfigurationDialog::buildResult() const {
    return rules::applyStationConfiguration(item(), station_, window_);
}

} // namespace tovran
