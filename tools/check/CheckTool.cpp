// zeph-check PATH...: checks scene files and everything they include without opening a window,
// printing one line per problem. zeph-check --write-docs DIR writes the format reference and
// the JSON Schema generated from the key table.
#include "tools/check/CheckTool.h"

#include "engine/core/ProgramOptions.h"
#include "engine/core/Version.h"
#include "engine/core/files/DataDirectory.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/NodeTypeCatalogue.h"
#include "tools/check/FormatDocs.h"
#include "tools/check/KeyTable.h"
#include "tools/check/SceneChecker.h"

#include <iostream>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zeph {

namespace {

constexpr std::size_t kHelpWidth = 92;

// `words` joined by blanks into lines of at most kHelpWidth characters, each ended by '\n'.
std::string wrapped(const std::vector<std::string>& words) {
    std::string text;
    std::size_t lineLength = 0;
    for (const std::string& word : words) {
        if (lineLength > 0 && lineLength + 1 + word.size() > kHelpWidth) {
            text += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            text += ' ';
            ++lineLength;
        }
        text += word;
        lineLength += word.size();
    }
    return text + '\n';
}

// "a, b and c" as words, the last ending with `end`.
void appendList(std::vector<std::string>& words, const std::vector<std::string>& names,
                const std::string& end) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        if (last && i > 0) {
            words.push_back("and");
        }
        words.push_back(names[i] + (last ? end : i + 2 == names.size() ? "" : ","));
    }
}

// A problem's file named as the user gave it: an operand and the files found below a folder
// operand read as typed, not as they were mapped to the data folder; the files the scenes name
// already read as the scenes write them.
std::string asGiven(const std::string& file,
                    const std::vector<std::pair<std::string, std::string>>& operands) {
    for (const auto& [mapped, given] : operands) {
        if (mapped == given) {
            continue;
        }
        if (file == mapped) {
            return given;
        }
        const bool below = file.size() > mapped.size() &&
                           file.compare(0, mapped.size(), mapped) == 0 &&
                           (mapped.back() == '/' || file[mapped.size()] == '/');
        if (below) {
            std::string folder = given;
            while (folder.size() > 1 && folder.back() == '/') {
                folder.pop_back();
            }
            const std::size_t restStart = file.find_first_not_of('/', mapped.size());
            return restStart == std::string::npos ? given : folder + "/" + file.substr(restStart);
        }
    }
    return file;
}

} // namespace

std::string knownNodeTypesHelp() {
    std::vector<std::string> engine;
    std::vector<std::string> game;
    const auto& registered = describedNodeTypes();
    for (const keytable::NodeTypeSpec* type : keytable::nodeTypes()) {
        bool own = false;
        for (const NodeTypeSpec& spec : registered) {
            own = own || &spec == type;
        }
        (own ? game : engine).push_back("\"" + type->name + "\"");
    }
    std::vector<std::string> words = {"Node", "types", "it", "knows:", "the", "engine's"};
    appendList(words, engine, game.empty() ? ";" : ",");
    if (game.empty()) {
        for (const char* word :
             {"a", "game's", "own", "types", "are", "unknown", "to", "it", "(zeph_add_tools",
              "builds", "a", "checker", "and", "a", "viewer", "that", "know", "them)."}) {
            words.emplace_back(word);
        }
    } else {
        for (const char* word : {"and", "the", "game's"}) {
            words.emplace_back(word);
        }
        appendList(words, game, ".");
    }
    return wrapped(words);
}

int runCheckTool(int argc, char** argv) {
    const std::string program = programName(argc > 0 ? argv[0] : nullptr, "zeph-check");
    ProgramOptions options(program, engineVersion(), "PATH...",
                           "Checks scene files (or folders searched for *.json) and every file "
                           "they include, without a window.");
    std::string docsFolder;
    options.addValue("--write-docs", "DIR",
                     "write the format reference and the JSON Schema into DIR instead", docsFolder);
    DataDirectory data(toolDataName(program), program);
    data.ignoreInstalledFolder();
    data.addOption(options);
    options.epilogue = data.lookupHelp() +
                       "Each PATH is relative to the folder the program is started in, and "
                       "problems name\nfiles as given there or as the scene files name them.\n\n" +
                       knownNodeTypesHelp();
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
    std::vector<std::pair<std::string, std::string>> operands;
    for (const std::string& path : options.operands()) {
        operands.emplace_back(data.argument(path), path);
        checker.checkPath(operands.back().first);
    }
    for (CheckProblem problem : checker.problems()) {
        problem.file = asGiven(problem.file, operands);
        std::cout << problem.text() << '\n';
    }
    std::cout.flush();
    return checker.hasErrors() ? 1 : 0;
}

} // namespace zeph
