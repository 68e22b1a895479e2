#pragma once

#include <list>

namespace zeph {

// Calls `call(listener)` for every entry in list order. The next entry is taken before each
// call, so a listener may remove itself from the list while it is being called.
template <typename Listener, typename Call>
void forEachListener(std::list<Listener*>& listeners, Call call) {
    for (auto it = listeners.begin(); it != listeners.end();) {
        Listener* listener = *it++;
        call(listener);
    }
}

} // namespace zeph
