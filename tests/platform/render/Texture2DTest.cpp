/*
 * Checks textures by reading GL parameters back and by showing them enlarged through a sprite,
 * where single texels can be told apart. The show helper adds a sprite to the scene and draws;
 * after that, a changed texture setting needs just another drawFrame. The other tests cover what a
 * texture refuses: blocks outside its bounds, empty images, zero sizes and creation on another
 * thread.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <thread>

namespace {

const pl::Color4B RED(255, 0, 0, 255);
const pl::Color4B GREEN(0, 255, 0, 255);
const pl::Color4B BLUE(0, 0, 255, 255);

} // namespace

class Texture2DTest : public RenderFixture {
protected:
    // Shows the texture scaled 4 times, centred at (32, 24).
    void show(pl::Texture2D* texture) {
        pl::Sprite* sprite = pl::Sprite::createWithTexture(texture);
        sprite->setPosition(32, 24);
        sprite->setScale(4);
        scene()->addChild(sprite);
        drawFrame();
    }
};

TEST_F(Texture2DTest, SubImageRowsCountFromTheTopOfThePicture) {
    expectLog("sub-image 2x1 at (3, 0) outside a 4x4 texture");
    pl::Texture2D* texture = solidTexture(4, 4, RED);
    // One row of two opaque green RGBA texels.
    const unsigned char green[2 * 1 * 4] = {0, 255, 0, 255, 0, 255, 0, 255};
    // Row 0 is the top row: the block lands in the top-right corner.
    ASSERT_TRUE(texture->updateWithData(green, 2, 0, 2, 1));
    // The update comes before the first draw, so the frame shows the changed texels.
    show(texture);
    // The sprite covers x 24..39, y 16..31; one texel is 4 pixels.
    EXPECT_EQ(GREEN, screenPixel(33, 30));
    EXPECT_EQ(GREEN, screenPixel(38, 28));
    EXPECT_EQ(RED, screenPixel(38, 27));
    EXPECT_EQ(RED, screenPixel(30, 30));
    pl::LogCapture::clear();
    // Starting at x 3, a block 2 wide would end at 5 in a texture 4 wide. It is refused as a whole
    // and logged.
    EXPECT_FALSE(texture->updateWithData(green, 3, 0, 2, 1));
    EXPECT_FALSE(pl::LogCapture::entries().empty());
}

TEST_F(Texture2DTest, NearestFilteringKeepsTexelsSharpAndLinearBlendsThem) {
    const unsigned char bytes[2 * 1 * 4] = {255, 0, 0, 255, 0, 0, 255, 255};
    auto* texture = new pl::Texture2D();
    ASSERT_TRUE(texture->initWithData(bytes, 2, 1, true));
    texture->autorelease();
    // A new texture starts with linear filtering.
    EXPECT_TRUE(texture->isAntiAliased());
    texture->setAliasTexParameters();
    show(texture);
    // The two texels meet at x 32, so these neighbouring pixels must be pure red and pure blue.
    EXPECT_EQ(RED, screenPixel(31, 24));
    EXPECT_EQ(BLUE, screenPixel(32, 24));
    texture->setAntiAliasTexParameters();
    drawFrame();
    pl::Color4B left = screenPixel(31, 24);
    // The centre of pixel 31 lies at (31.5 - 28) / 4 = 0.875 texels, between the texel centres 0.5
    // and 1.5. Linear filtering takes 0.375 of blue there, about 96, and 0.625 of red, about 159,
    // so both limits leave a margin.
    EXPECT_GT(left.r, 100);
    EXPECT_GT(left.b, 50) << "linear filtering mixes the neighbouring texel";
}

TEST_F(Texture2DTest, ImagesKeepTheirPremultipliedFlag) {
    expectLog("no texture from an empty image");
    pl::Image image;
    const unsigned char bytes[4] = {10, 20, 30, 40};
    // The last argument says that the colours are not premultiplied; the texture must take that
    // over from the image.
    ASSERT_TRUE(image.initWithRawData(bytes, 1, 1, false));
    pl::Texture2D texture;
    ASSERT_TRUE(texture.initWithImage(&image));
    EXPECT_FALSE(texture.hasPremultipliedAlpha());
    EXPECT_FALSE(texture.initWithImage(nullptr));
    EXPECT_FALSE(pl::Texture2D().initWithData(bytes, 0, 1, true));
}

TEST_F(Texture2DTest, NoTextureIsMadeOffTheGLThread) {
    // Starts as true, so that the false checked below must come from initWithData on the worker.
    bool made = true;
    std::thread worker([&made] {
        const unsigned char bytes[4] = {1, 2, 3, 4};
        pl::Texture2D texture;
        made = texture.initWithData(bytes, 1, 1, true);
    });
    // After the join the worker's write to made is visible here without any lock.
    worker.join();
    EXPECT_FALSE(made);
    EXPECT_TRUE(pl::LogCapture::contains("refused to create a texture off the GL thread"));
}

TEST_F(Texture2DTest, SamplingAppliesInFullToPowerOfTwoSizesOnly) {
    // The two wrap modes differ so that a mix-up of the S and T directions would show.
    const pl::Texture2D::Sampling repeat{GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT,
                                         GL_MIRRORED_REPEAT};
    struct Case {
        int width, height;
        GLint minFilter, wrapS, wrapT;
    } cases[] = {
        {4, 8, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT},
        {3, 4, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
    };
    for (const Case& c : cases) {
        pl::Texture2D* texture = solidTexture(c.width, c.height, RED);
        pl::LogCapture::clear();
        texture->setSampling(repeat);
        // getSampling returns what was asked for, even where the 3 x 4 texture applies less to GL.
        EXPECT_EQ(texture->getSampling(), repeat);
        EXPECT_FALSE(texture->isAntiAliased());
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_MIN_FILTER), c.minFilter) << c.width;
        // The magnification filter is kept for both sizes; it involves no mipmaps.
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST) << c.width;
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_WRAP_S), c.wrapS) << c.width;
        EXPECT_EQ(textureParameter(*texture, GL_TEXTURE_WRAP_T), c.wrapT) << c.width;
        // The warning is expected for the 3 wide case and must be absent for 4 x 8, whose sides
        // are both powers of two. The log is cleared in each round, so an earlier warning can't
        // count.
        EXPECT_EQ(pl::LogCapture::contains("a 3x4 texture samples clamped and without mipmaps: "
                                           "not powers of two"),
                  c.width == 3);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "mipmaps built where they are used";
    }
}
