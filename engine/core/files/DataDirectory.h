#pragma once

#include <filesystem>
#include <string>

namespace zeph {

class ProgramOptions;

// Where a program reads its data (scene files, images, fonts, shaders, sounds): the folder the
// paths inside scene files are relative to ("assets/scripts/level.json"). Looked for in this
// order, the first that is given wins:
//
//     1. the --data DIR option;
//     2. the environment variable NAME_DATA, the name in capitals (ZEPH_DATA for "zeph"),
//        when set and not empty;
//     3. ../share/name beside the folder of the running executable, when that is a folder
//        (the installed layout: /usr/games/zeph reads /usr/share/zeph); left out for tools
//        (ignoreInstalledFolder), which work on the files of the folder they are started in;
//     4. the working directory (a build run from the source tree, a game's own folder).
//
// The option or variable naming something that is not a folder is an error, never passed over.
// The program then makes the data directory its working directory (enter), so every relative
// path the engine and the scene files name keeps its meaning and messages name paths as the
// scene writes them. Paths the user gives on the command line are relative to the folder the
// program was started in: argument() turns them into paths that hold after enter().
class DataDirectory {
public:
    // Which rule found the directory.
    enum class Source {
        option,          // --data DIR
        environment,     // NAME_DATA
        installed,       // ../share/name beside the executable's folder
        workingDirectory // the working directory
    };

    // `name`: the program's data name, "zeph" for the game and its tools; another game gives
    // its own (its variable is then NAME_DATA and its installed folder ../share/name).
    // `program`: the name that starts its messages (by default `name`).
    explicit DataDirectory(std::string name, std::string program = "");

    // Adds the row `--data DIR` to a program's option table; find() then uses its value.
    void addOption(ProgramOptions& options);
    // Leaves rule 3 out: the checker and the viewer, run in a game's own folder, read that
    // folder's files, never an installed game's data unless --data or NAME_DATA names it.
    void ignoreInstalledFolder() { installedRule = false; }
    // Looks for the directory as the process stands: the --data value, the environment, the
    // executable's path (/proc/self/exe), the working directory. False, with one line on the
    // diagnostics stream, when the option or the variable names no folder.
    bool find();
    // The same with every input given: `option` ("" when not given), `variable` (null when
    // unset), the executable's path ("" when unknown) and the working directory.
    bool find(const std::string& option, const char* variable,
              const std::filesystem::path& executable,
              const std::filesystem::path& workingDirectory);

    // Makes the data directory the working directory, when it is another. False, with one line
    // on the diagnostics stream, when that fails.
    bool enter();

    // A path given on the command line (relative to the start directory) as it reads after
    // enter(): unchanged when absolute or when the data directory is the start directory;
    // otherwise relative to the data directory when it lies inside it, else absolute.
    std::string argument(const std::string& path) const;
    // The folder where files the user saves go (the object placer's out.json): "" (the working
    // directory) when the data directory is the start directory, else the start directory, so
    // that nothing is written into an installed, read-only data directory.
    std::string outputFolder() const;

    // The directory found, absolute (after find).
    const std::filesystem::path& path() const { return found; }
    // The rule that found it (after find).
    Source source() const { return foundBy; }
    // The working directory when find ran.
    const std::filesystem::path& startDirectory() const { return start; }
    // The environment variable read: "ZEPH_DATA" for the name "zeph".
    std::string variableName() const;
    // The installed folder for an executable at `executable`: its folder, then ../share/name.
    std::filesystem::path installedPath(const std::filesystem::path& executable) const;
    // A paragraph for --help that gives the lookup order with this program's names.
    std::string lookupHelp() const;

private:
    bool accept(const std::filesystem::path& candidate, Source source, const std::string& what);
    bool isStart() const;

    std::string name;
    std::string program;
    std::string option;
    std::filesystem::path found;
    std::filesystem::path start;
    Source foundBy = Source::workingDirectory;
    bool installedRule = true;
};

// The data name of a tool built for a game: its program name less "-check" or "-view" ("zeph"
// for "zeph-check", "mygame" for "mygame-view").
std::string toolDataName(const std::string& program);

} // namespace zeph
