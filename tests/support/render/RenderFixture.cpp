/*
 * Adds a headless GL screen to the platform fixture and the helpers that draw and read pixels
 * back. SetUp lets the base make the scene, then creates the GL context and matches the design
 * resolution to the frame. Tests build small textures from plain bytes, draw the running scene,
 * and compare screen pixels with colorNear, whose failure text uses the colour printer at the end.
 */
#include "tests/support/render/RenderFixture.h"

#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/render/GLContext.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <cstdlib>
#include <ostream>
#include <vector>

// The base comes first, because the steps below resize its scene and change the design resolution
// it has set.
void RenderFixture::SetUp() {
    PlatformFixture::SetUp();
    // Mesa's software rasteriser on every machine, so pixels are the same with or without a GPU.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The variable above has to be in place before the context is created to have an effect on it.
    // Its last argument, 0, keeps a value that the environment already has. If no context can be
    // made, SetUp ends here.
    ASSERT_TRUE(pl::RenderSystem::initHeadless(FRAME_WIDTH, FRAME_HEIGHT));
    auto& director = pl::Director::getInstance();
    director.setDesignResolutionSize({float(FRAME_WIDTH), float(FRAME_HEIGHT)});
    // The scene was made before the design resolution changed, so it is given the new size.
    scene()->setContentSize(director.getWinSize());
    pl::FileUtils::getInstance().addSearchPath(GAME_FIXTURES_DIR "/render");
}

pl::Renderer* RenderFixture::renderer() const {
    return pl::RenderSystem::getRenderer();
}

// Draws directly through the render system and takes no time step, so it can be repeated on an
// unchanged scene.
void RenderFixture::drawFrame() const {
    pl::RenderSystem::drawScene(scene());
}

pl::Color4B RenderFixture::screenPixel(int x, int y) const {
    unsigned char p[4] = {};
    // The screen framebuffer is bound explicitly, since drawing into a texture may have left
    // another one bound. It stays bound afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, pl::RenderSystem::getContext()->getScreenFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return pl::Color4B(p[0], p[1], p[2], p[3]);
}

// The creating reference goes to the release pool, so a texture that nothing retains is gone after
// the next drain. Colours are not multiplied here: with `premultiplied` set, the caller passes
// channels already multiplied by alpha.
pl::Texture2D* RenderFixture::solidTexture(int width, int height, const pl::Color4B& color,
                                           bool premultiplied) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < width * height; ++i) {
        bytes.insert(bytes.end(), {color.r, color.g, color.b, color.a});
    }
    auto* texture = new pl::Texture2D();
    texture->initWithData(bytes.data(), width, height, premultiplied);
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

// The rows are laid out in the given order, so width 2 with red and blue gives the pixels red,
// red, blue, blue and a height of 2. The bytes are flagged as premultiplied. Ownership is as in
// solidTexture.
pl::Texture2D* RenderFixture::rowsTexture(int width, const std::vector<pl::Color4B>& rows) {
    std::vector<unsigned char> bytes;
    for (const pl::Color4B& color : rows) {
        for (int x = 0; x < width; ++x) {
            bytes.insert(bytes.end(), {color.r, color.g, color.b, color.a});
        }
    }
    auto* texture = new pl::Texture2D();
    texture->initWithData(bytes.data(), width, int(rows.size()), true);
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

// Reads through the active texture unit and leaves that unit with no 2D texture bound.
GLint RenderFixture::textureParameter(const pl::Texture2D& texture, GLenum parameter) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture.getName());
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

std::string RenderFixture::fixture(const std::string& name) {
    return std::string(GAME_FIXTURES_DIR) + "/render/" + name;
}

::testing::AssertionResult colorNear(const pl::Color4B& actual, const pl::Color4B& expected,
                                     int tolerance) {
    // The channels are widened to int, so a difference below zero does not wrap: 0 against 1 is 1
    // apart.
    auto far = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
    if (far(actual.r, expected.r) || far(actual.g, expected.g) || far(actual.b, expected.b) ||
        far(actual.a, expected.a)) {
        return ::testing::AssertionFailure()
               << "got " << actual << ", expected " << expected << " within " << tolerance;
    }
    return ::testing::AssertionSuccess();
}

// The casts make the channels print as numbers; a byte would be streamed as a character.
std::ostream& pl::operator<<(std::ostream& out, const pl::Color4B& color) {
    return out << "(" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", "
               << int(color.a) << ")";
}
