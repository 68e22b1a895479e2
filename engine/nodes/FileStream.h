#pragma once

#include "engine/nodes/ByteSource.h"
#include "engine/scene/FileCheck.h"

#include <SFML/System/InputStream.hpp>
#include <string>

namespace zeph {

// A regular file opened once (see RegularFile: never a pipe or a device) and read both by our
// header checks and by the media libraries, so that the decoder reads the very bytes that were
// checked, not whatever the name points at a moment later.
class FileStream : public sf::InputStream, public ByteSource {
public:
    // False, with an errno value in `error`, when `path` is no regular file or cannot be opened.
    bool open(const std::string& path, int& error);

    std::uint64_t size() const override { return file.size(); }
    bool readAt(std::uint64_t offset, std::size_t length, std::string& bytes) override;

    sf::Int64 read(void* data, sf::Int64 size) override;
    sf::Int64 seek(sf::Int64 position) override;
    sf::Int64 tell() override { return position; }
    sf::Int64 getSize() override { return static_cast<sf::Int64>(file.size()); }

private:
    RegularFile file;
    sf::Int64 position = 0;
};

} // namespace zeph
