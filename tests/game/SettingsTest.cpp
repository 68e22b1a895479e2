// The player's settings file: defaults, what it may hold, what it must not, and saving that
// never leaves the file with less than it held.
#include "game/Settings.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace zeph;
using namespace zeph::game;

namespace {

namespace fs = std::filesystem;
using zeph::game::Settings;

// Each test gets a fresh temporary root. The settings folder two levels below it is only named
// here, not created, so a test that writes no file also covers the missing folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zeph-settings-XXXXXX";
        // mkdtemp fills in the X characters in place and returns null on failure; the assertion
        // then stops the test before any path is built from the pattern.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root / "config" / "zeph";
        file = folder / Settings::kFileName;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void writeSettings(const std::string& text) {
        fs::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the text is complete on disk
        // before a test loads it. Earlier content is replaced, which lets a loop reuse the file.
        std::ofstream(file) << text;
    }

    fs::path root;
    fs::path folder;
    fs::path file;
};

// A missing file is a normal first start: nothing is reported, the defaults apply, and load itself
// creates the folder and the file.
TEST_F(SettingsTest, MissingFileGivesTheDefaultsAndIsWrittenWithThem) {
    Settings settings(folder.string());
    StderrCapture errors;
    settings.load();
    EXPECT_EQ(errors.text(), "");
    EXPECT_EQ(settings.volume, 100.f);
    EXPECT_FALSE(settings.muted);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_TRUE(settings.pauseOnFocusLoss);
    EXPECT_EQ(settings.keys.flyUp, sf::Keyboard::W);
    EXPECT_EQ(settings.keys.dashRight, sf::Keyboard::Right);
    EXPECT_EQ(settings.keys.pause,
              (std::vector<sf::Keyboard::Key>{sf::Keyboard::P, sf::Keyboard::Escape}));
    // Written for the player to edit, and read back the same.
    const Json::Value written = parseJson(readAll(file));
    EXPECT_EQ(written["keys"]["flyLeft"].asString(), "A");
    EXPECT_EQ(written["keys"]["pause"][1].asString(), "Escape");
    EXPECT_EQ(written["pauseOnFocusLoss"], true);
    EXPECT_EQ(written["ghost"], true);
    // A second object reads the file just written, which shows that the key names used for writing
    // are understood when reading.
    Settings again(folder.string());
    again.load();
    EXPECT_EQ(again.keys.flyLeft, sf::Keyboard::A);
}

// The values differ from the defaults, so a setting that was skipped on reading would show up as
// its default.
TEST_F(SettingsTest, EverySettingIsRead) {
    writeSettings(R"({
        "volume": 40, "groupVolumes": {"effects": 25.5}, "muted": true,
        "fullscreen": true, "pauseOnFocusLoss": false, "ghost": false,
        "keys": {"flyUp": "I", "flyDown": "K", "flyLeft": "J", "flyRight": "L",
                 "dashUp": "Numpad8", "dashDown": "Numpad2", "dashLeft": "Numpad4",
                 "dashRight": "Numpad6", "pause": ["Space"]}
    })");
    Settings settings(folder.string());
    StderrCapture errors;
    settings.load();
    EXPECT_EQ(errors.text(), "");
    EXPECT_EQ(settings.volume, 40.f);
    // `at` throws when the group is missing, so a volume that was not read fails the test instead
    // of being added as 0.
    EXPECT_EQ(settings.groupVolumes.at("effects"), 25.5f);
    EXPECT_TRUE(settings.muted);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.pauseOnFocusLoss);
    EXPECT_FALSE(settings.ghost);
    EXPECT_EQ(settings.keys.flyUp, sf::Keyboard::I);
    EXPECT_EQ(settings.keys.flyRight, sf::Keyboard::L);
    EXPECT_EQ(settings.keys.dashDown, sf::Keyboard::Numpad2);
    EXPECT_EQ(settings.keys.pause, std::vector<sf::Keyboard::Key>{sf::Keyboard::Space});
}

// Each case has one wrong or unknown member. It must give exactly one line on stderr, and the
// settings listed at the end must equal those of an object that was never loaded.
TEST_F(SettingsTest, WrongValuesGiveOneLineEachAndTheDefault) {
    struct Case {
        const char* json;
        const char* line;
    };
    // Stands in for the %s of each expected line, because the path differs from run to run. It is
    // put in with a plain replace, not with printf.
    const std::string in = " in '" + file.string() + "'";
    const Case cases[] = {
        {R"({"volume": "loud"})", "Setting 'volume'%s should be a number from 0 to 100"},
        {R"({"volume": 140})", "Setting 'volume'%s should be a number from 0 to 100"},
        {R"({"groupVolumes": {"music": -1}})",
         "Setting 'groupVolumes.music'%s should be a number from 0 to 100"},
        {R"({"groupVolumes": 3})",
         "Setting 'groupVolumes'%s should be an object of volumes from 0 to 100"},
        {R"({"muted": 1})", "Setting 'muted'%s should be true or false"},
        {R"({"fullscreen": "yes"})", "Setting 'fullscreen'%s should be true or false"},
        {R"({"pauseOnFocusLoss": null})", "Setting 'pauseOnFocusLoss'%s should be true or false"},
        {R"({"ghost": "off"})", "Setting 'ghost'%s should be true or false"},
        {R"({"keys": {"flyUp": "Hyperspace"}})",
         "Setting 'keys.flyUp'%s should be the name of a key (\"W\", \"Up\", \"Space\"...)"},
        {R"({"keys": {"dashUp": 5}})",
         "Setting 'keys.dashUp'%s should be the name of a key (\"W\", \"Up\", \"Space\"...)"},
        {R"({"keys": {"pause": "P"}})", "Setting 'keys.pause'%s should be an array of key names"},
        {R"({"keys": {"pause": []}})", "Setting 'keys.pause'%s should be an array of key names"},
        {R"({"keys": []})", "Setting 'keys'%s should be an object of key names"},
        {R"({"colour": "blue"})", "Unknown setting 'colour'%s is ignored"},
        {R"({"keys": {"jump": "Space"}})", "Unknown setting 'keys.jump'%s is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        writeSettings(c.json);
        Settings settings(folder.string());
        StderrCapture errors;
        settings.load();
        std::string line = c.line;
        line.replace(line.find("%s"), 2, in);
        // A wrong value falls back to a default and the line says so. An unknown name has no
        // default, so its line ends at "is ignored".
        if (line.rfind("Unknown", 0) != 0) {
            line += "; using the default";
        }
        // Comparing the whole text also proves that no second line was printed.
        EXPECT_EQ(errors.text(), line + "\n");
        // Built without a folder and not loaded, so it holds the built-in values.
        const Settings defaults;
        EXPECT_EQ(settings.volume, defaults.volume);
        EXPECT_EQ(settings.muted, defaults.muted);
        EXPECT_EQ(settings.fullscreen, defaults.fullscreen);
        EXPECT_EQ(settings.pauseOnFocusLoss, defaults.pauseOnFocusLoss);
        EXPECT_EQ(settings.ghost, defaults.ghost);
        EXPECT_EQ(settings.keys.flyUp, defaults.keys.flyUp);
        EXPECT_EQ(settings.keys.dashUp, defaults.keys.dashUp);
        EXPECT_EQ(settings.keys.pause, defaults.keys.pause);
        // A group volume that is out of range is dropped, not clamped: "music" at -1 leaves no
        // entry.
        EXPECT_TRUE(settings.groupVolumes.empty());
    }
}

TEST_F(SettingsTest, SavingKeepsEverythingTheFileHeld) {
    // Unknown members, values this program could not use and comments all stay.
    writeSettings(R"({
        // mine
        "colour": "blue",
        "volume": "loud",
        "fullscreen": false,
        "keys": {"flyUp": "I", "jump": "Space"}
    })");
    Settings settings(folder.string());
    settings.load();
    // The one setting that changes; everything else in the file must come through the save as it
    // was.
    settings.fullscreen = true;
    ASSERT_TRUE(settings.save());
    const std::string text = readAll(file);
    // Looked for in the raw text, since a comment is not a member of the parsed value.
    EXPECT_NE(text.find("// mine"), std::string::npos);
    const Json::Value saved = parseJson(text);
    EXPECT_EQ(saved["colour"], "blue");
    // The program runs with the default volume here, yet the save does not put that number over
    // the player's text.
    EXPECT_EQ(saved["volume"], "loud");
    EXPECT_EQ(saved["fullscreen"], true);
    EXPECT_EQ(saved["keys"]["flyUp"], "I");
    EXPECT_EQ(saved["keys"]["jump"], "Space");
}

// A file that does not parse still holds the player's text, so load reports it and falls back to
// the defaults, and save refuses even though a setting has changed.
TEST_F(SettingsTest, UnparsableFileIsNeverWritten) {
    const std::string broken = "{ \"volume\": 50, oops }";
    writeSettings(broken);
    Settings settings(folder.string());
    StderrCapture errors;
    settings.load();
    // Only the start is compared; the count of line ends below checks that the whole message is a
    // single line.
    EXPECT_EQ(errors.text().rfind("Settings file '" + file.string() + "' is not a JSON object", 0),
              0u);
    const std::string text = errors.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(settings.volume, 100.f);
    settings.fullscreen = true;
    EXPECT_FALSE(settings.save());
    EXPECT_EQ(readAll(file), broken);
}

TEST_F(SettingsTest, NonRegularFileIsNeitherReadNorWritten) {
    // Creates a directory under the settings file's own name, so the path exists but cannot be
    // read as a file.
    fs::create_directories(file);
    Settings settings(folder.string());
    StderrCapture errors;
    settings.load();
    EXPECT_EQ(errors.text(), "Settings file '" + file.string() +
                                 "' could not be read (Is a directory); using the default "
                                 "settings\n");
    // The save has to fail and leave the directory where it is, not replace it with a file.
    EXPECT_FALSE(settings.save());
    EXPECT_TRUE(fs::is_directory(file));
}

} // namespace
