/*
 * Parses each page address from its build setting once, on first use, and returns a reference to
 * that same object afterwards.
 */
#include "core/config/official_pages_config.h"

#include "build_settings.h"

namespace tovran {

const QUrl &OfficialPagesConfig::tovranPage() {
    static const QUrl url(QString::fromUtf8(TOVRAN_OFFICE_PAGE_URL).trimmed());
    return url;
}

const QUrl &OfficialPagesConfig::cityGovernmentPage() {
    static const QUrl url(QString::fromUtf8(TOVRAN_CITY_GOVERNMENT_PAGE_URL).trimmed());
    return url;
}

} // namespace tovran
