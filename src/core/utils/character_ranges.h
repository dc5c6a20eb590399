#pragma once

#include <QString>

namespace tovran {

// Whether any character of `text` lies in [first, last]. Password rules count
// only the plain Latin letters and digits this way: "É" is no upper-case letter to them.
inline bool containsCharacterIn(const QString &text, char16_t first, char16_t last) {
    for (const QChar c : text) {
        if (c.unicode() >= first && c.unicode() <= last) return true;
    }
    return false;
}

} // namespace tovran
