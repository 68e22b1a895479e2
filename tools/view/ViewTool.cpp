// zeph-view FILE: shows a scene file in a window and reloads it whenever it or one of the files
// it includes changes on disk.
#include "tools/view/ViewTool.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonFiles.h"
#include "tools/view/SceneViewer.h"

#include <json/value.h>
#include <ostream>
#include <string>

namespace zeph {

int runViewTool(int argc, char** argv) {
    if (argc != 2) {
        diagnostics() << "Usage: zeph-view FILE (a scene file, opened in a window and reloaded "
                         "when it or one of its includes changes)"
                      << std::endl;
        return 1;
    }
    // A file that cannot be read or parsed is reported before a window is opened.
    Json::Value description;
    if (!loadJsonFile(argv[1], description)) {
        return 1;
    }
    SceneViewer viewer(argv[1]);
    if (!viewer.open()) {
        return 1;
    }
    viewer.window.setVerticalSyncEnabled(true);
    viewer.title = std::string("Zeph view - ") + argv[1];
    viewer.run();
    // The last scene is left to the end of the process, as the game does.
    return 0;
}

} // namespace zeph
