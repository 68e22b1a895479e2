// What the resource caches save: loading many sprites that share one large sprite sheet, and
// the memory of many text nodes in one font. Each runs once, cold, as a scene load would.
// Needs a display (textures and glyphs live on the graphics card).
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"

#include <SFML/Graphics/Image.hpp>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zeph;

namespace {

const std::string fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Resident set size of this process, in bytes.
double residentBytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// A 256 x 256 image and a sheet of `cells` 8 x 8 cells over it (about 21 bytes per cell).
std::string writeLargeSheet(const std::filesystem::path& dir, int cells) {
    sf::Image image;
    image.create(256, 256, sf::Color::Green);
    const std::string imagePath = (dir / "sheet.png").string();
    image.saveToFile(imagePath);
    std::ofstream sheet(dir / "sheet.json");
    sheet << "{\"texture\": \"" << imagePath << "\", \"sprites\": [";
    for (int i = 0; i < cells; ++i) {
        sheet << (i == 0 ? "" : ",\n") << "[" << (i * 8) % 256 << ", " << (i / 32 * 8) % 256
              << ", 8, 8]";
    }
    sheet << "]}\n";
    return (dir / "sheet.json").string();
}

void BM_LoadSpritesSharingOneLargeSheet(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("zeph-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string sheet = writeLargeSheet(dir, 82000);
    state.counters["sheet_MB"] = static_cast<double>(std::filesystem::file_size(sheet)) / 1e6;
    const int sprites = static_cast<int>(state.range(0));
    for (auto _ : state) {
        World world(nullptr);
        for (int i = 0; i < sprites; ++i) {
            Json::Value description;
            description["type"] = "sprite";
            description["sprite"]["sheet"] = sheet;
            description["sprite"]["index"] = i;
            world.addChild(createNode(&world, description));
        }
    }
    state.SetItemsProcessed(state.iterations() * sprites);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadSpritesSharingOneLargeSheet)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_TextNodesInOneFont(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double before = residentBytes();
        World world(nullptr);
        for (int i = 0; i < count; ++i) {
            Json::Value description;
            description["type"] = "text";
            description["text"]["font"] = fontFile;
            description["text"]["text"] = "Score: " + std::to_string(i);
            world.addChild(createNode(&world, description));
        }
        state.counters["rss_growth_MB"] = (residentBytes() - before) / 1e6;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TextNodesInOneFont)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
