#pragma once

#include "core/auth/kept_work.h"

#include <QString>

class QWidget;

#include <any>
#include <functional>
#include <optional>

namespace tovran {

// What a form held when its user was sent to sign in again, kept until the
// same account is back and the form opens again with it. Signing in again
// rebuilds the window's screens, and with them every open form; this keeps
// what was typed across that, in the keep of unsaved work, so only the
// account that left gets it back.
class KeptForms {
public:
    template <typename T>
    static void keep(const QString &form, qint64 account, T value) {
        KeptWork::keep(form, account, std::any(std::move(value)));
    }
    // The form's kept value, once; none when nothing was kept for `account`.
    template <typename T>
    static std::optional<T> take(const QString &form, qint64 account) {
        const std::optional<std::any> value = KeptWork::take(form, account);
        if (const T *kept = value ? std::any_cast<T>(&*value) : nullptr) return *kept;
        return std::nullopt;
    }
    // Forgets every kept form.
    static void clear() { KeptWork::clear(); }
    // Runs `reopen` once, when `page` is first shown in its window: a form
    // opened earlier would be placed over a page not yet laid out there.
    static void reopenOnFirstShow(QWidget *page, std::function<void()> reopen);
};

} // namespace tovran
