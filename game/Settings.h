#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <json/value.h>
#include <map>
#include <string>
#include <vector>

namespace zeph::game {

// Which keys fly and dash the creature and pause the game.
struct KeyBindings {
    sf::Keyboard::Key flyUp = sf::Keyboard::W;
    sf::Keyboard::Key flyDown = sf::Keyboard::S;
    sf::Keyboard::Key flyLeft = sf::Keyboard::A;
    sf::Keyboard::Key flyRight = sf::Keyboard::D;
    sf::Keyboard::Key dashUp = sf::Keyboard::Up;
    sf::Keyboard::Key dashDown = sf::Keyboard::Down;
    sf::Keyboard::Key dashLeft = sf::Keyboard::Left;
    sf::Keyboard::Key dashRight = sf::Keyboard::Right;
    std::vector<sf::Keyboard::Key> pause{sf::Keyboard::P, sf::Keyboard::Escape};
};

// The player's settings, from a JSON file:
//
//     { "volume": 100, "groupVolumes": { "effects": 80 }, "muted": false,
//       "fullscreen": false, "pauseOnFocusLoss": true, "ghost": true, "reduceMotion": false,
//       "keys": { "flyUp": "W", "flyDown": "S", "flyLeft": "A", "flyRight": "D",
//                 "dashUp": "Up", "dashDown": "Down", "dashLeft": "Left", "dashRight": "Right",
//                 "pause": [ "P", "Escape" ] } }
//
// Every member is optional. An unknown member or a value of the wrong type or range costs one
// line on the diagnostics stream and leaves that setting at its default. Saving writes the
// document as it was read, with the values this program changes put in: members it does not
// know and values it could not use stay as they were, so the file never holds less than
// before. A file that could not be parsed is never written.
//
// Logic thread only.
class Settings {
public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr float kFullVolume = 100.f;

    // Settings kept in `folder`; an empty `folder` keeps them in memory only.
    explicit Settings(std::string folder = "");

    // Reads the file. A missing file is written with the defaults; an unreadable or unparsable
    // one costs one line and leaves every default (and the file) as it is.
    void load();
    // Reads the settings from a parsed document (what load does after parsing).
    void read(const Json::Value& document);
    // Writes the file with `fullscreen` as it is now; false (with one line) when that fails or
    // the file must not be written.
    bool save();

    const std::string& filePath() const { return path; }

    // Master volume, 0 to 100.
    float volume = kFullVolume;
    // Volumes of named sound groups, 0 to 100.
    std::map<std::string, float> groupVolumes;
    bool muted = false;
    bool fullscreen = false;
    bool pauseOnFocusLoss = true;
    // Whether the best run so far of the kind played is raced as a ghost.
    bool ghost = true;
    // No screen shake, flashes or moving text (the game's feedback draws them still).
    bool reduceMotion = false;
    KeyBindings keys;

private:
    void readKeys(const Json::Value& keysValue);
    bool readKey(const Json::Value& keysValue, const char* name, sf::Keyboard::Key& key);
    void readPauseKeys(const Json::Value& value);
    bool readVolume(const Json::Value& value, const std::string& name, float& volume);
    void reportWrong(const std::string& name, const char* expected);
    void fillDocument();

    std::string folder;
    std::string path;
    // The document as read, kept whole for saving.
    Json::Value document{Json::objectValue};
    // Whether the file may be written (it was missing or parsed as an object).
    bool writable = true;
};

} // namespace zeph::game
