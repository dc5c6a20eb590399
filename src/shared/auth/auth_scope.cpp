/*
 * Stores the controller as a dynamic property on a root widget and finds it again by climbing the
 * parents.
 */
#include "shared/auth/auth_scope.h"

#include "core/auth/auth_controller.h"

#include <QVariant>
#include <QWidget>

namespace tovran {

namespace {
constexpr const char *scopeProperty = "tovranAuthScope";
} // namespace

void AuthScope::install(QWidget *root, AuthController *controller) {
    if (!root) return;
    // The guarded pointer turns null when the controller is destroyed, so a later lookup never
    // returns a dangling one.
    root->setProperty(scopeProperty, QVariant::fromValue(QPointer<QObject>(controller)));
}

void AuthScope::uninstall(QWidget *root) {
    // Setting an invalid value removes a dynamic property.
    if (root) root->setProperty(scopeProperty, QVariant());
}

AuthController *AuthScope::read(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(scopeProperty);
        // The nearest scope ends the search even if its controller is null or gone.
        if (value.isValid()) return qobject_cast<AuthController *>(value.value<QPointer<QObject>>().data());
    }
    return nullptr;
}

qint64 AuthScope::signedInAccount(const QWidget *widget) {
    const AuthController *auth = read(widget);
    return auth && auth->session() ? auth->session()->id() : -1;
}

AuthController *AuthScope::of(QWidget *widget, std::function<void()> onChange) {
    AuthController *controller = read(widget);
    // With the widget as context, the connection ends when it is destroyed.
    if (controller && onChange) QObject::connect(controller, &AuthController::changed, widget, std::move(onChange));
    return controller;
}

} // namespace tovran
