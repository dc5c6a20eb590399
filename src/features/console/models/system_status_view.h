#pragma once

#include "core/network/backend_status.h"

#include <QString>

namespace tovran {

// What the sidebar's "System Status" says. It follows the outcome of the
// client's latest requests: a status the client does not know (nothing asked
// yet, or nothing answered within the status's interval) is never shown as
// good, and "Monitoring Active" holds only while requests are answered.
struct SystemStatusView {
    enum class Tone { good, pending, failure };

    QString text;
    QString pill;
    QString icon;
    Tone tone = Tone::pending;

    // The collapsed badge's tooltip and accessible name.
    QString badgeText() const { return QStringLiteral("System Status: ") + pill; }
    friend bool operator==(const SystemStatusView &, const SystemStatusView &) = default;
};

// The latest request's outcome decides; a session the backend refused (401)
// reads as such while the backend answers.
SystemStatusView systemStatusView(BackendStatus::Reach reach, bool sessionRefused);
// The same for the process's current knowledge.
SystemStatusView currentSystemStatusView();

} // namespace tovran
