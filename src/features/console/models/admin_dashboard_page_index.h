#pragma once

#include <QString>

namespace tovran {

// The console's page indexes. Pages have no routes: the index alone decides
// what the page area shows.
namespace AdminDashboardPage {
constexpr int dashboard = 0;
constexpr int stations = 1;
constexpr int monitoringMap = 2;
constexpr int rainfallAnalytics = 3;
constexpr int heatTemperatureAnalytics = 4;
constexpr int windAnalytics = 5;
constexpr int warningAlertsAnalytics = 6;
constexpr int forecastOutlook = 7;
constexpr int alerts = 8;
constexpr int reports = 9;
constexpr int users = 10;
constexpr int settings = 11;
constexpr int myProfile = 12;
constexpr int monitoringWorkspace = 13;
constexpr int manageApis = 14;
constexpr int first = dashboard;
constexpr int last = manageApis;
} // namespace AdminDashboardPage

// The top bar's two lines for a page index.
QString adminDashboardPageTitle(int index);
QString adminDashboardPageSubtitle(int index);

// Pages only an office administrator may open.
bool adminDashboardPageRequiresAdministrator(int index);

enum class AdminPageSwitch { unchanged, refused, switched };

// What a request to show `requested` does while `current` is shown.
AdminPageSwitch decideAdminPageSwitch(int current, int requested, bool isAdministrator);

// What the page area holds for an index: the page itself, the refusal text of
// an administrator-only page, or the text of an index without a page.
enum class AdminPageContent { page, refusal, notConnected };
AdminPageContent adminPageContentFor(int index, bool isAdministrator);
QString adminPageRefusalText(int index);
QString adminPageNotConnectedText();

// The main window's title in operations mode.
QString operationsWindowTitle(const QString &shortName);

// The close dialog's answers, in the order it offers them.
enum class OperationsCenterCloseAction { cancel, minimize, close };

} // namespace tovran
