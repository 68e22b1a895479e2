// zeph-check PATH...: checks scene files and everything they include without opening a window,
// printing one line per problem. zeph-check --write-docs DIR writes the format reference and
// the JSON Schema generated from the key table.
#include "tools/check/CheckTool.h"

#include "engine/core/DataDirectory.h"
#include "engine/core/ProgramOptions.h"
#include "engine/core/Version.h"
#include "engine/scene/Diagnostics.h"
#include "tools/check/FormatDocs.h"
#include "tools/check/SceneChecker.h"

#include <iostream>
#include <limits>
#include <ostream>
#include <string>

namespace zeph {

int runCheckTool(int argc, char** argv) {
    const std::string program = programName(argc > 0 ? argv[0] : nullptr, "zeph-check");
    ProgramOptions options(program, engineVersion(), "PATH...",
                           "Checks scene files (or folders searched for *.json) and every file "
                           "they include, without a window.");
    std::string docsFolder;
    options.addValue("--write-docs", "DIR",
                     "write the format reference and the JSON Schema into DIR instead", docsFolder);
    DataDirectory data(toolDataName(program), program);
    data.addOption(options);
    options.epilogue =
        data.lookupHelp() + "Each PATH is relative to the folder the program is started in.\n";
    options.setOperandCount(0, std::numeric_limits<std::size_t>::max());
    if (!options.parse(argc, argv, std::cout, diagnostics())) {
        return options.exitCode();
    }
    if (docsFolder.empty() == options.operands().empty()) {
        diagnostics() << program << ": give either PATH... or --write-docs DIR\n"
                      << options.usage() << std::flush;
        return 2;
    }
    if (!docsFolder.empty()) {
        return writeFormatDocs(docsFolder) ? 0 : 1;
    }
    if (!data.find() || !data.enter()) {
        return 1;
    }
    SceneChecker checker;
    for (const std::string& path : options.operands()) {
        checker.checkPath(data.argument(path));
    }
    for (const CheckProblem& problem : checker.problems()) {
        std::cout << problem.text() << '\n';
    }
    std::cout.flush();
    return checker.hasErrors() ? 1 : 0;
}

} // namespace zeph
