#pragma once

#include "features/citizen/models/citizen_forecast_model.h"

#include <QList>
#include <QString>

namespace tovran {

enum class CitizenAdvisorySeverity { info, watch, warning, danger };

// 1 for info up to 4 for danger: the higher, the earlier it is listed.
int citizenAdvisoryRank(CitizenAdvisorySeverity severity);

// One piece of weather guidance the app derives from the forecast itself.
struct CitizenAdvisoryModel {
    QString code;
    QString title;
    QString message;
    QString action;
    QString metricLabel;
    CitizenAdvisorySeverity severity = CitizenAdvisorySeverity::info;

    bool operator==(const CitizenAdvisoryModel &) const = default;
};

// At most one advisory per hazard (heat, rain, wind), the most severe first
// and equal ones in that order; the single "normal" advisory when no
// threshold is reached.
QList<CitizenAdvisoryModel> citizenAdvisoriesFor(const CitizenForecastModel &forecast);

} // namespace tovran
