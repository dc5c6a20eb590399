#pragma once

#include <QString>

#include <QCoroTask>

namespace tovran {

// A page that holds work the user could lose by leaving it. The shell asks
// before it replaces or closes such a page (another page, sign-out, closing
// the window), so nothing is dropped without a word.
class PageLeaveGuard {
public:
    virtual ~PageLeaveGuard();

    // Whether leaving now would lose anything; when not, the shell leaves at once.
    virtual bool hasWorkToLose() const = 0;
    // Asks the user; true when the page may go.
    virtual QCoro::Task<bool> confirmLeaving() = 0;
    // What leaving would lose, in a sentence, for a question the shell asks
    // itself (signing out) so that the user is asked once.
    virtual QString workToLose() const;
    // The user agreed, in the shell's question, to lose it.
    virtual void leavingAgreed();
};

} // namespace tovran
