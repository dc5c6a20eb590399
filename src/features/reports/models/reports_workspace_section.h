#pragma once

namespace tovran {

// The Reports page's tabs, in their order. Never sent to the backend.
enum class ReportsWorkspaceSection { templates, builder, generatedReports };

} // namespace tovran
