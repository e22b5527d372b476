// Skeleton JSON read against the hand-made test atlas, whose regions the fuzzed skins may name.
#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/skeleton/Atlas.h"
#include "platform/skeleton/AttachmentLoader.h"
#include "platform/skeleton/SkeletonJson.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {
const pl::Atlas& fixtureAtlas() {
    static std::unique_ptr<pl::Atlas> atlas = pl::Atlas::createFromText(
        pl::FileUtils::getInstance().getStringFromFile(GAME_FIXTURES_DIR "/skeleton/hero.atlas"),
        "", nullptr);
    return *atlas;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pl::LogCapture::start();
    pl::AtlasAttachmentLoader loader(fixtureAtlas());
    pl::SkeletonJson reader(loader);
    reader.readSkeletonData(std::string(reinterpret_cast<const char*>(data), size));
    pl::LogCapture::stop();
    return 0;
}
