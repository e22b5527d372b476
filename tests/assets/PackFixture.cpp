/*
 * Prepares a headless screen and the generated pack for asset tests, and reads the descriptions
 * those tests compare the pack with. Descriptions come from the source tree and the pack from the
 * build tree, so the pack must have been generated before the tests run.
 */
#include "tests/assets/PackFixture.h"

#include "framework/skeleton/KXSkeletonDataCache.h"

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderSystem.h"

#include <rapidjson/istreamwrapper.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>

void PackFixture::SetUp() {
    RenderFixture::SetUp();
    // A failed assertion leaves SetUp at once, so the director and the search path are not touched
    // without a renderer.
    ASSERT_TRUE(pl::RenderSystem::initHeadless(SCREEN_WIDTH, SCREEN_HEIGHT));
    auto& director = pl::Director::getInstance();
    director.setDesignResolutionSize({float(SCREEN_WIDTH), float(SCREEN_HEIGHT)});
    scene()->setContentSize(director.getWinSize());
    pl::FileUtils::getInstance().addSearchPath(packFolder());
}

rapidjson::Document PackFixture::description(const std::string& relative) {
    // A path starting with "/" is used as it stands, which lets the results of layoutDescriptions
    // be passed straight in.
    std::string path =
        relative[0] == '/' ? relative : GAME_SOURCE_DIR "/assets/description/" + relative;
    std::ifstream in(path);
    rapidjson::IStreamWrapper stream(in);
    rapidjson::Document document;
    document.ParseStream(stream);
    // The check does not stop the caller: a missing file fails the test and still returns a
    // document that is not an object.
    EXPECT_FALSE(document.HasParseError() || !document.IsObject()) << path;
    return document;
}

std::vector<std::string> PackFixture::layoutDescriptions() {
    const std::string folder = GAME_SOURCE_DIR "/assets/description/layouts/";
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // The size test keeps the subtraction from wrapping below zero.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
                files.push_back(folder + name);
            }
        }
        closedir(dir);
    }
    // readdir promises no order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    EXPECT_FALSE(files.empty()) << "no layout described in " << folder;
    return files;
}

std::string PackFixture::packFolder() {
    return std::string(GAME_BINARY_DIR) + "/assets/";
}

std::vector<std::string> namesOf(const rapidjson::Value* value) {
    std::vector<std::string> names;
    if (value && value->IsArray()) {
        for (const auto& item : value->GetArray()) {
            if (item.IsString()) {
                names.emplace_back(item.GetString());
            }
        }
    } else if (value && value->IsObject()) {
        for (const auto& member : value->GetObject()) {
            names.emplace_back(member.name.GetString());
        }
    }
    return names;
}
