/*
 * Checks how text written to diagnostics() from several threads reaches its sink: ended lines
 * arrive whole, an unfinished one arrives when its thread ends, and a swapped stream buffer
 * applies to every thread tested. Atomic counters put the threads into the needed order, and joins
 * come before the final text is compared.
 */
#include "engine/scene/Diagnostics.h"

#include "support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace zeph;

namespace {

// Enough lines that the two writers overlap for a long stretch even on a busy machine.
constexpr int kLinesPerThread = 20000;

// Line `index` of writer `writer`, long enough to span several writes into the stream.
std::string expectedLine(int writer, int index) {
    std::ostringstream line;
    line << "writer " << writer << " line " << index << ": " << std::string(40, 'a' + writer)
         << " end";
    return line.str();
}

// Writes the same line piece by piece, so that a stream without whole-line hand-over would
// let another thread's pieces in between. Starts once both writers are running.
void writeLines(int writer, std::atomic<int>& ready) {
    ++ready;
    // Needs two callers sharing the same counter; a single one would spin here for ever.
    while (ready < 2) {
        std::this_thread::yield();
    }
    for (int index = 0; index < kLinesPerThread; ++index) {
        diagnostics() << "writer " << writer << " line " << index << ": "
                      << std::string(40, 'a' + writer) << " end" << std::endl;
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(DiagnosticsTest, LinesOfTwoThreadsWritingAtOnceNeverMix) {
    std::set<std::string> written;
    for (int writer = 0; writer < 2; ++writer) {
        for (int index = 0; index < kLinesPerThread; ++index) {
            written.insert(expectedLine(writer, index));
        }
    }
    std::string text;
    {
        StderrCapture capture;
        std::atomic<int> ready{0};
        std::thread first(writeLines, 0, std::ref(ready));
        std::thread second(writeLines, 1, std::ref(ready));
        first.join();
        second.join();
        // Read after both joins, when no writer can add more, and kept outside the block because
        // the capture ends with it.
        text = capture.text();
    }
    const std::vector<std::string> lines = splitLines(text);
    // Writer and index make each line unique, so 2 * 20000 = 40000 are expected. With the count
    // right, the set comparison below also excludes repeated and lost lines.
    ASSERT_EQ(lines.size(), written.size());
    for (const std::string& line : lines) {
        ASSERT_EQ(written.count(line), 1u) << "mixed or unknown line: " << line;
    }
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), written);
}

TEST(DiagnosticsTest, ALineArrivesWhenItEndsAndARestWhenItsThreadEnds) {
    StderrCapture capture;
    std::atomic<int> step{0};
    std::thread writer([&step] {
        diagnostics() << "first " << 1;
        step = 1;
        while (step != 2) {
            std::this_thread::yield();
        }
        diagnostics() << " done\nunfinished";
    });
    while (step != 1) {
        std::this_thread::yield();
    }
    // The writer is still spinning on step, so its line is certainly unfinished. An early return
    // here would destroy a joinable thread and terminate the process, which EXPECT avoids.
    EXPECT_EQ(capture.text(), "");
    step = 2;
    writer.join();
    EXPECT_EQ(capture.text(), "first 1 done\nunfinished");
}

TEST(DiagnosticsTest, SwappingTheSinkOnAnyThreadRedirectsEveryThread) {
    std::ostringstream caught;
    std::streambuf* previous = nullptr;
    std::thread swapper([&] { previous = diagnostics().rdbuf(caught.rdbuf()); });
    swapper.join();
    diagnostics() << "from the main thread" << std::endl;
    std::thread writer([] { diagnostics() << "from another thread" << std::endl; });
    writer.join();
    // Restores the old buffer before caught is destroyed, and shows that this thread sees the sink
    // the other one installed.
    EXPECT_EQ(diagnostics().rdbuf(previous), caught.rdbuf());
    EXPECT_EQ(caught.str(), "from the main thread\nfrom another thread\n");
}

} // namespace
