/*
 * Keeps one last screenshot, taken from a drawn node, a ready render texture or a picture file, so
 * that it can be shown, saved or sent to the album later. Each capture call first drops the former
 * screenshot, then records either an image or a file name in a single static record. The node
 * route moves and scales the node, draws it off screen at once and puts it back. Saving reads the
 * record without changing it, so one capture can be saved several times in different forms.
 */
#include "framework/paint/KXGraphics.h"
#include "framework/utils/KXJavaActions.h"
#include "framework/utils/KXUtils.h"

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Node.h"
#include "platform/render/Image.h"
#include "platform/render/ParallaxNode.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureCache.h"

#include <GLES2/gl2ext.h>

#include <string>

namespace {

const char* const TAG = "KXUtils";
const char* const SCREENSHOT_KEY = "_K_KX_SC";

// Action codes of the Java side.
using namespace KXJavaAction;

// Engine thread only. At most one of the two is set; the image holds one reference.
struct LastScreenShot {
    pl::Image* image = nullptr;
    // The name as the caller gave it; it is resolved to a full path only for saving and for
    // removing the texture.
    std::string file;
};

LastScreenShot& last() {
    static LastScreenShot shot;
    return shot;
}

// What a capture changes on the node, put back afterwards.
struct NodePlacement {
    // Must be built before placeForCapture runs, since it reads the values that placeForCapture
    // changes.
    explicit NodePlacement(const pl::Node* node)
        : scaleX(node->getScaleX()), scaleY(node->getScaleY()), position(node->getPosition()),
          anchor(node->getAnchorPoint()) {}
    void restore(pl::Node* node) const {
        node->setAnchorPoint(anchor);
        node->setPosition(position);
        node->setScaleX(scaleX);
        node->setScaleY(scaleY);
    }
    float scaleX;
    float scaleY;
    pl::Vec2 position;
    pl::Vec2 anchor;
};

// Places the node so that the rectangle's origin lands at the capture's lower left; returns the
// capture's size.
pl::Size placeForCapture(pl::Node* node, const pl::Rect& rect, bool frameSize) {
    pl::Size size = rect.size;
    pl::Vec2 origin = rect.origin;
    // Scales size, node and origin alike, so the same part of the node is shown with more or fewer
    // pixels. With scales of 2, a rectangle at (10, 20) of 100 by 50 gives a 200 by 100 capture
    // and a node position of (-20, -40).
    if (frameSize) {
        const auto& director = pl::Director::getInstance();
        const float sx = director.getScaleX();
        const float sy = director.getScaleY();
        size = pl::Size(size.width * sx, size.height * sy);
        node->setScaleX(node->getScaleX() * sx);
        node->setScaleY(node->getScaleY() * sy);
        origin = pl::Vec2(origin.x * sx, origin.y * sy);
    }
    node->setAnchorPoint(pl::Vec2(0, 0));
    node->setPosition(-origin);
    return size;
}

// Draws the node alone into the render texture now.
void drawAlone(pl::RenderTexture* render, pl::Node* node) {
    pl::Renderer* renderer = pl::RenderSystem::getRenderer();
    // The flag and both offsets are set before the visit, so code that runs during it can tell
    // that a capture is being drawn.
    KXUtils::s_isCaptureScreen = true;
    KXUtils::s_isCaptureScreenOffset = node->getPosition();
    // The node stands at minus the capture's origin, so negating its position gives that origin
    // back: (-20, -40) becomes (20, 40).
    pl::ParallaxNode::setVisitOffset(-node->getPosition());
    render->beginWithClear(0, 0, 0, 0);
    renderer->visitAsRoot(node);
    render->end();
    // Comes before the resets below and before captureScreen restores the node, so drawing carried
    // out here still meets the capture's state.
    renderer->render();
    KXUtils::s_isCaptureScreen = false;
    pl::ParallaxNode::setVisitOffset(pl::Vec2(0, 0));
}

// Keeps the image (taking over its reference) as the last screenshot and caches its texture.
pl::Texture2D* keepImage(pl::Image* image) {
    // Callers have already released the former screenshot; overwriting an image still held here
    // would lose its reference.
    if (!image) {
        return nullptr;
    }
    // Recorded before the texture is made, so the image can be saved even when addImage gives no
    // texture.
    last().image = image;
    return pl::TextureCache::getInstance().addImage(image, SCREENSHOT_KEY);
}

// A copy of the image prepared for saving: straight alpha when asked, opaque for `jpg`.
pl::Image* copyForSaving(const pl::Image* image, bool jpg, bool unblendAlpha) {
    // The caller owns the copy and must release it. Working on a copy leaves the kept image as
    // captured, ready for another save with other options.
    auto* copy = new pl::Image();
    copy->initWithRawData(image->getData(), image->getWidth(), image->getHeight(),
                          image->hasPremultipliedAlpha());
    if (unblendAlpha) {
        KXGraphics::unblendAlpha(copy);
    }
    // Comes after unblendAlpha, which needs the real alpha values that this loop overwrites.
    if (jpg) {
        unsigned char* p = copy->getData();
        // Pixels take four bytes with alpha last, so two pixels (8 bytes) have their alpha at
        // offsets 3 and 7.
        for (std::size_t i = 3; i < copy->getDataLength(); i += 4) {
            p[i] = 255;
        }
    }
    return copy;
}

bool saveImage(const pl::Image* image, const char* path, bool jpg, bool unblendAlpha) {
    pl::Image* copy = copyForSaving(image, jpg, unblendAlpha);
    const bool saved = copy->saveToFile(path);
    copy->release();
    return saved;
}

bool saveFile(const std::string& file, const char* path, bool jpg) {
    const std::string fullPath = pl::FileUtils::getInstance().fullPathForFilename(file);
    // Only a ".png" name saved as jpg is decoded and encoded again; in the other cases the bytes
    // are copied as they are. A picture that fails to load ends in false before anything is
    // written.
    if (jpg && KXUtils::endWith(file, ".png")) {
        pl::Image picture;
        return picture.initWithImageFile(fullPath, false) && saveImage(&picture, path, true, false);
    }
    return KXUtils::copyFile(fullPath.c_str(), path);
}

} // namespace

pl::Texture2D* KXUtils::captureScreen(pl::Node* node, bool frameSize) {
    return captureScreen(node, pl::Rect(0, 0, 0, 0), frameSize);
}

pl::Texture2D* KXUtils::captureScreen(pl::Node* node, const pl::Rect& rect, bool frameSize) {
    // Runs before the checks, so a failed capture leaves no last screenshot rather than an
    // outdated one.
    releaseLastScreenShot();
    if (!node || !pl::RenderSystem::isReady()) {
        pl::logPrint(pl::LOG_ERROR, TAG, "captureScreen: no node or no renderer");
        return nullptr;
    }
    pl::Rect area = rect;
    // A width of 0 stands for the visible area, whatever the height; the overload without a
    // rectangle relies on this.
    if (area.size.width == 0) {
        const auto& director = pl::Director::getInstance();
        area = pl::Rect(director.getVisibleOrigin(), director.getVisibleSize());
    }
    const NodePlacement placement(node);
    const pl::Size size = placeForCapture(node, area, frameSize);
    s_isCaptureScreenFrameSize = frameSize;
    // Fractions are cut off: 100.9 becomes 100, and 0.5 becomes 0, which counts as a failed
    // capture.
    const int width = int(size.width);
    const int height = int(size.height);
    pl::RenderTexture* render =
        width > 0 && height > 0
            ? pl::RenderTexture::create(width, height, pl::RenderTexture::PixelFormat::RGBA8888,
                                        GL_DEPTH24_STENCIL8_OES)
            : nullptr;
    if (!render) {
        // The node has already been moved, so this exit has to restore it too.
        placement.restore(node);
        pl::logPrint(pl::LOG_ERROR, TAG, "captureScreen: cannot capture %dx%d pixels", width,
                     height);
        return nullptr;
    }
    // Holds the render texture until newImage has read it; the release below matches this.
    render->retain();
    drawAlone(render, node);
    placement.restore(node);
    pl::Texture2D* texture = keepImage(render->newImage(true));
    render->release();
    return texture;
}

pl::Texture2D* KXUtils::captureScreenFromRender(pl::RenderTexture* render) {
    releaseLastScreenShot();
    if (!render) {
        pl::logPrint(pl::LOG_ERROR, TAG, "captureScreenFromRender: no render texture");
        return nullptr;
    }
    // Draws nothing itself: it reads the render texture as it stands and leaves its ownership with
    // the caller.
    return keepImage(render->newImage(true));
}

pl::Texture2D* KXUtils::captureScreenFromFile(const char* file) {
    releaseLastScreenShot();
    if (!file || !*file) {
        pl::logPrint(pl::LOG_ERROR, TAG, "captureScreenFromFile: no file");
        return nullptr;
    }
    pl::Texture2D* texture = pl::TextureCache::getInstance().addImage(file);
    // A file that gives no texture is not recorded, so a later save reports that there is no last
    // screenshot.
    if (texture) {
        last().file = file;
    }
    return texture;
}

pl::Texture2D* KXUtils::getLastScreenShotTexture() {
    auto& cache = pl::TextureCache::getInstance();
    if (last().image) {
        return cache.getTextureForKey(SCREENSHOT_KEY);
    }
    return last().file.empty() ? nullptr : cache.addImage(last().file);
}

pl::Image* KXUtils::getLastScreenShotImage() {
    // Null after captureScreenFromFile. The record keeps its reference, so a caller that needs the
    // image beyond the next capture must retain it.
    return last().image;
}

void KXUtils::releaseLastScreenShot() {
    auto& cache = pl::TextureCache::getInstance();
    if (last().image) {
        last().image->release();
        last().image = nullptr;
    }
    cache.removeTextureForKey(SCREENSHOT_KEY);
    if (!last().file.empty()) {
        // The texture was added by name, but is removed here under the file's full path.
        cache.removeTextureForKey(pl::FileUtils::getInstance().fullPathForFilename(last().file));
        last().file.clear();
    }
}

bool KXUtils::saveLastScreenShot(const char* path, bool jpg, bool unblendAlpha) {
    if (!path || !*path) {
        pl::logPrint(pl::LOG_ERROR, TAG, "saveLastScreenShot: no path");
        return false;
    }
    // An image is tried before a file; unblendAlpha has an effect on images only.
    if (last().image) {
        return saveImage(last().image, path, jpg, unblendAlpha);
    }
    if (!last().file.empty()) {
        return saveFile(last().file, path, jpg);
    }
    pl::logPrint(pl::LOG_ERROR, TAG, "saveLastScreenShot: no last screenshot");
    return false;
}

std::string KXUtils::saveLastScreenShot(bool jpg, bool unblendAlpha) {
    std::string path = getTemporaryFolderPath();
    // Adds the separator only when it is missing: "/tmp" and "/tmp/" both lead to
    // "/tmp/screenshot.png". The name is fixed, so the next save of the same kind goes to the same
    // path.
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += jpg ? "screenshot.jpg" : "screenshot.png";
    return saveLastScreenShot(path.c_str(), jpg, unblendAlpha) ? path : std::string();
}

bool KXUtils::saveLastScreenShotToSystemAlbum(const char* name, bool jpg, bool unblendAlpha) {
    std::string path = callaction_retstr(ALBUM_FOLDER, name ? name : "");
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    if (name) {
        // Slashes are taken out so that the name cannot add a folder step: "my/pic" becomes
        // "mypic".
        path += replaceAll(name, "/", "");
    }
    path += getSystemYMDHMS();
    path += jpg ? ".jpg" : ".png";
    const bool saved = saveLastScreenShot(path.c_str(), jpg, unblendAlpha);
    callaction_void(ADD_TO_ALBUM, path.c_str());
    callaction_void(ALBUM_DONE, "");
    return saved;
}
