/*
 * Plays a recorded game again and reports whether it went the same way, either as a command with
 * printed results and an exit code or as a headless call that returns a struct. Both paths refuse
 * a recording that replayProblem objects to, build a GameApplication with the recorded key
 * bindings, load the recorded level, run ticks until the replay finishes or fails, and read the
 * results before deleting the scene. The caller of replayHeadless owns the ReplayPlayer and must
 * have loaded it.
 */
#include "game/ReplayCommand.h"

#include "engine/core/replay/ReplayPlayer.h"
#include "engine/scene/Diagnostics.h"
#include "game/GameApplication.h"
#include "game/GameReplays.h"
#include "game/Level.h"

#include <cinttypes>
#include <cstdio>
#include <ostream>

namespace zeph::game {

namespace {

constexpr int kExitCannotPlay = 1;
constexpr int kExitDiverged = 3;

// The level the game shows: the root, or the one a pending scene switch installs next.
const Level* shownLevel(const GameApplication& application) {
    const Node* scene = application.root;
    // During a scene switch the root is the transition, which is no Level, so the level is taken
    // from its newScene. The result is null when neither is a Level, and callers then report a
    // score of 0.
    if (scene == &application.transition) {
        scene = application.transition.newScene;
    }
    return dynamic_cast<const Level*>(scene);
}

// Whether the game followed the recording, with one line when it did not; the exit code.
int verdict(const ReplayPlayer& replay, const ReplayOptions& options, std::uint64_t hash,
            std::uint64_t tickHashChain) {
    if (replay.failed()) {
        diagnostics() << replay.error() << std::endl;
        return kExitDiverged;
    }
    if (options.verify && replay.finished() && hash != replay.recordedFinalHash()) {
        diagnostics() << "The state differs from the recording at its end, tick " << replay.tick()
                      << std::endl;
        return kExitDiverged;
    }
    if (options.verify) {
        std::printf("Verified: the state matched the recording at %" PRIu64
                    " recorded ticks; hash of every tick's state %016" PRIx64 "\n",
                    replay.hashesChecked + 1, tickHashChain);
    }
    return 0;
}

// Deletes the scene a replay ended with (not the application's transition, which it owns).
void dropScene(GameApplication& application) {
    // The root is emptied before the delete so that the application, which outlives this call,
    // keeps no pointer to a freed scene. Call this while the application is alive, because a
    // Player in the scene takes its key listener out of it when destroyed.
    Node* last = application.root.exchange(nullptr);
    if (last != &application.transition) {
        delete last;
    }
}

} // namespace

HeadlessReplay replayHeadless(ReplayPlayer& replay,
                              const std::function<void(const Level&)>& afterTick) {
    HeadlessReplay result;
    result.problem = replayProblem(replay.header());
    if (!result.problem.empty()) {
        return result;
    }
    GameApplication application(nullptr, Application::Display::Headless);
    // This has to come before loadLevel: Player copies settings.keys in its constructor, so
    // bindings decoded later would not reach it.
    decodeKeyBindings(replay.header().gameData, application.settings.keys);
    Level* level = loadLevel(&application, replay.header().levelFile);
    if (level == nullptr) {
        result.problem =
            "The replay's level file '" + replay.header().levelFile + "' cannot be loaded";
        return result;
    }
    application.root = level;
    application.startReplay(&replay);
    while (application.running && !replay.finished() && !replay.failed()) {
        application.runTick();
        const Level* shown = shownLevel(application);
        // An empty std::function throws when called, hence the test. The tick on which the replay
        // fails is still passed on.
        if (afterTick && shown != nullptr) {
            afterTick(*shown);
        }
    }
    application.stopReplay();
    const Level* shown = shownLevel(application);
    result.played = true;
    result.diverged = replay.failed();
    // The score is read here because dropScene below deletes the level that shown points to.
    result.score = shown != nullptr ? shown->score : 0u;
    result.ticks = replay.tick();
    if (replay.failed()) {
        result.problem = replay.error();
    }
    dropScene(application);
    return result;
}

int playReplayFile(const ReplayOptions& options) {
    ReplayPlayer replay;
    replay.verify = options.verify;
    if (!replay.load(options.replayFile)) {
        diagnostics() << replay.error() << std::endl;
        return kExitCannotPlay;
    }
    const std::string problem = replayProblem(replay.header());
    if (!problem.empty()) {
        diagnostics() << problem << std::endl;
        return kExitCannotPlay;
    }
    GameApplication application(nullptr, options.headless ? Application::Display::Headless
                                                          : Application::Display::Window);
    decodeKeyBindings(replay.header().gameData, application.settings.keys);
    application.exitAtReplayEnd = true;
    // Set before the first tick, since verdict prints the chain as covering every tick.
    application.chainTickHashes = options.verify;
    if (!options.headless) {
        application.setVerticalSyncEnabled(true);
        application.title = "Zeph - Replay";
        application.loadPausePanel(Level::kPausePanelFile);
        application.loadReplayMark(GameApplication::kReplayMarkFile);
    }
    Level* level = loadLevel(&application, replay.header().levelFile);
    if (level == nullptr) {
        diagnostics() << "The replay's level file '" << replay.header().levelFile
                      << "' cannot be loaded" << std::endl;
        return kExitCannotPlay;
    }
    application.root = level;
    application.startReplay(&replay);
    if (options.headless) {
        while (application.running && !replay.finished() && !replay.failed()) {
            application.runTick();
        }
    } else {
        application.run();
    }
    application.stopReplay();

    const Level* shown = shownLevel(application);
    // Taken while the scene still exists, and once only, so the printed hash is the one verdict
    // compares.
    const std::uint64_t hash = application.stateHash();
    std::printf("Score %" PRIu32 ", %" PRIu64 " ticks, state hash %016" PRIx64 "\n",
                shown != nullptr ? shown->score : 0u, replay.tick(), hash);
    std::fflush(stdout);
    const int status = verdict(replay, options, hash, application.tickHashChain);
    // The scene is the caller's to delete however the replay ended (its transition is not).
    dropScene(application);
    return status;
}

} // namespace zeph::game
