#pragma once

#include <string>

namespace zeph {

// What one top-level load (a scene file, a spawned object, one call's list of children) may
// still do. Includes that multiply, such as thirty files each including the next one twice,
// would otherwise keep the loader busy for ever. Once the nodes or the file reads are used up,
// the load makes no more nodes; the nodes already made are kept, and one line names the file
// being loaded when the budget ran out.
class LoadBudget {
public:
    // Far beyond any hand-made scene (the demo level has a few hundred nodes).
    static constexpr int maxNodes = 100000;
    // Each read parses a whole file; a scene reads a few dozen. Reads are what makes includes
    // that multiply expensive: a thousand keep such a load well under a second, even under the
    // sanitizers.
    static constexpr int maxFileReads = 1000;

    // A fresh budget for the next top-level load.
    void reset();
    // Takes one node, or one file read, from the budget. False when the budget is used up; the
    // first refusal prints its line, naming `file` (the innermost file being loaded, or null).
    bool takeNode(const std::string* file);
    bool takeFileRead(const std::string* file);

private:
    bool take(int& used, int limit, const char* what, const std::string* file);

    int nodes = 0;
    int fileReads = 0;
    bool exhausted = false;
};

} // namespace zeph
