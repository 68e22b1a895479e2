/*
 * Keeps an index beside the handler list so that a contact reaches its handlers without a walk
 * over the whole list. Each append files an entry under the handler's owner, or in unowned, and
 * notes its list position in registered. dispatch gathers the entries for the contact's two nodes,
 * sorts them back into list order and calls them. Every change to the list must update the index
 * and raise version, which tells a running dispatch to check for removed handlers.
 */
#include "engine/core/PreSolveHandlerList.h"

#include <algorithm>
#include <box2d/box2d.h>

namespace zeph {

namespace {

const Node* nodeOf(b2Fixture* fixture) {
    return reinterpret_cast<const Node*>(fixture->GetBody()->GetUserData().pointer);
}

} // namespace

PreSolveHandlerList&
PreSolveHandlerList::operator=(std::initializer_list<PreSolveHandler*> handlers) {
    Base::operator=(handlers);
    rebuildIndex();
    return *this;
}

void PreSolveHandlerList::push_back(PreSolveHandler* handler) {
    Base::push_back(handler);
    index(handler, std::prev(end()));
    ++version;
}

void PreSolveHandlerList::remove(PreSolveHandler* handler) {
    const auto found = registered.find(handler);
    if (found == registered.end()) {
        return;
    }
    // Erasing from a std::list leaves iterators to other elements valid, so the stored places stay
    // usable through the loop.
    for (Base::iterator place : found->second.places) {
        erase(place);
    }
    // The owner noted at registration finds the right bucket; the handler itself is not called
    // here.
    const Node* owner = found->second.owner;
    registered.erase(found);
    auto dropFrom = [handler](std::vector<Entry>& entries) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [handler](const Entry& e) { return e.handler == handler; }),
                      entries.end());
    };
    if (owner == nullptr) {
        dropFrom(unowned);
    } else if (const auto list = byOwner.find(owner); list != byOwner.end()) {
        dropFrom(list->second);
        if (list->second.empty()) {
            byOwner.erase(list);
        }
    }
    ++version;
}

void PreSolveHandlerList::clear() {
    Base::clear();
    rebuildIndex();
}

void PreSolveHandlerList::index(PreSolveHandler* handler, Base::iterator place) {
    const Node* owner = handler->contactOwner();
    Places& entry = registered[handler];
    entry.owner = owner;
    entry.places.push_back(place);
    const Entry indexed{nextOrder++, handler};
    if (owner != nullptr) {
        byOwner[owner].push_back(indexed);
    } else {
        unowned.push_back(indexed);
    }
}

// nextOrder is not reset: only the relative order of entries matters, and it still grows along the
// list.
void PreSolveHandlerList::rebuildIndex() {
    unowned.clear();
    byOwner.clear();
    registered.clear();
    for (auto place = begin(); place != end(); ++place) {
        index(*place, place);
    }
    ++version;
}

void PreSolveHandlerList::collect(const Node* first, const Node* second,
                                  std::vector<Entry>& out) const {
    out.assign(unowned.begin(), unowned.end());
    // When both fixtures belong to one node, the second is dropped, or its handlers would be
    // called twice.
    for (const Node* owner : {first, second == first ? nullptr : second}) {
        if (owner == nullptr) {
            continue;
        }
        const auto found = byOwner.find(owner);
        if (found != byOwner.end()) {
            out.insert(out.end(), found->second.begin(), found->second.end());
        }
    }
    // With order 0 unowned, 1 owned by second and 2 owned by first, the entries arrive as 0, 2, 1
    // and leave as 0, 1, 2.
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

void PreSolveHandlerList::dispatch(b2Contact* contact, const b2Manifold* oldManifold) {
    // The entries are copied out, so handlers may change the list while they are called.
    std::vector<Entry> entries;
    // Borrows the buffer kept from the last call to reuse its memory. pending is left empty
    // meanwhile, so a nested dispatch cannot overwrite these entries.
    entries.swap(pending);
    collect(nodeOf(contact->GetFixtureA()), nodeOf(contact->GetFixtureB()), entries);
    const std::uint64_t versionAtStart = version;
    for (const Entry& entry : entries) {
        // While the version is unchanged nothing was removed, and the lookup is skipped.
        if (version != versionAtStart && registered.count(entry.handler) == 0) {
            continue;
        }
        entry.handler->preSolve(contact, oldManifold);
    }
    entries.swap(pending);
}

} // namespace zeph
