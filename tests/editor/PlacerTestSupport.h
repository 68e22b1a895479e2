#pragma once

#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace zeph {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. The placer writes out.json into the working directory, so the tests run it in
// one of these (with a WorkingDirectory) and copy the object files they need into it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zeph-placer-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
        }
        folder = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

    // Copies files of tests/fixtures/placer into the folder under their own names.
    void copyFixtures(std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            std::filesystem::copy_file(placerFixture(name), folder / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    static std::string placerFixture(const std::string& name) {
        return fixturePath("placer/" + name);
    }

private:
    std::filesystem::path folder;
};

// The whole content of a file, byte for byte; "" when it cannot be read.
inline std::string fileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace zeph
