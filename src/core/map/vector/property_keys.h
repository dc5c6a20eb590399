#pragma once

#include <QString>

#include <vector>

namespace tovran {

// The property names that styles read, each given a number once for the whole
// process. A tile layer looks each of them up once in its own key table (see
// MvtKeyIndex); a feature's tags are then matched by index instead of by
// comparing texts, which on a dense tile was most of a first draw.
class PropertyKeys {
public:
    // What a name gets once the table is full: it is then read by its text.
    static constexpr quint32 unnumbered = ~0u;

    // The number of `name`, given to it now if it has none. Styles come from
    // outside: past a generous count names are left unnumbered rather than
    // growing every layer's index without end.
    static quint32 number(const QString &name);

    // How many names are numbered: any number a caller holds is below it.
    static quint32 count();

    // For each of `keys`, its number or `unnumbered`; `count` receives how many
    // names were numbered when they were looked up.
    static std::vector<quint32> numbersOf(const std::vector<QString> &keys, quint32 *count);
};

} // namespace tovran
