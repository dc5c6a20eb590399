#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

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

    QList<WindowPlaces> windows_;
    bool userInput_ = false;  // a Tab or a click is being handled
    bool userInputEnds_ = false;
    bool redirecting_ = false;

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
