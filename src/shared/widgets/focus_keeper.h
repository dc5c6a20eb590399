#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QAbstractScrollArea;
class QWidget;

namespace tovran {

// Keeps the keyboard focus with the control the user worked with while an
// action it started runs. Qt hands the focus of a control that becomes
// disabled (a button busy with its request) to the next control in the
// window, where the next Space or Enter would press something the user never
// chose. Here the focus rests on the window meanwhile and returns to the
// control when it is enabled again, unless the user has moved on. Pages
// that scrolled to show the control the focus passed through scroll back. One
// filter on the application covers every window.
//
// When the focused control goes away (hidden, deleted with a page built
// anew, or gone while a dialog was open), Qt hands the focus to the next
// control in the window's chain, or to its first: a title-bar button, the
// sidebar, the top bar's search. The keeper sends it into the page instead:
// to the same control where the page was built anew, else to the control the
// user was last on in the page, else to the page's first control. The
// window's own title-bar buttons get the focus only from the user's Tab or
// click.
//
// A control that went while its action ran (a "Try again" hidden while the
// page loads again) gets the focus back when it shows again, as does the
// control built anew in its place, or, for a failure's action, the failure
// action shown in its place ("Sign in again" once the session was refused):
// the focus goes to what now helps, unless the user has moved it meanwhile.
// Where nothing in the page could take the focus when its control went (a
// page that shows only its loading), the focus rests on the window until the
// page has controls again: then it goes to the control built anew in the
// place of the one that went, else to the page's first control. Qt's own
// handing of the focus to what holds no control (a stacked page shown in
// place of another) and its clearing of it again keep that rest.
class FocusKeeper : public QObject {
    Q_OBJECT
public:
    // Once per process; calling it again does nothing.
    static void install();

    // Marks `widget` and its children as the window's own chrome (a title bar
    // the application draws): reached only by the user's Tab or click.
    static void markWindowChrome(QWidget *widget);
    // Marks `area` as where its window shows its pages: where the focus goes
    // when the focused control goes away.
    static void markPageArea(QWidget *area);
    // Marks `button` as the action a failure offers ("Try again", "Sign in
    // again"): another such action shown where one went takes its focus.
    static void markFailureAction(QWidget *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the focus was: the control, what tells a control built anew for
    // it, and the controls around it, nearest first.
    struct Place {
        QPointer<QWidget> widget;
        QByteArray kind;
        QString name;
        QString text;
        QPoint centre;  // in the window, when it took the focus
        QList<QPointer<QWidget>> around;
        bool failureAction = false;
        bool ringed = false;  // showed the focus ring when it lost the focus
    };
    struct WindowPlaces {
        QPointer<QWidget> window;
        Place last;    // the last control with the focus
        Place inPage;  // the last one in a page area
    };

    using QObject::QObject;
    void park();
    void keepScrollPlaces(QWidget *widget);
    void restoreScrollPlaces();
    WindowPlaces &placesOf(QWidget *window);
    bool focusIn(QWidget *widget, Qt::FocusReason reason);
    QWidget *home(QWidget *window, QWidget *landed, const Place &last, const Place &inPage) const;
    void noteUserInput();
    void offerReturn(QWidget *shown);
    bool resting() const;
    void lookAtRest(QWidget *widget);
    void settleRest();

    QList<WindowPlaces> windows_;
    bool userInput_ = false;  // a Tab or a click is being handled
    bool userInputEnds_ = false;
    bool redirecting_ = false;

    // A control that went with the focus, and where the focus went then: it
    // comes back to the control (or the one shown in its place) while it is
    // still there and the user has neither typed nor clicked. Landed on the
    // window (or on nothing), it rests there only until the page has controls.
    struct Return {
        QPointer<QWidget> window;
        Place gone;
        QPointer<QWidget> landed;
    };
    std::optional<Return> return_;
    bool settling_ = false;  // a look at a resting focus is queued

    struct ScrollPlace {
        QPointer<QAbstractScrollArea> area;
        int horizontal;
        int vertical;
    };

    QPointer<QWidget> left_;  // the control that lost the focus by being disabled
    QList<ScrollPlace> places_;  // where the areas around it stood before the focus moved on
    bool parking_ = false;    // between losing the focus and resting it on the window
    bool ringed_ = false;     // the control showed the keyboard focus ring
};

} // namespace tovran
