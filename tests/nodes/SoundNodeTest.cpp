/*
 * Runs scenes with sound nodes through a real application and watches them by three means: the
 * count of sounds started, the number of busy voices and the lines printed to stderr. A node is
 * added to the world from a JSON description, and ticks then move it to the point where it starts,
 * stops or fails. The started count is a running total while the voice count is the present state,
 * so together they tell a restart from an additional sound. Later tests give the loader damaged,
 * oversized and untruthful files and bound the memory the process may gain.
 */
#include "engine/nodes/SoundNode.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "support/NamedPipe.h"
#include "support/SoundFiles.h"
#include "support/TestSupport.h"

#include <SFML/Audio/SoundBuffer.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

using namespace zeph;

namespace {

using zeph::Mixer;
using zeph::SoundNode;

// Largest resident size of the process so far, in kilobytes.
long peakKilobytes() {
    // The value is a high-water mark that does not go down again. A difference between two calls
    // shows growth beyond the earlier peak, and memory that fits below that peak does not show.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Scenes with sound nodes in a world of a real application, played through the tests' silent
// audio device. Ticks run through the application, without pacing.
class SoundNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(writeToneWav(tone, 5));
        world = new World(&app);
        app.root = world;
    }
    // The root is cleared before the world is deleted, so the application is not left pointing at
    // it. The application is a member and outlives this call, so its mixer still exists while the
    // sound nodes go away.
    void TearDown() override {
        app.root = nullptr;
        delete world;
    }

    // Loads `text` (a node description, "%TONE%" standing for the tone file) into the world.
    Node* add(std::string text, Node* parent = nullptr) {
        // Replaces until no placeholder is left, so the path put in must not contain the
        // placeholder.
        for (std::size_t at; (at = text.find("%TONE%")) != std::string::npos;) {
            text.replace(at, 6, tone);
        }
        Node* node = createNode(world, parseJson(text));
        if (node != nullptr) {
            (parent != nullptr ? parent : world)->addChild(node);
        }
        return node;
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            app.runTick();
        }
    }
    // A total since the application was made; sounds that ended or were stopped stay counted.
    std::uint64_t started() const { return app.mixer.soundsStarted(); }

    TempDir directory;
    // Order matters among these members: the tone path is built from the directory, and the
    // application is given the address of the clock, so each must be declared after what it uses.
    std::string tone = directory.file("tone.wav");
    FakeTickClock clock;
    Application app{&clock};
    World* world = nullptr;
};

TEST_F(SoundNodeTest, ReadsItsKeys) {
    // The cast gives null both for a failed creation and for a node of another type, so the one
    // check below covers both.
    auto* sound = dynamic_cast<SoundNode*>(
        add(R"({"type": "sound", "file": "%TONE%", "volume": 40, "pitch": 1.5, "loop": true,
                "stream": true, "group": "music", "positional": true, "active": false})"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->file, tone);
    EXPECT_EQ(sound->settings.volume, 40);
    EXPECT_EQ(sound->settings.pitch, 1.5f);
    EXPECT_TRUE(sound->settings.loop);
    EXPECT_TRUE(sound->stream);
    // Music is not the fallback, so this value shows that the key was read.
    EXPECT_EQ(sound->settings.group, zeph::SoundGroup::Music);
    EXPECT_TRUE(sound->positional);
}

TEST_F(SoundNodeTest, AnUnknownGroupIsReportedAndPlaysAsAnEffect) {
    StderrCapture capture;
    auto* sound =
        dynamic_cast<SoundNode*>(add(R"({"type": "sound", "file": "%TONE%", "group": "voices"})"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->settings.group, zeph::SoundGroup::Effects);
    EXPECT_EQ(capture.text(),
              "Sound group \"voices\" is neither \"effects\" nor \"music\", using \"effects\"\n");
}

TEST_F(SoundNodeTest, PlaysWhenItStartsRunningAgainAfterAtLeastOneTickOff) {
    // Per tick: whether the parent is active, and the sounds started by the end of the tick.
    struct Step {
        bool parentActive;
        std::uint64_t startedAfter;
    };
    // Ticks 2, 6 and 9 each follow a tick with the parent off and add one start. One tick off (5)
    // is enough, and two in a row (7 and 8) still lead to a single start. The tone lasts five
    // seconds, so none of this comes from a sound reaching its end.
    const Step steps[] = {
        {false, 0}, {false, 0}, {true, 1},  {true, 1}, {true, 1}, {false, 1},
        {true, 2},  {false, 2}, {false, 2}, {true, 3}, {true, 3},
    };
    Node* parent = add(R"({"type": "node", "active": false})");
    ASSERT_NE(add(R"({"type": "sound", "file": "%TONE%"})", parent), nullptr);
    int tick = 0;
    for (const Step& step : steps) {
        // Only the parent is switched. The sound node's own flag is untouched, so it has to notice
        // that it was not running.
        parent->active = step.parentActive;
        ticks(1);
        EXPECT_EQ(started(), step.startedAfter) << "tick " << tick;
        ++tick;
    }
}

TEST_F(SoundNodeTest, ACreatedActiveNodePlaysAtItsFirstTickAndPlayCanRestartIt) {
    auto* sound = dynamic_cast<SoundNode*>(add(R"({"type": "sound", "file": "%TONE%"})"));
    ASSERT_NE(sound, nullptr);
    // Creating the node and adding it to the world starts nothing; the first tick does.
    EXPECT_EQ(started(), 0u);
    ticks(1);
    EXPECT_EQ(started(), 1u);
    EXPECT_TRUE(sound->isPlaying());
    ticks(5);
    EXPECT_EQ(started(), 1u);
    // Takes effect during the call, with no tick in between. The start count rises to 2 while the
    // same single voice stays busy.
    sound->play();
    EXPECT_EQ(started(), 2u);
    EXPECT_EQ(app.mixer.busyVoices(), 1) << "play restarts, it does not add a voice";
}

TEST_F(SoundNodeTest, DeletingTheNodeOrReplacingTheSceneStopsItsSound) {
    Node* sound = add(R"({"type": "sound", "file": "%TONE%", "loop": true})");
    add(R"({"type": "sound", "file": "%TONE%", "stream": true})");
    ticks(1);
    EXPECT_EQ(app.mixer.busyVoices(), 2);
    // The voice must be free as soon as the node is deleted, without waiting for a tick. The one
    // left belongs to the streamed sound.
    delete sound;
    EXPECT_EQ(app.mixer.busyVoices(), 1);

    auto* next = new World(&app);
    // The scene change is completed by ticks, so the test sets the drawn flag itself and then runs
    // two of them. After that the application has deleted the old world, and the fixture's pointer
    // has to move to the new one or TearDown would delete the old one twice.
    app.setScene(next);
    app.transition.drawn = true;
    ticks(2);
    EXPECT_EQ(app.root.load(), next);
    world = next; // the old scene is gone with its sounds
    EXPECT_EQ(app.mixer.busyVoices(), 0);
}

TEST_F(SoundNodeTest, ALoopStopsAtTheEndOfATickItsNodeDoesNotRunAndStartsOverAfter) {
    Node* sound = add(R"({"type": "sound", "file": "%TONE%", "loop": true})");
    ticks(3);
    EXPECT_EQ(app.mixer.busyVoices(), 1);
    sound->active = false;
    // One tick without the node is enough to free the voice, even though a loop has no end of its
    // own.
    ticks(1);
    EXPECT_EQ(app.mixer.busyVoices(), 0);
    sound->active = true;
    ticks(1);
    EXPECT_EQ(app.mixer.busyVoices(), 1);
    // Two starts in all: the loop begins anew when its node runs again instead of going on from a
    // paused state.
    EXPECT_EQ(started(), 2u);
}

TEST_F(SoundNodeTest, PositionalPanFollowsTheNodeAcrossTheView) {
    // Not observable through the silent device; the recording tests listen to it. Here: the
    // pan is worked out without trouble at the edges and beyond them.
    for (const char* x : {"-500", "0", "512", "1024", "5000"}) {
        SCOPED_TRACE(x);
        Node* sound = add(std::string(R"({"type": "sound", "file": "%TONE%", "positional": true,
                                           "position": [)") +
                          x + ", 100]}");
        ASSERT_NE(sound, nullptr);
        ticks(1);
        EXPECT_TRUE(dynamic_cast<SoundNode*>(sound)->isPlaying());
        // Removed before the next position is tried, so each round has one sound.
        delete sound;
    }
}

TEST_F(SoundNodeTest, UnusableFilesGiveOneLineEachAndTheSceneLoadsOtherwiseUnchanged) {
    // No sound format is recognised in this content, so the file is rejected for what it holds and
    // not for its size.
    const std::string garbage = directory.write("garbage.wav", std::string(4000, 'x'));
    const std::string empty = directory.write("empty.ogg", "");
    const std::string oversized = directory.file("oversized.wav");
    { std::ofstream out(oversized); }
    // One byte over the limit. The content is all zeros, which is no known format either, so the
    // expected "larger than 16 MB" line also shows that size is judged before format.
    std::filesystem::resize_file(oversized, ResourceManager::kMaxSoundFileBytes + 1);
    // One pipe serves all cases: its check for blocking also wraps the loads of ordinary files.
    NamedPipe pipe("sound.wav");
    struct Case {
        std::string file;
        bool stream;
        std::string line;
    };
    const Case cases[] = {
        {directory.file("missing.wav"), false,
         "Could not load sound from file (" + directory.file("missing.wav") +
             "): No such file or directory\n"},
        {empty, false, "Could not load sound from file (" + empty + "): the file is empty\n"},
        {garbage, false,
         "Could not load sound from file (" + garbage + "): not a WAV, OGG or FLAC file\n"},
        {oversized, false,
         "Could not load sound from file (" + oversized + "): the file is larger than 16 MB\n"},
        {pipe.path(), false,
         "Could not load sound from file (" + pipe.path() + "): Invalid argument\n"},
        {garbage, true,
         "Could not stream sound from file (" + garbage + "): not a WAV, OGG or FLAC file\n"},
        {pipe.path(), true,
         "Could not stream sound from file (" + pipe.path() + "): Invalid argument\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StderrCapture capture;
        Node* node = nullptr;
        const bool blocked = pipe.blocks([&] {
            node = add(std::string(R"({"type": "node", "identifier": "holder", "children": [
                {"type": "sound", "file": ")") +
                       c.file + R"(", "stream": )" + (c.stream ? "true" : "false") + R"(},
                {"type": "node", "identifier": "sibling"}]})");
        });
        EXPECT_FALSE(blocked);
        ASSERT_NE(node, nullptr);
        // Two children means that the sound node itself stays in the tree when its file is
        // unusable, next to its sibling.
        EXPECT_EQ(node->children.size(), 2u);
        EXPECT_NE(node->findChild("sibling"), nullptr);
        ticks(2);
        // Compares everything printed while loading and over two ticks, so a second report when
        // the node tries to start would fail here.
        EXPECT_EQ(capture.text(), c.line);
        EXPECT_EQ(app.mixer.busyVoices(), 0);
        delete node;
    }
    // Each failed buffer is remembered: asking again says nothing more.
    StderrCapture again;
    EXPECT_EQ(getResourceManager()->getSoundBuffer(garbage), nullptr);
    EXPECT_EQ(again.text(), "");
}

TEST_F(SoundNodeTest, AFileThatOnlyStartsLikeASoundEndsWithOurLineAndIsSilent) {
    // The length is given because the text holds zero bytes; without it the string would end after
    // "RIFF" and one more byte. The 24 bytes are a 12-byte WAV header followed by 12 bytes of
    // junk, enough to be taken for a WAV file but with nothing to decode.
    const std::string broken =
        directory.write("broken.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24));
    StderrCapture capture;
    Node* node = add(R"({"type": "sound", "file": ")" + broken + R"("})");
    ASSERT_NE(node, nullptr);
    ticks(2);
    EXPECT_EQ(app.mixer.busyVoices(), 0);
    // The audio library may say what it found first; the last line is the engine's.
    const std::string text = capture.text();
    const std::string ours = "Could not load sound from file (" + broken +
                             "): it cannot be decoded as mono or stereo sound\n";
    // Guards the unsigned subtraction below, which would wrap round if the output were shorter
    // than the expected line.
    ASSERT_GE(text.size(), ours.size()) << text;
    EXPECT_EQ(text.substr(text.size() - ours.size()), ours) << text;
}

TEST_F(SoundNodeTest, TheSameFileIsDecodedOnceForEveryNode) {
    const sf::SoundBuffer* first = getResourceManager()->getSoundBuffer(tone);
    ASSERT_NE(first, nullptr);
    // The same address means the same decoded samples, not a second copy.
    EXPECT_EQ(getResourceManager()->getSoundBuffer(tone), first);
    EXPECT_NEAR(first->getDuration().asSeconds(), 5, 0.01);
}

TEST_F(SoundNodeTest, ReleasingTheBuffersStopsWhatPlaysThem) {
    auto* sound = dynamic_cast<SoundNode*>(add(R"({"type": "sound", "file": "%TONE%"})"));
    ASSERT_NE(sound, nullptr);
    ticks(1);
    ASSERT_TRUE(sound->isPlaying());
    // Playing sounds refer to the samples in these buffers, so they have to be stopped before the
    // buffers go. The node remains and merely reports that it is not playing.
    getResourceManager()->releaseSoundBuffers();
    EXPECT_TRUE(getResourceManager()->soundBuffers.empty());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(app.mixer.busyVoices(), 0);
    delete sound;
}

TEST_F(SoundNodeTest, TenThousandNodesStartingAtOnceKeepToTheVoicePool) {
    const long before = peakKilobytes();
    Node* holder = add(R"({"type": "node", "active": false})");
    // All nodes wait under an inactive holder so that they start together once it is switched on.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_NE(add(R"({"type": "sound", "file": "%TONE%", "positional": true})", holder),
                  nullptr);
    }
    holder->active = true;
    ticks(3);
    // Every start is counted although far fewer voices exist, so a start that finds the pool full
    // neither adds a voice nor goes uncounted.
    EXPECT_EQ(started(), 10000u);
    EXPECT_EQ(app.mixer.busyVoices(), Mixer::kEffectVoices);
    // Leaves about 20 KB for each node. The tone must therefore be shared: five seconds of 16-bit
    // mono at only 8000 Hz are 80 KB, or 800 MB for 10,000 copies.
    EXPECT_LT(peakKilobytes() - before, 200 * 1024) << "kilobytes";
}

TEST_F(SoundNodeTest, AOneGigabyteFileIsRefusedWithoutBeingRead) {
    const std::string huge = directory.file("huge.ogg");
    { std::ofstream out(huge); }
    // Sparse: it takes no room on disk, and reading it would take seconds and a gigabyte.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    // Measured before the nodes are made, so that reading the file during loading would show in
    // the difference.
    const long before = peakKilobytes();
    StderrCapture capture;
    add(R"({"type": "sound", "file": ")" + huge + R"("})");
    add(R"({"type": "sound", "stream": true, "file": ")" + huge + R"("})");
    ticks(2);
    // Loading and streaming have different limits, 16 MB and 256 MB, and the lines come in the
    // order in which the nodes were added.
    EXPECT_EQ(capture.text(), "Could not load sound from file (" + huge +
                                  "): the file is larger than 16 MB\n"
                                  "Could not stream sound from file (" +
                                  huge + "): the file is larger than 256 MB\n");
    EXPECT_EQ(app.mixer.busyVoices(), 0);
    EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "kilobytes";
}

TEST_F(SoundNodeTest, SoundFilesThatLieAboutTheirFormatAreRefusedBeforeAnythingIsDecoded) {
    // Two channels at 4,294,967,295 Hz claiming 0xFFFFFFF0 bytes in a 4 KB file: the duration
    // worked out in floating point was a quarter of a second, and the decoder asked for 4 GB.
    const std::string fast =
        directory.write("fast.wav", wavBytes(1, 2, 4294967295u, 16, 0xFFFFFFF0u, 4000));
    // 65,535 channels: a stream asked for a buffer of gigabytes.
    const std::string wide = directory.write("wide.wav", wavBytes(1, 65535, 44100, 16, 4000, 4000));
    // An OGG file whose last page claims 2^62 samples: the length overflowed and passed.
    const std::string endless = directory.file("endless.ogg");
    // A proper one-second file is written first, and then the sample position in its last page is
    // overwritten, so that the claimed length is the one thing wrong with it.
    ASSERT_TRUE(writeToneWav(endless, 1, 440, 0.5f, 2, 44100));
    ASSERT_TRUE(setLastOggGranule(endless, std::uint64_t{1} << 62));
    // An honest format, but six hours of data claimed in 400 KB.
    const std::string claims =
        directory.write("claims.wav", wavBytes(1, 2, 44100, 16, 0xFFFFFFF0u, 400000));
    // One below the lowest accepted rate of 8000.
    const std::string slow = directory.write("slow.wav", wavBytes(1, 1, 7999, 16, 4000, 4000));
    const std::string none = directory.write("none.wav", wavBytes(1, 0, 44100, 16, 4000, 4000));
    // Sits exactly on the lowest accepted rate, so the file made from it below is refused for the
    // order of its chunks and not for its format.
    const std::string good = wavBytes(1, 1, 8000, 8, 4000, 4000);
    // Bytes 0 to 11 are the file header, 12 to 35 the format chunk, and the data chunk follows
    // from 36. The last two are swapped, so the data comes before the description of how to read
    // it.
    const std::string dataFirst = directory.write(
        "datafirst.wav", good.substr(0, 12) + good.substr(36) + good.substr(12, 24));
    // Stereo cut short inside its last frame: it plays the whole frames.
    const std::string cut = directory.write("cut.wav", wavBytes(1, 2, 44100, 16, 400002, 400002));
    // Six channels lie within the accepted 1 to 8, but a loaded sound must be mono or stereo. The
    // same file is therefore refused when loaded and plays when streamed.
    const std::string surround = directory.file("surround.flac");
    ASSERT_TRUE(writeToneWav(surround, 1, 440, 0.5f, 6, 48000));
    struct Case {
        std::string file;
        bool stream;
        std::string problem; // empty: plays
    };
    // Several files appear twice because the limits differ. For claims.wav, 0xFFFFFFF0 bytes at
    // 44100 * 4 bytes a second are about 24,348 seconds, or 6.8 hours: too long to load at 60
    // seconds, but within the 24 hours for a stream. For cut.wav, 400,002 bytes are 100,000 whole
    // frames of 4 bytes and 2 bytes over.
    const Case cases[] = {
        {fast, false, "it claims 4294967295 samples a second (8000 to 192000 can be played)"},
        {fast, true, "it claims 4294967295 samples a second (8000 to 192000 can be played)"},
        {wide, false, "it claims 65535 channels (1 to 8 can be played)"},
        {wide, true, "it claims 65535 channels (1 to 8 can be played)"},
        {endless, false, "it lasts longer than 60 seconds (stream it instead)"},
        {endless, true, "it lasts longer than 24 hours"},
        {claims, false, "it lasts longer than 60 seconds (stream it instead)"},
        {claims, true, ""},
        {slow, false, "it claims 7999 samples a second (8000 to 192000 can be played)"},
        {none, true, "it claims 0 channels (1 to 8 can be played)"},
        {dataFirst, false, "it cannot be decoded as mono or stereo sound"},
        {dataFirst, true, "it cannot be decoded as sound"},
        {surround, false, "it cannot be decoded as mono or stereo sound"},
        {cut, false, ""},
        {surround, true, ""},
    };
    // Taken after the files are built, so the strings they were made from do not count as growth.
    const long before = peakKilobytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.stream ? " streamed" : ""));
        // Each case begins with no buffers held, so its outcome comes from its own file.
        getResourceManager()->releaseSoundBuffers();
        StderrCapture capture;
        Node* node = add(R"({"type": "sound", "file": ")" + c.file + R"(", "stream": )" +
                         (c.stream ? "true" : "false") + "}");
        ASSERT_NE(node, nullptr);
        ticks(2);
        const std::string verb = c.stream ? "stream" : "load";
        EXPECT_EQ(capture.text(), c.problem.empty() ? ""
                                                    : "Could not " + verb + " sound from file (" +
                                                          c.file + "): " + c.problem + "\n");
        // The playable files hold one second of sound or more, so after two ticks a sound that
        // started is still busy.
        EXPECT_EQ(app.mixer.busyVoices(), c.problem.empty() ? 1 : 0);
        delete node;
    }
    // Tiny beside the 4 GB that fast.wav claims to hold, so trusting that claim when reserving
    // memory would fail here.
    EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "kilobytes";
}

TEST_F(SoundNodeTest, AStreamedFileIsCheckedAgainWhenItStarts) {
    const std::string music = directory.file("music.wav");
    ASSERT_TRUE(writeToneWav(music, 2));
    Node* node = add(R"({"type": "sound", "stream": true, "file": ")" + music + R"("})");
    ASSERT_NE(node, nullptr);
    // Between loading and the first tick the file becomes one that lies.
    directory.write("music.wav", wavBytes(1, 65535, 44100, 16, 4000, 4000));
    // Starts after the node was loaded from the good file, so the line compared below was printed
    // during the ticks.
    StderrCapture capture;
    ticks(2);
    // The stream is opened anew at its start and must pass the same checks as at loading; a result
    // kept from loading would let the changed file through.
    EXPECT_EQ(capture.text(), "Could not stream sound from file (" + music +
                                  "): it claims 65535 channels (1 to 8 can be played)\n");
    EXPECT_EQ(app.mixer.busyVoices(), 0);
    delete node;
}

TEST_F(SoundNodeTest, SoundsInsideParticlesKeepToTheVoicePool) {
    StderrCapture capture;
    Node* system = add(R"({"type": "particlesystem", "rate": 600, "particleCount": 300,
        "particleConfig": {"despawn": 0.2,
            "body": {"type": "dynamic", "shapes": [{"type": "circle", "radius": 4, "density": 1,
                                                    "isSensor": true}]},
            "children": [{"type": "sound", "file": "%TONE%", "positional": true}]}})");
    ASSERT_NE(system, nullptr);
    for (int i = 0; i < 120; ++i) {
        ticks(1);
        // Checked after each of the 120 ticks, because a pool exceeded for a moment could be back
        // within its limit by the end.
        ASSERT_LE(app.mixer.busyVoices(), Mixer::kEffectVoices);
    }
    // Shows that particles really did start sounds; without it the limit above would also hold if
    // nothing ever played.
    EXPECT_GT(started(), 50u);
    EXPECT_EQ(capture.text(), "");
}

// With no application there is no mixer to play through. The node names a file that does not exist
// and still prints nothing, so the lack of sound is not treated as an error.
TEST(SoundNodeWithoutApplicationTest, IsSilentAndSaysNothing) {
    StderrCapture capture;
    World world(nullptr);
    Node* node = createNode(&world, parseJson(R"({"type": "sound", "file": "absent.wav"})"));
    ASSERT_NE(node, nullptr);
    world.addChild(node);
    // The world is updated directly by one step, since there is no application to run a tick.
    world.update(Application::step);
    EXPECT_FALSE(dynamic_cast<SoundNode*>(node)->isPlaying());
    EXPECT_EQ(capture.text(), "");
}

} // namespace
