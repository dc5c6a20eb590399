/*
 * Keeps the choices that make up a report: template, period, scope with its barangay or stations,
 * and aggregation. loadOptions fetches the catalog that the scope, place and aggregation setters
 * check against, so those choices are refused until it has arrived, while templates come in
 * separately through setTemplates. Setters ignore unusable or unchanged input without an error and
 * otherwise announce the change through notify, which falls silent after dispose.
 */
#include "features/reports/controllers/report_builder_controller.h"

#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

namespace {

// 28800 seconds east of UTC, so 20:00 UTC is 04:00 on the next day in the city.
constexpr int cityUtcOffsetSeconds = 8 * 3600;

// setScope and setAggregation lower-case their input before comparing, so these keys have to stay
// in lower case.
const QString citywide = QStringLiteral("citywide");
const QString barangayScope = QStringLiteral("barangay");
const QString stationsScope = QStringLiteral("stations");
const QString hourly = QStringLiteral("hourly");
const QString preferredTemplateId = QStringLiteral("aws_monthly_observation");

// The current value when offered; else the preferred one when offered; else
// the first offered; else the preferred one all the same.
QString offeredOr(const QString &current, const QString &preferred,
                  const QList<ReportBuilderKeyLabelOption> &offered) {
    // With "hourly" preferred and "daily" current, an offer of hourly and monthly gives hourly, an
    // offer of monthly alone gives monthly, and an empty offer gives hourly.
    if (containsOptionKey(offered, current)) return current;
    if (containsOptionKey(offered, preferred) || offered.isEmpty()) return preferred;
    return offered.first().key;
}

// Compares position by position, so the same templates in another order count as a new listing.
bool sameListing(const QList<ReportTemplateModel> &left, const QList<ReportTemplateModel> &right) {
    if (left.size() != right.size()) return false;
    for (qsizetype index = 0; index < left.size(); ++index) {
        const auto &a = left[index];
        const auto &b = right[index];
        if (a.id != b.id || a.title != b.title || a.category != b.category) return false;
    }
    return true;
}

} // namespace

ReportBuilderController::ReportBuilderController(ReportBuilderApiService *service, Clock clock, QObject *parent)
    : QObject(parent), service_(service ? service : new ReportBuilderApiService) {
    // The controller becomes the parent and so the owner of the service, including one passed in
    // by the caller.
    service_->setParent(this);
    // "Now" and the month's start are the city's, not the machine's zone's.
    const QDateTime now = (clock ? clock() : QDateTime::currentDateTimeUtc()).toOffsetFromUtc(cityUtcOffsetSeconds);
    const QDate today = now.date();
    // The city's date decides the month: at 16:30 UTC on 31 January it is already 1 February
    // there, and the period starts on 1 February.
    periodStartAt_ = cityDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
    const QTime time = now.time();
    // Seconds are dropped, so the default end falls on a whole minute.
    periodEndAt_ = cityDateTime(today, QTime(time.hour(), time.minute()));
}

// Takes date and time as the city's wall clock without converting them: 10:00 stays 10:00 and
// means 02:00 UTC.
QDateTime ReportBuilderController::cityDateTime(const QDate &date, const QTime &time) {
    return QDateTime(date, time, Qt::OffsetFromUTC, cityUtcOffsetSeconds);
}

// Runs while the service still exists, since QObject deletes children only after this body.
ReportBuilderController::~ReportBuilderController() { dispose(); }

void ReportBuilderController::dispose() {
    if (disposed_) return;
    // Set before the service is told, so anything that call triggers here already finds the
    // controller disposed.
    disposed_ = true;
    service_->dispose();
}

void ReportBuilderController::notify() {
    if (!disposed_) emit changed();
}

// Empty also when the stored id is no longer in the list, which normalizeTemplateChoice uses as
// its test for a stale choice.
std::optional<ReportTemplateModel> ReportBuilderController::selectedTemplate() const {
    if (!selectedTemplateId_) return std::nullopt;
    for (const auto &reportTemplate : templates_) {
        if (reportTemplate.id == *selectedTemplateId_) return reportTemplate;
    }
    return std::nullopt;
}

QCoro::Task<void> ReportBuilderController::loadOptions(bool force) {
    // force reloads a catalog that is already there, but it does not start a second fetch beside a
    // running one.
    if (disposed_ || isLoading_ || (options_ && !force)) co_return;
    QPointer<ReportBuilderController> self(this);
    // Raised before the first notify and the wait, so a listener that calls loadOptions again
    // returns at once.
    isLoading_ = true;
    error_.reset();
    notify();

    std::optional<ReportBuilderOptionsModel> loaded;
    std::exception_ptr failure;
    try {
        auto fetching = service_->fetchOptions();
        loaded = co_await std::move(fetching);
    } catch (...) {
        // The exception is kept for later, so success and failure both pass the same check for a
        // living controller.
        failure = std::current_exception();
    }
    // The controller may have been deleted during the wait. self is a local of the coroutine and
    // must be tested first, because disposed_ can only be read while the object exists.
    if (!self || disposed_) co_return;
    if (loaded) {
        options_ = std::move(loaded);
        normalizeSelections();
    } else {
        // A failed reload leaves the earlier options and selections in place and only records the
        // error.
        error_ = failureDescription(failure);
    }
    isLoading_ = false;
    notify();
}

// Drops only what the catalog no longer offers; the scope's own rules are
// the setters' to keep.
void ReportBuilderController::normalizeSelections() {
    // Needs options_ to be set, which is why loadOptions stores the catalog before calling this.
    scope_ = offeredOr(scope_, citywide, options_->scopes);
    if (barangayId_ && !options_->hasBarangay(*barangayId_)) barangayId_.reset();
    weatherStationIds_.removeIf([this](qint64 id) { return !options_->hasWeatherStation(id); });
    aggregation_ = offeredOr(aggregation_, hourly, options_->aggregations);
}

void ReportBuilderController::setTemplates(const QList<ReportTemplateModel> &templates) {
    if (sameListing(templates_, templates)) return;
    templates_ = templates;
    normalizeTemplateChoice();
    notify();
}

void ReportBuilderController::normalizeTemplateChoice() {
    if (selectedTemplate()) return;
    // A stale id has to go first, or the fallback to the first template below would be skipped. An
    // empty list leaves no choice at all.
    selectedTemplateId_.reset();
    for (const auto &reportTemplate : templates_) {
        if (reportTemplate.id == preferredTemplateId) selectedTemplateId_ = preferredTemplateId;
    }
    if (!selectedTemplateId_ && !templates_.isEmpty()) selectedTemplateId_ = templates_.first().id;
}

void ReportBuilderController::setTemplateId(const QString &id) {
    const QString key = id.trimmed();
    if (key.isEmpty() || selectedTemplateId_ == key) return;
    const bool held = std::any_of(templates_.cbegin(), templates_.cend(),
                                  [&](const ReportTemplateModel &reportTemplate) { return reportTemplate.id == key; });
    // An id that is not in the current list is ignored and the earlier choice stays.
    if (!held) return;
    selectedTemplateId_ = key;
    notify();
}

void ReportBuilderController::setPeriodStartAt(const QDateTime &chosen) {
    // The fields are what the user chose, on the city's clock.
    const QDateTime value = cityDateTime(chosen.date(), chosen.time());
    if (!value.isValid() || value == periodStartAt_) return;
    periodStartAt_ = value;
    // Keeps the end after the start: with an end of 14:00, moving the start to 15:00 that day
    // pushes the end to 16:00, while a start of 13:00 leaves it alone.
    if (!(periodEndAt_ > periodStartAt_)) periodEndAt_ = periodStartAt_.addSecs(3600);
    notify();
}

void ReportBuilderController::setPeriodEndAt(const QDateTime &chosen) {
    const QDateTime value = cityDateTime(chosen.date(), chosen.time());
    // An end at or before the start is refused; unlike setPeriodStartAt, this never moves the
    // other bound.
    if (!value.isValid() || !(value > periodStartAt_) || value == periodEndAt_) return;
    periodEndAt_ = value;
    notify();
}

void ReportBuilderController::setScope(const QString &scope) {
    const QString key = scope.trimmed().toLower();
    if (!options_ || !options_->hasScope(key) || key == scope_) return;
    scope_ = key;
    // Changing scope drops the selections the new scope does not use, so switching from stations
    // to barangay and back starts with no stations.
    if (key == citywide) {
        barangayId_.reset();
        weatherStationIds_.clear();
    } else if (key == barangayScope) {
        weatherStationIds_.clear();
    } else if (key == stationsScope) {
        barangayId_.reset();
    }
    notify();
}

void ReportBuilderController::setBarangayId(std::optional<qint64> id) {
    if (scope_ != barangayScope) return;
    // An empty id clears the choice and needs no catalog; a real one must be offered by it.
    if (id && (!options_ || !options_->hasBarangay(*id))) return;
    if (id == barangayId_) return;
    barangayId_ = id;
    notify();
}

void ReportBuilderController::toggleStationId(qint64 id) {
    if (scope_ != stationsScope || !options_ || !options_->hasWeatherStation(id)) return;
    // removeOne reports whether the id was there, so one call both tests and removes. Toggling 4
    // in [4, 7] gives [7], and toggling it again gives [7, 4].
    if (!weatherStationIds_.removeOne(id)) weatherStationIds_.append(id);
    notify();
}

void ReportBuilderController::clearStationIds() {
    // Works in any scope, and an already empty selection sends no signal.
    if (weatherStationIds_.isEmpty()) return;
    weatherStationIds_.clear();
    notify();
}

void ReportBuilderController::setAggregation(const QString &key) {
    const QString aggregation = key.trimmed().toLower();
    if (!options_ || !options_->hasAggregation(aggregation) || aggregation == aggregation_) return;
    aggregation_ = aggregation;
    notify();
}

} // namespace tovran
