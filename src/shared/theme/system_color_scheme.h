#pragma once

namespace tovran {

// Whether the desktop asks for dark colours. Qt 6.5 reports the desktop's
// colour scheme directly; before that the desktop palette is the only sign,
// so a dark window colour means a dark desktop.
bool systemPrefersDarkColorScheme();

} // namespace tovran
