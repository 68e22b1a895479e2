/*
 * Fills the public setting fields from a JSON object and writes that object back. load() opens and
 * parses the file, then read() copies each usable member over its default through the volume, flag
 * and key helpers. The parsed document is kept whole, and save() only adds to it in fillDocument()
 * before writing. `writable` links the two directions: once load() fails on an existing file,
 * save() refuses to touch it. Call load() before save(), or the document starts empty and the
 * player's own entries are not in what gets written.
 */
#include "game/Settings.h"

#include "engine/core/files/UserFile.h"
#include "engine/core/input/KeyNames.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/FileCheck.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <json/reader.h>
#include <ostream>
#include <utility>

namespace zeph::game {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// Serves only the unknown-member report in read(). A new setting has to be listed here as well, or
// read() would announce it as ignored while still using it.
const char* const kKnownMembers[] = {
    "volume",           "groupVolumes", "muted",        "fullscreen",
    "pauseOnFocusLoss", "ghost",        "reduceMotion", "keys"};

bool isKnown(const std::string& name) {
    for (const char* known : kKnownMembers) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

Json::Value keyValue(sf::Keyboard::Key key) {
    return Json::Value(keyName(key));
}

} // namespace

Settings::Settings(std::string folderPath)
    : folder(std::move(folderPath)), path(folder.empty() ? "" : folder + "/" + kFileName) {}

void Settings::load() {
    if (path.empty()) {
        return;
    }
    RegularFile file;
    int error = 0;
    if (!file.open(path, error)) {
        // Only a file that does not exist may be created here. Any other error means something is
        // at the path or cannot be reached, so writing is switched off instead.
        if (error == ENOENT) {
            // A first start: the file is written with the defaults, for the player to edit.
            save();
            return;
        }
        writable = false;
        diagnostics() << "Settings file '" << path << "' could not be read ("
                      << std::strerror(error) << "); using the default settings" << std::endl;
        return;
    }
    std::string text;
    // Asks for one byte more than is allowed, so that a text of 65536 bytes passes and one of
    // 65537 is recognised as too long instead of being parsed in part.
    if (!file.read(text, kMaxFileBytes + 1, error) || text.size() > kMaxFileBytes) {
        writable = false;
        diagnostics() << "Settings file '" << path << "' could not be read whole (at most "
                      << kMaxFileBytes << " bytes); using the default settings" << std::endl;
        return;
    }
    Json::Value parsed;
    Json::Reader reader;
    if (!reader.parse(text, parsed, true) || !parsed.isObject()) {
        writable = false;
        // The parser's messages span several lines, so line breaks become spaces to keep the
        // report on one line. The text is empty when the JSON is valid but not an object, such as
        // [1], and the colon is then left out.
        std::string why = reader.getFormattedErrorMessages();
        for (char& c : why) {
            if (c == '\n') {
                c = ' ';
            }
        }
        diagnostics() << "Settings file '" << path << "' is not a JSON object"
                      << (why.empty() ? "" : ": ") << why << "; using the default settings"
                      << std::endl;
        return;
    }
    read(parsed);
}

void Settings::reportWrong(const std::string& name, const char* expected) {
    diagnostics() << "Setting '" << name << "'" << (path.empty() ? "" : " in '" + path + "'")
                  << " should be " << expected << "; using the default" << std::endl;
}

// `parsed` must be an object, which load() has tested, because members are looked up by name. A
// member that is absent or unusable leaves its field untouched, so the defaults hold on a fresh
// object, while a second read() keeps earlier values.
void Settings::read(const Json::Value& parsed) {
    document = parsed;
    for (const std::string& name : parsed.getMemberNames()) {
        if (!isKnown(name)) {
            diagnostics() << "Unknown setting '" << name << "'"
                          << (path.empty() ? "" : " in '" + path + "'") << " is ignored"
                          << std::endl;
        }
    }
    if (parsed.isMember("volume")) {
        readVolume(parsed["volume"], "volume", volume);
    }
    if (parsed.isMember("groupVolumes")) {
        const Json::Value& groups = parsed["groupVolumes"];
        if (!groups.isObject()) {
            reportWrong("groupVolumes", "an object of volumes from 0 to 100");
        } else {
            for (const std::string& group : groups.getMemberNames()) {
                // A local variable takes the value first, so a rejected volume adds no entry to
                // the map and the other groups are still read.
                float groupVolume = kFullVolume;
                if (readVolume(groups[group], "groupVolumes." + group, groupVolume)) {
                    groupVolumes[group] = groupVolume;
                }
            }
        }
    }
    const std::pair<const char*, bool*> flags[] = {{"muted", &muted},
                                                   {"fullscreen", &fullscreen},
                                                   {"pauseOnFocusLoss", &pauseOnFocusLoss},
                                                   {"ghost", &ghost},

                                                   {"reduceMotion", &reduceMotion}};
    for (const auto& [name, flag] : flags) {
        if (!parsed.isMember(name)) {
            continue;
        }
        if (parsed[name].isBool()) {
            *flag = parsed[name].asBool();
        } else {
            reportWrong(name, "true or false");
        }
    }
    if (parsed.isMember("keys")) {
        readKeys(parsed["keys"]);
    }
}

bool Settings::readVolume(const Json::Value& value, const std::string& name, float& target) {
    // The type test comes first because asDouble() fails on text or objects. The finite test is
    // needed since NaN would slip through both range comparisons. 0 and 100 themselves are
    // accepted.
    if (!value.isNumeric() || !std::isfinite(value.asDouble()) || value.asDouble() < 0 ||
        value.asDouble() > kFullVolume) {
        reportWrong(name, "a number from 0 to 100");
        return false;
    }
    target = value.asFloat();
    return true;
}

void Settings::readKeys(const Json::Value& keysValue) {
    if (!keysValue.isObject()) {
        reportWrong("keys", "an object of key names");
        return;
    }
    const std::pair<const char*, sf::Keyboard::Key*> bindings[] = {
        {"flyUp", &keys.flyUp},       {"flyDown", &keys.flyDown},    {"flyLeft", &keys.flyLeft},
        {"flyRight", &keys.flyRight}, {"dashUp", &keys.dashUp},      {"dashDown", &keys.dashDown},
        {"dashLeft", &keys.dashLeft}, {"dashRight", &keys.dashRight}};
    for (const std::string& name : keysValue.getMemberNames()) {
        // "pause" is missing from `bindings` because it holds an array of keys and is read by
        // readPauseKeys(), so it has to be named here to escape the unknown report.
        bool known = name == "pause";
        for (const auto& binding : bindings) {
            known = known || name == binding.first;
        }
        if (!known) {
            diagnostics() << "Unknown setting 'keys." << name << "'"
                          << (path.empty() ? "" : " in '" + path + "'") << " is ignored"
                          << std::endl;
        }
    }
    for (const auto& [name, key] : bindings) {
        if (keysValue.isMember(name)) {
            readKey(keysValue, name, *key);
        }
    }
    if (keysValue.isMember("pause")) {
        readPauseKeys(keysValue["pause"]);
    }
}

bool Settings::readKey(const Json::Value& keysValue, const char* name, sf::Keyboard::Key& key) {
    const Json::Value& value = keysValue[name];
    const std::optional<sf::Keyboard::Key> found =
        value.isString() ? keyFromName(value.asString()) : std::nullopt;
    if (!found) {
        reportWrong(std::string("keys.") + name, "the name of a key (\"W\", \"Up\", \"Space\"...)");
        return false;
    }
    key = *found;
    return true;
}

void Settings::readPauseKeys(const Json::Value& value) {
    // The list is taken whole or not at all: keys collect in `chosen`, and one bad element ends
    // the loop. ["P", 5] therefore keeps the previous pause keys, and so does an empty array,
    // which would leave no key to pause with.
    std::vector<sf::Keyboard::Key> chosen;
    bool valid = value.isArray() && !value.empty();
    for (Json::ArrayIndex i = 0; valid && i < value.size(); ++i) {
        const std::optional<sf::Keyboard::Key> key =
            value[i].isString() ? keyFromName(value[i].asString()) : std::nullopt;
        valid = key.has_value();
        if (key) {
            chosen.push_back(*key);
        }
    }
    if (!valid) {
        reportWrong("keys.pause", "an array of key names");
        return;
    }
    keys.pause = chosen;
}

void Settings::fillDocument() {
    // Only what is missing, and what this program changes itself, is put in.
    if (!document.isMember("volume")) {
        document["volume"] = volume;
    }
    if (!document.isMember("muted")) {
        document["muted"] = muted;
    }
    if (!document.isMember("pauseOnFocusLoss")) {
        document["pauseOnFocusLoss"] = pauseOnFocusLoss;
    }
    if (!document.isMember("ghost")) {
        document["ghost"] = ghost;
    }
    if (!document.isMember("reduceMotion")) {
        document["reduceMotion"] = reduceMotion;
    }
    // Written every time, unlike the members around it: a volume or flag changed in memory does
    // not replace one the document already has.
    document["fullscreen"] = fullscreen;
    // The keys are added as a block only when the whole member is absent. An object with just
    // "flyUp" stays as the player wrote it, and the other keys keep coming from the defaults.
    if (!document.isMember("keys")) {
        Json::Value& out = document["keys"];
        out["flyUp"] = keyValue(keys.flyUp);
        out["flyDown"] = keyValue(keys.flyDown);
        out["flyLeft"] = keyValue(keys.flyLeft);
        out["flyRight"] = keyValue(keys.flyRight);
        out["dashUp"] = keyValue(keys.dashUp);
        out["dashDown"] = keyValue(keys.dashDown);
        out["dashLeft"] = keyValue(keys.dashLeft);
        out["dashRight"] = keyValue(keys.dashRight);
        Json::Value& pause = out["pause"];
        pause = Json::Value(Json::arrayValue);
        for (sf::Keyboard::Key key : keys.pause) {
            pause.append(keyValue(key));
        }
    }
}

bool Settings::save() {
    // Returns without a message, since load() has already reported why the file must not be
    // written.
    if (path.empty() || !writable) {
        return false;
    }
    fillDocument();
    return saveUserFile("Settings", folder, path, document);
}

} // namespace zeph::game
