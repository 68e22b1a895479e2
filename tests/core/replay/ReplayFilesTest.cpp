// The replay reader and the recorder against files that lie or cannot be written, on a real
// file system: event types outside the enumeration, pipes and folders named as replays or
// recordings, replays beyond the limits of what one may hold, a file size limit (SIGXFSZ)
// while recording and saving, and links planted where a recording goes. Code that could hang
// or be ended by a signal runs in a child process with a deadline.
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "support/ChildProcess.h"
#include "support/NamedPipe.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace zeph;

namespace {

// As `ulimit -f`: this process may write files of at most `bytes` bytes from now on.
void limitFileSize(rlim_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The bytes of a replay up to and including its header.
Bytes headerBytes() {
    ReplayHeader header;
    header.programVersion = "test";
    header.levelFile = "level.json";
    return ReplayRecorder(header).bytes();
}

Bytes withItems(const Bytes& items) {
    Bytes bytes = headerBytes();
    bytes.insert(bytes.end(), items.begin(), items.end());
    return bytes;
}

std::string fileContent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder, removed with everything in it.
class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "zeph-replay-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
        }
        root = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string file(const std::string& name) const { return (root / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(root)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    fs::path root;
};

// ---- The reader

TEST(ReplayReaderTest, EventTypesTheRecorderNeverWritesAreCorruptItems) {
    const std::size_t itemAt = headerBytes().size();
    // 0x3F and 0xFF are no value of sf::Event::EventType; Count (23) is none either; Closed,
    // Resized and TouchBegan are, but are never recorded.
    const std::uint8_t types[] = {
        0x3F, 0xFF, sf::Event::Count, sf::Event::Closed, sf::Event::Resized, sf::Event::TouchBegan};
    for (const std::uint8_t type : types) {
        ReplayPlayer player;
        EXPECT_FALSE(player.loadBytes(withItems({replay::Event, type}), "crafted"));
        EXPECT_EQ(player.error(), "The replay 'crafted' is corrupt (unreadable item at byte " +
                                      std::to_string(itemAt) + ")")
            << int(type);
    }
}

TEST(ReplayReaderTest, PipesFoldersAndDevicesAreRefusedWithoutWaiting) {
    NamedPipe pipe("r.replay");
    ReplayPlayer player;
    bool loaded = true;
    EXPECT_FALSE(pipe.blocks([&] { loaded = player.load(pipe.path()); }))
        << "the reader waited for a writer";
    EXPECT_FALSE(loaded);
    EXPECT_EQ(player.error(), "Cannot read the replay '" + pipe.path() + "': not a regular file");
    EXPECT_TRUE(fs::is_fifo(pipe.path()));

    Folder folder;
    fs::create_directory(folder.file("folder.replay"));
    for (const std::string& path : {folder.file("folder.replay"), std::string("/dev/zero")}) {
        EXPECT_FALSE(player.load(path));
        EXPECT_EQ(player.error(), "Cannot read the replay '" + path + "': not a regular file");
    }
}

// A header and 201 MB: refused by its size, before a byte of it is kept.
TEST(ReplayReaderTest, AFileBeyondTheSizeLimitIsRefusedUnread) {
    Folder folder;
    const std::string path = folder.file("huge.replay");
    const Bytes header = headerBytes();
    writeBytes(path, std::string(header.begin(), header.end()));
    const std::uintmax_t size = std::uintmax_t{201} * 1024 * 1024;
    fs::resize_file(path, size);
    ReplayPlayer player;
    EXPECT_FALSE(player.load(path));
    EXPECT_EQ(player.error(), "The replay '" + path + "' is too large (210763776 bytes, at most " +
                                  std::to_string(ReplayLimits().bytes) + ")");
}

// Ten hours of tick ends are read (and found to lack their end); one tick more is refused as
// soon as the reader reaches it.
TEST(ReplayReaderTest, TicksPastTheLimitAreRefusedWithOneLine) {
    const std::uint64_t limit = ReplayLimits().ticks;
    ASSERT_EQ(limit, 2160000u);
    ReplayPlayer player;
    EXPECT_FALSE(player.loadBytes(withItems(Bytes(limit, replay::TickEnd)), "long"));
    EXPECT_EQ(player.error(),
              "The replay 'long' is truncated (it ends after tick 2160000, without its end)");
    EXPECT_FALSE(player.loadBytes(withItems(Bytes(limit + 1, replay::TickEnd)), "long"));
    EXPECT_EQ(player.error(), "The replay 'long' holds too many ticks (more than 2160000)");
}

TEST(ReplayReaderTest, EachLimitRefusesWhatPassesIt) {
    Bytes focusEvent;
    {
        sf::Event event;
        event.type = sf::Event::LostFocus;
        replay::ByteWriter out(focusEvent);
        out.byte(replay::Event);
        replay::encodeEvent(event, out);
    }
    Bytes reading;
    {
        replay::ByteWriter out(reading);
        out.byte(replay::Joystick);
        out.varint(0);
        out.byte(0);
        replay::encodeJoystick(JoystickReading{}, out);
    }
    auto repeated = [](const Bytes& item, int count) {
        Bytes items;
        for (int i = 0; i < count; ++i) {
            items.insert(items.end(), item.begin(), item.end());
        }
        return items;
    };
    struct Case {
        const char* name;
        std::uint64_t ReplayLimits::*limit;
        Bytes items;
        const char* line;
    };
    const Case cases[] = {
        {"items", &ReplayLimits::items, Bytes(11, replay::PauseOn),
         "The replay 'crafted' holds too many items (more than 10)"},
        {"ticks", &ReplayLimits::ticks, Bytes(11, replay::TickEnd),
         "The replay 'crafted' holds too many ticks (more than 10)"},
        {"events", &ReplayLimits::events, repeated(focusEvent, 11),
         "The replay 'crafted' holds too many events (more than 10)"},
        {"joystick readings", &ReplayLimits::joystickReadings, repeated(reading, 11),
         "The replay 'crafted' holds too many joystick readings (more than 10)"},
    };
    for (const Case& c : cases) {
        ReplayPlayer player;
        player.limits.*c.limit = 10;
        EXPECT_FALSE(player.loadBytes(withItems(c.items), "crafted")) << c.name;
        EXPECT_EQ(player.error(), c.line) << c.name;
        // Ten of them are within the limit: the file then only lacks its end.
        Bytes ten = c.items;
        ten.resize(ten.size() / 11 * 10);
        EXPECT_FALSE(player.loadBytes(withItems(ten), "crafted")) << c.name;
        EXPECT_NE(player.error().find("is truncated"), std::string::npos)
            << c.name << ": " << player.error();
    }
    ReplayPlayer player;
    player.limits.bytes = 100;
    EXPECT_FALSE(player.loadBytes(Bytes(101, 0), "crafted"));
    EXPECT_EQ(player.error(), "The replay 'crafted' is too large (101 bytes, at most 100)");
}

// ---- The recorder

ReplayHeader testHeader() {
    ReplayHeader header;
    header.programVersion = "test";
    header.levelFile = "level.json";
    return header;
}

// Records `ticks` ticks of six seeds each (about 60 bytes a tick).
void recordTicks(ReplayRecorder& recorder, int ticks) {
    for (int tick = 0; tick < ticks; ++tick) {
        for (int i = 0; i < 6; ++i) {
            recorder.seed(0xFFFFFFFFFFFFull + static_cast<std::uint64_t>(tick * 6 + i));
        }
        recorder.endTick(std::nullopt);
    }
}

TEST(ReplayRecorderTest, APipeOrAFolderIsNeverOpenedAsTheRecording) {
    NamedPipe pipe("rec.fifo");
    Folder folder;
    fs::create_directory(folder.file("folder"));
    const struct {
        std::string path;
        const char* why;
    } cases[] = {{pipe.path(), "not a regular file"},
                 {folder.file("folder"), "a folder"},
                 {"/dev/null", "not a regular file"}};
    for (const auto& c : cases) {
        const std::string outcome = runInChild(20, [&] {
            ReplayRecorder recorder(testHeader());
            StderrCapture capture;
            const bool made = recorder.writeTo(c.path);
            const std::string line = capture.text();
            const std::string expected =
                "Cannot write the recording to '" + c.path + "' (" + c.why + ")\n";
            return !made && line == expected ? std::string() : "got: " + line;
        });
        EXPECT_EQ(outcome, "") << c.path;
    }
    EXPECT_TRUE(fs::is_fifo(pipe.path()));
    EXPECT_TRUE(fs::is_directory(folder.file("folder")));
}

// The recording takes the name as a new file: a link planted there is replaced, and what it
// pointed at (the best score, another replay) keeps its bytes.
TEST(ReplayRecorderTest, ALinkAtTheRecordingsNameIsReplacedNotWrittenThrough) {
    Folder folder;
    writeBytes(folder.file("best-score"), "77\n");
    writeBytes(folder.file("best.replay"), "earlier replay");
    ASSERT_EQ(::symlink(folder.file("best-score").c_str(), folder.file("sym.replay").c_str()), 0);
    ASSERT_EQ(::link(folder.file("best.replay").c_str(), folder.file("hard.replay").c_str()), 0);
    for (const char* name : {"sym.replay", "hard.replay"}) {
        ReplayRecorder recorder(testHeader());
        StderrCapture capture;
        ASSERT_TRUE(recorder.writeTo(folder.file(name)));
        recordTicks(recorder, 120);
        recorder.finish(7);
        EXPECT_EQ(capture.text(), "");
        const std::string written = fileContent(folder.file(name));
        EXPECT_EQ(written, std::string(recorder.bytes().begin(), recorder.bytes().end())) << name;
        EXPECT_FALSE(fs::is_symlink(folder.file(name))) << name;
    }
    EXPECT_EQ(fileContent(folder.file("best-score")), "77\n");
    EXPECT_EQ(fileContent(folder.file("best.replay")), "earlier replay");
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"best-score", "best.replay", "hard.replay", "sym.replay"}));
}

// As `ulimit -f 1`: the recording may grow to 1024 bytes. The write past it fails with one
// line instead of SIGXFSZ ending the process; the recording goes on in memory and completes.
TEST(ReplayRecorderTest, AFileSizeLimitCutsTheRecordingShortWithOneLine) {
    Folder folder;
    const std::string path = folder.file("rec.replay");
    const std::string outcome = runInChild(60, [&] {
        limitFileSize(1024);
        ReplayRecorder recorder(testHeader());
        StderrCapture capture;
        if (!recorder.writeTo(path)) {
            return "not made: " + capture.text();
        }
        recordTicks(recorder, 240);
        recorder.finish(7);
        const std::string expected = "Writing the recording to '" + path +
                                     "' failed (File too large); the file ends there\n";
        if (capture.text() != expected) {
            return "got: " + capture.text();
        }
        ReplayPlayer player;
        if (!player.loadBytes(recorder.bytes(), "memory") || player.recordedTicks() != 240) {
            return "the recording in memory is not whole: " + player.error();
        }
        return std::string();
    });
    EXPECT_EQ(outcome, "");
    EXPECT_LE(fs::file_size(path), 1024u);
    ReplayPlayer player;
    EXPECT_FALSE(player.load(path));
    EXPECT_NE(player.error().find("is truncated"), std::string::npos) << player.error();
}

TEST(ReplayRecorderTest, ASaveRefusedByTheFileSizeLimitLeavesTheEarlierFile) {
    Folder folder;
    const std::string path = folder.file("last.replay");
    writeBytes(path, "earlier replay");
    const std::string outcome = runInChild(60, [&] {
        limitFileSize(1024);
        ReplayRecorder recorder(testHeader());
        recordTicks(recorder, 60);
        recorder.finish(7);
        StderrCapture capture;
        const bool saved = recorder.saveTo(path);
        const std::string expected = "Cannot write the replay '" + path + "' (File too large)\n";
        return !saved && capture.text() == expected ? std::string() : "got: " + capture.text();
    });
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(fileContent(path), "earlier replay");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"last.replay"});
}

} // namespace
