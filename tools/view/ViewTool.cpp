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

// One side of a view size: 1 to 5 digits making 1 to kMaxViewSide.
std::optional<unsigned> parseViewSide(const std::string& text) {
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    unsigned side = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        side = side * 10 + static_cast<unsigned>(c - '0');
    }
    if (side == 0 || side > kMaxViewSide) {
        return std::nullopt;
    }
    return side;
}

// --view-size WxH, stored into `viewSize`; its help names the size the tool starts with.
void addViewSizeOption(ProgramOptions& options, sf::Vector2u& viewSize) {
    options.add({"--view-size", "WxH",
                 "show the scene through a view of W x H pixels, the game's (default " +
                     std::to_string(viewSize.x) + "x" + std::to_string(viewSize.y) + ")",
                 [&viewSize](const std::string& value) {
                     const std::optional<sf::Vector2u> parsed = parseViewSize(value);
                     if (parsed) {
                         viewSize = *parsed;
                     }
                     return parsed.has_value();
                 }});
}

} // namespace

std::optional<sf::Vector2u> parseViewSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<unsigned> width = parseViewSide(text.substr(0, x));
    const std::optional<unsigned> height = parseViewSide(text.substr(x + 1));
    if (!width || !height) {
        return std::nullopt;
    }
    return sf::Vector2u(*width, *height);
}

int runViewTool(int argc, char** argv) {
    return runViewTool(argc, argv, Application::defaultViewSize.x, Application::defaultViewSize.y);
}

int runViewTool(int argc, char** argv, unsigned viewWidth, unsigned viewHeight) {
    const std::string program = programName(argc > 0 ? argv[0] : nullptr, "zeph-view");
    ProgramOptions options(program, engineVersion(), "FILE",
                           "Shows a scene file in a window and reloads it when it or one of its "
                           "includes changes.");
    DataDirectory data(toolDataName(program), program);
    data.ignoreInstalledFolder();
    data.addOption(options);
    sf::Vector2u viewSize(viewWidth, viewHeight);
    addViewSizeOption(options, viewSize);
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
    SceneViewer viewer(file, viewSize);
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
