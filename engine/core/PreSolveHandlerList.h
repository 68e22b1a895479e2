#pragma once

#include "engine/core/ContactHandlers.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <unordered_map>
#include <vector>

namespace zeph {

class Node;

// The World's pre-solve handlers, in registration order, and their dispatch. It reads like the
// other handler lists (a list of handler pointers) but owns its list: it is changed only
// through the members declared here (push_back, remove, clear, assignment), which keep an index
// of the handlers by the node they own up to date, and is read through constant iterators.
//
// A handler whose contactOwner() names a node is handed only the contacts one of whose
// fixtures belongs to that node's body; a handler with no owner is handed every contact. Each
// contact's handlers are called in list order, so the result is the same as calling every
// handler for every contact, while the cost grows with the contacts, not with handlers times
// contacts. A handler removed during a dispatch is not called afterwards; one added during a
// dispatch is handed contacts from the next one on.
class PreSolveHandlerList {
public:
    // The plain list the handlers are kept in.
    using List = std::list<PreSolveHandler*>;
    // Iterates the handlers in list order, read only.
    using const_iterator = List::const_iterator;

    PreSolveHandlerList() = default;
    PreSolveHandlerList(const PreSolveHandlerList&) = delete;
    PreSolveHandlerList& operator=(const PreSolveHandlerList&) = delete;
    // Replaces the handlers by `handlers`, in that order.
    PreSolveHandlerList& operator=(std::initializer_list<PreSolveHandler*> handlers);

    // Appends `handler`; its contactOwner() is asked now.
    void push_back(PreSolveHandler* handler);
    // Removes every entry of `handler`; costs as many steps as the handler's owner has handlers.
    void remove(PreSolveHandler* handler);
    // Removes every handler.
    void clear();

    // The handlers in list order; read only.
    const_iterator begin() const { return handlers.begin(); }
    const_iterator end() const { return handlers.end(); }
    std::size_t size() const { return handlers.size(); }
    bool empty() const { return handlers.empty(); }
    // The same as a plain list (for comparing).
    const List& asList() const { return handlers; }

    // Calls the handlers that want `contact`, in list order. Logic thread, inside the step.
    void dispatch(b2Contact* contact, const b2Manifold* oldManifold);

private:
    struct Entry {
        std::uint64_t order; // grows with every append, so it sorts like the list
        PreSolveHandler* handler;
    };

    void index(PreSolveHandler* handler, List::iterator place);
    void rebuildIndex();
    void collect(const Node* first, const Node* second, std::vector<Entry>& out) const;

    List handlers;
    std::uint64_t nextOrder = 0;
    std::uint64_t version = 0;
    std::vector<Entry> unowned;
    std::unordered_map<const Node*, std::vector<Entry>> byOwner;
    // Where each handler stands in the list, and the owner it gave when it was added.
    struct Places {
        const Node* owner = nullptr;
        std::vector<List::iterator> places;
    };
    std::unordered_map<PreSolveHandler*, Places> registered;
    std::vector<Entry> pending; // reused by dispatch
};

} // namespace zeph
