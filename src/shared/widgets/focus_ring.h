#pragma once

#include <QObject>
#include <QPointer>

class QMargins;
class QWidget;

namespace tovran {

class FocusRingOverlay;

// Shows which control has the keyboard focus, for every control of every
// window, however it is painted: a ring drawn around the focused control
// when focus came from the keyboard (or was placed by a screen or dialog),
// not after a click. Text fields, drop-downs and spin boxes, which show focus
// with their own border, and widgets with the property `ownFocusIndicator`
// set to true are left alone.
class FocusRing : public QObject {
    Q_OBJECT
public:
    // Once per process; calling it again does nothing.
    static void install();
    static bool isInstalled();
    // The control the ring is around now, if it shows.
    static QWidget *ringedWidget();
    // A raised control that keeps room for its shadow inside its own rect
    // names that strip here, so the ring goes round the card the user sees
    // rather than round the card and its shadow.
    static void setShadowMargins(QWidget *control, const QMargins &shadow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    void attach(QWidget *widget);
    void detach();
    void follow();

    QPointer<QWidget> target_;
    QPointer<FocusRingOverlay> overlay_;
};

} // namespace tovran
