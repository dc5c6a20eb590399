#pragma once

#include <functional>

namespace tovran {

// Calls a handler that a widget holds in its inputs. The handler may re-render
// the widget at once, which replaces those inputs and with them the handler
// and anything its arguments refer to: a copy of it runs, given copies of its
// arguments, so nothing it uses is destroyed while it runs.
template <typename... Params, typename... Args>
void callHandler(const std::function<void(Params...)> &handler, const Args &...args) {
    if (!handler) return;
    const std::function<void(Params...)> running = handler;
    running(Args(args)...);
}

} // namespace tovran
