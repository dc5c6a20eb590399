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
class FocusKeeper : public QObject {
    Q_OBJECT
public:
    // Once per process; calling it again does nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    void park();
    void keepScrollPlaces(QWidget *widget);
    void restoreScrollPlaces();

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
