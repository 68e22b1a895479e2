#include "engine/core/DisplayCheck.h"
#include "engine/core/files/UserDirectories.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/scene/Diagnostics.h"
#include "game/CommandLine.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/GameReplays.h"
#include "game/Level.h"
#include "game/ScoreCommands.h"
#include "game/ScoreTable.h"

#include <ctime>
#include <iostream>
#include <memory>
#include <optional>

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

// --scores and --verify-scores; the program's exit code.
int scoreCommand(const CommandLine& commandLine) {
    const std::string folder = gameFolder(zeph::userDataHome());
    if (folder.empty()) {
        diagnostics() << "There are no score tables: neither XDG_DATA_HOME nor HOME names a folder"
                      << std::endl;
        return 1;
    }
    const std::string tables = folder + "/" + ScoreTable::kFolderName;
    return commandLine.verifyScores ? verifyScoreTables(tables, std::cout)
                                    : printScoreTables(tables, std::cout);
}

// The creature of the replay `file` (--ghost), played headless; null with one line when it
// cannot be raced.
std::shared_ptr<const GhostTrack> chosenGhost(const std::string& file) {
    std::string problem;
    GhostTrack track = ghostTrackOfFile(file, problem);
    if (track.empty()) {
        diagnostics() << "The ghost '" << file << "' cannot be raced: "
                      << (problem.empty() ? "its game has no creature" : problem) << std::endl;
        return nullptr;
    }
    return std::make_shared<const GhostTrack>(std::move(track));
}

// The daily run the command line asks for, if any.
std::optional<UtcDate> dailyRun(const CommandLine& commandLine) {
    if (!commandLine.daily) {
        return std::nullopt;
    }
    // parse has checked the date.
    return commandLine.date.empty() ? UtcDate::of(std::time(nullptr))
                                    : UtcDate::parse(commandLine.date).value_or(UtcDate{});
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
    if (commandLine.printScores || commandLine.verifyScores) {
        registerGameNodeTypes();
        return scoreCommand(commandLine);
    }
    // Everything but a headless replay plays in a window.
    const bool headless = !replayOptions.replayFile.empty() && replayOptions.headless;
    if (!headless && !checkDisplayForWindow()) {
        return 1;
    }
    registerGameNodeTypes();
    if (!replayOptions.replayFile.empty()) {
        return playReplayFile(replayOptions);
    }
    std::shared_ptr<const GhostTrack> ghost;
    if (!commandLine.ghostFile.empty()) {
        ghost = chosenGhost(commandLine.data.argument(commandLine.ghostFile));
        if (ghost == nullptr) {
            return 1;
        }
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
    application.useDataFolder(gameFolder(zeph::userDataHome()));
    application.raceGhost(ghost);
    const std::optional<UtcDate> daily = dailyRun(commandLine);
    if (daily) {
        application.today = *daily;
    }
    application.playKind(daily);
    application.loadReplayMark(GameApplication::kReplayMarkFile);
    // The first scene is installed directly: there is no scene before it to hand over from.
    application.root = application.loadNextGame();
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
