/*
 * Checks that a low-memory answer from Java empties the texture cache of what nobody else holds.
 * Two textures go in, one gets an extra reference, and only that one may remain. The pending
 * request's callback must not hear of the answer.
 */
#include "framework/utils/KXUtils.h"

#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"
#include "tests/framework/utils/KXUtilsJavaSides.h"

#include <vector>

namespace {

class PurgeFixture : public KXUtilsFixture {
protected:
    void SetUp() override {
        KXUtilsFixture::SetUp();
        ASSERT_TRUE(pl::RenderSystem::initHeadless(8, 8));
    }

    static pl::Texture2D* cachedTexture(const char* key) {
        std::vector<unsigned char> pixels(4 * 4 * 4, 255);
        pl::Image image;
        image.initWithRawData(pixels.data(), 4, 4);
        return pl::TextureCache::getInstance().addImage(&image, key);
    }
};

TEST_F(PurgeFixture, LowMemoryAnswerDropsOnlyUnusedTextures) {
    auto& cache = pl::TextureCache::getInstance();
    cachedTexture("unused");
    pl::Texture2D* used = cachedTexture("used");
    ASSERT_NE(used, nullptr);
    // This reference is what makes the texture count as used. It is given back at the end, once
    // the cache has been checked.
    used->retain();
    ASSERT_EQ(cache.getTextureCount(), 2u);
    std::vector<std::string> seen;
    KXUtils::callaction_void_callback(3, 1, "",
                                      [&seen](int, const char* text) { seen.push_back(text); });
    inProcessJava().answer(15, "a,b", 56);
    step(2);
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_EQ(cache.getTextureForKey("used"), used);
    EXPECT_TRUE(seen.empty());
    used->release();
}

} // namespace
