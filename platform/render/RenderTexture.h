#pragma once

#include "platform/engine/Node.h"

#include <GLES2/gl2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pl {

class Image;
class Renderer;
class Sprite;
class Texture2D;

// An offscreen RGBA8 picture of w x h pixels that nodes draw into, and a node that shows it.
//
// Passes: between `begin` and `end`, visited nodes draw into the texture with its own
// projection: pixel (0, 0) at the lower left, one node unit per pixel. Passes nest. With the
// render queue on (the default) begin, end and clear are queued as render commands and happen
// when the renderer runs; with it off they act at once: each first runs what is queued (so
// earlier drawing reaches its own target), then binds, unbinds or clears.
//
// Orientation: the texture holds GL's order, bottom row first ("upside down" for a picture);
// the node's sprite is flipped so the picture shows upright, with (ONE, ONE_MINUS_SRC_ALPHA).
// The anchor is (0.5, 0.5). Engine (GL) thread only.
class RenderTexture : public Node {
public:
    enum class PixelFormat { RGBA8888 };

    // Null and a log line for a zero or negative size. A depth-stencil format of
    // GL_DEPTH24_STENCIL8_OES (0x88F0) or GL_DEPTH_COMPONENT16 adds that buffer; 0 adds none.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888,
                                 GLenum depthStencilFormat = 0);
    ~RenderTexture() override;

    bool initWithWidthAndHeight(int width, int height, PixelFormat format,
                                GLenum depthStencilFormat);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Fills the whole picture with the colour as given (components 0 to 1), scissor or not.
    void clear(float r, float g, float b, float a);

    // The queue switch: true queues passes and clears, false runs them at once.
    void setUseRenderQueue(bool on) { useRenderQueue = on; }
    bool isUsingRenderQueue() const { return useRenderQueue; }

    Sprite* getSprite() const { return sprite; }
    Texture2D* getTexture() const;
    int getPixelsWide() const { return pixelsWide; }
    int getPixelsHigh() const { return pixelsHigh; }

    // Uploads the image's bytes unchanged into the texture (its row 0 to texture row 0, linear
    // filtering) and re-attaches it. False and a log line when the sizes differ.
    bool replaceTextureWithImage(const Image* image);
    // Attaches the texture to the framebuffer again after its storage was replaced.
    void reattachTexture();

    // Reads the pixels as they are now (run the renderer first for queued drawing) into an
    // image of the same size, bottom row first. False when the sizes differ.
    bool readIntoImage(Image* image) const;
    // A new image the caller owns (one reference): bottom row first, or top row first when
    // `flipImage` ("the right way up"). Null and a log line on failure.
    Image* newImage(bool flipImage = true) const;

    // Told on the engine thread once a save has run: the full path and whether it was written.
    using SaveCallback =
        std::function<void(RenderTexture* texture, const std::string& fullPath, bool saved)>;
    // Writes the picture the right way up into the writable folder under `fileName` (a plain
    // name), as PNG or, for ".jpg" and ".jpeg", JPEG. A PNG keeps alpha (straight, as picture
    // files hold it) unless `isRGBA` is false; without alpha the picture is what it shows over
    // black. The file is replaced in one step, so a failed write leaves the old file whole and
    // never a part of the new one.
    //
    // With the render queue on, the save is queued like a clear and happens when the renderer
    // runs, after the drawing queued before it; the result says whether it was queued. With
    // the queue off it happens at once and the result says whether the file was written. Either
    // way a failure is logged and the callback, if any, is told. False at once (and a log
    // line) for a name that is empty, holds a folder or has another extension.
    bool saveToFile(const std::string& fileName, bool isRGBA = true,
                    SaveCallback callback = nullptr);

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

private:
    RenderTexture() = default;
    bool createFramebuffer(GLenum depthStencilFormat);
    // Runs on the GL side of a pass: binds the framebuffer and remembers what was bound.
    void bindTarget();
    void restoreTarget();
    void clearNow(float r, float g, float b, float a);
    void readPixels(unsigned char* out) const;
    bool saveNow(const std::string& fullPath, bool isRGBA) const;
    std::shared_ptr<RenderTexture> keepAlive();

    int pixelsWide = 0;
    int pixelsHigh = 0;
    GLuint framebuffer = 0;
    GLuint depthStencil = 0;
    Sprite* sprite = nullptr;
    bool useRenderQueue = true;
    int openPasses = 0;
    struct Target {
        GLint framebuffer;
        GLint viewport[4];
    };
    std::vector<Target> savedTargets;
};

} // namespace pl
