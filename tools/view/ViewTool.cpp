// zeph-view FILE: shows a scene file in a window and reloads it whenever it or one of the files
// it includes changes on disk.
#include "tools/view/ViewTool.h"

#include "engine/core/DisplayCheck.h"
#include "engine/core/ProgramOptions.h"
#include "engine/core/Version.h"
#include "engine/core/files/DataDirectory.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonFiles.h"
#include "tools/check/CheckTool.h"
#include "tools/view/SceneViewer.h"

#include <cctype>
#include <iostream>
#include <json/value.h>
#include <ostream>
#include <string>

namespace zeph {

namespace {

// The window's title: the game's name (the tool's data name, capitalised), "view" and the file
// as the user named it: "Breakout view - assets/breakout.json".
std::string viewerTitle(const std::string& game, const std::string& file) {
    std::string name = game;
    if (!name.empty()) {
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return name + " view - " + file;
}

} // namespace

int runViewTool(int argc, char** argv) {
    const std::string program = programName(argc > 0 ? argv[0] : nullptr, "zeph-view");
    ProgramOptions options(program, engineVersion(), "FILE",
                           "Shows a scene file in a window and reloads it when it or one of its "
                           "includes changes.");
    DataDirectory data(toolDataName(program), program);
    data.ignoreInstalledFolder();
    data.addOption(options);
    options.epilogue = data.lookupHelp() +
                       "FILE is relative to the folder the program is started in.\n\n" +
                       knownNodeTypesHelp();
    options.setOperandCount(1, 1);
    if (!options.parse(argc, argv, std::cout, diagnostics())) {
        return options.exitCode();
    }
    if (!data.find() || !data.enter()) {
        return 1;
    }
    const std::string file = data.argument(options.operands().front());
    // A file that cannot be read or parsed is reported before a window is opened.
    Json::Value description;
    if (!loadJsonFile(file, description)) {
        return 1;
    }
    if (!checkDisplayForWindow()) {
        return 1;
    }
    SceneViewer viewer(file);
    if (!viewer.open()) {
        return 1;
    }
    viewer.outputFolder = data.outputFolder();
    viewer.window.setVerticalSyncEnabled(true);
    viewer.title = viewerTitle(toolDataName(program), options.operands().front());
    viewer.run();
    // The last scene is left to the end of the process, as the game does.
    return 0;
}

} // namespace zeph
