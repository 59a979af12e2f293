#pragma once

#include <type_traits>
#include <utility>

// Calls `f` with `args`; anything it throws goes no further. An empty
// callable (a null std::function) is not called.
template <class F, class... A>
void ignoringFailures(const F &f, A &&...args)
{
    if constexpr (std::is_constructible_v<bool, const F &>) {
        if (!f)
            return;
    }
    try {
        f(std::forward<A>(args)...);
    } catch (...) {
    }
}
