#include "engine/nodes/FileStream.h"

namespace zeph {

bool FileStream::open(const std::string& path, int& error) {
    position = 0;
    return file.open(path, error);
}

bool FileStream::readAt(std::uint64_t offset, std::size_t length, std::string& bytes) {
    int error = 0;
    return file.readAt(offset, length, bytes, error) && bytes.size() == length;
}

sf::Int64 FileStream::read(void* data, sf::Int64 size) {
    if (size <= 0) {
        return 0;
    }
    std::string bytes;
    int error = 0;
    if (!file.readAt(static_cast<std::uint64_t>(position), static_cast<std::size_t>(size), bytes,
                     error)) {
        return -1;
    }
    bytes.copy(static_cast<char*>(data), bytes.size());
    position += static_cast<sf::Int64>(bytes.size());
    return static_cast<sf::Int64>(bytes.size());
}

sf::Int64 FileStream::seek(sf::Int64 to) {
    // Like a seek in a file opened for reading: past the end is allowed, and reads nothing.
    if (to < 0) {
        return -1;
    }
    position = to;
    return position;
}

} // namespace zeph
