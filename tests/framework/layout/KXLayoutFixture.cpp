/*
 * Prepares each layout test on top of the platform fixture: headless rendering first, then the
 * design resolution, then the scene size read back from the director, and last the search paths.
 * The static helpers reduce the captured log and a layout's table to plain string lists that tests
 * can compare.
 */
#include "tests/framework/layout/KXLayoutFixture.h"

#include "framework/layout/KXLayerJsonPreload.h"
#include "framework/skeleton/KXSkeletonDataCache.h"

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/TextureCache.h"

void KXLayoutFixture::SetUp() {
    PlatformFixture::SetUp();
    // A failure here returns from SetUp at once, so neither the scene size nor the search paths
    // get set.
    ASSERT_TRUE(pl::RenderSystem::initHeadless(FRAME, FRAME));
    auto& director = pl::Director::getInstance();
    director.setDesignResolutionSize({float(FRAME), float(FRAME)});
    scene()->setContentSize(director.getWinSize());
    auto& files = pl::FileUtils::getInstance();
    files.addSearchPath(fixtureFolder());
    files.addSearchPath(std::string(GAME_FIXTURES_DIR) + "/");
}

std::vector<std::string> KXLayoutFixture::frameworkLog() {
    std::vector<std::string> lines;
    for (const pl::LogEntry& entry : pl::LogCapture::entries()) {
        if (entry.tag == "KXUtils") {
            lines.push_back(entry.text);
        }
    }
    return lines;
}

std::vector<std::string> KXLayoutFixture::tableNames(const KXLayerJson& layout) {
    std::vector<std::string> names;
    for (int i = 0; i < layout.getSubNodeCount(); ++i) {
        names.emplace_back(layout.getSubKeyByIndex(i));
    }
    return names;
}

std::string KXLayoutFixture::fixtureFolder() {
    return std::string(GAME_FIXTURES_DIR) + "/layout/";
}
