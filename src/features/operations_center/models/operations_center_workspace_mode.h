#pragma once

namespace tovran {

// A draft is only changed in edit mode; view is where a workspace starts.
enum class OperationsCenterWorkspaceMode { view, edit };

} // namespace tovran
