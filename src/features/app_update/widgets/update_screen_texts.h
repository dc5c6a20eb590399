#pragma once

#include <QString>

#include <optional>

namespace tovran {

// The texts the update page and dialog derive from the release and the
// download state, kept apart from the widgets so they are checked as values.
struct UpdateScreenTexts {
    // "1.0.1 (2)".
    static QString versionWithBuild(const QString &version, qint64 build);
    // "Preparing update..." while the fraction is unknown, else the rounded percentage.
    static QString progressLabel(std::optional<double> progress);
    // The download fraction as a whole percentage, 0 to 100.
    static int percent(double progress);
    // A message worth a panel: present and not only blanks.
    static bool hasMessage(const std::optional<QString> &message);
};

} // namespace tovran
