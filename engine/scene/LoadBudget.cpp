/*
 * Counts the nodes and file reads of one load against fixed limits. Both counters share one
 * exhausted flag, so running out of either refuses both until reset.
 */
#include "engine/scene/LoadBudget.h"

#include "engine/scene/Diagnostics.h"

#include <ostream>

namespace zeph {

void LoadBudget::reset() {
    nodes = 0;
    fileReads = 0;
    exhausted = false;
}

bool LoadBudget::takeNode(const std::string* file) {
    return take(nodes, maxNodes, " nodes", file);
}

bool LoadBudget::takeFileRead(const std::string* file) {
    return take(fileReads, maxFileReads, " file reads", file);
}

bool LoadBudget::take(int& used, int limit, const char* what, const std::string* file) {
    if (exhausted) {
        return false;
    }
    if (used < limit) {
        ++used;
        return true;
    }
    // Set before printing so that later calls return early and the line appears once; with a limit
    // of 1000, the 1001st request gets here.
    exhausted = true;
    diagnostics() << "Scene load budget of " << limit << what << " used up";
    if (file != nullptr) {
        diagnostics() << " at '" << *file << "'";
    }
    diagnostics() << ", keeping what was built" << std::endl;
    return false;
}

} // namespace zeph
