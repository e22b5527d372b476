// Skeleton JSON read against the hand-made test atlas, whose regions the fuzzed skins may name,
// then posed: the setup pose in every skin and each animation at its start, middle and end, with
// constraints applied and the clipped bounds taken.
#include "platform/engine/FileUtils.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonJson.h"
#include "tests/fuzz/support/FuzzSupport.h"

#include <memory>
#include <vector>

namespace {
// The hero's regions and the shapes' (white, grey) in one atlas.
const pl::Atlas& fixtureAtlas() {
    auto& files = pl::FileUtils::getInstance();
    static std::unique_ptr<pl::Atlas> atlas = pl::Atlas::createFromText(
        files.getStringFromFile(GAME_FIXTURES_DIR "/skeleton/hero.atlas") + "\n" +
            files.getStringFromFile(GAME_FIXTURES_DIR "/skeleton/shapes.atlas"),
        "", nullptr);
    return *atlas;
}

void pose(const pl::SkeletonData& data) {
    std::vector<const pl::Skin*> skins = {nullptr};
    for (const auto& skin : data.skins) {
        skins.push_back(skin.get());
    }
    for (const pl::Skin* skin : skins) {
        pl::Skeleton skeleton(data);
        skeleton.setSkin(skin);
        skeleton.setSlotsToSetupPose();
        skeleton.updateWorldTransform();
        skeleton.getBounds();
        for (const auto& animation : data.animations) {
            for (float share : {0.f, 0.5f, 1.f}) {
                animation->apply(skeleton, animation->getDuration() * share, 1, pl::MixPose::Setup);
                skeleton.updateWorldTransform();
                skeleton.getBounds();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputScope scope;
    pl::AtlasAttachmentLoader loader(fixtureAtlas());
    pl::SkeletonJson reader(loader);
    std::unique_ptr<pl::SkeletonData> read = reader.readSkeletonData(fuzz::text(data, size));
    if (read) {
        pose(*read);
    }
    return 0;
}
