#pragma once

#include "engine/core/ContactHandlers.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <unordered_map>
#include <vector>

class Node;

// The World's pre-solve handlers, in registration order, and their dispatch. It is a list of
// handler pointers like the other handler lists; its changing members (push_back, remove,
// clear, assignment) also count the changes, so that the dispatch knows when to re-index.
//
// A handler whose contactOwner() names a node is handed only the contacts one of whose
// fixtures belongs to that node's body; a handler with no owner is handed every contact. Each
// contact's handlers are called in list order, so the result is the same as calling every
// handler for every contact, while the cost grows with the contacts, not with handlers times
// contacts. A handler removed during a dispatch is not called afterwards; one added during a
// dispatch is handed contacts from the next one on.
class PreSolveHandlerList : public std::list<PreSolveHandler*> {
public:
    using Base = std::list<PreSolveHandler*>;

    PreSolveHandlerList() = default;
    PreSolveHandlerList(const PreSolveHandlerList&) = delete;
    PreSolveHandlerList& operator=(const PreSolveHandlerList&) = delete;
    PreSolveHandlerList& operator=(std::initializer_list<PreSolveHandler*> handlers);

    void push_back(PreSolveHandler* handler);
    void remove(PreSolveHandler* handler);
    void clear();

    // Calls the handlers that want `contact`, in list order. Logic thread, inside the step.
    void dispatch(b2Contact* contact, const b2Manifold* oldManifold);

private:
    struct Entry {
        std::size_t position; // in the list, when the index was built
        PreSolveHandler* handler;
    };

    void changed() { ++version; }
    void rebuildIndex();
    bool stillRegistered(PreSolveHandler* handler) const;
    void collect(const Node* first, const Node* second, std::vector<Entry>& out) const;

    std::uint64_t version = 1;
    std::uint64_t indexedVersion = 0;
    std::vector<Entry> unowned;
    std::unordered_map<const Node*, std::vector<Entry>> byOwner;
    std::vector<Entry> pending; // reused by dispatch
};
