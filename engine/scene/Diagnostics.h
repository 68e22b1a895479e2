#pragma once

#include <memory>
#include <ostream>

namespace zeph {

class DiagnosticsLineBuffer;

// One thread's view of the diagnostics stream: what the thread writes is held until a line is
// complete, then the whole line goes to the shared sink under a lock, so lines that two threads
// write at once never mix. The sink is standard error's buffer unless swapped through rdbuf().
class DiagnosticsStream : public std::ostream {
public:
    DiagnosticsStream();
    // Sends a line left unfinished as it is.
    ~DiagnosticsStream() override;
    DiagnosticsStream(const DiagnosticsStream&) = delete;
    DiagnosticsStream& operator=(const DiagnosticsStream&) = delete;

    // The shared sink, not this thread's line buffer: swapping it through any thread's stream
    // redirects the lines of every thread (tests capture the messages this way). These hide
    // std::ios::rdbuf, so they apply when called on a DiagnosticsStream, as diagnostics()
    // returns it. A null sink drops the lines.
    std::streambuf* rdbuf() const;
    std::streambuf* rdbuf(std::streambuf* sink);

private:
    std::unique_ptr<DiagnosticsLineBuffer> lines;
};

// The one stream every engine and game message goes to: one line per problem, ended with
// std::endl (a line reaches the sink once it ends). Any thread may write it: each has its own
// stream object, and whole lines meet in the sink.
DiagnosticsStream& diagnostics();

} // namespace zeph
