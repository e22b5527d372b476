/*
 * Sets up the headless drawing environment shared by the skeleton tests and supplies their
 * helpers. SetUp() must run first, since the helpers that create nodes or read textures rely on
 * its GL context and scene. The remaining helpers build fixture paths, filter the captured log and
 * read back a texture's pixels.
 */
#include "tests/framework/skeleton/KXSkeletonFixture.h"

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

void KXSkeletonFixture::SetUp() {
    PlatformFixture::SetUp();
    ASSERT_TRUE(pl::RenderSystem::initHeadless(FRAME, FRAME));
    auto& director = pl::Director::getInstance();
    director.setDesignResolutionSize({float(FRAME), float(FRAME)});
    scene()->setContentSize(director.getWinSize());
}

std::string KXSkeletonFixture::fixture(const std::string& name) {
    return std::string(GAME_FIXTURES_DIR) + "/kxskeleton/" + name;
}

KXSkeletonAnimation* KXSkeletonFixture::addKid(const pl::Vec2& position) {
    KXSkeletonAnimation* node =
        KXSkeletonAnimation::createWithFile(kidJson().c_str(), kidAtlas().c_str(), 1);
    // Records the failure and returns null without ending the test, so a caller that uses the
    // result must expect null when loading fails.
    if (!node) {
        ADD_FAILURE() << "the kid pair did not load";
        return nullptr;
    }
    node->setPosition(position);
    scene()->addChild(node);
    return node;
}

std::vector<std::string> KXSkeletonFixture::frameworkLog() {
    std::vector<std::string> lines;
    for (const pl::LogEntry& entry : pl::LogCapture::entries()) {
        // Keeps the order of capture, so front() and back() of the result are the earliest and
        // latest framework lines.
        if (entry.tag == "KXUtils") {
            lines.push_back(entry.text);
        }
    }
    return lines;
}

// A texture cannot be read directly in OpenGL ES, so it is attached to a temporary framebuffer and
// one pixel is read from there. The texture must not be null.
pl::Color4B KXSkeletonFixture::texturePixel(pl::Texture2D* texture, int x, int y) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(),
                           0);
    unsigned char p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // The earlier binding goes back first; deleting a framebuffer that is still bound would switch
    // the binding to 0.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pl::Color4B(p[0], p[1], p[2], p[3]);
}
