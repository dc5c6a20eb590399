/*
 * Holds the view, range and station of an analytics page and fetches the stations it may choose
 * from. Until loadStationOptions() has filled the list, switching to the station view finds no
 * first choice and awaitsStation() stays true. takeFirstChoiceWhenAwaited() can then fill the gap
 * once the choices are in.
 */
#include "features/analytics/controllers/analytics_selection.h"

#include "core/network/api_exception.h"

#include <QDebug>
#include <QPointer>

namespace tovran {

AnalyticsSelection::AnalyticsSelection(QObject *parent)
    : QObject(parent), stationService_(new StationManagementApiService(this)) {}

AnalyticsSelection::~AnalyticsSelection() { dispose(); }

void AnalyticsSelection::dispose() {
    if (disposed_) return;
    disposed_ = true;
    stationService_->dispose();
}

std::optional<QString> AnalyticsSelection::firstStationId() const {
    if (stationOptions_.isEmpty()) return std::nullopt;
    return stationOptions_.first().stationId;
}

void AnalyticsSelection::setViewBy(const QString &value) {
    viewBy = value;
    if (value == AnalyticsQuery::citywide) stationId.reset();
    else if (!stationId) stationId = firstStationId();
}

void AnalyticsSelection::takeFirstChoiceWhenAwaited() {
    if (awaitsStation()) stationId = firstStationId();
}

// Trims only for the blank test: " 7 " is accepted and stored with its spaces, which
// analyticsQuery strips when it builds a query.
bool AnalyticsSelection::chooseStation(const std::optional<QString> &value) {
    if (!value || value->trimmed().isEmpty()) return false;
    stationId = value;
    return true;
}

QCoro::Task<void> AnalyticsSelection::loadStationOptions(QString failurePrefix) {
    // Lets the code after the wait see that this object was destroyed meanwhile, before it touches
    // a member.
    QPointer<AnalyticsSelection> self(this);
    try {
        auto task = stationService_->fetchStations();
        const QList<StationManagementModel> rows = co_await std::move(task);
        if (!self || self->isDisposed()) co_return;
        stationOptions_ = analyticsStationChoices(rows);
        emit stationOptionsChanged();
    } catch (...) {
        const QString text = failureDescription(std::current_exception());
        if (!self || self->isDisposed()) co_return;
        qDebug().noquote() << failurePrefix + text;
    }
}

} // namespace tovran
