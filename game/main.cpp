#include "engine/core/DisplayCheck.h"
#include "engine/core/ReplayRecorder.h"
#include "engine/core/UserDirectories.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/scene/Diagnostics.h"
#include "game/CommandLine.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/GameReplays.h"
#include "game/Level.h"

#include <iostream>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace zeph;
using namespace zeph::game;

namespace {

// The game's own folder below a per-user base folder, or "" (kept in memory only) without one.
std::string gameFolder(const std::string& base) {
    return base.empty() ? "" : base + "/zeph";
}

} // namespace

int main(int argc, char** argv) {
    zeph::game::CommandLine commandLine;
    if (!commandLine.parse(argc, argv, std::cout, diagnostics())) {
        return commandLine.exitCode();
    }
    // Every file is named relative to the data directory from here on.
    if (!commandLine.data.find() || !commandLine.data.enter()) {
        return 1;
    }
    ReplayOptions replayOptions = commandLine.replay;
    if (!replayOptions.recordFile.empty()) {
        replayOptions.recordFile = commandLine.data.argument(replayOptions.recordFile);
    }
    if (!replayOptions.replayFile.empty()) {
        replayOptions.replayFile = commandLine.data.argument(replayOptions.replayFile);
    }
#ifdef __GLIBC__
    // Blocks of a megabyte or more (images, light maps, the graphics driver's buffers) are
    // always mapped on their own and given back when freed. With glibc's adaptive threshold
    // they move into the heap after the first few are freed, and every restart of the level
    // then leaves the heap a little more fragmented: the game's memory crept up by a
    // texture's size every few dozen restarts.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    // Everything but a headless replay plays in a window.
    const bool headless = !replayOptions.replayFile.empty() && replayOptions.headless;
    if (!headless && !checkDisplayForWindow()) {
        return 1;
    }
    registerGameNodeTypes();
    if (!replayOptions.replayFile.empty()) {
        return playReplayFile(replayOptions);
    }
    GameApplication application;
    application.setVerticalSyncEnabled(true);
    application.title = "Zeph - Title tbd";
    application.outputFolder = commandLine.data.outputFolder();
    application.settings = zeph::game::Settings(gameFolder(zeph::userConfigHome()));
    application.settings.load();
    application.bestScore = zeph::game::BestScore(gameFolder(zeph::userDataHome()));
    application.bestScore.load();
    application.applySettings();
    const bool mutedAtStart = application.mixer.muted();
    application.loadPausePanel(Level::kPausePanelFile);
    application.loadReplayMark(GameApplication::kReplayMarkFile);
    // The first scene is installed directly: there is no scene before it to hand over from.
    application.root = loadLevel(&application, Level::kSceneFile);
    std::unique_ptr<ReplayRecorder> session;
    if (!replayOptions.recordFile.empty()) {
        session =
            std::make_unique<ReplayRecorder>(gameReplayHeader(application, Level::kSceneFile));
        if (!session->writeTo(replayOptions.recordFile)) {
            // As at the end below: the audio device closes cleanly, and the one line stays one.
            if (resourceManager != nullptr) {
                resourceManager->releaseSoundBuffers();
            }
            return 1;
        }
        application.addRecorder(session.get());
        application.recordingSession = true;
    }
    application.keepReplays(gameFolder(zeph::userDataHome()));
    application.run();
    // However the game ended, its recordings are complete.
    application.finishGameRecording();
    if (session != nullptr) {
        application.finishRecorder(*session);
    }
    // F11 and M may have changed the window and the sound since the settings were read.
    if (application.isFullscreen() != application.settings.fullscreen ||
        application.mixer.muted() != mutedAtStart) {
        application.settings.fullscreen = application.isFullscreen();
        application.settings.muted = application.mixer.muted();
        application.settings.save();
    }
    // The last scene is left to the end of the process. Its sounds are not: without the
    // buffers, the mixer's voices are the last sound objects, and the audio device closes
    // cleanly with the application.
    if (resourceManager != nullptr) {
        resourceManager->releaseSoundBuffers();
    }
    return 0;
}
