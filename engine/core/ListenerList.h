#pragma once

#include <algorithm>
#include <cstddef>
#include <list>
#include <vector>

namespace zeph {

// Calls `call(listener)` for every entry the list holds when the call starts, in list order.
// The list may change while it is being gone through: a listener may remove itself or others
// (one removed before its turn is not called, so it may also be destroyed), and may add
// listeners, which are first called for the next dispatch. Without the last rule a listener
// that adds another in each call (an editing tool placing a copy of itself) would never let
// the pass end.
template <typename Listener, typename Call>
void forEachListener(std::list<Listener*>& listeners, Call call) {
    // Lists are short (contact handlers are dispatched for every contact): no allocation for
    // up to eight entries.
    constexpr std::size_t inlineCount = 8;
    Listener* inlineEntries[inlineCount];
    std::vector<Listener*> manyEntries;
    Listener** present = inlineEntries;
    const std::size_t count = listeners.size();
    if (count > inlineCount) {
        manyEntries.assign(listeners.begin(), listeners.end());
        present = manyEntries.data();
    } else {
        std::copy(listeners.begin(), listeners.end(), inlineEntries);
    }
    for (std::size_t i = 0; i < count; ++i) {
        Listener* listener = present[i];
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) {
            call(listener);
        }
    }
}

} // namespace zeph
