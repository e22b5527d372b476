/*
 * Gives a node its own framebuffer, whose colour attachment is the texture of a sprite that the
 * node later draws. A pass saves the current framebuffer and viewport on a stack, switches to the
 * texture, and puts the saved pair back at its end, which is what lets passes nest. Depending on
 * the queue switch, the same bind, clear and save helpers run either inside renderer commands or
 * directly after a flush. Queued commands hold a reference to the node, so it outlives them.
 * Read-back goes straight to GL and sees only drawing that has already been carried out.
 */
#include "platform/render/RenderTexture.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/render/GLContext.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

#include <GLES2/gl2ext.h>

namespace pl {

namespace {

const char* const TAG = "pl.render";

} // namespace

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format,
                                     GLenum depthStencilFormat) {
    auto* texture = new RenderTexture();
    if (!texture->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        // Deleting directly is right here because the object has not been autoreleased yet; the
        // destructor copes with a half-built one, since the sprite and both GL names start out
        // empty.
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

RenderTexture::~RenderTexture() {
    releaseAndClear(sprite);
    // GL calls work only on the thread that owns the context. A depthStencil of 0, for a texture
    // without that buffer, is ignored by glDeleteRenderbuffers.
    if (framebuffer && GLContext::isGLThread()) {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depthStencil);
    }
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat,
                                           GLenum depthStencilFormat) {
    if (width <= 0 || height <= 0) {
        logPrint(LOG_ERROR, TAG, "refused a %dx%d render texture", width, height);
        return false;
    }
    if (!GLContext::isGLThread() || !Node::init()) {
        logPrint(LOG_ERROR, TAG, "no render texture off the GL thread");
        return false;
    }
    pixelsWide = width;
    pixelsHigh = height;
    auto* texture = new Texture2D();
    bool made = texture->initEmpty(width, height);
    if (made) {
        sprite = Sprite::createWithTexture(texture);
        // This reference is the one the destructor releases. The texture's creating reference is
        // dropped just below, leaving the sprite as its holder.
        sprite->retain();
    }
    texture->release();
    // The framebuffer step fetches the texture through the sprite, so it must come after the
    // sprite exists and is skipped when the texture could not be made.
    if (!made || !createFramebuffer(depthStencilFormat)) {
        return false;
    }
    sprite->setFlippedY(true);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size(float(width), float(height)));
    // Starts the picture as transparent black at once, even with the render queue on, so the
    // texture has defined contents before any pass.
    clearNow(0, 0, 0, 0);
    return true;
}

bool RenderTexture::createFramebuffer(GLenum depthStencilFormat) {
    GLint previous = 0;
    // The framebuffer bound now is put back before returning, on success and failure alike, so
    // creating a render texture in the middle of another pass does not redirect that pass.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           getTexture()->getName(), 0);
    if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES ||
        depthStencilFormat == GL_DEPTH_COMPONENT16) {
        glGenRenderbuffers(1, &depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, pixelsWide, pixelsHigh);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  depthStencil);
        // OpenGL ES 2.0 has no combined attachment point, so the packed buffer is attached twice,
        // once for depth and once for stencil.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      depthStencil);
        }
    } else if (depthStencilFormat != 0) {
        // An unknown format is not a failure: the texture is still made, just without a depth or
        // stencil buffer.
        logPrint(LOG_WARN, TAG, "render texture: depth-stencil format 0x%x ignored",
                 depthStencilFormat);
    }
    // The check applies to the bound framebuffer, so it has to come before the previous one is
    // restored.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logPrint(LOG_ERROR, TAG, "render texture framebuffer incomplete (0x%x)", status);
        return false;
    }
    return true;
}

Texture2D* RenderTexture::getTexture() const {
    return sprite ? sprite->getTexture() : nullptr;
}

// Takes one reference and ties its release to the last copy of the returned pointer. Commands can
// be copied freely inside std::function without further retains, and the node lives until the last
// of them is gone.
std::shared_ptr<RenderTexture> RenderTexture::keepAlive() {
    retain();
    return std::shared_ptr<RenderTexture>(this, [](RenderTexture* texture) { texture->release(); });
}

// Each call pushes one saved target and needs exactly one restoreTarget. Restoring pops the newest
// entry, so a clear inside an open pass returns to that pass's target, and the end of the pass
// returns to whatever was bound before it.
void RenderTexture::bindTarget() {
    Target saved{};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved.framebuffer);
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    savedTargets.push_back(saved);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, pixelsWide, pixelsHigh);
}

void RenderTexture::restoreTarget() {
    if (savedTargets.empty()) {
        return;
    }
    Target saved = savedTargets.back();
    savedTargets.pop_back();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(saved.framebuffer));
    glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
}

void RenderTexture::begin() {
    Renderer* renderer = RenderSystem::getRenderer();
    if (!renderer) {
        return;
    }
    // This counts passes when begin is called, while savedTargets grows only when the bind really
    // runs. With the queue on the two differ until the renderer gets there, so end checks this
    // counter and not the stack.
    ++openPasses;
    if (useRenderQueue) {
        auto self = keepAlive();
        renderer->beginGroup(
            globalZOrder, [self] { self->bindTarget(); }, [self] { self->restoreTarget(); });
    } else {
        renderer->render();
        bindTarget();
    }
    Mat4 projection = Mat4::orthographic(0, float(pixelsWide), 0, float(pixelsHigh), -1024, 1024);
    // The projection is pushed at call time in both modes, so nodes visited after begin are drawn
    // in the texture's coordinates even though the bind itself may still be waiting in the queue.
    renderer->pushProjection(projection);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    // Coming after begin, a queued clear takes its place inside the pass, ahead of the nodes
    // visited next.
    clear(r, g, b, a);
}

void RenderTexture::end() {
    Renderer* renderer = RenderSystem::getRenderer();
    if (!renderer || openPasses == 0) {
        logPrint(LOG_ERROR, TAG, "render texture: end without begin");
        return;
    }
    --openPasses;
    renderer->popProjection();
    // The queue switch must have the same value here as at the matching begin: a queued pass is
    // closed by endGroup, an immediate one by restoring the target directly.
    if (useRenderQueue) {
        renderer->endGroup();
    } else {
        // Drawing collected during the pass has to run while the texture is still bound; restoring
        // first would send it to the previous target.
        renderer->render();
        restoreTarget();
    }
}

void RenderTexture::clear(float r, float g, float b, float a) {
    Renderer* renderer = RenderSystem::getRenderer();
    if (!renderer) {
        return;
    }
    if (useRenderQueue) {
        auto self = keepAlive();
        renderer->addCustomCommand(globalZOrder,
                                   [self, r, g, b, a] { self->clearNow(r, g, b, a); });
    } else {
        renderer->render();
        clearNow(r, g, b, a);
    }
}

void RenderTexture::clearNow(float r, float g, float b, float a) {
    // Binding its own target makes this work both inside and outside a pass, and the restore at
    // the end keeps the stack balanced.
    bindTarget();
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // With the scissor test on, glClear would touch only the scissor rectangle. The test is
    // switched back on afterwards only if it was on before.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    restoreTarget();
}

bool RenderTexture::replaceTextureWithImage(const Image* image) {
    Texture2D* texture = getTexture();
    if (!image || !texture || image->getWidth() != pixelsWide || image->getHeight() != pixelsHigh) {
        logPrint(LOG_ERROR, TAG, "render texture: replacement image does not fit %dx%d", pixelsWide,
                 pixelsHigh);
        return false;
    }
    // If the upload fails, the attachment is left alone and the failure is passed on.
    if (!texture->updateWithImage(image)) {
        return false;
    }
    reattachTexture();
    return true;
}

void RenderTexture::reattachTexture() {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           getTexture()->getName(), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

void RenderTexture::readPixels(unsigned char* out) const {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The caller's buffer must hold pixelsWide * pixelsHigh * 4 bytes, for example 20000 for a 100
    // x 50 texture; nothing here can check it.
    glReadPixels(0, 0, pixelsWide, pixelsHigh, GL_RGBA, GL_UNSIGNED_BYTE, out);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

bool RenderTexture::readIntoImage(Image* image) const {
    if (!image || image->getWidth() != pixelsWide || image->getHeight() != pixelsHigh) {
        logPrint(LOG_ERROR, TAG, "render texture: read-back image does not fit %dx%d", pixelsWide,
                 pixelsHigh);
        return false;
    }
    // The size check above is what keeps this write, four bytes per pixel, within the image's
    // data.
    readPixels(image->getData());
    return true;
}

Image* RenderTexture::newImage(bool flipImage) const {
    std::vector<unsigned char> pixels(std::size_t(pixelsWide) * pixelsHigh * 4);
    readPixels(pixels.data());
    auto* image = new Image();
    if (!image->initWithRawData(pixels.data(), pixelsWide, pixelsHigh, true)) {
        image->release();
        return nullptr;
    }
    if (flipImage) {
        image->flipRows();
    }
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, SaveCallback callback) {
    // Refusing a slash keeps the file directly in the writable folder, and checking the extension
    // now reports a bad name before anything is queued.
    if (fileName.empty() || fileName.find('/') != std::string::npos ||
        Image::formatForPath(fileName) == Image::Format::UNKNOWN) {
        logPrint(LOG_ERROR, TAG, "render texture: cannot save as \"%s\": not a .png or .jpg name",
                 fileName.c_str());
        return false;
    }
    std::string fullPath = FileUtils::getInstance().getWritablePath() + fileName;
    // The texture is passed in instead of captured, so one lambda serves both paths: the queued
    // one passes its kept-alive pointer, the immediate one passes this. The path and callback are
    // captured by value because the caller's arguments may be gone when a queued save runs.
    auto save = [fullPath, isRGBA, callback](RenderTexture* texture) {
        bool saved = texture->saveNow(fullPath, isRGBA);
        if (callback) {
            callback(texture, fullPath, saved);
        }
        return saved;
    };
    Renderer* renderer = RenderSystem::getRenderer();
    if (useRenderQueue && renderer) {
        auto self = keepAlive();
        renderer->addCustomCommand(globalZOrder, [self, save] { save(self.get()); });
        return true;
    }
    if (renderer) {
        // Runs the drawing queued so far, so that the pixels read next include it.
        renderer->render();
    }
    return save(this);
}

bool RenderTexture::saveNow(const std::string& fullPath, bool isRGBA) const {
    Image* image = newImage(true);
    if (!image) {
        return false;
    }
    bool png = Image::formatForPath(fullPath) == Image::Format::PNG;
    // The colours are stored multiplied by alpha. Straight alpha divides that out: a stored red of
    // 64 at alpha 128 becomes about 128. In the other branch the multiplied colours are kept,
    // which is exactly the picture over black; a JPEG goes that way whatever isRGBA says.
    if (png && isRGBA) {
        image->unpremultiplyAlpha();
    } else {
        image->dropAlpha();
    }
    bool saved = image->saveToFile(fullPath);
    image->release();
    if (!saved) {
        logPrint(LOG_ERROR, TAG, "render texture: %s not saved", fullPath.c_str());
    }
    return saved;
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (sprite) {
        // The sprite is not a child of this node, so it is visited by hand and given the node's
        // global order each time; otherwise it would be sorted by its own.
        sprite->setGlobalZOrder(globalZOrder);
        sprite->visit(renderer, transform, flags);
    }
}

} // namespace pl
