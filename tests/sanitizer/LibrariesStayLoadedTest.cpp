// The test programs keep the libraries they open loaded (support/KeepLibrariesLoaded.cpp): the
// graphics driver, which the last window or render texture unloads together with SFML's shared
// context, must still be mapped when LeakSanitizer checks the heap at exit.
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <link.h>
#include <ostream>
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

struct GraphicsUse {
    const char* name;
    // Makes the process's only graphics resource, draws a frame, calls `whileDrawing` and
    // destroys the resource again; false when the resource could not be made.
    std::function<bool(const std::function<void()>& whileDrawing)> drawOnce;
};

void PrintTo(const GraphicsUse& use, std::ostream* out) {
    *out << use.name;
}

class LibrariesStayLoadedTest : public testing::TestWithParam<GraphicsUse> {};

TEST_P(LibrariesStayLoadedTest, NothingLoadedWhileDrawingIsUnloadedAfterwards) {
    std::set<std::string> whileDrawing;
    ASSERT_TRUE(GetParam().drawOnce([&] { whileDrawing = loadedLibraries(); }));
    // The resource, and with it SFML's shared context and X display, is gone now.
    const std::set<std::string> after = loadedLibraries();
    std::vector<std::string> unloaded;
    std::set_difference(whileDrawing.begin(), whileDrawing.end(), after.begin(), after.end(),
                        std::back_inserter(unloaded));
    EXPECT_EQ(unloaded, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(, LibrariesStayLoadedTest,
                         testing::Values(GraphicsUse{"RenderTexture",
                                                     [](const std::function<void()>& whileDrawing) {
                                                         sf::RenderTexture texture;
                                                         if (!texture.create(32, 32))
                                                             return false;
                                                         texture.clear(sf::Color::Red);
                                                         texture.display();
                                                         whileDrawing();
                                                         return true;
                                                     }},
                                         GraphicsUse{"Window",
                                                     [](const std::function<void()>& whileDrawing) {
                                                         sf::RenderWindow window(
                                                             sf::VideoMode(64, 48), "libraries");
                                                         if (!window.isOpen())
                                                             return false;
                                                         window.clear(sf::Color::Blue);
                                                         window.display();
                                                         whileDrawing();
                                                         return true;
                                                     }}),
                         [](const testing::TestParamInfo<GraphicsUse>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace zeph
