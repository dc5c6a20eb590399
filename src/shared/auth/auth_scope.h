#pragma once

#include <QPointer>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace tovran {

class AuthController;

// Hands the run-wide session controller to every widget below a root: a
// widget finds it by walking up its parents, so screens need no constructor
// argument for it.
class AuthScope {
public:
    // Makes `controller` reachable from `root` and everything below it.
    static void install(QWidget *root, AuthController *controller);
    static void uninstall(QWidget *root);

    // The controller of the nearest scope above `widget` (or on it); null
    // when there is none. The form used inside actions.
    static AuthController *read(const QWidget *widget);
    // The id of the account signed in there; -1 when none is.
    static qint64 signedInAccount(const QWidget *widget);

    // As read(), and calls `onChange` on every notification of the controller
    // for as long as `widget` lives.
    static AuthController *of(QWidget *widget, std::function<void()> onChange);
};

} // namespace tovran
