/*
 * Gives a fuzz target files that loaders can open by relative name. The process moves into a
 * directory named after the target and its process id, then each input is cut into pieces and
 * written under fixed names, replacing those of the input before.
 */
#include "tools/fuzz/FuzzFiles.h"

#include <SFML/Window/Context.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace fuzzfiles {

void enterScratchDirectory(const char* target) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() /
        (std::string("zeph-") + target + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    // Going on would write the scratch files into whatever directory the process started in.
    if (chdir(scratch.c_str()) != 0) {
        std::abort();
    }
    if (std::getenv("ZEPH_FUZZ_VERBOSE") == nullptr) {
        std::cerr.rdbuf(nullptr);
        std::cout.rdbuf(nullptr);
    }
}

void keepGraphicsContext() {
    static sf::Context* context = new sf::Context();
    (void)context;
}

std::vector<std::string> splitInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n//--\n";
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Stops one short of count, leaving room for the remainder. With count 3, an input holding one
    // separator gives two pieces and resize adds an empty third.
    while (parts.size() + 1 < count) {
        const std::size_t split = input.find(separator, start);
        if (split == std::string::npos) {
            break;
        }
        parts.push_back(input.substr(start, split - start));
        start = split + separator.size();
    }
    parts.push_back(input.substr(start));
    parts.resize(count);
    return parts;
}

void writeFile(const char* name, const std::string& content) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << content;
}

void writeParts(const std::vector<std::string>& parts) {
    std::string name = "a.json";
    for (const std::string& part : parts) {
        writeFile(name.c_str(), part);
        ++name[0];
    }
}

} // namespace fuzzfiles
