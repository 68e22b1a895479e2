// zeph-check PATH...: checks scene files and everything they include without opening a window,
// printing one line per problem. zeph-check --write-docs DIR writes the format reference and
// the JSON Schema generated from the key table.
#include "tools/check/CheckTool.h"

#include "engine/scene/Diagnostics.h"
#include "tools/check/FormatDocs.h"
#include "tools/check/SceneChecker.h"

#include <iostream>
#include <ostream>
#include <string>

namespace zeph {

int runCheckTool(int argc, char** argv) {
    const std::string usage =
        "Usage: zeph-check PATH... (scene files, or directories searched for *.json), or "
        "zeph-check --write-docs DIR";
    if (argc < 2) {
        diagnostics() << usage << std::endl;
        return 2;
    }
    if (std::string(argv[1]) == "--write-docs") {
        if (argc != 3) {
            diagnostics() << usage << std::endl;
            return 2;
        }
        return writeFormatDocs(argv[2]) ? 0 : 1;
    }
    SceneChecker checker;
    for (int i = 1; i < argc; ++i) {
        checker.checkPath(argv[i]);
    }
    for (const CheckProblem& problem : checker.problems()) {
        std::cout << problem.text() << '\n';
    }
    std::cout.flush();
    return checker.hasErrors() ? 1 : 0;
}

} // namespace zeph
