/*
 * Builds the map page behind a plain QWidget pointer, owned by the given parent.
 */
#include "features/citizen/pages/citizen_map_slot.h"

#include "features/citizen/pages/citizen_map_page.h"

namespace tovran {

QWidget *createCitizenMapPage(CitizenHomeController *weatherController, QWidget *parent) {
    return new CitizenMapPage(weatherController, parent);
}

} // namespace tovran
