/*
 * Keeps the controller in a dynamic property on a root widget and finds it by walking up the
 * parents.
 */
#include "shared/theme/app_theme_scope.h"

#include <QPointer>
#include <QVariant>

namespace tovran {

namespace {
constexpr const char *scopeProperty = "tovranThemeScope";
}

void AppThemeScope::install(QWidget *root, AppThemeController *controller) {
    if (!root) return;
    root->setProperty(scopeProperty, QVariant::fromValue(QPointer<QObject>(controller)));
}

AppThemeController *AppThemeScope::read(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(scopeProperty);
        // The nearest widget with the property ends the walk, even when its controller is null or
        // already destroyed.
        if (value.isValid()) return qobject_cast<AppThemeController *>(value.value<QPointer<QObject>>().data());
    }
    return nullptr;
}

} // namespace tovran
