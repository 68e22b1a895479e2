/*
 * Chooses the folder a program reads its data from and moves the process there. find() gathers the
 * process's own inputs for the longer find(), which records the start folder first, then tries the
 * candidates in order and hands the chosen one to accept(). Both recorded folders are absolute, so
 * they still hold after enter() has changed the working directory. The option value has to be
 * filled in before find() runs, and enter(), argument() and outputFolder() depend on what find()
 * recorded.
 */
#include "engine/core/files/DataDirectory.h"

#include "engine/core/ProgramOptions.h"
#include "engine/scene/Diagnostics.h"

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <system_error>
#include <utility>

namespace zeph {

namespace fs = std::filesystem;

namespace {

// `path` made absolute against `base` and without "." and ".." parts; symbolic links are
// resolved where the path exists, so two names of one folder compare equal.
fs::path absoluteFrom(const fs::path& base, const fs::path& path) {
    const fs::path joined = (path.is_absolute() ? path : base / path).lexically_normal();
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(joined, error);
    // When links cannot be resolved, the path cleaned up as text alone is used, so a result always
    // comes back.
    return error ? joined : resolved;
}

// The error_code overload makes a path that is missing or cannot be examined count as no folder
// instead of throwing.
bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

} // namespace

// The default is taken from the member `name`, not from the parameter already moved from; this
// relies on `name` being declared before `program`.
DataDirectory::DataDirectory(std::string dataName, std::string programName)
    : name(std::move(dataName)), program(programName.empty() ? name : std::move(programName)) {}

void DataDirectory::addOption(ProgramOptions& options) {
    options.addValue("--data", "DIR", "read the data (scene files, images, sounds) from DIR",
                     option);
}

// Letters and digits are put in capitals and every other character becomes an underscore:
// "my-game" gives "MY_GAME_DATA". The casts keep negative char values away from the cctype
// functions, which are undefined for them.
std::string DataDirectory::variableName() const {
    std::string variable;
    for (const char c : name) {
        variable += std::isalnum(static_cast<unsigned char>(c)) != 0
                        ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                        : '_';
    }
    return variable + "_DATA";
}

fs::path DataDirectory::installedPath(const fs::path& executable) const {
    return (executable.parent_path() / ".." / "share" / name).lexically_normal();
}

bool DataDirectory::find() {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        // An empty path tells find() that the executable is unknown, which skips the installed
        // rule.
        executable.clear();
    }
    fs::path working = fs::current_path(error);
    if (error) {
        working = ".";
    }
    return find(option, std::getenv(variableName().c_str()), executable, working);
}

bool DataDirectory::find(const std::string& optionValue, const char* variable,
                         const fs::path& executable, const fs::path& workingDirectory) {
    // Set before any rule is tried, because a relative option or variable value is resolved
    // against it.
    start = absoluteFrom(fs::path("/"), workingDirectory);
    if (!optionValue.empty()) {
        return accept(absoluteFrom(start, optionValue), Source::option, "--data " + optionValue);
    }
    if (variable != nullptr && variable[0] != '\0') {
        return accept(absoluteFrom(start, variable), Source::environment,
                      variableName() + "=" + variable);
    }
    // A missing installed folder is no error; the search just goes on to the working directory.
    // Without the check for an empty executable, installedPath() would give a "../share" path
    // relative to the working directory.
    if (installedRule && !executable.empty() && isFolder(installedPath(executable))) {
        return accept(absoluteFrom(start, installedPath(executable)), Source::installed, "");
    }
    return accept(start, Source::workingDirectory, "");
}

bool DataDirectory::accept(const fs::path& candidate, Source source, const std::string& what) {
    // Both fields are set even when the check below fails, so path() and source() then describe
    // the rejected folder. An empty `what` skips the check: the installed folder was already
    // tested and the working directory is taken as it is.
    found = candidate;
    foundBy = source;
    if (!what.empty() && !isFolder(candidate)) {
        diagnostics() << program << ": " << what << ": not a folder to read the data from"
                      << std::endl;
        return false;
    }
    return true;
}

bool DataDirectory::isStart() const {
    std::error_code error;
    // Comparing the paths settles the common case; equivalent() catches one folder reached under
    // two names. If it fails, the folders count as different.
    return found == start || fs::equivalent(found, start, error);
}

bool DataDirectory::enter() {
    if (isStart()) {
        return true;
    }
    std::error_code error;
    fs::current_path(found, error);
    if (error) {
        diagnostics() << program << ": cannot enter the data folder " << found.string() << ": "
                      << error.message() << std::endl;
        return false;
    }
    return true;
}

std::string DataDirectory::argument(const std::string& path) const {
    if (path.empty() || fs::path(path).is_absolute() || isStart()) {
        return path;
    }
    const fs::path absolute = absoluteFrom(start, path);
    // With start /work and data in /work/game, "game/a.json" becomes "a.json", while "b.json"
    // gives "../b.json" here and is therefore returned as /work/b.json.
    const fs::path inside = absolute.lexically_relative(found);
    if (!inside.empty() && *inside.begin() != "..") {
        return inside.string();
    }
    return absolute.string();
}

std::string DataDirectory::lookupHelp() const {
    const std::string start =
        "The data (scene files and everything they name, with paths relative to it) is read "
        "from\nthe first of: the --data folder; the folder in " +
        variableName() + "; ";
    if (!installedRule) {
        return start + "the working directory.\n";
    }
    return start + "../share/" + name + " beside the\nprogram's folder (/usr/share/" + name +
           " for /usr/games/" + name + "); the working directory.\n";
}

std::string toolDataName(const std::string& program) {
    for (const std::string suffix : {"-check", "-view"}) {
        // The size must be strictly greater, so a program called just "-view" keeps its name. One
        // suffix at most is removed: "zeph-view-check" gives "zeph-view".
        if (program.size() > suffix.size() &&
            program.compare(program.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return program.substr(0, program.size() - suffix.size());
        }
    }
    return program;
}

std::string DataDirectory::outputFolder() const {
    return isStart() ? "" : start.string();
}

} // namespace zeph
