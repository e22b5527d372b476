/*
 * Owns the process-wide GL context and renderer and connects them to the director. Either init
 * function makes the context first, then the shared final step loads the programs, starts the
 * renderer and installs the director's hooks. From then on the director calls in through those
 * hooks to draw a scene or purge caches. Drawing a scene fills the screen framebuffer and
 * presenting it is a separate step, so that a capture can read the pixels in between. Shutdown
 * takes everything down in the reverse direction, with the context last.
 */
#include "platform/render/RenderSystem.h"

#include "platform/base/Log.h"
#include "platform/base/ProcessReset.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/render/BitmapFont.h"
#include "platform/render/FontFace.h"
#include "platform/render/GLContext.h"
#include "platform/render/GLProgram.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/TextureCache.h"
#include "platform/render/TransitionFade.h"

#include <memory>
#include <vector>

namespace pl {

namespace {

const char* const TAG = "pl.render";

std::unique_ptr<GLContext> context;
std::unique_ptr<Renderer> renderer;

} // namespace

bool RenderSystem::initHeadless(int width, int height) {
    // An existing context is reused only if it is headless and accepts the new size; a window's
    // context is refused here and stays as it was.
    if (context && (!context->isHeadless() || !context->resize(width, height))) {
        logPrint(LOG_ERROR, TAG, "cannot make the headless frame %dx%d", width, height);
        return false;
    }
    if (!context) {
        context = GLContext::createHeadless(width, height);
    }
    if (!context) {
        return false;
    }
    Director::getInstance().setFrameSize(Size(float(width), float(height)));
    return finishInit();
}

bool RenderSystem::initWindow(const std::string& title, int width, int height) {
    if (context) {
        logPrint(LOG_ERROR, TAG, "a GL context is up already; no window");
        return false;
    }
    context = GLContext::createWindow(title, width, height);
    if (!context) {
        return false;
    }
    Director::getInstance().setFrameSize(Size(float(width), float(height)));
    return finishInit();
}

bool RenderSystem::finishInit() {
    // A repeated init keeps the renderer and its loaded programs and only installs the hooks
    // again. If initGL fails the renderer is dropped but the context stays, so isReady is false
    // and a later initHeadless can try again.
    if (!renderer) {
        GLProgramCache::getInstance().loadDefaultPrograms();
        renderer = std::make_unique<Renderer>();
        if (!renderer->initGL()) {
            renderer.reset();
            return false;
        }
    }
    Director& director = Director::getInstance();
    director.setDrawer(drawScene);
    director.setCachePurger(purgeCachedData);
    director.setFadeFactory([](float seconds, Scene* scene) -> Scene* {
        return TransitionFade::create(seconds, scene);
    });
    return true;
}

void RenderSystem::shutdown() {
    Director& director = Director::getInstance();
    // The hooks go first, so the director can no longer call into objects that are about to be
    // destroyed.
    director.setDrawer(nullptr);
    director.setCachePurger(nullptr);
    director.setFadeFactory(nullptr);
    // Decodes still running are waited for before the texture cache they belong to is emptied.
    TextureCache::getInstance().waitForAsyncDecodes();
    SpriteFrameCache::getInstance().removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
    renderer.reset();
    GLProgramCache::getInstance().removeAllPrograms();
    // The context goes last because deleting textures, programs and buffers takes GL calls, which
    // need a live context.
    context.reset();
}

void RenderSystem::purgeCachedData() {
    BitmapFont::purgeCache();
    FontFace::purgeCache();
    SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    // Textures come last, so one that the earlier purges let go can already count as unused.
    TextureCache::getInstance().removeUnusedTextures();
}

namespace {
// The constant exists so that the callback is registered during static initialisation. The reset
// may run when no renderer is up, hence the readiness check.
const bool renderQueueReset = ProcessReset::add(ProcessReset::SCENES, "render queue", [] {
    if (RenderSystem::isReady()) {
        RenderSystem::getRenderer()->clearQueue();
    }
});
} // namespace

bool RenderSystem::isReady() {
    return context && renderer;
}

Renderer* RenderSystem::getRenderer() {
    return renderer.get();
}

GLContext* RenderSystem::getContext() {
    return context.get();
}

void RenderSystem::drawScene(Scene* scene) {
    if (!isReady() || !scene) {
        return;
    }
    renderScene(scene);
    context->present();
}

void RenderSystem::renderScene(Scene* scene) {
    if (!isReady() || !scene) {
        return;
    }
    // An earlier pass may have left another framebuffer, viewport or scissor in force. The scissor
    // must be off before glClear, which otherwise clears only the scissor rectangle.
    glBindFramebuffer(GL_FRAMEBUFFER, context->getScreenFramebuffer());
    renderer->restoreScreenViewport();
    renderer->setScissorEnabled(false);
    renderer->resetStatistics();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Size window = Director::getInstance().getWinSize();
    renderer->pushProjection(Mat4::orthographic(0, window.width, 0, window.height, -1024, 1024));
    // Visiting collects the scene's drawing in the renderer; render then carries out what is
    // queued while the window projection is still pushed.
    scene->visit(renderer.get(), Mat4::IDENTITY, 0);
    renderer->render();
    renderer->popProjection();
}

Image* RenderSystem::captureScreen() {
    if (!isReady()) {
        logPrint(LOG_ERROR, TAG, "no screen to capture");
        return nullptr;
    }
    int width = context->getWidth();
    int height = context->getHeight();
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, context->getScreenFramebuffer());
    // An alignment of 1 packs the rows without padding, so the read fills exactly width * height *
    // 4 bytes. With an alignment of 8, a row of 3 pixels would take 16 bytes instead of 12 and
    // overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    auto* image = new Image();
    image->initWithRawData(pixels.data(), width, height, true);
    // glReadPixels delivers the bottom row first, while the returned image starts at the top.
    image->flipRows();
    return image;
}

bool RenderSystem::saveScreenshot(const std::string& path) {
    Image* image = captureScreen();
    bool saved = image && image->saveToFile(path);
    if (image) {
        image->release();
    }
    return saved;
}

} // namespace pl
