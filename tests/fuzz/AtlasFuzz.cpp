// Atlas text of the skeleton files, with its pages loaded as textures the way skeleton nodes
// load them (the page pictures of the fixture atlases are found in the fixture folder).
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "tests/fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::startGraphics();
    fuzz::InputScope scope;
    std::unique_ptr<pl::Atlas> atlas =
        pl::Atlas::createFromText(fuzz::text(data, size), GAME_FIXTURES_DIR "/skeleton",
                                  pl::SkeletonAnimation::pageTextureLoader());
    if (atlas) {
        for (const auto& region : atlas->getRegions()) {
            atlas->findRegion(region->name);
        }
    }
    return 0;
}
