#pragma once

#include <QtGlobal>

namespace tovran {

// Layout choices of the landing and sign-in screens, by the width available
// to their content.
class AuthScreenLayout {
public:
    static constexpr int landingSideBySideFrom = 1040;
    static constexpr int landingRowMaxWidth = 1240;
    static constexpr int landingColumnMaxWidth = 760;
    static constexpr int landingAccessPanelWidth = 410;
    static constexpr int capabilityTwoColumnsFrom = 620;
    static constexpr int loginTwoColumnsFrom = 920;
    static constexpr int loginRowMaxWidth = 1080;
    static constexpr int loginFormWidth = 420;
    static constexpr int loginFormAloneMaxWidth = 500;

    static bool landingIsSideBySide(int contentWidth) { return contentWidth >= landingSideBySideFrom; }
    // The capability grid decides by its own width, not the screen's.
    static int capabilityColumns(int gridWidth) { return gridWidth >= capabilityTwoColumnsFrom ? 2 : 1; }
    static bool loginShowsContextPanel(int contentWidth) { return contentWidth >= loginTwoColumnsFrom; }
};

} // namespace tovran
