#include "engine/core/PreSolveHandlerList.h"

#include <algorithm>
#include <box2d/box2d.h>

namespace {

const Node* nodeOf(b2Fixture* fixture) {
    return reinterpret_cast<const Node*>(fixture->GetBody()->GetUserData().pointer);
}

} // namespace

PreSolveHandlerList&
PreSolveHandlerList::operator=(std::initializer_list<PreSolveHandler*> handlers) {
    Base::operator=(handlers);
    changed();
    return *this;
}

void PreSolveHandlerList::push_back(PreSolveHandler* handler) {
    Base::push_back(handler);
    changed();
}

void PreSolveHandlerList::remove(PreSolveHandler* handler) {
    Base::remove(handler);
    changed();
}

void PreSolveHandlerList::clear() {
    Base::clear();
    changed();
}

void PreSolveHandlerList::rebuildIndex() {
    unowned.clear();
    for (auto& [owner, entries] : byOwner) {
        entries.clear();
    }
    std::size_t position = 0;
    for (PreSolveHandler* handler : static_cast<const Base&>(*this)) {
        const Entry entry{position++, handler};
        if (const Node* owner = handler->contactOwner()) {
            byOwner[owner].push_back(entry);
        } else {
            unowned.push_back(entry);
        }
    }
    // Owners that left keep no empty lists around.
    for (auto it = byOwner.begin(); it != byOwner.end();) {
        it = it->second.empty() ? byOwner.erase(it) : std::next(it);
    }
    indexedVersion = version;
}

bool PreSolveHandlerList::stillRegistered(PreSolveHandler* handler) const {
    if (version == indexedVersion) {
        return true;
    }
    return std::find(begin(), end(), handler) != end();
}

void PreSolveHandlerList::collect(const Node* first, const Node* second,
                                  std::vector<Entry>& out) const {
    out.assign(unowned.begin(), unowned.end());
    for (const Node* owner : {first, second == first ? nullptr : second}) {
        if (owner == nullptr) {
            continue;
        }
        const auto found = byOwner.find(owner);
        if (found != byOwner.end()) {
            out.insert(out.end(), found->second.begin(), found->second.end());
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return a.position < b.position; });
}

void PreSolveHandlerList::dispatch(b2Contact* contact, const b2Manifold* oldManifold) {
    if (version != indexedVersion) {
        rebuildIndex();
    }
    // A handler may start a dispatch of its own only through the physics library, which does
    // not call back into a running pre-solve; a local copy keeps this one safe regardless.
    std::vector<Entry> entries;
    entries.swap(pending);
    collect(nodeOf(contact->GetFixtureA()), nodeOf(contact->GetFixtureB()), entries);
    const std::uint64_t versionAtStart = indexedVersion;
    for (const Entry& entry : entries) {
        if (version != versionAtStart && !stillRegistered(entry.handler)) {
            continue;
        }
        entry.handler->preSolve(contact, oldManifold);
    }
    entries.swap(pending);
}
