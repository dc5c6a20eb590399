/*
 * Lets the user choose optional filters for the live monitoring map or the active alerts tile from
 * a loaded catalog. selections_ is the working copy: it starts from the saved item, takeCatalog()
 * drops what the catalog no longer offers, the pickers write changes into it, and buildResult()
 * turns it into a configuration. The base dialog drives these steps and builds the content anew
 * when it renders. Choices therefore live in selections_ and not in the pickers, which are thrown
 * away with the old content.
 */
#include "features/operations_center/widgets/operations_center_authoritative_configuration_dialog.h"

#include "shared/widgets/form_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace tovran {

namespace rules = operations_center_configuration;

namespace {

// The first entry of a text picker: no filter. Never stored or returned.
const QString allValue = QStringLiteral("__opcen_all__");

// Fills a text picker and keeps `selection` in step with it.
void bindTextPicker(QComboBox *combo, const QString &allLabel, const QList<std::pair<QString, QString>> &entries,
                    std::optional<QString> *selection, QObject *context) {
    // Must be the first entry, because index 0 serves as "no filter" below.
    combo->addItem(allLabel, allValue);
    for (const auto &[value, label] : entries) combo->addItem(label, value);
    // findData() gives -1 for a value that is not in the list, and the picker then shows the first
    // entry.
    const int at = *selection ? combo->findData(**selection) : 0;
    combo->setCurrentIndex(at < 0 ? 0 : at);
    // Connected after the index is set, so filling the picker does not write to the selection. The
    // lambda keeps the raw pointer, so the selection must live as long as the connection.
    QObject::connect(combo, &QComboBox::currentIndexChanged, context, [combo, selection](int index) {
        const QString value = combo->itemData(index).toString().trimmed();
        // An index of -1 yields empty text and also clears the filter.
        if (value == allValue || value.isEmpty()) selection->reset();
        else *selection = value;
    });
}

} // namespace

OperationsCenterAuthoritativeConfigurationDialog::OperationsCenterAuthoritativeConfigurationDialog(
    const OperationsCenterLayoutItem &item, OperationsCenterCatalogFetch fetch, QWidget *parent)
    : OperationsCenterConfigurationDialog(item, std::move(fetch),
                                          QStringLiteral("operations-center-authoritative-config-dialog"), 540, parent),
      selections_(rules::initialFilters(item)) {
    // Called here and not in the base constructor, where the virtual buildContent() and canApply()
    // would not yet reach this class.
    render();
}

// Returning nothing tells loadCatalog() that the catalog is usable; a text would be shown as a
// failure.
std::optional<QString> OperationsCenterAuthoritativeConfigurationDialog::takeCatalog(
    const OperationsCenterConfigurationCatalog &catalog) {
    const QStringList sentences = rules::dropStaleFilters(item().type(), catalog, selections_);
    // One sentence per dropped filter, each on its own line. The notice is set before the render
    // that follows, where buildContent() shows it.
    setNotice(sentences.isEmpty() ? std::nullopt : std::optional<QString>(sentences.join(QLatin1Char('\n'))));
    catalog_ = catalog;
    return std::nullopt;
}

void OperationsCenterAuthoritativeConfigurationDialog::buildContent(QVBoxLayout *body) {
    const bool isMap = item().type() == OperationsCenterWidgetType::liveMonitoringMap;
    auto *intro = new ToneLabel(isMap ? QStringLiteral("All map filters are optional. Values are supplied by the "
                                                       "server's authoritative configuration catalog.")
                                      : QStringLiteral("All alert filters are optional. Values are supplied by the "
                                                       "server's authoritative configuration catalog."),
                                uiFont(12.5), mutedTone());
    intro->setWordWrap(true);
    body->addWidget(intro);
    if (notice()) {
        body->addSpacing(14);
        body->addWidget(noticeBox(*notice(), false));
    }
    body->addSpacing(18);
    // The pickers below read the catalog, so without one the form ends after the intro and the
    // notice.
    if (!catalog_) return;
    if (isMap) {
        QList<std::pair<QString, QString>> stations;
        for (const auto &station : catalog_->stations()) {
            // Inactive stations stay in the list with a mark, so a saved one can still be found
            // and kept.
            stations.append({station.stationId, station.isActive ? station.displayLabel()
                                                                 : station.displayLabel() + QStringLiteral(" · Inactive")});
        }
        // The picker writes straight into this dialog's member, and passing the dialog as context
        // ends the connection along with it.
        bindTextPicker(picker(QStringLiteral("operations-center-map-station-config-picker"),
                              QStringLiteral("Weather station"),
                              QStringLiteral("Optional. Inactive registered stations remain valid saved choices."), body),
                       QStringLiteral("All registered stations"), stations, &selections_.station, this);
        body->addSpacing(14);
    }
    auto *barangays = picker(QStringLiteral("operations-center-barangay-config-picker"), QStringLiteral("Barangay"),
                             QStringLiteral("Optional. Only currently active barangays are selectable."), body);
    // Barangays are keyed by number, so this picker does not use bindTextPicker(). The id 0 stands
    // for no filter, as real ids start at 1.
    barangays->addItem(QStringLiteral("All active barangays"), qint64(0));
    for (const auto &barangay : catalog_->barangays()) barangays->addItem(barangay.displayLabel(), barangay.id);
    const int at = selections_.barangayId ? barangays->findData(*selections_.barangayId) : 0;
    barangays->setCurrentIndex(at < 0 ? 0 : at);
    connect(barangays, &QComboBox::currentIndexChanged, this, [this, barangays](int index) {
        const qint64 id = barangays->itemData(index).toLongLong();
        // Covers the first entry and also an index of -1, whose missing data converts to 0.
        if (id < 1) selections_.barangayId.reset();
        else selections_.barangayId = id;
    });
    body->addSpacing(14);
    QList<std::pair<QString, QString>> values;
    // The last picker differs by tile: map layers for the map, alert types for alerts. Both are
    // value and label pairs.
    const auto &options = isMap ? catalog_->mapLayers() : catalog_->alertTypes();
    for (const auto &option : options) values.append({option.value, option.label});
    if (isMap) {
        bindTextPicker(picker(QStringLiteral("operations-center-map-layer-config-picker"), QStringLiteral("Map layer"),
                              QStringLiteral("Optional. Approved layer values come from the server."), body),
                       QStringLiteral("No specific layer"), values, &selections_.layer, this);
    } else {
        bindTextPicker(picker(QStringLiteral("operations-center-alert-type-config-picker"), QStringLiteral("Alert type"),
                              QStringLiteral("Optional. Approved alert types come from the server."), body),
                       QStringLiteral("All alert types"), values, &selections_.alertType, this);
    }
}

// If this gives nothing, applyAndClose() leaves the dialog open.
std::optional<OperationsCenterWidgetConfig> OperationsCenterAuthoritativeConfigurationDialog::buildResult() const {
    return rules::applyFilterConfiguration(item().type(), selections_);
}

} // namespace tovran
