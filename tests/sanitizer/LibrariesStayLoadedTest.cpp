// The test programs keep the libraries they open loaded (support/KeepLibrariesLoaded.cpp): the
// graphics driver, which the last render texture or window unloads together with SFML's shared
// context, must still be mapped when LeakSanitizer checks the heap at exit.
#include <SFML/Graphics/RenderTexture.hpp>
#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <iterator>
#include <link.h>
#include <set>
#include <string>
#include <vector>

namespace zeph {
namespace {

std::set<std::string> loadedLibraries() {
    std::set<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* library, std::size_t, void* found) {
            if (library->dlpi_name != nullptr && library->dlpi_name[0] != '\0')
                static_cast<std::set<std::string>*>(found)->insert(library->dlpi_name);
            return 0;
        },
        &paths);
    return paths;
}

// Without the test programs' dlclose, the driver and the libraries it brought in (swrast_dri.so,
// libdrm_*, libLLVM...) are gone once the process's only render texture is.
TEST(LibrariesStayLoadedTest, NothingLoadedForARenderTextureGoesAwayWithIt) {
    std::set<std::string> whileDrawing;
    {
        sf::RenderTexture texture;
        ASSERT_TRUE(texture.create(32, 32));
        texture.clear(sf::Color::Red);
        texture.display();
        whileDrawing = loadedLibraries();
    }
    const std::set<std::string> after = loadedLibraries();
    std::vector<std::string> unloaded;
    std::set_difference(whileDrawing.begin(), whileDrawing.end(), after.begin(), after.end(),
                        std::back_inserter(unloaded));
    EXPECT_EQ(unloaded, std::vector<std::string>{});
}

} // namespace
} // namespace zeph
