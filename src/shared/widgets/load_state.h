#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tovran {

// What a page or card knows of its data, as far as showing it goes.
struct LoadFacts {
    bool loading = false;
    // Data from an earlier answer is held.
    bool hasData = false;
    // The last load's failure sentence; none once a load went through.
    std::optional<QString> failure;
    // The backend refused the session (401): retrying cannot help.
    bool sessionRefused = false;
};

// What to show for it. An outage must never look like "all clear": without
// data a failure is shown as such (never zeros or an empty list), and data
// held from before stays on screen, marked as not current.
struct LoadPresentation {
    enum class Kind {
        // Nothing loaded yet and a load under way (or about to start).
        loading,
        // The data, current.
        content,
        // The data held from before, with a strip saying why it is not current.
        notCurrent,
        // Nothing to show but the failure and its action.
        failed,
    };

    Kind kind = Kind::loading;
    // failed: the failure; notCurrent: "Not current: <failure>", or with the
    // time the data arrived, "Not current (last updated 3:41 PM): <failure>".
    QString message;
    // "Try again", or "Sign in again" after the backend refused the session.
    QString actionText;
    bool signInAgain = false;

    bool showsData() const { return kind == Kind::content || kind == Kind::notCurrent; }
    friend bool operator==(const LoadPresentation &, const LoadPresentation &) = default;
};

// `updatedAt`, when the page keeps it, is when the data held last arrived.
LoadPresentation presentLoad(const LoadFacts &facts, const std::optional<QDateTime> &updatedAt = std::nullopt);

// The facts with `sessionRefused` read from the process's SessionRefusal.
LoadFacts loadFacts(bool loading, bool hasData, const std::optional<QString> &failure);

// Why data loaded once, and not refreshed on its own, is no longer current:
// the backend cannot be reached, fails or answers unreadably, or refuses the
// session, as the process's latest requests tell (the sidebar's System
// Status). None while it answers, or while nothing is known.
std::optional<QString> backendStatusFailure();

// "3:41 PM" for a moment of today, else "Dec 15, 3:41 PM": the city's clock and day.
QString lastUpdatedText(const QDateTime &updatedAt, const QDateTime &now = QDateTime::currentDateTime());

// A counter's text: the count, or "—" while nothing was loaded.
QString countText(std::optional<qint64> count);
inline QString countText(qint64 count, bool loaded) { return countText(loaded ? std::optional(count) : std::nullopt); }

// Ends a session the backend no longer accepts and opens sign-in. The
// application says how (it owns the session and the window's navigator);
// every "Sign in again" action runs this.
class SignInAgain {
public:
    using Handler = std::function<void(QWidget *from)>;
    static void setHandler(Handler handler);
    static void run(QWidget *from);
};

} // namespace tovran
