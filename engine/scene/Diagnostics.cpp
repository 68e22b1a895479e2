#include "engine/scene/Diagnostics.h"

#include <cstring>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>

namespace zeph {

namespace {

// Where the lines of every thread meet: one buffer, written a line or more at a time under a
// lock.
class DiagnosticsSink {
public:
    explicit DiagnosticsSink(std::streambuf* buffer) : buffer(buffer) {}

    void write(const char* text, std::size_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        if (buffer != nullptr) {
            buffer->sputn(text, static_cast<std::streamsize>(size));
            // Out at once, as standard error's messages are.
            buffer->pubsync();
        }
    }
    std::streambuf* current() {
        std::lock_guard<std::mutex> lock(mutex);
        return buffer;
    }
    std::streambuf* swap(std::streambuf* next) {
        std::lock_guard<std::mutex> lock(mutex);
        std::streambuf* previous = buffer;
        buffer = next;
        return previous;
    }

private:
    std::mutex mutex;
    std::streambuf* buffer;
};

DiagnosticsSink& sink() {
    // Made on first use from standard error's own buffer; never destroyed, so that messages
    // written from destructors of static objects still arrive.
    static DiagnosticsSink* const shared = new DiagnosticsSink(std::cerr.rdbuf());
    return *shared;
}

} // namespace

// Holds one thread's text until a line ends. A flush (std::endl's, or one after every write)
// does not send a partial line: only whole lines go to the sink, so they cannot interleave.
class DiagnosticsLineBuffer : public std::streambuf {
public:
    // Sends what is left, complete or not.
    void sendRest() {
        if (!pending.empty()) {
            sink().write(pending.data(), pending.size());
            pending.clear();
        }
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char character = traits_type::to_char_type(c);
        xsputn(&character, 1);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        if (count <= 0) {
            return 0;
        }
        pending.append(text, static_cast<std::size_t>(count));
        if (std::memchr(text, '\n', static_cast<std::size_t>(count)) != nullptr) {
            sendCompleteLines();
        }
        return count;
    }

private:
    void sendCompleteLines() {
        const std::size_t end = pending.rfind('\n') + 1;
        sink().write(pending.data(), end);
        pending.erase(0, end);
    }

    // Text written since the last complete line; keeps its capacity, so steady writing does
    // not allocate.
    std::string pending;
};

DiagnosticsStream::DiagnosticsStream()
    : std::ostream(nullptr), lines(std::make_unique<DiagnosticsLineBuffer>()) {
    std::ios::rdbuf(lines.get());
}

DiagnosticsStream::~DiagnosticsStream() {
    lines->sendRest();
}

std::streambuf* DiagnosticsStream::rdbuf() const {
    return sink().current();
}

std::streambuf* DiagnosticsStream::rdbuf(std::streambuf* next) {
    return sink().swap(next);
}

namespace {

// Set once the thread's own stream has been destroyed at the thread's end; trivially
// destructible, so it can still be read after that.
thread_local bool threadStreamGone = false;

struct ThreadStream {
    ~ThreadStream() { threadStreamGone = true; }
    DiagnosticsStream stream;
};

// For writers that come after their thread's stream has gone: destructors of static objects
// at the program's end, once the main thread's stream is destroyed. Never destroyed.
DiagnosticsStream& lateStream() {
    static DiagnosticsStream* const late = new DiagnosticsStream();
    return *late;
}

} // namespace

DiagnosticsStream& diagnostics() {
    if (threadStreamGone) {
        return lateStream();
    }
    thread_local ThreadStream own;
    return own.stream;
}

} // namespace zeph
