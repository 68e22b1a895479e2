/*
 * Stamps a recorded game with what it depends on, checks that stamp before playback, and hashes
 * the game's own state on top of the scene's. gameReplayHeader fills the header from the
 * application and the level file's bytes. replayProblem later tests version, level file and key
 * bindings in that order and returns the first mismatch as text. Both sides share one key codec,
 * whose writer and reader must keep the same field order.
 */
#include "game/GameReplays.h"

#include "engine/core/replay/StateHash.h"
#include "game/GameApplication.h"
#include "game/GameNodeType.h"
#include "game/Level.h"
#include "game/Player.h"

#include <sstream>

#ifndef ZEPH_VERSION
#define ZEPH_VERSION "unversioned"
#endif

namespace zeph::game {

const char* const kProgramVersion = ZEPH_VERSION;

ReplayHeader gameReplayHeader(const GameApplication& application, const std::string& levelFile) {
    ReplayHeader header;
    header.programVersion = kProgramVersion;
    header.levelFile = levelFile;
    header.levelHash = hashFileBytes(levelFile);
    header.focused = application.focused;
    header.gameData = encodeKeyBindings(application.settings.keys);
    const Gamepad::PressTable& presses = application.gamepad.pressTable();
    // Zero counts are left out, so a pad or button without an entry stands for no presses: a table
    // where just pad 0, button 3 was pressed twice gives the single entry {0, 3, 2}.
    for (unsigned pad = 0; pad < presses.size(); ++pad) {
        for (unsigned button = 0; button < presses[pad].size(); ++button) {
            if (presses[pad][button] != 0) {
                header.pressCounts.push_back({pad, button, presses[pad][button]});
            }
        }
    }
    return header;
}

std::string replayProblem(const ReplayHeader& header) {
    if (header.programVersion != kProgramVersion) {
        return "The replay was recorded by Zeph " + header.programVersion + "; this is Zeph " +
               kProgramVersion + ", which cannot play it";
    }
    // The flag tells an unreadable file from a changed one, which the hash alone could not.
    bool readable = false;
    const std::uint64_t levelHash = hashFileBytes(header.levelFile, &readable);
    if (!readable) {
        return "The replay's level file '" + header.levelFile + "' cannot be read";
    }
    if (levelHash != header.levelHash) {
        return "The replay was recorded with another version of the level file '" +
               header.levelFile + "'";
    }
    // Decoded only to prove the text well formed; the keys themselves are dropped here.
    KeyBindings keys;
    if (!decodeKeyBindings(header.gameData, keys)) {
        return "The replay is corrupt (its key bindings are malformed)";
    }
    return "";
}

std::string encodeKeyBindings(const KeyBindings& keys) {
    std::ostringstream text;
    text << keys.flyUp << ' ' << keys.flyDown << ' ' << keys.flyLeft << ' ' << keys.flyRight << ' '
         << keys.dashUp << ' ' << keys.dashDown << ' ' << keys.dashLeft << ' ' << keys.dashRight;
    return text.str();
}

bool decodeKeyBindings(const std::string& text, KeyBindings& keys) {
    std::istringstream in(text);
    sf::Keyboard::Key* targets[] = {&keys.flyUp,  &keys.flyDown,  &keys.flyLeft,  &keys.flyRight,
                                    &keys.dashUp, &keys.dashDown, &keys.dashLeft, &keys.dashRight};
    for (sf::Keyboard::Key* target : targets) {
        int code = 0;
        // Unknown is -1 and passes, so an unbound key survives the round trip; KeyCount is one
        // past the last key and fails. Keys read before a failure are already overwritten, so
        // callers must discard `keys` on false.
        if (!(in >> code) || code < sf::Keyboard::Unknown || code >= sf::Keyboard::KeyCount) {
            return false;
        }
        *target = static_cast<sf::Keyboard::Key>(code);
    }
    // A ninth word makes the text malformed; trailing blanks do not.
    std::string rest;
    return !(in >> rest);
}

std::uint64_t gameStateHash(const Node& root) {
    return hashSceneState(root, [](const Node& node, replay::Fnv64& hash) {
        // The type codes first: a cast per node would cost more than the rest of the hash.
        const NodeType type = node.getType();
        if (type != NodeType::World && type != GameNodeType::Player) {
            return;
        }
        if (const auto* level = dynamic_cast<const Level*>(&node)) {
            hash.addU32(level->score);
            hash.addU32(level->gameOver ? 1u : 0u);
        } else if (const auto* player = dynamic_cast<const Player*>(&node)) {
            hash.addFloat(player->energy);
            hash.addFloat(player->cooldown);
        }
    });
}

} // namespace zeph::game
