#include "core/flow/GameNumber.h"
#include "core/flow/PLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each scene's source file registers it with one static entry written
// `PLoader <name>(GameNumber(<n>), ...)`. Counts those registrations in the game's sources, by
// number, with the file of the last one found.
struct SourceRegistrations {
    std::map<int, int> counts;
    std::map<int, std::string> files;
};

SourceRegistrations registrationsInSources() {
    static const std::regex entry(R"(PLoader\s+\w+\s*[({]\s*GameNumber\s*\(\s*(\d+)\s*\))");
    SourceRegistrations found;
    for (const char* folder : {"core", "games"}) {
        fs::path root = fs::path(GAME_SOURCE_DIR) / folder;
        if (!fs::exists(root)) {
            continue;
        }
        for (const auto& file : fs::recursive_directory_iterator(root)) {
            if (file.path().extension() != ".cpp") {
                continue;
            }
            std::ifstream in(file.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string source = text.str();
            for (std::sregex_iterator match(source.begin(), source.end(), entry), end; match != end;
                 ++match) {
                int number = std::stoi((*match)[1]);
                ++found.counts[number];
                found.files[number] = file.path().string();
            }
        }
    }
    return found;
}

// The registry of libgame, the game as the glue loads it: each scene whose source registers it is
// in it exactly once, so a scene whose object file was dropped, or two scenes under one number,
// show here.
TEST(SceneRegistry, EveryRegisteredSceneOfTheSourcesIsLinkedExactlyOnce) {
    SourceRegistrations sources = registrationsInSources();
    for (const auto& [number, count] : sources.counts) {
        EXPECT_GE(number, 1) << sources.files[number];
        EXPECT_LE(number, 22) << sources.files[number];
        EXPECT_EQ(count, 1) << "game " << number << " is registered by more than one source, last "
                            << sources.files[number];
    }
    for (int number = 0; number <= 100; ++number) {
        GameNumber game = GameNumber(number);
        int inSources = sources.counts.count(number) ? sources.counts[number] : 0;
        EXPECT_EQ(PLoader::getRegistrationCount(game), inSources) << "game " << number;
        PLoader* loader = PLoader::getLoader(game);
        EXPECT_EQ(loader != nullptr, inSources > 0) << "game " << number;
        if (loader != nullptr) {
            EXPECT_EQ(loader->getGameNumber(), game);
            EXPECT_TRUE(loader->getCreateSceneSelector()) << "game " << number;
        }
    }
}

} // namespace
