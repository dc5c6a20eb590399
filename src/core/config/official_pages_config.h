#pragma once

#include <QUrl>

namespace tovran {

// The public social-media pages of the office and of the city government,
// set per deployment at build time.
class OfficialPagesConfig {
public:
    static const QUrl &tovranPage();
    static const QUrl &cityGovernmentPage();
};

} // namespace tovran
