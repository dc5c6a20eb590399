/*
 * Gathers the width thresholds and size limits of the sign-in screens, with pure functions that
 * turn a width into a layout choice. The functions keep no state, so a choice depends on the width
 * passed in and nothing else.
 */
#pragma once

#include <QtGlobal>

namespace tovran {

// Layout choices of the landing, sign-in, registration and onboarding
// screens, by the width available to their content.
class AuthScreenLayout {
public:
    // The "From" thresholds are inclusive: 1040 is side by side, 1039 is not.
    static constexpr int landingSideBySideFrom = 1040;
    static constexpr int landingRowMaxWidth = 1240;
    static constexpr int landingColumnMaxWidth = 760;
    static constexpr int landingAccessPanelWidth = 410;
    static constexpr int capabilityTwoColumnsFrom = 620;
    static constexpr int loginTwoColumnsFrom = 920;
    static constexpr int loginRowMaxWidth = 1080;
    static constexpr int loginFormWidth = 420;
    static constexpr int loginFormAloneMaxWidth = 500;
    static constexpr int registerTwoColumnsFrom = 1000;
    static constexpr int registerRowMaxWidth = 1160;
    static constexpr int registerFormWidth = 560;
    static constexpr int registerFormAloneMaxWidth = 620;
    static constexpr int onboardingTwoColumnsFrom = 980;
    static constexpr int onboardingRowMaxWidth = 1120;
    static constexpr int onboardingPanelWidth = 500;
    static constexpr int onboardingPanelAloneMaxWidth = 620;

    static bool landingIsSideBySide(int contentWidth) { return contentWidth >= landingSideBySideFrom; }
    // The capability grid decides by its own width, not the screen's.
    static int capabilityColumns(int gridWidth) { return gridWidth >= capabilityTwoColumnsFrom ? 2 : 1; }
    // This fits AuthScreenFrame::ShowsContext, which receives the shell's width less 48 px of
    // padding. A shell 968 wide gives 920 and shows the panel; one 967 wide gives 919 and shows
    // the form alone.
    static bool loginShowsContextPanel(int contentWidth) { return contentWidth >= loginTwoColumnsFrom; }
    static bool registerShowsContextPanel(int contentWidth) { return contentWidth >= registerTwoColumnsFrom; }
    static bool onboardingShowsContextPanel(int contentWidth) { return contentWidth >= onboardingTwoColumnsFrom; }
};

} // namespace tovran
