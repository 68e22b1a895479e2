#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeph {

// Bytes that can be read at any offset: an open file, or a block of memory. The header readers
// use it to look at a file's own description of itself before a decoder sees the file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Size in bytes.
    virtual std::uint64_t size() const = 0;
    // Replaces `bytes` with the `length` bytes at `offset`; false when fewer are there (or they
    // cannot be read).
    virtual bool readAt(std::uint64_t offset, std::size_t length, std::string& bytes) = 0;
};

// A block of memory seen as a byte source; the memory must outlive it.
class MemoryBytes : public ByteSource {
public:
    MemoryBytes(const void* data, std::size_t size)
        : data(static_cast<const char*>(data)), byteCount(size) {}
    std::uint64_t size() const override { return byteCount; }
    bool readAt(std::uint64_t offset, std::size_t length, std::string& bytes) override {
        if (offset > byteCount || length > byteCount - offset) {
            return false;
        }
        bytes.assign(data + offset, length);
        return true;
    }

private:
    const char* data;
    std::size_t byteCount;
};

} // namespace zeph
